/*
 * Works out which pixels of a scan pattern are dark from a small table of line rhythms, and
 * compares a screen capture with that. The check clips the wanted area to the overlay, captures
 * it, and tests each pixel that is not excluded against the pattern or the backdrop. Patterns with
 * two-pixel lines are tried with the second pixel on either side, and one side must fit the whole
 * area. An empty string means a match, so each failure returns a text.
 */
#include "driver/patterns.h"

#include <cstdio>

#include "driver/running_program.h"
#include "driver/screen.h"

namespace vornelle::e2e {
namespace {

enum class Lines { Rows, Columns, Grid, Veil, Dots };

struct Rhythm {
    Lines lines;
    int spacing;    // line i (from 1) lies at spacing * i
    int thickness;  // 1, or 2: the line and one neighbour
};

// Indexed by the numeric value of ScanMode, so the rows must stay in the order of that
// enumeration.
constexpr Rhythm Rhythms[ScanModeCount] = {
    {Lines::Rows, 2, 1},    {Lines::Rows, 3, 2},    {Lines::Rows, 3, 1},    {Lines::Rows, 4, 2},
    {Lines::Columns, 2, 1}, {Lines::Columns, 3, 2}, {Lines::Columns, 3, 1}, {Lines::Columns, 4, 2},
    {Lines::Grid, 2, 1},    {Lines::Grid, 3, 1},    {Lines::Veil, 1, 1},    {Lines::Dots, 2, 1},
};

// Pixel 0 divides evenly but carries no line, hence the lower bound. With spacing 3 and thickness
// 2, side +1 darkens 3, 4, 6, 7 and side -1 darkens 2, 3, 5, 6.
bool OnLine(int c, const Rhythm& rhythm, int side)
{
    if (c >= rhythm.spacing && c % rhythm.spacing == 0) return true;
    if (rhythm.thickness < 2) return false;
    const int owner = c - side;  // the line this pixel would be the neighbour of
    return owner >= rhythm.spacing && owner % rhythm.spacing == 0;
}

}  // namespace

bool HasThickLines(ScanMode mode)
{
    return Rhythms[static_cast<int>(mode)].thickness > 1;
}

bool PatternDarkAt(ScanMode mode, int x, int y, int side)
{
    const Rhythm& rhythm = Rhythms[static_cast<int>(mode)];
    switch (rhythm.lines) {
        case Lines::Rows: return OnLine(y, rhythm, side);
        case Lines::Columns: return OnLine(x, rhythm, side);
        case Lines::Grid: return OnLine(y, rhythm, side) || OnLine(x, rhythm, side);
        // Everything is dark but the top row, as the first line lies at 1.
        case Lines::Veil: return y >= 1;
        case Lines::Dots: return OnLine(x, rhythm, side) && OnLine(y, rhythm, side);
    }
    return false;
}

std::string ScreenPatternMismatch(const PatternCheck& check)
{
    const RECT client = ClientRectOnScreen(check.overlay);
    RECT area{};
    if (!IntersectRect(&area, &client, &check.area)) {
        char text[160];
        std::snprintf(text, sizeof text, "the area (%ld,%ld)-(%ld,%ld) lies outside the overlay (%ld,%ld)-(%ld,%ld)",
                      check.area.left, check.area.top, check.area.right, check.area.bottom, client.left, client.top,
                      client.right, client.bottom);
        return text;
    }
    const ScreenImage image = CaptureScreen(area);
    if (image.Empty()) return "the screen could not be captured";
    // Past the screen-sized canvas the window shows its see-through background.
    const SIZE canvas =
        check.canvas.cx > 0 ? check.canvas : SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const auto excluded = [&](int x, int y) {
        const POINT point{x, y};
        for (const RECT& rect : check.excluded)
            if (PtInRect(&rect, point)) return true;
        return false;
    };
    std::string best;
    // Each side gets its own count over the whole area, so a mixture of both sides does not pass.
    for (int side : {+1, -1}) {
        std::string report;
        int wrong = 0;
        int compared = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (excluded(x, y)) continue;
                ++compared;
                // The pattern counts from the client area's corner, while the capture and the
                // excluded rectangles use screen coordinates. With the client area at 500, screen
                // column 503 is canvas column 3.
                const int cx = x - client.left;
                const int cy = y - client.top;
                const bool dark = cx < canvas.cx && cy < canvas.cy && PatternDarkAt(check.mode, cx, cy, side);
                const std::uint32_t want = dark ? 0x000000 : Rgb(check.backdrop);
                const std::uint32_t got = image.At(x, y);
                if (got == want) continue;
                // Describes the first four differences only, but counts them all.
                if (wrong++ < 4) {
                    char text[80];
                    std::snprintf(text, sizeof text, " client (%d,%d) is %06X not %06X;", cx, cy, got, want);
                    report += text;
                }
            }
        // Without this, an area hidden completely would pass with no pixel compared.
        if (compared == 0) return "every pixel of the area is covered by another window";
        if (wrong == 0) return {};
        report += " " + std::to_string(wrong) + " of " + std::to_string(compared) + " pixels differ";
        // When both sides fail, the report for side +1 is the one returned.
        if (best.empty()) best = report;
        // One-pixel lines look the same for both sides, so a second pass would find the same
        // differences.
        if (!HasThickLines(check.mode)) break;
    }
    return best;
}

}  // namespace vornelle::e2e
