// While the console is open the overlay is disabled: an attempt to activate it, from another program or from the
// window system, ends in the window that waits for the user (the console, or a box over it).
#include <gtest/gtest.h>

#include <string>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/wine.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

class ConsoleModality : public LockedVornelle {
protected:
    // Another program in front first, so that a console that simply stayed in front proves nothing.
    void PutAnotherProgramInFront()
    {
        game_.emplace(DemoGameOptions{});
        ASSERT_TRUE(game_->Frame()) << "the demo game did not start";
        ASSERT_TRUE(BringToFront(game_->Frame())) << "the demo game could not be brought to the front";
    }

    // The overlay is activated as a task switcher does it. Under Wine the window manager may answer an attempt by
    // giving the focus back to the program in front, before the overlay ever saw it: then it is tried again.
    ::testing::AssertionResult ActivatingTheOverlayEndsIn(HWND expected)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            ActivateOverlay();
            if (WaitUntil([&] { return GetForegroundWindow() == expected; }, 1s)) return ::testing::AssertionSuccess();
        }
        const HWND now = GetForegroundWindow();
        wchar_t className[64] = L"";
        GetClassNameW(now, className, 64);
        return ::testing::AssertionFailure()
               << "the foreground window is "
               << (now == Overlay() ? std::string("the overlay")
                                    : win::Narrow(className) + " \"" + win::Narrow(WindowText(now)) + "\"");
    }

private:
    void ActivateOverlay() const
    {
        // Windows lets only the foreground thread hand the foreground on: the test borrows its input state.
        const DWORD front = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
        const bool attached = !RunningUnderWine() && front && AttachThreadInput(GetCurrentThreadId(), front, TRUE);
        SetForegroundWindow(Overlay());
        if (attached) AttachThreadInput(GetCurrentThreadId(), front, FALSE);
    }

    std::optional<DemoGame> game_;
};

TEST_F(ConsoleModality, ActivatingTheOverlayActivatesTheConsole)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    ASSERT_NO_FATAL_FAILURE(PutAnotherProgramInFront());
    EXPECT_TRUE(ActivatingTheOverlayEndsIn(Console()));
    EXPECT_FALSE(IsWindowEnabled(Overlay()));
    EXPECT_TRUE(Program().Running());
}

TEST_F(ConsoleModality, WithABoxOverTheConsoleTheBoxTakesTheActivation)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    RunConsoleCommand(Id(CommandId::ShowHelp));
    const HWND box = WaitForMessageBox(Program().ProcessId(), 10s);
    ASSERT_TRUE(box) << "帮助 showed no box";
    ASSERT_NO_FATAL_FAILURE(PutAnotherProgramInFront());
    EXPECT_TRUE(ActivatingTheOverlayEndsIn(box));
    EXPECT_TRUE(CloseMessageBox(box));
}

}  // namespace
}  // namespace vornelle::e2e
