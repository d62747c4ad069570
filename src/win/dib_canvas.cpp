#include "win/dib_canvas.h"

#include <algorithm>
#include <cstdlib>

namespace vornelle::win {
namespace {

// DIB pixels are 0x00RRGGBB; colours are 0x00BBGGRR.
constexpr std::uint32_t ToPixel(Colour colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

constexpr Colour ToColour(std::uint32_t pixel)
{
    return ToPixel(pixel);
}

RECT Normalised(int x1, int y1, int x2, int y2)
{
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

DibCanvas::~DibCanvas()
{
    ReleaseWindowDc();
}

bool DibCanvas::Create(HWND window, int width, int height)
{
    ReleaseWindowDc();
    window_ = window;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = std::max(width, 1);
    info.bmiHeader.biHeight = -std::max(height, 1);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    memoryDc_.reset(CreateCompatibleDC(nullptr));
    if (!bitmap_ || !memoryDc_ || !bits) return false;
    SelectObject(memoryDc_.get(), bitmap_.get());
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    std::fill_n(bits_, static_cast<size_t>(std::max(width, 1)) * static_cast<size_t>(std::max(height, 1)),
                ToPixel(ColorKey));
    return true;
}

void DibCanvas::SetPenStyle(PenStyle style)
{
    penStyle_ = style;
}

void DibCanvas::SetPenWidth(int width)
{
    penWidth_ = width;
}

void DibCanvas::ClearRect(int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    const int x0 = std::max(left, 0);
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(left) + width, width_));
    const int y0 = std::max(top, 0);
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(top) + height, height_));
    for (int y = y0; y < y1; ++y)
        FillSpan(y, x0, x1, ToPixel(ColorKey));
    Present(RECT{left, top, x1, y1});
}

void DibCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2) return;
    if (x1 == x2 || y1 == y2) {
        DrawStraightLine(x1, y1, x2, y2);
    } else {
        DrawSlantedLine(x1, y1, x2, y2);
    }
    RECT area = Normalised(x1, y1, x2, y2);
    area.right += PenThickness();
    area.bottom += PenThickness();
    Present(area);
}

void DibCanvas::DrawPoint(int x, int y, Colour colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = ToPixel(colour);
    // A point shows with its column: the previous column is presented when a new one starts.
    if (pending_ && pending_->left != x) PresentPending();
    if (pending_) {
        pending_->top = std::min<LONG>(pending_->top, y);
        pending_->bottom = std::max<LONG>(pending_->bottom, y + 1);
    } else {
        pending_ = RECT{x, y, x + 1, y + 1};
    }
    RequestFlush();
}

void DibCanvas::Flush()
{
    flushPosted_ = false;
    PresentPending();
    ReleaseWindowDc();
}

void DibCanvas::SetOccluder(std::optional<RECT> occluder)
{
    // The kept DC carries the old exclusion in its clipping.
    ReleaseWindowDc();
    occluder_ = occluder;
}

void DibCanvas::PresentPending()
{
    if (!pending_) return;
    const RECT area = *pending_;
    pending_.reset();
    Present(area);
}

// One posted message per stretch of drawing, however many primitives it has.
void DibCanvas::RequestFlush()
{
    if (!flushPosted_ && window_) flushPosted_ = PostMessageW(window_, FlushMessage, 0, 0) != FALSE;
}

// Getting a window DC costs more than a small copy under Wine, so one is kept from the first
// present until the posted flush.
HDC DibCanvas::WindowDcForPresent()
{
    // A DC the system took back when its window went away now belongs to nobody we know.
    if (windowDc_ && WindowFromDC(windowDc_) != window_) windowDc_ = nullptr;
    if (windowDc_) return windowDc_;
    windowDc_ = GetDC(window_);
    if (!windowDc_) return nullptr;
    if (occluder_) ExcludeClipRect(windowDc_, occluder_->left, occluder_->top, occluder_->right, occluder_->bottom);
    RequestFlush();
    return windowDc_;
}

void DibCanvas::ReleaseWindowDc()
{
    if (!windowDc_) return;
    if (WindowFromDC(windowDc_) == window_) ReleaseDC(window_, windowDc_);
    windowDc_ = nullptr;
}

void DibCanvas::PaintTo(HDC dc, const RECT& area) const
{
    RECT image{0, 0, width_, height_};
    RECT visible{};
    if (!IntersectRect(&visible, &image, &area)) return;
    BitBlt(dc, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, memoryDc_.get(),
           visible.left, visible.top, SRCCOPY);
}

Colour DibCanvas::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return ColorKey;
    return ToColour(bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]);
}

void DibCanvas::Present(RECT area)
{
    RECT image{0, 0, width_, height_};
    RECT visible{};
    if (!window_ || !IntersectRect(&visible, &image, &area)) return;
    HDC dc = WindowDcForPresent();
    if (!dc) return;
    BitBlt(dc, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, memoryDc_.get(),
           visible.left, visible.top, SRCCOPY);
    ++presents_;
}

void DibCanvas::FillSpan(int y, int x0, int x1, std::uint32_t pixel)
{
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x0 >= x1) return;
    std::fill(bits_ + static_cast<size_t>(y) * width_ + x0, bits_ + static_cast<size_t>(y) * width_ + x1, pixel);
}

void DibCanvas::SetPixelClipped(int x, int y, std::uint32_t pixel)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = pixel;
}

bool DibCanvas::DotVisible(int index) const
{
    return penStyle_ != PenStyle::Dotted || index % 2 == 0;
}

// A thick pen covers the line's own row (or column) and the ones after it.
void DibCanvas::DrawStraightLine(int x1, int y1, int x2, int y2)
{
    const std::uint32_t black = ToPixel(Black);
    const int thickness = PenThickness();
    if (y1 == y2) {
        const int from = x1 < x2 ? x1 : x2 + 1;
        const int to = x1 < x2 ? x2 : x1 + 1;
        for (int row = y1; row < y1 + thickness; ++row) {
            if (penStyle_ == PenStyle::Solid) {
                FillSpan(row, from, to, black);
                continue;
            }
            for (int x = from; x < to; ++x)
                if (DotVisible(std::abs(x - x1))) SetPixelClipped(x, row, black);
        }
        return;
    }
    const int from = std::max(y1 < y2 ? y1 : y2 + 1, 0);
    const int to = std::min(y1 < y2 ? y2 : y1 + 1, height_);
    for (int column = x1; column < x1 + thickness; ++column) {
        if (column < 0 || column >= width_) continue;
        for (int y = from; y < to; ++y)
            if (DotVisible(std::abs(y - y1))) bits_[static_cast<size_t>(y) * width_ + column] = black;
    }
}

void DibCanvas::DrawSlantedLine(int x1, int y1, int x2, int y2)
{
    const std::uint32_t black = ToPixel(Black);
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    for (int index = 0; x != x2 || y != y2; ++index) {
        if (DotVisible(index))
            for (int t = 0; t < PenThickness(); ++t)
                SetPixelClipped(x + (dx < -dy ? t : 0), y + (dx < -dy ? 0 : t), black);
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

}  // namespace vornelle::win
