// The real mouse over the overlay: drawn pixels are a handle for moving the window, key-colour pixels let the
// click through to the game beneath.
#include <gtest/gtest.h>

#include "driver/overlay_fixture.h"
#include "driver/x11_input.h"

namespace vornelle::e2e {
namespace {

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
        const RECT want{before.left + offset.x, before.top + offset.y, before.right + offset.x,
                        before.bottom + offset.y};
        EXPECT_TRUE(WaitUntil(
            [&] {
                const RECT now = WindowRectOf(Overlay());
                return EqualRect(&want, &now) != 0;
            },
            3s))
            << "the window is at " << WindowRectOf(Overlay()).left << "," << WindowRectOf(Overlay()).top
            << ", want " << want.left << "," << want.top;
        EXPECT_TRUE(Game().Clicks().empty()) << "a press on a drawn pixel reached the game";
    }
};

TEST_F(OverlayMouse, DraggingAPatternLineMovesTheWindow)
{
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
            for (int y = client.top + 100; y < client.bottom - 100 && !image.Empty() && !handle; ++y)
                for (int x = client.left + 100; x < client.right - 100 && !handle; ++x)
                    if (image.At(x, y) != Rgb(GameColour)) handle = POINT{x, y};
            return handle.has_value();
        },
        3s);
    ASSERT_TRUE(handle) << "the sample picture does not show";
    ExpectDragMovesTheWindow(*handle);
}

TEST_F(OverlayMouse, ClickOnAClearPixelReachesTheGameBeneath)
{
    ASSERT_NO_FATAL_FAILURE(DrawHorizontalLines());
    const RECT before = WindowRectOf(Overlay());
    const POINT clear = ClientPoint(200, 101);
    // Wine routes SendInput clicks by its own window tree, which has no holes: the click is made at the X server.
    NoteWineLimit("click made with xdotool: Wine routes SendInput clicks without regard to the colour key");
    ASSERT_TRUE(RealClickAt(clear)) << "xdotool could not be run";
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
