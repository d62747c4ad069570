#include "win/dib_canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vornelle::win {
namespace {

constexpr std::size_t StripPixels = 64 * 1024;

// DIB pixels are 0x00RRGGBB; colours are 0x00BBGGRR.
constexpr std::uint32_t ToPixel(Colour colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The eight pixels of each image byte, for the copy to the window.
const std::array<std::array<std::uint32_t, 8>, 256>& PixelsOfByte()
{
    static const auto table = [] {
        std::array<std::array<std::uint32_t, 8>, 256> t{};
        for (std::size_t byte = 0; byte < 256; ++byte)
            for (std::size_t bit = 0; bit < 8; ++bit)
                t[byte][bit] = (byte >> bit) & 1 ? ToPixel(Black) : ToPixel(ColorKey);
        return t;
    }();
    return table;
}

RECT Normalised(int x1, int y1, int x2, int y2)
{
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

LONGLONG Ticks()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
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
    unshown_.reset();
    pointColumn_ = -1;
    colours_.clear();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = (width_ + 7) / 8;
    try {
        image_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), 0);
        strip_.assign(StripPixels, 0);
    } catch (const std::bad_alloc&) {
        image_.clear();
        width_ = height_ = stride_ = 0;
        return false;
    }
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    presentDelayTicks_ = static_cast<LONGLONG>(static_cast<double>(frequency.QuadPart) * PresentDelaySeconds);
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
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y)
        FillSpan(y, x0, x1, false);
    MarkUnshown(RECT{x0, y0, x1, y1});
    PresentIfDue();
}

void DibCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    if ((x1 == x2 && y1 == y2) || image_.empty()) return;
    if (x1 == x2 || y1 == y2) {
        DrawStraightLine(x1, y1, x2, y2);
    } else {
        DrawSlantedLine(x1, y1, x2, y2);
    }
    RECT area = Normalised(x1, y1, x2, y2);
    area.right += PenThickness();
    area.bottom += PenThickness();
    const RECT image{0, 0, width_, height_};
    RECT drawn{};
    if (IntersectRect(&drawn, &image, &area)) MarkUnshown(drawn);
    PresentIfDue();
}

void DibCanvas::DrawPoint(int x, int y, Colour colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    colour &= 0xFFFFFF;
    std::uint8_t& byte = Row(y)[x >> 3];
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (x & 7));
    if (colour == ColorKey) {
        byte = static_cast<std::uint8_t>(byte & ~bit);
    } else {
        byte |= bit;
    }
    // The catalogue draws black only; other colours are kept exactly, off the image.
    if (colour == ColorKey || colour == Black) {
        if (!colours_.empty()) colours_.erase(IndexOf(x, y));
    } else {
        colours_[IndexOf(x, y)] = colour;
    }
    // Points show a whole column at a time, so the matrix spreads from left to right.
    if (x != pointColumn_) {
        pointColumn_ = x;
        PresentIfDue();
    }
    MarkUnshown(RECT{x, y, x + 1, y + 1});
}

void DibCanvas::FinishDrawing()
{
    PresentUnshown();
    ReleaseWindowDc();
    pointColumn_ = -1;
}

void DibCanvas::SetOccluder(std::optional<RECT> occluder)
{
    // The kept DC carries the old exclusion in its clipping.
    ReleaseWindowDc();
    occluder_ = occluder;
}

// A pixel drawn over loses the colour it was given.
void DibCanvas::ForgetColours(int y, int x0, int x1)
{
    if (colours_.empty()) return;
    for (int x = x0; x < x1; ++x)
        colours_.erase(IndexOf(x, y));
}

void DibCanvas::MarkUnshown(const RECT& area)
{
    if (!unshown_) {
        unshown_ = area;
        unshownSince_ = Ticks();
        return;
    }
    RECT& u = *unshown_;
    u.left = std::min(u.left, area.left);
    u.top = std::min(u.top, area.top);
    u.right = std::max(u.right, area.right);
    u.bottom = std::max(u.bottom, area.bottom);
}

void DibCanvas::PresentIfDue()
{
    if (unshown_ && Ticks() - unshownSince_ >= presentDelayTicks_) PresentUnshown();
}

void DibCanvas::PresentUnshown()
{
    if (!unshown_) return;
    const RECT area = *unshown_;
    unshown_.reset();
    if (!window_) return;
    HDC dc = WindowDcForPresent();
    if (!dc) return;
    CopyOut(dc, area);
    ++presents_;
}

