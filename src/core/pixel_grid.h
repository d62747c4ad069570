// Finding an enlarged game's source pixels on a read of the screen: for each axis the picture's
// extent, how many screen pixels one source row (column) spans and where the rows begin.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vornelle {

// One axis of the grid, in the coordinates of the image it was found on (or, once moved, of the
// screen). Source row k begins at Boundary(k); k = 0 is the first row of the picture.
struct AxisGrid {
    // Screen pixels per source row (column); not necessarily an integer.
    double period = 0;
    // Where source row 0 begins.
    double origin = 0;
    // The picture along this axis, end exclusive.
    int begin = 0;
    int end = 0;

    int Boundary(int k) const;
    // Rows whose both edges lie inside the picture.
    int RowCount() const;
    friend bool operator==(const AxisGrid&, const AxisGrid&) = default;
};

struct PixelGrid {
    AxisGrid columns;
    AxisGrid rows;
    friend bool operator==(const PixelGrid&, const PixelGrid&) = default;
};

// The grid moved by (dx, dy): from the read's own coordinates to the screen's, or from the screen's
// to a window's client area.
PixelGrid Shifted(const PixelGrid& grid, int dx, int dy);

// A screen read: rows top to bottom, one 0x00RRGGBB (or 0x00BBGGRR; only differences count) word
// per pixel.
struct ImageView {
    int width = 0;
    int height = 0;
    std::span<const std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr double MinSourcePeriod = 1.5;
inline constexpr double MaxSourcePeriod = 16.0;

// Empty where the image shows no pixel grid on both axes: a flat or smooth picture, noise, too
// little of a picture.
std::optional<PixelGrid> DetectPixelGrid(const ImageView& image);

// The grid of a picture of sourceWidth x sourceHeight pixels stretched over the rectangle; empty
// when a period would fall outside MinSourcePeriod ... MaxSourcePeriod.
std::optional<PixelGrid> GridFromResolution(int sourceWidth, int sourceHeight, int left, int top, int width,
                                            int height);

// A whole positive number as the user typed it, spaces around allowed; empty for anything else.
std::optional<int> ParseSourceSize(std::string_view text);

}  // namespace vornelle
