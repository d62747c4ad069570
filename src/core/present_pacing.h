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

    // Why a present went out: it fell due while drawing went on, or the drawing finished.
    enum class Occasion { Due, Final };

    // How long what was drawn after the last present waits for the next.
    constexpr double DelaySeconds() const { return std::max(MinDelaySeconds, CostFactor * costSeconds_); }
    constexpr bool Due(double waitedSeconds) const { return waitedSeconds >= DelaySeconds(); }

    // A present took this long, up to the moment the window system had it. One that fell due says
    // what presents cost now. A final one can only raise it: a window system may put a present's work
    // off until the thread is idle (Wine does, for a colour-keyed window, once the drawing returns), so
    // a cheap final present does not show that the next due one will be cheap too.
    constexpr void Presented(double costSeconds, Occasion occasion)
    {
        const double cost = std::max(costSeconds, 0.0);
        costSeconds_ = occasion == Occasion::Due ? cost : std::max(costSeconds_, cost);
    }

private:
    double costSeconds_ = 0;
};

}  // namespace vornelle
