// What other processes a program has started.
#pragma once

#include <windows.h>

#include <vector>

namespace vornelle::e2e {

// The processes running now whose parent is the given process.
std::vector<DWORD> ChildProcessesOf(DWORD processId);

}  // namespace vornelle::e2e
