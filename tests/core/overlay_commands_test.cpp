/*
 * Runs the overlay commands against fakes and checks both the state they leave and the order of
 * their side effects. One logging object stands in for the overlay's controls and for the view of
 * the mode marks, so writes through both interfaces land in a single log that the tests compare.
 * It looks at the program state and the window while a command is still running, so an entry shows
 * what had already changed at that moment. Timers and drawing stay outside this log and are asked
 * of their own fakes afterwards.
 */
#include "core/overlay_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fakes/fake_ports.h"
#include "core/fakes/fake_window.h"
#include "core/fakes/recording_surface.h"

namespace vornelle {
namespace {

using fakes::FakeScreen;
using fakes::FakeTimers;
using fakes::FakeWindow;
using fakes::OpKind;
using fakes::RecordingSurface;
using Log = std::vector<std::string>;

// Logs each write of a command in one sequence, with what the state and the window held then.
class LoggingControls final : public OverlayControls, public ModeMarksView {
public:
    // Keeps references and copies nothing, so the log, the state and the window must outlive this
    // object.
    LoggingControls(Log& log, const ProgramState& state, const FakeWindow& window)
        : log_(log), state_(state), window_(window)
    {
    }

    void HideSplash() override { log_.push_back("hide splash"); }
    void ModeMarksChanged() override { log_.push_back("marks"); }
    void SetFrame(Frame frame) override
    {
        // Read at the moment of the call, so the entry tells whether the window had its new
        // rectangle before or after its frame changed.
        const OverlayRect& r = window_.rect;
        log_.push_back(std::string(frame == Frame::None ? "frame none" : "frame sizable") + " at " +
                       std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
                       std::to_string(r.height));
    }
    void SetMenuShown(OverlayMenu menu, bool shown) override
    {
        // The order must match the index that MenuIndex gives each menu, or the log names the
        // wrong one.
        static constexpr const char* names[] = {"start", "modes", "about", "hint"};
        log_.push_back(std::string(shown ? "show " : "hide ") + names[MenuIndex(menu)]);
    }
    void AddExtendedStyle(std::uint32_t bits) override { log_.push_back("style " + std::to_string(bits)); }
    void ShowMessage(const MessageText& message) override
    {
        // State and tracking are sampled while the message is shown. A command that armed the lock
        // only after the message would log other numbers here.
        log_.push_back("message " + std::string(message.text) + " state " +
                       std::to_string(static_cast<int>(state_.overlayState)) + " tracking " +
                       std::to_string(state_.attachTracking));
    }
    void OpenConsole() override { log_.push_back("console"); }

private:
    Log& log_;
    const ProgramState& state_;
    const FakeWindow& window_;
};

class OverlayCommandsTest : public ::testing::Test {
protected:
    // Declaration order is initialisation order: controls binds to log, state and window, patterns
    // binds to controls, and context comes last because it uses patterns.
    ProgramState state;
    ModeChecks checks;
    RecordingSurface canvas{64, 48};
    FakeScreen screen{64, 48};
    FakeWindow window{OverlayRect{100, 120, 640, 480}};
    FakeTimers timers;
    Log log;
    LoggingControls controls{log, state, window};
    // The same object fills both view slots, which is what puts "marks" in sequence with the other
    // writes.
    PatternContext patterns{state, checks, canvas, screen, controls, controls};
    OverlayCommandContext context{patterns, window, timers, controls};

