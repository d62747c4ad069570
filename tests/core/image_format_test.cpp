/*
 * Checks the table that ties each image format to its encoder identifier, file extension and menu
 * command. Expected values are written out as literals, while command ids are looked up by caption
 * in the console menu, so the format table and the menu table are checked against each other.
 */
#include "core/image_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

namespace vornelle {
namespace {

// As the registry and the encoder documentation write a class identifier.
std::string GuidText(const EncoderId& id)
{
    // The text takes 38 characters, 32 digits, 4 hyphens and 2 braces, plus the terminator.
    char text[40] = {};
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1, id.data2,
                  id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6],
                  id.data4[7]);
    return text;
}

// The id of the console menu item with this caption; 0 when there is none.
int ConsoleItemId(std::string_view caption)
{
    // Captions are compared as they stand in the table, before any hotkey text is added; entries
    // that are not ordinary items are passed over.
    for (const MenuDef& menu : ConsoleMenus) {
        for (const MenuItemDef& item : menu.items) {
            if (item.kind == ItemKind::Item && item.caption == caption) return item.id;
        }
    }
    return 0;
}

TEST(ImageFormats, EachFormatHasItsEncoderExtensionAndMenuItem)
{
    // A null caption means the format has no menu item, and its command must then be empty.
    static constexpr std::tuple<int, const char*, const char*, const char*> cases[] = {
        {1, "{557CF400-1A04-11D3-9A73-0000F81EF32E}", ".bmp", "BMP 格式"},
        {2, "{557CF401-1A04-11D3-9A73-0000F81EF32E}", ".jpg", "JPG 格式"},
        {3, "{557CF402-1A04-11D3-9A73-0000F81EF32E}", ".gif", "GIF 格式"},
        {4, "{557CF405-1A04-11D3-9A73-0000F81EF32E}", ".tif", nullptr},
        {5, "{557CF406-1A04-11D3-9A73-0000F81EF32E}", ".png", "PNG 格式"},
    };
    for (auto [value, encoder, extension, item] : cases) {
        SCOPED_TRACE(value);
        const ImageFormatDef& def = FormatDefOf(static_cast<ImageFormat>(value));
        EXPECT_EQ(static_cast<int>(def.format), value);
        EXPECT_EQ(GuidText(def.encoder), encoder);
        EXPECT_EQ(def.extension, extension);
        if (item) {
            ASSERT_TRUE(def.command);
            EXPECT_EQ(Id(*def.command), ConsoleItemId(item));
            // Closes the circle: caption to id, and id back to the format it started from.
            EXPECT_EQ(FormatOfCommand(ConsoleItemId(item)), static_cast<ImageFormat>(value));
        } else {
            EXPECT_FALSE(def.command);
        }
    }
}

TEST(ImageFormats, AnyOtherValueIsBmp)
{
    // Values just outside 1 to 5 on both sides, and one far off, must all fall back to the BMP
    // entry.
    for (int value : {0, 6, -1, 1000}) {
        EXPECT_EQ(FormatDefOf(static_cast<ImageFormat>(value)).format, ImageFormat::Bmp) << value;
        EXPECT_EQ(FormatDefOf(static_cast<ImageFormat>(value)).encoder, BuiltInEncoder(0x00)) << value;
    }
    // Only the four screenshot items save a picture.
    for (CommandId other : {CommandId::ScreenshotFormatHint, CommandId::OpenScreenshotFolder,
                            CommandId::ClearScreenshotCount, CommandId::ModeFirst}) {
        EXPECT_EQ(FormatOfCommand(Id(other)), std::nullopt) << Id(other);
    }
}

}  // namespace
}  // namespace vornelle
