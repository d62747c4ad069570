// Scan patterns drawn on the game's own pixels: every mode's rhythm stretched to one source row
// (column), drawn only over the picture, and the commands that turn it on and off.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/console_commands.h"
#include "core/pixel_grid.h"
#include "core/program_state.h"
#include "core/scan_pattern.h"

namespace vornelle {

// How many screen pixels of one source row the mode's band covers: the mode's dark share of its
// own spacing, at least one pixel and never the whole row, the same on every row.
int AlignedBandThickness(ScanMode mode, double period);

// Clears the whole surface and draws the mode on the grid, which is in the surface's coordinates.
void RenderAlignedScanPattern(ScanMode mode, PatternSurface& surface, const PixelGrid& grid);

// The screen under the overlay's client area, read without the overlay's own pattern.
struct ScreenRead {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    ImageView View() const { return {width, height, pixels}; }
};

class ScreenUnderOverlay {
public:
    virtual ~ScreenUnderOverlay() = default;
    // Empty when the read failed.
    virtual std::optional<ScreenRead> ReadUnderOverlay() = 0;
    // A window has just left the area: the next read first lets what it uncovered repaint.
    virtual void WindowLeftTheArea() {}
    // The client area's top-left corner and size on the screen.
    virtual WindowRect ClientRectOnScreen() const = 0;
};

// The grid in screen coordinates while alignment is on, so that moving the overlay keeps the
// lines on the game's rows.
struct PixelAlignment {
    std::optional<PixelGrid> screenGrid;
};

struct AlignmentContext {
    PatternContext& patterns;
    PixelAlignment& alignment;
    ScreenUnderOverlay& screen;
    ConsoleView& controls;
};

// The mode last chosen on the console's menu (or the default before any).
ScanMode CurrentMode(const ModeChecks& checks);

// Finds the grid and draws the current mode on it; when nothing is found says so and leaves the
// pattern as it was.
void AutoAlignCommand(AlignmentContext& context);
// The overlay's client area taken as a picture of the given source size.
bool AlignToResolution(AlignmentContext& context, int sourceWidth, int sourceHeight);
void CancelAlignmentCommand(AlignmentContext& context);
// After the overlay moved or was resized, or the mode changed: the pattern drawn on the grid
// again when alignment is on. Returns whether it drew.
bool RedrawAligned(AlignmentContext& context);

}  // namespace vornelle
