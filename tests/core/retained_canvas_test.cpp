#include "core/retained_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "core/fakes/fake_canvas_ports.h"
#include "core/fakes/fake_ports.h"
#include "core/fakes/recording_surface.h"
#include "core/scan_pattern.h"

namespace vornelle {
namespace {

using fakes::FakeClock;
using fakes::RecordingPresenter;

// A canvas with a clock the test moves and a presenter that records.
struct Fixture {
    explicit Fixture(int width, int height, double presentCost = 0) : presenter(&clock, presentCost)
    {
        EXPECT_TRUE(canvas.Create(width, height));
    }
    FakeClock clock;
    RecordingPresenter presenter;
    RetainedCanvas canvas{clock, presenter};
};

// The image as rows of '.' (key colour), '#' (black) and 'o' (another colour).
std::vector<std::string> Picture(const RetainedCanvas& canvas)
{
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const Colour c = canvas.PixelAt(x, y);
            row += c == ColorKey ? '.' : c == Black ? '#' : 'o';
        }
        rows.push_back(row);
    }
    return rows;
}

struct LineCase {
    const char* what;
    int penWidth;
    PenStyle style;
    int x1, y1, x2, y2;
    std::array<const char*, 5> picture;
};

// Ten pixels wide, so that lines cross the border between the first two bytes of a row.
// clang-format off
constexpr LineCase LineCases[] = {
    {"right, end left out", 0, PenStyle::Solid, 1, 1, 6, 1,
     {"..........",
      ".#####....",
      "..........",
      "..........",
      ".........."}},
    {"left, end left out", 0, PenStyle::Solid, 6, 1, 1, 1,
     {"..........",
      "..#####...",
      "..........",
      "..........",
      ".........."}},
    {"down", 0, PenStyle::Solid, 3, 0, 3, 4,
     {"...#......",
      "...#......",
      "...#......",
      "...#......",
      ".........."}},
    {"up", 1, PenStyle::Solid, 3, 4, 3, 0,
     {"..........",
      "...#......",
      "...#......",
      "...#......",
      "...#......"}},
    {"two-pixel row covers the next row", 2, PenStyle::Solid, 0, 2, 10, 2,
     {"..........",
      "..........",
      "##########",
      "##########",
      ".........."}},
    {"two-pixel column across a byte border", 2, PenStyle::Solid, 7, 0, 7, 5,
     {".......##.",
      ".......##.",
      ".......##.",
      ".......##.",
      ".......##."}},
    {"clipped at both ends", 0, PenStyle::Solid, -5, 4, 20, 4,
     {"..........",
      "..........",
      "..........",
      "..........",
      "##########"}},
    {"wholly outside", 0, PenStyle::Solid, -3, -3, -3, 10,
     {"..........",
      "..........",
      "..........",
      "..........",
      ".........."}},
    {"dotted row", 0, PenStyle::Dotted, 0, 0, 10, 0,
     {"#.#.#.#.#.",
      "..........",
      "..........",
      "..........",
      ".........."}},
    {"dotted column upwards, clipped", 0, PenStyle::Dotted, 9, 4, 9, -1,
     {".........#",
      "..........",
      ".........#",
      "..........",
      ".........#"}},
    {"slanted", 0, PenStyle::Solid, 0, 0, 4, 4,
     {"#.........",
      ".#........",
      "..#.......",
      "...#......",
      ".........."}},
    {"slanted, thick pen grows down", 2, PenStyle::Solid, 0, 0, 8, 2,
     {"##........",
      "######....",
      "..######..",
      "......##..",
      ".........."}},
    {"slanted, dotted", 0, PenStyle::Dotted, 9, 0, 4, 5,
     {".........#",
      "..........",
      ".......#..",
      "..........",
      ".....#...."}},
};
// clang-format on

TEST(RetainedCanvas, DrawsLinesAsTheirPicturesShow)
{
    for (const LineCase& c : LineCases) {
        Fixture f(10, 5);
        f.canvas.SetPenWidth(c.penWidth);
        f.canvas.SetPenStyle(c.style);
        f.canvas.DrawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Picture(f.canvas), std::vector<std::string>(c.picture.begin(), c.picture.end())) << c.what;
        f.canvas.FinishDrawing();
        EXPECT_EQ(f.presenter.PixelsNotShown(f.canvas.Image()), 0) << c.what;
    }
}

