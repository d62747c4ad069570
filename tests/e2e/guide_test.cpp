// What the user guide tells a user to do, done as it says: the steps that bring back an overlay shrunk to nothing,
// and a minimised console under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/running_program.h"
#include "driver/wine.h"
#include "driver/unix_command.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

class Guide : public LockedVornelle {
protected:
    ::testing::AssertionResult OverlayAt(const RECT& want)
    {
        RECT got{};
        if (WaitUntil([&] { return got = WindowRectOf(Overlay()), EqualRect(&got, &want) != FALSE; }, 3s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the overlay is at " << Describe(got) << ", want " << Describe(want);
    }
};

TEST_F(Guide, AnOverlayShrunkToNothingComesBackByFullScreenAndTheFineTuneButtons)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    RunConsoleCommand(Id(CommandId::Windowed));
    ASSERT_TRUE(OverlayAt(RECT{0, 0, 0, 0})) << "非全屏化窗口 before any 全屏化窗口";

    RunConsoleCommand(Id(CommandId::FullScreen));
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(OverlayAt(RECT{0, 0, width, height}));
    ASSERT_NO_FATAL_FAILURE(ClickConsoleButton(L"20像素"));
    ASSERT_NO_FATAL_FAILURE(ClickConsoleButton(L"等比缩放"));
    ASSERT_NO_FATAL_FAILURE(ClickConsoleButton(L"向右移动"));
    EXPECT_TRUE(OverlayAt(RECT{40, 20, width, height - 20}));

    // As the guide warns: 非全屏化窗口 goes back to the point again.
    RunConsoleCommand(Id(CommandId::Windowed));
    EXPECT_TRUE(OverlayAt(RECT{0, 0, 0, 0}));
    EXPECT_TRUE(Program().Running());
}

TEST_F(Guide, UnderWineAltTabBringsBackTheMinimisedConsole)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "on Windows the minimised console is a caption bar at the lower left";
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    PressOnConsole('T', {VK_CONTROL});
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(Console()) != FALSE; }, 2s)) << "Ctrl+T did not minimise";
    // The window manager's key (openbox here; other desktops may list the console elsewhere), pressed at the X
    // server. Alt held and Tab pressed once more each time, as a user steps through the list until the console is
    // chosen: earlier tests may have left other windows in front of it.
    bool restored = false;
    std::string tabs;
    for (int presses = 1; presses <= 6 && !restored; ++presses) {
        tabs += " Tab";
        ASSERT_EQ(RunUnixCommand("xdotool keydown alt key" + tabs + " keyup alt"), 0) << "xdotool could not be run";
        restored = WaitUntil([&] { return IsIconic(Console()) == FALSE; }, 2s);
    }
    EXPECT_TRUE(restored) << "the console stays minimised";
}

}  // namespace
}  // namespace vornelle::e2e
