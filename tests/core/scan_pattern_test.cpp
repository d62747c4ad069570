/*
 * Runs RenderScanPattern against a recording surface and a fake screen, then compares the logged
 * operations or the resulting pixels. A render sets the pen's style and width, clears the surface,
 * draws lines or points at multiples of the mode's spacing and finishes the surface once. Line
 * counts and lengths come from the screen but the cleared area from the surface, so some tests
 * give the two different sizes. The last two tests cover ModeChecks, the marks on the overlay's
 * and the console's menus, and need neither fake.
 */
#include "core/scan_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/fakes/fake_ports.h"
#include "core/fakes/recording_surface.h"

namespace vornelle {
namespace {

using fakes::ClearOp;
using fakes::FakeScreen;
using fakes::LineOp;
using fakes::OpKind;
using fakes::PointOp;
using fakes::RecordingSurface;
using fakes::StyleOp;
using fakes::WidthOp;

TEST(RenderScanPattern, HorizontalInterlacedX1DrawsEveryLineOnFullHdScreen)
{
    RecordingSurface surface(1920, 1080);
    FakeScreen screen(1920, 1080);
    RenderScanPattern(ScanMode::HorizontalInterlacedX1, surface, screen);

    // Comparing whole vectors fixes the order as well. The last line, at y = 1080, is still issued
    // although the surface's rows end at 1079.
    std::vector<fakes::SurfaceOp> expected{StyleOp(PenStyle::Solid), WidthOp(0), ClearOp(0, 0, 1920, 1080)};
    for (int y = 2; y <= 1080; y += 2)
        expected.push_back(LineOp(0, y, 1920, y));
    EXPECT_EQ(surface.Ops(), expected);
    EXPECT_EQ(surface.Count(OpKind::Line), 540u);
    // The count is read once, each line's length afresh.
    EXPECT_EQ(screen.heightReads, 1);
    EXPECT_EQ(screen.widthReads, 540);
}

// One line mode on one screen size, with the pen width and spacing it must use. The rows and
// columns are the screen size divided by the spacing, rounded down: 1366 / 3 gives 455 columns for
// GridX2. Zero means the mode draws nothing in that direction.
struct LineCase {
    ScanMode mode;
    int screenWidth;
    int screenHeight;
    int penWidth;
    int spacing;
    std::size_t rows;
    std::size_t columns;
};

TEST(RenderScanPattern, LineModesDrawRowsThenColumnsAtMultiplesOfTheSpacing)
{
    static constexpr LineCase cases[] = {
        {ScanMode::GridX2, 1366, 768, 0, 3, 256, 455},
        {ScanMode::VerticalDoubleX2, 1024, 768, 2, 4, 0, 256},
        {ScanMode::BrightnessVeil, 800, 600, 0, 1, 600, 0},
        {ScanMode::GridX1, 1920, 1080, 0, 2, 540, 960},
        {ScanMode::HorizontalInterlacedX2, 1920, 1080, 2, 3, 360, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::string(CaptionOf(c.mode)));
        RecordingSurface surface(c.screenWidth, c.screenHeight);
        FakeScreen screen(c.screenWidth, c.screenHeight);
        RenderScanPattern(c.mode, surface, screen);

        const auto& ops = surface.Ops();
        // Fatal, because the loops below index ops up to this size and would read past the end of
        // a shorter log.
        ASSERT_EQ(ops.size(), 3 + c.rows + c.columns);
        EXPECT_EQ(ops[0], StyleOp(PenStyle::Solid));
        EXPECT_EQ(ops[1], WidthOp(c.penWidth));
        EXPECT_EQ(ops[2], ClearOp(0, 0, c.screenWidth, c.screenHeight));
        const int s = c.spacing;
        for (std::size_t i = 0; i < c.rows; ++i) {
            const int y = s * static_cast<int>(i + 1);
            ASSERT_EQ(ops[3 + i], LineOp(0, y, c.screenWidth, y));
        }
        for (std::size_t i = 0; i < c.columns; ++i) {
            const int x = s * static_cast<int>(i + 1);
            ASSERT_EQ(ops[3 + c.rows + i], LineOp(x, 0, x, c.screenHeight));
        }
    }
}

// On a 12 x 12 screen.
TEST(RenderScanPattern, EachModeGivesItsRhythm)
{
    // The strings hold one character per pixel, '#' for drawn: first column 0 from the top, then
    // row 0 from the left. HorizontalInterlacedX2 has a spacing of 3 and a pen 2 wide, so the line
    // at 3 darkens 3 and 4, the next one 6 and 7, and the one at 12 falls outside.
    static constexpr std::tuple<ScanMode, const char*, const char*> cases[] = {
        {ScanMode::HorizontalInterlacedX1, "..#.#.#.#.#.", "............"},
        {ScanMode::HorizontalInterlacedX2, "...##.##.##.", "............"},
        {ScanMode::HorizontalDoubleX1, "...#..#..#..", "............"},
        {ScanMode::HorizontalDoubleX2, "....##..##..", "............"},
        {ScanMode::VerticalInterlacedX1, "............", "..#.#.#.#.#."},
        {ScanMode::VerticalInterlacedX2, "............", "...##.##.##."},
        {ScanMode::VerticalDoubleX1, "............", "...#..#..#.."},
        {ScanMode::VerticalDoubleX2, "............", "....##..##.."},
        {ScanMode::GridX1, "..#.#.#.#.#.", "..#.#.#.#.#."},
        {ScanMode::GridX2, "...#..#..#..", "...#..#..#.."},
        {ScanMode::BrightnessVeil, ".###########", "............"},
    };
    for (auto [mode, column0, row0] : cases) {
        SCOPED_TRACE(std::string(CaptionOf(mode)));
        RecordingSurface surface(12, 12, true);
        FakeScreen screen(12, 12);
        RenderScanPattern(mode, surface, screen);
        // No mode draws on column 0 or row 0, so each shows the other direction's rhythm alone.
        EXPECT_EQ(surface.Column(0, 12), column0);
        EXPECT_EQ(surface.Row(0, 12), row0);
        for (int y = 0; y < 12; ++y) {
            // A dark pixel in column 0 must belong to a line that reaches across the whole width.
            // For the vertical modes column 0 is blank, so nothing is checked here.
            if (column0[y] == '#') {
                EXPECT_EQ(surface.Row(y, 12), std::string(12, '#')) << "row " << y;
            }
        }
    }
}

TEST(RenderScanPattern, CrtDotsDrawsBlackPointsColumnByColumn)
{
    RecordingSurface surface(800, 600, true);
    FakeScreen screen(800, 600);
    RenderScanPattern(ScanMode::CrtDots, surface, screen);

    const auto& ops = surface.Ops();
    ASSERT_EQ(ops.size(), 3u + 400u * 300u);
    EXPECT_EQ(ops[0], StyleOp(PenStyle::Dotted));
    EXPECT_EQ(ops[1], WidthOp(0));
    EXPECT_EQ(ops[2], ClearOp(0, 0, 800, 600));
    std::size_t k = 3;
    for (int i = 1; i <= 400; ++i) {
        for (int j = 1; j <= 300; ++j)
            ASSERT_EQ(ops[k++], PointOp(2 * i, 2 * j, Black));
    }
    EXPECT_EQ(screen.widthReads, 1);
    EXPECT_EQ(screen.heightReads, 400);

    const auto dark =
        std::count_if(surface.Pixels().begin(), surface.Pixels().end(), [](Colour c) { return c != ColorKey; });
    EXPECT_EQ(dark, 399 * 299);  // x = 800 and y = 600 fall outside
    EXPECT_EQ(surface.Row(2, 8), "..#.#.#.");
    EXPECT_EQ(surface.Row(1, 8), "........");
}

TEST(RenderScanPattern, ScreenSizeIsReadAfreshWhereTheLoopsSayOnly)
{
    RecordingSurface surface(100, 100);

    FakeScreen rowsScreen(10, 6);
    // Successive width reads return these values in turn, so the line ends show which read each
    // line used. The height of 6 fixes the count at three lines.
    rowsScreen.widths = {10, 20, 30};
    RenderScanPattern(ScanMode::HorizontalInterlacedX1, surface, rowsScreen);
    EXPECT_EQ(surface.OpsOf(OpKind::Line),
              (std::vector{LineOp(0, 2, 10, 2), LineOp(0, 4, 20, 4), LineOp(0, 6, 30, 6)}));

    surface.ClearLog();
    FakeScreen columnsScreen(6, 10);
    columnsScreen.heights = {7, 8, 9};
    RenderScanPattern(ScanMode::VerticalInterlacedX1, surface, columnsScreen);
    EXPECT_EQ(surface.OpsOf(OpKind::Line), (std::vector{LineOp(2, 0, 2, 7), LineOp(4, 0, 4, 8), LineOp(6, 0, 6, 9)}));

    surface.ClearLog();
    FakeScreen dotsScreen(4, 0);
    // The width of 4 gives two columns. The first reads height 2 and gets 2 / 2 = 1 point, the
    // second reads 4 and gets 2 points.
    dotsScreen.heights = {2, 4};
    RenderScanPattern(ScanMode::CrtDots, surface, dotsScreen);
    EXPECT_EQ(surface.OpsOf(OpKind::Point),
              (std::vector{PointOp(2, 2, Black), PointOp(4, 2, Black), PointOp(4, 4, Black)}));
}

TEST(RenderScanPattern, ScreenSmallerThanTheSpacingOnlyClears)
{
    RecordingSurface surface(1920, 1080);
    FakeScreen screen(1920, 1);
    RenderScanPattern(ScanMode::HorizontalInterlacedX1, surface, screen);
    // 1 / 2 rounds down to no lines, but the pen and the clear still happen, and the clear covers
    // the surface's 1080 rows rather than the screen's single one.
    EXPECT_EQ(surface.Ops(), (std::vector{StyleOp(PenStyle::Solid), WidthOp(0), ClearOp(0, 0, 1920, 1080)}));
}

// The surface may hold back what it has drawn for a moment; the render must hand it over last.
TEST(RenderScanPattern, EveryRenderEndsByShowingWhatItDrew)
{
    for (int index = 0; index < ScanModeCount; ++index) {
        // The 1 x 1 screen covers renders with nothing to draw: a spacing above 1 gives no line or
        // point there.
        for (const auto& [width, height] : {std::pair{64, 48}, std::pair{1, 1}}) {
            RecordingSurface surface(64, 48);
            FakeScreen screen(width, height);
            RenderScanPattern(static_cast<ScanMode>(index), surface, screen);
            EXPECT_EQ(surface.finishes, 1) << index << " at " << width;
            EXPECT_EQ(surface.opsBeforeFinish, surface.Ops().size()) << index << " at " << width;
        }
    }
}

TEST(RenderScanPattern, ScreenLargerThanTheSurfaceCountsByTheScreenAndClearsTheSurface)
{
    RecordingSurface surface(100, 50, true);
    FakeScreen screen(1920, 1080);
    RenderScanPattern(ScanMode::HorizontalInterlacedX1, surface, screen);
    EXPECT_EQ(surface.Ops()[2], ClearOp(0, 0, 100, 50));
    EXPECT_EQ(surface.Count(OpKind::Line), 540u);
    EXPECT_EQ(surface.OpsOf(OpKind::Line).back(), LineOp(0, 1080, 1920, 1080));
    EXPECT_EQ(surface.Row(48, 100), std::string(100, '#'));
}

TEST(RenderScanPattern, WidthFirstOrderSetsTheSamePenTheOtherWayRound)
{
    RecordingSurface surface(8, 8);
    FakeScreen screen(8, 8);
    RenderScanPattern(ScanMode::CrtDots, surface, screen, PenOrder::WidthFirst);
    EXPECT_EQ(surface.Ops()[0], WidthOp(0));
    EXPECT_EQ(surface.Ops()[1], StyleOp(PenStyle::Dotted));
}

TEST(RenderScanPattern, LineModeAfterDotsLeavesNoDotAndRepeatsExactly)
{
    FakeScreen screen(12, 12);
    RecordingSurface once(12, 12, true);
    RenderScanPattern(ScanMode::VerticalDoubleX1, once, screen);

    // The dots fall on even columns such as x = 2, where VerticalDoubleX1 draws nothing. Without a
    // clear between the renders they would remain and the pixels would differ from those of the
    // single render.
    RecordingSurface afterDots(12, 12, true);
    RenderScanPattern(ScanMode::CrtDots, afterDots, screen);
    RenderScanPattern(ScanMode::VerticalDoubleX1, afterDots, screen);
    RenderScanPattern(ScanMode::VerticalDoubleX1, afterDots, screen);

    EXPECT_EQ(afterDots.Pixels(), once.Pixels());
    EXPECT_EQ(afterDots.OpsOf(OpKind::PenStyle).back(), StyleOp(PenStyle::Solid));
}

TEST(ModeChecks, BothMenusMarkTheTenModesAsRadioItemsAndKeepTheConsoleExtras)
{
    ModeChecks checks;
    MarkModeOnConsoleMenu(checks, ScanMode::BrightnessVeil);
    MarkModeOnBothMenus(checks, ScanMode::GridX2);
    MarkModeOnBothMenus(checks, ScanMode::HorizontalDoubleX1);

    ModeChecks expected;
    // HorizontalDoubleX1 is index 2 and replaces GridX2's mark at 9 on both menus.
    // BrightnessVeil's mark at 10 lies outside the ten shared modes, so the console keeps it.
    expected.overlay[2] = true;
    expected.console[2] = true;
    expected.console[10] = true;
    EXPECT_EQ(checks, expected);
}

TEST(ModeChecks, ConsoleMarkIsOneRadioGroupOfTwelveAndLeavesTheOverlay)
{
    ModeChecks checks;
    MarkModeOnBothMenus(checks, ScanMode::GridX1);
    MarkModeOnConsoleMenu(checks, ScanMode::CrtDots);
    MarkModeOnConsoleMenu(checks, ScanMode::VerticalInterlacedX2);

    ModeChecks expected;
    // GridX1 marks index 8 on both menus. CrtDots then moves the console's mark to 11 and
    // VerticalInterlacedX2 moves it to 5, while the overlay's stays at 8.
    expected.overlay[8] = true;
    expected.console[5] = true;
    EXPECT_EQ(checks, expected);
}

}  // namespace
}  // namespace vornelle
