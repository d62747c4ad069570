#include "win/dib_canvas.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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

constexpr std::uint8_t BitOf(int x)
{
    return static_cast<std::uint8_t>(0x80u >> (x & 7));
}

// The bits of pixels x0 to x1 - 1 that lie in the byte of x0 (x1 may lie beyond it).
constexpr std::uint8_t BitsFrom(int x0, int x1)
{
    const int first = x0 & 7;
    const int last = std::min(x1 - (x0 & ~7), 8);
    return static_cast<std::uint8_t>((0xFFu >> first) & ~(0xFFu >> last));
}

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

long long AreaOf(const RECT& r)
{
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

RECT Joined(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

long long GrowthOf(const RECT& part, const RECT& area)
{
    return AreaOf(Joined(part, area)) - AreaOf(part);
}

// Pixels that nobody drew which a rectangle round both would add.
long long WasteOf(const RECT& part, const RECT& area)
{
    return AreaOf(Joined(part, area)) - AreaOf(part) - AreaOf(area);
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
    unshownCount_ = 0;
    pointColumn_ = -1;
    colours_.clear();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = (width_ + 31) / 32 * 4;
    try {
        image_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), 0);
    } catch (const std::bad_alloc&) {
        image_.clear();
        width_ = height_ = stride_ = 0;
        return false;
    }
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    presentDelayTicks_ = static_cast<LONGLONG>(static_cast<double>(frequency.QuadPart) * PresentDelaySeconds);
    wasteAllowed_ = static_cast<long long>(width_) * height_ / 8;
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
    const auto right = static_cast<int>(std::min<long long>(static_cast<long long>(left) + width, width_));
    const auto bottom = static_cast<int>(std::min<long long>(static_cast<long long>(top) + height, height_));
    const RECT area = Clipped(RECT{left, top, right, bottom});
    if (Empty(area)) return;
    FillRect(area, false);
    MarkUnshown(area);
    PresentIfDue();
}

void DibCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    if ((x1 == x2 && y1 == y2) || image_.empty()) return;
    if (x1 != x2 && y1 != y2) {
        DrawSlantedLine(x1, y1, x2, y2);
    } else if (penStyle_ == PenStyle::Solid) {
        DrawStraightLine(x1, y1, x2, y2);
    } else {
        DrawDottedLine(x1, y1, x2, y2);
    }
    RECT area = Normalised(x1, y1, x2, y2);
    area.right += PenThickness();
    area.bottom += PenThickness();
    const RECT drawn = Clipped(area);
    if (!Empty(drawn)) MarkUnshown(drawn);
    PresentIfDue();
}

void DibCanvas::DrawPoint(int x, int y, Colour colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    colour &= 0xFFFFFF;
    std::uint8_t& byte = Row(y)[x >> 3];
    if (colour == ColorKey) {
        byte = static_cast<std::uint8_t>(byte & ~BitOf(x));
    } else {
        byte |= BitOf(x);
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
        MarkUnshown(RECT{x, y, x + 1, y + 1});
        return;
    }
    MarkNextPointUnshown(x, y);
}

void DibCanvas::FinishDrawing()
{
    PresentUnshown();
    ReleaseWindowDc();
    pointColumn_ = -1;
}

void DibCanvas::RestoreSnapshot(Snapshot snapshot)
{
    if (snapshot.image.size() != image_.size()) return;
    image_ = std::move(snapshot.image);
    colours_ = std::move(snapshot.colours);
    MarkUnshown(RECT{0, 0, width_, height_});
    FinishDrawing();
}

void DibCanvas::SetOccluder(std::optional<RECT> occluder)
{
    // The kept DC carries the old exclusion in its clipping.
    ReleaseWindowDc();
    occluder_ = occluder;
}

RECT DibCanvas::Clipped(const RECT& area) const
{
    const RECT image{0, 0, width_, height_};
    RECT inside{};
    IntersectRect(&inside, &image, &area);
    return inside;
}

// A pixel drawn over loses the colour it was given.
void DibCanvas::ForgetColours(const RECT& area)
{
    if (colours_.empty()) return;
    if (AreaOf(area) > static_cast<long long>(colours_.size())) {
        std::erase_if(colours_, [&](const auto& entry) { return Contains(area, PointOf(entry.first)); });
        return;
    }
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            colours_.erase(IndexOf(x, y));
}

