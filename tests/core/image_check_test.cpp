/*
 * Builds small image files byte by byte and checks that WholeImageSize returns their declared size
 * when they are complete and nothing when they are cut, empty or of another format. The builders
 * append fields in file order, and the rejected inputs are mostly shortened copies of accepted
 * ones, so each rejection comes down to the missing bytes.
 */
#include "core/image_check.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace vornelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low byte first: 0x1234 becomes 34 12. Bits above the lowest 16 are dropped.
void Le16(Bytes& b, std::uint32_t v)
{
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
}
void Le32(Bytes& b, std::uint32_t v)
{
    Le16(b, v & 0xFFFF), Le16(b, v >> 16);
}
void Be16(Bytes& b, std::uint32_t v)
{
    b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
}
void Be32(Bytes& b, std::uint32_t v)
{
    Be16(b, v >> 16), Be16(b, v & 0xFFFF);
}

// A negative height marks rows stored top-down; its absolute value sets the amount of pixel data.
Bytes Bmp(std::uint32_t w, std::int32_t h)
{
    Bytes b{'B', 'M'};
    Le32(b, 0);  // file size, patched below
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, 40);
    Le32(b, w);
    Le32(b, static_cast<std::uint32_t>(h));
    // Room for the 54 header bytes and four bytes per pixel: 3 by 2 gives 54 + 24 = 78. The header
    // fields after the height stay zero.
    b.resize(54 + 4 * w * static_cast<std::uint32_t>(h < 0 ? -h : h));
    const auto size = static_cast<std::uint32_t>(b.size());
    // The size is known only now, so it is written over bytes 2 to 5, low byte first.
    for (int i = 0; i < 4; ++i)
        b[2 + i] = std::uint8_t(size >> (8 * i));
    return b;
}

Bytes Png(std::uint32_t w, std::uint32_t h)
{
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Be32(b, 13);
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    Be32(b, w);
    Be32(b, h);
    // Five bytes that complete the 13 of the header chunk, then four zero bytes in place of its
    // checksum.
    b.insert(b.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});
    Be32(b, 0);
    b.insert(b.end(), {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return b;
}

Bytes Gif(std::uint32_t w, std::uint32_t h)
{
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, w);
    Le16(b, h);
    b.insert(b.end(), {0, 0, 0, 0x2C, 0, 0, 0, 0});
    Le16(b, w);
    Le16(b, h);
    b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    return b;
}

Bytes Jpeg(std::uint32_t w, std::uint32_t h)
{
    Bytes b{0xFF, 0xD8, 0xFF, 0xE0};
    Be16(b, 4);
    b.insert(b.end(), {'J', 'F'});
    b.insert(b.end(), {0xFF, 0xC0});
    // The length counts itself: 2 + 1 + 2 + 2 + 1 + 3 = 11. Height comes before width.
    Be16(b, 11);
    b.push_back(8);
    Be16(b, h);
    Be16(b, w);
    b.insert(b.end(), {1, 1, 0x11, 0});
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

Bytes Tiff(std::uint32_t w, std::uint32_t h)
{
    Bytes b{'I', 'I', 42, 0};
    Le32(b, 8);
    Le16(b, 2);
    Le16(b, 256), Le16(b, 4), Le32(b, 1), Le32(b, w);
    // A 16-bit value sits in a four-byte field, hence the two bytes of padding.
    Le16(b, 257), Le16(b, 3), Le32(b, 1), Le16(b, h), Le16(b, 0);
    Le32(b, 0);
    return b;
}

TEST(ImageCheck, WholeFilesReportTheirDeclaredSize)
{
    const std::tuple<ImageFormat, Bytes, ImageSize> cases[] = {
        {ImageFormat::Bmp, Bmp(3, 2), {3, 2}},
        {ImageFormat::Bmp, Bmp(3, -2), {3, 2}},  // top-down
        {ImageFormat::Png, Png(637, 478), {637, 478}},
        {ImageFormat::Gif, Gif(640, 480), {640, 480}},
        {ImageFormat::Jpeg, Jpeg(1920, 1080), {1920, 1080}},
        {ImageFormat::Tiff, Tiff(300, 200), {300, 200}},
    };
    for (const auto& [format, bytes, size] : cases) {
        const auto found = WholeImageSize(format, bytes);
        ASSERT_TRUE(found) << static_cast<int>(format);
        EXPECT_EQ(*found, size) << static_cast<int>(format);
    }
}

TEST(ImageCheck, TruncatedEmptyOrForeignBytesAreNoImage)
{
    auto cut = [](Bytes b, std::size_t drop) {
        b.resize(b.size() - drop);
        return b;
    };
    // A GIF encoder that writes only its header produces a file this short.
    Bytes headerOnlyGif = Gif(640, 480);
    // Keeps the 13 bytes that declare 640 by 480 and pads with zeros, so a size is present but no
    // image follows.
    headerOnlyGif.resize(13);
    headerOnlyGif.resize(24, 0);
    // Dropping 12 bytes removes exactly the PNG's closing chunk, 2 the JPEG's end marker, and 10
    // of the TIFF's 38 cut into its second entry.
    const std::tuple<ImageFormat, Bytes> cases[] = {
        {ImageFormat::Bmp, {}},
        {ImageFormat::Bmp, cut(Bmp(3, 2), 1)},
        {ImageFormat::Png, cut(Png(4, 4), 12)},
        {ImageFormat::Gif, headerOnlyGif},
        {ImageFormat::Gif, cut(Gif(4, 4), 1)},
        {ImageFormat::Jpeg, cut(Jpeg(4, 4), 2)},
        {ImageFormat::Tiff, cut(Tiff(4, 4), 10)},
        {ImageFormat::Png, Bmp(3, 2)},
    };
    for (const auto& [format, bytes] : cases)
        EXPECT_FALSE(WholeImageSize(format, bytes)) << static_cast<int>(format);
}

TEST(ImageCheck, FormatsOutsideTheTableCountAsBmp)
{
    const std::tuple<int, ImageFormat> cases[] = {
        {1, ImageFormat::Bmp}, {2, ImageFormat::Jpeg}, {3, ImageFormat::Gif}, {4, ImageFormat::Tiff},
        {5, ImageFormat::Png}, {0, ImageFormat::Bmp},  {6, ImageFormat::Bmp}, {-1, ImageFormat::Bmp},
    };
    for (const auto& [value, format] : cases) {
        EXPECT_EQ(FormatDefOf(static_cast<ImageFormat>(value)).format, format) << value;
    }
}

}  // namespace
}  // namespace vornelle
