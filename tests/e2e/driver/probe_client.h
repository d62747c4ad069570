// The driver's side of the probe DLL: hooks it into a program's GUI thread and asks it what only that
// thread can read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/wait.h"

namespace vornelle::e2e {

struct ProbedItem {
    bool separator = false;
    int id = 0;
    std::wstring caption;  // with "\t" and the hotkey text when there is one
    bool checked = false;
    bool grayed = false;
};

struct ProbedMenu {
    std::wstring caption;
    std::vector<ProbedItem> items;
};

using ProbedMenuBar = std::vector<ProbedMenu>;

// A window's client area as the window paints it itself, 0x00RRGGBB, (0,0) its top-left corner.
struct ProbedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class Probe {
public:
    // Hooks the probe into the thread that owns the window.
    explicit Probe(HWND window);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    // The window's menu bar as its own thread sees it; nothing if no answer came.
    std::optional<ProbedMenuBar> ReadMenuBar(Milliseconds timeout = 5s) { return ReadMenuBar(target_, timeout); }
    // The same for another window of the hooked thread.
    std::optional<ProbedMenuBar> ReadMenuBar(HWND window, Milliseconds timeout = 5s);
    // What the window paints for WM_PRINTCLIENT; nothing if no answer came or the window has no client area.
    std::optional<ProbedImage> ReadClientPixels(HWND window, Milliseconds timeout = 5s);
    // How many ticks of one of the window's timers its thread has handled since the probe was hooked.
    std::optional<unsigned long> ReadTimerTicks(HWND window, UINT_PTR timerId, Milliseconds timeout = 5s);
    // Waits until the thread has handled that many more ticks of the timer: everything that reached the thread
    // before the first of them (keys, posted commands) has been handled by then.
    bool WaitForTimerTicks(HWND window, UINT_PTR timerId, unsigned long ticks, Milliseconds timeout = 10s);

private:
    static LRESULT CALLBACK ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND target_ = nullptr;
    HMODULE module_ = nullptr;
    HHOOK hook_ = nullptr;
    HWND replyWindow_ = nullptr;
    UINT request_ = 0;
    std::optional<std::wstring> reply_;
    std::optional<std::wstring> ticksReply_;
    std::optional<bool> pixelsReplied_;
};

// The item with the caption's text before the tab, searched in every menu.
const ProbedItem* FindItem(const ProbedMenuBar& bar, const std::wstring& caption);

}  // namespace vornelle::e2e
