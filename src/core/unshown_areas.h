// The parts of the canvas drawn but not yet given to the window. Two parts, so that rows followed
// by columns (a grid) do not make one rectangle of the whole image: an area joins the part drawn
// last unless that would add more pixels that nobody drew than allowed; otherwise it starts the
// second part, and once both are taken it joins the one it enlarges least.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/rect.h"

namespace vornelle {

class UnshownAreas {
public:
    static constexpr std::size_t Parts = 2;

    // Pixels nobody drew that a join may add: an eighth of an image of this size.
    void AllowWasteFor(int width, int height)
    {
        wasteAllowed_ = std::int64_t{width > 0 ? width : 0} * (height > 0 ? height : 0) / 8;
    }

    bool Empty() const { return count_ == 0; }
    std::span<const Rect> Waiting() const { return {parts_.data(), count_}; }

    // The area is not empty.
    void Add(const Rect& area);
    // A point below or above the points of its column drawn just before: they lie in the part drawn
    // last, which it only lengthens, so the millions of points of a dot matrix cost no search.
    void AddPointOfColumn(int x, int y)
    {
        if (count_ > 0) {
            Rect& latest = parts_[count_ - 1];
            if (latest.left <= x && x < latest.right) {
                latest.top = y < latest.top ? y : latest.top;
                latest.bottom = y + 1 > latest.bottom ? y + 1 : latest.bottom;
                return;
            }
        }
        Add(Rect{x, y, x + 1, y + 1});
    }
    void Clear() { count_ = 0; }

private:
    std::array<Rect, Parts> parts_{};
    std::size_t count_ = 0;
    std::int64_t wasteAllowed_ = 0;
};

}  // namespace vornelle
