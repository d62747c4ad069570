// One program started for a test, killed when the test ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver/wait.h"

namespace vornelle::e2e {

// The folder that holds the test executable and the programs built beside it.
std::filesystem::path BuildFolder();

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class RunningProgram {
public:
    // Starts the executable with the given arguments; the working directory is the executable's folder.
    RunningProgram(const std::filesystem::path& executable, const std::vector<std::wstring>& arguments = {});
    // Ends the process if it still runs.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return process_ != nullptr; }
    DWORD ProcessId() const { return processId_; }

    // The first visible top-level window of this process with the class, once there is one.
    HWND WaitForWindow(const wchar_t* className, Milliseconds timeout = 10s) const;
    // The exit code once the process has ended, nothing if it still runs after the timeout.
    std::optional<DWORD> WaitForExit(Milliseconds timeout) const;
    bool Running() const;

private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// Vornelle.exe copied into its own temporary folder (it keeps its files beside itself) and started there.
class FreshVornelle {
public:
    static constexpr wchar_t OverlayClass[] = L"VornelleOverlay";

    FreshVornelle();
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    RunningProgram& Program() { return *program_; }
    // The overlay window, or null if it did not appear.
    HWND Overlay() const { return overlay_; }

private:
    TempFolder folder_;
    std::optional<RunningProgram> program_;
    HWND overlay_ = nullptr;
};

// The stand-in emulator, its drawing area's client size and outer top-left corner given.
struct DemoGameOptions {
    int x = 100;
    int y = 100;
    int width = 640;
    int height = 480;
    COLORREF solid = RGB(40, 90, 200);
    // In place of the flat colour, each pixel its own screen position (PositionColour).
    bool positions = false;
    // Above 0: the demo frame enlarged this many times, centred between flat grey bars (demo_game --scale).
    double scale = 0;
    std::filesystem::path log;
};

class DemoGame {
public:
    static constexpr wchar_t FrameClass[] = L"VornelleDemoGame";
    static constexpr wchar_t ScreenClass[] = L"VornelleDemoScreen";

    explicit DemoGame(const DemoGameOptions& options);
    RunningProgram& Program() { return program_; }
    HWND Frame() const { return frame_; }
    // The drawing area, the child window that logs the clicks.
    HWND Screen() const { return screen_; }
    // The "click X Y" lines logged so far.
    std::vector<POINT> Clicks() const;

private:
    DemoGameOptions options_;
    RunningProgram program_;
    HWND frame_ = nullptr;
    HWND screen_ = nullptr;
};

// The colour the game paints at a screen point with DemoGameOptions::positions: red and green the low bytes of x
// and y, blue their high bits with bit 3 set (never black, never the key colour).
constexpr std::uint32_t PositionColour(int x, int y)
{
    const auto low = [](int v) { return static_cast<std::uint32_t>(v) & 0xFF; };
    const auto high = [](int v) { return (static_cast<std::uint32_t>(v) >> 8) & 0x07; };
    return low(x) << 16 | low(y) << 8 | high(x) << 4 | 0x08 | high(y);
}

// The window's client rectangle in screen coordinates.
RECT ClientRectOnScreen(HWND window);
RECT WindowRectOf(HWND window);

}  // namespace vornelle::e2e
