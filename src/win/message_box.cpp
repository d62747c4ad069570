#include "win/message_box.h"

#include <windows.h>

#include <string_view>
#include <utility>

#include "core/window_geometry.h"
#include "win/handles.h"
#include "win/text.h"
#include "win/wine_shape.h"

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

bool CanTakeKeyboard(HWND window)
{
    return window && IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The window that had the keyboard gets it back once the box is gone, as on Windows; a window manager
// may otherwise hand the focus to whatever lies beneath the box, another program included.
void HandKeyboardBack(HWND previous)
{
    if (!CanTakeKeyboard(previous) || GetForegroundWindow() == previous) return;
    SetForegroundWindow(previous);
}

// Under Wine the window manager also answers the closed box on its own, a moment later, and may then give
// the keyboard to another program's window (it does not fall back to a tool window such as the console).
// A deactivation of the window that got the keyboard back, in favour of another program, that comes before
// anything else happened to it or came from the user, is that answer, and is undone once.
struct KeyboardHandedBack {
    HWND window = nullptr;
    DWORD handedAt = 0;
    UniqueHook sentHook;
    UniqueHook postedHook;
};
KeyboardHandedBack handedBack;
HWND keyboardOwedTo = nullptr;
HWND lastHandedBackTo = nullptr;

// The last input time is no use here: under Wine the pointer crossing into the window beneath the closed box
// counts as input.
bool UserIsSwitchingWindows()
{
    for (const int key : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_MENU, VK_LWIN, VK_RWIN})
        if (GetAsyncKeyState(key) & 0x8000) return true;
    return false;
}

void StopWatchingHandedBack()
{
    handedBack = KeyboardHandedBack{};
}

bool WatchIsOver()
{
    return !handedBack.window || GetTickCount() - handedBack.handedAt > WindowManagerAnswerMs;
}

// Runs from the message loop once the deactivation has been handled in full.
void CALLBACK TakeKeyboardBack(HWND, UINT, UINT_PTR id, DWORD) noexcept
{
    KillTimer(nullptr, id);
    const HWND window = std::exchange(keyboardOwedTo, nullptr);
    if (CanTakeKeyboard(window) && !IsIconic(window) && GetForegroundWindow() != window) SetForegroundWindow(window);
}

bool DeactivatedForAnotherProgram(const CWPSTRUCT& sent)
{
    if (sent.message != WM_ACTIVATE || LOWORD(sent.wParam) != WA_INACTIVE) return false;
    DWORD toProcess = 0;
    if (const auto to = reinterpret_cast<HWND>(sent.lParam)) GetWindowThreadProcessId(to, &toProcess);
    return toProcess != GetCurrentProcessId();
}

// Moved, sized, minimised or hidden: something other than the answer happened to the window.
bool ChangedOtherwise(const CWPSTRUCT& sent)
{
    return sent.message == WM_WINDOWPOSCHANGED || sent.message == WM_SYSCOMMAND;
}

LRESULT CALLBACK OnHandedBackWindowMessage(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    if (code == HC_ACTION && handedBack.window) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (WatchIsOver()) {
            StopWatchingHandedBack();
        } else if (sent.hwnd == handedBack.window) {
            if (DeactivatedForAnotherProgram(sent) && !UserIsSwitchingWindows()) {
                keyboardOwedTo = handedBack.window;
                if (!SetTimer(nullptr, 0, 0, &TakeKeyboardBack)) keyboardOwedTo = nullptr;
                StopWatchingHandedBack();
            } else if (DeactivatedForAnotherProgram(sent) || ChangedOtherwise(sent)) {
                StopWatchingHandedBack();
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keys, clicks and commands; the pointer merely passing over a window is not the user's act.
bool FromTheUser(const MSG& message)
{
    const UINT m = message.message;
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) return false;
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK) || m == WM_COMMAND || m == WM_SYSCOMMAND;
}

// Whatever the user or another program asks of this thread ends the watch: the answer comes before it.
LRESULT CALLBACK OnHandedBackThreadMessage(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    if (code == HC_ACTION && handedBack.window && wParam == PM_REMOVE) {
        const auto& message = *reinterpret_cast<const MSG*>(lParam);
        if (WatchIsOver() || FromTheUser(message)) StopWatchingHandedBack();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void WatchTheWindowManagersAnswer(HWND previous)
{
    StopWatchingHandedBack();
    // Also when the answer has already taken the keyboard: its deactivation is still on its way to us.
    if (!RunningUnderWine() || !CanTakeKeyboard(previous)) return;
    const DWORD thread = GetCurrentThreadId();
    handedBack.window = previous;
    handedBack.handedAt = GetTickCount();
    handedBack.sentHook.reset(SetWindowsHookExW(WH_CALLWNDPROC, &OnHandedBackWindowMessage, nullptr, thread));
    handedBack.postedHook.reset(SetWindowsHookExW(WH_GETMESSAGE, &OnHandedBackThreadMessage, nullptr, thread));
    if (!handedBack.sentHook) StopWatchingHandedBack();
}

}  // namespace

void PlaceMessagesOn(const ScreenMetrics* screen)
{
    messageScreen = screen;
}

void ShowMessage(std::string_view text, std::string_view caption)
{
    // A box that follows another at once may find the keyboard still away with the window manager's answer:
    // the user is with the program, so the window the last box gave the keyboard back to gets it.
    HWND previous = GetActiveWindow();
    if (!previous) previous = lastHandedBackTo;
    lastHandedBackTo = previous;
    StopWatchingHandedBack();
    placementPending = true;
    {
        const UniqueHook activation(SetWindowsHookExW(WH_CBT, &OnBoxActivation, nullptr, GetCurrentThreadId()));
        MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_TOPMOST | MB_TASKMODAL);
    }
    placementPending = false;
    HandKeyboardBack(previous);
    WatchTheWindowManagersAnswer(previous);
}

}  // namespace vornelle::win
