#include "win/message_box.h"

#include <windows.h>

#include <string_view>
#include <utility>

#include "core/window_geometry.h"
#include "win/text.h"

namespace vornelle::win {
namespace {

// One GUI thread: the screen the boxes belong on, and whether the box being opened is still to be placed.
const ScreenMetrics* messageScreen = nullptr;
bool placementPending = false;

RECT ScreenRect(const ScreenMetrics& screen)
{
    const int left = screen.ScreenLeft();
    const int top = screen.ScreenTop();
    return RECT{left, top, left + screen.ScreenWidth(), top + screen.ScreenHeight()};
}

void PlaceOnMessageScreen(HWND box)
{
    const RECT wanted = ScreenRect(*messageScreen);
    MONITORINFO target{};
    target.cbSize = sizeof(target);
    MONITORINFO shown = target;
    if (!GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &target) ||
        !GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &shown)) {
        return;
    }
    // Where the system already put it on that monitor, it stays there.
    if (EqualRect(&target.rcMonitor, &shown.rcMonitor)) return;
    RECT boxRect{};
    if (!GetWindowRect(box, &boxRect)) return;
    const RECT& work = target.rcWork;
    const Point origin = CentredOrigin(work.right - work.left, work.bottom - work.top, boxRect.right - boxRect.left,
                                       boxRect.bottom - boxRect.top);
    SetWindowPos(box, nullptr, work.left + origin.x, work.top + origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsDialogBox(HWND window)
{
    wchar_t className[8] = {};
    return GetClassNameW(window, className, 8) == 6 && std::wstring_view(className) == L"#32770";
}

// A box is laid out before it is first activated: that is the moment to move it onto the game's monitor, once.
// And a window manager keeps a window above the top-most ones only when it is placed top-most after it exists;
// the box's own style, set while it is being made, is not enough for every one (Wine's X11 driver). On Windows
// the box already is the top-most window, so placing it there again changes nothing.
LRESULT CALLBACK OnBoxActivation(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        if (IsDialogBox(box) && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId()) {
            if (std::exchange(placementPending, false) && messageScreen) PlaceOnMessageScreen(box);
            SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The window that had the keyboard gets it back once the box is gone, as on Windows; a window manager
// may otherwise hand the focus to whatever lies beneath the box, another program included.
void HandKeyboardBack(HWND previous)
{
    if (!previous || !IsWindow(previous) || !IsWindowVisible(previous) || !IsWindowEnabled(previous)) return;
    if (GetForegroundWindow() == previous) return;
    SetForegroundWindow(previous);
}

}  // namespace

void PlaceMessagesOn(const ScreenMetrics* screen)
{
    messageScreen = screen;
}

void ShowMessage(std::string_view text, std::string_view caption)
{
    const HWND previous = GetActiveWindow();
    placementPending = true;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, &OnBoxActivation, nullptr, GetCurrentThreadId());
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_TOPMOST | MB_TASKMODAL);
    if (hook) UnhookWindowsHookEx(hook);
    placementPending = false;
    HandKeyboardBack(previous);
}

}  // namespace vornelle::win
