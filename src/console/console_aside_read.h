// The screen read beneath the overlay with the console moved off the screen for it, so that the
// console's own picture never lies in the read.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/pixel_alignment.h"
#include "core/window_geometry.h"

namespace vornelle::console {

class ConsoleAsideRead final : public OverlayScreen {
public:
    ConsoleAsideRead(OverlayScreen& overlay, WindowGeometry& console) : overlay_(overlay), console_(console) {}

    std::optional<ScreenRead> ReadUnderOverlay() override
    {
        const std::int32_t left = console_.GetLeft();
        // Far enough left of every monitor.
        console_.SetLeft(GetSystemMetrics(SM_XVIRTUALSCREEN) - console_.GetWidth() - 100);
        std::optional<ScreenRead> read = overlay_.ReadUnderOverlay();
        console_.SetLeft(left);
        return read;
    }
    WindowRect ClientRectOnScreen() const override { return overlay_.ClientRectOnScreen(); }

private:
    OverlayScreen& overlay_;
    WindowGeometry& console_;
};

}  // namespace vornelle::console
