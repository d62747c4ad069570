// Points and rectangles in pixels. A rectangle holds the pixels from (left, top) up to, but not
// including, (right, bottom); one whose right is not beyond its left, or bottom not below its
// top, holds no pixel. Sizes and areas are 64-bit, so no pair of 32-bit edges overflows them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vornelle {

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // Edges beyond the 32-bit range are held at its ends.
    static constexpr Rect FromSize(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height)
    {
        return Rect{Held(left), Held(top), Held(left + width), Held(top + height)};
    }

    constexpr std::int64_t Width() const { return std::int64_t{right} - left; }
    constexpr std::int64_t Height() const { return std::int64_t{bottom} - top; }
    constexpr bool Empty() const { return right <= left || bottom <= top; }
    constexpr std::uint64_t Area() const
    {
        return Empty() ? 0 : static_cast<std::uint64_t>(Width()) * static_cast<std::uint64_t>(Height());
    }

    constexpr bool Contains(std::int64_t x, std::int64_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    constexpr bool Contains(Point p) const { return Contains(p.x, p.y); }
    // Every pixel of the other is one of these; a rectangle without pixels lies in any.
    constexpr bool Contains(const Rect& other) const
    {
        return other.Empty() ||
               (other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom);
    }

    // The pixels both hold; the empty rectangle at the origin when they share none.
    constexpr Rect Intersection(const Rect& other) const
    {
        const Rect shared{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                          std::min(bottom, other.bottom)};
        return shared.Empty() ? Rect{} : shared;
    }
    // The smallest rectangle round both; one without pixels adds nothing.
    constexpr Rect Joined(const Rect& other) const
    {
        if (other.Empty()) return *this;
        if (Empty()) return other;
        return Rect{std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                    std::max(bottom, other.bottom)};
    }
    constexpr Rect Offset(std::int64_t dx, std::int64_t dy) const
    {
        return Rect{Held(left + dx), Held(top + dy), Held(right + dx), Held(bottom + dy)};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

private:
    static constexpr std::int32_t Held(std::int64_t v)
    {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    }
};

}  // namespace vornelle
