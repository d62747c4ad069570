// The DPI a window is shown at, on every Windows from 7 on.
#pragma once

#include <windows.h>

namespace vornelle::console {

// The process's system DPI: what GDI's stock objects are made for.
int SystemDpi();

// GetDpiForWindow where the system has it (Windows 10 1607 and later), otherwise the system DPI.
int WindowDpi(HWND window);

// A WM_DPICHANGED as the console acts on it.
struct DpiChange {
    int dpi;
    RECT rect;  // where the window goes, outer edges
};

// Any program can post or send WM_DPICHANGED, so its pointer is not taken on trust: the message is
// believed only when its rectangle lies on this thread's own stack, where the system puts it, and
// it names a sensible DPI and window size. Otherwise the DPI is the one the system reports for the
// window, which keeps its top-left corner and gets its layout size at that DPI.
DpiChange TrustedDpiChange(HWND window, WPARAM wParam, LPARAM lParam, int layoutWidth, int layoutHeight);

}  // namespace vornelle::console
