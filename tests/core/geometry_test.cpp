/*
 * Checks how changes to a window's rectangle are carried out: fine tuning, capture and restore,
 * entering and leaving full screen, centring, and following the window under the cursor. The fake
 * window logs each write with the rectangle it leaves behind, so the tests can pin the order of
 * writes and the states in between as well as the end. ProgramState links separate calls: it keeps
 * the rectangle saved on entering full screen for the later leave, and the last rectangle found
 * under the cursor for the next tick.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/fakes/fake_ports.h"
#include "core/fakes/fake_window.h"

namespace vornelle {
namespace {

using fakes::FakePointer;
using fakes::FakeScreen;
using fakes::FakeWindow;
using fakes::Field;
using fakes::GeometryWrite;

using Writes = std::vector<GeometryWrite>;

// Joins the log into one string, so a missing, extra or swapped write changes the text and a
// failure prints the whole sequence. An empty log gives an empty string.
std::string Describe(const Writes& writes)
{
    std::string text;
    for (const GeometryWrite& w : writes)
        text += ToString(w) + "; ";
    return text;
}

// Variadic because the preprocessor splits a braced list at its commas; __VA_ARGS__ puts the
// pieces together again. A complete Writes can be passed as well, as the fine-tune table does.
#define EXPECT_WRITES(window, ...) EXPECT_EQ(Describe((window).writes), Describe(Writes{__VA_ARGS__}))

// One row: the operation and the complete log it must produce, in order.
struct FineTuneCase {
    FineTuneOp op;
    Writes writes;
};

// Every operation on (100, 100, 200, 150) with step 10, each write with the rectangle after it.
TEST(ApplyFineTune, WritesEachFieldInItsOrderThroughIntermediateRectangles)
{
    // The "all" operations, StretchWidth and StretchHeight change a size by twice the step and
    // shift the origin by one step, which keeps the centre: 100 + 200 / 2 = 200 before StretchAll
    // and 90 + 220 / 2 = 200 after it. One-sided operations keep the opposite edge: StretchLeft
    // goes from 100 + 200 to 90 + 210, both 300. StretchAll writes the origin first, StretchWidth
    // the size first.
    const FineTuneCase cases[] = {
        {FineTuneOp::MoveLeft, {{Field::Left, 90, {90, 100, 200, 150}}}},
        {FineTuneOp::MoveRight, {{Field::Left, 110, {110, 100, 200, 150}}}},
        {FineTuneOp::MoveUp, {{Field::Top, 90, {100, 90, 200, 150}}}},
        {FineTuneOp::MoveDown, {{Field::Top, 110, {100, 110, 200, 150}}}},
        {FineTuneOp::StretchAll,
         {{Field::Left, 90, {90, 100, 200, 150}},
          {Field::Top, 90, {90, 90, 200, 150}},
          {Field::Width, 220, {90, 90, 220, 150}},
          {Field::Height, 170, {90, 90, 220, 170}}}},
        {FineTuneOp::ShrinkAll,
         {{Field::Left, 110, {110, 100, 200, 150}},
          {Field::Top, 110, {110, 110, 200, 150}},
          {Field::Width, 180, {110, 110, 180, 150}},
          {Field::Height, 130, {110, 110, 180, 130}}}},
        {FineTuneOp::StretchWidth, {{Field::Width, 220, {100, 100, 220, 150}}, {Field::Left, 90, {90, 100, 220, 150}}}},
        {FineTuneOp::ShrinkWidth,
         {{Field::Width, 180, {100, 100, 180, 150}}, {Field::Left, 110, {110, 100, 180, 150}}}},
        {FineTuneOp::StretchHeight,
         {{Field::Height, 170, {100, 100, 200, 170}}, {Field::Top, 90, {100, 90, 200, 170}}}},
        {FineTuneOp::ShrinkHeight,
         {{Field::Height, 130, {100, 100, 200, 130}}, {Field::Top, 110, {100, 110, 200, 130}}}},
        {FineTuneOp::StretchTop, {{Field::Top, 90, {100, 90, 200, 150}}, {Field::Height, 160, {100, 90, 200, 160}}}},
        {FineTuneOp::ShrinkTop, {{Field::Top, 110, {100, 110, 200, 150}}, {Field::Height, 140, {100, 110, 200, 140}}}},
        {FineTuneOp::StretchBottom, {{Field::Height, 160, {100, 100, 200, 160}}}},
        {FineTuneOp::ShrinkBottom, {{Field::Height, 140, {100, 100, 200, 140}}}},
        {FineTuneOp::StretchLeft, {{Field::Left, 90, {90, 100, 200, 150}}, {Field::Width, 210, {90, 100, 210, 150}}}},
        {FineTuneOp::ShrinkLeft, {{Field::Left, 110, {110, 100, 200, 150}}, {Field::Width, 190, {110, 100, 190, 150}}}},
        {FineTuneOp::StretchRight, {{Field::Width, 210, {100, 100, 210, 150}}}},
        {FineTuneOp::ShrinkRight, {{Field::Width, 190, {100, 100, 190, 150}}}},
    };
    // Ties the table to the number of operations, so raising FineTuneOpCount without adding a row
    // stops the test here.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(FineTuneOpCount));
    for (const FineTuneCase& c : cases) {
        SCOPED_TRACE(std::string(FineTuneRowOf(c.op).caption));
        // A new window for each row, so every log starts empty and every operation starts from the
        // same rectangle.
        FakeWindow window({100, 100, 200, 150});
        ApplyFineTune(window, c.op, 10);
        EXPECT_WRITES(window, c.writes);
    }
}

// Only the end rectangle is compared here; step varies per row because some limits are reached
// only with a given distance.
struct LimitCase {
    const char* name;
    FineTuneOp op;
    OverlayRect before;
    int step;
    OverlayRect after;
};

TEST(ApplyFineTune, LimitsEveryWriteAndNeverWraps)
{
    // Positions stay within -32627 to 32627 and sizes within 0 to 32627. Shrinking width 3 by 2 on
    // both sides gives 3 - 4 = -1, limited to 0. Each field is limited on its own: at width 0
    // ShrinkLeft still moves left from 50 to 55. The INT_MAX and INT_MIN rows would overflow int
    // if the step were added before limiting in 32 bits.
    static constexpr LimitCase cases[] = {
        {"shrink 3x3 by 2", FineTuneOp::ShrinkAll, {0, 0, 3, 3}, 2, {2, 2, 0, 0}},
        {"shrink left at width 0", FineTuneOp::ShrinkLeft, {50, 0, 0, 10}, 5, {55, 0, 0, 10}},
        {"stretch right at the limit", FineTuneOp::StretchRight, {0, 0, 32627, 10}, 20, {0, 0, 32627, 10}},
        {"stretch all at the limit", FineTuneOp::StretchAll, {0, 0, 32627, 32627}, 20, {-20, -20, 32627, 32627}},
        {"move left at the limit", FineTuneOp::MoveLeft, {-32627, 0, 10, 10}, 20, {-32627, 0, 10, 10}},
        {"move down at the limit", FineTuneOp::MoveDown, {0, 32620, 10, 10}, 20, {0, 32627, 10, 10}},
        {"reported size beyond 32 bits", FineTuneOp::StretchWidth, {0, 0, INT_MAX, 10}, 20, {-20, 0, 32627, 10}},
        {"reported left beyond 32 bits", FineTuneOp::MoveLeft, {INT_MIN, 0, 10, 10}, 20, {-32627, 0, 10, 10}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window(c.before);
        ApplyFineTune(window, c.op, c.step);
        EXPECT_EQ(window.rect, c.after);
    }
}

TEST(ApplyFineTune, ShrinkAllOnATinyOverlayPassesThroughTheLimitedWidth)
{
    FakeWindow window({0, 0, 3, 3});
    ApplyFineTune(window, FineTuneOp::ShrinkAll, 2);
    // The logged width value is 0, not 3 - 4 = -1, so the limit applies to the value handed to the
    // window and not just to the final rectangle.
    EXPECT_WRITES(window, {Field::Left, 2, {2, 0, 3, 3}}, {Field::Top, 2, {2, 2, 3, 3}},
                  {Field::Width, 0, {2, 2, 0, 3}}, {Field::Height, 0, {2, 2, 0, 0}});
}

TEST(OverlayRect, CaptureReadsAndRestoreWritesLeftTopWidthHeight)
{
    FakeWindow window({1, 2, 3, 4});
    EXPECT_EQ(CaptureOverlayRect(window), (OverlayRect{1, 2, 3, 4}));
    // The read order is part of the expectation, not just the values.
    EXPECT_EQ(window.reads, (std::vector{Field::Left, Field::Top, Field::Width, Field::Height}));

    // A negative left is a valid position and passes unchanged, while width -7 becomes 0 and
    // height 40000 becomes 32627.
    RestoreOverlayRect(window, {-5, 6, -7, 40000});
    EXPECT_WRITES(window, {Field::Left, -5, {-5, 2, 3, 4}}, {Field::Top, 6, {-5, 6, 3, 4}},
                  {Field::Width, 0, {-5, 6, 0, 4}}, {Field::Height, 32627, {-5, 6, 0, 32627}});
}

TEST(FullScreen, EnterSavesTheRectangleAndCoversTheScreenTopFirst)
{
    ProgramState state;
    FakeWindow overlay({0, 0, 0, 0});
    FakeScreen screen(1920, 1080);
    EnterFullScreen(state, overlay, screen);

    EXPECT_EQ(state.fullscreenRestoreRect, (OverlayRect{0, 0, 0, 0}));
    // Placement comes first and leaves the rectangle as it was. Top and left are written even
    // though they already hold 0, so the sequence does not depend on where the overlay stood.
    EXPECT_WRITES(overlay, {Field::Placement, 0, {0, 0, 0, 0}}, {Field::Top, 0, {0, 0, 0, 0}},
                  {Field::Left, 0, {0, 0, 0, 0}}, {Field::Width, 1920, {0, 0, 1920, 0}},
                  {Field::Height, 1080, {0, 0, 1920, 1080}});
}

TEST(FullScreen, LeaveCentresThenRestoresTheRectangleSavedBeforeFineTuning)
{
    ProgramState state;
    FakeWindow overlay({300, 200, 640, 480});
    FakeScreen screen(1920, 1080);
    EnterFullScreen(state, overlay, screen);
    // Changes the covering rectangle from (0, 0, 1920, 1080) to (20, 20, 1880, 1040). The
    // rectangle saved on entering must not follow.
    ApplyFineTune(overlay, FineTuneOp::ShrinkAll, 20);
    // Drops the writes of entering and fine tuning, so that only those of leaving are compared.
    overlay.writes.clear();

    LeaveFullScreen(state, overlay);

    // The centring leaves no trace in the first write: (1920 - 1880) / 2 and (1080 - 1040) / 2 are
    // both 20, where the overlay already stands.
    EXPECT_WRITES(overlay, {Field::Placement, 1, {20, 20, 1880, 1040}}, {Field::Left, 300, {300, 20, 1880, 1040}},
                  {Field::Top, 200, {300, 200, 1880, 1040}}, {Field::Width, 640, {300, 200, 640, 1040}},
                  {Field::Height, 480, {300, 200, 640, 480}});
    // Leaving does not use up the saved rectangle, so a second leave without an enter ends at the
    // same place.
    LeaveFullScreen(state, overlay);
    EXPECT_EQ(overlay.rect, (OverlayRect{300, 200, 640, 480}));
}

TEST(FullScreen, LeaveBeforeAnyEnterEndsAtTheZeroRectangle)
{
    ProgramState state;
    // The extra arguments give the fake the screen size it centres on: (1920 - 640) / 2 = 640 and
    // (1080 - 480) / 2 = 300, the origin seen after the placement write.
    FakeWindow overlay({10, 10, 640, 480}, 1920, 1080);
    LeaveFullScreen(state, overlay);
    EXPECT_WRITES(overlay, {Field::Placement, 1, {640, 300, 640, 480}}, {Field::Left, 0, {0, 300, 640, 480}},
                  {Field::Top, 0, {0, 0, 640, 480}}, {Field::Width, 0, {0, 0, 0, 480}},
                  {Field::Height, 0, {0, 0, 0, 0}});
}

TEST(FullScreen, EnteringTwiceSavesTheFullScreenRectangle)
{
    ProgramState state;
    FakeWindow overlay({300, 200, 640, 480});
    FakeScreen screen(1920, 1080);
    EnterFullScreen(state, overlay, screen);
    // The second enter saves what the first one produced, so (300, 200, 640, 480) is lost and
    // leaving ends on the covering rectangle.
    EnterFullScreen(state, overlay, screen);
    LeaveFullScreen(state, overlay);
    EXPECT_EQ(overlay.rect, (OverlayRect{0, 0, 1920, 1080}));
}

TEST(CentredOrigin, TruncatesTowardZero)
{
    // (1919 - 2000) / 2 is -81 / 2, which truncates to -40; rounding down would give -41.
    // Vertically 599 / 2 gives 299.
    EXPECT_EQ(CentredOrigin(1919, 1080, 2000, 481), (Point{-40, 299}));
    EXPECT_EQ(CentredOrigin(1920, 1080, 640, 480), (Point{640, 300}));
}

// GoogleTest builds a new fixture for each test, so neither the last rectangle found nor the logs
// carry over. The pointer starts without a cursor position or window rectangle, which makes both
// queries fail until a test sets them.
class FollowWindow : public ::testing::Test {
protected:
    ProgramState state;
    FakeWindow overlay{{10, 20, 30, 40}};
    FakePointer pointer;

    void SetUp() override { state.attachTracking = 1; }
};

TEST_F(FollowWindow, TakesTheOuterRectangleWidthHeightLeftTop)
{
    pointer.cursor = Point{200, 150};
    pointer.rect = WindowRect{200, 150, 1000, 750};
    FollowWindowUnderCursor(state, overlay, pointer);

    // The inner parentheses keep the comma in Point{200, 150} from splitting the macro's
    // arguments.
    EXPECT_EQ(pointer.pointsAsked, std::vector{(Point{200, 150})});
    EXPECT_EQ(pointer.windowsAsked, std::vector<WindowId>{pointer.windowUnderCursor});
    EXPECT_EQ(state.cursorWindowRect, (WindowRect{200, 150, 1000, 750}));
    // The found rectangle holds edges, so the width is 1000 - 200 = 800 and the height 750 - 150 =
    // 600. Size goes before position here, unlike in RestoreOverlayRect.
    EXPECT_WRITES(overlay, {Field::Width, 800, {10, 20, 800, 40}}, {Field::Height, 600, {10, 20, 800, 600}},
                  {Field::Left, 200, {200, 20, 800, 600}}, {Field::Top, 150, {200, 150, 800, 600}});

    // Every tick writes again, also when nothing changed.
    FollowWindowUnderCursor(state, overlay, pointer);
    EXPECT_EQ(overlay.writes.size(), 8u);
}

TEST_F(FollowWindow, DoesNothingWhenNotTracking)
{
    state.attachTracking = 0;
    FollowWindowUnderCursor(state, overlay, pointer);
    // With tracking off the function must return before its first query, not merely skip the
    // writes.
    EXPECT_EQ(pointer.cursorQueries, 0);
    EXPECT_TRUE(overlay.reads.empty());
    EXPECT_TRUE(overlay.writes.empty());
}

TEST_F(FollowWindow, FailedCursorQueryAsksAtTheOrigin)
{
    // The cursor stays unset, so its query fails; the lookup still goes ahead, at (0, 0).
    pointer.rect = WindowRect{1, 2, 3, 4};
    FollowWindowUnderCursor(state, overlay, pointer);
    EXPECT_EQ(pointer.pointsAsked, std::vector{(Point{0, 0})});
}

TEST_F(FollowWindow, FailedRectangleQueryKeepsTheLastRectangleFound)
{
    pointer.cursor = Point{5, 5};
    FollowWindowUnderCursor(state, overlay, pointer);
    // No rectangle was ever found, so the initial zeros of the state are written.
    EXPECT_EQ(overlay.rect, (OverlayRect{0, 0, 0, 0}));

    pointer.rect = WindowRect{100, 100, 300, 200};
    FollowWindowUnderCursor(state, overlay, pointer);
    pointer.rect.reset();
    // Moves the overlay away, so the final comparison can only pass if the failed query still
    // leads to writes from the remembered rectangle.
    overlay.rect = {1, 1, 1, 1};
    FollowWindowUnderCursor(state, overlay, pointer);
    EXPECT_EQ(overlay.rect, (OverlayRect{100, 100, 200, 100}));
}

TEST_F(FollowWindow, HugeRectangleIsLimitedWithoutOverflow)
{
    // The width INT_MAX - INT_MIN is 4294967295, too large for a 32-bit int, so the subtraction
    // needs a wider type before the limit brings it to 32627.
    pointer.rect = WindowRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    FollowWindowUnderCursor(state, overlay, pointer);
    EXPECT_EQ(overlay.rect, (OverlayRect{-32627, -32627, 32627, 32627}));
}

}  // namespace
}  // namespace vornelle
