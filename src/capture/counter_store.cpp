#include "capture/counter_store.h"

#include <windows.h>

#include <limits>
#include <utility>

#include "core/counter_file.h"
#include "win/handles.h"
#include "win/text.h"

namespace vornelle::capture {
namespace {

// Failures go unreported, but a debug build still says where one happened.
void NoteFailure([[maybe_unused]] const wchar_t* what)
{
#ifndef NDEBUG
    const std::wstring line =
        std::wstring(L"Vornelle: ") + what + L" failed, error " + std::to_wstring(GetLastError()) + L"\n";
    OutputDebugStringW(line.c_str());
#endif
}

win::UniqueFile OpenFile(const std::wstring& path, DWORD access, DWORD disposition)
{
    const HANDLE file =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return win::UniqueFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace

bool PathExists(const std::wstring& path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

std::optional<std::string> ReadFileBytes(const std::wstring& path)
{
    const win::UniqueFile file = OpenFile(path, GENERIC_READ, OPEN_EXISTING);
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > std::numeric_limits<DWORD>::max() / 2) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes)
{
    const std::wstring temporary = path + L".tmp";
    {
        const win::UniqueFile file = OpenFile(temporary, GENERIC_WRITE, CREATE_ALWAYS);
        if (!file) {
            NoteFailure(L"creating the temporary counter file");
            return false;
        }
        DWORD written = 0;
        const bool complete =
            WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size() && FlushFileBuffers(file.get());
        if (!complete) {
            NoteFailure(L"writing the temporary counter file");
            DeleteFileW(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        NoteFailure(L"replacing the counter file");
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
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
    if (!PathExists(path)) (void)ReplaceFileBytes(path, FileWithCounter({}, 0));
    // An unreadable file counts as one without a value.
    state_.screenshotCount = CounterFromFile(ReadFileBytes(path).value_or(std::string()));
}

void CounterStore::StoreScreenshotCounter()
{
    const std::wstring path = CounterFilePath();
    const std::optional<std::string> before = ReadFileBytes(path);
    // A file that exists but cannot be read is left alone rather than replaced by a bare counter.
    if (!before && PathExists(path)) {
        NoteFailure(L"reading the counter file");
        return;
    }
    // Moving over a read-only file succeeds on some systems; writing one must not.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        NoteFailure(L"writing the read-only counter file");
        return;
    }
    (void)ReplaceFileBytes(path, FileWithCounter(before.value_or(std::string()), state_.screenshotCount));
}

void CounterStore::EnsureScreenshotFolder()
{
    const std::wstring path = ScreenshotFolderPath();
    if (PathExists(path)) return;
    if (!CreateDirectoryW(path.c_str(), nullptr)) NoteFailure(L"creating the screenshot folder");
}

}  // namespace vornelle::capture
