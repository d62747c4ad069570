/*
 * Copies a screen rectangle by BitBlt into a 32-bit DIB section whose memory can be read directly.
 * CaptureScreen sets all of this up for one picture and returns its own copy of the pixels, while
 * RepeatedCapture keeps the contexts and bitmap so that each Read() is just a copy. Both take
 * screen coordinates in At() and subtract the area's corner, without checking that the point lies
 * inside.
 */
#include "driver/screen.h"

#include <cstring>

#include "driver/running_program.h"

namespace vornelle::e2e {

ScreenImage::ScreenImage(RECT area, std::vector<std::uint32_t> pixels) : area_(area), pixels_(std::move(pixels)) {}

std::uint32_t ScreenImage::At(int screenX, int screenY) const
{
    const int width = area_.right - area_.left;
    // Rows follow one another from the top: in an area 640 wide starting at (100,100), the point
    // (102,101) is at 1 * 640 + 2 = 642.
    return pixels_[static_cast<size_t>(screenY - area_.top) * width + (screenX - area_.left)];
}

ScreenImage CaptureScreen(RECT area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return {};
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down; otherwise the first row in memory would be
    // the bottom one and At() would read upside down.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<std::uint32_t> pixels;
    if (bitmap && memory) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        // Windows leaves layered windows out of a screen copy without CAPTUREBLT.
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            // GDI may batch its calls, so the copy has to be finished before the memory is read
            // directly.
            GdiFlush();
            pixels.resize(static_cast<size_t>(width) * height);
            std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
            // The top byte is no part of the colour and would upset comparisons with 0x00RRGGBB
            // values.
            for (auto& pixel : pixels)
                pixel &= 0x00FFFFFF;
        }
        // A bitmap cannot be deleted properly while it is selected into a context.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (pixels.empty()) return {};
    return ScreenImage(area, std::move(pixels));
}

bool ScreenShowsGamePosition(POINT point, Milliseconds timeout)
{
    return WaitUntil(
        [&] {
            const ScreenImage image = CaptureScreen(RECT{point.x, point.y, point.x + 1, point.y + 1});
            // Empty() comes first because At() would index a vector without pixels.
            return !image.Empty() && image.At(point.x, point.y) == PositionColour(point.x, point.y);
        },
        timeout);
}

RepeatedCapture::RepeatedCapture(RECT area) : area_(area)
{
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    BITMAPINFO info{};
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), area.right - area.left, -(area.bottom - area.top), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<const std::uint32_t*>(bits);
    // previous_ is set only if the bitmap was selected, so Read() uses it as the sign that the
    // setup worked.
    if (memory_ && bitmap_) previous_ = SelectObject(memory_, bitmap_);
}

RepeatedCapture::~RepeatedCapture()
{
    if (previous_) SelectObject(memory_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_) DeleteDC(memory_);
    if (screen_) ReleaseDC(nullptr, screen_);
}

bool RepeatedCapture::Read()
{
    if (!previous_ || !bits_) return false;
    const BOOL copied = BitBlt(memory_, 0, 0, area_.right - area_.left, area_.bottom - area_.top, screen_, area_.left,
                               area_.top, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    return copied != FALSE;
}

std::uint32_t RepeatedCapture::At(int screenX, int screenY) const
{
    const int width = area_.right - area_.left;
    // Masked per lookup, which spares Read() a pass over the whole bitmap.
    return bits_[static_cast<size_t>(screenY - area_.top) * width + (screenX - area_.left)] & 0x00FFFFFF;
}

}  // namespace vornelle::e2e
