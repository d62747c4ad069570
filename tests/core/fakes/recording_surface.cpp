/*
 * Logs each drawing call as an operation and, when rasterising was asked for, paints the same call
 * into a pixel grid. The operations are built by the same small functions that tests can use to
 * write down what they expect. All painting goes through one fill that clips to the surface, with
 * the pen width set earlier deciding how thick lines come out. Pixels can then be read one by one
 * or as text rows and columns.
 */
#include "core/fakes/recording_surface.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace vornelle::fakes {

// In this and the next four functions the fields an operation has no use for stay 0, so the
// default comparison works across all kinds.
SurfaceOp StyleOp(PenStyle style)
{
    return {OpKind::PenStyle, static_cast<int>(style)};
}
SurfaceOp WidthOp(int width)
{
    return {OpKind::PenWidth, width};
}
SurfaceOp ClearOp(int left, int top, int width, int height)
{
    return {OpKind::Clear, left, top, width, height};
}
SurfaceOp LineOp(int x1, int y1, int x2, int y2)
{
    return {OpKind::Line, x1, y1, x2, y2};
}
SurfaceOp PointOp(int x, int y, Colour colour)
{
    return {OpKind::Point, x, y, 0, 0, colour};
}

std::string ToString(const SurfaceOp& op)
{
    // Indexed by OpKind, so the order must follow that enum.
    static constexpr const char* names[] = {"style", "width", "clear", "line", "point"};
    return std::string(names[static_cast<int>(op.kind)]) + "(" + std::to_string(op.a) + "," + std::to_string(op.b) +
           "," + std::to_string(op.c) + "," + std::to_string(op.d) + "," + std::to_string(op.colour) + ")";
}

RecordingSurface::RecordingSurface(int width, int height, bool rasterise)
    : width_(width), height_(height), rasterise_(rasterise)
{
    // Without rasterising the grid stays empty, and PixelAt, Row and Column have nothing to read.
    if (rasterise_) pixels_.assign(static_cast<std::size_t>(width) * height, ColorKey);
}

void RecordingSurface::SetPenStyle(PenStyle style)
{
    penStyle_ = style;
    ops_.push_back(StyleOp(style));
}

void RecordingSurface::SetPenWidth(int width)
{
    penWidth_ = width;
    ops_.push_back(WidthOp(width));
}

void RecordingSurface::ClearRect(int left, int top, int width, int height)
{
    ops_.push_back(ClearOp(left, top, width, height));
    // The log keeps left, top, width and height, while Fill takes exclusive right and bottom
    // edges: ClearRect(2, 3, 4, 5) clears columns 2 to 5 and rows 3 to 7.
    Fill(left, top, left + width, top + height, ColorKey);
}

// Only straight lines occur; a thick pen grows towards larger coordinates.
void RecordingSurface::DrawLine(int x1, int y1, int x2, int y2)
{
    ops_.push_back(LineOp(x1, y1, x2, y2));
    // A pen width of 0 still paints a line one pixel thick.
    const int thickness = std::max(penWidth_, 1);
    if (y1 == y2) {
        // The far end is left out and the direction doesn't matter: from (2,5) to (6,5), or back,
        // columns 2 to 5 are painted, in row 5 and, with a width of 2, row 6 too. A line whose
        // ends coincide paints nothing.
        Fill(std::min(x1, x2), y1, std::max(x1, x2), y1 + thickness, Black);
    } else if (x1 == x2) {
        Fill(x1, std::min(y1, y2), x1 + thickness, std::max(y1, y2), Black);
    } else {
        // Fails the test without stopping it; the line is already in the log but leaves no pixels.
        ADD_FAILURE() << "slanted line " << ToString(ops_.back());
    }
}

void RecordingSurface::DrawPoint(int x, int y, Colour colour)
{
    ops_.push_back(PointOp(x, y, colour));
    // A point is one pixel whatever the pen width.
    Fill(x, y, x + 1, y + 1, colour);
}

std::vector<SurfaceOp> RecordingSurface::OpsOf(OpKind kind) const
{
    std::vector<SurfaceOp> found;
    std::ranges::copy_if(ops_, std::back_inserter(found), [kind](const SurfaceOp& op) { return op.kind == kind; });
    return found;
}

std::size_t RecordingSurface::Count(OpKind kind) const
{
    return static_cast<std::size_t>(std::ranges::count(ops_, kind, &SurfaceOp::kind));
}

// Unlike Fill this doesn't clip, so x and y must lie on the surface; the lengths given to Row and
// Column are bound by the same rule.
Colour RecordingSurface::PixelAt(int x, int y) const
{
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

std::string RecordingSurface::Row(int y, int length) const
{
    std::string row;
    for (int x = 0; x < length; ++x)
        row += PixelAt(x, y) == ColorKey ? '.' : '#';
    return row;
}

std::string RecordingSurface::Column(int x, int length) const
{
    std::string column;
    for (int y = 0; y < length; ++y)
        column += PixelAt(x, y) == ColorKey ? '.' : '#';
    return column;
}

void RecordingSurface::Fill(int x0, int y0, int x1, int y1, Colour colour)
{
    if (!rasterise_) return;
    // Clamping both edges makes a rectangle wholly outside collapse to nothing: on a surface 10
    // wide, 12 to 15 becomes 10 to 10.
    x0 = std::clamp(x0, 0, width_);
    x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, 0, height_);
    for (int y = y0; y < y1; ++y) {
        std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + x0,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + x1, colour);
    }
}

}  // namespace vornelle::fakes
