// Fakes of the retained canvas's ports: a clock the test moves, and a presenter that records every
// present and keeps the pixels the presents gave its window.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "core/canvas_ports.h"
#include "core/pattern_image.h"
#include "core/ports.h"

namespace vornelle::fakes {

class FakeClock final : public Clock {
public:
    double Seconds() const override { return now; }
    void Advance(double seconds) { now += seconds; }
    double now = 0;
};

class RecordingPresenter final : public CanvasPresenter {
public:
    struct PresentRecord {
        double start;
        double end;
        std::vector<Rect> areas;
    };

    // Each present takes costSeconds on the clock, when one is given.
    explicit RecordingPresenter(FakeClock* clock = nullptr, double costSeconds = 0)
        : costSeconds(costSeconds), clock_(clock)
    {
    }

    bool Present(const PatternImage& image, std::span<const Rect> areas) override
    {
        if (!reachable) return false;
        const double start = clock_ ? clock_->now : 0;
        if (clock_) clock_->Advance(costSeconds);
        if (windowWidth_ != image.Width() || windowHeight_ != image.Height()) {
            windowWidth_ = image.Width();
            windowHeight_ = image.Height();
            window_.assign(static_cast<std::size_t>(windowWidth_) * windowHeight_, ColorKey);
        }
        for (const Rect& area : areas) {
            EXPECT_TRUE(image.Bounds().Contains(area)) << "area beyond the image";
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    window_[static_cast<std::size_t>(y) * windowWidth_ + x] = image.PixelAt(x, y);
        }
        presents.push_back({start, clock_ ? clock_->now : 0, {areas.begin(), areas.end()}});
        if (onPresent) onPresent();
        return true;
    }
    void DrawingFinished() override { ++finished; }

    // What the window shows at a pixel: its background, the key colour, where no present reached yet.
    Colour WindowPixel(int x, int y) const { return window_[static_cast<std::size_t>(y) * windowWidth_ + x]; }
    // Pixels where the window differs from the image.
    int PixelsNotShown(const PatternImage& image) const
    {
        const bool given = windowWidth_ == image.Width() && windowHeight_ == image.Height();
        int differ = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if ((given ? WindowPixel(x, y) : ColorKey) != image.PixelAt(x, y)) ++differ;
        return differ;
    }

    double costSeconds;
    bool reachable = true;
    std::vector<PresentRecord> presents;
    int finished = 0;
    std::function<void()> onPresent;

private:
    FakeClock* clock_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    std::vector<Colour> window_;
};

}  // namespace vornelle::fakes
