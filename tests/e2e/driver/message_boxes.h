// Message boxes of another process, read and closed from outside.
#pragma once

#include <windows.h>

#include <string>

#include "driver/wait.h"

namespace vornelle::e2e {

// A visible message box (class #32770) owned by the process, or null after the timeout.
HWND WaitForMessageBox(DWORD processId, Milliseconds timeout = 5s);
// Any visible message box of the process at this moment.
HWND FindMessageBox(DWORD processId);
// A visible dialog-class window (#32770) of the process that also passes accept, when given.
HWND FindDialog(DWORD processId, bool (*accept)(HWND) = nullptr);

std::wstring WindowText(HWND window);
// The box's message text (its static control 0xFFFF).
std::wstring MessageBoxText(HWND box);
// Presses OK by a posted command and waits until the box is gone.
bool CloseMessageBox(HWND box, Milliseconds timeout = 5s);

}  // namespace vornelle::e2e
