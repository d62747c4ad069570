#include "driver/save_dialog.h"

#include <cwchar>

namespace vornelle::e2e {
namespace {

// The file-name field of the Explorer-style dialog.
constexpr int FileNameField = 0x47C;

struct DialogSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<DialogSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (owner != search.processId || !IsWindowVisible(window) || std::wcscmp(name, L"#32770") != 0 ||
        !GetDlgItem(window, FileNameField)) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

bool Gone(HWND dialog, Milliseconds timeout)
{
    return WaitUntil([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, timeout);
}

}  // namespace

HWND WaitForSaveDialog(DWORD processId, Milliseconds timeout)
{
    DialogSearch search{processId, nullptr};
    WaitUntil(
        [&] {
            EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeout);
    return search.found;
}

std::wstring SaveDialogFileName(HWND dialog)
{
    std::wstring text(1024, L'\0');
    text.resize(GetDlgItemTextW(dialog, FileNameField, text.data(), static_cast<int>(text.size())));
    return text;
}

bool ConfirmSaveDialog(HWND dialog, const std::wstring& typedName, Milliseconds timeout)
{
    if (!typedName.empty()) SetDlgItemTextW(dialog, FileNameField, typedName.c_str());
    // Posted: the dialog runs a modal loop of its own, and may open another box.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return Gone(dialog, timeout);
}

bool CancelSaveDialog(HWND dialog, Milliseconds timeout)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return Gone(dialog, timeout);
}

}  // namespace vornelle::e2e