    // Any line on the canvas counts as the default pattern, so a test that runs a second command
    // must clear the canvas log first.
    bool DefaultPatternDrawn() const { return !canvas.OpsOf(OpKind::Line).empty(); }
};

TEST_F(OverlayCommandsTest, SmartAttachSavesTheFramedRectangleAndDrawsTheDefaultOnlyWhenNoneWas)
{
    SmartAttach(context);
    EXPECT_EQ(state.attachRestoreRect, (OverlayRect{100, 120, 640, 480}));
    EXPECT_EQ(state.attachTracking, 1);
    EXPECT_EQ(state.overlayState, OverlayState::PendingAttach);
    EXPECT_EQ(timers.Period(OverlayTimer::AlphaSettle), TimerPeriodMs);
    // Drawing the default does not count as a picked pattern. The flag stays 0, so a later attach
    // draws the default again.
    EXPECT_EQ(state.patternApplied, 0);
    EXPECT_TRUE(checks.overlay[ModeIndex(DefaultMode)]);
    EXPECT_TRUE(checks.console[ModeIndex(DefaultMode)]);
    EXPECT_TRUE(DefaultPatternDrawn());
    EXPECT_EQ(log, (Log{"marks", "hide splash", "frame none at 100,120,640,480", "hide start", "hide modes",
                        "hide about", "show hint"}));

    // With a pattern already drawn from the menu, the attach leaves it.
    log.clear();
    // Stands for a pick from the menu. The canvas log is cleared too, since the lines of the first
    // attach are still in it.
    state.patternApplied = 1;
    canvas.ClearLog();
    SmartAttach(context);
    EXPECT_FALSE(DefaultPatternDrawn());
    // The frame change now comes first: the "marks" and "hide splash" entries that opened the
    // first log no longer precede it.
    EXPECT_EQ(log.front(), "frame none at 100,120,640,480");
}

TEST_F(OverlayCommandsTest, LockCurrentWindowArmsBeforeTheMessageAndStylesBeforeTheConsole)
{
    LockCurrentWindow(context);
    const std::string pending = std::to_string(static_cast<int>(OverlayState::PendingLock));
    // Comparing the whole log fixes the order: the pending state is already set when the message
    // appears, the style follows the message, and the console opens last.
    EXPECT_EQ(log,
              (Log{"marks", "hide start", "hide modes", "hide about", "hide splash", "frame none at 100,120,640,480",
                   "hide hint", "message " + std::string(LockConfirmation.text) + " state " + pending + " tracking 0",
                   "style " + std::to_string(LockExtendedStyle), "console"}));
    // The log check uses the constant on both sides and would pass with any value, so the number
    // itself is fixed here.
    EXPECT_EQ(LockExtendedStyle, 0x800A8u);
    EXPECT_TRUE(DefaultPatternDrawn());
    EXPECT_EQ(state.patternApplied, 0);
    EXPECT_EQ(timers.Period(OverlayTimer::AlphaSettle), TimerPeriodMs);
}

TEST_F(OverlayCommandsTest, LockFromAttachChangesTheLookBeforeItStopsTracking)
{
    // The attached state is set by hand instead of through SmartAttach, which keeps the canvas
    // empty for the last check.
    state.attachTracking = 1;
    state.overlayState = OverlayState::PendingAttach;
    LockFromAttach(context);
    const std::string pending = std::to_string(static_cast<int>(OverlayState::PendingLock));
    EXPECT_EQ(
        log, (Log{"hide splash", "frame none at 100,120,640,480", "hide start", "hide modes", "hide about", "hide hint",
                  "message " + std::string(LockConfirmation.text) + " state " + pending + " tracking 0",
                  "style " + std::to_string(LockExtendedStyle), "console"}));
    // No pattern was marked as applied, yet nothing is drawn: unlike LockCurrentWindow, this path
    // leaves the canvas as the attach left it.
    EXPECT_FALSE(DefaultPatternDrawn());
}

TEST_F(OverlayCommandsTest, ReturnRestoresTheRectangleWhileFramelessThenGivesTheFrameBack)
{
    SmartAttach(context);
    // Differs from the saved rectangle, so the frame entry below can show 100,120,640,480 only if
    // the rectangle was restored before the frame came back.
    window.rect = OverlayRect{5, 6, 300, 200};  // where the attach took it
    log.clear();
    ReturnFromAttach(context);
    EXPECT_EQ(state.overlayState, OverlayState::PendingReturn);
    EXPECT_EQ(state.attachTracking, 0);
    EXPECT_EQ(log, (Log{"hide splash", "frame sizable at 100,120,640,480", "show start", "show modes", "show about",
                        "hide hint"}));

    // Nothing was picked in between, so a second attach draws the default again.
    canvas.ClearLog();
    SmartAttach(context);
    EXPECT_TRUE(DefaultPatternDrawn());
}

}  // namespace
}  // namespace vornelle
