#include "core/pattern_image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace vornelle {
namespace {

// The bits of pixels x0 to x1 - 1 that lie in the byte of x0 (x1 may lie beyond it).
constexpr std::uint8_t BitsFrom(int x0, int x1)
{
    const int first = x0 & 7;
    const int last = std::min(x1 - (x0 & ~7), 8);
    return static_cast<std::uint8_t>((0xFFu >> first) & ~(0xFFu >> last));
}

void Apply(std::uint8_t& byte, std::uint8_t bits, bool dark)
{
    byte = dark ? static_cast<std::uint8_t>(byte | bits) : static_cast<std::uint8_t>(byte & ~bits);
}

// Runs of dark pixels that start in the bytes of a row; the last byte is masked to the width.
std::size_t RunStarts(const std::uint8_t* row, int bytes, std::uint8_t lastMask)
{
    std::size_t starts = 0;
    unsigned before = 0;  // the pixel left of the byte, in bit 0
    for (int i = 0; i < bytes; ++i) {
        const unsigned byte = i == bytes - 1 ? (row[i] & lastMask) : row[i];
        starts += static_cast<std::size_t>(std::popcount(byte & ~((byte >> 1) | (before << 7)) & 0xFFu));
        before = byte & 1u;
    }
    return starts;
}

bool SameRow(const std::uint8_t* a, const std::uint8_t* b, int bytes, std::uint8_t lastMask)
{
    if (bytes == 0) return true;
    return std::memcmp(a, b, static_cast<std::size_t>(bytes - 1)) == 0 &&
           ((a[bytes - 1] ^ b[bytes - 1]) & lastMask) == 0;
}

}  // namespace

bool PatternImage::Create(int width, int height)
{
    colours_.clear();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = (width_ + 31) / 32 * 4;
    try {
        bits_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), 0);
    } catch (const std::bad_alloc&) {
        bits_.clear();
        width_ = height_ = stride_ = 0;
        return false;
    }
    return true;
}

Point PatternImage::PointOf(std::size_t index) const
{
    const auto width = static_cast<std::size_t>(width_);
    return Point{static_cast<int>(index % width), static_cast<int>(index / width)};
}

void PatternImage::Fill(const Rect& area, bool dark)
{
    const Rect inside = Clipped(area);
    if (inside.Empty()) return;
    ForgetColours(inside);
    // At most two bytes a row: a column line, walked down the image a byte at a time.
    if ((inside.right - 1) / 8 - inside.left / 8 < 2) {
        FillNarrowColumns(inside, dark);
        return;
    }
    for (int y = inside.top; y < inside.bottom; ++y)
        FillSpan(y, inside.left, inside.right, dark);
}

void PatternImage::FillNarrowColumns(const Rect& area, bool dark)
{
    for (int x = area.left; x < area.right; x = (x & ~7) + 8) {
        const std::uint8_t bits = BitsFrom(x, area.right);
        std::uint8_t* byte = MutableRow(area.top) + (x >> 3);
        // Two loops, so that the walk down millions of bytes decides nothing on the way.
        if (dark) {
            for (int y = area.top; y < area.bottom; ++y, byte += stride_)
                *byte |= bits;
        } else {
            for (int y = area.top; y < area.bottom; ++y, byte += stride_)
                *byte = static_cast<std::uint8_t>(*byte & ~bits);
        }
    }
}

// Pixels x0 to x1 - 1 of row y, inside the image.
void PatternImage::FillSpan(int y, int x0, int x1, bool dark)
{
    std::uint8_t* row = MutableRow(y);
    if (x0 & 7) {
        Apply(row[x0 >> 3], BitsFrom(x0, x1), dark);
        x0 = (x0 & ~7) + 8;
    }
    const int whole = (x1 - x0) / 8;
    if (whole > 0) {
        std::memset(row + (x0 >> 3), dark ? 0xFF : 0x00, static_cast<std::size_t>(whole));
        x0 += whole * 8;
    }
    if (x0 < x1) Apply(row[x0 >> 3], BitsFrom(x0, x1), dark);
}

// A pixel drawn over loses the colour it was given.
void PatternImage::ForgetColours(const Rect& area)
{
    if (colours_.empty()) return;
    if (area.Area() > colours_.size()) {
        std::erase_if(colours_, [&](const auto& entry) { return area.Contains(PointOf(entry.first)); });
        return;
    }
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            colours_.erase(IndexOf(x, y));
}

// Not black: the key colour clears the pixel; any other colour darkens it and is kept exactly, off
// the image (the catalogue draws black only).
void PatternImage::SetOtherPixel(int x, int y, Colour colour)
{
    if (!Bounds().Contains(x, y)) return;
    colour &= 0xFFFFFF;
    Apply(MutableRow(y)[x >> 3], BitOf(x), colour != ColorKey);
    if (colour == ColorKey) {
        if (!colours_.empty()) colours_.erase(IndexOf(x, y));
    } else {
        colours_[IndexOf(x, y)] = colour;
    }
}

Colour PatternImage::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return ColorKey;
    if (!(Row(y)[x >> 3] & BitOf(x))) return ColorKey;
    const auto coloured = colours_.find(IndexOf(x, y));
    return coloured == colours_.end() ? Black : coloured->second;
}

std::size_t PatternImage::ShapeRectangles(int width, int height) const
{
    width = std::clamp(width, 0, width_);
    height = std::clamp(height, 0, height_);
    const int bytes = (width + 7) / 8;
    const auto lastMask = static_cast<std::uint8_t>(width % 8 ? 0xFF00u >> (width % 8) : 0xFFu);
    std::size_t rectangles = 0;
    const std::uint8_t* above = nullptr;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = Row(y);
        if (above && SameRow(above, row, bytes, lastMask)) continue;
        rectangles += RunStarts(row, bytes, lastMask);
        above = row;
    }
    return rectangles;
}

bool PatternImage::Restore(Snapshot snapshot)
{
    // Images of neighbouring widths have rows of the same bytes, but not the same pixels.
    if (snapshot.width != width_ || snapshot.height != height_ || snapshot.bits.size() != bits_.size()) return false;
    bits_ = std::move(snapshot.bits);
    colours_ = std::move(snapshot.colours);
    return true;
}

}  // namespace vornelle
