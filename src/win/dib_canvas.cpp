#include "win/dib_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vornelle::win {
namespace {

constexpr std::uint8_t KeyIndex = 0;
constexpr std::uint8_t BlackIndex = 1;
constexpr std::size_t PaletteSize = 256;
constexpr std::size_t StripPixels = 64 * 1024;

// DIB pixels are 0x00RRGGBB; colours are 0x00BBGGRR.
constexpr std::uint32_t ToPixel(Colour colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

constexpr RGBQUAD ToQuad(Colour colour)
{
    return RGBQUAD{static_cast<BYTE>((colour >> 16) & 0xFF), static_cast<BYTE>((colour >> 8) & 0xFF),
                   static_cast<BYTE>(colour & 0xFF), 0};
}

int Distance(Colour a, Colour b)
{
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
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
    struct PaletteInfo {
        BITMAPINFOHEADER header;
        RGBQUAD colours[PaletteSize];
    } info{};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = std::max(width, 1);
    info.header.biHeight = -std::max(height, 1);  // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = PaletteSize;
    palette_ = {ColorKey, Black};
    pixelOf_.assign(PaletteSize, ToPixel(Black));
    pixelOf_[KeyIndex] = ToPixel(ColorKey);
    strip_.assign(StripPixels, 0);
    for (std::size_t i = 0; i < palette_.size(); ++i)
        info.colours[i] = ToQuad(palette_[i]);
    lastColour_ = ColorKey;
    lastIndex_ = KeyIndex;
    void* bits = nullptr;
    bitmap_.reset(
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    memoryDc_.reset(CreateCompatibleDC(nullptr));
    if (!bitmap_ || !memoryDc_ || !bits) return false;
    SelectObject(memoryDc_.get(), bitmap_.get());
    // A new DIB section is zero-filled, which is the key colour's index: the pages stay untouched
    // until something is drawn on them.
    bits_ = static_cast<std::uint8_t*>(bits);
    stride_ = (std::max(width, 1) + 3) & ~3;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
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
    if (width <= 0 || height <= 0 || !bits_) return;
    const int x0 = std::max(left, 0);
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(left) + width, width_));
    const int y0 = std::max(top, 0);
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(top) + height, height_));
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y)
        FillSpan(y, x0, x1, KeyIndex);
    MarkUnshown(RECT{x0, y0, x1, y1});
    PresentIfDue();
}

void DibCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    if ((x1 == x2 && y1 == y2) || !bits_) return;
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
    Row(y)[x] = IndexOf(colour);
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

// Palette entries are added as colours first occur; once all 256 are taken, a colour gets the
// nearest one that is not the key colour, so nothing drawn ever turns see-through.
std::uint8_t DibCanvas::IndexOf(Colour colour)
{
    colour &= 0xFFFFFF;
    if (colour == lastColour_) return lastIndex_;
    std::size_t index = 0;
    while (index < palette_.size() && palette_[index] != colour)
        ++index;
    if (index == palette_.size()) {
        if (palette_.size() < PaletteSize) {
            palette_.push_back(colour);
            pixelOf_[index] = ToPixel(colour);
            const RGBQUAD quad = ToQuad(colour);
            SetDIBColorTable(memoryDc_.get(), static_cast<UINT>(index), 1, &quad);
        } else {
            index = BlackIndex;
            for (std::size_t i = BlackIndex; i < palette_.size(); ++i)
                if (Distance(palette_[i], colour) < Distance(palette_[index], colour)) index = i;
        }
    }
    lastColour_ = colour;
    lastIndex_ = static_cast<std::uint8_t>(index);
    return lastIndex_;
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
    const int bandRows = std::max(1, static_cast<int>(strip_.size() / static_cast<std::size_t>(width)));
    if (strip_.size() < static_cast<std::size_t>(width)) strip_.resize(static_cast<std::size_t>(width));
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
            const std::uint8_t* in = Row(y) + area.left;
            for (int x = 0; x < width; ++x)
                *out++ = pixelOf_[in[x]];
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
    if (!bits_ || !IntersectRect(&visible, &image, &area)) return;
    CopyOut(dc, visible);
}

Colour DibCanvas::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !bits_) return ColorKey;
    const std::uint8_t index = Row(y)[x];
    return index < palette_.size() ? palette_[index] : Black;
}

void DibCanvas::FillSpan(int y, int x0, int x1, std::uint8_t index)
{
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x0 >= x1) return;
    std::memset(Row(y) + x0, index, static_cast<std::size_t>(x1 - x0));
}

void DibCanvas::SetPixelClipped(int x, int y, std::uint8_t index)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Row(y)[x] = index;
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
                FillSpan(row, from, to, BlackIndex);
                continue;
            }
            for (int x = from; x < to; ++x)
                if (DotVisible(std::abs(x - x1))) SetPixelClipped(x, row, BlackIndex);
        }
        return;
    }
    const int from = std::max(y1 < y2 ? y1 : y2 + 1, 0);
    const int to = std::min(y1 < y2 ? y2 : y1 + 1, height_);
    for (int column = x1; column < x1 + thickness; ++column) {
        if (column < 0 || column >= width_) continue;
        for (int y = from; y < to; ++y)
            if (DotVisible(std::abs(y - y1))) Row(y)[column] = BlackIndex;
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
                SetPixelClipped(x + (dx < -dy ? t : 0), y + (dx < -dy ? 0 : t), BlackIndex);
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
