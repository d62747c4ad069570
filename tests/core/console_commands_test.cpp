/*
 * Runs the console's commands against fakes and checks the order of their effects as well as the
 * end state. One LoggingConsole plays the console, overlay and marks views and the drawing
 * surface, so what a command does through them lands in a single log in the order it happened.
 * Messages and renders are logged with the overlay's rectangle of that moment, which shows whether
 * they came before or after a move. The fake windows keep the rectangles and writes that are
 * compared afterwards.
 */
#include "core/console_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fakes/fake_ports.h"
#include "core/fakes/fake_window.h"
#include "core/fakes/recording_surface.h"

namespace vornelle {
namespace {

using fakes::FakeScreen;
using fakes::FakeWindow;
using fakes::OpKind;
using fakes::RecordingSurface;
using Log = std::vector<std::string>;

std::string Text(const OverlayRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// One log for the console's writes, the overlay's splash and the start of each render, each
// with the overlay's rectangle at that moment.
class LoggingConsole final : public ConsoleView, public OverlayView, public ModeMarksView, public PatternSurface {
public:
    LoggingConsole(Log& log, const FakeWindow& overlay) : log_(log), overlay_(overlay) {}

    // A command that checks another item is logged with "?", so the comparison of the log fails
    // instead of passing over it.
    void SetItemChecked(CommandId item, bool checked) override
    {
        const char* name = item == CommandId::FullScreen ? "fullscreen"
                           : item == CommandId::Windowed ? "windowed"
                                                         : "?";
        log_.push_back(std::string(checked ? "check " : "uncheck ") + name);
    }
    void SetConsoleShown(bool shown) override { log_.push_back(shown ? "show console" : "hide console"); }
    void SetConsoleEnabled(bool enabled) override { log_.push_back(enabled ? "enable console" : "disable console"); }
    void ShowMessage(const MessageText& message) override
    {
        // Only the caption and the place are compared; the body of the message is not.
        log_.push_back("message " + std::string(message.caption) + " at " + Text(overlay_.rect));
    }
    void HideSplash() override { log_.push_back("hide splash"); }
    void ModeMarksChanged() override { log_.push_back("marks"); }

    void SetPenStyle(PenStyle) override {}
    void SetPenWidth(int) override {}
    // A render clears once before it draws, so the clear stands for its start. Lines and points
    // are only counted, as CRT mode alone would add 120,000 entries.
    void ClearRect(int, int, int, int) override { log_.push_back("render at " + Text(overlay_.rect)); }
    void DrawLine(int, int, int, int) override { ++lines; }
    void DrawPoint(int, int, Colour) override { ++points; }
    int Width() const override { return 800; }
    int Height() const override { return 600; }

    int lines = 0;
    int points = 0;

private:
    Log& log_;
    const FakeWindow& overlay_;
};

class ConsoleCommandsTest : public ::testing::Test {
protected:
    // GoogleTest builds this fixture anew for each test. Members are built in the order written,
    // so each object exists before a later one takes a reference to it.
    ProgramState state;
    ModeChecks checks;
    FakeScreen screen{800, 600};
    FakeWindow overlay{OverlayRect{100, 50, 320, 240}, 800, 600};
    FakeWindow console{OverlayRect{170, 144, 460, 312}, 800, 600};
    Log log;
    LoggingConsole logging{log, overlay};
    PatternContext patterns{state, checks, logging, screen, logging, logging};
    ConsoleCommandContext context{patterns, overlay, console, logging};
};

TEST_F(ConsoleCommandsTest, FullScreenSavesTheRectangleAndWindowedRestoresIt)
{
    FullScreenCommand(context);
    EXPECT_EQ(log, (Log{"check fullscreen", "uncheck windowed"}));
    EXPECT_EQ(state.fullscreenRestoreRect, (OverlayRect{100, 50, 320, 240}));
    EXPECT_EQ(overlay.rect, (OverlayRect{0, 0, 800, 600}));

    // Without this the second comparison would also see the full-screen entries.
    log.clear();
    WindowedCommand(context);
    EXPECT_EQ(log, (Log{"uncheck fullscreen", "check windowed", "hide splash"}));
    EXPECT_EQ(overlay.rect, (OverlayRect{100, 50, 320, 240}));
}

TEST_F(ConsoleCommandsTest, WindowedBeforeAnyFullScreenTakesTheEmptyRectangle)
{
    // Nothing has been saved yet, and the command applies the default rectangle all the same.
    WindowedCommand(context);
    EXPECT_EQ(overlay.rect, (OverlayRect{0, 0, 0, 0}));
}

TEST_F(ConsoleCommandsTest, FullScreenTwiceKeepsTheOverlayFullScreen)
{
    FullScreenCommand(context);
    // The second call saves 0,0,800,600 over 100,50,320,240, so the windowed command has only the
    // full screen to go back to.
    FullScreenCommand(context);
    WindowedCommand(context);
    EXPECT_EQ(overlay.rect, (OverlayRect{0, 0, 800, 600}));
}

TEST_F(ConsoleCommandsTest, MinimiseTouchesOnlyTheConsole)
{
    MinimiseConsole(context);
    EXPECT_EQ(console.placement, WindowPlacement::Minimised);
    EXPECT_TRUE(overlay.writes.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(ConsoleCommandsTest, VeilMarksOnlyItselfAndDarkensEveryRowButTheFirst)
{
    // Both menus start with GridX1 marked. The marking writes to checks and logs nothing, so the
    // single "marks" entry below is the command's own.
    MarkModeOnBothMenus(checks, ScanMode::GridX1);
    BrightnessVeilCommand(context);
    EXPECT_EQ(log, (Log{"marks", "hide splash", "render at 100,50,320,240"}));
    EXPECT_EQ(logging.lines, 600);
    EXPECT_TRUE(checks.console[ModeIndex(ScanMode::BrightnessVeil)]);
    EXPECT_FALSE(checks.console[ModeIndex(ScanMode::GridX1)]);
    EXPECT_TRUE(checks.overlay[ModeIndex(ScanMode::GridX1)]);
}

TEST_F(ConsoleCommandsTest, CrtModeDrawsFullScreenWithTheConsoleAwayThenPutsBothBack)
{
    // This differs from the overlay's own rectangle, so the test can tell that the earlier saved
    // value is back in place when the mode ends.
    state.fullscreenRestoreRect = OverlayRect{1, 2, 3, 4};
    EnterCrtMode(context);
    EXPECT_EQ(log, (Log{"message 提示 at 100,50,320,240", "hide console", "disable console", "check fullscreen",
                        "uncheck windowed", "hide splash", "marks", "render at 0,0,800,600",
                        "message 信息： at 100,50,320,240", "show console", "enable console"}));
    // Half the width times half the height of the surface: 120,000 points.
    EXPECT_EQ(logging.points, 400 * 300);
    EXPECT_EQ(overlay.rect, (OverlayRect{100, 50, 320, 240}));
    EXPECT_EQ(state.fullscreenRestoreRect, (OverlayRect{1, 2, 3, 4}));
    EXPECT_TRUE(checks.console[ModeIndex(ScanMode::CrtDots)]);
    // The console's minimise was only recorded while hidden; it ends shown normally.
    ASSERT_GE(console.writes.size(), 2u);
    EXPECT_EQ(console.writes.front().value, static_cast<int>(WindowPlacement::Minimised));
    EXPECT_EQ(console.placement, WindowPlacement::Normal);
}

}  // namespace
}  // namespace vornelle
