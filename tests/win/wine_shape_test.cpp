#include <gtest/gtest.h>

#include "win/wine_shape.h"

#include <windows.h>

namespace vornelle::win {
namespace {

// The tests run under Wine, in a prefix that cuts the key colour out of layered windows.
TEST(WineShape, PatternsWithMoreHolesThanTheDriverCarriesAreFound)
{
    ASSERT_TRUE(RunningUnderWine());
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    static constexpr struct {
        ScanMode mode;
        int width, height;
        bool carried;
    } cases[] = {
        {ScanMode::GridX1, 640, 480, false},  {ScanMode::GridX1, 160, 140, true},  {ScanMode::GridX2, 940, 780, false},
        {ScanMode::GridX2, 640, 424, true},   {ScanMode::GridX2, 640, 445, true},  {ScanMode::GridX2, 640, 470, false},
        {ScanMode::CrtDots, 640, 480, false}, {ScanMode::CrtDots, 250, 480, true},
    };
    for (const auto& [mode, width, height, carried] : cases)
        EXPECT_EQ(WindowShapeCarries(mode, width, height), carried)
            << CaptionOf(mode) << " " << width << " x " << height;
    // Line patterns have one rectangle a line, at any size.
    for (const ScanMode mode :
         {ScanMode::VerticalInterlacedX1, ScanMode::HorizontalInterlacedX1, ScanMode::BrightnessVeil})
        EXPECT_TRUE(WindowShapeCarries(mode, screenWidth, screenHeight)) << CaptionOf(mode);
    EXPECT_FALSE(WindowShapeCarries(ScanMode::CrtDots, screenWidth, screenHeight));
}

}  // namespace
}  // namespace vornelle::win
