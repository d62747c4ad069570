#include "core/unshown_areas.h"

#include <algorithm>
#include <utility>

namespace vornelle {
namespace {

// The areas lie inside the image, whose pixels a signed count holds.
std::int64_t AreaOf(const Rect& r)
{
    return static_cast<std::int64_t>(r.Area());
}

std::int64_t GrowthOf(const Rect& part, const Rect& area)
{
    return AreaOf(part.Joined(area)) - AreaOf(part);
}

// Pixels that nobody drew which a rectangle round both would add.
std::int64_t WasteOf(const Rect& part, const Rect& area)
{
    return AreaOf(part.Joined(area)) - AreaOf(part) - AreaOf(area);
}

}  // namespace

void UnshownAreas::Add(const Rect& area)
{
    if (count_ == 0) {
        parts_[0] = area;
        count_ = 1;
        return;
    }
    // Most areas lie next to the one drawn before, whose part is kept last.
    Rect& latest = parts_[count_ - 1];
    if (WasteOf(latest, area) <= wasteAllowed_) {
        latest = latest.Joined(area);
        return;
    }
    if (count_ < parts_.size()) {
        parts_[count_++] = area;
        return;
    }
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < count_; ++i)
        if (GrowthOf(parts_[i], area) < GrowthOf(parts_[nearest], area)) nearest = i;
    parts_[nearest] = parts_[nearest].Joined(area);
    std::swap(parts_[nearest], latest);
}

}  // namespace vornelle
