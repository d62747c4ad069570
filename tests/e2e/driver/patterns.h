// The scan patterns as the screen shows them over a flat backdrop: which pixels of the screen-sized canvas are
// dark, and a check of the screen against that.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/scan_pattern.h"

namespace vornelle::e2e {

// Dark pixels of a mode at canvas pixel (x, y) inside the canvas, for one side of the two-pixel pen (+1 or -1).
bool PatternDarkAt(ScanMode mode, int x, int y, int side);
// Modes drawn with the two-pixel pen, whose second pixel lies on a side the test does not fix.
bool HasThickLines(ScanMode mode);

struct PatternCheck {
    ScanMode mode;
    HWND overlay;
    COLORREF backdrop;           // what key-colour pixels show: the flat window beneath
    RECT area;                   // where on the screen to look, clipped to the overlay's client area
    std::vector<RECT> excluded;  // windows that may lie above the overlay (the console, a message box)
    SIZE canvas{};               // the canvas's size, that of the overlay's monitor; none: the primary screen's
};

// Empty when the screen shows the mode's pattern, black on the backdrop, at every pixel of the area outside the
// excluded rectangles; else the first pixels that differ and how many. Past the screen-sized canvas the overlay
// is see-through.
std::string ScreenPatternMismatch(const PatternCheck& check);

}  // namespace vornelle::e2e
