// Draws the program's sample screen and icon at build time, so the repository holds no binary art.
// Usage: vornelle_art OUTDIR  ->  OUTDIR/sample_screen.png, OUTDIR/vornelle.ico
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace vornelle::art {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};

// Pure green is the overlay's transparent key colour: a pixel of it would be a hole in the sample picture.
constexpr bool IsKeyColour(Rgb c)
{
    // The match is exact on all three channels, so a near green such as {0, 254, 0} passes as an
    // ordinary colour.
    return c.r == 0 && c.g == 255 && c.b == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Palette and sprite art. A sprite is rows of palette keys; '.' is transparent.

struct PaletteEntry {
    char key;
    Rgb colour;
};

// Keys are case-sensitive, so 'B' is blue and 'b' is cockpit glass. A sprite letter needs an entry
// here; Colour() searches from the top and takes the first match.
constexpr PaletteEntry palette[] = {
    {'K', {18, 14, 34}},     // outline
    {'W', {250, 250, 244}},  // white
    {'L', {196, 204, 220}},  // light steel
    {'G', {112, 122, 150}},  // steel
    {'D', {62, 68, 96}},     // dark steel
    {'B', {48, 96, 210}},    // blue
    {'b', {128, 208, 252}},  // cockpit glass
    {'R', {220, 40, 48}},    // red
    {'O', {252, 140, 28}},   // orange
    {'Y', {252, 232, 80}},   // yellow
    {'P', {176, 56, 196}},   // purple
    {'p', {246, 132, 220}},  // pink
    {'T', {28, 168, 150}},   // teal
    {'t', {120, 232, 208}},  // pale teal
    {'E', {60, 188, 84}},    // leaf
    {'e', {24, 110, 62}},    // dark leaf
    {'N', {132, 82, 44}},    // bark
};

// Checked while compiling, so a palette entry in the key colour stops the build before any picture
// is drawn.
static_assert(std::ranges::none_of(palette, [](const PaletteEntry& e) { return IsKeyColour(e.colour); }));

constexpr Rgb Colour(char key)
{
    for (const auto& entry : palette)
        if (entry.key == key) return entry.colour;
    return {255, 0, 255};  // an unknown key shows up loudly in the preview
}

using Art = std::span<const std::string_view>;

constexpr std::string_view playerShip[] = {
    "..KKKK....................", "..KWLLK...................", "...KLLGK.....KKKKK........",
    "...KLLLGKKKKKbbbbbKK......", "KKKKLLLLLLLLKbWWbbbbKKK...", "OYYKGGLLLLLLLKKKKKKKLLLKK.",
    "YWWKGGGLLLLLLLLLLLLLLLLLLK", "OYYKDGGGGGGGGGGGGGGGGGKKK.", "KKKKDDDDDDDDDDKKKKKKKK....",
    "...KRRDDKKKKKK............", "...KKKKK..................",
};

constexpr std::string_view bugEnemy[] = {
    "..K......K..", "...K....K...", "...KKKKKK...", "..KPPPPPPK..", ".KPpPPPPpPK.", "KPPWKPPWKPPK",
    "KPPWWPPWWPPK", "KPPPPPPPPPPK", ".KPKPKKPKPK.", "KPK.K..K.KPK", "KK........KK",
};

constexpr std::string_view orbEnemy[] = {
    "...KKKKK...", ".KKTTTTTKK.", ".KTtTTTTTK.", "KTtTKKKTTTK", "KTTKRYRKTTK", "KTTKRRRKTTK",
    "KTTTKKKTTTK", ".KTTTTTTTK.", ".KKTTTTTKK.", "KOK.KKK.KOK", ".K.......K.",
};

constexpr std::string_view explosion[] = {
    "......R......", "..R..RYR..R..", "...RROYORR...", "..ROYYWYYOR..", ".RRYWWWWWYRR.", "ROYWWWWWWWYOR",
    ".RRYWWWWWYRR.", "..ROYYWYYOR..", "...RROYORR...", "..R..RYR..R..", "......R......",
};

constexpr std::string_view powerCapsule[] = {
    "..KKKKK..", ".KOOOOOK.", "KOWWWYOOK", "KOWOOWOOK", "KOWWWYOOK", "KOWOOOOOK", ".KOOOOOK.", "..KKKKK..",
};

constexpr std::string_view groundTurret[] = {
    ".......KK....", "......KLGK...", ".....KLGK....", "...KKLGKK....", "..KLLLGGGK...",
    ".KLLGGGGDDK..", "KKKKKKKKKKKK.", "KGRGGRGGRGGK.", "KKKKKKKKKKKK.",
};

constexpr std::string_view palmTree[] = {
    "..EE.....EE..", ".EEeEE.EEeEE.", "E...eEEEe...E", "...EEeNeEE...", "..E..KNK..E..", ".....KNK.....",
    ".....KNNK....", "......KNK....", "......KNK....", "......KNK....", ".....KNNK....", ".....KNK.....",
};

constexpr std::string_view lifeShip[] = {
    "KK......", "KLKKK...", "OKLbbKK.", "KLLLLLLK", "KKKKKK..",
};

constexpr std::string_view enemyShot[] = {
    ".p.",
    "pWp",
    ".p.",
};

constexpr std::string_view laserBolt[] = {
    "..bbbbbbb.",
    "bWWWWWWWWW",
    "..bbbbbbb.",
};

// ---------------------------------------------------------------------------------------------------------------
// A 5 x 7 pixel font holding just the characters the screen prints.

struct Glyph {
    char ch;
    std::array<std::string_view, 7> rows;
};

// FindGlyph() skips nothing for the caller: a character without an entry here leaves a blank cell.
// The HUD strings need just these digits and letters, and the space relies on that blank cell.
constexpr Glyph font[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "  ## ", " #   ", "#    ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
};

// Five columns of strokes and one blank column between neighbours.
constexpr int glyphAdvance = 6;

// The result points into the static font table, so it stays valid and nobody frees it. Null means
// that the character has no glyph, which is how a space comes back.
constexpr const Glyph* FindGlyph(char ch)
{
    for (const auto& glyph : font)
        if (glyph.ch == ch) return &glyph;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Scene layout, in pixels of the low-resolution game screen (enlarged 3 times for the picture).

constexpr int sampleWidth = 637;
constexpr int sampleHeight = 478;
constexpr int pixelScale = 3;
// Rounds up, so that the enlarged scene covers the whole picture: (637 + 2) / 3 = 213 columns,
// which would fill 639 pixels, and EnlargeWithScanLines() cuts off the surplus.
constexpr int lowWidth = (sampleWidth + pixelScale - 1) / pixelScale;
// Rounds up like the width: (478 + 2) / 3 = 160 rows.
constexpr int lowHeight = (sampleHeight + pixelScale - 1) / pixelScale;

constexpr int scoreRow = 22;  // the overlay hides rows above 19 (56 / 3)
constexpr int horizonRow = 112;
constexpr int groundRow = 128;
constexpr int hudBarRow = 144;

// A band starts where the one before it ends, and endRow itself is the first row outside it.
struct SkyBand {
    int endRow;
    Rgb colour;
};

// The rows must ascend and the last must be lowHeight, because DrawSky() fills from one endRow to
// the next and would leave black rows below a shorter table.
constexpr SkyBand skyBands[] = {
    {34, {12, 10, 40}},   {48, {22, 16, 66}},     {60, {42, 24, 96}},
    {70, {76, 34, 124}},  {79, {120, 46, 138}},   {87, {170, 60, 134}},
    {94, {212, 84, 120}}, {100, {238, 118, 104}}, {lowHeight, {250, 162, 96}},
};

constexpr Rgb sunTop{255, 240, 130};
constexpr Rgb sunBottom{255, 122, 72};
constexpr Rgb farMountainLit{112, 62, 140};
constexpr Rgb farMountainShade{80, 42, 112};
constexpr Rgb snowCap{232, 204, 236};
constexpr Rgb nearHill{40, 30, 78};
constexpr Rgb nearHillRim{70, 48, 110};
constexpr Rgb grassTop{120, 224, 96};
constexpr Rgb grass{44, 160, 72};
constexpr Rgb soilA{128, 78, 44};
constexpr Rgb soilB{104, 60, 36};
constexpr Rgb soilLine{70, 40, 28};
constexpr Rgb hudBar{10, 8, 22};
constexpr Rgb hudRule{78, 52, 130};
constexpr Rgb labelRed{246, 60, 64};
constexpr Rgb textWhite{250, 250, 244};
constexpr Rgb textYellow{252, 232, 80};
constexpr Rgb textShadow{18, 14, 34};
constexpr Rgb starColour{220, 220, 255};
constexpr Rgb cloudColour{236, 128, 160};
constexpr Rgb cloudShade{196, 88, 140};

// A list kept by hand for the assertion below: a new scene colour gets the compile-time check once
// it is added here. Blended and darkened colours are not in it; main() tests those in the finished
// picture.
constexpr Rgb sceneColours[] = {
    sunTop,     sunBottom,  farMountainLit, farMountainShade, snowCap,   nearHill, nearHillRim, grassTop,
    grass,      soilA,      soilB,          soilLine,         hudBar,    hudRule,  labelRed,    textWhite,
    textYellow, textShadow, starColour,     cloudColour,      cloudShade};
static_assert(std::ranges::none_of(sceneColours, IsKeyColour));
static_assert(std::ranges::none_of(skyBands, [](const SkyBand& band) { return IsKeyColour(band.colour); }));

// Sun rows (below its centre) left out, widening downwards as on a striped arcade sunset.
constexpr int sunGapRows[] = {5, 9, 12, 13, 16, 17, 19, 20, 21};

// ---------------------------------------------------------------------------------------------------------------
// Raster helpers.

struct Image {
    // Pixels lie row by row from the top left, so pixel (x, y) is at index y * width + x.
    int width;
    int height;
    std::vector<Rgb> pixels;

    // The pixels start out black. Casting the width first makes the product a size_t, so it is not
    // computed in int.
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}

    // Points outside the image are dropped, so sprites, clouds and text may hang over an edge
    // without clipping of their own.
    void Plot(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
    // Unlike Plot() this has no bounds check; the caller must keep x and y inside the image.
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The bottom row is excluded, so FillRows(image, 128, 129, c) paints one row, and top == bottom
// paints none.
void FillRows(Image& image, int top, int bottom, Rgb c)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width; ++x)
            image.Plot(x, y, c);
}

// Each row is drawn to its own length and '.' leaves the pixel beneath as it was, so what has been
// drawn before shows through the gaps of a sprite.
void DrawArt(Image& image, Art art, int left, int top)
{
    for (int row = 0; row < static_cast<int>(art.size()); ++row)
        for (int col = 0; col < static_cast<int>(art[row].size()); ++col)
            if (art[row][col] != '.') image.Plot(left + col, top + row, Colour(art[row][col]));
}

void DrawText(Image& image, std::string_view text, int left, int top, Rgb c)
{
    for (int pass = 0; pass < 2; ++pass) {  // shadow first, so it only shows below and right of the strokes
        // The shadow is the same text moved one pixel right and down. It fills column 5 of a cell,
        // the blank one, and an eighth row below the seven of the glyph.
        const int shift = pass == 0 ? 1 : 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const Glyph* glyph = FindGlyph(text[i]);
            // The position comes from the index i, so a skipped character still takes up its 6
            // columns.
            if (!glyph) continue;
            const int x0 = left + static_cast<int>(i) * glyphAdvance + shift;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph->rows[row][col] == '#') image.Plot(x0 + col, top + row + shift, pass ? c : textShadow);
        }
    }
}

