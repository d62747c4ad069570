/*
 * Draws a scan mode from its catalogue row and keeps the menu check marks in step with a chosen
 * mode. Rendering looks up the row, sets the pen, clears the surface, runs the loops for the row's
 * layout and then finishes the drawing. The marks are separate: neither part calls the other, so a
 * caller wanting both must do both.
 */
#include "core/scan_pattern.h"

#include <span>

namespace vornelle {
namespace {

// Evaluated at compile time, so a catalogue row out of enum order stops the build instead of
// drawing another mode's pattern.
constexpr bool CatalogueInModeOrder()
{
    for (std::size_t i = 0; i < ScanCatalogue.size(); ++i) {
        if (ModeIndex(ScanCatalogue[i].mode) != i) return false;
    }
    return true;
}
static_assert(CatalogueInModeOrder(), "the catalogue is indexed by ScanMode");

void SetPen(PatternSurface& surface, const ScanPattern& pattern, PenOrder order)
{
    if (order == PenOrder::StyleFirst) {
        surface.SetPenStyle(pattern.penStyle);
        surface.SetPenWidth(pattern.penWidth);
    } else {
        surface.SetPenWidth(pattern.penWidth);
        surface.SetPenStyle(pattern.penStyle);
    }
}

// The count is taken once; each line's length is asked for afresh.
void DrawRows(PatternSurface& surface, const ScreenMetrics& screen, int spacing)
{
    // The division needs a spacing above zero; the catalogue uses 1 to 4. A height of 1080 at
    // spacing 3 gives 360 lines, the last at y = 1080, just past the bottom row 1079.
    const int count = screen.ScreenHeight() / spacing;
    for (int i = 1; i <= count; ++i) {
        const int y = spacing * i;
        surface.DrawLine(0, y, screen.ScreenWidth(), y);
    }
}

void DrawColumns(PatternSurface& surface, const ScreenMetrics& screen, int spacing)
{
    const int count = screen.ScreenWidth() / spacing;
    for (int i = 1; i <= count; ++i) {
        const int x = spacing * i;
        surface.DrawLine(x, 0, x, screen.ScreenHeight());
    }
}

// Column by column, so the matrix spreads visibly from left to right.
void DrawDots(PatternSurface& surface, const ScreenMetrics& screen, int spacing, Colour colour)
{
    const int columns = screen.ScreenWidth() / spacing;
    for (int i = 1; i <= columns; ++i) {
        // Read again for each column, so a height that changes midway affects only the columns
        // still to come.
        const int rows = screen.ScreenHeight() / spacing;
        for (int j = 1; j <= rows; ++j)
            surface.DrawPoint(spacing * i, spacing * j, colour);
    }
}

// Exactly one item ends up set if the index lies within the span; an index beyond it clears them
// all.
void MarkRadio(std::span<bool> items, std::size_t chosen)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = (i == chosen);
}

}  // namespace

void RenderScanPattern(ScanMode mode, PatternSurface& surface, const ScreenMetrics& screen, PenOrder order)
{
    const ScanPattern& pattern = PatternOf(mode);
    SetPen(surface, pattern, order);
    // Cleared by the surface's own size, not the screen's, so no old lines stay where the two
    // differ.
    surface.ClearRect(0, 0, surface.Width(), surface.Height());
    switch (pattern.layout) {
        case ScanLayout::Rows: DrawRows(surface, screen, pattern.spacing); break;
        case ScanLayout::Columns: DrawColumns(surface, screen, pattern.spacing); break;
        case ScanLayout::Grid:
            DrawRows(surface, screen, pattern.spacing);
            DrawColumns(surface, screen, pattern.spacing);
            break;
        case ScanLayout::Dots: DrawDots(surface, screen, pattern.spacing, pattern.dotColour); break;
    }
    surface.FinishDrawing();
}

void MarkModeOnBothMenus(ModeChecks& checks, ScanMode mode)
{
    MarkRadio(checks.overlay, ModeIndex(mode));
    MarkRadio(std::span(checks.console).first<ScanModeItemCount>(), ModeIndex(mode));
}

void MarkModeOnConsoleMenu(ModeChecks& checks, ScanMode mode)
{
    MarkRadio(checks.console, ModeIndex(mode));
}

}  // namespace vornelle
