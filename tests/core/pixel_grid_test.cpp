/*
 * Checks pixel grid detection on pictures whose grid is known in advance. A small source frame is
 * enlarged with a chosen scale, phase, bars and smoothing, the result goes through
 * DetectPixelGrid, and the boundaries it finds are compared with those computed from the same
 * numbers. The enlargement and the expected boundaries must therefore share one geometry, or the
 * comparison means nothing. Pictures without a grid must give no result. The last tests cover a
 * grid built from a stated resolution and the parsing of a typed size.
 */
#include "core/pixel_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/demo_frame.h"

namespace vornelle {
namespace {

// A small picture, one 0x00RRGGBB word per pixel.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // The row is widened before the multiplication so that the index is not computed in int. There
    // is no bounds check, so callers clamp their coordinates first.
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    ImageView View() const { return {width, height, pixels}; }
};

Frame DemoFrame()
{
    return {demo::screenWidth, demo::screenHeight, demo::DrawGameScreen()};
}

// Pixel art this project did not draw: the title picture of the game XBill, Debian package "xbill",
// read where the package installs it. Transparent pixels become a dark blue backdrop.
constexpr char xbillAbout[] = "/usr/share/xbill/pixmaps/about.xpm";

// Collects the quoted strings of the file in order: the first holds width, height, colour count
// and characters per pixel, then come the colours, then one string per pixel row. Gives nothing
// when the file cannot be opened, holds no strings, uses more than one character per pixel or has
// too few strings.
std::optional<Frame> ReadXpm(const std::string& path)
{
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::vector<std::string> strings;
    for (std::string line; std::getline(file, line);) {
        const auto open = line.find('"'), close = line.rfind('"');
        // A line with a single quote mark has open equal to close and is skipped.
        if (open != std::string::npos && close > open) strings.push_back(line.substr(open + 1, close - open - 1));
    }
    if (strings.empty()) return std::nullopt;
    int width = 0, height = 0, colours = 0, chars = 0;
    std::istringstream(strings[0]) >> width >> height >> colours >> chars;
    // Checked before any indexing, because the loops below read strings up to 1 + colours + height
    // - 1.
    if (chars != 1 || strings.size() < static_cast<std::size_t>(1 + colours + height)) return std::nullopt;
    std::map<char, std::uint32_t> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string& entry = strings[i];
        const auto hash = entry.find('#');
        // With one character per pixel, the first character of the entry is its key. An entry
        // without a '#' has no hex colour and is taken as transparent.
        palette[entry[0]] = hash == std::string::npos ? 0x182040u : std::stoul(entry.substr(hash + 1, 6), nullptr, 16);
    }
    Frame frame{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels.push_back(palette[strings[1 + colours + y][x]]);
    return frame;
}

// How the source is laid on the read: its scale per axis, the fraction of a source pixel cut off at
// the read's top-left edge, and bars around it.
struct Layout {
    double scaleX = 1;
    double scaleY = 1;
    double phaseX = 0;  // screen pixels cut off before source column 0 ends
    double phaseY = 0;
    int barX = 0;  // bars each side, in screen pixels
    int barY = 0;
    bool bilinear = false;
};

int ScaledLength(int source, double scale, double phase)
{
    // A partly covered last pixel is dropped: 100 source pixels at 4.5 with phase 1.3 give 448.7,
    // so 448 pixels.
    return static_cast<int>(std::floor(source * scale - phase));
}

// Source column of screen pixel x of the picture.
int NearestSource(int x, double scale, double phase, int size)
{
    // At scale 4.5 and phase 0, pixel 4 gives 0.89 and stays in column 0, while pixel 5 gives 1.11
    // and starts column 1. The upper limit keeps rounding at the far edge from reaching past the
    // last column.
    return std::min(static_cast<int>(std::floor((x + phase) / scale)), size - 1);
}

// Blends each of the three colour channels on its own, from a at t = 0 to b at t = 1. Mixing the
// whole words would carry from one channel into the next. Channels 0 and 255 at t = 0.25 give
// 63.75, rounded to 64.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double p = (a >> shift) & 0xFF, q = (b >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(p + (q - p) * t)) << shift;
    }
    return out;
}

double BilinearSource(int x, double scale, double phase)
{
    // Maps pixel centre to pixel centre. At scale 4 and phase 0, pixel 0 gives -0.375, which lies
    // before the first source centre, so the result can be negative and the caller must clamp it.
    return (x + 0.5 + phase) / scale - 0.5;
}

