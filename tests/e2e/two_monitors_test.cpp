// The program on a machine with two monitors, the larger one right of the primary, with the game on the larger
// one: the pattern, full screen, the console, the messages, screenshots and smart attach all happen on the
// game's monitor. Run by tests/e2e/own-display --two-monitors; everything is read back from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/image_file.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/patterns.h"
#include "driver/save_dialog.h"
#include "driver/screen.h"

namespace vornelle::e2e {
namespace {

constexpr wchar_t LockedText[] = L"成功锁定窗口,控制台已启动!";

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

BOOL CALLBACK AddMonitorRect(HMONITOR monitor, HDC, LPRECT, LPARAM context)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY))
        reinterpret_cast<std::vector<RECT>*>(context)->push_back(info.rcMonitor);
    return TRUE;
}

std::vector<RECT> SecondaryMonitors()
{
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitorRect, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    RECT common{};
    return IntersectRect(&common, &inner, &outer) && EqualRect(&common, &inner);
}

class TwoMonitors : public LockedVornelle {
protected:
    void SetUp() override
    {
        const std::vector<RECT> others = SecondaryMonitors();
        ASSERT_EQ(others.size(), 1u) << "this test needs a display with two monitors (own-display --two-monitors)";
        second_ = others.front();
        ASSERT_GT(Width(second_), GetSystemMetrics(SM_CXSCREEN)) << "the second monitor must be the larger one";
        ASSERT_NO_FATAL_FAILURE(LockedVornelle::SetUp());
        // The game fills the second monitor.
        SetWindowPos(Game().Frame(), nullptr, second_.left, second_.top, Width(second_), Height(second_),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(WaitUntil([&] { return Inside(WindowRectOf(Game().Screen()), second_); }, 5s))
            << "the game did not move onto the second monitor: " << Describe(WindowRectOf(Game().Frame()));
    }

    static int Width(const RECT& r) { return r.right - r.left; }
    static int Height(const RECT& r) { return r.bottom - r.top; }

    ::testing::AssertionResult OverlayAt(const RECT& want, Milliseconds timeout = 3s)
    {
        RECT now{};
        if (WaitUntil([&] { return now = WindowRectOf(Overlay()), EqualRect(&now, &want) != 0; }, timeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the overlay is at " << Describe(now) << ", want " << Describe(want);
    }

    // Draws lines on the overlay on the primary monitor, then moves it onto the second, where its canvas must
    // follow; returns where it went. Moved by the test rather than dragged: right after a drag Wine may still be
    // waiting to see the button's release, and a key pressed then is lost.
    RECT MoveOverlayOntoTheSecondMonitor()
    {
        PressOnOverlay(VK_F1, {VK_CONTROL});  // 横向隔行扫描x1: row 100 of the client area is black
        // Over the bare desktop: the overlay's own pixels tell the line from the gap.
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto pixels = ProgramProbe().ReadClientPixels(Overlay());
                return pixels && pixels->At(200, 100) == Black && pixels->At(200, 101) != Black;
            },
            3s))
            << "Ctrl+F1 drew no lines";
        RECT after = WindowRectOf(Overlay());
        OffsetRect(&after, second_.left + 500 - after.left, 160 - after.top);
        SetWindowPos(Overlay(), nullptr, after.left, after.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(OverlayAt(after));
        return after;
    }

    // The lock key; the confirmation must stand on the second monitor.
    void LockOnTheSecondMonitor(WORD key, std::initializer_list<WORD> modifiers)
    {
        PressOnOverlay(key, modifiers);
        const HWND box = WaitForMessageBox(Program().ProcessId(), 10s);
        ASSERT_TRUE(box) << "no confirmation of the lock";
        EXPECT_EQ(MessageBoxText(box), LockedText);
        EXPECT_TRUE(Inside(WindowRectOf(box), second_))
            << "the message stands at " << Describe(WindowRectOf(box)) << ", off the game's monitor";
        ASSERT_TRUE(CloseMessageBox(box));
        console_ = Program().WaitForWindow(ConsoleClass);
        ASSERT_TRUE(console_) << "the console did not open after the lock";
    }

    // The pattern over the game wherever the overlay covers it, on a canvas the size of the second monitor.
    ::testing::AssertionResult ShowsOnTheSecond(ScanMode mode, Milliseconds timeout = 5s)
    {
        std::string mismatch;
        WaitUntil(
            [&] {
                PatternCheck check{mode, Overlay(), GameColour, ClientRectOnScreen(Game().Screen()),
                                   OtherWindowsOfTheProgram()};
                check.canvas = SIZE{Width(second_), Height(second_)};
                mismatch = ScreenPatternMismatch(check);
                return mismatch.empty();
            },
            timeout, 50ms);
        if (mismatch.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the screen does not show " << CaptionOf(mode) << ":" << mismatch;
    }

    RECT second_{};
    HWND console_ = nullptr;
};

TEST_F(TwoMonitors, ModeFullScreenConsoleAndMessagesStayOnTheGamesMonitor)
{
    const RECT windowed = MoveOverlayOntoTheSecondMonitor();
    ASSERT_NO_FATAL_FAILURE(LockOnTheSecondMonitor(VK_F2, {VK_CONTROL, VK_SHIFT}));

    const RECT console = WindowRectOf(console_);
    const POINT centred{second_.left + (Width(second_) - Width(console)) / 2,
                        second_.top + (Height(second_) - Height(console)) / 2};
    EXPECT_EQ(console.left, centred.x) << "the console is not centred on the game's monitor: " << Describe(console);
    EXPECT_EQ(console.top, centred.y);
    const RECT lockedAt = WindowRectOf(Overlay());
    EXPECT_TRUE(ShowsOnTheSecond(ScanMode::HorizontalInterlacedX1)) << "after the move across the border";

    ASSERT_TRUE(BringToFront(console_));
    PressKey(VK_F12, {VK_SHIFT});
    EXPECT_TRUE(OverlayAt(second_)) << "full screen covers the game's monitor and not the primary";
    EXPECT_TRUE(ShowsOnTheSecond(ScanMode::HorizontalInterlacedX1)) << "in full screen";
    // The last row of the larger monitor, far right: a line reaches it.
    const POINT corner{second_.right - 1, second_.bottom - 2};
    const ScreenImage cornerImage = CaptureScreen(RECT{corner.x, corner.y, corner.x + 1, corner.y + 2});
    ASSERT_FALSE(cornerImage.Empty());
    EXPECT_EQ(cornerImage.At(corner.x, corner.y), Black) << "the pattern stops short of the far corner";

    ASSERT_TRUE(BringToFront(console_));
    PressKey(VK_F11, {VK_SHIFT});
    EXPECT_TRUE(OverlayAt(lockedAt)) << "windowed comes back to the rectangle on the game's monitor";
    EXPECT_TRUE(Inside(windowed, second_));
}

TEST_F(TwoMonitors, SmartAttachAcrossTheBorderCarriesThePatternOntoTheLargerMonitor)
{
    ASSERT_TRUE(
        Inside(WindowRectOf(Overlay()), RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}))
        << "the overlay opens on the primary monitor";
    PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
    const RECT game = WindowRectOf(Game().Screen());
    MoveMouseTo(POINT{(game.left + game.right) / 2, (game.top + game.bottom) / 2});
    ASSERT_TRUE(OverlayAt(game)) << "the overlay did not follow the pointer onto the second monitor";
    ASSERT_GT(Width(game), GetSystemMetrics(SM_CXSCREEN)) << "the game must be wider than the primary";
    ASSERT_NO_FATAL_FAILURE(LockOnTheSecondMonitor(VK_F1, {}));
    EXPECT_TRUE(ShowsOnTheSecond(ScanMode::VerticalInterlacedX1))
        << "the pattern covers the whole game, past the primary's width";
}

class TwoMonitorsOverPositions : public TwoMonitors {
protected:
    TwoMonitorsOverPositions() { gameOptions_.positions = true; }
};

TEST_F(TwoMonitorsOverPositions, AScreenshotOnTheSecondMonitorIsWhatTheScreenShows)
{
    MoveOverlayOntoTheSecondMonitor();
    ASSERT_NO_FATAL_FAILURE(LockOnTheSecondMonitor(VK_F2, {VK_CONTROL, VK_SHIFT}));
    const RECT overlay = WindowRectOf(Overlay());
    const POINT clear{overlay.left + 1, overlay.top + 1};  // row 1 of 横向隔行扫描x1 is clear
    ASSERT_TRUE(ScreenShowsGamePosition(clear)) << "the game does not show its positions through the overlay";

    PostMessageW(console_, WM_COMMAND, MAKEWPARAM(Id(CommandId::ScreenshotPng), 0), 0);
    const HWND dialog = WaitForSaveDialog(Program().ProcessId());
    ASSERT_TRUE(dialog) << "no save dialog";
    const ScreenImage screen = CaptureScreen(overlay);
    const std::vector<RECT> covered = OtherWindowsOfTheProgram();
    ASSERT_TRUE(ConfirmSaveDialog(dialog));
    const HWND saved = WaitForMessageBox(Program().ProcessId(), 10s);
    ASSERT_TRUE(saved) << "no message after saving";
    EXPECT_TRUE(Inside(WindowRectOf(saved), second_)) << "the message stands off the game's monitor";
    ASSERT_TRUE(CloseMessageBox(saved));

    const auto picture = DecodeImagePixels(ProgramFolder() / L"已截取图像" / L"1.png");
    ASSERT_TRUE(picture) << "the picture cannot be decoded";
    ASSERT_EQ(picture->width, Width(overlay));
    ASSERT_EQ(picture->height, Height(overlay));
    ASSERT_FALSE(screen.Empty());
    int misses = 0;
    std::string first;
    ForEachUncoveredPixel(overlay, covered, [&](int x, int y) {
        const std::uint32_t want = screen.At(x, y);
        const std::uint32_t got = picture->At(x - overlay.left, y - overlay.top);
        if (got != want && misses++ == 0)
            first = "picture (" + std::to_string(x - overlay.left) + "," + std::to_string(y - overlay.top) +
                    ") differs from the screen";
    });
    EXPECT_EQ(misses, 0) << first;
}

}  // namespace
}  // namespace vornelle::e2e
