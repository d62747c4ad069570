// The console's commands on the overlay, reached through a lock as a user reaches them: full screen and back, scan
// modes, the brightness veil, CRT dots, minimising the console and ending the program. The pattern is read back
// from the screen over the game beneath, so a pattern that is drawn but hidden behind the game fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/patterns.h"
#include "driver/wine.h"
#include "driver/x11_input.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

constexpr wchar_t FullScreenItem[] = L"全屏化窗口";
constexpr wchar_t WindowedItem[] = L"非全屏化窗口";

// The twelve pattern items of the console's 扫描模式 menu.
const wchar_t* const ModeItems[] = {L"横向隔行扫描x1", L"横向隔行扫描x2", L"横向双行扫描x1", L"横向双行扫描x2",
                                    L"竖向隔行扫描x1", L"竖向隔行扫描x2", L"竖向双行扫描x1", L"竖向双行扫描x2",
                                    L"标准网格扫描x1", L"标准网格扫描x2", L"非扫描亮度调节", L"开启CRT模式扫描"};

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

RECT FullScreen()
{
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

class ConsoleCommands : public LockedVornelle {
protected:
    ::testing::AssertionResult OverlayAt(const RECT& want, Milliseconds timeout = 3s)
    {
        RECT now{};
        if (WaitUntil([&] { return now = WindowRectOf(Overlay()), EqualRect(&now, &want) != 0; }, timeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the overlay is at " << Describe(now) << ", want " << Describe(want);
    }

    // The console's checked items among the given captions, exactly `want`.
    ::testing::AssertionResult Checked(const std::vector<std::wstring>& among, const std::vector<std::wstring>& want,
                                       Milliseconds timeout = 2s)
    {
        std::vector<std::wstring> got;
        WaitUntil(
            [&] {
                got.clear();
                const auto bar = ConsoleMenu();
                if (!bar) return false;
                for (const auto& caption : among)
                    if (IsChecked(*bar, caption)) got.push_back(caption);
                return got == want;
            },
            timeout, 30ms);
        if (got == want) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "checked:";
        for (const auto& caption : got)
            failure << " " << win::Narrow(caption);
        failure << "; want:";
        for (const auto& caption : want)
            failure << " " << win::Narrow(caption);
        return failure;
    }

    ::testing::AssertionResult PlacementChecked(const std::vector<std::wstring>& want)
    {
        return Checked({FullScreenItem, WindowedItem}, want);
    }

    ::testing::AssertionResult OnlyModeChecked(const std::wstring& mode)
    {
        return Checked(std::vector<std::wstring>(std::begin(ModeItems), std::end(ModeItems)), {mode});
    }
};

TEST_F(ConsoleCommands, WindowedBeforeAnyFullScreenTakesTheAllZeroRectangle)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    EXPECT_TRUE(PlacementChecked({})) << "neither placement is checked at first";
    PressOnConsole(VK_F11, {VK_SHIFT});
    EXPECT_TRUE(OverlayAt(RECT{0, 0, 0, 0}));
    EXPECT_TRUE(PlacementChecked({WindowedItem}));
    EXPECT_TRUE(Program().Running());
}

TEST_F(ConsoleCommands, FullScreenAndBackThenFullScreenTwiceStaysFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    const RECT locked = WindowRectOf(Overlay());

    PressOnConsole(VK_F12, {VK_SHIFT});
    EXPECT_TRUE(OverlayAt(FullScreen()));
    EXPECT_TRUE(PlacementChecked({FullScreenItem}));
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "the pattern covers the whole game";

    PressOnConsole(VK_F11, {VK_SHIFT});
    EXPECT_TRUE(OverlayAt(locked)) << "back to the rectangle saved by 全屏化窗口";
    EXPECT_TRUE(PlacementChecked({WindowedItem}));
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "the pattern shows where the overlay is back";

    // The second save overwrites the first with the full-screen rectangle.
    PressOnConsole(VK_F12, {VK_SHIFT});
    EXPECT_TRUE(OverlayAt(FullScreen()));
    PressOnConsole(VK_F12, {VK_SHIFT});
    PressOnConsole(VK_F11, {VK_SHIFT});
    // The marks change first within the command, and the probe is answered after it.
    EXPECT_TRUE(PlacementChecked({WindowedItem}));
    EXPECT_TRUE(OverlayAt(FullScreen(), 0ms)) << "full screen twice, then 非全屏化窗口";
}

TEST_F(ConsoleCommands, ConsoleModeAfterAnOverlayModeMovesTheConsoleMarksAndRedraws)
{
    ASSERT_TRUE(BringToFront(Overlay()));
    PressKey(VK_F1, {VK_CONTROL});  // 横向隔行扫描x1 from the overlay's menu
    ASSERT_TRUE(ScreenShows(ScanMode::HorizontalInterlacedX1));
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    EXPECT_TRUE(OnlyModeChecked(L"横向隔行扫描x1")) << "the overlay's pick shows on the console when it opens";
    EXPECT_TRUE(ScreenShows(ScanMode::HorizontalInterlacedX1)) << "the lock keeps a picked pattern";

    PressOnConsole(VK_F3, {VK_CONTROL});  // 横向双行扫描x1
    EXPECT_TRUE(OnlyModeChecked(L"横向双行扫描x1"));
    EXPECT_TRUE(ScreenShows(ScanMode::HorizontalDoubleX1));
    EXPECT_TRUE(PlacementChecked({})) << "a mode leaves the placement marks alone";
}

TEST_F(ConsoleCommands, EveryConsoleModeShowsOnTheScreenAlsoAfterARealClickIntoTheGame)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "once the lock's message is closed";

    // Through a drawn pixel, above the console: the game gets the click, and the overlay stays above it.
    const RECT client = ClientRectOnScreen(Overlay());
    const POINT drawn{client.left + 40, client.top + 21};
    ASSERT_TRUE(PatternDarkAt(ScanMode::VerticalInterlacedX1, 40, 21, 1));
    const RECT console = WindowRectOf(Console());
    ASSERT_FALSE(PtInRect(&console, drawn)) << "the click would land on the console";
    ASSERT_TRUE(RealClickAt(drawn)) << "xdotool could not be run";
    ASSERT_TRUE(WaitUntil([&] { return !Game().Clicks().empty(); }, 3s)) << "the game received no click";
    POINT want = drawn;
    ScreenToClient(Game().Screen(), &want);
    EXPECT_EQ(Game().Clicks().back().x, want.x);
    EXPECT_EQ(Game().Clicks().back().y, want.y);
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "after the click into the game";

    // Given as menu clicks, each over the one before. From the grids on, on a small overlay: a colour-keyed window
    // cut into tens of thousands of holes ends Wine's connection to the X server, also when it grows later.
    for (int index = 0; index < static_cast<int>(ScanMode::BrightnessVeil) + 1; ++index) {
        const auto mode = static_cast<ScanMode>(index);
        SCOPED_TRACE(CaptionOf(mode));
        if (mode == ScanMode::GridX1) {
            SetWindowPos(Overlay(), nullptr, 0, 0, 160, 140, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_TRUE(OverlayAt(RECT{client.left, client.top, client.left + 160, client.top + 140}));
        }
        RunConsoleCommand(ModeCommandId(mode));
        EXPECT_TRUE(OnlyModeChecked(win::Widen(CaptionOf(mode))));
        EXPECT_TRUE(ScreenShows(mode));
    }
}

TEST_F(ConsoleCommands, MinimiseAndRestoreChangeNothingButTheConsoleThenCloseEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    const RECT overlay = WindowRectOf(Overlay());
    const auto menu = ConsoleMenu();
    ASSERT_TRUE(menu) << "the probe did not answer";

    PressOnConsole('T', {VK_CONTROL});
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(Console()) != FALSE; }, 2s)) << "Ctrl+T did not minimise";
    EXPECT_TRUE(OverlayAt(overlay, 0ms));
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "with the console minimised";
    const auto menuAfter = ConsoleMenu();
    ASSERT_TRUE(menuAfter);
    for (const auto& caption : ModeItems)
        EXPECT_EQ(IsChecked(*menuAfter, caption), IsChecked(*menu, caption)) << win::Narrow(caption);
    EXPECT_TRUE(PlacementChecked({}));

    // As a click on the console's button in a taskbar.
    PostMessageW(Console(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(Console()) && IsWindowVisible(Console()); }, 3s))
        << "the console was not restored";
    EXPECT_TRUE(OverlayAt(overlay, 0ms));
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "with the console restored";

    RunConsoleCommand(Id(CommandId::CloseProgram));
    const auto code = Program().WaitForExit(10s);
    ASSERT_TRUE(code) << "关闭程序并退出 did not end the program";
    EXPECT_EQ(*code, 0u);
}

