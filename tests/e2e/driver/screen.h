// What the screen shows: pixels read back from the screen's device context.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "driver/wait.h"

namespace vornelle::e2e {

// A screen rectangle's pixels as 0x00RRGGBB.
class ScreenImage {
public:
    ScreenImage() = default;
    ScreenImage(RECT area, std::vector<std::uint32_t> pixels);

    bool Empty() const { return pixels_.empty(); }
    const RECT& Area() const { return area_; }
    // The colour at a screen point inside the area.
    std::uint32_t At(int screenX, int screenY) const;

private:
    RECT area_{};
    std::vector<std::uint32_t> pixels_;
};

ScreenImage CaptureScreen(RECT area);

// Waits until the screen shows, at that point, the colour a demo game that paints positions paints there.
bool ScreenShowsGamePosition(POINT point, Milliseconds timeout = 3s);

// Reads one screen rectangle again and again, as fast as the screen can be read: for what shows only for a moment.
class RepeatedCapture {
public:
    explicit RepeatedCapture(RECT area);
    ~RepeatedCapture();
    RepeatedCapture(const RepeatedCapture&) = delete;
    RepeatedCapture& operator=(const RepeatedCapture&) = delete;

    // False if the screen could not be read; then At is not to be used.
    bool Read();
    // The colour at a screen point inside the area, as 0x00RRGGBB, from the last read.
    std::uint32_t At(int screenX, int screenY) const;

private:
    RECT area_;
    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    const std::uint32_t* bits_ = nullptr;
};

constexpr std::uint32_t Rgb(COLORREF colour)
{
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | static_cast<std::uint32_t>(GetGValue(colour)) << 8 |
           GetBValue(colour);
}

// Calls visit(x, y) for every pixel of the area that none of the rectangles covers.
template <typename Visit>
void ForEachUncoveredPixel(const RECT& area, const std::vector<RECT>& covered, Visit visit)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const POINT point{x, y};
            if (std::none_of(covered.begin(), covered.end(), [&](const RECT& r) { return PtInRect(&r, point) != 0; }))
                visit(x, y);
        }
}

}  // namespace vornelle::e2e
