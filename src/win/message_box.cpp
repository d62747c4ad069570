#include "win/message_box.h"

#include <windows.h>

#include "win/text.h"

namespace vornelle::win {
namespace {

bool IsDialogBox(HWND window)
{
    wchar_t className[8] = {};
    return GetClassNameW(window, className, 8) == 6 && std::wstring_view(className) == L"#32770";
}

// A window manager keeps a window above the top-most ones only when it is placed top-most after it exists;
// the box's own style, set while it is being made, is not enough for every one (Wine's X11 driver). On Windows
// the box already is the top-most window, so placing it there again changes nothing.
LRESULT CALLBACK RaiseBoxOnActivation(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        if (IsDialogBox(box) && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId()) {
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

void ShowMessage(std::string_view text, std::string_view caption)
{
    const HWND previous = GetActiveWindow();
    const HHOOK hook = SetWindowsHookExW(WH_CBT, &RaiseBoxOnActivation, nullptr, GetCurrentThreadId());
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_TOPMOST | MB_TASKMODAL);
    if (hook) UnhookWindowsHookEx(hook);
    HandKeyboardBack(previous);
}

}  // namespace vornelle::win
