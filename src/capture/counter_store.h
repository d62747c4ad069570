// The screenshot counter's file and the screenshot folder, both in the program directory.
// Nothing here reports a failure: the counter stays in memory and the program carries on.
#pragma once

#include <optional>
#include <string>

#include "core/program_state.h"
#include "core/screenshot_storage.h"

namespace vornelle::capture {

class CounterStore final : public ScreenshotStorage {
public:
    // directory has no trailing backslash; a drive alone ("D:") is fine.
    CounterStore(std::wstring directory, ProgramState& state);

    // Creates the file holding 0 when nothing of its name exists, then reads screenshotCount from it.
    void LoadScreenshotCounter();
    // Replaces the file in one step, so an interrupted store leaves the old file or the new one.
    void StoreScreenshotCounter();
    void EnsureScreenshotFolder();

    std::wstring CounterFilePath() const;
    std::wstring ScreenshotFolderPath() const;

private:
    std::wstring directory_;
    ProgramState& state_;
};

// A file or a folder of exactly that name.
bool PathExists(const std::wstring& path);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);
// Writes a sibling temporary file and moves it over path in one step.
bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes);

}  // namespace vornelle::capture
