// The core's renderer alone, into a surface that only counts what it is asked to draw: the cost of
// the pattern loops themselves, apart from any pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/scan_pattern.h"

namespace {

using namespace vornelle;

class CountingSurface final : public PatternSurface {
public:
    CountingSurface(int width, int height) : width_(width), height_(height) {}
    void SetPenStyle(PenStyle) override {}
    void SetPenWidth(int) override {}
    void ClearRect(int, int, int, int) override { ++primitives; }
    void DrawLine(int x1, int, int, int) override
    {
        ++primitives;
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
    CountingSurface surface(width, height);
    FixedScreen screen(width, height);
    for (auto _ : state) {
        RenderScanPattern(mode, surface, screen);
        benchmark::DoNotOptimize(surface.checksum);
    }
    state.SetItemsProcessed(surface.primitives);
}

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
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
    b->ComputeStatistics("min", Smallest)->ComputeStatistics("max", Largest);
}

BENCHMARK_CAPTURE(Render, CrtDots, ScanMode::CrtDots)->Apply(Sizes);
BENCHMARK_CAPTURE(Render, GridX1, ScanMode::GridX1)->Apply(Sizes);
BENCHMARK_CAPTURE(Render, BrightnessVeil, ScanMode::BrightnessVeil)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