// Without smoothing this copies one source pixel. With smoothing it mixes two neighbours on each
// of two rows, then mixes the two results vertically.
std::uint32_t Sample(const Frame& source, int x, int y, const Layout& layout)
{
    if (!layout.bilinear)
        return source.At(NearestSource(x, layout.scaleX, layout.phaseX, source.width),
                         NearestSource(y, layout.scaleY, layout.phaseY, source.height));
    auto split = [](double u, int size, int& i0, int& i1, double& t) {
        // Positions outside the first and last centres repeat the edge pixel. At u = size - 1 both
        // indices are the last pixel and t is 0, so nothing past the end is read.
        u = std::clamp(u, 0.0, size - 1.0);
        i0 = static_cast<int>(std::floor(u));
        i1 = std::min(i0 + 1, size - 1);
        t = u - i0;
    };
    int x0, x1, y0, y1;
    double tx, ty;
    split(BilinearSource(x, layout.scaleX, layout.phaseX), source.width, x0, x1, tx);
    split(BilinearSource(y, layout.scaleY, layout.phaseY), source.height, y0, y1, ty);
    return Mix(Mix(source.At(x0, y0), source.At(x1, y0), tx), Mix(source.At(x0, y1), source.At(x1, y1), tx), ty);
}

constexpr std::uint32_t barColour = 0x000000;

Frame Enlarge(const Frame& source, const Layout& layout)
{
    const int width = ScaledLength(source.width, layout.scaleX, layout.phaseX);
    const int height = ScaledLength(source.height, layout.scaleY, layout.phaseY);
    Frame read{width + 2 * layout.barX, height + 2 * layout.barY, {}};
    // The whole read starts as bars and only the picture area is then overwritten, so the bars
    // need no drawing of their own.
    read.pixels.assign(static_cast<std::size_t>(read.width) * read.height, barColour);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            read.pixels[static_cast<std::size_t>(y + layout.barY) * read.width + x + layout.barX] =
                Sample(source, x, y, layout);
    return read;
}

// Where each source row that begins inside the picture begins on the read.
std::vector<int> TrueBoundaries(int sourceSize, double scale, double phase, int bar, int length)
{
    std::vector<int> out;
    for (int k = 0; k <= sourceSize; ++k) {
        // Pixel x shows source row k once x + phase reaches k * scale, as in NearestSource, so the
        // first such pixel is the ceiling. At scale 4.5 and phase 1, row 1 begins at ceil(3.5) =
        // 4. With that phase row 0 would begin at -1, outside the picture, and is left out.
        const int at = static_cast<int>(std::ceil(k * scale - phase));
        if (at >= 0 && at <= length) out.push_back(at + bar);
    }
    return out;
}

std::vector<int> FoundBoundaries(const AxisGrid& axis, int from, int to)
{
    std::vector<int> out;
    // Starts a pixel early so that rounding inside Boundary cannot skip one that falls exactly on
    // from; earlier ones are filtered out below. The loop ends only because boundaries grow with
    // k, which needs a positive period.
    const int first = static_cast<int>(std::floor((from - 1 - axis.origin) / axis.period));
    for (int k = first;; ++k) {
        const int at = axis.Boundary(k);
        if (at > to) break;
        if (at >= from) out.push_back(at);
    }
    return out;
}

// Every boundary inside the picture found, none missing or extra, each within the tolerance.
void ExpectAxis(const AxisGrid& found, int sourceSize, double scale, double phase, int bar, int length, int tolerance,
                const char* axis)
{
    SCOPED_TRACE(axis);
    EXPECT_NEAR(found.begin, bar, tolerance);
    EXPECT_NEAR(found.end, bar + length, tolerance);
    const std::vector<int> truth = TrueBoundaries(sourceSize, scale, phase, bar, length);
    // Boundaries within the tolerance of the picture's edges may fall either side of them.
    const int from = bar + tolerance + 1, to = bar + length - tolerance - 1;
    std::vector<int> inner;
    for (const int t : truth)
        if (t >= from && t <= to) inner.push_back(t);
    // The search reaches one tolerance beyond the expected ends, so a boundary found slightly
    // outside them still counts as found.
    const std::vector<int> got = FoundBoundaries(found, inner.front() - tolerance, inner.back() + tolerance);
    // Must stop the check on a mismatch, because the loop below pairs the two lists by index. One
    // missing boundary would shift every later pair.
    ASSERT_EQ(got.size(), inner.size()) << "period " << found.period << " origin " << found.origin;
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - inner[i]));
    EXPECT_LE(worst, tolerance) << "period " << found.period << " origin " << found.origin;
}

