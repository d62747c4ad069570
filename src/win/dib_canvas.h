// The retained pattern canvas: a 32-bit DIB section the size of the screen. Every primitive lands
// in the image and is copied to the window at once, so a pattern builds up visibly; repaints copy
// from the image.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "core/ports.h"
#include "win/handles.h"

namespace vornelle::win {

class DibCanvas final : public PatternSurface {
public:
    // Message the canvas posts to its window when points are waiting to be shown.
    static constexpr UINT FlushMessage = WM_APP + 0x40;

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
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Points reach the window a column at a time; this shows the column still waiting. It also
    // gives back the window's DC, which the canvas keeps between presents until the loop runs again.
    void Flush();

    // Copies the image into a client-area DC (painting); the part beyond the image is left alone.
    void PaintTo(HDC dc, const RECT& area) const;

    // A client rectangle that presenting must not paint over (a control lying above the canvas).
    void SetOccluder(std::optional<RECT> occluder);

    // Image pixels in the 0x00BBGGRR layout; (0,0) is the top-left corner.
    Colour PixelAt(int x, int y) const;

    // How many copies to the window were made, for measuring.
    std::uint64_t PresentCount() const { return presents_; }

private:
    void Present(RECT area);
    void PresentPending();
    HDC WindowDcForPresent();
    void ReleaseWindowDc();
    void RequestFlush();
    void FillSpan(int y, int x0, int x1, std::uint32_t pixel);
    void SetPixelClipped(int x, int y, std::uint32_t pixel);
    void DrawStraightLine(int x1, int y1, int x2, int y2);
    void DrawSlantedLine(int x1, int y1, int x2, int y2);
    bool DotVisible(int index) const;
    int PenThickness() const { return penWidth_ > 1 ? penWidth_ : 1; }

    HWND window_ = nullptr;
    // Declared before the DC so that the DC, which holds it selected, goes first.
    UniqueBitmap bitmap_;
    UniqueDc memoryDc_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    std::optional<RECT> occluder_;
    std::optional<RECT> pending_;
    HDC windowDc_ = nullptr;
    bool flushPosted_ = false;
    std::uint64_t presents_ = 0;
};

}  // namespace vornelle::win
