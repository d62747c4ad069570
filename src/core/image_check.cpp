/*
 * Judges an encoded image by its framing and takes the size from its header, without decoding
 * pixels. WholeImageSize hands the bytes to one checker per format. BMP is held to its declared
 * length, PNG, GIF and JPEG to their end markers; TIFF, which has none, is judged by its first
 * directory.
 */
#include "core/image_check.h"

#include <algorithm>
#include <array>

namespace vornelle {
namespace {

using Bytes = std::span<const std::uint8_t>;

// These helpers index without a bounds check, so the caller must know the bytes exist. Bytes 34 12
// give 0x1234 here and 0x3412 in Be16.
std::uint32_t Le16(Bytes b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t Le32(Bytes b, std::size_t at)
{
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}
std::uint32_t Be16(Bytes b, std::size_t at)
{
    return (b[at] << 8) | b[at + 1];
}
std::uint32_t Be32(Bytes b, std::size_t at)
{
    return (Be16(b, at) << 16) | Be16(b, at + 2);
}

template <std::size_t N>
bool StartsWith(Bytes b, const std::array<std::uint8_t, N>& prefix)
{
    return b.size() >= N && std::equal(prefix.begin(), prefix.end(), b.begin());
}

std::optional<ImageSize> BmpSize(Bytes b)
{
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M' || Le32(b, 2) != b.size()) return std::nullopt;
    // A negative height marks rows stored top-down, so -600 becomes 600. Negating in 64 bits keeps
    // INT32_MIN from overflowing.
    const auto height = static_cast<std::int32_t>(Le32(b, 22));
    return ImageSize{Le32(b, 18), static_cast<std::uint32_t>(height < 0 ? -static_cast<std::int64_t>(height) : height)};
}

std::optional<ImageSize> PngSize(Bytes b)
{
    static constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::array<std::uint8_t, 8> end{0, 0, 0, 0, 'I', 'E', 'N', 'D'};
    // The signature and the IHDR chunk take 33 bytes, the closing IEND chunk 12; 0x49484452 is the
    // text IHDR.
    if (b.size() < 33 + 12 || !StartsWith(b, signature) || Be32(b, 12) != 0x49484452) return std::nullopt;
    if (!std::equal(end.begin(), end.end(), b.end() - 12)) return std::nullopt;
    return ImageSize{Be32(b, 16), Be32(b, 20)};
}

std::optional<ImageSize> GifSize(Bytes b)
{
    if (b.size() < 14 || b[0] != 'G' || b[1] != 'I' || b[2] != 'F' || b.back() != 0x3B) return std::nullopt;
    // Header, logical screen, then at least one image descriptor.
    if (std::find(b.begin() + 13, b.end(), 0x2C) == b.end()) return std::nullopt;
    return ImageSize{Le16(b, 6), Le16(b, 8)};
}

std::optional<ImageSize> JpegSize(Bytes b)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[b.size() - 2] != 0xFF || b.back() != 0xD9) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        const std::uint8_t marker = b[at + 1];
        const std::uint32_t length = Be16(b, at + 2);
        // C4, C8 and CC lie in the same range but start no frame, so their bytes hold no size.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame && at + 9 <= b.size()) return ImageSize{Be16(b, at + 7), Be16(b, at + 5)};
        // length counts its own two bytes but not the marker's: a segment at 2 with length 16 puts
        // the next at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageSize> TiffSize(Bytes b)
{
    if (b.size() < 8) return std::nullopt;
    const bool little = b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0;
    const bool big = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42;
    if (!little && !big) return std::nullopt;
    auto u16 = [&](std::size_t at) { return little ? Le16(b, at) : Be16(b, at); };
    auto u32 = [&](std::size_t at) { return little ? Le32(b, at) : Be32(b, at); };
    const std::uint32_t directory = u32(4);
    if (directory + 2 > b.size()) return std::nullopt;
    const std::uint32_t entries = u16(directory);
    if (directory + 2 + entries * 12ull > b.size()) return std::nullopt;
    ImageSize size;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * 12;
        const std::uint32_t tag = u16(entry);
        // Type 3 is a 16-bit value in the first half of the four-byte field. In a big-endian file,
        // reading all four would turn 800 into 52428800.
        const std::uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 256) size.width = value;
        if (tag == 257) size.height = value;
    }
    // A missing tag leaves its zero, so a directory without both dimensions is refused.
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

}  // namespace

std::optional<ImageSize> WholeImageSize(ImageFormat format, std::span<const std::uint8_t> bytes)
{
    switch (format) {
        case ImageFormat::Bmp: return BmpSize(bytes);
        case ImageFormat::Jpeg: return JpegSize(bytes);
        case ImageFormat::Gif: return GifSize(bytes);
        case ImageFormat::Tiff: return TiffSize(bytes);
        case ImageFormat::Png: return PngSize(bytes);
    }
    return std::nullopt;
}

}  // namespace vornelle
