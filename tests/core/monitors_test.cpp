// The overlay's monitor as the screen: which monitor is chosen, and what the commands that measure by
// the screen do on a monitor beside, left of or above the primary one.
#include "core/monitors.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>

#include "core/console_commands.h"
#include "core/fakes/fake_ports.h"
#include "core/fakes/fake_window.h"
#include "core/fakes/recording_surface.h"
#include "core/geometry.h"
#include "core/program_state.h"

namespace vornelle {
namespace {

using fakes::FakeWindow;
using fakes::Field;
using fakes::LineOp;
using fakes::OpKind;
using fakes::RecordingSurface;

// Keeps the given order, which carries meaning: results are indexes into this list, the first
// entry is the primary, and ties go to the earlier one.
MonitorList Layout(std::initializer_list<WindowRect> rects)
{
    MonitorList list;
    for (const WindowRect& rect : rects)
        list.Add(rect);
    return list;
}

// The primary first, then a larger one right of it (what Xinerama shows the tests).
const MonitorList SideBySide = Layout({{0, 0, 1280, 1024}, {1280, 0, 3200, 1080}});
// A primary with one monitor left of it and one above it: negative coordinates.
//
//        +-------------+
//        |   above     |  (0,-900)-(1600,0)
//  +-----+--+----------+---+
//  | left   |   primary    |  left (-1280,0)-(0,1024), primary (0,0)-(1920,1080)
//  +--------+--------------+
const MonitorList LeftAndAbove = Layout({{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}, {0, -900, 1600, 0}});

TEST(MonitorOf, TheLargestShareThenTheNearestThenTheEarlier)
{
    // Shares are areas. The window from 1000 to 1640 has 280 columns on the primary and 360 on the
    // second; from 960 to 1600 it has 320 on each, so the earlier wins. Across all three, the
    // upper monitor gets 630 * 600, the primary 630 * 10 and the left one 10 * 10. The window in
    // the gap is 600 from both the left and the upper monitor, again a tie. The point (1280, 0)
    // belongs to the second because a right edge is exclusive.
    static const std::tuple<const char*, MonitorList, WindowRect, int> cases[] = {
        {"wholly on the primary", SideBySide, {100, 100, 740, 580}, 0},
        {"wholly on the second", SideBySide, {2000, 100, 2640, 580}, 1},
        {"more on the second", SideBySide, {1000, 100, 1640, 580}, 1},
        {"more on the primary", SideBySide, {700, 100, 1340, 580}, 0},
        {"an equal share: the primary", SideBySide, {960, 100, 1600, 580}, 0},
        {"covering both", SideBySide, {-100, -100, 3300, 1200}, 1},
        {"on none, right of both", SideBySide, {4000, 100, 4640, 580}, 1},
        {"on none, below the primary only", SideBySide, {100, 1050, 740, 1530}, 0},
        {"on none, below the second", SideBySide, {2000, 1100, 2640, 1580}, 1},
        {"without area, inside the second", SideBySide, {2000, 500, 2000, 500}, 1},
        {"without area, at the second's first column", SideBySide, {1280, 0, 1280, 0}, 1},
        {"wholly left of the primary", LeftAndAbove, {-1000, 100, -360, 580}, 1},
        {"wholly above the primary", LeftAndAbove, {100, -800, 740, -320}, 2},
        {"across all three, most above", LeftAndAbove, {-10, -600, 630, 10}, 2},
        {"on none, far top left", LeftAndAbove, {-5000, -5000, -4000, -4000}, 1},
        {"on none, in the gap above the left one", LeftAndAbove, {-700, -700, -600, -600}, 1},
        {"moved to the limit of the geometry", LeftAndAbove, {-32627, 0, -32627, 0}, 1},
    };
    for (const auto& [what, monitors, window, want] : cases)
        EXPECT_EQ(MonitorOf(window, monitors), want) << what;
}

TEST(MonitorOf, NoMonitorAtAll)
{
    // -1 stands for no monitor, so the result must be checked before it is used as an index.
    EXPECT_EQ(MonitorOf({0, 0, 10, 10}, MonitorList{}), -1);
}

// The monitors, and a window that stands where the fake overlay's rectangle says, read at every call.
class FakeMonitors final : public MonitorQueries {
public:
    // Copies the monitors but only borrows the window, which must outlive this object. A null
    // window stands for an overlay that does not exist yet.
    FakeMonitors(const MonitorList& monitors, const FakeWindow* window) : monitors(monitors), window(window) {}

