// What the window-side tests share: a scratch program directory, and the two windows wired as
// the program wires them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "capture/counter_store.h"
#include "capture/gdiplus.h"
#include "console/console_window.h"
#include "core/screenshot_service.h"
#include "core/program_state.h"
#include "overlay/overlay_window.h"
#include "win/message_loop.h"

namespace vornelle::test_support {

// A fresh folder with a Chinese name, removed with everything in it.
class TempDirectory {
public:
    explicit TempDirectory(std::wstring_view name = L"vornelle程序目录")
    {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + std::wstring(name) + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++count_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempDirectory() { Remove(path_); }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::wstring& Path() const { return path_; }

    static void Remove(const std::wstring& path)
    {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring child = path + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(child);
                } else {
                    SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(child.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path.c_str());
    }

private:
    inline static int count_ = 0;
    std::wstring path_;
};

// The console's screenshot commands, recorded; its preparations reach a real counter file and folder in
// the rig's program directory.
class RecordedScreenshots final : public ScreenshotService {
public:
    template <typename Rig>
    explicit RecordedScreenshots(Rig& rig) : counter(rig.directory.Path(), rig.state)
    {
    }

    void LoadScreenshotCounter() override { counter.LoadScreenshotCounter(); }
    void EnsureScreenshotFolder() override { counter.EnsureScreenshotFolder(); }
    void SaveScreenshot(ImageFormat format) override { saved.push_back(format); }
    void ClearScreenshotCount() override { ++clears; }
    void OpenScreenshotFolder() override { ++folderOpens; }

    capture::CounterStore counter;
    std::vector<ImageFormat> saved;
    int clears = 0;
    int folderOpens = 0;
};

// The overlay and the console over a scratch program directory, as the program builds them; the
// program's services are the test's own, the screenshot commands are made from the rig. Neither window
// is created yet.
template <typename Program, typename Screenshots = RecordedScreenshots>
struct ConsoleRig {
    ProgramState state;
    ModeChecks checks;
    win::MessageLoop loop;
    Program program;
    TempDirectory directory{L"vornelle控制台"};
    // Both windows' menus, as the program tells them.
    struct BothWindows final : ModeMarksView {
        explicit BothWindows(ConsoleRig& rig) : rig_(rig) {}
        void ModeMarksChanged() override
        {
            rig_.overlay.ShowModeMarks();
            rig_.console.ShowModeMarks();
        }

    private:
        ConsoleRig& rig_;
    } marks{*this};
    overlay::OverlayWindow overlay{state, checks, loop, program, marks};
    // Started by the tests that encode.
    capture::GdiPlus gdiPlus;
    PixelAlignment alignment;
    console::ConsoleWindow console{{state, checks, loop, program, overlay.Geometry(), overlay, overlay.Patterns(),
                                    screenshots, alignment, overlay}};
    Screenshots screenshots{*this};
};

// The overlay's own exit posts a quit; the next test's loops must not see it. Only once the windows
// are gone: a window left unpainted would offer its WM_PAINT for ever.
inline void DiscardWaitingMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace vornelle::test_support
