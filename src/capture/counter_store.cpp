#include "capture/counter_store.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "capture/file_io.h"
#include "core/counter_file.h"
#include "win/failure_note.h"
#include "win/text.h"

namespace vornelle::capture {
namespace {

// The counter's failures are not the user's business: a count that is not stored stays in memory.
using win::NoteFailure;

// Only ASCII names can be numbered ones; nothing for any other.
std::optional<std::string> AsciiName(const wchar_t* name)
{
    std::string ascii;
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        if (*c >= 0x80) return std::nullopt;
        ascii += static_cast<char>(*c);
    }
    return ascii;
}

}  // namespace

std::unordered_set<std::int32_t> NumbersTakenIn(const std::wstring& folder, std::wstring_view extension)
{
    std::unordered_set<std::int32_t> taken;
    const std::string ending = win::Narrow(extension);
    ForEachNameIn(folder, [&](const wchar_t* name) {
        const std::optional<std::string> ascii = AsciiName(name);
        if (!ascii) return;
        if (const std::optional<std::int32_t> number = CounterOfFileName(*ascii, ending)) taken.insert(*number);
    });
    return taken;
}

CounterStore::CounterStore(std::wstring directory, ProgramState& state)
    : directory_(std::move(directory)), state_(state)
{
}

std::wstring CounterStore::CounterFilePath() const
{
    return directory_ + L"\\" + win::Widen(CounterFileName);
}

std::wstring CounterStore::ScreenshotFolderPath() const
{
    return directory_ + L"\\" + win::Widen(ScreenshotFolderName);
}

void CounterStore::LoadScreenshotCounter()
{
    const std::wstring path = CounterFilePath();
    RemoveLeftTemporaries(directory_);
    if (!PathExists(path) && !ReplaceFileBytes(path, FileWithCounter({}, 0))) NoteFailure(L"creating the counter file");
    // An unreadable file counts as one without a value; it is never written over (see the store).
    state_.screenshotCount = CounterFromFile(ReadFileBytes(path, CounterFileByteLimit).value_or(std::string()));
}

void CounterStore::CatchUpWithCounterFile()
{
    const std::optional<std::string> file = ReadFileBytes(CounterFilePath(), CounterFileByteLimit);
    if (!file) return;
    state_.screenshotCount = std::max(state_.screenshotCount, CounterFromFile(*file));
}

bool CounterStore::StoreScreenshotCounter()
{
    const std::wstring path = CounterFilePath();
    const std::optional<std::string> before = ReadFileBytes(path, CounterFileByteLimit);
    // A file that exists but cannot be read is left alone rather than replaced by a bare counter.
    if (!before && PathExists(path)) {
        NoteFailure(L"reading the counter file");
        return false;
    }
    if (!ReplaceFileBytes(path, FileWithCounter(before.value_or(std::string()), state_.screenshotCount))) {
        NoteFailure(L"storing the counter");
        return false;
    }
    return true;
}

void CounterStore::EnsureScreenshotFolder()
{
    const std::wstring path = ScreenshotFolderPath();
    if (PathExists(path)) return;
    if (!CreateFolder(path)) NoteFailure(L"creating the screenshot folder");
}

std::int32_t CounterStore::TakeNextNumber(const std::wstring& folder, std::wstring_view extension)
{
    CatchUpWithCounterFile();
    state_.screenshotCount = NextFreeCounter(state_.screenshotCount, NumbersTakenIn(folder, extension));
    // A number that is not stored is still used up in memory.
    if (!StoreScreenshotCounter()) NoteFailure(L"storing the number of a screenshot");
    return state_.screenshotCount;
}

bool CounterStore::ClearScreenshotCount()
{
    state_.screenshotCount = 0;
    return StoreScreenshotCounter();
}

}  // namespace vornelle::capture
