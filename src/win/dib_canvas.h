// The retained pattern canvas: a one-bit image the size of the screen, one bit a pixel, set where
// the pattern is dark (the patterns use the key colour and black only; a point of any other colour
// keeps its colour in a small side table). Every primitive lands in the image at once; what has
// been drawn but not yet shown goes to the window every few milliseconds while drawing goes on,
// and the rest when the drawing finishes. Repaints copy from the image, which is laid out as a
// two-colour device-independent bitmap so that the copy needs no conversion of ours.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/ports.h"

namespace vornelle::win {

class DibCanvas final : public PatternSurface {
public:
    // Nothing drawn waits longer than this for the window, far under one frame of a 60 Hz display;
    // one copy per primitive would cost more than the drawing under Wine.
    static constexpr double PresentDelaySeconds = 0.003;

    DibCanvas() = default;
    ~DibCanvas() override;
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    // The image starts as ColorKey. Returns false when the image cannot be made.
    [[nodiscard]] bool Create(HWND window, int width, int height);

    void SetPenStyle(PenStyle style) override;
    void SetPenWidth(int width) override;
    void ClearRect(int left, int top, int width, int height) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPoint(int x, int y, Colour colour) override;
    // Shows what is still waiting and gives back the window's DC, which is kept while drawing.
    void FinishDrawing() override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Copies the image into a client-area DC (painting); the part beyond the image is left alone.
    void PaintTo(HDC dc, const RECT& area) const;

    // A client rectangle that presenting must not paint over (a control lying above the canvas).
    void SetOccluder(std::optional<RECT> occluder);

    // Image pixels in the 0x00BBGGRR layout; (0,0) is the top-left corner.
    Colour PixelAt(int x, int y) const;

    // The rectangles a window system that cuts the key colour out of the window by rows makes of the top-left
    // width x height of the image: one for each dark run of a row, rows equal to the one above adding none.
    std::size_t ShapeRectangles(int width, int height) const;
    // The whole image as it stands, to be put back after a moment without the pattern (a screen
    // read of what lies beneath the overlay).
    struct Snapshot {
        std::vector<std::uint8_t> image;
        std::unordered_map<std::size_t, Colour> colours;
    };
    Snapshot TakeSnapshot() const { return {image_, colours_}; }
    // Puts a snapshot of this canvas back and shows it; one of another size is ignored.
    void RestoreSnapshot(Snapshot snapshot);

    // For measuring: copies to the window made so far, and the bytes the image holds.
    std::uint64_t PresentCount() const { return presents_; }
    std::size_t ImageBytes() const { return image_.size(); }

private:
    std::uint8_t* Row(int y) { return image_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }
    const std::uint8_t* Row(int y) const { return image_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }
    std::size_t IndexOf(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    POINT PointOf(std::size_t index) const
    {
        const auto width = static_cast<std::size_t>(width_);
        return POINT{static_cast<LONG>(index % width), static_cast<LONG>(index / width)};
    }
    RECT Clipped(const RECT& area) const;
    void CopyOut(HDC dc, const RECT& area) const;
    void CopyColoursOut(HDC dc, const RECT& area) const;
    void ForgetColours(const RECT& area);
    void MarkUnshown(const RECT& area);
    void MarkNextPointUnshown(int x, int y);
    void PresentIfDue();
    void PresentUnshown();
    HDC WindowDcForPresent();
    void ReleaseWindowDc();
    void FillRect(const RECT& area, bool dark);
    void FillSpan(int y, int x0, int x1, bool dark);
    void FillNarrowColumns(const RECT& area, bool dark);
    void SetDark(int x, int y);
    void DrawStraightLine(int x1, int y1, int x2, int y2);
    void DrawDottedLine(int x1, int y1, int x2, int y2);
    void DrawSlantedLine(int x1, int y1, int x2, int y2);
    bool DotVisible(int index) const;
    int PenThickness() const { return penWidth_ > 1 ? penWidth_ : 1; }

    HWND window_ = nullptr;
    // Rows top-down, each padded to four bytes; pixel x is bit 7 - x % 8 of byte x / 8 (the
    // leftmost pixel in the top bit): 0 the key colour, 1 dark.
    std::vector<std::uint8_t> image_;
    int stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    // Dark pixels drawn in a colour other than black, by pixel index.
    std::unordered_map<std::size_t, Colour> colours_;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    std::optional<RECT> occluder_;
    // The parts of the image the window has not been given yet, and since when they have waited.
    // Two, so that rows followed by columns (a grid) do not make one rectangle of the whole image:
    // an area joins a part unless that would add more undrawn pixels than allowed.
    std::array<RECT, 2> unshown_{};
    std::size_t unshownCount_ = 0;
    long long wasteAllowed_ = 0;
    LONGLONG unshownSince_ = 0;
    LONGLONG presentDelayTicks_ = 0;
    int pointColumn_ = -1;
    HDC windowDc_ = nullptr;
    std::uint64_t presents_ = 0;
};

}  // namespace vornelle::win