TEST(RetainedCanvas, ClearsOnlyInsideTheImageWhateverTheSize)
{
    Fixture f(10, 4);
    f.canvas.SetPenWidth(0);
    for (int y = 0; y < 4; ++y)
        f.canvas.DrawLine(0, y, 10, y);
    f.canvas.ClearRect(7, 1, INT_MAX, INT_MAX);
    f.canvas.ClearRect(-5, -5, 7, 7);
    f.canvas.ClearRect(3, 0, 0, 4);
    f.canvas.ClearRect(4, 0, 2, -1);
    f.canvas.ClearRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(Picture(f.canvas), (std::vector<std::string>{"..########", "..#####...", "#######...", "#######..."}));
}

TEST(RetainedCanvas, ImageIsATwoColourBitmapOfPaddedTopDownRows)
{
    Fixture f(33, 3);
    EXPECT_EQ(f.canvas.Image().Stride(), 8);  // 33 bits, padded to whole four-byte words
    EXPECT_EQ(f.canvas.Image().Bytes(), 24u);
    f.canvas.DrawPoint(0, 0, Black);
    f.canvas.DrawPoint(7, 0, Black);
    f.canvas.DrawPoint(8, 1, 0x123456);
    f.canvas.SetPenWidth(0);
    f.canvas.DrawLine(30, 2, 100, 2);
    const PatternImage& image = f.canvas.Image();
    EXPECT_EQ(image.Row(0)[0], 0x81);  // leftmost pixel in the top bit
    EXPECT_EQ(image.Row(1)[1], 0x80);  // another colour is dark in the image too
    EXPECT_EQ(image.Row(2)[3], 0x03);
    EXPECT_EQ(image.Row(2)[4], 0x80);
    for (int padding = 5; padding < 8; ++padding)
        EXPECT_EQ(image.Row(2)[padding], 0) << "padding byte " << padding;
}

TEST(RetainedCanvas, PointsKeepTheirColourUntilDrawnOver)
{
    Fixture f(16, 16);
    f.canvas.DrawPoint(1, 3, 0x010000);
    f.canvas.DrawPoint(2, 3, 0x00FE00);  // next to the key colour, still not see-through
    f.canvas.DrawPoint(3, 3, Black);
    f.canvas.DrawPoint(4, 3, 0x123456);
    f.canvas.DrawPoint(4, 3, ColorKey);
    f.canvas.DrawPoint(5, 3, 0xFF00FF00);  // the top byte is no part of a colour
    f.canvas.DrawPoint(-1, 3, 0x123456);
    f.canvas.DrawPoint(16, 3, 0x123456);
    EXPECT_EQ(f.canvas.PixelAt(1, 3), 0x010000u);
    EXPECT_EQ(f.canvas.PixelAt(2, 3), 0x00FE00u);
    EXPECT_EQ(f.canvas.PixelAt(3, 3), Black);
    EXPECT_EQ(f.canvas.PixelAt(4, 3), ColorKey);
    EXPECT_EQ(f.canvas.PixelAt(5, 3), ColorKey);
    EXPECT_EQ(f.canvas.Image().Colours().size(), 2u);
    f.canvas.FinishDrawing();
    EXPECT_EQ(f.presenter.WindowPixel(1, 3), 0x010000u);
    EXPECT_EQ(f.presenter.WindowPixel(2, 3), 0x00FE00u);

    f.canvas.SetPenWidth(0);
    f.canvas.DrawLine(0, 3, 2, 3);
    EXPECT_EQ(f.canvas.PixelAt(1, 3), Black);
    EXPECT_EQ(f.canvas.PixelAt(2, 3), 0x00FE00u);
    f.canvas.ClearRect(2, 0, 1, 16);
    EXPECT_EQ(f.canvas.PixelAt(2, 3), ColorKey);
    EXPECT_TRUE(f.canvas.Image().Colours().empty());
    f.canvas.FinishDrawing();
    EXPECT_EQ(f.presenter.WindowPixel(1, 3), Black);
    EXPECT_EQ(f.presenter.WindowPixel(2, 3), ColorKey);
}

