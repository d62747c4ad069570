// The real mouse over the overlay: drawn pixels are a handle for moving the window, key-colour pixels let the
// click through to the game beneath.
#include <gtest/gtest.h>

#include <string>

#include "driver/overlay_fixture.h"
#include "driver/x11_input.h"

namespace vornelle::e2e {
namespace {

// Drives the real pointer over the overlay and judges the outcome by two things: the overlay's
// window rectangle and the clicks recorded by the game. Where a test needs a drawn or clear pixel,
// it first polls screen captures until that pixel shows, since a press made too early could land
// on the wrong kind. Window positions are polled as well, because a drag may take effect some time
// after the pointer has moved. The helpers here convert client to screen coordinates, draw the row
// pattern and check a move by a fixed offset.
class OverlayMouse : public OverlayOverGame {
protected:
    POINT ClientPoint(int x, int y) const
    {
        const RECT client = ClientRectOnScreen(Overlay());
        return POINT{client.left + x, client.top + y};
    }

    // Rows at even y from 2 on are black, odd rows clear.
    void DrawHorizontalLines()
    {
        PressOnOverlay(VK_F1, {VK_CONTROL});
        // Rows 100 and 101 are neighbours, one even and one odd, so a capture one pixel wide and
        // two high shows a line and a gap together.
        const POINT dark = ClientPoint(200, 100);
        const POINT clear = ClientPoint(200, 101);
        ASSERT_TRUE(WaitUntil(
            [&] {
                const ScreenImage image = CaptureScreen(RECT{dark.x, dark.y, dark.x + 1, clear.y + 1});
                return !image.Empty() && image.At(dark.x, dark.y) == Black &&
                       image.At(clear.x, clear.y) == Rgb(GameColour);
            },
            3s))
            << "Ctrl+F1 drew no lines";
    }

