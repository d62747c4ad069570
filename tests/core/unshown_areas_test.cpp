#include "core/unshown_areas.h"

#include <gtest/gtest.h>

#include <vector>

namespace vornelle {
namespace {

std::vector<Rect> Waiting(const UnshownAreas& areas)
{
    return {areas.Waiting().begin(), areas.Waiting().end()};
}

// On a 100 x 100 image, where a join may add 1,250 pixels nobody drew.
TEST(UnshownAreas, RowsAndColumnsWaitApartAndNeighboursJoin)
{
    UnshownAreas areas;
    areas.AllowWasteFor(100, 100);
    EXPECT_TRUE(areas.Empty());
    areas.Add({0, 10, 100, 11});
    areas.Add({0, 12, 100, 13});  // a row further down: 100 pixels between, within the allowance
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{0, 10, 100, 13}}));

    areas.Add({50, 0, 51, 100});  // a column across: joining would add 9,600 undrawn pixels
    areas.Add({52, 0, 53, 100});
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{0, 10, 100, 13}, {50, 0, 53, 100}}));

    // Both parts taken: a far corner joins the part it enlarges least, which becomes the latest.
    areas.Add({0, 99, 1, 100});
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{0, 10, 100, 13}, {0, 0, 53, 100}}));
    areas.Add({98, 11, 99, 12});
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{0, 0, 53, 100}, {0, 10, 100, 13}}));

    areas.Clear();
    EXPECT_TRUE(areas.Empty());
}

TEST(UnshownAreas, APointOfTheLatestColumnOnlyLengthensIt)
{
    UnshownAreas areas;
    areas.AllowWasteFor(100, 100);
    areas.Add({2, 2, 3, 3});
    areas.AddPointOfColumn(2, 4);
    areas.AddPointOfColumn(2, 40);
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{2, 2, 3, 41}}));
    areas.AddPointOfColumn(4, 2);  // the next column joins as any area does
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{2, 2, 5, 41}}));
    areas.AddPointOfColumn(4, 0);
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{2, 0, 5, 41}}));
}

TEST(UnshownAreas, AnImageWithoutPixelsAllowsNoWaste)
{
    UnshownAreas areas;
    areas.AllowWasteFor(-5, 100);
    areas.Add({0, 0, 1, 1});
    areas.Add({0, 1, 1, 2});  // touching: nothing undrawn between
    areas.Add({5, 5, 6, 6});
    EXPECT_EQ(Waiting(areas), (std::vector<Rect>{{0, 0, 1, 2}, {5, 5, 6, 6}}));
}

}  // namespace
}  // namespace vornelle