// On a 200 x 150 screen of its own (tests/e2e/small-screen): the dot matrix over a large colour-keyed window kills
// Wine's X11 driver.
class SmallScreenConsole : public ConsoleCommands {
protected:
    // Back at the windowed rectangle, which the program writes one field at a time from full screen. Under Wine
    // the window manager's answer to the width write can arrive after the height write, and Wine then takes the
    // window back to the size it had between the two; that and nothing else is let pass.
    ::testing::AssertionResult BackAt(const RECT& windowed)
    {
        const RECT now = WindowRectOf(Overlay());
        if (EqualRect(&now, &windowed)) return ::testing::AssertionSuccess();
        const RECT between{windowed.left, windowed.top, windowed.right, windowed.top + GetSystemMetrics(SM_CYSCREEN)};
        if (RunningUnderWine() && EqualRect(&now, &between)) {
            NoteWineLimit(
                "the window manager's late answer to the width write set the overlay back to its height "
                "from before the height write (wine_repro late-answer: a plain window does the same, "
                "about one round in 40)");
            return ::testing::AssertionSuccess();
        }
        return OverlayAt(windowed, 0ms);
    }

    // The window manager may answer the overlay's first placement (centred, larger than this screen) after the
    // test's own move, and Wine then takes the corner it chose: moved again, as a user drags it back.
    ::testing::AssertionResult PlaceOverlay(const RECT& wanted)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            SetWindowPos(Overlay(), nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                         wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
            if (OverlayAt(wanted, 1s) && WaitForOverlayTicks(OverlayTimer::Attach, 3) && OverlayAt(wanted, 0ms))
                return ::testing::AssertionSuccess();
        }
        return OverlayAt(wanted, 0ms);
    }
};

