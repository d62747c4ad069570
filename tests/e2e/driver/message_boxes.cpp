/*
 * Finds dialog windows of another process by polling its visible windows, reads their texts and
 * closes them with a posted command. The waiting and the plain search for a message box both end
 * in FindDialog, which matches the window class and an optional test.
 */
#include "driver/message_boxes.h"

#include <cwchar>

#include "support/process_windows.h"

namespace vornelle::e2e {

HWND FindDialog(DWORD processId, bool (*accept)(HWND))
{
    for (const HWND window : support::VisibleWindowsOf(processId)) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        // The first match wins, so with several dialogs open the order of VisibleWindowsOf
        // decides.
        if (std::wcscmp(name, L"#32770") == 0 && (!accept || accept(window))) return window;
    }
    return nullptr;
}

HWND FindMessageBox(DWORD processId)
{
    return FindDialog(processId);
}

HWND WaitForMessageBox(DWORD processId, Milliseconds timeout)
{
    HWND box = nullptr;
    // The assignment inside the condition leaves the last search result in box, which is null
    // after a timeout.
    WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; }, timeout);
    return box;
}

std::wstring WindowText(HWND window)
{
    std::wstring text(4096, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    // Cuts the buffer to the characters read; a failed call gives an empty text.
    text.resize(length > 0 ? length : 0);
    return text;
}

std::wstring MessageBoxText(HWND box)
{
    std::wstring text(8192, L'\0');
    const UINT length = GetDlgItemTextW(box, 0xFFFF, text.data(), static_cast<int>(text.size()));
    text.resize(length);
    return text;
}

bool CloseMessageBox(HWND box, Milliseconds timeout)
{
    // Posted: a sent command would wait on the box's own modal loop.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, timeout);
}

}  // namespace vornelle::e2e
