/*
 * Drives the pattern commands and the overlay and console ticks against fakes, with no real window
 * or timer. A selection goes through PatternContext to the view, the mode marks, the drawing
 * surface and the patternApplied flag, and the fakes log what arrives so that the order can be
 * checked. The opacity tests run in two steps: ArmOverlayState puts ProgramState into a pending
 * phase and starts the settle timer, then AlphaSettleTick turns that phase into an opacity and
 * settles. ProgramState carries the progress between calls, so the tests call a tick twice where
 * it must act only once.
 */
#include "core/program_state.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/fakes/fake_ports.h"
#include "core/fakes/fake_window.h"
#include "core/fakes/recording_surface.h"

namespace vornelle {
namespace {

using fakes::FakeAlpha;
using fakes::FakeScreen;
using fakes::FakeSlider;
using fakes::FakeTimers;
using fakes::FakeView;
using fakes::FakeWindow;
using fakes::OpKind;
using fakes::RecordingSurface;
using fakes::StyleOp;
using fakes::TimerEvent;
using fakes::WidthOp;

// Members are initialised in the order they are declared, and view and context are built from the
// ones above them, so the order here matters.
class PatternCommands : public ::testing::Test {
protected:
    ProgramState state;
    ModeChecks checks;
    RecordingSurface canvas{64, 48};
    FakeScreen screen{64, 48};
    FakeView view{canvas, state, checks};
    // The same fake fills both view slots, so whatever the code tells either of them lands in one
    // event list and its order can be compared.
    PatternContext context{state, checks, canvas, screen, view, view};
    FakeTimers timers;
};

// The one mode checked on the overlay's menu and the one on the console's.
ModeChecks Marked(ScanMode overlay, ScanMode console)
{
    ModeChecks checks;
    // The enumerator's value is the index into the marks, so a mode's number and its place in both
    // arrays have to stay in step.
    checks.overlay[static_cast<std::size_t>(overlay)] = true;
    checks.console[static_cast<std::size_t>(console)] = true;
    return checks;
}

// The view's events carry what the surface and state held when they arrived. At HideSplash no
// surface operation had been logged and patternApplied was still 0, so hiding comes before the
// drawing and the flag.
TEST_F(PatternCommands, OverlaySelectionMarksThenHidesSplashThenDrawsThenSetsTheFlag)
{
    SelectModeFromOverlay(context, ScanMode::GridX1);

    ASSERT_EQ(view.Names(), (std::vector<std::string>{"ModeMarksChanged", "HideSplash"}));
    EXPECT_EQ(view.events[0].checks, Marked(ScanMode::GridX1, ScanMode::GridX1));
    EXPECT_EQ(view.events[1].surfaceOps, 0u);
    EXPECT_EQ(view.events[1].patternApplied, 0);
    EXPECT_EQ(canvas.Ops()[0], StyleOp(PenStyle::Solid));
    EXPECT_EQ(canvas.Ops()[1], WidthOp(0));
    // On the 64 by 48 surface the grid takes every second row and every second column: 48 / 2 = 24
    // lines across and 64 / 2 = 32 lines down.
    EXPECT_EQ(canvas.Count(OpKind::Line), 24u + 32u);
    EXPECT_EQ(state.patternApplied, 1);
}

// The overlay selection first puts a known mark on both menus. The console selection must then
// move only the console's mark and leave the overlay's on HorizontalInterlacedX2.
TEST_F(PatternCommands, ConsoleSelectionMarksOnlyTheConsoleAndLeavesSplashAndFlag)
{
    SelectModeFromOverlay(context, ScanMode::HorizontalInterlacedX2);
    // The overlay selection left the flag at 1, so it is put back to 0; otherwise a console
    // selection that wrongly set it would go unnoticed.
    state.patternApplied = 0;
    view.events.clear();

    SelectModeFromConsole(context, ScanMode::VerticalDoubleX1);

    EXPECT_EQ(view.Names(), std::vector<std::string>{"ModeMarksChanged"});
    EXPECT_EQ(checks, Marked(ScanMode::HorizontalInterlacedX2, ScanMode::VerticalDoubleX1));
    EXPECT_EQ(state.patternApplied, 0);
}

TEST_F(PatternCommands, ConsoleSelectionDrawsWithItsOwnPenWhicheverSettingComesFirst)
{
    // Each console item may set the pen's style or width first; either way both come before the clear, and
    // the picture is the mode's own even after a mode with another pen (the dot matrix's dotted style, a
    // two-pixel width).
    for (int index = 0; index < ScanModeCount; ++index) {
        const auto mode = static_cast<ScanMode>(index);
        SCOPED_TRACE(std::string(CaptionOf(mode)));
        for (const ScanMode before : {ScanMode::CrtDots, ScanMode::HorizontalDoubleX2}) {
            RenderScanPattern(before, canvas, screen);
            canvas.ClearLog();
            SelectModeFromConsole(context, mode);
            ASSERT_GE(canvas.Ops().size(), 3u);
            // Different kinds here, together with the loop below allowing just style or width,
            // mean exactly one of each comes before the clear.
            EXPECT_NE(canvas.Ops()[0].kind, canvas.Ops()[1].kind);
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(canvas.Ops()[i].kind == OpKind::PenStyle || canvas.Ops()[i].kind == OpKind::PenWidth);
            EXPECT_EQ(canvas.Ops()[2].kind, OpKind::Clear);
            const std::vector<Colour> fromConsole = canvas.Pixels();

            // This surface never saw the earlier mode, so pixels or pen settings carried over from
            // it would show up as a difference.
            RecordingSurface fresh{64, 48};
            RenderScanPattern(mode, fresh, screen);
            EXPECT_EQ(fromConsole, fresh.Pixels());
        }
    }
}

// One overlay phase and size, and whether a default-mode tick is expected to draw there.
struct DefaultCase {
    OverlayState state;
    std::int32_t width;
    std::int32_t height;
    bool draws;
};

// Either dimension differing from 640x480 is enough: 641x480 and 640x479 both draw, and so does
// 480x640, whose area is the same. The phases other than Fresh use 800x600, a size that would draw
// if the phase were not checked.
TEST_F(PatternCommands, DefaultModeTickDrawsOnceTheFreshOverlayLeaves640x480)
{
    static constexpr DefaultCase cases[] = {
        {OverlayState::Fresh, 640, 480, false},         {OverlayState::Fresh, 641, 480, true},
        {OverlayState::Fresh, 640, 479, true},          {OverlayState::Fresh, 480, 640, true},
        {OverlayState::PendingAttach, 800, 600, false}, {OverlayState::PendingLock, 800, 600, false},
        {OverlayState::Settled, 800, 600, false},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.state) << " " << c.width << "x" << c.height);
        ProgramState fresh;
        fresh.overlayState = c.state;
        ModeChecks noChecks;
        RecordingSurface surface(64, 48);
        FakeView seen(surface, fresh, noChecks);
        PatternContext ctx{fresh, noChecks, surface, screen, seen, seen};
        FakeWindow overlay({0, 0, c.width, c.height});
        FakeTimers defaultTimer;
        defaultTimer.SetTimerPeriod(OverlayTimer::DefaultMode, TimerPeriodMs);

