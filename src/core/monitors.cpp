/*
 * Chooses one monitor for the overlay, first by shared area and then by distance, and answers
 * every screen question from that choice. Each OverlayScreen getter goes through Choose, which
 * queries again, so two getters called in a row can describe different monitors if the window
 * moved in between; Area returns one consistent rectangle. Only a reference to the queries is
 * kept, so they must outlive the object.
 */
#include "core/monitors.h"

#include <algorithm>

namespace vornelle {
namespace {

// Pixels between two spans of pixels [first, end); 0 when they overlap, 1 when they touch.
std::int64_t Gap(std::int64_t first, std::int64_t end, std::int64_t otherFirst, std::int64_t otherEnd)
{
    // For [0, 100) and [150, 200) the second term is 150 - 100 + 1 = 51. The + 1 tells touching
    // spans (1) from overlapping ones (0).
    return std::max({std::int64_t{0}, otherFirst - end + 1, first - otherEnd + 1});
}

std::int64_t SquaredDistance(const WindowRect& window, const WindowRect& monitor)
{
    // A window without area still stands somewhere: at its top-left pixel.
    const std::int64_t right = std::max<std::int64_t>(window.right, std::int64_t{window.left} + 1);
    const std::int64_t bottom = std::max<std::int64_t>(window.bottom, std::int64_t{window.top} + 1);
    const std::int64_t dx = Gap(window.left, right, monitor.left, monitor.right);
    const std::int64_t dy = Gap(window.top, bottom, monitor.top, monitor.bottom);
    // Squares sort as the distances do, so no root is needed. A gap of 50000 already squares to
    // 2500000000, too much for a 32-bit int.
    return dx * dx + dy * dy;
}

}  // namespace

int MonitorOf(const WindowRect& window, const MonitorList& monitors)
{
    int best = -1;
    std::uint64_t bestShare = 0;
    for (int i = 0; i < monitors.count; ++i) {
        const std::uint64_t share = window.Intersection(monitors.rects[static_cast<std::size_t>(i)]).Area();
        // As bestShare starts at 0, a monitor without overlap is never taken, and best stays -1 to
        // call for the second pass.
        if (share > bestShare) {
            best = i;
            bestShare = share;
        }
    }
    if (best >= 0 || monitors.count == 0) return best;
    std::int64_t bestDistance = 0;
    for (int i = 0; i < monitors.count; ++i) {
        const std::int64_t distance = SquaredDistance(window, monitors.rects[static_cast<std::size_t>(i)]);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

OverlayScreen::Choice OverlayScreen::Choose() const
{
    const MonitorList monitors = queries_.Monitors();
    // Without this return, MonitorOf could give -1, which must not index rects.
    if (monitors.count == 0) return {};
    const std::optional<WindowRect> window = queries_.WindowArea();
    const int index = window ? MonitorOf(*window, monitors) : 0;
    return {index, monitors.rects[static_cast<std::size_t>(index)]};
}

int OverlayScreen::ScreenWidth() const
{
    return static_cast<int>(Choose().rect.Width());
}

int OverlayScreen::ScreenHeight() const
{
    return static_cast<int>(Choose().rect.Height());
}

int OverlayScreen::ScreenLeft() const
{
    return Choose().rect.left;
}

int OverlayScreen::ScreenTop() const
{
    return Choose().rect.top;
}

int OverlayScreen::Monitor() const
{
    return Choose().index;
}

WindowRect OverlayScreen::Area() const
{
    return Choose().rect;
}

}  // namespace vornelle
