// The windows of another process, for the test drivers, the tools beside them and the benchmarks.
#pragma once

#include <windows.h>

#include <vector>

namespace vornelle::support {

// The process's visible top-level windows, topmost first.
std::vector<HWND> VisibleWindowsOf(DWORD processId);

// The process's first visible top-level window of the class; null when there is none.
HWND FindWindowOf(DWORD processId, const wchar_t* className);

}  // namespace vornelle::support