void ExpectGrid(const Frame& source, const Layout& layout)
{
    const Frame read = Enlarge(source, layout);
    const std::optional<PixelGrid> grid = DetectPixelGrid(read.View());
    ASSERT_TRUE(grid.has_value());
    // Integer factors land every boundary on a whole pixel, smoothed or not.
    const bool integer = layout.scaleX == std::floor(layout.scaleX) && layout.scaleY == std::floor(layout.scaleY);
    // A fractional factor on either axis loosens the check on both.
    const int tolerance = integer ? 0 : 1;
    ExpectAxis(grid->columns, source.width, layout.scaleX, layout.phaseX, layout.barX,
               ScaledLength(source.width, layout.scaleX, layout.phaseX), tolerance, "columns");
    ExpectAxis(grid->rows, source.height, layout.scaleY, layout.phaseY, layout.barY,
               ScaledLength(source.height, layout.scaleY, layout.phaseY), tolerance, "rows");
}

std::string Describe(const Layout& l)
{
    std::ostringstream text;
    text << "scale " << l.scaleX << " x " << l.scaleY << ", phase " << l.phaseX << ", " << l.phaseY << ", bars "
         << l.barX << ", " << l.barY << (l.bilinear ? ", bilinear" : "");
    return text.str();
}

constexpr double scales[] = {2, 3, 4, 5, 2.25, 3.375, 4.5, 4.82};

TEST(DetectPixelGrid, FindsTheDemoFrameAtEveryScaleAndPhase)
{
    const Frame source = DemoFrame();
    for (const double scale : scales) {
        // Whole pixels of phase for integer scales, a spread of fractions otherwise.
        std::vector<double> phases;
        // Scale 3 gives phases 0, 1 and 2; scale 4.5 gives 0, 1.35, 2.25 and 3.465.
        if (scale == std::floor(scale)) {
            for (int p = 0; p < scale; ++p)
                phases.push_back(p);
        } else {
            for (const double f : {0.0, 0.3, 0.5, 0.77})
                phases.push_back(f * scale);
        }
        for (const double phase : phases) {
            // The row phase differs from the column phase whenever it is not 0, so an offset found
            // on one axis and reused on the other would fail. It may be fractional even at a whole
            // scale, but the boundaries stay on whole pixels: ceil(2k - 0.6) is 2k, so a tolerance
            // of 0 still holds.
            const Layout layout{scale, scale, phase, phase * 0.6, 0, 0, false};
            SCOPED_TRACE(Describe(layout));
            ExpectGrid(source, layout);
        }
    }
}

TEST(DetectPixelGrid, FindsTheGridBehindBarsAndWithAspectCorrection)
{
    const Frame source = DemoFrame();
    const Layout layouts[] = {
        {4, 4, 0, 0, 0, 60},          // letterbox
        {4.5, 4.5, 1, 2, 240, 0},     // pillarbox
        {4.82, 4.82, 0, 0, 120, 40},  // both
        // 320 x 200 shown as 4:3: rows taller than columns.
        {3, 3.6, 0, 0, 0, 0},
        {4, 4.8, 2, 1, 80, 0},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(Describe(layout));
        ExpectGrid(source, layout);
    }
}

TEST(DetectPixelGrid, FindsTheGridThroughBilinearSmoothing)
{
    const Frame source = DemoFrame();
    // Smoothing spreads an edge over several pixels but centres the blend on the same boundary, so
    // the expected positions need no change.
    const Layout layouts[] = {
        {3, 3, 0, 0, 0, 0, true},           {4, 4, 1, 2, 0, 0, true}, {4.5, 4.5, 0.4, 1.1, 0, 0, true},
        {4.82, 4.82, 2.2, 0.3, 0, 0, true}, {5, 5, 0, 0, 0, 0, true}, {3.375, 3.375, 1.5, 0.2, 0, 0, true},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(Describe(layout));
        ExpectGrid(source, layout);
    }
}

TEST(DetectPixelGrid, FindsTheGridOnRealGamePixelArt)
{
    const std::optional<Frame> source = ReadXpm(xbillAbout);
    // An absent picture fails the test instead of skipping it.
    ASSERT_TRUE(source.has_value()) << "install the Debian package xbill (tools/setup does): " << xbillAbout;
    const Layout layouts[] = {
        {2, 2, 0, 0, 0, 0},           {3, 3, 1, 2, 0, 30},
        {4.82, 4.82, 1.3, 3.1, 0, 0}, {2.25, 2.25, 0.5, 1.0, 20, 0},
        {3.375, 3.375, 0, 0, 0, 0},   {4, 4, 0, 0, 0, 0, true},
        {3, 3.6, 0, 0, 0, 0},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(Describe(layout));
        ExpectGrid(*source, layout);
    }
}

