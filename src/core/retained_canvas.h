// The retained pattern canvas: every primitive lands in the one-bit image at once; what has been
// drawn but not yet shown goes to the window while drawing goes on, paced by what a present costs,
// and the rest when the drawing finishes. Repaints copy from the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/canvas_ports.h"
#include "core/pattern_image.h"
#include "core/ports.h"
#include "core/present_pacing.h"
#include "core/unshown_areas.h"

namespace vornelle {

class RetainedCanvas final : public PatternSurface {
public:
    using Snapshot = PatternImage::Snapshot;

    RetainedCanvas(const Clock& clock, CanvasPresenter& presenter) : clock_(clock), presenter_(presenter) {}
    RetainedCanvas(const RetainedCanvas&) = delete;
    RetainedCanvas& operator=(const RetainedCanvas&) = delete;

    // A new image, all ColorKey; nothing of the old one waits any longer. False when it cannot be made.
    [[nodiscard]] bool Create(int width, int height);

    void SetPenStyle(PenStyle style) override { penStyle_ = style; }
    void SetPenWidth(int width) override { penWidth_ = width; }
    void ClearRect(int left, int top, int width, int height) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPoint(int x, int y, Colour colour) override
    {
        // A matrix is millions of points, nearly all below the one before in the same column.
        if (x == pointColumn_ && image_.Bounds().Contains(x, y)) {
            image_.SetPixel(x, y, colour);
            unshown_.AddPointOfColumn(x, y);
            return;
        }
        DrawFirstPointOfColumn(x, y, colour);
    }
    // Presents what still waits and tells the presenter that the drawing is over.
    void FinishDrawing() override;
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }

    const PatternImage& Image() const { return image_; }
    Colour PixelAt(int x, int y) const { return image_.PixelAt(x, y); }
    std::size_t ShapeRectangles(int width, int height) const { return image_.ShapeRectangles(width, height); }

    Snapshot TakeSnapshot() const { return image_.TakeSnapshot(); }
    // Puts a snapshot of this canvas back and shows it; one of another size is ignored.
    void RestoreSnapshot(Snapshot snapshot);

    // For measuring: presents that reached a window so far.
    std::uint64_t PresentCount() const { return presents_; }
    // How long the next present waits now.
    double PresentDelaySeconds() const { return pacing_.DelaySeconds(); }

private:
    void DrawFirstPointOfColumn(int x, int y, Colour colour);
    void MarkUnshown(const Rect& area);
    void PresentIfDue();
    void PresentUnshown(PresentPacing::Occasion occasion);
    void DrawStraightLine(int x1, int y1, int x2, int y2);
    void DrawDottedLine(int x1, int y1, int x2, int y2);
    void DrawSlantedLine(int x1, int y1, int x2, int y2);
    bool DotVisible(int index) const { return penStyle_ != PenStyle::Dotted || index % 2 == 0; }
    int PenThickness() const { return penWidth_ > 1 ? penWidth_ : 1; }

    const Clock& clock_;
    CanvasPresenter& presenter_;
    PatternImage image_;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    UnshownAreas unshown_;
    double unshownSince_ = 0;
    PresentPacing pacing_;
    // The column of the last point drawn: points show a whole column at a time.
    int pointColumn_ = -1;
    std::uint64_t presents_ = 0;
};

}  // namespace vornelle
