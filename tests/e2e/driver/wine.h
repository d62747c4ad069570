// Where Wine, the test platform, differs from Windows, the target.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace vornelle::e2e {

bool RunningUnderWine();

// Under Wine, prints a short note in the test's output about what the test checks in place of what Windows
// would show.
void NoteWineLimit(std::string_view note);

// Runs one sub-command of wine_repro.exe, which shows a Wine difference without the program, and gives its exit
// code (1: the difference shows), or nothing when it did not end in time.
std::optional<DWORD> RunWineRepro(const wchar_t* command);

}  // namespace vornelle::e2e
