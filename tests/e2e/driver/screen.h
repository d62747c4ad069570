// What the screen shows: pixels read back from the screen's device context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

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

constexpr std::uint32_t Rgb(COLORREF colour)
{
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | static_cast<std::uint32_t>(GetGValue(colour)) << 8 |
           GetBValue(colour);
}

}  // namespace vornelle::e2e