// The blank column after the last character is not counted, nor is the shadow: "STAGE 3" has 7
// characters and gives 7 * 6 - 1 = 41. An empty text would give -1.
int TextWidth(std::string_view text)
{
    return static_cast<int>(text.size()) * glyphAdvance - 1;
}

// Fixed integer hash, so the star field is the same on every run and every machine.
constexpr std::uint32_t Hash(std::uint32_t x, std::uint32_t y)
{
    // Unsigned arithmetic wraps by definition, where int would overflow with undefined results.
    // Hash(0, 0) is 0, which DrawStars() counts as a star, so the top left pixel is a pink one.
    std::uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A zigzag that equals period at multiples of the period and falls to about 0 halfway between
// them: with period 8, x = 0 gives 8 and x = 4 gives 0. The period must be positive.
constexpr int Triangle(int x, int period)
{
    // The remainder of a negative x is negative in C++, so the period is added and the remainder
    // taken again. For x = -2 and period 8 this gives m = 6 and a result of 4. FarRidge() gets
    // such an x at the left edge.
    const int m = ((x % period) + period) % period;
    return std::abs(2 * m - period);
}

// Goes from a at num = 0 to b at num = den. The callers must keep num within 0 to den and den
// above zero, or a channel could leave its 8 bits.
Rgb Mix(Rgb a, Rgb b, int num, int den)
{
    // The channels are widened to int, so q - p may be negative, and multiplying before dividing
    // keeps the fraction. Green from 240 to 122 at 24 / 48 is 240 - 118 * 24 / 48 = 181.
    auto lerp = [&](int p, int q) { return static_cast<std::uint8_t>(p + (q - p) * num / den); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

// ---------------------------------------------------------------------------------------------------------------
// The scene, back to front.

void DrawSky(Image& image)
{
    int top = 0;
    for (std::size_t i = 0; i < std::size(skyBands); ++i) {
        // The band is filled before its last row is dithered, or the fill would wipe out the dots.
        // The dots take alternate columns, starting at 0 for an even endRow and at 1 for an odd
        // one: the band ending at 34 gets dots on row 33 at columns 0, 2, 4 and so on.
        FillRows(image, top, skyBands[i].endRow, skyBands[i].colour);
        // One dithered row softens each step between bands, as period hardware did.
        if (i + 1 < std::size(skyBands))
            for (int x = (skyBands[i].endRow & 1); x < image.width; x += 2)
                image.Plot(x, skyBands[i].endRow - 1, skyBands[i + 1].colour);
        // The next band begins just below the dithered row and so leaves it intact.
        top = skyBands[i].endRow;
    }
}

void DrawStars(Image& image)
{
    for (int y = 0; y < 66; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The hash depends on the position alone. About one pixel in 97 becomes a star, and
            // bit 8 of the same hash picks its colour.
            const std::uint32_t h = Hash(x, y);
            // Rows 20 to 30 stay empty. The score text and its shadow take rows 22 to 29, and
            // stray stars there would look like parts of the characters.
            const bool besideScore = y >= scoreRow - 2 && y <= scoreRow + 8;
            if (h % 97 == 0 && !besideScore) image.Plot(x, y, h & 0x100 ? starColour : Colour('p'));
        }
    // Column and row of three larger stars, each a white centre with four pale arms. They come
    // after the random stars and overwrite those in their way.
    constexpr std::array<std::array<int, 2>, 3> twinkles = {{{22, 44}, {178, 38}, {118, 54}}};
    for (auto [x, y] : twinkles) {
        image.Plot(x, y, textWhite);
        for (int d : {-1, 1}) {
            image.Plot(x + d, y, starColour);
            image.Plot(x, y + d, starColour);
        }
    }
}

void DrawSun(Image& image)
{
    // The disc spans rows 60 to 108. DrawFarMountains() runs later and covers whatever part of it
    // lies behind the ridge.
    constexpr int cx = 150, cy = 84, radius = 24;
    for (int dy = -radius; dy <= radius; ++dy) {
        // A skipped row keeps the sky drawn before, which makes the stripes. The table has
        // positive offsets, so the upper half stays whole.
        if (std::ranges::find(sunGapRows, dy) != std::end(sunGapRows)) continue;
        // Half the width of the circle at this row: 24 at the centre, 0 at the top and bottom,
        // which still plots one pixel. dy stays within the radius, so the root never gets a
        // negative number.
        const int half = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
        // The share runs from 0 / 48 at the top row to 48 / 48 at the bottom row.
        const Rgb c = Mix(sunTop, sunBottom, dy + radius, 2 * radius);
        for (int dx = -half; dx <= half; ++dx)
            image.Plot(cx + dx, cy + dy, c);
    }
}

void DrawCloud(Image& image, int left, int top, int length)
{
    // Three rows of unequal length give the rounded shape. With left 118 and length 30 the middle
    // row covers 118 to 147, the top row 121 to 145 and the shaded bottom row 120 to 143.
    for (int x = left + 3; x < left + length - 2; ++x)
        image.Plot(x, top, cloudColour);
    for (int x = left; x < left + length; ++x)
        image.Plot(x, top + 1, cloudColour);
    for (int x = left + 2; x < left + length - 4; ++x)
        image.Plot(x, top + 2, cloudShade);
}

// Returns the top row of the ridge in column x, as three zigzags of different period subtracted
// from row 110. They take off at most 22, 7 and 2, so the ridge stays within rows 79 to 110.
// Column 0 gives 110 - 7 - 2 - 2 = 99.
int FarRidge(int x)
{
    return horizonRow - 2 - Triangle(x + 20, 62) * 22 / 62 - Triangle(x + 7, 23) * 7 / 23 - Triangle(x, 8) / 4;
}

void DrawFarMountains(Image& image)
{
    for (int x = 0; x < image.width; ++x) {
        const int top = FarRidge(x);
        // Row numbers grow downwards, so a larger value on the right means a falling slope. In
        // column 0 the ridge is at 97 two columns to the left and at 102 two to the right, so it
        // is lit. FarRidge() is a formula and may be asked for columns outside the image.
        const bool lit = FarRidge(x + 2) > FarRidge(x - 2);  // faces that fall to the right face the sun
        for (int y = top; y < groundRow; ++y)
            image.Plot(x, y, lit ? farMountainLit : farMountainShade);
        // Just the peaks that rise above row 88 get snow, two pixels deep, painted over the rock
        // drawn above.
        for (int y = top; y < top + 2 && top < 88; ++y)
            image.Plot(x, y, snowCap);
    }
}

void DrawNearHills(Image& image)
{
    for (int x = 0; x < image.width; ++x) {
        // The two waves together stay within -8 and 8, so the hilltop lies between rows 111 and
        // 127. That is above groundRow, so each column has at least its rim pixel.
        const double wave = 5.0 * std::sin(x * 0.071) + 3.0 * std::sin(x * 0.19 + 1.3);
        const int top = groundRow - 9 - static_cast<int>(std::lround(wave));
        image.Plot(x, top, nearHillRim);
        for (int y = top + 1; y < groundRow; ++y)
            image.Plot(x, y, nearHill);
    }
}

void DrawGround(Image& image)
{
    // The ground is one bright row at 128, two grass rows at 129 and 130, and soil from 131 down
    // to the HUD bar at 144.
    FillRows(image, groundRow, groundRow + 1, grassTop);
    FillRows(image, groundRow + 1, groundRow + 3, grass);
    for (int x = 0; x < image.width; x += 5)
        image.Plot(x, groundRow - 1, grass);  // tufts
    for (int y = groundRow + 3; y < hudBarRow; ++y) {
        // Four rows make one course of soil, the fourth being its seam: rows 131 to 133 are tiles
        // and 134 is the line. Row 143 starts a new course that the HUD bar cuts short.
        const int band = (y - groundRow - 3) / 4;
        const int shift = band * 3;  // staggered bricks of soil suggest the scroll
        for (int x = 0; x < image.width; ++x) {
            const bool seam = (y - groundRow - 3) % 4 == 3;
            // Tiles are 8 pixels wide and alternate in colour. In the second course the shift is
            // 3, so the first change comes at column 5 instead of 8.
            const bool tileA = ((x + shift) / 8) % 2 == 0;
            image.Plot(x, y, seam ? soilLine : (tileA ? soilA : soilB));
        }
    }
}

void DrawHud(Image& image)
{
    // This string is measured and not drawn. It has to keep the same characters and spaces as the
    // four pieces below, whose offsets 4, 12 and 15 are positions in it. Its 21 characters are 125
    // pixels wide, which gives left = (212 - 125) / 2 = 43.
    const int left = (lowWidth - 1 - TextWidth("1UP 012300  HI 050000")) / 2;
    DrawText(image, "1UP", left, scoreRow, labelRed);
    DrawText(image, "012300", left + 4 * glyphAdvance, scoreRow, textWhite);
    DrawText(image, "HI", left + 12 * glyphAdvance, scoreRow, labelRed);
    DrawText(image, "050000", left + 15 * glyphAdvance, scoreRow, textYellow);

    FillRows(image, hudBarRow, lowHeight, hudBar);
    // Painted after the bar, whose first row it replaces.
    FillRows(image, hudBarRow, hudBarRow + 1, hudRule);
    for (int i = 0; i < 3; ++i)
        DrawArt(image, lifeShip, 8 + i * 11, hudBarRow + 5);
    // Aligned at the right: the text starts at 200 - 41 = 159 and its last stroke column is 199.
    DrawText(image, "STAGE 3", 200 - TextWidth("STAGE 3"), hudBarRow + 4, textWhite);
}

void DrawActors(Image& image)
{
    // The sprite has 12 rows and starts 11 above groundRow, so the foot of the trunk covers the
    // top row of grass. The turret below, 9 rows high, is set down in the same way. Both need the
    // ground to be there already.
    DrawArt(image, palmTree, 14, groundRow - 11);
    DrawArt(image, palmTree, 124, groundRow - 11);
    DrawArt(image, groundTurret, 170, groundRow - 8);

    // The nose of the ship, the middle of both laser bolts and the centre of the explosion share
    // row 81: 75 + 6, 80 + 1 and 76 + 5. Moving one of them means moving the others.
    DrawArt(image, playerShip, 24, 75);
    for (int x : {56, 75})
        DrawArt(image, laserBolt, x, 80);
    DrawArt(image, explosion, 94, 76);

    // A wave of bugs swooping in on a sine path.
    for (int i = 0; i < 5; ++i) {
        const int x = 116 + i * 17;
        // With i from 0 to 4 the rows are 54, 62, 61, 51 and 45. The bugs are 12 wide and 17
        // apart, so 5 columns stay free between them.
        const int y = 54 + static_cast<int>(std::lround(9.0 * std::sin(i * 1.15)));
        DrawArt(image, bugEnemy, x, y);
    }
    DrawArt(image, orbEnemy, 150, 98);
    DrawArt(image, orbEnemy, 184, 86);
    for (auto [x, y] : std::array<std::array<int, 2>, 3>{{{138, 102}, {124, 96}, {66, 100}}})
        DrawArt(image, enemyShot, x, y);
    DrawArt(image, powerCapsule, 84, 104);
}

Image DrawScene()
{
    // The order of the calls is the depth of the scene, as each step overwrites what lies under
    // it. The clouds must follow the sun they cross, the mountains must follow both, and the HUD
    // comes last so that its bar covers the bottom rows.
    Image scene(lowWidth, lowHeight);
    DrawSky(scene);
    DrawStars(scene);
    DrawSun(scene);
    DrawCloud(scene, 118, 84, 30);
    DrawCloud(scene, 160, 96, 22);
    DrawCloud(scene, 8, 90, 26);
    DrawFarMountains(scene);
    DrawNearHills(scene);
    DrawGround(scene);
    DrawActors(scene);
    DrawHud(scene);
    return scene;
}

// Nearest-neighbour enlargement, with every third row darkened like a CRT's scan lines.
Image EnlargeWithScanLines(const Image& scene)
{
    Image out(sampleWidth, sampleHeight);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The integer division maps 3 x 3 output pixels to one scene pixel. The last ones, 636
            // / 3 = 212 and 477 / 3 = 159, are still inside the 213 x 160 scene, which At() needs.
            Rgb c = scene.At(x / pixelScale, y / pixelScale);
            // Each scene row thus shows as two full rows and one at two fifths of the brightness;
            // 250 becomes 100. The product is computed in int, so it does not wrap at 8 bits.
            if (y % 3 == 2)
                c = {static_cast<std::uint8_t>(c.r * 2 / 5), static_cast<std::uint8_t>(c.g * 2 / 5),
                     static_cast<std::uint8_t>(c.b * 2 / 5)};
            out.Plot(x, y, c);
        }
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// PNG encoding: 8-bit RGB, unfiltered rows, one IDAT.

void PutBe32(Bytes& out, std::uint32_t v)
{
    // Highest byte first, as PNG wants its numbers: 637 is written as 00 00 02 7D. The shift is
    // signed, so the loop can end when it drops below zero.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The array parameter accepts a four-letter literal with its terminating zero and rejects other
// lengths when compiling.
void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data)
{
    // The length counts the data alone, without the type or the checksum. For IEND it is 0.
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    // An index rather than a pointer, because the inserts below may move the buffer.
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length. The inner call with Z_NULL
    // yields zlib's starting value.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    PutBe32(out, static_cast<std::uint32_t>(crc));
}

// PNG bytes of unfiltered rows (each row its filter byte 0 and its pixels); colour type 2 is RGB, 6 is RGBA.
std::optional<Bytes> PackPng(int width, int height, std::uint8_t colourType, const Bytes& raw)
{
    // This variable goes in as the room available and comes back as the bytes written, hence the
    // resize afterwards. compressBound() gives the worst case, so the buffer is large enough even
    // for data that does not shrink.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return std::nullopt;
    packed.resize(packedSize);

    Bytes header;
    PutBe32(header, static_cast<std::uint32_t>(width));
    PutBe32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});  // depth 8, deflate, no filter set, no interlace

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

std::optional<Bytes> EncodePng(const Image& image)
{
    Bytes raw;
    // One filter byte and three colour bytes a pixel: 478 * (1 + 637 * 3) = 913936 bytes for the
    // sample screen.
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + image.width * 3));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = image.At(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b});
        }
    }
    return PackPng(image.width, image.height, 2, raw);
}

