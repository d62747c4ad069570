/*
 * Carries out placement writes, which can move the rectangle before it is recorded, and turns
 * recorded writes into text for failure messages.
 */
#include "core/fakes/fake_window.h"

namespace vornelle::fakes {

std::string ToString(const GeometryWrite& write)
{
    // Indexed by the value of Field, so the order must match that enum.
    static constexpr const char* names[] = {"left", "top", "width", "height", "placement"};
    const OverlayRect& r = write.after;
    return std::string(names[static_cast<int>(write.field)]) + "=" + std::to_string(write.value) + " -> (" +
           std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + ")";
}

void FakeWindow::WritePlacement(WindowPlacement p)
{
    placement = p;
    // Centring happens before Record, so the logged rectangle already has the new origin. A hidden
    // window keeps its place and only the placement is recorded.
    if (visible && p == WindowPlacement::Centred) {
        const Point origin = CentredOrigin(screenWidth, screenHeight, rect.width, rect.height);
        rect.left = origin.x;
        rect.top = origin.y;
    }
    Record(Field::Placement, static_cast<std::int32_t>(p));
}

}  // namespace vornelle::fakes
