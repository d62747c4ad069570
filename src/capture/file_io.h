// The program's files on disk: reading them whole and writing them so that a failure, a kill or another
// copy of the program never leaves a part of one. The counter file and the screenshots both go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vornelle::capture {

// A file or a folder of exactly that name.
bool PathExists(const std::wstring& path);
bool IsFolder(const std::wstring& path);
// One level: the parent must be there. False when nothing was made.
bool CreateFolder(const std::wstring& path);
// Everything before the last backslash; "." for a bare name.
std::wstring FolderOf(const std::wstring& path);
std::wstring FileNameOf(const std::wstring& path);
// With every short (8.3) component written out; path itself when that cannot be told.
std::wstring LongPathOf(const std::wstring& path);
// The 8.3 form where the file system keeps one; path itself otherwise.
std::wstring ShortPathOf(const std::wstring& path);
// The same place, whatever the case, short forms and trailing backslashes.
bool SamePath(const std::wstring& a, const std::wstring& b);
// Every long name in folder, from one listing however many it holds.
void ForEachNameIn(const std::wstring& folder, const std::function<void(const wchar_t* name)>& visit);

// The whole file, or nothing when it cannot be read or holds more than limit bytes.
std::optional<std::string> ReadFileBytes(const std::wstring& path, std::size_t limit);
// path as a disk file's size, or nothing when it is no disk file.
std::optional<std::uint64_t> DiskFileSize(const std::wstring& path);

// Writes every byte to a new temporary file beside path (~vornelle-<16 hex digits>.tmp), under a name no
// one can know in advance, and only then moves it over path. On failure the old file is as it was and
// the temporary file is gone. A read-only target, a folder and a device (NUL, CON, ...) are never
// replaced. A symbolic link stays: the file it names is replaced.
[[nodiscard]] bool ReplaceFileBytes(const std::wstring& path, std::span<const std::uint8_t> bytes);
[[nodiscard]] bool ReplaceFileBytes(const std::wstring& path, std::string_view bytes);
enum class NewFileOutcome { Written, NameTaken, Failed };
// As ReplaceFileBytes, but only under a name that nothing has: whatever takes the name first,
// before or during the write, stays as it is (NameTaken).
[[nodiscard]] NewFileOutcome WriteNewFileBytes(const std::wstring& path, std::span<const std::uint8_t> bytes);
// ReplaceFileBytes, true only when path is then a disk file of exactly that size.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes);
// WriteNewFileBytes, Written only when path is then a disk file of exactly that size.
[[nodiscard]] NewFileOutcome WriteNewWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes);
// A write killed between its last step and the move leaves its whole temporary file behind. Every such
// file in folder goes; one that another copy is still writing is open without sharing and stays.
void RemoveLeftTemporaries(const std::wstring& folder);

}  // namespace vornelle::capture