// Pixels on both sides of byte borders and of the row padding: a two-pixel column across bytes 0
// and 1, the last column, a row with part bytes at both ends, a row clipped at the right edge, a
// clear across bytes 1 and 2, single points.
TEST(RetainedCanvas, KeepsPixelsExactlyAtByteBorders)
{
    const std::vector<std::string> picture{
        ".......##....#......................#", ".....##########..#################..#",
        ".......##....#..#...................#", ".......##....#..........#############",
        "#......##....#.................##...#",
    };
    Fixture f(37, 5);
    f.canvas.SetPenWidth(2);
    f.canvas.DrawLine(7, 0, 7, 5);
    f.canvas.SetPenWidth(0);
    f.canvas.DrawLine(36, 0, 36, 5);
    f.canvas.DrawLine(5, 1, 34, 1);
    f.canvas.DrawLine(24, 3, 100, 3);
    f.canvas.ClearRect(15, 0, 2, 5);
    for (const Point p : {Point{31, 4}, Point{32, 4}, Point{0, 4}, Point{16, 2}})
        f.canvas.DrawPoint(p.x, p.y, Black);
    // A lone column inside a byte leaves its neighbours alone.
    f.canvas.DrawLine(13, 0, 13, 5);
    EXPECT_EQ(Picture(f.canvas), picture);
    f.canvas.FinishDrawing();
    EXPECT_EQ(f.presenter.PixelsNotShown(f.canvas.Image()), 0);
}

// Every mode on sizes that end inside a byte and on a word, one after the other on the same canvas,
// so that each render must clear what the one before left: pixel for pixel what the plain model of a
// surface draws.
TEST(RetainedCanvas, EveryModeDrawsWhatASimpleSurfaceDraws)
{
    for (const auto& [width, height] : {std::pair{97, 61}, std::pair{64, 32}, std::pair{3, 2}}) {
        Fixture f(width, height);
        const fakes::FakeScreen screen(width, height);
        for (int index = 0; index < ScanModeCount; ++index) {
            const auto mode = static_cast<ScanMode>(index);
            fakes::RecordingSurface model(width, height, true);
            RenderScanPattern(mode, model, screen);
            RenderScanPattern(mode, f.canvas, screen);
            int differ = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (f.canvas.PixelAt(x, y) != model.PixelAt(x, y)) ++differ;
            EXPECT_EQ(differ, 0) << "mode " << index << " at " << width << " x " << height;
        }
    }
}

// A screen whose every size query takes a while on the canvas's clock, as a system call does.
class TimedScreen final : public ScreenMetrics {
public:
    TimedScreen(FakeClock& clock, int width, int height, double querySeconds)
        : clock_(clock), width_(width), height_(height), querySeconds_(querySeconds)
    {
    }
    int ScreenWidth() const override
    {
        clock_.Advance(querySeconds_);
        return width_;
    }
    int ScreenHeight() const override
    {
        clock_.Advance(querySeconds_);
        return height_;
    }

private:
    FakeClock& clock_;
    int width_;
    int height_;
    double querySeconds_;
};

TEST(RetainedCanvas, EveryPatternIsOnTheWindowWhenTheRenderReturns)
{
    // At once, the render drawing faster than any present is due; then with presents during it.
    for (const double querySeconds : {0.0, 0.0005}) {
        Fixture f(96, 64);
        const TimedScreen screen(f.clock, 96, 64, querySeconds);
        for (int index = 0; index < ScanModeCount; ++index) {
            const auto presentsBefore = f.presenter.presents.size();
            const int finishedBefore = f.presenter.finished;
            RenderScanPattern(static_cast<ScanMode>(index), f.canvas, screen);
            const auto presents = f.presenter.presents.size() - presentsBefore;
            EXPECT_EQ(f.presenter.PixelsNotShown(f.canvas.Image()), 0)
                << "mode " << index << ", query " << querySeconds;
            EXPECT_EQ(f.presenter.finished, finishedBefore + 1);
            if (querySeconds == 0) {
                EXPECT_EQ(presents, 1u) << "nothing was due before the end, mode " << index;
            } else {
                EXPECT_GT(presents, 1u) << "mode " << index;
            }
        }
        EXPECT_EQ(f.canvas.PresentCount(), f.presenter.presents.size());
    }
}