// ---------------------------------------------------------------------------------------------------------------
// The icon: a white gear with a grey exclamation mark, anti-aliased by supersampling.

struct Vec {
    double x, y;
};

// Colour runs from 0 to 255 but alpha from 0 to 1, so multiplying a colour by its alpha keeps it
// on the 0 to 255 scale.
struct Rgba {
    double r, g, b, a;  // premultiplied while averaging
};

constexpr int gearTeeth = 8;
constexpr int supersample = 8;
constexpr Rgba gearOutline{46, 50, 60, 1};
constexpr Rgba gearHubRing{204, 208, 218, 1};
constexpr Rgba markGrey{118, 122, 132, 1};

// Returns a closed polygon around (0, 0), seven points a tooth and 56 in all. The last point is
// not joined to the first here; SignedDistance() adds that edge.
std::vector<Vec> GearOutline(double outer, double root)
{
    // A tooth and its valley take 45 degrees. The tip reaches 7.2 degrees to either side of the
    // centre and the base 11.7, which slopes the flanks.
    constexpr double period = 2 * std::numbers::pi / gearTeeth;
    constexpr double tipHalf = period * 0.16;
    constexpr double baseHalf = period * 0.26;
    std::vector<Vec> points;
    auto polar = [&](double radius, double angle) {
        points.push_back({radius * std::sin(angle), -radius * std::cos(angle)});  // angle 0 points up
    };
    for (int k = 0; k < gearTeeth; ++k) {
        const double centre = k * period;
        polar(root, centre - baseHalf);
        polar(outer, centre - tipHalf);
        polar(outer, centre + tipHalf);
        polar(root, centre + baseHalf);
        // Stops at three quarters of the valley because the next tooth's first point is the
        // fourth. Adding it here too would make an edge of zero length, and SegmentDistance()
        // would divide by zero.
        for (int step = 1; step <= 3; ++step)  // the valley follows the root circle
            polar(root, centre + baseHalf + (period - 2 * baseHalf) * step / 4);
    }
    return points;
}

