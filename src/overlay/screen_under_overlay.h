// Reading the screen beneath the overlay's client area without the overlay's own pattern in it.
#pragma once

#include <windows.h>

#include <optional>

#include "core/pixel_alignment.h"
#include "win/dib_canvas.h"
#include "win/message_loop.h"

namespace vornelle::overlay {

// Wine's screen reads include layered windows with or without CAPTUREBLT; Windows' leave them out
// without it. Looked up once, at run time.
bool ScreenReadsIncludeLayeredWindows();

// The client area's place on the screen.
WindowRect ClientRectOnScreen(HWND window);

// A plain copy of the screen (no CAPTUREBLT), rows top down, 0x00RRGGBB.
std::optional<ScreenRead> CopyScreen(const WindowRect& area);

// Where layered windows show in screen reads, the pattern is cleared to the key colour for the read
// and put back after it.
// After a window left the area, what it uncovered is first given time to repaint.
std::optional<ScreenRead> ReadBeneath(HWND window, win::DibCanvas& canvas, win::MessageLoop& loop, bool uncovered);

}  // namespace vornelle::overlay