TEST_F(SmallScreenConsole, VeilThenCrtDotsFromAWindowedOverlay)
{
    if (GetSystemMetrics(SM_CXSCREEN) > 400 || GetSystemMetrics(SM_CYSCREEN) > 300)
        GTEST_SKIP() << "needs the small screen of tests/e2e/small-screen";
    // A windowed overlay inside the screen; the resize draws the default pattern.
    const RECT windowed{20, 10, 180, 130};
    ASSERT_TRUE(PlaceOverlay(windowed));
    ASSERT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1));
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    ASSERT_TRUE(OverlayAt(windowed, 0ms));
    // The console is larger than this screen: out of the way, past its right edge.
    MoveConsoleTo(POINT{GetSystemMetrics(SM_CXSCREEN), 0});
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1));

    // The console lies off this screen: its commands are given as menu clicks.
    RunConsoleCommand(ModeCommandId(ScanMode::BrightnessVeil));
    EXPECT_TRUE(ScreenShows(ScanMode::BrightnessVeil)) << "every row below row 0 dark";
    EXPECT_TRUE(OnlyModeChecked(L"非扫描亮度调节"));

    RunConsoleCommand(ModeCommandId(ScanMode::CrtDots));
    EXPECT_TRUE(ConfirmMessage(L"提示",
                               L"CRT扫描模式≈街机显示屏或电视荧屏效果！\r\n"
                               L"确定后将转为全屏化窗口显示CRT模式的开启进度,同时将隐藏控制台.\r\n"
                               L"启动成功后将复原当前窗口与控制台的状态,同时会有提示告知."));
    const HWND started = WaitForMessageBox(Program().ProcessId(), 10s);
    ASSERT_TRUE(started) << "no message after the dots were drawn";
    EXPECT_FALSE(IsWindowVisible(Console())) << "the console stays hidden until the second message is confirmed";
    EXPECT_TRUE(BackAt(windowed)) << "the overlay is back at its windowed rectangle";
    EXPECT_TRUE(ScreenShows(ScanMode::CrtDots)) << "only the dots remain";
    EXPECT_EQ(WindowText(started), L"信息：");
    EXPECT_EQ(MessageBoxText(started), L"CRT扫描模式已启动！");
    ASSERT_TRUE(CloseMessageBox(started));

    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Console()) && IsWindowEnabled(Console()); }, 2s))
        << "the console is back, visible and enabled";
    EXPECT_FALSE(IsIconic(Console()));
    EXPECT_TRUE(OnlyModeChecked(L"开启CRT模式扫描"));
    EXPECT_TRUE(PlacementChecked({FullScreenItem})) << "checked although the overlay is windowed again";
    EXPECT_TRUE(BackAt(windowed));
    EXPECT_TRUE(ScreenShows(ScanMode::CrtDots)) << "once the message is closed";

    // A mode after the dots clears them; the placement marks stay.
    RunConsoleCommand(ModeCommandId(ScanMode::HorizontalInterlacedX1));
    EXPECT_TRUE(ScreenShows(ScanMode::HorizontalInterlacedX1));
    EXPECT_TRUE(OnlyModeChecked(L"横向隔行扫描x1"));
    EXPECT_TRUE(PlacementChecked({FullScreenItem}));
    // The CRT command kept its own copy of the rectangle: 非全屏化窗口 still has nothing saved.
    RunConsoleCommand(Id(CommandId::Windowed));
    EXPECT_TRUE(OverlayAt(RECT{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vornelle::e2e