double SegmentDistance(Vec p, Vec a, Vec b)
{
    const Vec ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
    // t is the place of the nearest point along the edge, 0 at a and 1 at b. Clamping makes the
    // ends count for points beyond them. The two ends must differ, as the divisor is the squared
    // length.
    const double t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0, 1.0);
    return std::hypot(ap.x - t * ab.x, ap.y - t * ab.y);
}

// Negative inside the polygon, positive outside, in the polygon's units.
double SignedDistance(Vec p, const std::vector<Vec>& polygon)
{
    double nearest = 1e9;
    bool inside = false;
    // j trails i by one and begins at the last point, so the first edge examined is the one that
    // closes the polygon.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec a = polygon[j], b = polygon[i];
        nearest = std::min(nearest, SegmentDistance(p, a, b));
        // Counts the edges crossed by a ray to the right; an odd count means inside. The first
        // test holds just for edges with ends on different sides of the ray, so it also keeps a
        // level edge from dividing by zero, and a corner on the ray is not counted twice for one
        // crossing.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
    }
    return inside ? -nearest : nearest;
}

bool InExclamation(Vec p, double unit)
{
    // y grows downwards and 0 is the centre of the gear, so the bar starts above the centre and
    // ends slightly below it.
    const double barTop = -0.46 * unit, barBottom = 0.10 * unit;
    if (p.y >= barTop && p.y <= barBottom) {
        const double t = (p.y - barTop) / (barBottom - barTop);
        const double halfWidth = unit * (0.15 - 0.05 * t);  // tapers towards the dot
        if (std::abs(p.x) <= halfWidth) return true;
    }
    // The radius equals the bar's half width at its top, so the cap joins without a step. It
    // carries the mark up to 0.61 of the unit.
    if (std::hypot(p.x, p.y - barTop) <= 0.15 * unit) return true;  // rounded top
    // The dot reaches from 0.20 to 0.44 of the unit, which leaves a gap of 0.10 below the bar.
    return std::hypot(p.x, p.y - 0.32 * unit) <= 0.12 * unit;
}