Frame Generated(int width, int height, std::uint32_t (*paint)(int, int, std::mt19937&))
{
    // A fixed seed gives the same noise on every run. One generator serves the whole picture, so
    // the values also depend on the row-by-row order of the loops.
    std::mt19937 random(22);
    Frame frame{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels.push_back(paint(x, y, random));
    return frame;
}

TEST(DetectPixelGrid, FindsNothingWhereThePictureHasNoPixelGrid)
{
    struct Case {
        const char* name;
        Frame frame;
    };
    const Case cases[] = {
        {"single colour", Generated(640, 480, [](int, int, std::mt19937&) { return 0x3060A0u; })},
        {"black", Generated(640, 480, [](int, int, std::mt19937&) { return 0u; })},
        {"vertical gradient",
         Generated(640, 480,
                   [](int, int y, std::mt19937&) { return static_cast<std::uint32_t>(y * 255 / 479) * 0x010101u; })},
        {"diagonal gradient", Generated(640, 480,
                                        [](int x, int y, std::mt19937&) {
                                            // The largest x + y is 639 + 479 = 1118, so v runs
                                            // from 0 to 255 and 255 - v cannot wrap.
                                            const auto v = static_cast<std::uint32_t>((x + y) * 255 / 1118);
                                            return v << 16 | (255 - v) << 8 | 0x40u;
                                        })},
        {"noise",
         Generated(640, 480, [](int, int, std::mt19937& r) { return static_cast<std::uint32_t>(r()) & 0xFFFFFFu; })},
        {"photograph-like",
         Generated(640, 480,
                   [](int x, int y, std::mt19937& r) {
                       // Soft shapes, sensor grain.
                       const double v =
                           120 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0) + 40 * std::sin((x + 2 * y) / 71.0);
                       // Grain from -3 to 3. The remainder is converted to int before the
                       // subtraction, which would wrap in unsigned arithmetic.
                       const auto grain = static_cast<int>(r() % 7) - 3;
                       // The waves keep v between 20 and 220, so even with grain the value fits a
                       // byte and the clamp is only a guard.
                       const auto c = static_cast<std::uint32_t>(std::clamp(static_cast<int>(v) + grain, 0, 255));
                       return c << 16 | (c * 3 / 4) << 8 | c / 2;
                   })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DetectPixelGrid(c.frame.View()).has_value());
    }
}

TEST(DetectPixelGrid, FindsNothingOnTooSmallAPicture)
{
    // Four source rows are no evidence of a grid.
    const Frame source = Generated(4, 4, [](int x, int y, std::mt19937&) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
    // Layout's remaining fields keep their defaults, so this is a 12 x 12 checkerboard with sharp
    // edges and no bars.
    EXPECT_FALSE(DetectPixelGrid(Enlarge(source, {3, 3}).View()).has_value());
    EXPECT_FALSE(DetectPixelGrid({1, 1, {}}).has_value());
}

TEST(GridFromResolution, StretchesTheSourceOverTheRectangle)
{
    const std::optional<PixelGrid> grid = GridFromResolution(320, 224, 10, 20, 1366, 1080);
    ASSERT_TRUE(grid.has_value());
    EXPECT_DOUBLE_EQ(grid->columns.period, 1366.0 / 320);
    EXPECT_EQ(grid->columns.Boundary(0), 10);
    // The last boundary must land on the far edge, 10 + 1366 = 1376, although the period 4.26875
    // has no exact binary form. A ceiling without allowance for rounding could give 1377.
    EXPECT_EQ(grid->columns.Boundary(320), 1376);
    EXPECT_EQ(grid->rows.Boundary(224), 1100);
    EXPECT_EQ(grid->rows.RowCount(), 224);
    // Source pixels narrower than 1.5 screen pixels cannot carry a band and a gap.
    EXPECT_FALSE(GridFromResolution(1000, 224, 0, 0, 1366, 1080).has_value());
    // A source width of 0 has no period at all and must be refused, not divided by.
    EXPECT_FALSE(GridFromResolution(0, 224, 0, 0, 1366, 1080).has_value());
}

TEST(ParseSourceSize, TakesOnlyWholePositiveNumbers)
{
    // Spaces around the number are accepted, but any other leftover character rejects the whole
    // text. A number too large for int gives no value instead of a wrapped one.
    static constexpr std::pair<std::string_view, std::optional<int>> cases[] = {
        {"320", 320},         {" 224 ", 224},        {"0", std::nullopt},
        {"-5", std::nullopt}, {"abc", std::nullopt}, {"32a", std::nullopt},
        {"", std::nullopt},   {"3.5", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ParseSourceSize(text), want) << text;
}

}  // namespace
}  // namespace vornelle
