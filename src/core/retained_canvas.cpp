/*
 * Draws clears, lines and points into a retained image and hands the changed areas to the
 * presenter. Clears and lines change the image, mark the area unshown and present once the oldest
 * waiting change is due; points check this only when a column begins. The time a present took
 * feeds the pacing, which sets the next wait. FinishDrawing must end a drawing, or the last
 * changes may stay unshown.
 */
#include "core/retained_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vornelle {
namespace {

Rect Normalised(int x1, int y1, int x2, int y2)
{
    return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

bool RetainedCanvas::Create(int width, int height)
{
    // Waiting areas belong to the old image, and a kept column would let the next point skip
    // DrawFirstPointOfColumn.
    unshown_.Clear();
    pointColumn_ = -1;
    const bool made = image_.Create(width, height);
    unshown_.AllowWasteFor(image_.Width(), image_.Height());
    return made;
}

void RetainedCanvas::ClearRect(int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    const Rect area = image_.Clipped(Rect::FromSize(left, top, width, height));
    if (area.Empty()) return;
    image_.Fill(area, false);
    MarkUnshown(area);
    PresentIfDue();
}

void RetainedCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    if ((x1 == x2 && y1 == y2) || image_.Bytes() == 0) return;
    if (x1 != x2 && y1 != y2) {
        DrawSlantedLine(x1, y1, x2, y2);
    } else if (penStyle_ == PenStyle::Solid) {
        DrawStraightLine(x1, y1, x2, y2);
    } else {
        DrawDottedLine(x1, y1, x2, y2);
    }
    // The exclusive edges must pass the start of a line that runs backward: from x = 10 to 2 with
    // a one-pixel pen, pixels 3 to 10 are drawn and 2 to 10 marked.
    Rect area = Normalised(x1, y1, x2, y2);
    area.right =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{area.right} + PenThickness(), INT32_MAX));
    area.bottom =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{area.bottom} + PenThickness(), INT32_MAX));
    const Rect drawn = image_.Clipped(area);
    if (!drawn.Empty()) MarkUnshown(drawn);
    PresentIfDue();
}

// Points show a whole column at a time, so the matrix spreads from left to right: a present falls due
// only before the first point of a column.
void RetainedCanvas::DrawFirstPointOfColumn(int x, int y, Colour colour)
{
    if (!image_.Bounds().Contains(x, y)) return;
    pointColumn_ = x;
    PresentIfDue();
    image_.SetPixel(x, y, colour);
    MarkUnshown(Rect{x, y, x + 1, y + 1});
}

void RetainedCanvas::FinishDrawing()
{
    PresentUnshown(PresentPacing::Occasion::Final);
    presenter_.DrawingFinished();
    // The next point, even in the same column, then goes through MarkUnshown, which notes when the
    // wait starts.
    pointColumn_ = -1;
}

void RetainedCanvas::RestoreSnapshot(Snapshot snapshot)
{
    if (!image_.Restore(std::move(snapshot))) return;
    MarkUnshown(image_.Bounds());
    FinishDrawing();
}

void RetainedCanvas::MarkUnshown(const Rect& area)
{
    // The wait counts from the oldest unshown change, so steady drawing cannot put a present off.
    if (unshown_.Empty()) unshownSince_ = clock_.Seconds();
    unshown_.Add(area);
}

void RetainedCanvas::PresentIfDue()
{
    if (!unshown_.Empty() && pacing_.Due(clock_.Seconds() - unshownSince_))
        PresentUnshown(PresentPacing::Occasion::Due);
}

void RetainedCanvas::PresentUnshown(PresentPacing::Occasion occasion)
{
    if (unshown_.Empty()) return;
    const double start = clock_.Seconds();
    const bool reached = presenter_.Present(image_, unshown_.Waiting());
    unshown_.Clear();
    // Pacing and count take in only presents that reached a window.
    if (!reached) return;
    pacing_.Presented(clock_.Seconds() - start, occasion);
    ++presents_;
}

// A thick pen covers the line's own row (or column) and the ones after it.
void RetainedCanvas::DrawStraightLine(int x1, int y1, int x2, int y2)
{
    const int thickness = PenThickness();
    const Rect covered = y1 == y2 ? Rect{x1 < x2 ? x1 : x2 + 1, y1, x1 < x2 ? x2 : x1 + 1, y1 + thickness}
                                  : Rect{x1, y1 < y2 ? y1 : y2 + 1, x1 + thickness, y1 < y2 ? y2 : y1 + 1};
    image_.Fill(covered, true);
}

void RetainedCanvas::DrawDottedLine(int x1, int y1, int x2, int y2)
{
    const int thickness = PenThickness();
    if (y1 == y2) {
        const int from = x1 < x2 ? x1 : x2 + 1;
        const int to = x1 < x2 ? x2 : x1 + 1;
        // Dots count from the start point, not from the left: from x = 10 to 2 they fall on 10, 8,
        // 6 and 4.
        for (int row = y1; row < y1 + thickness; ++row)
            for (int x = from; x < to; ++x)
                if (DotVisible(std::abs(x - x1))) image_.SetDark(x, row);
        return;
    }
    const int from = y1 < y2 ? y1 : y2 + 1;
    const int to = y1 < y2 ? y2 : y1 + 1;
    for (int column = x1; column < x1 + thickness; ++column)
        for (int y = from; y < to; ++y)
            if (DotVisible(std::abs(y - y1))) image_.SetDark(column, y);
}

void RetainedCanvas::DrawSlantedLine(int x1, int y1, int x2, int y2)
{
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    for (int index = 0; x != x2 || y != y2; ++index) {
        // A line steeper than the diagonal is thickened to the right, any other downward.
        if (DotVisible(index))
            for (int t = 0; t < PenThickness(); ++t)
                image_.SetDark(x + (dx < -dy ? t : 0), y + (dx < -dy ? 0 : t));
        // Both tests use the error from before either step, so one pass may move diagonally: a
        // solid line from (0, 0) to (4, 2) sets (0, 0), (1, 1), (2, 1) and (3, 2), and the loop
        // ends before the end point is drawn.
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y += sy;
        }
    }
}

}  // namespace vornelle