Rgba IconSample(Vec p, const std::vector<Vec>& gear, double outer, int size)
{
    // One pixel up to 48 × 48, wider in the large image so that the rim still reads at its size.
    const double outlineWidth = std::max(1.0, size / 48.0);
    // The order of the tests decides what covers what: outside, rim, mark, ring, then the white
    // face. In the 32 pixel icon the ring begins 8.72 pixels from the centre and the mark reaches
    // 8.78, so the mark is tested first to keep its tip.
    const double distance = SignedDistance(p, gear);
    if (distance > outlineWidth) return {0, 0, 0, 0};
    if (distance > 0) return gearOutline;
    if (InExclamation(p, outer)) return markGrey;
    const double hub = std::hypot(p.x, p.y);
    // The 16 pixel icon goes without the ring.
    if (size >= 32 && std::abs(hub - 0.64 * outer) < 0.5 * outlineWidth) return gearHubRing;
    // Falls from 255 at the top of the gear through 242 at its centre to 229 at the bottom.
    const double shade = 255 - 26 * std::clamp((p.y / outer + 1) / 2, 0.0, 1.0);  // lit from above
    return {shade, shade, std::min(shade + 2, 255.0), 1};                         // a cool white
}

// Straight-alpha BGRA rows, top row first.
Bytes DrawIconPixels(int size)
{
    // Leaves room for the rim, which lies outside the polygon: it takes one outline width of the
    // 1.6, and 0.6 stays clear to the edge. For size 48 this is 24 - 1.6 = 22.4.
    const double outer = size / 2.0 - 1.6 * std::max(1.0, size / 48.0);
    const auto gear = GearOutline(outer, outer * 0.76);
    Bytes bgra;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < supersample; ++sy)
                for (int sx = 0; sx < supersample; ++sx) {
                    // Samples sit in the middle of their 8 x 8 cells and are measured from the
                    // icon's centre. In a 16 pixel icon the first is at 0.0625 - 8 = -7.9375, the
                    // mirror image of the last.
                    const Vec p{x + (sx + 0.5) / supersample - size / 2.0, y + (sy + 0.5) / supersample - size / 2.0};
                    const Rgba s = IconSample(p, gear, outer, size);
                    // Colours are weighted by alpha, so transparent samples, which are black, do
                    // not darken the edge.
                    sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
                }
            const double alpha = sum.a / (supersample * supersample);
            auto channel = [&](double premultiplied) {
                // Dividing by the summed alpha gives straight colour again. With 16 of 64 samples
                // on the rim, red is 736 / 16 = 46 and alpha is 0.25, stored as 64. A pixel
                // without any coverage would divide by zero and gets 0 instead.
                return static_cast<std::uint8_t>(sum.a > 0 ? std::lround(premultiplied / sum.a) : 0);
            };
            bgra.insert(bgra.end(), {channel(sum.b), channel(sum.g), channel(sum.r),
                                     static_cast<std::uint8_t>(std::lround(alpha * 255))});
        }
    return bgra;
}

