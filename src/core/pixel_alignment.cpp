/*
 * Stretches a scan mode's bands to the source rows and columns of a PixelGrid and switches that
 * alignment on and off. A grid detected in a screen read and one computed from a source size both
 * end in TurnOn, which stores it in screen coordinates. DrawOnClient shifts a copy to the client's
 * corner at each draw, so RedrawAligned can follow a moved overlay without detecting again.
 * Whether screenGrid holds a value is the on/off state; cancelling empties it and draws the
 * ordinary pattern.
 */
#include "core/pixel_alignment.h"

#include <algorithm>
#include <cmath>

#include "core/menu_model.h"

namespace vornelle {
namespace {

// The mode's dark lines per spacing: the two-pixel pen darkens two.
double DarkShare(const ScanPattern& pattern)
{
    // Widths 0 and 1 count as one dark line, anything wider as two: width 2 at spacing 4 gives a
    // share of 0.5.
    const int dark = pattern.penWidth >= 2 ? 2 : 1;
    return static_cast<double>(dark) / pattern.spacing;
}

// Calls draw(first, thickness) for the band of every source row inside the axis's extent: the band
// ends at the row's lower (right) edge.
template <typename Draw>
void ForEachBand(const AxisGrid& axis, int thickness, Draw draw)
{
    // Without a positive period the boundaries would never pass the axis's end and the loop below
    // would not stop.
    if (axis.period <= 0) return;
    // May be -1 when the origin is rounded past the start: begin 100, origin 100.3, period 4
    // starts at row -1, whose lower edge 100 is skipped; row 0 ends at 104, so a band of 2 covers
    // 102 and 103.
    const int first = static_cast<int>(std::floor((axis.begin - axis.origin) / axis.period));
    for (int k = first;; ++k) {
        // The edge is exclusive. A last row cut off by the axis's end gets no band, since its own
        // edge lies outside.
        const int bottom = axis.Boundary(k + 1);
        if (bottom > axis.end) break;
        // A found picture edge lies within rounding of a boundary: no sliver of a row before it.
        if (bottom <= axis.begin + 1) continue;
        // A first row cut by the picture's start may be shorter than the band, which must not
        // reach outside the picture.
        const int top = std::max(bottom - thickness, axis.begin);
        if (bottom > top) draw(top, bottom - top);
    }
}

void DrawRowBands(PatternSurface& surface, const PixelGrid& grid, int thickness)
{
    ForEachBand(grid.rows, thickness, [&](int top, int count) {
        for (int y = top; y < top + count; ++y)
            surface.DrawLine(grid.columns.begin, y, grid.columns.end, y);
    });
}

void DrawColumnBands(PatternSurface& surface, const PixelGrid& grid, int thickness)
{
    ForEachBand(grid.columns, thickness, [&](int left, int count) {
        for (int x = left; x < left + count; ++x)
            surface.DrawLine(x, grid.rows.begin, x, grid.rows.end);
    });
}

void DrawVeil(PatternSurface& surface, const PixelGrid& grid)
{
    // Every line of the picture is drawn, so neither the period nor a band thickness matters here.
    for (int y = grid.rows.begin; y < grid.rows.end; ++y)
        surface.DrawLine(grid.columns.begin, y, grid.columns.end, y);
}

// One dot in the lower right corner of every source pixel, column by column as the fixed matrix.
void DrawDots(PatternSurface& surface, const PixelGrid& grid, int width, int height, Colour colour)
{
    ForEachBand(grid.columns, width, [&](int left, int columns) {
        ForEachBand(grid.rows, height, [&](int top, int rows) {
            for (int x = left; x < left + columns; ++x)
                for (int y = top; y < top + rows; ++y)
                    surface.DrawPoint(x, y, colour);
        });
    });
}

void MarkAligned(ConsoleView& controls, bool on)
{
    controls.SetItemChecked(CommandId::AutoAlignPixels, on);
}

// Needs a stored grid, which it dereferences unchecked: TurnOn sets one first and RedrawAligned
// tests for it.
void DrawOnClient(AlignmentContext& context)
{
    const WindowRect client = context.screen.ClientRectOnScreen();
    const PixelGrid onClient = Shifted(*context.alignment.screenGrid, -client.left, -client.top);
    RenderAlignedScanPattern(CurrentMode(context.patterns.checks), context.patterns.canvas, onClient);
}

void TurnOn(AlignmentContext& context, const PixelGrid& screenGrid)
{
    context.alignment.screenGrid = screenGrid;
    context.patterns.view.HideSplash();
    DrawOnClient(context);
    MarkAligned(context.controls, true);
}

}  // namespace

int AlignedBandThickness(ScanMode mode, double period)
{
    const int wanted = static_cast<int>(std::lround(DarkShare(PatternOf(mode)) * period));
    // Rows are floor(period) or one more pixels high; the band leaves at least one clear.
    const int roomiest = static_cast<int>(std::floor(period)) - 1;
    // A share of 1 at period 3 wants 3 pixels and gets 2. The lower limit is applied last, so a
    // band is never thinner than one pixel.
    return std::max(1, std::min(wanted, roomiest));
}

void RenderAlignedScanPattern(ScanMode mode, PatternSurface& surface, const PixelGrid& grid)
{
    const ScanPattern& pattern = PatternOf(mode);
    // Bands are drawn line by line, so the thin pen draws every thickness exactly.
    surface.SetPenStyle(pattern.penStyle);
    surface.SetPenWidth(0);
    surface.ClearRect(0, 0, surface.Width(), surface.Height());
    // The axes may be scaled differently: at a share of 0.5, a row period of 4 and a column period
    // of 6 give dots 3 wide and 2 high.
    const int rowBand = AlignedBandThickness(mode, grid.rows.period);
    const int columnBand = AlignedBandThickness(mode, grid.columns.period);
    // Tested before the layout, which is ignored for this mode.
    if (mode == ScanMode::BrightnessVeil) {
        DrawVeil(surface, grid);
    } else {
        switch (pattern.layout) {
            case ScanLayout::Rows: DrawRowBands(surface, grid, rowBand); break;
            case ScanLayout::Columns: DrawColumnBands(surface, grid, columnBand); break;
            case ScanLayout::Grid:
                DrawRowBands(surface, grid, rowBand);
                DrawColumnBands(surface, grid, columnBand);
                break;
            case ScanLayout::Dots: DrawDots(surface, grid, columnBand, rowBand, pattern.dotColour); break;
        }
    }
    surface.FinishDrawing();
}

ScanMode CurrentMode(const ModeChecks& checks)
{
    // The position of a check is the mode's numeric value, so the array must keep the order of
    // ScanMode. The first one set wins.
    for (std::size_t i = 0; i < checks.console.size(); ++i)
        if (checks.console[i]) return static_cast<ScanMode>(i);
    return DefaultMode;
}

void AutoAlignCommand(AlignmentContext& context)
{
    std::optional<PixelGrid> found;
    if (const std::optional<ScreenRead> read = context.screen.ReadUnderOverlay()) {
        found = DetectPixelGrid(read->View());
        // Detection counts from the read's corner; the stored grid must count from the screen's.
        if (found) found = Shifted(*found, read->left, read->top);
    }
    // Reached both when the read failed and when it showed no grid; an earlier alignment stays on.
    if (!found) {
        context.controls.ShowMessage(PixelGridNotFound);
        return;
    }
    TurnOn(context, *found);
}

bool AlignToResolution(AlignmentContext& context, int sourceWidth, int sourceHeight)
{
    const WindowRect client = context.screen.ClientRectOnScreen();
    // Built from the client's screen position, so it needs no shift. A client 960 wide for a
    // source of 320 gives a period of 3.
    const std::optional<PixelGrid> grid = GridFromResolution(sourceWidth, sourceHeight, client.left, client.top,
                                                             client.right - client.left, client.bottom - client.top);
    if (!grid) return false;
    TurnOn(context, *grid);
    return true;
}

void CancelAlignmentCommand(AlignmentContext& context)
{
    // Taken before the reset, which would lose it. With alignment already off, only the check mark
    // is cleared and the canvas is not redrawn.
    const bool wasOn = context.alignment.screenGrid.has_value();
    context.alignment.screenGrid.reset();
    MarkAligned(context.controls, false);
    if (!wasOn) return;
    const ScanMode mode = CurrentMode(context.patterns.checks);
    RenderScanPattern(mode, context.patterns.canvas, context.patterns.screen, ConsolePenOrder(mode));
}

bool RedrawAligned(AlignmentContext& context)
{
    if (!context.alignment.screenGrid) return false;
    DrawOnClient(context);
    return true;
}

}  // namespace vornelle
