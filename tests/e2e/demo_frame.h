// The demo game's screen: a brick-breaker drawn at 160 x 120, to be enlarged without smoothing. Plain
// C++, so the core's tests can enlarge the same frame that the demo game shows under Wine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace demo {

// Builds one fixed frame in memory, back to front: DrawGameScreen allocates the buffer and passes
// it to each drawing step, which overwrites what earlier steps left there. Pixels lie row by row
// from the top, so a pixel's index is y * screenWidth + x. FillBox clips to the screen, while the
// lattice and the digits write by index and rely on coordinates that fit. Nothing depends on time
// or input, so repeated calls give the same picture.
inline constexpr int screenWidth = 160;
inline constexpr int screenHeight = 120;

using Pixels = std::vector<std::uint32_t>;  // 0x00RRGGBB, the layout of a 32-bit DIB

constexpr std::uint32_t backTop = 0x101830;
constexpr std::uint32_t backBottom = 0x241048;
constexpr std::uint32_t wallLight = 0xB8BCD0;
constexpr std::uint32_t wallDark = 0x5C6078;
constexpr std::uint32_t paddleBody = 0xD8DCE8;
constexpr std::uint32_t paddleEnd = 0xE03040;
constexpr std::uint32_t ballColour = 0xFFFFF0;
constexpr std::uint32_t digitColour = 0xF8E050;

// Indexed by the row of brickMap, so a row added there needs a colour here.
constexpr std::uint32_t brickRows[] = {0xE83838, 0xF08C20, 0xF0D840, 0x30B8A0, 0x3C78E0, 0xA848D0};

// Bricks already broken, one string per row.
constexpr std::string_view brickMap[] = {
    "############", "#####..#####", "###.####.###", "##..####..##", "#.########.#", "..##.##.##..",
};

using DigitGlyph = std::array<std::string_view, 5>;

// Indexed by the digit's value, so the order matters; DrawNumber reads five rows of three
// characters from each glyph.
constexpr DigitGlyph digitFont[] = {
    {"###", "# #", "# #", "# #", "###"}, {"## ", " # ", " # ", " # ", "###"}, {"###", "  #", "###", "#  ", "###"},
    {"###", "  #", " ##", "  #", "###"}, {"# #", "# #", "###", "  #", "  #"}, {"###", "#  ", "###", "  #", "###"},
    {"###", "#  ", "###", "# #", "###"}, {"###", "  #", "  #", "  #", "  #"}, {"###", "# #", "###", "# #", "###"},
    {"###", "# #", "###", "  #", "###"},
};

// Above 100 percent brightens. The cap keeps a channel from spilling into its neighbour: 0xE83838
// at 140 gives 324, cut to 255, and 78, so 0xFF4E4E. The percentage must not be negative.
constexpr std::uint32_t Shade(std::uint32_t colour, int percent)
{
    auto part = [&](int shift) { return std::min<std::uint32_t>(((colour >> shift) & 0xFF) * percent / 100, 0xFF); };
    return part(16) << 16 | part(8) << 8 | part(0);
}

// Parts outside the screen are cut off, and a width or height of zero or less draws nothing.
inline void FillBox(Pixels& pixels, int left, int top, int width, int height, std::uint32_t colour)
{
    for (int y = std::max(top, 0); y < std::min(top + height, screenHeight); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, screenWidth); ++x)
            pixels[y * screenWidth + x] = colour;
}

// Gives a at num 0 and b at num == den; den must not be zero, and num should stay between the two
// because nothing is clamped.
constexpr std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int num, int den)
{
    auto part = [&](int shift) {
        // Signed, because a channel may fall: green from 0x18 to 0x10 at 1/7 is 24 + -8 / 7 = 23.
        const int p = (a >> shift) & 0xFF, q = (b >> shift) & 0xFF;
        return static_cast<std::uint32_t>(p + (q - p) * num / den);
    };
    return part(16) << 16 | part(8) << 8 | part(0);
}

inline void DrawBackground(Pixels& pixels)
{
    constexpr int bands = 8;  // flat steps, as an old palette would give
    // The integer division yields bands 0 to 7 of 15 rows each; dividing by bands - 1 lets the
    // last one reach backBottom exactly.
    for (int y = 0; y < screenHeight; ++y)
        FillBox(pixels, 0, y, screenWidth, 1, Blend(backTop, backBottom, y * bands / screenHeight, bands - 1));
    for (int y = 14; y < screenHeight; y += 8)  // a faint lattice behind the play field
        for (int x = 8; x < screenWidth - 8; x += 8)
            pixels[y * screenWidth + x] = 0x383C64;
}

inline void DrawWalls(Pixels& pixels)
{
    FillBox(pixels, 0, 10, screenWidth, 4, wallDark);
    FillBox(pixels, 0, 10, screenWidth, 1, wallLight);
    for (int left : {0, screenWidth - 4}) {
        FillBox(pixels, left, 10, 4, screenHeight - 10, wallDark);
        FillBox(pixels, left + 1, 10, 1, screenHeight - 10, wallLight);
        // Column left + 1 is already light, so each stud shows as a bump one pixel wide beside it.
        for (int y = 18; y < screenHeight; y += 12)
            FillBox(pixels, left + 1, y, 2, 2, wallLight);
    }
}

inline void DrawBricks(Pixels& pixels)
{
    constexpr int brickWidth = 12, brickHeight = 5, left = 8, top = 22;
    for (int row = 0; row < static_cast<int>(std::size(brickMap)); ++row)
        for (int col = 0; col < static_cast<int>(brickMap[row].size()); ++col) {
            if (brickMap[row][col] != '#') continue;
            const int x = left + col * brickWidth, y = top + row * brickHeight;
            // One pixel less each way leaves a gap where the background shows between bricks.
            FillBox(pixels, x, y, brickWidth - 1, brickHeight - 1, brickRows[row]);
            FillBox(pixels, x, y, brickWidth - 1, 1, Shade(brickRows[row], 140));
            FillBox(pixels, x, y + brickHeight - 2, brickWidth - 1, 1, Shade(brickRows[row], 60));
        }
}

// Accepts only the characters 0 to 9, and the whole number must fit on the screen. Digits advance
// four pixels: three of glyph, one of space.
inline void DrawNumber(Pixels& pixels, std::string_view digits, int left, int top)
{
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int glyph = digits[i] - '0';
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (digitFont[glyph][row][col] == '#')
                    pixels[(top + row) * screenWidth + left + static_cast<int>(i) * 4 + col] = digitColour;
    }
}

inline Pixels DrawGameScreen()
{
    Pixels pixels(screenWidth * screenHeight);
    DrawBackground(pixels);
    DrawWalls(pixels);
    DrawBricks(pixels);
    FillBox(pixels, 66, 108, 26, 4, paddleBody);
    FillBox(pixels, 66, 108, 4, 4, paddleEnd);
    FillBox(pixels, 88, 108, 4, 4, paddleEnd);
    // Drawn after the red ends, so the shadow runs across them too, stopping one pixel short of
    // each side.
    FillBox(pixels, 67, 111, 24, 1, Shade(paddleBody, 60));
    FillBox(pixels, 96, 72, 3, 3, ballColour);
    FillBox(pixels, 93, 76, 2, 2, Shade(ballColour, 50));  // motion trail
    DrawNumber(pixels, "004560", 4, 2);
    DrawNumber(pixels, "3", screenWidth - 8, 2);
    return pixels;
}

}  // namespace demo