TEST(RetainedCanvas, DotsReachTheWindowAWholeColumnAtATime)
{
    Fixture f(40, 20);
    // One height query a column, a millisecond each.
    const TimedScreen screen(f.clock, 40, 20, 0.001);
    int shownUpTo = -1;
    f.presenter.onPresent = [&] {
        // Every column of dots shown so far is shown whole; the ones after it not at all.
        int rightmost = -1;
        for (int x = 2; x < 40; x += 2) {
            int dots = 0;
            for (int y = 2; y < 20; y += 2)
                dots += f.presenter.WindowPixel(x, y) == Black;
            if (dots == 9) {
                EXPECT_EQ(rightmost, x - 2 == 0 ? -1 : x - 2) << "a column left out before " << x;
                rightmost = x;
            } else {
                EXPECT_EQ(dots, 0) << "column " << x << " half shown";
            }
        }
        EXPECT_GE(rightmost, shownUpTo);
        shownUpTo = rightmost;
    };
    f.canvas.ClearRect(0, 0, 40, 20);
    f.canvas.FinishDrawing();
    RenderScanPattern(ScanMode::CrtDots, f.canvas, screen);
    EXPECT_GE(f.presenter.presents.size(), 5u) << "the matrix spreads while it is drawn";
    EXPECT_EQ(shownUpTo, 38);
}

// After one present of the given cost, when the next one goes: the areas drawn after it wait the
// least delay or three times the cost, whichever is longer.
TEST(RetainedCanvas, APresentMakesTheNextWaitThreeTimesItsCost)
{
    static constexpr struct {
        double cost;
        double wait;
    } cases[] = {{0, 0.003}, {0.0005, 0.003}, {0.001, 0.003}, {0.002, 0.006}, {0.010, 0.030}, {0.100, 0.300}};
    constexpr double step = 0.0001;
    for (const auto& [cost, wait] : cases) {
        Fixture f(16, 16, cost);
        f.canvas.SetPenWidth(0);
        f.canvas.DrawLine(0, 0, 16, 0);
        f.clock.Advance(0.003);
        f.canvas.DrawLine(0, 1, 16, 1);
        ASSERT_EQ(f.presenter.presents.size(), 1u) << "the first present waits the least delay";
        const double presented = f.clock.now;
        f.canvas.DrawLine(0, 2, 16, 2);
        while (f.presenter.presents.size() == 1 && f.clock.now < presented + 1) {
            f.clock.Advance(step);
            f.canvas.DrawLine(0, 3, 16, 3);
        }
        ASSERT_EQ(f.presenter.presents.size(), 2u) << cost;
        EXPECT_NEAR(f.presenter.presents[1].start - presented, wait, 1.5 * step) << "cost " << cost;
        EXPECT_DOUBLE_EQ(f.canvas.PresentDelaySeconds(), wait);
    }
}

// A window system that does a dear present's work only once the thread is idle (Wine, for a keyed
// window) answers the final present cheaply: the next drawing still waits for the dear cost, until a
// present that fell due shows presents cheap again.
TEST(RetainedCanvas, OnlyAPresentThatFellDueLowersTheWait)
{
    Fixture f(16, 16, 0.100);
    f.canvas.SetPenWidth(0);
    f.canvas.DrawLine(0, 0, 16, 0);
    f.clock.Advance(0.003);
    f.canvas.DrawLine(0, 1, 16, 1);
    ASSERT_EQ(f.presenter.presents.size(), 1u);
    EXPECT_NEAR(f.canvas.PresentDelaySeconds(), 0.300, 1e-9);

    f.presenter.costSeconds = 0.001;
    f.canvas.DrawLine(0, 2, 16, 2);
    f.canvas.FinishDrawing();
    ASSERT_EQ(f.presenter.presents.size(), 2u);
    EXPECT_NEAR(f.canvas.PresentDelaySeconds(), 0.300, 1e-9) << "a cheap final present";

    // The next render: nothing goes out before the dear wait has passed.
    const double drawingFrom = f.clock.now;
    for (int y = 2; f.presenter.presents.size() == 2 && f.clock.now < drawingFrom + 1; y = y % 15 + 1) {
        f.clock.Advance(0.010);
        f.canvas.DrawLine(0, y, 16, y);
    }
    ASSERT_EQ(f.presenter.presents.size(), 3u);
    EXPECT_GE(f.presenter.presents[2].start - drawingFrom, 0.300 - 1e-9);
    EXPECT_NEAR(f.canvas.PresentDelaySeconds(), PresentPacing::MinDelaySeconds, 1e-9) << "a cheap due present";

    f.presenter.costSeconds = 0.050;
    f.canvas.DrawLine(0, 15, 16, 15);
    f.canvas.FinishDrawing();
    EXPECT_NEAR(f.canvas.PresentDelaySeconds(), 0.150, 1e-9) << "a dear final present raises the wait";
}