        DefaultModeTick(ctx, overlay, defaultTimer);

        EXPECT_EQ(fresh.patternApplied, c.draws ? 1 : 0);
        EXPECT_EQ(noChecks,
                  c.draws ? Marked(ScanMode::VerticalInterlacedX1, ScanMode::VerticalInterlacedX1) : ModeChecks{});
        EXPECT_EQ(seen.Names().size(), c.draws ? 2u : 0u);
        // The count follows the surface, not the overlay: 64 columns with a line on every second
        // one give 32, whatever size the overlay has.
        EXPECT_EQ(surface.Count(OpKind::Line), c.draws ? 32u : 0u);
        // A tick that draws also stops its own timer, which then reads as period 0. One that does
        // not draw leaves it running, so a later tick can still find a changed size.
        EXPECT_EQ(defaultTimer.Period(OverlayTimer::DefaultMode), c.draws ? 0 : TimerPeriodMs);
        // Past the Fresh phase the tick must give up before it asks for the window's rectangle.
        if (c.state != OverlayState::Fresh) {
            EXPECT_TRUE(overlay.reads.empty());
        }
    }
}

// A mode the user picked does not cancel the default. At 640x480 the first tick leaves GridX2
// marked; once the width is 700 the next tick overrides it on both menus.
TEST_F(PatternCommands, DefaultModeReplacesAModePickedBeforeTheFirstResize)
{
    FakeWindow overlay({0, 0, 640, 480});
    SelectModeFromOverlay(context, ScanMode::GridX2);
    DefaultModeTick(context, overlay, timers);
    EXPECT_EQ(checks, Marked(ScanMode::GridX2, ScanMode::GridX2));

    overlay.rect.width = 700;
    DefaultModeTick(context, overlay, timers);
    EXPECT_EQ(checks, Marked(ScanMode::VerticalInterlacedX1, ScanMode::VerticalInterlacedX1));
}

