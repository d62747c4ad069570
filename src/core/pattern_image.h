// The pattern canvas's retained image: one bit a pixel, set where the pattern is dark. The patterns
// use the key colour and black only; a dark pixel of any other colour keeps its colour in a small
// side table. The rows are laid out as a two-colour device-independent bitmap (top-down, each padded
// to four bytes, the leftmost pixel in a byte's top bit), so that a copy to a window needs no
// conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/ports.h"
#include "core/rect.h"

namespace vornelle {

class PatternImage {
public:
    // Dark pixels drawn in a colour other than black, by pixel index (y * width + x).
    using ColourTable = std::unordered_map<std::size_t, Colour>;

    // All key colour. False, and an image without pixels, when the memory cannot be had.
    [[nodiscard]] bool Create(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rect Bounds() const { return Rect{0, 0, width_, height_}; }
    // Bytes from one row to the next.
    int Stride() const { return stride_; }
    const std::uint8_t* Row(int y) const { return bits_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }
    std::size_t Bytes() const { return bits_.size(); }
    const ColourTable& Colours() const { return colours_; }
    Point PointOf(std::size_t index) const;

    // The parts of the image a rectangle covers; empty when it covers none.
    Rect Clipped(const Rect& area) const { return area.Intersection(Bounds()); }

    // Fills the part of the area inside the image with black (dark) or the key colour.
    void Fill(const Rect& area, bool dark);
    // One pixel, black; nothing outside the image.
    void SetDark(int x, int y)
    {
        if (!Bounds().Contains(x, y)) return;
        if (!colours_.empty()) colours_.erase(IndexOf(x, y));
        MutableRow(y)[x >> 3] |= BitOf(x);
    }
    // One pixel in any colour: the key colour clears it, black and others darken it.
    void SetPixel(int x, int y, Colour colour)
    {
        // Every dot of a matrix is black, so the common case is one bit, inline.
        if ((colour & 0xFFFFFF) == Black) {
            SetDark(x, y);
            return;
        }
        SetOtherPixel(x, y, colour);
    }
    // 0x00BBGGRR; outside the image the key colour.
    Colour PixelAt(int x, int y) const;

    // The rectangles a window system that cuts the key colour out of a window by rows makes of the
    // top-left width x height of the image: one for each dark run of a row, a row equal to the one
    // above adding none.
    std::size_t ShapeRectangles(int width, int height) const;

    // The whole image, to be put back later.
    struct Snapshot {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bits;
        ColourTable colours;
    };
    Snapshot TakeSnapshot() const { return {width_, height_, bits_, colours_}; }
    // False, and nothing changed, for a snapshot of an image of another size.
    bool Restore(Snapshot snapshot);

private:
    // The leftmost pixel of a byte is its top bit.
    static constexpr std::uint8_t BitOf(int x) { return static_cast<std::uint8_t>(0x80u >> (x & 7)); }
    std::uint8_t* MutableRow(int y) { return bits_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }
    std::size_t IndexOf(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    void SetOtherPixel(int x, int y, Colour colour);
    void ForgetColours(const Rect& area);
    void FillNarrowColumns(const Rect& area, bool dark);
    void FillSpan(int y, int x0, int x1, bool dark);

    std::vector<std::uint8_t> bits_;
    int stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    ColourTable colours_;
};

}  // namespace vornelle
