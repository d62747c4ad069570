/*
 * Checks the conversion of a '|'-separated filter text into a NUL-separated list that ends in two
 * NULs, and the variant that moves the pattern of a given extension to the front.
 */
#include "core/save_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

namespace vornelle {
namespace {

TEST(SaveFilter, PiecesAreNulSeparatedAndTheListEndsTwice)
{
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length, so the text after the embedded NULs is
    // compared too; a plain char pointer would end at the first one.
    EXPECT_EQ(DialogFilterList(ScreenshotFilterText),
              "支持的格式(*.bmp;*.jpg;*.gif;*.png;)\0*.bmp;*.jpg;*.gif;*.png;\0\0"s);
    // The blanks and line breaks after d are dropped, so the two closing NULs follow it directly.
    EXPECT_EQ(DialogFilterList("a|b|c|d  \r\n \n"), "a\0b\0c\0d\0\0"s);
    EXPECT_EQ(DialogFilterList(""), "\0\0"s);
}

TEST(SaveFilter, PutsTheCommandsPatternFirstAndKeepsTheDescription)
{
    using namespace std::literals;
    static constexpr std::tuple<const char*, std::string_view> cases[] = {
        {".png", "支持的格式(*.bmp;*.jpg;*.gif;*.png;)\0*.png;*.bmp;*.jpg;*.gif;\0\0"sv},
        {".bmp", "支持的格式(*.bmp;*.jpg;*.gif;*.png;)\0*.bmp;*.jpg;*.gif;*.png;\0\0"sv},
        {".gif", "支持的格式(*.bmp;*.jpg;*.gif;*.png;)\0*.gif;*.bmp;*.jpg;*.png;\0\0"sv},
        // Not among the patterns: the list as it is.
        {".tif", "支持的格式(*.bmp;*.jpg;*.gif;*.png;)\0*.bmp;*.jpg;*.gif;*.png;\0\0"sv},
    };
    for (auto [extension, want] : cases) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(DialogFilterListLeadingWith(ScreenshotFilterText, extension), std::string(want));
    }
    // A pattern without a closing ';', and one that only ends like another, stay whole.
    EXPECT_EQ(DialogFilterListLeadingWith("a|*.jpg;*.png", ".png"), "a\0*.png;*.jpg\0\0"s);
    EXPECT_EQ(DialogFilterListLeadingWith("a|*.apng;*.png;", ".png"), "a\0*.png;*.apng;\0\0"s);
}

}  // namespace
}  // namespace vornelle
