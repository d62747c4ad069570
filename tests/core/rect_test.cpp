/*
 * Checks Rect, a rectangle stored as four 32-bit edges whose right and bottom edges lie outside
 * it. Most tests run a table of rectangles with worked results, including empty, reversed and
 * extreme ones. Sizes are widened to 64 bits, while operations that yield new edges are held to
 * the 32-bit range.
 */
#include "core/rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <tuple>

namespace vornelle {
namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// The last row is the largest possible rectangle: Max - Min is 4294967295, too big for 32 bits,
// and its square fits only an unsigned 64-bit area.
TEST(Rect, SizesAndAreasHoldEvery32BitEdge)
{
    static constexpr std::tuple<Rect, std::int64_t, std::int64_t, bool, std::uint64_t> cases[] = {
        {{0, 0, 0, 0}, 0, 0, true, 0},
        {{2, 3, 7, 4}, 5, 1, false, 5},
        {{5, 0, 4, 9}, -1, 9, true, 0},  // right before left: no pixel, no negative area
        {{0, 5, 9, 5}, 9, 0, true, 0},
        {{-10, -20, 10, 20}, 20, 40, false, 800},
        {{Min, Min, Max, Max}, 4294967295LL, 4294967295LL, false, 18446744065119617025ULL},
    };
    for (const auto& [r, width, height, empty, area] : cases) {
        EXPECT_EQ(r.Width(), width);
        EXPECT_EQ(r.Height(), height);
        EXPECT_EQ(r.Empty(), empty);
        EXPECT_EQ(r.Area(), area);
    }
}

// For edges 2, 3, 5, 7 the last pixel inside is (4, 6). A rectangle without pixels counts as
// contained wherever it lies.
TEST(Rect, ContainsLeavesTheRightAndBottomEdgesOut)
{
    constexpr Rect r{2, 3, 5, 7};
    static constexpr std::tuple<Point, bool> cases[] = {
        {{2, 3}, true}, {{4, 6}, true}, {{5, 3}, false}, {{2, 7}, false}, {{1, 3}, false}, {{2, 2}, false},
    };
    for (const auto& [p, inside] : cases) {
        EXPECT_EQ(r.Contains(p), inside) << p.x << "," << p.y;
        EXPECT_EQ(r.Contains(std::int64_t{p.x}, std::int64_t{p.y}), inside);
    }
    EXPECT_TRUE(r.Contains(Rect{2, 3, 5, 7}));
    EXPECT_TRUE(r.Contains(Rect{3, 4, 4, 5}));
    EXPECT_FALSE(r.Contains(Rect{3, 4, 6, 5}));
    EXPECT_TRUE(r.Contains(Rect{100, 100, 100, 200})) << "no pixel lies anywhere";
    EXPECT_FALSE(Rect{}.Contains(Point{0, 0}));
}

// The shared part takes the larger left and top and the smaller right and bottom. When that leaves
// no pixel the result is the default Rect, not a reversed one. Both calls are tried in either
// order.
TEST(Rect, IntersectionAndJoin)
{
    //   0123456789
    // 0 aaaa
    // 1 aaXXbb
    // 2   bbbb
    constexpr Rect a{0, 0, 4, 2};
    constexpr Rect b{2, 1, 6, 3};
    static constexpr std::tuple<Rect, Rect, Rect, Rect> cases[] = {
        {a, b, {2, 1, 4, 2}, {0, 0, 6, 3}},
        {a, {4, 0, 6, 2}, {}, {0, 0, 6, 2}},  // touching: nothing shared
        {a, {7, 5, 9, 9}, {}, {0, 0, 9, 9}},  // apart
        {a, {1, 1, 1, 9}, {}, a},             // no pixel: shares none, adds none
        {{3, 3, 3, 3}, b, {}, b},
        {{-5, -5, 5, 5}, {-2, -9, 1, 0}, {-2, -5, 1, 0}, {-5, -9, 5, 5}},
    };
    for (const auto& [first, second, shared, joined] : cases) {
        EXPECT_EQ(first.Intersection(second), shared);
        EXPECT_EQ(second.Intersection(first), shared);
        EXPECT_EQ(first.Joined(second), joined);
        EXPECT_EQ(second.Joined(first), joined);
    }
    static_assert(a.Intersection(b) == Rect{2, 1, 4, 2});
}

// An edge that would pass the range stops at its end. Moving 0..10 right by Max puts both edges at
// Max, so the width shrinks to 0 instead of wrapping round.
TEST(Rect, MadeFromASizeAndMovedAreHeldToThe32BitRange)
{
    EXPECT_EQ(Rect::FromSize(10, 20, 30, 40), (Rect{10, 20, 40, 60}));
    EXPECT_EQ(Rect::FromSize(-10, -20, 5, 5), (Rect{-10, -20, -5, -15}));
    EXPECT_EQ(Rect::FromSize(100, 100, Max, Max), (Rect{100, 100, Max, Max}));
    EXPECT_EQ(Rect::FromSize(Min, 0, -5, 1), (Rect{Min, 0, Min, 1}));
    EXPECT_EQ((Rect{1, 2, 3, 4}.Offset(10, -20)), (Rect{11, -18, 13, -16}));
    EXPECT_EQ((Rect{0, 0, 10, 10}.Offset(Max, Min)), (Rect{Max, Min, Max, Min + 10}));
    static_assert(Rect::FromSize(1, 1, 2, 2).Area() == 4);
}

}  // namespace
}  // namespace vornelle