// Records what the state held when the timer was started, which shows the order of the arming.
class WatchingTimers final : public OverlayTimers {
public:
    explicit WatchingTimers(const ProgramState& state) : state_(state) {}
    std::vector<std::tuple<int, OverlayState>> seenAtStart;
    int stops = 0;

protected:
    // Runs inside the arming call, so it catches the state halfway through. The timer and period
    // arguments are ignored because the test reads the period from the base class.
    void StartTimer(OverlayTimer, int) override
    {
        seenAtStart.emplace_back(state_.attachTracking, state_.overlayState);
    }
    void StopTimer(OverlayTimer) override { ++stops; }

private:
    // A reference, not a copy, so StartTimer sees the values of that moment; the state has to
    // outlive this object.
    const ProgramState& state_;
};

// The phase is entered last: when the timer starts, tracking already has its new value while
// overlayState still reads Settled.
TEST(ArmOverlayState, SetsTrackingThenStartsTheSettleTimerThenEntersThePendingState)
{
    // The arming table as the user sees it: tracking, the settle timer's period, the pending phase,
    // and the opacity the next tick gives the overlay.
    static constexpr std::tuple<OverlayCommand, int, int, OverlayState, int> cases[] = {
        {OverlayCommand::SmartAttach, 1, 60, OverlayState::PendingAttach, 190},
        {OverlayCommand::LockCurrentWindow, 0, 60, OverlayState::PendingLock, 190},
        {OverlayCommand::LockFromAttach, 0, 60, OverlayState::PendingLock, 190},
        {OverlayCommand::ReturnFromAttach, 0, 60, OverlayState::PendingReturn, 255},
    };
    for (auto [command, tracking, period, pending, alpha] : cases) {
        SCOPED_TRACE(static_cast<int>(command));
        ProgramState state;
        // Starts from the opposite of the expected value, 0 for SmartAttach and 1 for the others,
        // so a command that never wrote the flag would fail.
        state.attachTracking = 1 - tracking;
        state.overlayState = OverlayState::Settled;
        WatchingTimers timers(state);

        ArmOverlayState(state, timers, command);

        // The vector holds a single entry, so this also checks that one command starts the timer
        // exactly once.
        EXPECT_EQ(timers.seenAtStart, (std::vector{std::tuple{tracking, OverlayState::Settled}}));
        EXPECT_EQ(state.attachTracking, tracking);
        EXPECT_EQ(state.overlayState, pending);
        EXPECT_EQ(timers.Period(OverlayTimer::AlphaSettle), period);

        FakeSlider slider;
        FakeAlpha overlay;
        AlphaSettleTick(state, timers, slider, overlay);
        EXPECT_EQ(overlay.applied, std::vector{alpha});
    }
}

// A second command during the wait replaces the pending phase, here PendingAttach by PendingLock,
// but does not restart the timer, so the wait already under way is not prolonged.
TEST(ArmOverlayState, LeavesARunningSettleTimerInItsPhase)
{
    ProgramState state;
    FakeTimers timers;
    ArmOverlayState(state, timers, OverlayCommand::SmartAttach);
    timers.events.clear();
    ArmOverlayState(state, timers, OverlayCommand::LockFromAttach);
    EXPECT_TRUE(timers.events.empty());
    EXPECT_EQ(state.overlayState, OverlayState::PendingLock);
}

// The second tick finds the state Settled and must add nothing to either log. The opacity goes
// through the slider: it is written there, read back, and then applied.
TEST(AlphaSettleTick, AppliesThePendingOpacityOnceAndSettles)
{
    static constexpr std::tuple<OverlayState, int> pending[] = {
        {OverlayState::PendingLock, 190},
        {OverlayState::PendingAttach, 190},
        {OverlayState::PendingReturn, 255},
    };
    for (auto [from, alpha] : pending) {
        SCOPED_TRACE(static_cast<int>(from));
        ProgramState state;
        FakeTimers timers;
        FakeSlider slider;
        FakeAlpha overlay;
        timers.SetTimerPeriod(OverlayTimer::AlphaSettle, TimerPeriodMs);
        state.overlayState = from;

        AlphaSettleTick(state, timers, slider, overlay);
        AlphaSettleTick(state, timers, slider, overlay);

        EXPECT_EQ(overlay.applied, std::vector{alpha});
        EXPECT_EQ(slider.log, (std::vector<std::string>{"write " + std::to_string(alpha), "read"}));
        EXPECT_EQ(state.overlayState, OverlayState::Settled);
        EXPECT_EQ(timers.Period(OverlayTimer::AlphaSettle), 0);
    }
}