    std::optional<WindowRect> WindowArea() const override
    {
        if (!window) return std::nullopt;
        const OverlayRect& r = window->rect;
        // Turns position and size into edges, computed at each call so that a test can move the
        // overlay by assigning its rect.
        return WindowRect{r.left, r.top, r.left + r.width, r.top + r.height};
    }
    MonitorList Monitors() const override
    {
        // Counts calls from a const method, hence the mutable counter; the tests use it to see how
        // often the layout is asked for.
        ++queries;
        return monitors;
    }

    MonitorList monitors;
    const FakeWindow* window;
    mutable int queries = 0;
};

TEST(OverlayScreen, IsTheOverlaysMonitorAsItStandsAtEachRead)
{
    FakeWindow overlay({-1000, 100, 640, 480});
    FakeMonitors monitors(LeftAndAbove, &overlay);
    const OverlayScreen screen(monitors);
    // Sizes are differences of edges: 0 - (-1280) = 1280 wide, while the left edge itself stays
    // negative.
    EXPECT_EQ(std::tuple(screen.ScreenLeft(), screen.ScreenTop(), screen.ScreenWidth(), screen.ScreenHeight()),
              std::tuple(-1280, 0, 1280, 1024));
    EXPECT_EQ(screen.Monitor(), 1);

    overlay.rect = {300, -700, 640, 480};
    EXPECT_EQ(std::tuple(screen.ScreenLeft(), screen.ScreenTop(), screen.ScreenWidth(), screen.ScreenHeight()),
              std::tuple(0, -900, 1600, 900));
    // Four reads and one Monitor call before the move, four reads after it.
    EXPECT_EQ(monitors.queries, 9) << "every read asks again";

    // Before the overlay exists it is the primary.
    const FakeMonitors noWindow(LeftAndAbove, nullptr);
    // With no window there is nothing to measure shares by, so the first entry is taken.
    EXPECT_EQ(OverlayScreen(noWindow).Area(), (WindowRect{0, 0, 1920, 1080}));
    const FakeMonitors none(MonitorList{}, &overlay);
    // An empty list gives an empty rectangle instead of a failure, and index -1.
    EXPECT_EQ(OverlayScreen(none).Area(), WindowRect{});
    EXPECT_EQ(OverlayScreen(none).Monitor(), -1);
}

TEST(OverlayScreen, TheRendererCountsByTheOverlaysMonitorWithOneQueryPerLine)
{
    // On the second, larger monitor the lines reach its far edge, past the primary's width.
    FakeWindow overlay({1400, 50, 800, 600});
    FakeMonitors monitors(SideBySide, &overlay);
    const OverlayScreen screen(monitors);
    RecordingSurface canvas(1920, 1080);
    RenderScanPattern(ScanMode::HorizontalInterlacedX1, canvas, screen);

    const auto lines = canvas.OpsOf(OpKind::Line);
    // One line for every two of the 1080 rows, from 2 to 1080. The primary, 1024 high and 1280
    // wide, would give 512 shorter lines.
    ASSERT_EQ(lines.size(), 540u);
    EXPECT_EQ(lines.front(), LineOp(0, 2, 1920, 2));
    EXPECT_EQ(lines.back(), LineOp(0, 1080, 1920, 1080));
    EXPECT_EQ(monitors.queries, 1 + 540) << "the count once, each line's length afresh";

    // Left of the primary the monitor's own size counts, not its negative corner.
    overlay.rect = {-900, 200, 300, 300};
    canvas.ClearLog();
    // The temporary monitors and screen live until the end of this statement, long enough for the
    // whole rendering.
    RenderScanPattern(ScanMode::VerticalInterlacedX1, canvas, OverlayScreen(FakeMonitors(LeftAndAbove, &overlay)));
    const auto columns = canvas.OpsOf(OpKind::Line);
    // 1280 / 2 = 640 columns, each 1024 long. They run from 0 to 1280 on the canvas, although the
    // monitor spans -1280 to 0.
    ASSERT_EQ(columns.size(), 640u);
    EXPECT_EQ(columns.back(), LineOp(1280, 0, 1280, 1024));
}

TEST(OverlayScreen, FullScreenCoversAMonitorLeftOfOrAboveThePrimaryAndWindowedComesBack)
{
    // Each row holds the windowed rectangle and the one full screen must cover. The last window
    // starts at 2000, 80 to the right of the primary's edge, so it lies on no monitor and the
    // nearest one, the primary, is covered.
    static const std::tuple<OverlayRect, OverlayRect> cases[] = {
        {{-1000, 100, 640, 480}, {-1280, 0, 1280, 1024}},
        {{300, -700, 640, 480}, {0, -900, 1600, 900}},
        {{2000, 300, 640, 480}, {0, 0, 1920, 1080}},
    };
    for (const auto& [windowed, covered] : cases) {
        ProgramState state;
        FakeWindow overlay(windowed);
        const FakeMonitors monitors(LeftAndAbove, &overlay);
        const OverlayScreen screen(monitors);
        // The screen measures afresh at every read, so an area read halfway through the writes
        // would be that of an overlay already on the move.
        EnterFullScreen(state, overlay, screen);
        // Top first, as on the primary; the monitor is the one the overlay stood on before.
        ASSERT_EQ(overlay.writes.size(), 5u);
        EXPECT_EQ(overlay.writes[1].field, Field::Top);
        EXPECT_EQ(overlay.writes[1].value, covered.top);
        EXPECT_EQ(overlay.writes[2].field, Field::Left);
        EXPECT_EQ(overlay.writes[2].value, covered.left);
        EXPECT_EQ(overlay.rect, covered);
        LeaveFullScreen(state, overlay);
        EXPECT_EQ(overlay.rect, windowed);
    }
}

TEST(CentredOnScreen, CentresOnTheMonitorWhereverItLies)
{
    FakeWindow overlay({-1000, 100, 640, 480});
    const FakeMonitors monitors(LeftAndAbove, &overlay);
    const OverlayScreen screen(monitors);
    // The centred offset is added to the monitor's corner: (1280 - 460) / 2 = 410 from -1280, and
    // (1024 - 312) / 2 = 356 from 0.
    EXPECT_EQ(CentredOnScreen(screen, 460, 312), (Point{-1280 + 410, 356}));
    // On the upper monitor the horizontal offset is (1600 - 460) / 2 = 570, counted from left edge
    // 0.
    overlay.rect = {300, -700, 640, 480};
    // (900 - 901) / 2 truncates toward zero, as on the primary.
    EXPECT_EQ(CentredOnScreen(screen, 460, 901), (Point{570, -900}));
}

TEST(RedrawRenderedPattern, DrawsTheLastModeAgainAndNothingBeforeTheFirst)
{
    ProgramState state;
    ModeChecks checks;
    RecordingSurface canvas(200, 100);
    FakeWindow overlay({0, 0, 100, 100});
    const FakeMonitors monitors(SideBySide, &overlay);
    const OverlayScreen screen(monitors);
    fakes::FakeView view(canvas, state, checks);
    // The one fake view fills both view slots of the context, and it shares state and checks with
    // it, so what the commands change is visible to the test directly.
    PatternContext context{state, checks, canvas, screen, view, view};

    RedrawRenderedPattern(context);
    EXPECT_TRUE(canvas.Ops().empty()) << "nothing was drawn yet: the canvas stays clear";

    // Two different modes from the two menus, so the redraw has to remember the later one wherever
    // it was chosen.
    SelectModeFromOverlay(context, ScanMode::GridX2);
    // Without this the lines of the first mode would be counted among those of the second.
    canvas.ClearLog();
    SelectModeFromConsole(context, ScanMode::HorizontalDoubleX2);
    const std::vector<fakes::SurfaceOp> lastLines = canvas.OpsOf(OpKind::Line);
    // The count follows the monitor, not the canvas: 1024 rows give 256 lines, one for every four
    // rows, though the canvas is only 100 high.
    ASSERT_EQ(lastLines.size(), 256u);
    canvas.ClearLog();
    // A copy, so the marks from before the redraw can be compared with those after it.
    const ModeChecks marks = checks;
    RedrawRenderedPattern(context);
    // The redraw wipes the canvas once and then repeats the same lines, so redrawing does not pile
    // up patterns.
    EXPECT_EQ(canvas.Count(OpKind::Clear), 1u);
    EXPECT_EQ(canvas.OpsOf(OpKind::Line), lastLines);
    EXPECT_EQ(checks.console, marks.console) << "a redraw marks nothing";
    EXPECT_EQ(checks.overlay, marks.overlay);
}

}  // namespace
}  // namespace vornelle
