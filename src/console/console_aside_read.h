// The screen read beneath the overlay with the console moved off the screen for it, so that the
// console's own picture never lies in the read.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/pixel_alignment.h"
#include "core/window_geometry.h"

namespace vornelle::console {

class ConsoleAsideRead final : public ScreenUnderOverlay {
public:
    ConsoleAsideRead(ScreenUnderOverlay& overlay, WindowGeometry& console) : overlay_(overlay), console_(console) {}

    std::optional<ScreenRead> ReadUnderOverlay() override
    {
        if (!CoversTheArea()) return overlay_.ReadUnderOverlay();
        const std::int32_t left = console_.GetLeft();
        // Far enough left of every monitor.
        console_.SetLeft(GetSystemMetrics(SM_XVIRTUALSCREEN) - console_.GetWidth() - 100);
        overlay_.WindowLeftTheArea();
        std::optional<ScreenRead> read = overlay_.ReadUnderOverlay();
        console_.SetLeft(left);
        return read;
    }
    WindowRect ClientRectOnScreen() const override { return overlay_.ClientRectOnScreen(); }

private:
    bool CoversTheArea() const
    {
        const WindowRect area = overlay_.ClientRectOnScreen();
        const std::int32_t left = console_.GetLeft(), top = console_.GetTop();
        return left < area.right && area.left < left + console_.GetWidth() && top < area.bottom &&
               area.top < top + console_.GetHeight();
    }

    ScreenUnderOverlay& overlay_;
    WindowGeometry& console_;
};

}  // namespace vornelle::console
