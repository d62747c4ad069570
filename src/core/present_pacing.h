// When the canvas gives what waits to the window. A present that is cheap (a window copy on Windows,
// a plain window under Wine: well under a millisecond) goes out after a few milliseconds, far under
// one display frame; one that is dear (a colour-keyed window whose shape the window system cuts anew)
// makes the next one wait three times its cost, so that presenting takes at most a quarter of a render.
#pragma once

#include <algorithm>

namespace vornelle {

class PresentPacing {
public:
    static constexpr double MinDelaySeconds = 0.003;
    // Waiting k times a present's cost holds presents to 1 / (k + 1) of the time: a quarter.
    static constexpr double CostFactor = 3.0;

    // How long what was drawn after the last present waits for the next.
    constexpr double DelaySeconds() const { return std::max(MinDelaySeconds, CostFactor * lastCostSeconds_); }
    constexpr bool Due(double waitedSeconds) const { return waitedSeconds >= DelaySeconds(); }
    // The last present took this long, up to the moment the window system had it.
    constexpr void Presented(double costSeconds) { lastCostSeconds_ = std::max(costSeconds, 0.0); }

private:
    double lastCostSeconds_ = 0;
};

}  // namespace vornelle