void DibCanvas::MarkUnshown(const RECT& area)
{
    if (unshownCount_ == 0) {
        unshown_[0] = area;
        unshownCount_ = 1;
        unshownSince_ = Ticks();
        return;
    }
    // Most areas lie next to the one drawn before, whose part is kept last.
    RECT& latest = unshown_[unshownCount_ - 1];
    if (WasteOf(latest, area) <= wasteAllowed_) {
        latest = Joined(latest, area);
        return;
    }
    if (unshownCount_ < unshown_.size()) {
        unshown_[unshownCount_++] = area;
        return;
    }
    // Every part is taken: the area joins the one it enlarges least, which becomes the latest.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < unshownCount_; ++i)
        if (GrowthOf(unshown_[i], area) < GrowthOf(unshown_[nearest], area)) nearest = i;
    unshown_[nearest] = Joined(unshown_[nearest], area);
    std::swap(unshown_[nearest], latest);
}

// A column's earlier points lie in the latest part, which the next point only lengthens: the
// matrix has millions of them.
void DibCanvas::MarkNextPointUnshown(int x, int y)
{
    if (unshownCount_ > 0) {
        RECT& latest = unshown_[unshownCount_ - 1];
        if (latest.left <= x && x < latest.right) {
            latest.top = std::min<LONG>(latest.top, y);
            latest.bottom = std::max<LONG>(latest.bottom, y + 1);
            return;
        }
    }
    MarkUnshown(RECT{x, y, x + 1, y + 1});
}

void DibCanvas::PresentIfDue()
{
    if (unshownCount_ > 0 && Ticks() - unshownSince_ >= presentDelayTicks_) PresentUnshown();
}

void DibCanvas::PresentUnshown()
{
    if (unshownCount_ == 0) return;
    const std::size_t count = std::exchange(unshownCount_, 0);
    if (!window_) return;
    HDC dc = WindowDcForPresent();
    if (!dc) return;
    for (std::size_t i = 0; i < count; ++i)
        CopyOut(dc, unshown_[i]);
    ++presents_;
}

// The rows of the area go to the DC straight from the image; a pixel of another colour follows.
void DibCanvas::CopyOut(HDC dc, const RECT& area) const
{
    const int width = area.right - area.left;
    const int rows = area.bottom - area.top;
    if (width <= 0 || rows <= 0) return;
    // Top-down rows of the whole image's width, two colours: the key colour and black.
    const TwoColourInfo info{{sizeof(BITMAPINFOHEADER), width_, -rows, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
                             {ToQuad(ColorKey), ToQuad(Black)}};
    SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(width), static_cast<DWORD>(rows), area.left, 0, 0,
                      static_cast<UINT>(rows), Row(area.top), reinterpret_cast<const BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
    CopyColoursOut(dc, area);
}

void DibCanvas::CopyColoursOut(HDC dc, const RECT& area) const
{
    for (const auto& [index, colour] : colours_) {
        const POINT at = PointOf(index);
        if (Contains(area, at)) SetPixelV(dc, at.x, at.y, colour);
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
    const RECT visible = Clipped(area);
    if (!Empty(visible)) CopyOut(dc, visible);
}

namespace {

// Runs of dark pixels that start in the bytes of a row; the last byte is masked to the width.
std::size_t RunStarts(const std::uint8_t* row, int bytes, std::uint8_t lastMask)
{
    std::size_t starts = 0;
    unsigned before = 0;  // the pixel left of the byte, in bit 0
    for (int i = 0; i < bytes; ++i) {
        const unsigned byte = i == bytes - 1 ? (row[i] & lastMask) : row[i];
        starts += static_cast<std::size_t>(std::popcount(byte & ~((byte >> 1) | (before << 7)) & 0xFFu));
        before = byte & 1u;
    }
    return starts;
}

bool SameRow(const std::uint8_t* a, const std::uint8_t* b, int bytes, std::uint8_t lastMask)
{
    if (bytes == 0) return true;
    return std::memcmp(a, b, static_cast<std::size_t>(bytes - 1)) == 0 &&
           ((a[bytes - 1] ^ b[bytes - 1]) & lastMask) == 0;
}

}  // namespace

std::size_t DibCanvas::ShapeRectangles(int width, int height) const
{
    width = std::clamp(width, 0, width_);
    height = std::clamp(height, 0, height_);
    const int bytes = (width + 7) / 8;
    const auto lastMask = static_cast<std::uint8_t>(width % 8 ? 0xFF00u >> (width % 8) : 0xFFu);
    std::size_t rectangles = 0;
    const std::uint8_t* above = nullptr;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = Row(y);
        if (above && SameRow(above, row, bytes, lastMask)) continue;
        rectangles += RunStarts(row, bytes, lastMask);
        above = row;
    }
    return rectangles;
}

Colour DibCanvas::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return ColorKey;
    if (!(Row(y)[x >> 3] & BitOf(x))) return ColorKey;
    const auto coloured = colours_.find(IndexOf(x, y));
    return coloured == colours_.end() ? Black : coloured->second;
}