// Converts the area into the strip a band at a time; a narrow area goes in one piece.
void DibCanvas::CopyOut(HDC dc, const RECT& area) const
{
    const int width = area.right - area.left;
    if (width <= 0 || area.bottom <= area.top) return;
    if (strip_.size() < static_cast<std::size_t>(width)) strip_.resize(static_cast<std::size_t>(width));
    const int bandRows = std::max(1, static_cast<int>(strip_.size() / static_cast<std::size_t>(width)));
    const auto& pixelsOf = PixelsOfByte();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    for (int top = area.top; top < area.bottom; top += bandRows) {
        const int rows = std::min(bandRows, static_cast<int>(area.bottom) - top);
        std::uint32_t* out = strip_.data();
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t* in = Row(y);
            int x = area.left;
            for (; x < area.right && (x & 7); ++x)
                *out++ = pixelsOf[in[x >> 3]][x & 7];
            for (; x + 8 <= area.right; x += 8, out += 8)
                std::memcpy(out, pixelsOf[in[x >> 3]].data(), 32);
            for (; x < area.right; ++x)
                *out++ = pixelsOf[in[x >> 3]][x & 7];
        }
        for (const auto& [index, colour] : colours_) {
            const int x = static_cast<int>(index % static_cast<std::size_t>(width_));
            const int y = static_cast<int>(index / static_cast<std::size_t>(width_));
            if (x >= area.left && x < area.right && y >= top && y < top + rows)
                strip_[static_cast<std::size_t>(y - top) * width + (x - area.left)] = ToPixel(colour);
        }
        info.bmiHeader.biHeight = -rows;
        SetDIBitsToDevice(dc, area.left, top, static_cast<DWORD>(width), static_cast<DWORD>(rows), 0, 0, 0,
                          static_cast<UINT>(rows), strip_.data(), &info, DIB_RGB_COLORS);
    }
}

// Getting a window DC costs more than a small copy under Wine, so one is kept while drawing goes on.
HDC DibCanvas::WindowDcForPresent()
{
    // A DC the system took back when its window went away now belongs to nobody we know.
    if (windowDc_ && WindowFromDC(windowDc_) != window_) windowDc_ = nullptr;
    if (windowDc_) return windowDc_;
    windowDc_ = GetDC(window_);
    if (!windowDc_) return nullptr;
    if (occluder_) ExcludeClipRect(windowDc_, occluder_->left, occluder_->top, occluder_->right, occluder_->bottom);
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
    CopyOut(dc, visible);
}

Colour DibCanvas::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return ColorKey;
    if (!((Row(y)[x >> 3] >> (x & 7)) & 1)) return ColorKey;
    const auto coloured = colours_.find(IndexOf(x, y));
    return coloured == colours_.end() ? Black : coloured->second;
}

void DibCanvas::FillSpan(int y, int x0, int x1, bool dark)
{
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x0 >= x1) return;
    ForgetColours(y, x0, x1);
    std::uint8_t* row = Row(y);
    auto set = [&](int x) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (x & 7));
        row[x >> 3] =
            dark ? static_cast<std::uint8_t>(row[x >> 3] | bit) : static_cast<std::uint8_t>(row[x >> 3] & ~bit);
    };
    int x = x0;
    for (; x < x1 && (x & 7); ++x)
        set(x);
    const int whole = (x1 - x) / 8;
    if (whole > 0) {
        std::memset(row + (x >> 3), dark ? 0xFF : 0x00, static_cast<std::size_t>(whole));
        x += whole * 8;
    }
    for (; x < x1; ++x)
        set(x);
}

void DibCanvas::SetDark(int x, int y)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    ForgetColours(y, x, x + 1);
    Row(y)[x >> 3] |= static_cast<std::uint8_t>(1u << (x & 7));
}

bool DibCanvas::DotVisible(int index) const
{
    return penStyle_ != PenStyle::Dotted || index % 2 == 0;
}

// A thick pen covers the line's own row (or column) and the ones after it.
void DibCanvas::DrawStraightLine(int x1, int y1, int x2, int y2)
{
    const int thickness = PenThickness();
    if (y1 == y2) {
        const int from = x1 < x2 ? x1 : x2 + 1;
        const int to = x1 < x2 ? x2 : x1 + 1;
        for (int row = y1; row < y1 + thickness; ++row) {
            if (penStyle_ == PenStyle::Solid) {
                FillSpan(row, from, to, true);
                continue;
            }
            for (int x = from; x < to; ++x)
                if (DotVisible(std::abs(x - x1))) SetDark(x, row);
        }
        return;
    }
    const int from = std::max(y1 < y2 ? y1 : y2 + 1, 0);
    const int to = std::min(y1 < y2 ? y2 : y1 + 1, height_);
    for (int column = x1; column < x1 + thickness; ++column) {
        if (column < 0 || column >= width_) continue;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (column & 7));
        for (int y = from; y < to; ++y) {
            if (!DotVisible(std::abs(y - y1))) continue;
            ForgetColours(y, column, column + 1);
            Row(y)[column >> 3] |= bit;
        }
    }
}

void DibCanvas::DrawSlantedLine(int x1, int y1, int x2, int y2)
{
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
                SetDark(x + (dx < -dy ? t : 0), y + (dx < -dy ? 0 : t));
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
