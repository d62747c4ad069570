#include "core/save_filter.h"

#include <gtest/gtest.h>

namespace vornelle {
namespace {

TEST(SaveFilter, PiecesAreNulSeparatedAndTheListEndsTwice)
{
    using namespace std::string_literals;
    EXPECT_EQ(DialogFilterList(ScreenshotFilterText),
              "支持的格式(*.bmp;*.jpg;*.gif;*.png;)\0*.bmp;*.jpg;*.gif;*.png;\0\0"s);
    EXPECT_EQ(DialogFilterList("a|b|c|d  \r\n \n"), "a\0b\0c\0d\0\0"s);
    EXPECT_EQ(DialogFilterList(""), "\0\0"s);
}

}  // namespace
}  // namespace vornelle
