// The console's commands on the overlay, reached through a lock as a user reaches them: full screen and back, scan
// modes, the brightness veil, CRT dots, minimising the console and ending the program. The overlay's pattern is read
// from the overlay's own painting (the probe), which does not depend on how Wine stacks the windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t KeyColour = 0x00FF00;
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

// Which pixels of the screen-sized canvas are dark; past the canvas the window shows the key colour.
using DarkAt = bool (*)(int x, int y);

bool DefaultColumns(int x, int)
{
    return x >= 2 && x % 2 == 0;
}
bool RowsEvery2(int, int y)
{
    return y >= 2 && y % 2 == 0;
}
bool RowsEvery3(int, int y)
{
    return y >= 3 && y % 3 == 0;
}
bool Veil(int, int y)
{
    return y >= 1;
}
bool Dots(int x, int y)
{
    return x >= 2 && y >= 2 && x % 2 == 0 && y % 2 == 0;
}

// Empty when the image shows the pattern, else the first pixels that differ.
std::string Mismatch(const ProbedImage& image, DarkAt dark)
{
    const int canvasWidth = GetSystemMetrics(SM_CXSCREEN);
    const int canvasHeight = GetSystemMetrics(SM_CYSCREEN);
    std::string report;
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool inCanvas = x < canvasWidth && y < canvasHeight;
            const std::uint32_t want = inCanvas && dark(x, y) ? Black : KeyColour;
            if (image.At(x, y) == want) continue;
            if (wrong++ < 4) {
                char text[64];
                std::snprintf(text, sizeof text, " (%d,%d) is %06X;", x, y, image.At(x, y));
                report += text;
            }
        }
    if (wrong == 0) return {};
    return report + " " + std::to_string(wrong) + " pixels differ";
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

    ::testing::AssertionResult OverlayShows(DarkAt dark, Milliseconds timeout = 3s)
    {
        std::string mismatch = "the probe could not read the overlay";
        WaitUntil(
            [&] {
                const auto image = OverlayPixels();
                mismatch = image ? Mismatch(*image, dark) : "the probe could not read the overlay";
                return mismatch.empty();
            },
            timeout, 50ms);
        if (mismatch.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "overlay pixels:" << mismatch;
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
    EXPECT_TRUE(OverlayShows(DefaultColumns)) << "the pattern covers the whole screen";

    PressOnConsole(VK_F11, {VK_SHIFT});
    EXPECT_TRUE(OverlayAt(locked)) << "back to the rectangle saved by 全屏化窗口";
    EXPECT_TRUE(PlacementChecked({WindowedItem}));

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
    ASSERT_TRUE(OverlayShows(RowsEvery2));
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    EXPECT_TRUE(OnlyModeChecked(L"横向隔行扫描x1")) << "the overlay's pick shows on the console when it opens";
    EXPECT_TRUE(OverlayShows(RowsEvery2, 0ms)) << "the lock keeps a picked pattern";

    PressOnConsole(VK_F3, {VK_CONTROL});  // 横向双行扫描x1
    EXPECT_TRUE(OnlyModeChecked(L"横向双行扫描x1"));
    EXPECT_TRUE(OverlayShows(RowsEvery3));
    EXPECT_TRUE(PlacementChecked({})) << "a mode leaves the placement marks alone";
}

TEST_F(ConsoleCommands, MinimiseChangesNothingButTheConsoleThenCloseEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    const RECT overlay = WindowRectOf(Overlay());
    const auto pixels = OverlayPixels();
    const auto menu = ConsoleMenu();
    ASSERT_TRUE(pixels && menu) << "the probe did not answer";

    PressOnConsole('T', {VK_CONTROL});
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(Console()) != FALSE; }, 2s)) << "Ctrl+T did not minimise";
    EXPECT_TRUE(OverlayAt(overlay, 0ms));
    const auto pixelsAfter = OverlayPixels();
    ASSERT_TRUE(pixelsAfter);
    EXPECT_TRUE(pixelsAfter->pixels == pixels->pixels) << "the pattern changed";
    const auto menuAfter = ConsoleMenu();
    ASSERT_TRUE(menuAfter);
    for (const auto& caption : ModeItems)
        EXPECT_EQ(IsChecked(*menuAfter, caption), IsChecked(*menu, caption)) << win::Narrow(caption);
    EXPECT_TRUE(PlacementChecked({}));

    RunConsoleCommand(Id(CommandId::CloseProgram));
    const auto code = Program().WaitForExit(10s);
    ASSERT_TRUE(code) << "关闭程序并退出 did not end the program";
    EXPECT_EQ(*code, 0u);
}

