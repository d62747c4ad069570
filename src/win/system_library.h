#pragma once

#include <windows.h>

#include "win/handles.h"

namespace vornelle::win {

// Restricts run-time library loading to the system's folders, where the system offers that.
void RestrictLibrarySearchToSystem();

// Loads a library from the system folder only, never from the program's folder or the current one.
UniqueModule LoadSystemLibrary(const wchar_t* fileName);

}  // namespace vornelle::win
