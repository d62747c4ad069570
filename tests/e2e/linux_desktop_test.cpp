// On a Linux desktop under Wine (a window manager, no compositor) as on Windows: every box of the program lies
// above the overlay and the console when it opens, and the keyboard goes back to the window that showed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <functional>
#include <thread>

#include "console/console_layout.h"
#include "core/menu_model.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "driver/console_fixture.h"
#include "driver/message_boxes.h"
#include "driver/patterns.h"
#include "driver/screen.h"
#include "driver/wine.h"
#include "driver/x11_input.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

class LinuxDesktop : public LockedVornelle {
protected:
    // The screen shows the box's text and OK button as they paint themselves (glyphs and a frame, not a flat
    // face that the console shares): not the pattern, not the console.
    ::testing::AssertionResult ScreenShowsTheBox(HWND box)
    {
        for (const int id : {0xFFFF, IDOK}) {
            if (auto shown = ScreenShowsControl(GetDlgItem(box, id)); !shown) return shown << " (control " << id << ")";
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ScreenShowsControl(HWND control)
    {
        const auto painted = control ? ProgramProbe().ReadClientPixels(control) : std::nullopt;
        if (!painted || painted->pixels.empty()) return ::testing::AssertionFailure() << "it could not be read";
        const auto [least, most] = std::minmax_element(painted->pixels.begin(), painted->pixels.end());
        if (*least == *most) return ::testing::AssertionFailure() << "it paints one flat colour";
        const RECT area = ClientRectOnScreen(control);
        std::size_t matching = 0;
        const bool shown = WaitUntil(
            [&] {
                const ScreenImage screen = CaptureScreen(area);
                if (screen.Empty()) return false;
                matching = 0;
                for (int y = 0; y < painted->height; ++y)
                    for (int x = 0; x < painted->width; ++x)
                        matching += screen.At(area.left + x, area.top + y) == painted->At(x, y);
                return matching * 10 >= painted->pixels.size() * 9;
            },
            3s);
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the screen shows " << matching << " of its " << painted->pixels.size()
                                             << " pixels: the box lies beneath";
    }

    // The button of the console that lies most over the overlay, where the pattern would hide it.
    HWND ConsoleButtonOverTheOverlay()
    {
        const RECT overlay = WindowRectOf(Overlay());
        HWND best = nullptr;
        double bestShare = 0.25;
        for (HWND child = FindWindowExW(Console(), nullptr, L"Button", nullptr); child;
             child = FindWindowExW(Console(), child, L"Button", nullptr)) {
            RECT inside{};
            const RECT button = WindowRectOf(child);
            if (!IntersectRect(&inside, &button, &overlay)) continue;
            const double share = double(inside.right - inside.left) * (inside.bottom - inside.top) /
                                 (double(button.right - button.left) * (button.bottom - button.top));
            if (share > bestShare) {
                best = child;
                bestShare = share;
            }
        }
        return best;
    }

    ::testing::AssertionResult ConsoleHasTheKeyboard()
    {
        if (WaitUntil([&] { return GetForegroundWindow() == Console(); }, 3s)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the foreground window is not the console but " << DescribeWindow(GetForegroundWindow());
    }

    std::string DescribeWindow(HWND window)
    {
        if (!window) return "none";
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        return "a window of class " + win::Narrow(name) +
               (process == Program().ProcessId() ? " of the program" : " of another process");
    }
};

TEST_F(LinuxDesktop, TheHelpBoxOfTheOverlayLiesAboveTheOverlay)
{
    PressOnOverlay(VK_F1);
    const HWND box = WaitForMessageBox(Program().ProcessId(), 10s);
    ASSERT_TRUE(box) << "no help box";
    EXPECT_TRUE(ScreenShowsTheBox(box));
    EXPECT_TRUE(CloseMessageBox(box));
}

TEST_F(LinuxDesktop, TheLockBoxAnswersAClickOnADrawnPixelOfThePattern)
{
    if (RunningUnderWine()) {
        EXPECT_EQ(RunWineRepro(L"topmost-box"), 1u) << "Wine now keeps a top-most box above a layered top-most window";
    }
    PressOnOverlay(VK_F2, {VK_CONTROL, VK_SHIFT});
    const HWND box = WaitForMessageBox(Program().ProcessId(), 10s);
    ASSERT_TRUE(box) << "no lock confirmation";
    ASSERT_TRUE(ScreenShowsTheBox(box));
    const HWND ok = GetDlgItem(box, IDOK);
    ASSERT_TRUE(ok);
    // A pixel of the OK button that the overlay draws dark: a box beneath the pattern would not get the click.
    const RECT button = ClientRectOnScreen(ok);
    const RECT canvas = ClientRectOnScreen(Overlay());
    POINT target{button.left + (button.right - button.left) / 2, (button.top + button.bottom) / 2};
    while (!PatternDarkAt(DefaultMode, target.x - canvas.left, target.y - canvas.top, 1) && target.x < button.right)
        ++target.x;
    ASSERT_LT(target.x, button.right) << "no drawn pixel under the OK button";
    ASSERT_TRUE(RealClickAt(target));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5s))
        << "the box did not answer the click";
    EXPECT_TRUE(Program().WaitForWindow(ConsoleClass)) << "the console did not open";
}

TEST_F(LinuxDesktop, EveryBoxOfTheConsoleLiesAboveItAndHandsTheKeyboardBack)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    for (const CommandId command : {CommandId::ShowHelp, CommandId::ClearScreenshotCount}) {
        SCOPED_TRACE(static_cast<int>(command));
        ASSERT_TRUE(ConsoleHasTheKeyboard());
        RunConsoleCommand(Id(command));
        const HWND box = WaitForMessageBox(Program().ProcessId(), 10s);
        ASSERT_TRUE(box) << "no box";
        EXPECT_TRUE(ScreenShowsTheBox(box));
        ASSERT_TRUE(CloseMessageBox(box));
        EXPECT_TRUE(ConsoleHasTheKeyboard());
    }
}

