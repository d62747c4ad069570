// The strength as the eye sees it, on a display with a compositor (tests/e2e/own-display --compositor): a black
// line at strength a over the game's colour c shows c × (255 − a) / 255; key-colour pixels show c unchanged.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "driver/console_fixture.h"
#include "driver/patterns.h"

namespace vornelle::e2e {
namespace {

std::string Hex(std::uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// Each channel within one step of rounding either way, and one more for the compositor's own.
bool Near(std::uint32_t got, std::uint32_t want)
{
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

std::uint32_t BlackAt(std::uint32_t backdrop, int alpha)
{
    const auto part = [&](int shift) { return ((backdrop >> shift) & 0xFF) * (255 - alpha) / 255; };
    return part(16) << 16 | part(8) << 8 | part(0);
}

using CompositedOverlay = LockedVornelle;

TEST_F(CompositedOverlay, EachStrengthBlendsTheLinesAndKeyPixelsShowTheGameUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    const HWND slider = FindWindowExW(Console(), nullptr, TRACKBAR_CLASSW, nullptr);
    ASSERT_TRUE(slider) << "the console has no strength slider";
    const RECT client = ClientRectOnScreen(Overlay());
    const POINT line{client.left + 40, client.top + 21};  // a column of the default pattern, above the console
    ASSERT_TRUE(PatternDarkAt(ScanMode::VerticalInterlacedX1, 40, 21, 1));
    const POINT clear{line.x + 1, line.y};
    const RECT console = WindowRectOf(Console());
    ASSERT_FALSE(PtInRect(&console, line)) << "the console covers the pixels to measure";
    const std::uint32_t game = Rgb(GameColour);

    // Then as a drag of the slider's thumb leaves it.
    bool settled = true;  // the first strength is the one the lock settles at
    for (int strength : {190, 255, 128, 0, 190}) {
        SCOPED_TRACE("strength " + std::to_string(strength));
        if (!settled) {
            SendMessageW(slider, TBM_SETPOS, TRUE, strength);
            PostMessageW(Console(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, strength),
                         reinterpret_cast<LPARAM>(slider));
        }
        settled = false;
        const std::uint32_t want = BlackAt(game, strength);
        std::uint32_t gotLine = 0;
        std::uint32_t gotClear = 0;
        const bool shown = WaitUntil(
            [&] {
                const ScreenImage image = CaptureScreen(RECT{line.x, line.y, clear.x + 1, line.y + 1});
                if (image.Empty()) return false;
                gotLine = image.At(line.x, line.y);
                gotClear = image.At(clear.x, clear.y);
                return Near(gotLine, want) && gotClear == game;
            },
            3s, 30ms);
        EXPECT_TRUE(shown) << "the line shows " << Hex(gotLine) << ", want " << Hex(want) << " within 2; the key pixel "
                           << Hex(gotClear) << ", want the game's " << Hex(game);
    }
}

}  // namespace
}  // namespace vornelle::e2e
