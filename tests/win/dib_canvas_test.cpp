#include <gtest/gtest.h>

#include "win/dib_canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/scan_pattern.h"
#include "win/handles.h"
#include "win/test_window.h"

namespace vornelle::win {
namespace {

// The image's other colours reach the window beside its rows.
TEST(DibCanvas, PointsOfOtherColoursReachTheWindowUntilDrawnOver)
{
    TestWindow window(16, 16);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), 16, 16));
    canvas.DrawPoint(1, 3, 0x010000);
    canvas.DrawPoint(2, 3, 0x00FE00);  // next to the key colour, still not see-through
    canvas.DrawPoint(4, 3, 0x123456);
    canvas.DrawPoint(4, 3, ColorKey);
    canvas.FinishDrawing();
    EXPECT_EQ(window.WindowPixel(1, 3), RGB(0, 0, 1));
    EXPECT_EQ(window.WindowPixel(2, 3), RGB(0, 254, 0));
    EXPECT_EQ(window.WindowPixel(4, 3), RGB(0, 255, 0));

    canvas.SetPenWidth(0);
    canvas.DrawLine(0, 3, 2, 3);
    canvas.ClearRect(2, 0, 1, 16);
    canvas.FinishDrawing();
    EXPECT_EQ(window.WindowPixel(1, 3), RGB(0, 0, 0));
    EXPECT_EQ(window.WindowPixel(2, 3), RGB(0, 255, 0));
}

double Seconds()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void BusyWait(double seconds)
{
    const double until = Seconds() + seconds;
    while (Seconds() < until) {
    }
}

// The screen size of the test: the window's client area. A query may take a while, as a system
// call does, so that the canvas presents while the render goes on too.
class FixedScreen final : public ScreenMetrics {
public:
    FixedScreen(int width, int height, double querySeconds = 0)
        : width_(width), height_(height), querySeconds_(querySeconds)
    {
    }
    int ScreenWidth() const override
    {
        BusyWait(querySeconds_);
        return width_;
    }
    int ScreenHeight() const override
    {
        BusyWait(querySeconds_);
        return height_;
    }

private:
    int width_;
    int height_;
    double querySeconds_;
};

// Every pixel that the window holds against the canvas's image: the count that differ.
int PixelsNotShown(const TestWindow& window, const DibCanvas& canvas)
{
    const int width = canvas.Width();
    const int height = canvas.Height();
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap copy(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueDc memory(CreateCompatibleDC(nullptr));
    if (!copy || !memory) return -1;
    {
        SelectScope select(memory.get(), copy.get());
        WindowDc dc(window.Handle());
        BitBlt(memory.get(), 0, 0, width, height, dc.get(), 0, 0, SRCCOPY);
    }
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    int differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[y * width + x] & 0xFFFFFF;
            const Colour shown = ((p & 0xFF) << 16) | (p & 0xFF00) | (p >> 16);
            if (shown != canvas.PixelAt(x, y)) ++differ;
        }
    return differ;
}

TEST(DibCanvas, EveryPatternIsOnTheWindowWhenTheRenderReturns)
{
    TestWindow window(96, 64);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), 96, 64));
    // At once, then with presents during the render: a grid's rows and columns wait apart.
    for (const double querySeconds : {0.0, 0.0002}) {
        const FixedScreen screen(96, 64, querySeconds);
        for (int index = 0; index < ScanModeCount; ++index) {
            RenderScanPattern(static_cast<ScanMode>(index), canvas, screen);
            // Nothing is left for a message to show later.
            MSG waiting{};
            EXPECT_FALSE(PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE)) << index;
            EXPECT_EQ(PixelsNotShown(window, canvas), 0) << "mode " << index << ", query " << querySeconds;
        }
    }
    // The display shows what the window was given: the dot matrix of the last render.
    EXPECT_EQ(window.ScreenPixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(window.ScreenPixel(3, 2), RGB(0, 255, 0));
    EXPECT_EQ(window.ScreenPixel(94, 62), RGB(0, 0, 0));
}

// Pixels on both sides of byte borders and of the row padding reach the window as the image holds
// them: a two-pixel column across bytes 0 and 1, the last column, a row with part bytes at both
// ends, a row clipped at the right edge, a clear across bytes 1 and 2, single points.
TEST(DibCanvas, ShowsPixelsExactlyAtByteBorders)
{
    constexpr int width = 37;
    constexpr int height = 5;
    TestWindow window(width, height);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), width, height));
    canvas.ClearRect(0, 0, width, height);
    canvas.FinishDrawing();

    canvas.SetPenWidth(2);
    canvas.DrawLine(7, 0, 7, height);
    canvas.SetPenWidth(0);
    canvas.DrawLine(36, 0, 36, height);
    canvas.DrawLine(5, 1, 34, 1);
    canvas.DrawLine(24, 3, 100, 3);
    canvas.ClearRect(15, 0, 2, height);
    constexpr POINT points[] = {{31, 4}, {32, 4}, {0, 4}, {16, 2}};
    for (const POINT& point : points)
        canvas.DrawPoint(point.x, point.y, Black);
    canvas.FinishDrawing();
    EXPECT_EQ(canvas.PixelAt(7, 0), Black);
    EXPECT_EQ(PixelsNotShown(window, canvas), 0);

    // A lone column inside a byte reaches the window without disturbing its neighbours.
    canvas.DrawLine(13, 0, 13, height);
    canvas.FinishDrawing();
    EXPECT_EQ(PixelsNotShown(window, canvas), 0);
}

