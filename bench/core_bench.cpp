// The core's renderer alone, into a surface that only counts what it is asked to draw: the cost of
// the pattern loops themselves, apart from any pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/pixel_grid.h"
#include "core/scan_pattern.h"

namespace {

using namespace vornelle;

// Stands in for a real drawing surface: clears, lines and points each add one to primitives, while
// pen changes cost and count nothing.
class CountingSurface final : public PatternSurface {
public:
    CountingSurface(int width, int height) : width_(width), height_(height) {}
    void SetPenStyle(PenStyle) override {}
    void SetPenWidth(int) override {}
    void ClearRect(int, int, int, int) override { ++primitives; }
    void DrawLine(int x1, int, int, int) override
    {
        ++primitives;
        // Folding a coordinate into the sum makes the call depend on its arguments, so the loops'
        // arithmetic has a result that Render can hand to DoNotOptimize.
        checksum += x1;
    }
    void DrawPoint(int x, int y, Colour) override
    {
        ++primitives;
        checksum += x ^ y;
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    std::int64_t primitives = 0;
    std::int64_t checksum = 0;

private:
    int width_;
    int height_;
};

class FixedScreen final : public ScreenMetrics {
public:
    FixedScreen(int width, int height) : width_(width), height_(height) {}
    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }

private:
    int width_;
    int height_;
};

void Render(benchmark::State& state, ScanMode mode)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // Lives outside the timed loop, so its counts add up over the iterations and its construction
    // is not timed.
    CountingSurface surface(width, height);
    FixedScreen screen(width, height);
    for (auto _ : state) {
        RenderScanPattern(mode, surface, screen);
        benchmark::DoNotOptimize(surface.checksum);
    }
    // The library wants the total over all iterations, which primitives already is; the reported
    // rate is therefore primitives per second, not patterns per second.
    state.SetItemsProcessed(surface.primitives);
}

// Needs at least one value, because the iterator is dereferenced unchecked; the library passes one
// value per repetition.
double Smallest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
double Largest(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // Each pair reaches the benchmark as state.range(0), the width, and state.range(1), the
    // height.
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
    b->ComputeStatistics("min", Smallest)->ComputeStatistics("max", Largest);
}

// A 320 x 224 arcade screen of 8 x 8 tiles, each tile a few flat blocks from a small palette, enlarged to fill
// the screen with nearest neighbour: 4.82 rows a source row at 1080 screen rows, 9.64 at 2160.
std::vector<std::uint32_t> ArcadeScreen(int width, int height)
{
    constexpr int sourceWidth = 320, sourceHeight = 224, tile = 8;
    constexpr std::uint32_t palette[] = {0x101830, 0xE83838, 0xF0D840, 0x30B8A0,
                                         0x3C78E0, 0xFFFFF0, 0x5C6078, 0x241048};
    // The fixed seed gives the same picture on every run, so timings stay comparable.
    std::mt19937 random(22);
    std::vector<std::uint32_t> source(sourceWidth * sourceHeight);
    for (int ty = 0; ty < sourceHeight; ty += tile)
        for (int tx = 0; tx < sourceWidth; tx += tile) {
            const std::uint32_t back = palette[random() % 8], front = palette[random() % 8];
            // Only the low 16 bits matter, one for each 2 x 2 block of the tile: x = 3, y = 5
            // tests bit 2 * 4 + 1 = 9. Equal front and back colours leave the tile flat.
            const unsigned shape = random();
            for (int y = 0; y < tile; ++y)
                for (int x = 0; x < tile; ++x)
                    source[(ty + y) * sourceWidth + tx + x] = (shape >> ((y / 2) * 4 + x / 2) & 1) ? front : back;
        }
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(width) * height);
    // Multiplying before dividing keeps the uneven enlargement: at height 1080, rows 0 to 4 take
    // source row 0 (4 * 224 / 1080 = 0), row 5 takes row 1, and row 1079 takes row 223, the last.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            screen[static_cast<std::size_t>(y) * width + x] =
                source[(y * sourceHeight / height) * sourceWidth + x * sourceWidth / width];
    return screen;
}

void Detect(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<std::uint32_t> screen = ArcadeScreen(width, height);
    const ImageView view{width, height, screen};
    // Checked once before timing, so a detection that finds nothing stops the run instead of being
    // reported as a time.
    if (!DetectPixelGrid(view)) throw std::runtime_error("the benchmark's screen shows no grid");
    for (auto _ : state) {
        auto grid = DetectPixelGrid(view);
        benchmark::DoNotOptimize(grid);
    }
}

BENCHMARK(Detect)->Apply(Sizes);

BENCHMARK_CAPTURE(Render, CrtDots, ScanMode::CrtDots)->Apply(Sizes);
BENCHMARK_CAPTURE(Render, GridX1, ScanMode::GridX1)->Apply(Sizes);
BENCHMARK_CAPTURE(Render, BrightnessVeil, ScanMode::BrightnessVeil)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
