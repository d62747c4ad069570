// The window under the pointer for smart attach, as Windows finds it: a key-colour pixel of the overlay is a
// hole that the pointer looks through, a drawn pixel is the overlay itself.
#pragma once

#include <windows.h>

#include "core/ports.h"
#include "win/dib_canvas.h"
#include "win/window_adapters.h"

namespace vornelle::overlay {

class WindowUnderPointer final : public PointerQueries {
public:
    explicit WindowUnderPointer(const win::DibCanvas& canvas) : canvas_(canvas) {}
    void Attach(HWND overlay) { overlay_ = overlay; }

    std::optional<Point> CursorPosition() const override { return system_.CursorPosition(); }
    WindowId WindowAtPoint(Point p) const override;
    std::optional<WindowRect> OuterRectOf(WindowId window) const override { return system_.OuterRectOf(window); }

private:
    bool IsHoleOfOverlay(POINT screen) const;

    const win::DibCanvas& canvas_;
    HWND overlay_ = nullptr;
    win::Win32PointerQueries system_;
};

// The deepest visible window at the point that belongs to another process, in the stacking order below
// `above`; the desktop when there is none.
HWND OtherProgramsWindowAt(POINT screen, HWND above);

}  // namespace vornelle::overlay
