// The screenshot counter's file and the screenshot folder, both in the program directory, and the
// file replacement that every save of the program goes through.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/counter_file.h"
#include "core/program_state.h"
#include "core/screenshot_storage.h"

namespace vornelle::capture {

class CounterStore final : public ScreenshotStorage {
public:
    // directory has no trailing backslash; a drive alone ("D:") is fine.
    CounterStore(std::wstring directory, ProgramState& state);

    // Creates the file holding 0 when nothing of its name exists, then reads screenshotCount from it.
    // A file that cannot be read gives 0.
    void LoadScreenshotCounter();
    // Before a screenshot: takes the file's value when it is higher than the one in memory, so that
    // another copy of the program or a load that failed cannot make a number come round again.
    void CatchUpWithCounterFile();
    // Replaces the file in one step, so an interrupted store leaves the old file or the new one. A file
    // that cannot be read, a read-only one and one far too large are left as they are, and the counter
    // stays in memory; false then.
    [[nodiscard]] bool StoreScreenshotCounter();
    void EnsureScreenshotFolder();

    const std::wstring& Directory() const { return directory_; }
    std::wstring CounterFilePath() const;
    std::wstring ScreenshotFolderPath() const;

private:
    std::wstring directory_;
    ProgramState& state_;
};

// A file or a folder of exactly that name.
bool PathExists(const std::wstring& path);
// The numbers of the names in folder that the program would propose with extension (".png").
std::unordered_set<std::int32_t> NumbersTakenIn(const std::wstring& folder, std::wstring_view extension);
// With every short (8.3) component written out; path itself when that cannot be told.
std::wstring LongPathOf(const std::wstring& path);
// The same place, whatever the case, short forms and trailing backslashes.
bool SamePath(const std::wstring& a, const std::wstring& b);
bool IsFolder(const std::wstring& path);
// The whole file, or nothing when it cannot be read or holds more than limit bytes.
std::optional<std::string> ReadFileBytes(const std::wstring& path, std::size_t limit = CounterFileByteLimit);
// Writes every byte to a new temporary file beside path, under a name no one can know in advance,
// and only then moves it over path. On failure the old file is as it was and the temporary file is
// gone. A read-only target, a folder and a device (NUL, CON, ...) are never replaced. A symbolic
// link stays: the file it names is replaced.
[[nodiscard]] bool ReplaceFileBytes(const std::wstring& path, std::span<const std::uint8_t> bytes);
enum class NewFileOutcome { Written, NameTaken, Failed };
// As ReplaceFileBytes, but only under a name that nothing has: whatever takes the name first,
// before or during the write, stays as it is (NameTaken).
[[nodiscard]] NewFileOutcome WriteNewFileBytes(const std::wstring& path, std::span<const std::uint8_t> bytes);
[[nodiscard]] bool ReplaceFileBytes(const std::wstring& path, std::string_view bytes);
// path as a disk file's size, or nothing when it is no disk file.
std::optional<std::uint64_t> DiskFileSize(const std::wstring& path);

}  // namespace vornelle::capture