    void ExpectDragMovesTheWindow(POINT from)
    {
        const RECT before = WindowRectOf(Overlay());
        const POINT offset{60, 40};
        ASSERT_TRUE(RealDrag(from, POINT{from.x + offset.x, from.y + offset.y})) << "xdotool could not be run";
        // All four edges shift by the offset, so a window that changed size fails too: left 100
        // and right 740 must become 160 and 800.
        const RECT want{before.left + offset.x, before.top + offset.y, before.right + offset.x,
                        before.bottom + offset.y};
        EXPECT_TRUE(WaitUntil(
            [&] {
                const RECT now = WindowRectOf(Overlay());
                return EqualRect(&want, &now) != 0;
            },
            3s))
            << "the window is at " << WindowRectOf(Overlay()).left << "," << WindowRectOf(Overlay()).top << ", want "
            << want.left << "," << want.top;
        EXPECT_TRUE(Game().Clicks().empty()) << "a press on a drawn pixel reached the game";
    }
};

TEST_F(OverlayMouse, DraggingAPatternLineMovesTheWindow)
{
    // A fatal assertion inside a helper returns only from that helper; this wrapper ends the test
    // as well, before it drags a line that was not drawn.
    ASSERT_NO_FATAL_FAILURE(DrawHorizontalLines());
    ExpectDragMovesTheWindow(ClientPoint(200, 100));
}

TEST_F(OverlayMouse, DraggingTheSamplePictureMovesTheWindow)
{
    // Any pixel of the picture that is not see-through, once the picture is painted.
    const RECT client = ClientRectOnScreen(Overlay());
    std::optional<POINT> handle;
    WaitUntil(
        [&] {
            const ScreenImage image = CaptureScreen(client);
            // Scans at least 100 pixels inside the client area and stops at the first hit. An
            // empty capture is skipped and the next poll tries again; handle, not the result of
            // the wait, tells whether a pixel was found.
            for (int y = client.top + 100; y < client.bottom - 100 && !image.Empty() && !handle; ++y)
                for (int x = client.left + 100; x < client.right - 100 && !handle; ++x)
                    if (image.At(x, y) != Rgb(GameColour)) handle = POINT{x, y};
            return handle.has_value();
        },
        3s);
    ASSERT_TRUE(handle) << "the sample picture does not show";
    ExpectDragMovesTheWindow(*handle);
}

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// With a window manager the window manager carries out a drag on the frame, following the X pointer.
TEST_F(OverlayMouse, DragsOnTheFrameResizeByExactlyThePointersWayThenADragOnALineMoves)
{
    // A miss is reported without ending the test, and later steps continue from the wanted
    // rectangle, not a measured one.
    const auto expectAt = [&](const RECT& want, const char* what) {
        const bool there = WaitUntil(
            [&] {
                const RECT now = WindowRectOf(Overlay());
                return EqualRect(&now, &want) != 0;
            },
            3s);
        EXPECT_TRUE(there) << what << ": the overlay is at " << Describe(WindowRectOf(Overlay())) << ", want "
                           << Describe(want);
    };
    const RECT start = WindowRectOf(Overlay());
    const int middle = (start.top + start.bottom) / 2;
    // The right edge of a RECT is exclusive, so right - 2 is the second-last pixel column, on the
    // frame. A window 640 wide becomes 760 wide while its left edge stays.
    ASSERT_TRUE(RealDrag(POINT{start.right - 2, middle}, POINT{start.right - 2 + 120, middle}))
        << "xdotool could not be run";
    const RECT wider{start.left, start.top, start.right + 120, start.bottom};
    expectAt(wider, "the first drag on the right edge");

    const int centre = (wider.left + wider.right) / 2;
    ASSERT_TRUE(RealDrag(POINT{centre, wider.bottom - 2}, POINT{centre, wider.bottom - 2 + 50}));
    const RECT taller{wider.left, wider.top, wider.right, wider.bottom + 50};
    expectAt(taller, "the second drag, on the bottom edge");

    // The first resize drew the default pattern: client columns 2, 4, ... are black, on the screen too.
    const POINT line = ClientPoint(300, 150);
    // Column 300 must be black and 301 clear. The drag waits for this, as a press on a clear pixel
    // would go to the game.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const ScreenImage image = CaptureScreen(RECT{line.x, line.y, line.x + 2, line.y + 1});
            return !image.Empty() && image.At(line.x, line.y) == Black &&
                   image.At(line.x + 1, line.y) == Rgb(GameColour);
        },
        3s))
        << "the default pattern does not show after the resize";
    ASSERT_TRUE(RealDrag(line, POINT{line.x - 70, line.y + 40}));
    expectAt(RECT{taller.left - 70, taller.top + 40, taller.right - 70, taller.bottom + 40}, "the drag on a line");
    EXPECT_TRUE(Game().Clicks().empty()) << "a press on the frame or a drawn pixel reached the game";
}

TEST_F(OverlayMouse, ClickOnAClearPixelReachesTheGameBeneath)
{
    ASSERT_NO_FATAL_FAILURE(DrawHorizontalLines());
    const RECT before = WindowRectOf(Overlay());
    const POINT clear = ClientPoint(200, 101);
    // A real pointer's click, as the X server delivers it, where the colour key's holes are.
    ASSERT_TRUE(RealClickAt(clear)) << "xdotool could not be run";
    // Clicks are compared in the game's client coordinates: with its client origin at (150, 90),
    // screen point (400, 300) becomes (250, 210).
    POINT want = clear;
    ScreenToClient(Game().Screen(), &want);
    ASSERT_TRUE(WaitUntil([&] { return !Game().Clicks().empty(); }, 3s)) << "the game received no click";
    const auto clicks = Game().Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].x, want.x);
    EXPECT_EQ(clicks[0].y, want.y);
    const RECT after = WindowRectOf(Overlay());
    EXPECT_TRUE(EqualRect(&before, &after)) << "a click through the overlay must not move it";
}

}  // namespace
}  // namespace vornelle::e2e
