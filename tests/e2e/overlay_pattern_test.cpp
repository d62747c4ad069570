// The patterns as they show on screen: over a flat-coloured game, each dark pixel of the overlay reads black and
// each clear (key-colour) pixel reads the game's colour, so the rows and columns of the capture give the rhythm.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/overlay_fixture.h"
#include "driver/wine.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

enum class Lines { Rows, Columns, Grid };

struct ModeCase {
    const wchar_t* caption;
    WORD key;  // with Ctrl
    Lines lines;
    int spacing;    // line i (from 1) lies at spacing * i in client coordinates
    int thickness;  // 1, or 2: the line and one neighbour, the same side for every line
    // Wine's X11 driver dies on a one-pixel grid over 640 x 480 (tens of thousands of one-pixel holes in the
    // window's shape), and a grid at spacing 3 there stands at the edge of what it carries, where the program
    // refuses it under Wine; Windows has no such limit, so here both grids are shown on a small window.
    bool smallWindow = false;
};

const ModeCase Modes[] = {
    {L"横向隔行扫描x1", VK_F1, Lines::Rows, 2, 1},       {L"横向隔行扫描x2", VK_F2, Lines::Rows, 3, 2},
    {L"横向双行扫描x1", VK_F3, Lines::Rows, 3, 1},       {L"横向双行扫描x2", VK_F4, Lines::Rows, 4, 2},
    {L"竖向隔行扫描x1", VK_F5, Lines::Columns, 2, 1},    {L"竖向隔行扫描x2", VK_F6, Lines::Columns, 3, 2},
    {L"竖向双行扫描x1", VK_F7, Lines::Columns, 3, 1},    {L"竖向双行扫描x2", VK_F8, Lines::Columns, 4, 2},
    {L"标准网格扫描x1", VK_F9, Lines::Grid, 2, 1, true}, {L"标准网格扫描x2", VK_F10, Lines::Grid, 3, 1, true},
};

const ModeCase& DefaultMode()
{
    return Modes[4];
}

bool OnLine(int c, int spacing, int thickness, int side)
{
    if (c >= spacing && c % spacing == 0) return true;
    if (thickness < 2) return false;
    const int owner = c - side;  // the line this pixel would be the neighbour of
    return owner >= spacing && owner % spacing == 0;
}

bool Dark(const ModeCase& mode, int x, int y, int side)
{
    switch (mode.lines) {
        case Lines::Rows: return OnLine(y, mode.spacing, mode.thickness, side);
        case Lines::Columns: return OnLine(x, mode.spacing, mode.thickness, side);
        case Lines::Grid:
            return OnLine(y, mode.spacing, mode.thickness, side) || OnLine(x, mode.spacing, mode.thickness, side);
    }
    return false;
}

// Empty when the client area shows the mode's rhythm (for one side of the thick pen), else what differs.
std::string Mismatch(const ModeCase& mode, RECT client, COLORREF gameColour)
{
    // The whole client area: the pattern builds up line by line, and its far end shows that it is complete.
    const RECT area = client;
    const ScreenImage image = CaptureScreen(area);
    if (image.Empty()) return "the screen could not be captured";
    std::string best;
    for (int side : {+1, -1}) {
        std::ostringstream report;
        int wrong = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const bool dark = Dark(mode, x - client.left, y - client.top, side);
                const std::uint32_t want = dark ? 0x000000 : Rgb(gameColour);
                const std::uint32_t got = image.At(x, y);
                if (got == want) continue;
                if (wrong++ < 5) {
                    report << " (" << x - client.left << "," << y - client.top << ") is 0x" << std::hex << got
                           << " not 0x" << want << std::dec << ";";
                }
            }
        if (wrong == 0) return {};
        report << " " << wrong << " pixels differ";
        if (mode.thickness < 2 || best.empty()) best = report.str();
        if (mode.thickness < 2) break;
    }
    return "client pixels:" + best;
}

std::vector<std::wstring> CheckedModes(const ProbedMenuBar& bar)
{
    std::vector<std::wstring> checked;
    for (const auto& mode : Modes) {
        const ProbedItem* item = FindItem(bar, mode.caption);
        if (item && item->checked) checked.push_back(mode.caption);
    }
    return checked;
}

