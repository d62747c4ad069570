// The retained pattern canvas: an 8-bit palette DIB section the size of the screen (the patterns
// use two colours, so a byte a pixel is plenty and a quarter of a 32-bit image). Every primitive
// lands in the image at once; what has been drawn but not yet shown goes to the window every few
// milliseconds while drawing goes on, and the rest when the drawing finishes. Repaints copy from
// the image.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ports.h"
#include "win/handles.h"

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

    // For measuring: copies to the window made so far, and the bytes the image holds.
    std::uint64_t PresentCount() const { return presents_; }
    std::size_t ImageBytes() const { return static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_); }

private:
    std::uint8_t* Row(int y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    void CopyOut(HDC dc, const RECT& area) const;
    std::uint8_t IndexOf(Colour colour);
    void MarkUnshown(const RECT& area);
    void PresentIfDue();
    void PresentUnshown();
    HDC WindowDcForPresent();
    void ReleaseWindowDc();
    void FillSpan(int y, int x0, int x1, std::uint8_t index);
    void SetPixelClipped(int x, int y, std::uint8_t index);
    void DrawStraightLine(int x1, int y1, int x2, int y2);
    void DrawSlantedLine(int x1, int y1, int x2, int y2);
    bool DotVisible(int index) const;
    int PenThickness() const { return penWidth_ > 1 ? penWidth_ : 1; }

    HWND window_ = nullptr;
    // Declared before the DC so that the DC, which holds it selected, goes first.
    UniqueBitmap bitmap_;
    UniqueDc memoryDc_;
    std::uint8_t* bits_ = nullptr;
    int stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    // Colour of each palette index in use: the key colour is 0 (a new image is all zeros), black 1.
    std::vector<Colour> palette_;
    // The palette as 32-bit pixels. Wine converts an 8-bit image to the window many times slower
    // than it copies a 32-bit one, so presents go through a small 32-bit strip converted here.
    std::vector<std::uint32_t> pixelOf_;
    mutable std::vector<std::uint32_t> strip_;
    Colour lastColour_ = ColorKey;
    std::uint8_t lastIndex_ = 0;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    std::optional<RECT> occluder_;
    // The part of the image the window has not been given yet, and since when it has waited.
    std::optional<RECT> unshown_;
    LONGLONG unshownSince_ = 0;
    LONGLONG presentDelayTicks_ = 0;
    int pointColumn_ = -1;
    HDC windowDc_ = nullptr;
    std::uint64_t presents_ = 0;
};

}  // namespace vornelle::win
