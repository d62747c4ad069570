// What the retained canvas needs from outside: the time, and a window to give its image to.
#pragma once

#include <span>

#include "core/pattern_image.h"
#include "core/rect.h"

namespace vornelle {

// Seconds from any fixed moment, never going back.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Seconds() const = 0;
};

// Copies parts of the image to the window. A present returns once the window system has the copies,
// so that the time it takes is what presenting costs.
class CanvasPresenter {
public:
    virtual ~CanvasPresenter() = default;
    // The areas lie inside the image (they may overlap). False when nothing reached a window (there is
    // none, or it cannot be drawn on now).
    virtual bool Present(const PatternImage& image, std::span<const Rect> areas) = 0;
    // The drawing is over: what was kept for it may go.
    virtual void DrawingFinished() {}
};

}  // namespace vornelle
