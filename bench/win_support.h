// What the window-layer benchmarks share: a clock, message pumping, plain windows.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "core/ports.h"
#include "support/process_windows.h"
#include "win/handles.h"

namespace vornelle::bench {

// Seconds on the performance counter.
double Now();

// Handles everything waiting, then lets the thread sit idle for a moment, which is when Wine hands
// window drawing to the display.
void Settle(DWORD idleMs = 60);

// Handles everything waiting and checks `done` after each wake, until it holds (true) or `seconds`
// have passed (false): a wait for an event, which lets Wine hand window drawing to the display.
bool PumpUntil(const std::function<bool()>& done, double seconds);

using OwnedWindow = win::HandleTraits<HWND, DestroyWindow>::Unique;
using OwnedKey = win::HandleTraits<HKEY, RegCloseKey>::Unique;

// A visible top-level popup that draws nothing itself: neither layered nor colour-keyed.
OwnedWindow CreatePlainWindow(int left, int top, int width, int height, DWORD extendedStyle = 0);

// One screen rectangle read again and again into the same 32-bit image (BitBlt of the screen DC,
// so what X shows), the colour bits only.
class ScreenReader {
public:
    // Pixels inside `excluded` (screen coordinates) read as zero: another window of the program there.
    explicit ScreenReader(RECT area, RECT excluded = {});
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool Usable() const { return bits_ && width_ > 0 && height_ > 0; }
    std::vector<DWORD> Read();
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    RECT area_;
    RECT excluded_;
    int width_ = 0;
    int height_ = 0;
    win::WindowDc screen_{nullptr};
    win::UniqueDc memory_;
    win::UniqueBitmap bitmap_;
    std::optional<win::SelectScope> select_;
    const DWORD* bits_ = nullptr;
};

// The backdrop and the key colour are bright, so "dark" is what the black pattern covers.
inline bool Dark(DWORD pixel)
{
    return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF) < 96;
}

// Positive integer from argv[index], or fallback.
int IntArgument(int argc, wchar_t** argv, int index, int fallback);

std::string Narrow(const std::wstring& text);

// A program started in its own folder, ended when this goes.
class ChildProcess {
public:
    ChildProcess(const std::wstring& path, const std::wstring& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_{};
};

// Wine answers GetProcessTimes for another process with zeros, so CPU time and memory come from the Linux
// side of the Wine process, which the Z: drive shows.
// The Linux process whose arguments are exactly the program's path and the given arguments; empty when none.
std::wstring LinuxProcessFolder(const std::wstring& path, const std::wstring& arguments);
// Run time of every thread of that process, in seconds.
double LinuxCpuSeconds(const std::wstring& folder);
// Its peak resident memory, in MiB.
double LinuxPeakMiB(const std::wstring& folder);

using support::FindWindowOf;
HWND WaitForWindow(DWORD processId, const wchar_t* className, double seconds);

// A command as its menu item or hotkey gives it, posted to the program's window.
void PostCommand(HWND window, CommandId command);
void PostMode(HWND window, ScanMode mode);

// Closes the lock's confirmation of the process and gives back its console once it is open; null
// when either did not open.
HWND ConfirmLock(DWORD processId);
// The lock command posted to the overlay, confirmed; the console or null.
HWND LockCurrentWindow(DWORD processId, HWND overlay);

// Until the window's outer rectangle is `want`; false after `seconds`.
bool WaitForRect(HWND window, const RECT& want, double seconds);

// Wine's X11 driver of processes started from now on cuts the key colour out of a layered window
// (true, Wine's default) or leaves it opaque (ShapeLayeredWindows = "N", for patterns whose holes
// a large keyed window cannot carry under Wine).
void SetShaping(bool shaped);

// The window classes the benchmarks wait for in another process.
inline constexpr wchar_t OverlayClass[] = L"VornelleOverlay";
inline constexpr wchar_t ConsoleClass[] = L"VornelleConsole";
inline constexpr wchar_t FloorClass[] = L"VornelleBenchFloor";
inline constexpr wchar_t MessageBoxClass[] = L"#32770";

// A surface that draws nothing: the renderer on it makes only its size queries.
class NoSurface final : public PatternSurface {
public:
    NoSurface(int width, int height) : width_(width), height_(height) {}
    void SetPenStyle(PenStyle) override {}
    void SetPenWidth(int) override {}
    void ClearRect(int, int, int, int) override {}
    void DrawLine(int, int, int, int) override {}
    void DrawPoint(int, int, Colour) override {}
    void FinishDrawing() override {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }

private:
    int width_;
    int height_;
};

}  // namespace vornelle::bench
