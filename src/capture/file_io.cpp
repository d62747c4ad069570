#define _CRT_RAND_S  // rand_s, the system's own random numbers
#include "capture/file_io.h"

#include <windows.h>

#include <stdlib.h>

#include <wchar.h>

#include <algorithm>
#include <cwchar>

#include "win/failure_note.h"
#include "win/handles.h"

namespace vornelle::capture {
namespace {

// A file that is not written is the caller's business to report; the note says which step failed.
using win::NoteFailure;

// Paths of MAX_PATH and more reach the file system only in their extended form.
std::wstring SystemPath(const std::wstring& path)
{
    constexpr std::size_t Room = MAX_PATH - 1;
    if (path.size() < Room || path.starts_with(L"\\\\?\\")) return path;
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

win::UniqueFile OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition)
{
    return win::UniqueFile(
        CreateFileW(SystemPath(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t Chunk = std::size_t{1} << 20;
    while (!bytes.empty()) {
        const auto size = static_cast<DWORD>(std::min(bytes.size(), Chunk));
        DWORD done = 0;
        if (!WriteFile(file, bytes.data(), size, &done, nullptr) || done == 0) return false;
        bytes = bytes.subspan(done);
    }
    return true;
}

// A name beside path made of 64 random bits; it is created new, so a file, a folder or a link
// planted under that name is never opened, only passed by.
win::UniqueFile CreateTemporaryBeside(const std::wstring& path, std::wstring& temporary)
{
    constexpr int Attempts = 8;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        unsigned int high = 0;
        unsigned int low = 0;
        if (rand_s(&high) != 0 || rand_s(&low) != 0) return {};
        wchar_t name[32] = {};
        std::swprintf(name, 32, L"~vornelle-%08x%08x.tmp", high, low);
        temporary = FolderOf(path) + L"\\" + name;
        win::UniqueFile file = OpenFile(temporary, GENERIC_WRITE | DELETE, 0, CREATE_NEW);
        if (file || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return {};
}

bool SetDeleteOnClose(HANDLE file, bool pending)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = pending ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// What may be replaced: nothing yet, or a writable disk file.
bool IsReplaceable(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        // Device names have no attributes in some systems; they open as devices.
        const win::UniqueFile device = OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        return !device;
    }
    // Moving over a read-only file succeeds on some systems; writing one must not.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
    const win::UniqueFile existing =
        OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    return !existing || GetFileType(existing.get()) == FILE_TYPE_DISK;
}

// Every byte in a new temporary file beside path, flushed and closed; its name, or nothing when
// it could not be written whole (then it is gone).
std::optional<std::wstring> WriteTemporaryBeside(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    RemoveLeftTemporaries(FolderOf(path));
    std::wstring temporary;
    win::UniqueFile file = CreateTemporaryBeside(path, temporary);
    if (!file) {
        NoteFailure(L"creating a temporary file");
        return std::nullopt;
    }
    // Until it is whole the file is deleted with its handle, so that a process killed halfway
    // leaves no part of a file behind.
    const bool deleteOnClose = SetDeleteOnClose(file.get(), true);
    const bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get()) &&
                         (!deleteOnClose || SetDeleteOnClose(file.get(), false));
    // Closed before it is deleted or moved: an open file can be neither.
    const bool closed = file.close();
    if (!written || !closed) {
        NoteFailure(L"writing a temporary file");
        DeleteFileW(SystemPath(temporary).c_str());
        return std::nullopt;
    }
    return temporary;
}

std::wstring WithoutExtendedPrefix(const std::wstring& path)
{
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

// The file that a write to path reaches: for a symbolic link, the file it names; for anything
// else, and whenever that cannot be told, path itself.
std::wstring WriteTarget(const std::wstring& path)
{
    const win::UniqueFile file =
        OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return path;
    std::wstring final(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return path;
        if (length < final.size()) {
            final.resize(length);
            break;
        }
        final.resize(length + 1);
    }
    if (final.size() > 32767 || final.find(L'\0') != std::wstring::npos) return path;
    final = WithoutExtendedPrefix(final);
    // The same name but for case, short forms or a relative start: the plain path as given.
    const std::wstring given = WithoutExtendedPrefix(SystemPath(path));
    const std::wstring longGiven = LongPathOf(given);
    return _wcsicmp(longGiven.c_str(), final.c_str()) == 0 ? path : final;
}

using PathFormFn = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);

// path in the form that GetShortPathNameW or GetLongPathNameW gives; nothing when it cannot be told.
std::optional<std::wstring> PathForm(PathFormFn form, const std::wstring& path)
{
    const DWORD needed = form(path.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring result(needed, L'\0');
    const DWORD length = form(path.c_str(), result.data(), needed);
    if (length == 0 || length >= needed) return std::nullopt;
    result.resize(length);
    return result;
}

}  // namespace

bool PathExists(const std::wstring& path)
{
    WIN32_FIND_DATAW found{};
    const win::UniqueFind search(FindFirstFileW(SystemPath(path).c_str(), &found));
    return static_cast<bool>(search);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolder(const std::wstring& path)
{
    return CreateDirectoryW(SystemPath(path).c_str(), nullptr) != FALSE;
}

std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring FileNameOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring LongPathOf(const std::wstring& path)
{
    const std::optional<std::wstring> full = PathForm(&GetLongPathNameW, SystemPath(path));
    return full ? WithoutExtendedPrefix(*full) : path;
}

std::wstring ShortPathOf(const std::wstring& path)
{
    const std::wstring extended = path.starts_with(L"\\\\") ? path : L"\\\\?\\" + path;
    std::optional<std::wstring> shortForm = PathForm(&GetShortPathNameW, extended);
    if (!shortForm) return path;
    if (shortForm->starts_with(L"\\\\?\\") && !shortForm->starts_with(L"\\\\?\\UNC\\")) shortForm->erase(0, 4);
    return *shortForm;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    const auto normal = [](const std::wstring& path) {
        std::wstring full = WithoutExtendedPrefix(LongPathOf(path));
        while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/'))
            full.pop_back();
        return full;
    };
    return _wcsicmp(normal(a).c_str(), normal(b).c_str()) == 0;
}

void ForEachNameIn(const std::wstring& folder, const std::function<void(const wchar_t* name)>& visit)
{
    WIN32_FIND_DATAW found{};
    // The basic form leaves out the short names.
    const win::UniqueFind search(FindFirstFileExW(SystemPath(folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return;
    do {
        visit(found.cFileName);
    } while (FindNextFileW(search.get(), &found));
}

std::optional<std::string> ReadFileBytes(const std::wstring& path, std::size_t limit)
{
    const win::UniqueFile file = OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > limit) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t total = 0;
    while (total < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &read, nullptr)) {
            return std::nullopt;
        }
        if (read == 0) break;
        total += read;
    }
    bytes.resize(total);
    return bytes;
}

std::optional<std::uint64_t> DiskFileSize(const std::wstring& path)
{
    const win::UniqueFile file =
        OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
}

bool ReplaceFileBytes(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    // Through a link to the file it names, so that the link stays a link.
    const std::wstring target = WriteTarget(path);
    if (!IsReplaceable(target)) {
        NoteFailure(L"replacing a file that is read-only, a folder or a device");
        return false;
    }
    const std::optional<std::wstring> temporary = WriteTemporaryBeside(target, bytes);
    if (!temporary) return false;
    if (!MoveFileExW(SystemPath(*temporary).c_str(), SystemPath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        NoteFailure(L"moving a temporary file over its target");
        DeleteFileW(SystemPath(*temporary).c_str());
        return false;
    }
    return true;
}

bool ReplaceFileBytes(const std::wstring& path, std::string_view bytes)
{
    return ReplaceFileBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

NewFileOutcome WriteNewFileBytes(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    if (PathExists(path)) return NewFileOutcome::NameTaken;
    const std::optional<std::wstring> temporary = WriteTemporaryBeside(path, bytes);
    if (!temporary) return NewFileOutcome::Failed;
    // Without MOVEFILE_REPLACE_EXISTING the move itself refuses a name taken since the check above.
    if (MoveFileExW(SystemPath(*temporary).c_str(), SystemPath(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return NewFileOutcome::Written;
    }
    const DWORD error = GetLastError();
    NoteFailure(L"moving a temporary file to a new name");
    DeleteFileW(SystemPath(*temporary).c_str());
    const bool taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || PathExists(path);
    return taken ? NewFileOutcome::NameTaken : NewFileOutcome::Failed;
}

bool WriteWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    if (!ReplaceFileBytes(path, bytes)) return false;
    // Only a disk file of every byte counts as saved: a device name such as NUL takes the bytes and keeps none.
    return DiskFileSize(path) == bytes.size();
}

NewFileOutcome WriteNewWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    const NewFileOutcome outcome = WriteNewFileBytes(path, bytes);
    if (outcome != NewFileOutcome::Written) return outcome;
    return DiskFileSize(path) == bytes.size() ? NewFileOutcome::Written : NewFileOutcome::Failed;
}

void RemoveLeftTemporaries(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    const win::UniqueFind search(FindFirstFileW(SystemPath(folder + L"\\~vornelle-*.tmp").c_str(), &found));
    if (!search) return;
    do {
        const std::wstring_view name = found.cFileName;
        const bool ours = name.size() == 30 && name.substr(26) == L".tmp" &&
                          name.substr(10, 16).find_first_not_of(L"0123456789abcdef") == std::wstring_view::npos;
        if (ours && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileW(SystemPath(folder + L"\\" + std::wstring(name)).c_str());
        }
    } while (FindNextFileW(search.get(), &found));
}

}  // namespace vornelle::capture