TEST_F(LinuxDesktop, TheConsoleStaysAboveTheOverlayAfterAClickIntoTheGame)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    const HWND button = ConsoleButtonOverTheOverlay();
    ASSERT_TRUE(button) << "no button of the console lies over the overlay";
    ASSERT_TRUE(ScreenShowsControl(button)) << "before the click";
    // Through the click-through overlay into the game, away from the console.
    const RECT game = ClientRectOnScreen(Game().Screen());
    const RECT console = WindowRectOf(Console());
    ASSERT_TRUE(RealClickAt(POINT{(game.left + console.left) / 2, (game.top + console.top) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() != Console(); }, 3s)) << "the game did not take the click";
    EXPECT_TRUE(ScreenShowsControl(button)) << "after a click into the game";
    ASSERT_TRUE(RealClickAt(POINT{(console.left + console.right) / 2, console.top + 8}));
    ASSERT_TRUE(ConsoleHasTheKeyboard());
    EXPECT_TRUE(ScreenShowsControl(button)) << "after a click on the console";
}

// Under Wine a pattern with more holes than the X11 driver carries in one request would end the program.
TEST_F(LinuxDesktop, AGridOrCrtModeBeyondWhatWineCarriesIsRefusedAndTheProgramLives)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "Windows carries every pattern";
    PressOnOverlay(VK_F9, {VK_CONTROL});
    ASSERT_TRUE(ConfirmMessage(L"提示", win::Widen(PatternBeyondWine.text)));
    const auto bar = MenuBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(IsChecked(*bar, win::Widen(CaptionOf(ScanMode::GridX1)))) << "the refused mode is marked";

    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    // The size at which the grid at spacing 3 ended the program.
    SetWindowPos(Overlay(), nullptr, 100, 100, 940, 780, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(Overlay()).right == 1040; }, 3s));
    RunConsoleCommand(ModeCommandId(ScanMode::GridX2));
    ASSERT_TRUE(ConfirmMessage(L"提示", win::Widen(PatternBeyondWine.text)));
    RunConsoleCommand(ModeCommandId(ScanMode::CrtDots));
    ASSERT_TRUE(ConfirmMessage(L"提示", win::Widen(CrtModeBeyondWine.text)));

    EXPECT_TRUE(ConsoleHasTheKeyboard());
    const auto consoleBar = ConsoleMenu();
    ASSERT_TRUE(consoleBar) << "the program no longer answers";
    EXPECT_FALSE(IsChecked(*consoleBar, win::Widen(CaptionOf(ScanMode::CrtDots))));
    EXPECT_TRUE(IsChecked(*consoleBar, win::Widen(CaptionOf(DefaultMode)))) << "the pattern it had is kept";
    // A pattern that Wine carries is still drawn at that size.
    RunConsoleCommand(ModeCommandId(ScanMode::HorizontalInterlacedX1));
    EXPECT_TRUE(ScreenShows(ScanMode::HorizontalInterlacedX1));
}