void PutLe(Bytes& out, std::uint32_t v, int bytes)
{
    // Lowest byte first, so 32 in two bytes is 20 00. Higher bytes are dropped, and the count must
    // not exceed 4, the width of v.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One icon image: BITMAPINFOHEADER (height doubled for the AND mask), bottom-up BGRA, then the AND mask.
Bytes IconImage(int size)
{
    const Bytes pixels = DrawIconPixels(size);
    // A mask row holds one bit a pixel and is padded to a multiple of 4 bytes: 8 bytes for size
    // 48, 4 for sizes 32 and 16.
    const int maskStride = (size + 31) / 32 * 4;
    Bytes out;
    PutLe(out, 40, 4);                                   // biSize
    PutLe(out, size, 4);                                 // biWidth
    PutLe(out, 2 * size, 4);                             // biHeight: colour and mask
    PutLe(out, 1, 2);                                    // biPlanes
    PutLe(out, 32, 2);                                   // biBitCount
    PutLe(out, 0, 4);                                    // biCompression: BI_RGB
    // For size 48 this is 9216 bytes of colour and 384 of mask, 9600 together. The header is not
    // included.
    PutLe(out, size * size * 4 + maskStride * size, 4);  // biSizeImage
    // Four zero fields of 4 bytes bring the header to the 40 bytes announced in its first field.
    for (int i = 0; i < 4; ++i)
        PutLe(out, 0, 4);  // resolution and colour counts
    for (int y = size - 1; y >= 0; --y)
        out.insert(out.end(), pixels.begin() + y * size * 4, pixels.begin() + (y + 1) * size * 4);
    // The mask runs from the bottom row up like the colours, or it would cut out a mirrored gear.
    // A set bit marks a pixel of alpha 0, with the leftmost pixel in the highest bit: x = 9 is
    // 0x40 in the second byte.
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < size; ++x)
            if (pixels[(y * size + x) * 4 + 3] == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The 256 × 256 image is stored as PNG, as Explorer expects of its large views; the small ones as bitmaps.
constexpr int LargeIconSize = 256;

std::optional<Bytes> LargeIconImage()
{
    const Bytes bgra = DrawIconPixels(LargeIconSize);
    Bytes raw;
    for (int y = 0; y < LargeIconSize; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < LargeIconSize; ++x) {
            const auto* p = &bgra[(static_cast<std::size_t>(y) * LargeIconSize + x) * 4];
            // The bitmap order is blue, green, red, while PNG wants red first. The alpha is
            // straight in both, so the values are merely moved.
            raw.insert(raw.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    return PackPng(LargeIconSize, LargeIconSize, 6, raw);
}

std::optional<Bytes> EncodeIcon()
{
    // The images are stored in this order, and the directory loop below reads sizes[i] and
    // images[i] side by side, so each size must add exactly one image.
    constexpr int sizes[] = {48, 32, 16, LargeIconSize};
    std::vector<Bytes> images;
    for (int size : sizes) {
        if (size != LargeIconSize) {
            images.push_back(IconImage(size));
            continue;
        }
        auto large = LargeIconImage();
        if (!large) return std::nullopt;
        images.push_back(std::move(*large));
    }

    Bytes out;
    PutLe(out, 0, 2);  // reserved
    PutLe(out, 1, 2);  // type: icon
    PutLe(out, static_cast<std::uint32_t>(images.size()), 2);
    // The image data starts behind the 6 byte header and a 16 byte entry for each image, at 70 for
    // four. The first bitmap has 40 + 9600 bytes, so the second starts at 9710.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto side = static_cast<std::uint8_t>(sizes[i] == LargeIconSize ? 0 : sizes[i]);  // 0 means 256
        out.insert(out.end(), {side, side, 0, 0});
        PutLe(out, 1, 2);   // planes
        PutLe(out, 32, 2);  // bits per pixel
        PutLe(out, static_cast<std::uint32_t>(images[i].size()), 4);
        PutLe(out, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    // Must follow the order of the directory, as the offsets were added up in it.
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

// ---------------------------------------------------------------------------------------------------------------

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // Binary mode keeps Windows from turning 0A bytes into 0D 0A, which would corrupt both
    // formats. An existing file is replaced.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the stream is tested afterwards; a full disk
    // may not show up until then. A failed open leaves the stream in error as well and ends in the
    // same message.
    file.close();
    if (!file) std::fprintf(stderr, "vornelle_art: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(file);
}

}  // namespace
}  // namespace vornelle::art

int main(int argc, char** argv)
{
    using namespace vornelle::art;
    // A wrong call returns 2, so a build script can tell it from a failure while drawing or
    // writing, which returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vornelle_art OUTDIR\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code error;
    // This overload reports through the error code instead of throwing, and an existing directory
    // is no error. If the directory cannot be made, WriteFile() fails below and gives the message.
    std::filesystem::create_directories(outDir, error);

    const Image sample = EnlargeWithScanLines(DrawScene());
    // Looks at the finished pixels, which takes in the blended sun colours and the darkened rows
    // that the compile-time checks do not see. It comes before any file is written.
    if (std::ranges::any_of(sample.pixels, IsKeyColour)) {
        std::fprintf(stderr, "vornelle_art: the sample screen contains the key colour\n");
        return 1;
    }
    const auto png = EncodePng(sample);
    if (!png) {
        std::fprintf(stderr, "vornelle_art: compression failed\n");
        return 1;
    }
    // Both files are encoded in memory before the first is written, so a failed compression leaves
    // the output directory without a new file.
    const auto icon = EncodeIcon();
    if (!icon) {
        std::fprintf(stderr, "vornelle_art: compression failed\n");
        return 1;
    }
    // The icon is not attempted if the screen could not be written. If the icon fails, the screen
    // stays on disk and the exit code is still 1.
    const bool written = WriteFile(outDir / "sample_screen.png", *png) && WriteFile(outDir / "vornelle.ico", *icon);
    return written ? 0 : 1;
}
