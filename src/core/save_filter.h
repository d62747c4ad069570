#pragma once

#include <string>
#include <string_view>

namespace vornelle {

// The save dialog's filter as the console keeps it: description and pattern separated by '|'.
inline constexpr std::string_view ScreenshotFilterText =
    "支持的格式(*.bmp;*.jpg;*.gif;*.png;)|*.bmp;*.jpg;*.gif;*.png;\r\n";

// Trailing blanks and line ends removed, each '|' made a NUL, and the list ended by a second NUL,
// as the file dialog wants it.
std::string DialogFilterList(std::string_view text);

// The same list with "*" + extension (".png") first among the patterns of the entry that holds it; the
// descriptions are left as they are. A name typed without an extension gets the selected entry's first
// pattern's extension from the dialog, so this makes it the command's own.
std::string DialogFilterListLeadingWith(std::string_view text, std::string_view extension);

}  // namespace vornelle