TEST_F(LinuxDesktop, AGridThatWouldGrowBeyondWhatWineCarriesKeepsItsSize)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "Windows carries every pattern";
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    // Carried at this size, not at full screen.
    SetWindowPos(Overlay(), nullptr, 0, 0, 640, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(Overlay()).bottom - WindowRectOf(Overlay()).top == 400; }, 3s));
    RunConsoleCommand(ModeCommandId(ScanMode::GridX2));
    ASSERT_TRUE(ScreenShows(ScanMode::GridX2));
    const RECT before = WindowRectOf(Overlay());
    RunConsoleCommand(Id(CommandId::FullScreen));
    ASSERT_TRUE(ConfirmMessage(L"提示", win::Widen(WindowSizeBeyondWine.text)));
    const RECT after = WindowRectOf(Overlay());
    EXPECT_LE(after.right - after.left, before.right - before.left);
    EXPECT_LE(after.bottom - after.top, before.bottom - before.top);
    EXPECT_TRUE(ConsoleMenu()) << "the program no longer answers";
    EXPECT_TRUE(ScreenShows(ScanMode::GridX2)) << "the pattern it had is kept";
}

// The key colour is cut out of the window: a pure-green pixel on the screen is the key colour shown. The screen
// is read on a thread of its own, as fast as it can be read, while the test drives the program.
class KeyColourWatch {
public:
    explicit KeyColourWatch(RECT area)
        : thread_([this, area] {
              RepeatedCapture capture(area);
              while (!stop_ && capture.Read()) {
                  long green = 0;
                  for (int y = area.top; y < area.bottom; ++y)
                      for (int x = area.left; x < area.right; ++x)
                          green += capture.At(x, y) == 0x00FF00;
                  if (green > mostGreen_) mostGreen_ = green;
                  ++reads_;
              }
          })
    {
    }
    ~KeyColourWatch() { Stop(); }
    // The most pure-green pixels one read saw.
    long Stop()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return mostGreen_;
    }
    int Reads() const { return reads_; }

private:
    std::atomic<bool> stop_ = false;
    std::atomic<long> mostGreen_ = 0;
    std::atomic<int> reads_ = 0;
    std::thread thread_;
};

RECT AroundTheOverlay(HWND overlay)
{
    RECT area = WindowRectOf(overlay);
    InflateRect(&area, 160, 120);
    return area;
}

// Under Wine the X server takes a window's pixels some time after Wine cut the window's shape from them; a paint or a
// present meanwhile showed the key colour on the pattern's dark pixels while one pattern replaced another.
TEST_F(LinuxDesktop, TheKeyColourNeverShowsOverModeSwitches)
{
    KeyColourWatch watch(AroundTheOverlay(Overlay()));
    for (const ScanMode mode : {ScanMode::HorizontalDoubleX2, ScanMode::VerticalInterlacedX2, ScanMode::GridX2}) {
        PressOnOverlay(static_cast<WORD>(VK_F1 + static_cast<int>(ModeIndex(mode))), {VK_CONTROL});
        ASSERT_TRUE(WaitUntil([&] { return ScreenShows(mode, 0ms); }, 5s)) << CaptionOf(mode);
    }
    EXPECT_EQ(watch.Stop(), 0) << "pure-green pixels in one of " << watch.Reads() << " reads";
}