class OverlayPatterns : public OverlayOverGame {
protected:
    // Waits until the client area shows the mode; the failure says what it shows instead.
    ::testing::AssertionResult Shows(const ModeCase& mode, Milliseconds timeout = 3s)
    {
        std::string mismatch;
        WaitUntil([&] { return (mismatch = Mismatch(mode, ClientRectOnScreen(Overlay()), GameColour)).empty(); },
                  timeout, 30ms);
        if (mismatch.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << win::Narrow(mode.caption) << " not shown: " << mismatch;
    }

    ::testing::AssertionResult OnlyChecked(const ModeCase& mode)
    {
        const auto bar = MenuBar();
        if (!bar) return ::testing::AssertionFailure() << "the probe did not answer";
        const auto checked = CheckedModes(*bar);
        if (checked == std::vector<std::wstring>{mode.caption}) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "checked modes:";
        for (const auto& caption : checked)
            failure << " " << win::Narrow(caption);
        return failure << "; want only " << win::Narrow(mode.caption);
    }

    void Resize(int width, int height)
    {
        SetWindowPos(Overlay(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

TEST_F(OverlayPatterns, EachModeHotkeyDrawsItsRhythmAndMovesTheCheckMark)
{
    ASSERT_TRUE(ProgramProbe().Hooked());
    ASSERT_TRUE(BringToFront(Overlay()));
    // One run through the table, each mode over the one before: a render must clear what was there.
    for (const bool small : {false, true}) {
        if (small) {
            NoteWineLimit(
                "one-pixel grid checked on a 160 x 140 overlay: on 640 x 480 Wine's X11 driver ends the "
                "program; holes_repro.exe grid 2 640 480 does the same without Vornelle");
            Resize(160, 140);
            ASSERT_TRUE(Shows(DefaultMode())) << "the resize should have drawn the default pattern first";
            ASSERT_TRUE(BringToFront(Overlay()));
        }
        for (const auto& mode : Modes) {
            if (mode.smallWindow != small) continue;
            SCOPED_TRACE(win::Narrow(mode.caption));
            PressKey(mode.key, {VK_CONTROL});
            EXPECT_TRUE(Shows(mode));
            EXPECT_TRUE(OnlyChecked(mode));
        }
    }
}

TEST_F(OverlayPatterns, FirstResizeDrawsTheDefaultPatternOverAnEarlierChoice)
{
    ASSERT_TRUE(ProgramProbe().Hooked());
    const ModeCase& earlier = Modes[2];
    PressOnOverlay(earlier.key, {VK_CONTROL});
    ASSERT_TRUE(Shows(earlier));

    Resize(600, 400);
    EXPECT_TRUE(Shows(DefaultMode())) << "vertical one-pixel lines at x = 2, 4, ... within a few ticks";
    EXPECT_TRUE(OnlyChecked(DefaultMode()));

    // The default pattern is drawn once: a later mode survives later resizes.
    const ModeCase& later = Modes[0];
    PressOnOverlay(later.key, {VK_CONTROL});
    ASSERT_TRUE(Shows(later));
    Resize(560, 380);
    // The default-pattern timer stopped with its pattern; the attach timer goes on ticking.
    ASSERT_TRUE(WaitForOverlayTicks(OverlayTimer::Attach));
    EXPECT_TRUE(Shows(later, 0ms)) << "a second resize must not draw the default pattern again";
    EXPECT_TRUE(OnlyChecked(later));
}

TEST_F(OverlayPatterns, BeyondTheScreenSizedCanvasTheWindowIsSeeThrough)
{
    // Wider than the screen and pushed off its left edge, so that the canvas (screen-sized, from the client
    // origin) ends over the game: past that end the window shows its own key-colour background.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const RECT game = ClientRectOnScreen(Game().Screen());
    const int canvasEnd = (game.left + game.right) / 2;  // on screen
    const RECT before = ClientRectOnScreen(Overlay());
    const RECT outer = WindowRectOf(Overlay());
    const int left = canvasEnd - screenWidth - (before.left - outer.left);
    SetWindowPos(Overlay(), nullptr, left, outer.top, screenWidth + 600, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT client = ClientRectOnScreen(Overlay());
    ASSERT_EQ(client.left + screenWidth, canvasEnd);

    // The resize draws the default pattern; check it up to the canvas's end, and clear pixels beyond.
    const int top = std::max(client.top, game.top);
    const RECT area{std::max(0L, game.left), top, std::min(game.right, client.right), top + 100};
    std::string wrong;
    const bool shown = WaitUntil(
        [&] {
            const ScreenImage image = CaptureScreen(area);
            if (image.Empty()) return false;
            wrong.clear();
            for (int y = area.top; y < area.bottom && wrong.empty(); ++y)
                for (int x = area.left; x < area.right && wrong.empty(); ++x) {
                    const int column = x - client.left;
                    const bool dark = column < screenWidth && column >= 2 && column % 2 == 0;
                    if (image.At(x, y) != (dark ? 0x000000 : Rgb(GameColour)))
                        wrong = "client column " + std::to_string(column) + " on screen x " + std::to_string(x);
                }
            return wrong.empty();
        },
        5s, 30ms);
    EXPECT_TRUE(shown) << "unexpected pixel at " << wrong << " (the canvas ends at client column " << screenWidth
                       << ")";
}

}  // namespace
}  // namespace vornelle::e2e