// A present never paints over the occluder, also when it changes while the DC is kept for a render;
// a window that goes while drawing goes on takes its DC along, and drawing carries on in the image.
TEST(DibCanvas, PresentsLeaveTheOccluderAloneAndOutliveTheirWindow)
{
    auto window = std::make_unique<TestWindow>(32, 16);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window->Handle(), 32, 16));
    canvas.SetOccluder(RECT{0, 0, 8, 8});
    canvas.ClearRect(0, 0, 32, 16);
    canvas.FinishDrawing();
    EXPECT_EQ(window->WindowPixel(2, 2), TestWindow::Background);
    EXPECT_EQ(window->WindowPixel(2, 10), RGB(0, 255, 0));

    canvas.SetOccluder(std::nullopt);
    canvas.SetPenWidth(0);
    canvas.DrawLine(0, 2, 32, 2);
    canvas.FinishDrawing();
    EXPECT_EQ(window->WindowPixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(window->WindowPixel(2, 3), TestWindow::Background) << "only what was drawn was presented";

    // Mid-render: lines follow one another until a present has gone out, which keeps the DC.
    const auto before = canvas.PresentCount();
    while (canvas.PresentCount() == before) {
        canvas.DrawLine(0, 4, 32, 4);
        Sleep(1);
    }
    canvas.SetOccluder(RECT{16, 0, 32, 16});
    canvas.ClearRect(0, 0, 32, 16);
    canvas.FinishDrawing();
    EXPECT_EQ(window->WindowPixel(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(window->WindowPixel(20, 2), RGB(0, 0, 0)) << "the new occluder was painted over";

    // A present during drawing keeps the DC; then the window goes, and the last present finds it gone.
    const auto presents = canvas.PresentCount();
    while (canvas.PresentCount() == presents) {
        canvas.DrawLine(0, 6, 32, 6);
        Sleep(1);
    }
    window.reset();
    canvas.DrawLine(0, 10, 32, 10);
    canvas.FinishDrawing();
    EXPECT_EQ(canvas.PresentCount(), presents + 1) << "a present to a window that is gone";
    EXPECT_EQ(canvas.PixelAt(0, 10), Black);
}

// One row of the client area as the display shows it, 0x00RRGGBB.
// One row from a device context, 0x00RRGGBB.
std::vector<std::uint32_t> CopyRow(HDC source, POINT origin, int width)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap copy(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueDc memory(CreateCompatibleDC(nullptr));
    if (!copy || !memory) return {};
    SelectScope select(memory.get(), copy.get());
    BitBlt(memory.get(), 0, 0, width, 1, source, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> row(pixels, pixels + width);
    for (auto& p : row)
        p &= 0xFFFFFF;
    return row;
}

// One row of the client area as the display shows it, once it shows what the window was given
// (or after two seconds, when it never does).
std::vector<std::uint32_t> ScreenRow(const TestWindow& window, int y, int width)
{
    POINT origin{0, y};
    ClientToScreen(window.Handle(), &origin);
    const auto given = [&] {
        WindowDc dc(window.Handle());
        return CopyRow(dc.get(), POINT{0, y}, width);
    }();
    const auto shown = [&] {
        WindowDc screen(nullptr);
        return CopyRow(screen.get(), origin, width);
    };
    std::vector<std::uint32_t> row = shown();
    for (int wait = 0; wait < 400 && row != given; ++wait) {
        MSG message{};
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(5);
        row = shown();
    }
    return row;
}

// A screen whose height query, made once per column of the dot matrix, takes a millisecond, as a
// slow system call would, so the render lasts long enough for the display to follow it. Before
// one column in the middle it waits for the display to show the columns drawn well before.
class SlowScreen final : public ScreenMetrics {
public:
    SlowScreen(const TestWindow& window, int width, int height, int watchColumn)
        : window_(window), width_(width), height_(height), watchColumn_(watchColumn)
    {
    }
    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override
    {
        ++column_;
        BusyWait(0.001);
        if (column_ == watchColumn_) Watch();
        return height_;
    }

    // x of the rightmost dot on row 2 that the display showed while column watchColumn was due.
    mutable int seenUpTo = -1;

private:
    void Watch() const
    {
        // Columns drawn more than a few milliseconds ago have been handed to the window; the
        // display takes them up at its own pace, and the row is read once it has.
        const std::vector<std::uint32_t> row = ScreenRow(window_, 2, width_);
        for (int x = 0; x < static_cast<int>(row.size()); ++x)
            if (row[x] == 0) seenUpTo = x;
    }

    const TestWindow& window_;
    int width_;
    int height_;
    int watchColumn_;
    mutable int column_ = 0;
};

TEST(DibCanvas, DotsReachTheScreenColumnByColumnWhileTheyAreDrawn)
{
    TestWindow window(240, 40);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), 240, 40));
    canvas.ClearRect(0, 0, 240, 40);
    canvas.FinishDrawing();
    ASSERT_EQ(window.ScreenPixel(2, 2), RGB(0, 255, 0));

    const SlowScreen screen(window, 240, 40, 60);
    RenderScanPattern(ScanMode::CrtDots, canvas, screen);
    // Half way through, the display already showed the left part of the matrix and nothing of
    // the columns still to come.
    EXPECT_GE(screen.seenUpTo, 2 * (60 - 6));
    EXPECT_LT(screen.seenUpTo, 2 * 60);
    EXPECT_EQ(window.ScreenPixel(238, 38), RGB(0, 0, 0));
}

}  // namespace
}  // namespace vornelle::win
