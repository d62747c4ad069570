// The screenshot counter's file and the screenshot folder, both in the program directory, and the
// numbers the screenshots take. The one writer of screenshotCount.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/program_state.h"

namespace vornelle::capture {

class CounterStore final {
public:
    // directory has no trailing backslash; a drive alone ("D:") is fine.
    CounterStore(std::wstring directory, ProgramState& state);

    // Creates the file holding 0 when nothing of its name exists, then reads screenshotCount from it.
    // A file that cannot be read gives 0.
    void LoadScreenshotCounter();
    void EnsureScreenshotFolder();
    // Before a screenshot: takes the file's value when it is higher than the one in memory, so that
    // another copy of the program or a load that failed cannot make a number come round again.
    void CatchUpWithCounterFile();
    // Replaces the file in one step, so an interrupted store leaves the old file or the new one. A file
    // that cannot be read, a read-only one and one far too large are left as they are, and the counter
    // stays in memory; false then.
    [[nodiscard]] bool StoreScreenshotCounter();
    // The number of the next picture, used up and stored before it is returned: past the file's count
    // and past every name with extension (".png") that stands in folder.
    std::int32_t TakeNextNumber(const std::wstring& folder, std::wstring_view extension);
    // The counter back to 0, stored; false when the file could not be written.
    [[nodiscard]] bool ClearScreenshotCount();

    const std::wstring& Directory() const { return directory_; }
    std::wstring CounterFilePath() const;
    std::wstring ScreenshotFolderPath() const;

private:
    std::wstring directory_;
    ProgramState& state_;
};

// The numbers of the names in folder that the program would propose with extension (".png").
std::unordered_set<std::int32_t> NumbersTakenIn(const std::wstring& folder, std::wstring_view extension);

}  // namespace vornelle::capture
