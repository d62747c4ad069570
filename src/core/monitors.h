// Which monitor is the overlay's screen: the one holding the largest part of the overlay, the
// nearest one when it is on none. Everything the program measures by the screen (the pattern's
// lines, full screen, the console's place) is measured by that monitor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/ports.h"

namespace vornelle {

// The monitors as the window system reports them, the primary first.
struct MonitorList {
    static constexpr int Capacity = 16;
    std::array<WindowRect, Capacity> rects{};
    int count = 0;

    void Add(const WindowRect& rect)
    {
        if (count < Capacity) rects[static_cast<std::size_t>(count++)] = rect;
    }
};

// What the overlay's screen is worked out from, asked afresh at every call.
class MonitorQueries {
public:
    virtual ~MonitorQueries() = default;
    // The overlay's outer rectangle; none before the window exists.
    virtual std::optional<WindowRect> WindowArea() const = 0;
    virtual MonitorList Monitors() const = 0;
};

// The index of the monitor sharing the largest area with the window, or, when it shares none,
// the nearest one (a window without area counts as its top-left pixel). Ties go to the earlier
// monitor, so the primary wins them. -1 for an empty list.
int MonitorOf(const WindowRect& window, const MonitorList& monitors);

// The overlay's monitor as the screen. Every call asks for the window and the monitors again, as
// the renderer reads the screen size afresh for every line. Before the overlay exists, and when it
// cannot be measured, the screen is the primary monitor.
class OverlayScreen final : public ScreenMetrics {
public:
    explicit OverlayScreen(const MonitorQueries& queries) : queries_(queries) {}

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    int ScreenLeft() const override;
    int ScreenTop() const override;

    // The index of the overlay's monitor in the list, -1 when the system reports none.
    int Monitor() const;
    // The overlay's monitor's rectangle; all zero when the system reports none.
    WindowRect Area() const;

private:
    struct Choice {
        int index = -1;
        WindowRect rect;
    };
    Choice Choose() const;

    const MonitorQueries& queries_;
};

}  // namespace vornelle
