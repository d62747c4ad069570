#include "win/message_box.h"

#include <windows.h>

#include <string_view>

#include "core/window_geometry.h"
#include "win/text.h"

namespace vornelle::win {
namespace {

// One GUI thread: the screen and the hook of the box being opened.
const ScreenMetrics* messageScreen = nullptr;
HHOOK placementHook = nullptr;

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

bool IsMessageBox(HWND window)
{
    wchar_t name[8]{};
    const int length = GetClassNameW(window, name, 8);
    return length > 0 && std::wstring_view(name, static_cast<std::size_t>(length)) == L"#32770";
}

// The box is laid out before it is first activated: that is the moment to move it, once.
LRESULT CALLBACK PlaceBoxOnActivation(int code, WPARAM wParam, LPARAM lParam)
{
    const HHOOK hook = placementHook;
    if (code == HCBT_ACTIVATE && hook && IsMessageBox(reinterpret_cast<HWND>(wParam))) {
        placementHook = nullptr;
        UnhookWindowsHookEx(hook);
        PlaceOnMessageScreen(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

class BoxPlacement {
public:
    BoxPlacement()
    {
        if (!messageScreen || placementHook) return;
        placementHook = SetWindowsHookExW(WH_CBT, &PlaceBoxOnActivation, nullptr, GetCurrentThreadId());
    }
    ~BoxPlacement()
    {
        if (!placementHook) return;
        UnhookWindowsHookEx(placementHook);
        placementHook = nullptr;
    }
    BoxPlacement(const BoxPlacement&) = delete;
    BoxPlacement& operator=(const BoxPlacement&) = delete;
};

}  // namespace

void PlaceMessagesOn(const ScreenMetrics* screen)
{
    messageScreen = screen;
}

void ShowMessage(std::string_view text, std::string_view caption)
{
    const BoxPlacement placement;
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_TOPMOST | MB_TASKMODAL);
}

}  // namespace vornelle::win
