#include "win/window_presenter.h"

#include "win/wine_shape.h"

namespace vornelle::win {
namespace {

// The image's header for the window copy: one bit a pixel, colour 0 the key colour, colour 1 black.
struct TwoColourInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

constexpr RGBQUAD ToQuad(Colour colour)
{
    return RGBQUAD{static_cast<BYTE>((colour >> 16) & 0xFF), static_cast<BYTE>((colour >> 8) & 0xFF),
                   static_cast<BYTE>(colour & 0xFF), 0};
}

void CopyColours(HDC dc, const PatternImage& image, const Rect& area)
{
    for (const auto& [index, colour] : image.Colours()) {
        const Point at = image.PointOf(index);
        if (area.Contains(at)) SetPixelV(dc, at.x, at.y, colour);
    }
}

}  // namespace

void CopyImageArea(HDC dc, const PatternImage& image, const Rect& area)
{
    if (area.Empty()) return;
    const auto width = static_cast<DWORD>(area.Width());
    const auto rows = static_cast<UINT>(area.Height());
    // Top-down rows of the whole image's width, two colours: the key colour and black.
    const TwoColourInfo info{
        {sizeof(BITMAPINFOHEADER), image.Width(), -static_cast<LONG>(rows), 1, 1, BI_RGB, 0, 0, 0, 2, 0},
        {ToQuad(ColorKey), ToQuad(Black)}};
    SetDIBitsToDevice(dc, area.left, area.top, width, rows, area.left, 0, 0, rows, image.Row(area.top),
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    CopyColours(dc, image, area);
}

void WindowPresenter::SetWindow(HWND window)
{
    ReleaseKeptDc();
    window_ = window;
}

void WindowPresenter::SetOccluder(std::optional<RECT> occluder)
{
    // The kept DC carries the old exclusion in its clipping.
    ReleaseKeptDc();
    occluder_ = occluder;
}

bool WindowPresenter::Present(const PatternImage& image, std::span<const Rect> areas)
{
    HDC dc = DcForPresent();
    if (!dc) return false;
    WaitUntilScreenHasWindowPixels(window_);
    for (const Rect& area : areas)
        CopyImageArea(dc, image, area);
    GdiFlush();
    return true;
}

HDC WindowPresenter::DcForPresent()
{
    if (!window_) return nullptr;
    if (keptDc_ && WindowFromDC(keptDc_->get()) != window_) ReleaseKeptDc();
    if (keptDc_) return keptDc_->get();
    keptDc_.emplace(window_);
    if (!*keptDc_) {
        keptDc_.reset();
        return nullptr;
    }
    if (occluder_)
        ExcludeClipRect(keptDc_->get(), occluder_->left, occluder_->top, occluder_->right, occluder_->bottom);
    return keptDc_->get();
}

void WindowPresenter::ReleaseKeptDc()
{
    if (!keptDc_) return;
    // A DC the system took back when its window went away now belongs to nobody we know.
    if (WindowFromDC(keptDc_->get()) != keptDc_->window()) keptDc_->abandon();
    keptDc_.reset();
}

}  // namespace vornelle::win