// The area lies inside the image.
void DibCanvas::FillRect(const RECT& area, bool dark)
{
    ForgetColours(area);
    // At most two bytes a row: a column line, walked down the image a byte at a time.
    if ((area.right - 1) / 8 - area.left / 8 < 2) {
        FillNarrowColumns(area, dark);
        return;
    }
    for (int y = area.top; y < area.bottom; ++y)
        FillSpan(y, area.left, area.right, dark);
}

void DibCanvas::FillNarrowColumns(const RECT& area, bool dark)
{
    for (int x = area.left; x < area.right; x = (x & ~7) + 8) {
        const std::uint8_t bits = BitsFrom(x, area.right);
        std::uint8_t* byte = Row(area.top) + (x >> 3);
        if (dark) {
            for (int y = area.top; y < area.bottom; ++y, byte += stride_)
                *byte |= bits;
        } else {
            for (int y = area.top; y < area.bottom; ++y, byte += stride_)
                *byte = static_cast<std::uint8_t>(*byte & ~bits);
        }
    }
}

// Pixels x0 to x1 - 1 of row y, inside the image.
void DibCanvas::FillSpan(int y, int x0, int x1, bool dark)
{
    std::uint8_t* row = Row(y);
    auto fill = [&](int x, std::uint8_t bits) {
        row[x >> 3] =
            dark ? static_cast<std::uint8_t>(row[x >> 3] | bits) : static_cast<std::uint8_t>(row[x >> 3] & ~bits);
    };
    if (x0 & 7) {
        fill(x0, BitsFrom(x0, x1));
        x0 = (x0 & ~7) + 8;
    }
    const int whole = (x1 - x0) / 8;
    if (whole > 0) {
        std::memset(row + (x0 >> 3), dark ? 0xFF : 0x00, static_cast<std::size_t>(whole));
        x0 += whole * 8;
    }
    if (x0 < x1) fill(x0, BitsFrom(x0, x1));
}

void DibCanvas::SetDark(int x, int y)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (!colours_.empty()) colours_.erase(IndexOf(x, y));
    Row(y)[x >> 3] |= BitOf(x);
}

bool DibCanvas::DotVisible(int index) const
{
    return penStyle_ != PenStyle::Dotted || index % 2 == 0;
}

// A thick pen covers the line's own row (or column) and the ones after it.
void DibCanvas::DrawStraightLine(int x1, int y1, int x2, int y2)
{
    const int thickness = PenThickness();
    const RECT covered = y1 == y2 ? RECT{x1 < x2 ? x1 : x2 + 1, y1, x1 < x2 ? x2 : x1 + 1, y1 + thickness}
                                  : RECT{x1, y1 < y2 ? y1 : y2 + 1, x1 + thickness, y1 < y2 ? y2 : y1 + 1};
    const RECT inside = Clipped(covered);
    if (!Empty(inside)) FillRect(inside, true);
}

void DibCanvas::DrawDottedLine(int x1, int y1, int x2, int y2)
{
    const int thickness = PenThickness();
    if (y1 == y2) {
        const int from = x1 < x2 ? x1 : x2 + 1;
        const int to = x1 < x2 ? x2 : x1 + 1;
        for (int row = y1; row < y1 + thickness; ++row)
            for (int x = from; x < to; ++x)
                if (DotVisible(std::abs(x - x1))) SetDark(x, row);
        return;
    }
    const int from = y1 < y2 ? y1 : y2 + 1;
    const int to = y1 < y2 ? y2 : y1 + 1;
    for (int column = x1; column < x1 + thickness; ++column)
        for (int y = from; y < to; ++y)
            if (DotVisible(std::abs(y - y1))) SetDark(column, y);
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