TEST(RetainedCanvas, FinishingPresentsWhatWaitsAtOnceAndEndsTheDrawing)
{
    Fixture f(16, 16, 0.050);
    f.canvas.SetPenWidth(0);
    f.canvas.FinishDrawing();
    EXPECT_TRUE(f.presenter.presents.empty()) << "nothing waited";
    EXPECT_EQ(f.presenter.finished, 1);

    f.canvas.DrawLine(0, 5, 16, 5);
    f.clock.Advance(0.003);
    f.canvas.DrawLine(0, 6, 16, 6);  // due: the first present, 50 ms
    f.canvas.DrawLine(0, 7, 16, 7);  // waits 150 ms
    EXPECT_EQ(f.presenter.presents.size(), 1u);
    f.canvas.FinishDrawing();
    ASSERT_EQ(f.presenter.presents.size(), 2u);
    EXPECT_EQ(f.presenter.presents[1].areas, (std::vector<Rect>{{0, 7, 16, 8}}));
    EXPECT_EQ(f.presenter.finished, 2);
    EXPECT_EQ(f.presenter.PixelsNotShown(f.canvas.Image()), 0);
}

TEST(RetainedCanvas, APresentThatReachesNoWindowCountsNothingAndCostsNothing)
{
    Fixture f(16, 16, 0.050);
    f.presenter.reachable = false;
    f.canvas.SetPenWidth(0);
    f.canvas.DrawLine(0, 5, 16, 5);
    f.canvas.FinishDrawing();
    EXPECT_EQ(f.canvas.PresentCount(), 0u);
    EXPECT_DOUBLE_EQ(f.canvas.PresentDelaySeconds(), PresentPacing::MinDelaySeconds);
    f.presenter.reachable = true;
    f.canvas.FinishDrawing();
    EXPECT_EQ(f.canvas.PresentCount(), 0u) << "what was given to no window waits no longer";
}

// A column render on a window whose presents are dear (a keyed window under Wine) or cheap: the dear
// presents take at most a quarter of the render, the cheap ones keep the window within a few
// milliseconds of the drawing. A present follows the last one by the delay, the wait for the first
// line after it and at most one line more.
TEST(RetainedCanvas, PresentsTakeAtMostAQuarterOfTheRender)
{
    static constexpr struct {
        double cost;
        double longestGap;
    } cases[] = {{0.020, 0.060}, {0.0001, 0.003}};
    constexpr double query = 0.0002;
    for (const auto& [cost, longestGap] : cases) {
        Fixture f(1920, 8, cost);
        const TimedScreen screen(f.clock, 1920, 8, query);
        RenderScanPattern(ScanMode::VerticalInterlacedX1, f.canvas, screen);
        const auto& presents = f.presenter.presents;
        ASSERT_GT(presents.size(), 2u);
        // The first present's cost is not known before it, and the last is the one before the render
        // returns, whatever it costs.
        double presenting = 0;
        for (std::size_t i = 1; i + 1 < presents.size(); ++i)
            presenting += presents[i].end - presents[i].start;
        EXPECT_LE(presenting, 0.25 * (presents.back().start - presents.front().end) + 1e-9) << "cost " << cost;
        for (std::size_t i = 1; i < presents.size(); ++i)
            EXPECT_LE(presents[i].start - presents[i - 1].end, longestGap + 2 * query + 1e-9) << "cost " << cost;
        EXPECT_EQ(f.presenter.PixelsNotShown(f.canvas.Image()), 0);
    }
}

