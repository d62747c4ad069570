// The overlay's pattern canvas: the core's retained canvas (the one-bit image, the drawing, the
// areas waiting for the window and when they go) given to a window by a presenter. Repaints copy
// from the image, which is laid out as a two-colour device-independent bitmap so that the copy needs
// no conversion of ours.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/canvas_ports.h"
#include "core/ports.h"
#include "core/present_pacing.h"
#include "core/retained_canvas.h"
#include "win/window_presenter.h"

namespace vornelle::win {

// The performance counter in seconds.
class PerformanceClock final : public Clock {
public:
    PerformanceClock();
    double Seconds() const override;

private:
    double frequency_ = 1;
};

class DibCanvas final : public PatternSurface {
public:
    // Nothing drawn waits less than this for the window, far under one frame of a 60 Hz display; one
    // copy per primitive would cost more than the drawing under Wine. A dear present makes the next
    // one wait longer.
    static constexpr double PresentDelaySeconds = PresentPacing::MinDelaySeconds;

    DibCanvas() = default;
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    // The image starts as ColorKey. Returns false when the image cannot be made. No window (nullptr):
    // an image only, presented nowhere.
    [[nodiscard]] bool Create(HWND window, int width, int height);

    void SetPenStyle(PenStyle style) override { canvas_.SetPenStyle(style); }
    void SetPenWidth(int width) override { canvas_.SetPenWidth(width); }
    void ClearRect(int left, int top, int width, int height) override { canvas_.ClearRect(left, top, width, height); }
    void DrawLine(int x1, int y1, int x2, int y2) override { canvas_.DrawLine(x1, y1, x2, y2); }
    void DrawPoint(int x, int y, Colour colour) override { canvas_.DrawPoint(x, y, colour); }
    // Shows what is still waiting and gives back the window's DC, which is kept while drawing.
    void FinishDrawing() override { canvas_.FinishDrawing(); }
    int Width() const override { return canvas_.Width(); }
    int Height() const override { return canvas_.Height(); }

    // Copies the image into a client-area DC (painting); the part beyond the image is left alone.
    void PaintTo(HDC dc, const RECT& area) const;

    // A client rectangle that presenting must not paint over (a control lying above the canvas).
    void SetOccluder(std::optional<RECT> occluder) { presenter_.SetOccluder(occluder); }

    // Image pixels in the 0x00BBGGRR layout; (0,0) is the top-left corner.
    Colour PixelAt(int x, int y) const { return canvas_.PixelAt(x, y); }

    // The rectangles a window system that cuts the key colour out of the window by rows makes of the top-left
    // width x height of the image: one for each dark run of a row, rows equal to the one above adding none.
    std::size_t ShapeRectangles(int width, int height) const { return canvas_.ShapeRectangles(width, height); }
    // The whole image as it stands, to be put back after a moment without the pattern (a screen
    // read of what lies beneath the overlay).
    using Snapshot = RetainedCanvas::Snapshot;
    Snapshot TakeSnapshot() const { return canvas_.TakeSnapshot(); }
    // Puts a snapshot of this canvas back and shows it; one of another size is ignored.
    void RestoreSnapshot(Snapshot snapshot) { canvas_.RestoreSnapshot(std::move(snapshot)); }

    // For measuring: copies to the window made so far, and the bytes the image holds.
    std::uint64_t PresentCount() const { return canvas_.PresentCount(); }
    std::size_t ImageBytes() const { return canvas_.Image().Bytes(); }

private:
    PerformanceClock clock_;
    WindowPresenter presenter_;
    RetainedCanvas canvas_{clock_, presenter_};
};

}  // namespace vornelle::win
