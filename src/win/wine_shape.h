// Wine's X11 driver cuts a colour-keyed window's key pixels out of its X window as a list of rectangles sent in
// one request; a pattern with too many holes makes that request too long, and Xlib then ends the program.
// Windows has no such limit.
#pragma once

#include <windows.h>

#include <cstddef>

#include "core/scan_pattern.h"

namespace vornelle::win {

// One X request holds at most 262,140 bytes, 8 a rectangle: 32,766 rectangles, less a margin for the frame.
inline constexpr std::size_t WineShapeRectangleLimit = 32000;

// Whether the program runs under Wine: ntdll then exports wine_get_version.
bool RunningUnderWine();

// Under Wine a window manager answers some of the program's acts (a closed box, a run of size writes) on its
// own a moment later, in tens of milliseconds; after this long, nothing that comes is that answer.
inline constexpr unsigned long WindowManagerAnswerMs = 1000;

// Whether a window's shape must stay within WineShapeRectangleLimit: under Wine, unless its X11 driver is set to
// leave the key colour in the window.
bool ShapeLimitApplies();

// Whether the mode can be shown on a window of that client size; always true on Windows.
bool WindowShapeCarries(ScanMode mode, int width, int height);

// Under Wine the X server takes a window's pixels from the memory the window goes on drawing into, some time after
// Wine cut the window's shape from them; what the window writes meanwhile shows with the shape of before, the key
// colour opaque where a dark pixel was. Called before a window draws into itself, this returns once the server has
// taken every pixel handed to it; at once on Windows and for a window without a key colour.
void WaitUntilScreenHasWindowPixels(HWND window);

}  // namespace vornelle::win
