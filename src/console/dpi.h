// The DPI a window is shown at, on every Windows from 7 on.
#pragma once

#include <windows.h>

namespace vornelle::console {

// The process's system DPI: what GDI's stock objects are made for.
int SystemDpi();

// GetDpiForWindow where the system has it (Windows 10 1607 and later), otherwise the system DPI.
int WindowDpi(HWND window);

}  // namespace vornelle::console
