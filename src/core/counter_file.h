// The screenshot counter's INI file, handled as bytes so that nothing depends on the code page
// the program happens to run under. Names and values inside the file are GBK, or UTF-16 or UTF-8
// when the file starts with that encoding's byte-order mark, as files saved by editors may.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vornelle {

// 截图次数统计 and 次数 in GBK.
inline constexpr std::string_view CounterSectionGbk = "\xBD\xD8\xCD\xBC\xB4\xCE\xCA\xFD\xCD\xB3\xBC\xC6";
inline constexpr std::string_view CounterKeyGbk = "\xB4\xCE\xCA\xFD";

// File and folder names in the program directory, UTF-8 for the window layer to widen.
inline constexpr std::string_view CounterFileName = "截图次数统计.ini";
inline constexpr std::string_view ScreenshotFolderName = "已截取图像";

// The file with key=value set in section: names match ASCII-case-insensitively after trimming;
// only the value's bytes change, a missing key goes after the section's last line, a missing
// section is appended. Lines written are ended by CR LF.
std::string UpdateIniValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                           std::string_view value);

// The trimmed value of key in the first section of that name, without one pair of enclosing
// quotes; nullopt when there is none.
std::optional<std::string> ReadIniValue(std::string_view fileBytes, std::string_view section, std::string_view key);

// Full-width ASCII forms become ASCII, then: blanks, an optional sign, decimal digits up to the
// first other character. No digits give 0; values beyond 32 bits wrap.
std::int32_t ParseCounterText(std::string_view gbk);

// Decimal, a minus sign for negative values.
std::string FormatCounter(std::int32_t count);

// count + 1, wrapping from INT32_MAX to INT32_MIN as the parser wraps.
std::int32_t NextCounter(std::int32_t count);

// The first number after count that is not taken, with the wrap of NextCounter. There always is one:
// the search ends after at most taken.size() + 1 numbers.
std::int32_t NextFreeCounter(std::int32_t count, const std::unordered_set<std::int32_t>& taken);

// The number of a file name the program proposes (FormatCounter's digits, then the extension,
// matched ASCII-case-insensitively as the file system matches names); nothing for any other name.
std::optional<std::int32_t> CounterOfFileName(std::string_view name, std::string_view extension);

// Far larger than any counter file: a bigger file is left as it is and read as unreadable.
inline constexpr std::size_t CounterFileByteLimit = std::size_t{16} << 20;

// The counter as the file holds it; 0 when the file has none. Memory stays within a few times the
// file's size whatever the number of its lines.
std::int32_t CounterFromFile(std::string_view fileBytes);
// The file with the counter set, in the file's own encoding.
std::string FileWithCounter(std::string_view fileBytes, std::int32_t count);

}  // namespace vornelle