// On a 200 x 150 screen of its own (tests/e2e/small-screen): the dot matrix over a large colour-keyed window kills
// Wine's X11 driver.
using SmallScreenConsole = ConsoleCommands;

TEST_F(SmallScreenConsole, VeilThenCrtDotsFromAWindowedOverlay)
{
    if (GetSystemMetrics(SM_CXSCREEN) > 400 || GetSystemMetrics(SM_CYSCREEN) > 300)
        GTEST_SKIP() << "needs the small screen of tests/e2e/small-screen";
    // A windowed overlay inside the screen; the resize draws the default pattern.
    const RECT windowed{20, 10, 180, 130};
    SetWindowPos(Overlay(), nullptr, windowed.left, windowed.top, windowed.right - windowed.left,
                 windowed.bottom - windowed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(OverlayShows(DefaultColumns));
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    ASSERT_TRUE(OverlayAt(windowed, 0ms));

    // The console lies partly off this screen: its commands are given as menu clicks.
    RunConsoleCommand(ModeCommandId(ScanMode::BrightnessVeil));
    EXPECT_TRUE(OverlayShows(Veil)) << "every row below row 0 dark";
    EXPECT_TRUE(OnlyModeChecked(L"非扫描亮度调节"));

    RunConsoleCommand(ModeCommandId(ScanMode::CrtDots));
    EXPECT_TRUE(ConfirmMessage(L"提示",
                               L"CRT扫描模式≈街机显示屏或电视荧屏效果！\r\n"
                               L"确定后将转为全屏化窗口显示CRT模式的开启进度,同时将隐藏控制台.\r\n"
                               L"启动成功后将复原当前窗口与控制台的状态,同时会有提示告知."));
    const HWND started = WaitForMessageBox(Program().ProcessId(), 10s);
    ASSERT_TRUE(started) << "no message after the dots were drawn";
    EXPECT_FALSE(IsWindowVisible(Console())) << "the console stays hidden until the second message is confirmed";
    EXPECT_TRUE(OverlayAt(windowed, 0ms)) << "the overlay is back at its windowed rectangle";
    EXPECT_TRUE(OverlayShows(Dots, 0ms)) << "only the dots remain";
    EXPECT_EQ(WindowText(started), L"信息：");
    EXPECT_EQ(MessageBoxText(started), L"CRT扫描模式已启动！");
    ASSERT_TRUE(CloseMessageBox(started));

    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Console()) && IsWindowEnabled(Console()); }, 2s))
        << "the console is back, visible and enabled";
    EXPECT_FALSE(IsIconic(Console()));
    EXPECT_TRUE(OnlyModeChecked(L"开启CRT模式扫描"));
    EXPECT_TRUE(PlacementChecked({FullScreenItem})) << "checked although the overlay is windowed again";
    EXPECT_TRUE(OverlayAt(windowed, 0ms));

    // A mode after the dots clears them; the placement marks stay.
    RunConsoleCommand(ModeCommandId(ScanMode::HorizontalInterlacedX1));
    EXPECT_TRUE(OverlayShows(RowsEvery2));
    EXPECT_TRUE(OnlyModeChecked(L"横向隔行扫描x1"));
    EXPECT_TRUE(PlacementChecked({FullScreenItem}));
    // The CRT command kept its own copy of the rectangle: 非全屏化窗口 still has nothing saved.
    RunConsoleCommand(Id(CommandId::Windowed));
    EXPECT_TRUE(OverlayAt(RECT{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vornelle::e2e
