// The program's save dialog (the system's file dialog, class #32770), filled in and closed from outside.
#pragma once

#include <windows.h>

#include <string>

#include "driver/wait.h"

namespace vornelle::e2e {

// A visible save dialog of the process (a #32770 with a file-name field), or null after the timeout.
HWND WaitForSaveDialog(DWORD processId, Milliseconds timeout = 10s);
// The text of the file-name field.
std::wstring SaveDialogFileName(HWND dialog);
// Confirms the dialog as it stands, or with the given name typed in first; true once it is gone.
bool ConfirmSaveDialog(HWND dialog, const std::wstring& typedName = {}, Milliseconds timeout = 5s);
bool CancelSaveDialog(HWND dialog, Milliseconds timeout = 5s);

}  // namespace vornelle::e2e