// Under Wine a window of a new size that waits for its paint shows the key colour in its new parts for a moment; the
// enlarge comes while the first pattern is drawn, when that wait is longest.
TEST_F(LinuxDesktop, TheKeyColourNeverShowsOverAnEnlargeByTheFrame)
{
    const RECT start = WindowRectOf(Overlay());
    const RECT area = AroundTheOverlay(Overlay());
    // The frame's corner dragged outwards, as a user enlarges the window; the first resize draws the pattern.
    KeyColourWatch watch(area);
    ASSERT_TRUE(RealDrag(POINT{start.right - 3, start.bottom - 3}, POINT{area.right - 3, area.bottom - 3}));
    ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(Overlay()).right > start.right + 100; }, 5s));
    ASSERT_TRUE(WaitUntil([&] { return ScreenShows(DefaultMode, 0ms); }, 5s));
    EXPECT_EQ(watch.Stop(), 0) << "pure-green pixels in one of " << watch.Reads() << " reads";
}

// The same while smart attach takes the game's rectangle, the first pattern drawn at its start.
TEST_F(LinuxDesktop, TheKeyColourNeverShowsOverAnAttach)
{
    KeyColourWatch watch(AroundTheOverlay(Overlay()));
    const RECT game = WindowRectOf(Game().Screen());
    MoveMouseTo(POINT{game.left + 20, game.top + 20});
    PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
    ASSERT_TRUE(WaitUntil(
        [&] {
            const RECT now = WindowRectOf(Overlay());
            return EqualRect(&game, &now) != FALSE;
        },
        5s));
    ASSERT_TRUE(WaitUntil([&] { return ScreenShows(DefaultMode, 0ms); }, 5s));
    EXPECT_EQ(watch.Stop(), 0) << "pure-green pixels in one of " << watch.Reads() << " reads";
}

class LinuxDesktopAttach : public LinuxDesktop {
protected:
    // The overlay's window rectangle becomes `want`.
    ::testing::AssertionResult OverlayTakes(const RECT& want, const char* what)
    {
        RECT now{};
        if (WaitUntil(
                [&] {
                    now = WindowRectOf(Overlay());
                    return EqualRect(&now, &want) != FALSE;
                },
                3s)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the overlay lies at " << now.left << "," << now.top << "-" << now.right
                                             << "," << now.bottom << ", not on " << what;
    }

    // A point of the area that the default pattern leaves see-through on an overlay whose canvas starts at origin.
    static POINT SeeThroughPointIn(const RECT& area, POINT origin)
    {
        POINT p{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        while (PatternDarkAt(DefaultMode, p.x - origin.x, p.y - origin.y, 1))
            ++p.x;
        return p;
    }
};

TEST_F(LinuxDesktopAttach, FindsTheGameThroughTheOverlayAndLeavesTheDesktopForIt)
{
    if (RunningUnderWine()) {
        EXPECT_EQ(RunWineRepro(L"key-pixel-hit"), 1u) << "Wine now answers the window beneath a key pixel";
    }
    const RECT game = WindowRectOf(Game().Screen());
    const RECT start = WindowRectOf(Overlay());
    RECT overlap{};
    ASSERT_TRUE(IntersectRect(&overlap, &game, &start)) << "the overlay must start over part of the game";
    // The attach takes the frame away, so the canvas then starts at the window's corner.
    MoveMouseTo(SeeThroughPointIn(overlap, POINT{start.left, start.top}));
    PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
    EXPECT_TRUE(OverlayTakes(game, "the game, seen through the overlay"));

    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MoveMouseTo(POINT{screen.right - 10, screen.bottom - 10});
    ASSERT_TRUE(OverlayTakes(screen, "the desktop"));
    MoveMouseTo(SeeThroughPointIn(game, POINT{0, 0}));
    EXPECT_TRUE(OverlayTakes(game, "the game, under the full-screen overlay"));

    PressOnOverlay(VK_F2);
    EXPECT_TRUE(OverlayTakes(start, "its place before the attach"));
}

// The prefix that the set-up writes has the font of the caption buttons' glyphs; without it they read "0 1 r".
TEST(LinuxDesktopFonts, CaptionButtonGlyphsHaveTheirFont)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "Windows has Marlett";
    EXPECT_EQ(RunWineRepro(L"caption-font"), 0u);
}

}  // namespace
}  // namespace vornelle::e2e
