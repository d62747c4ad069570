/*
 * Checks that StrengthPercent multiplies a position by 0.396 and rounds down: 126 gives 49.896 and
 * so 49.
 */
#include "core/strength.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vornelle {
namespace {

TEST(StrengthPercent, RoundsDownFromPositionTimes0396)
{
    static constexpr std::tuple<int, int> cases[] = {
        {0, 0}, {2, 0}, {3, 1}, {126, 49}, {127, 50}, {190, 75}, {252, 99}, {253, 100}, {255, 100},
    };
    for (auto [position, percent] : cases)
        EXPECT_EQ(StrengthPercent(position), percent) << position;
}

TEST(StrengthPercent, PositionsBelowZeroRoundDownToo)
{
    // -0.396 becomes -1; cutting the fraction off would give 0 instead.
    EXPECT_EQ(StrengthPercent(-1), -1);
    EXPECT_EQ(StrengthPercent(-3), -2);
}

}  // namespace
}  // namespace vornelle
