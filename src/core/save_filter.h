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

}  // namespace vornelle
