/*
 * Finds the dialog by polling the process's dialogs for one with a file-name field, then drives it
 * by control id and by the button commands a click would send. Confirming and cancelling both post
 * their command and then wait for the dialog to go away.
 */
#include "driver/save_dialog.h"

#include "driver/message_boxes.h"

namespace vornelle::e2e {
namespace {

// The file-name field of the Explorer-style dialog.
constexpr int FileNameField = 0x47C;

bool HasFileNameField(HWND dialog)
{
    return GetDlgItem(dialog, FileNameField) != nullptr;
}

bool Gone(HWND dialog, Milliseconds timeout)
{
    // A dialog that is hidden but not yet destroyed counts as gone.
    return WaitUntil([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, timeout);
}

}  // namespace

HWND WaitForSaveDialog(DWORD processId, Milliseconds timeout)
{
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindDialog(processId, HasFileNameField)) != nullptr; }, timeout);
    return dialog;
}

std::wstring SaveDialogFileName(HWND dialog)
{
    std::wstring text(1024, L'\0');
    // Cuts the buffer to the characters copied; without the field that is 0 and the text is empty.
    text.resize(GetDlgItemTextW(dialog, FileNameField, text.data(), static_cast<int>(text.size())));
    return text;
}

bool ConfirmSaveDialog(HWND dialog, const std::wstring& typedName, Milliseconds timeout)
{
    // An empty name leaves the field as the dialog filled it.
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