TEST(RetainedCanvas, SnapshotsPutTheImageBackAndShowIt)
{
    Fixture f(20, 6);
    f.canvas.SetPenWidth(0);
    f.canvas.DrawLine(0, 2, 20, 2);
    f.canvas.DrawPoint(9, 4, 0x0000FF);
    f.canvas.FinishDrawing();
    const std::vector<std::string> drawn = Picture(f.canvas);
    RetainedCanvas::Snapshot snapshot = f.canvas.TakeSnapshot();

    f.canvas.ClearRect(0, 0, 20, 6);
    f.canvas.FinishDrawing();
    f.canvas.RestoreSnapshot(std::move(snapshot));
    EXPECT_EQ(Picture(f.canvas), drawn);
    EXPECT_EQ(f.canvas.PixelAt(9, 4), 0x0000FFu);
    EXPECT_EQ(f.presenter.presents.back().areas, (std::vector<Rect>{{0, 0, 20, 6}}));
    EXPECT_EQ(f.presenter.PixelsNotShown(f.canvas.Image()), 0);

    Fixture other(21, 6);
    const auto presents = other.presenter.presents.size();
    other.canvas.RestoreSnapshot(f.canvas.TakeSnapshot());
    EXPECT_EQ(Picture(other.canvas)[2], std::string(21, '.')) << "a snapshot of another size is ignored";
    EXPECT_EQ(other.presenter.presents.size(), presents);
}

TEST(RetainedCanvas, ANewImageDropsWhatWaitedForTheOldOne)
{
    Fixture f(20, 6);
    f.canvas.SetPenWidth(0);
    f.canvas.DrawLine(0, 2, 20, 2);
    ASSERT_TRUE(f.canvas.Create(8, 4));
    EXPECT_EQ(Picture(f.canvas), (std::vector<std::string>(4, "........")));
    f.canvas.FinishDrawing();
    EXPECT_TRUE(f.presenter.presents.empty());
}

// The grid of the measured limit: one-pixel lines at every third row and column from 3 on.
void DrawGridAtSpacing3(RetainedCanvas& canvas)
{
    canvas.SetPenWidth(0);
    for (int y = 3; y < canvas.Height(); y += 3)
        canvas.DrawLine(0, y, canvas.Width(), y);
    for (int x = 3; x < canvas.Width(); x += 3)
        canvas.DrawLine(x, 0, x, canvas.Height());
}

TEST(RetainedCanvas, ShapeRectanglesAreTheDarkRunsOfEachRowUnlikeTheOneAbove)
{
    Fixture f(640, 480);
    EXPECT_EQ(f.canvas.ShapeRectangles(640, 480), 0u);

    // Row 0: a run over a byte border (7-8) and one more (10); row 1 the same; row 2 other; row 3 as row 0.
    for (const int y : {0, 1, 3}) {
        f.canvas.DrawPoint(7, y, Black);
        f.canvas.DrawPoint(8, y, Black);
        f.canvas.DrawPoint(10, y, Black);
    }
    f.canvas.DrawPoint(0, 2, Black);
    static constexpr struct {
        int width, height;
        std::size_t want;
    } small[] = {
        {16, 1, 2}, {16, 2, 2}, {16, 3, 3}, {16, 4, 5}, {9, 4, 3}, {8, 4, 3}, {1, 4, 1}, {0, 4, 0}, {-3, 4, 0},
    };
    for (const auto& [width, height, want] : small)
        EXPECT_EQ(f.canvas.ShapeRectangles(width, height), want) << width << " x " << height;

    // Over what the window system carries at 640 x 465, under it at 640 x 455 (the sizes measured).
    f.canvas.ClearRect(0, 0, 640, 480);
    DrawGridAtSpacing3(f.canvas);
    EXPECT_EQ(f.canvas.ShapeRectangles(640, 465), 154u + 155u * 213u);
    EXPECT_EQ(f.canvas.ShapeRectangles(640, 455), 151u + 152u * 213u);
    EXPECT_EQ(f.canvas.ShapeRectangles(5000, 5000), f.canvas.ShapeRectangles(640, 480)) << "clipped to the image";
}

}  // namespace
}  // namespace vornelle
