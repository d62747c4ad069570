// Where Wine, the test platform, differs from Windows, the target.
#pragma once

#include <string_view>

namespace vornelle::e2e {

bool RunningUnderWine();

// Under Wine, prints a short note in the test's output about what the test checks in place of what Windows
// would show.
void NoteWineLimit(std::string_view note);

}  // namespace vornelle::e2e