// An idle tick does not even stop the timer, which keeps its period; stopping belongs to the tick
// that settles.
TEST(AlphaSettleTick, DoesNothingWhileFreshOrSettled)
{
    for (OverlayState idle : {OverlayState::Fresh, OverlayState::Settled}) {
        ProgramState state;
        state.overlayState = idle;
        FakeTimers timers;
        timers.SetTimerPeriod(OverlayTimer::AlphaSettle, TimerPeriodMs);
        FakeSlider slider;
        FakeAlpha overlay;
        AlphaSettleTick(state, timers, slider, overlay);
        EXPECT_TRUE(overlay.applied.empty());
        EXPECT_TRUE(slider.log.empty());
        EXPECT_EQ(state.overlayState, idle);
        EXPECT_EQ(timers.Period(OverlayTimer::AlphaSettle), TimerPeriodMs);
    }
}

// PendingReturn asks for 255, but the slider built with 150 gives back 150, and that is what the
// overlay gets. This keeps the slider and the real opacity in agreement.
TEST(AlphaSettleTick, AppliesWhatTheStoreHoldsAfterTheWrite)
{
    ProgramState state;
    state.overlayState = OverlayState::PendingReturn;
    FakeTimers timers;
    FakeSlider narrowSlider(150);
    FakeAlpha overlay;
    AlphaSettleTick(state, timers, narrowSlider, overlay);
    EXPECT_EQ(overlay.applied, std::vector{150});
}

// Commands do not queue up. Return after SmartAttach turns a pending 190 into 255, and a lock
// after Return turns 255 into 190, with one opacity applied by the one tick.
TEST(AlphaSettleTick, OnlyTheLastCommandBeforeATickCounts)
{
    using Commands = std::vector<OverlayCommand>;
    const std::tuple<Commands, int> cases[] = {
        {{OverlayCommand::SmartAttach, OverlayCommand::LockFromAttach}, 190},
        {{OverlayCommand::SmartAttach, OverlayCommand::ReturnFromAttach}, 255},
        {{OverlayCommand::ReturnFromAttach, OverlayCommand::LockCurrentWindow}, 190},
    };
    for (const auto& [commands, alpha] : cases) {
        ProgramState state;
        FakeTimers timers;
        FakeSlider slider;
        FakeAlpha overlay;
        for (OverlayCommand command : commands)
            ArmOverlayState(state, timers, command);
        AlphaSettleTick(state, timers, slider, overlay);
        EXPECT_EQ(overlay.applied, std::vector{alpha});
        EXPECT_EQ(state.overlayState, OverlayState::Settled);
    }
}

// The first tick overwrites the slider's 40 with 190, sets consoleStrengthInitDone and stops the
// timer. The second tick must leave both logs as they are.
TEST(ConsoleStrengthTick, SetsStrength190OnceEvenAfterTheUserMovedTheSlider)
{
    ProgramState state;
    fakes::FakeConsoleTimers timers;
    timers.SetTimerPeriod(ConsoleTimer::Strength, TimerPeriodMs);
    FakeSlider slider;
    slider.value = 40;
    FakeAlpha overlay;

    ConsoleStrengthTick(state, timers, slider, overlay);
    ConsoleStrengthTick(state, timers, slider, overlay);

    EXPECT_EQ(overlay.applied, std::vector{190});
    EXPECT_EQ(slider.log, (std::vector<std::string>{"write 190", "read"}));
    EXPECT_EQ(slider.value, 190);
    EXPECT_EQ(state.consoleStrengthInitDone, 1);
    EXPECT_EQ(timers.events.back(), (fakes::TimerEventOf<ConsoleTimer>{false, ConsoleTimer::Strength, 0}));
    EXPECT_EQ(timers.Period(ConsoleTimer::Strength), 0);
}

// A new state is not tracking, and then the tick does not even query the cursor. While tracking,
// the edges 100, 200, 400, 500 become a position and a size: 400 - 100 and 500 - 200 give 300 by
// 300.
TEST(AttachTick, FollowsThePointerOnlyWhileTracking)
{
    ProgramState state;
    FakeWindow overlay({10, 20, 30, 40});
    fakes::FakePointer pointer;
    pointer.cursor = Point{5, 5};
    pointer.rect = WindowRect{100, 200, 400, 500};

    AttachTick(state, overlay, pointer);
    EXPECT_EQ(pointer.cursorQueries, 0);
    EXPECT_TRUE(overlay.writes.empty());

    state.attachTracking = 1;
    AttachTick(state, overlay, pointer);
    EXPECT_EQ(overlay.rect, (OverlayRect{100, 200, 300, 300}));
}

}  // namespace
}  // namespace vornelle
