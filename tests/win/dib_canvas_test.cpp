#include <gtest/gtest.h>

#include "win/dib_canvas.h"
#include "win/test_window.h"

namespace vornelle::win {
namespace {

TEST(DibCanvas, StartsAsKeyColourAndKeepsEveryPrimitive)
{
    TestWindow window(64, 48);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), 64, 48));
    EXPECT_EQ(canvas.PixelAt(0, 0), ColorKey);
    EXPECT_EQ(canvas.PixelAt(63, 47), ColorKey);

    canvas.SetPenWidth(0);
    canvas.DrawLine(0, 4, 64, 4);
    canvas.DrawLine(10, 0, 10, 48);
    canvas.DrawPoint(20, 20, 0x0000FF);
    canvas.Flush();

    for (int x = 0; x < 64; ++x) EXPECT_EQ(canvas.PixelAt(x, 4), Black) << x;
    EXPECT_EQ(canvas.PixelAt(0, 3), ColorKey);
    EXPECT_EQ(canvas.PixelAt(0, 5), ColorKey);
    for (int y = 0; y < 48; ++y) EXPECT_EQ(canvas.PixelAt(10, y), Black) << y;
    EXPECT_EQ(canvas.PixelAt(20, 20), 0x0000FFu);
    EXPECT_EQ(canvas.PixelAt(21, 20), ColorKey);
}

TEST(DibCanvas, LinesLeaveTheirEndPointAndClip)
{
    TestWindow window(32, 32);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), 32, 32));
    canvas.SetPenWidth(0);
    canvas.DrawLine(2, 2, 8, 2);
    EXPECT_EQ(canvas.PixelAt(7, 2), Black);
    EXPECT_EQ(canvas.PixelAt(8, 2), ColorKey);
    canvas.DrawLine(-10, 40, 50, 40);  // wholly outside
    canvas.DrawLine(0, 31, 100, 31);
    EXPECT_EQ(canvas.PixelAt(31, 31), Black);
}

TEST(DibCanvas, TwoPixelPenCoversTheFollowingRowAndColumn)
{
    TestWindow window(16, 16);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), 16, 16));
    canvas.SetPenWidth(2);
    canvas.DrawLine(0, 5, 16, 5);
    canvas.DrawLine(9, 0, 9, 16);
    EXPECT_EQ(canvas.PixelAt(0, 4), ColorKey);
    EXPECT_EQ(canvas.PixelAt(0, 5), Black);
    EXPECT_EQ(canvas.PixelAt(0, 6), Black);
    EXPECT_EQ(canvas.PixelAt(0, 7), ColorKey);
    EXPECT_EQ(canvas.PixelAt(8, 0), ColorKey);
    EXPECT_EQ(canvas.PixelAt(9, 0), Black);
    EXPECT_EQ(canvas.PixelAt(10, 0), Black);
    EXPECT_EQ(canvas.PixelAt(11, 0), ColorKey);
}

TEST(DibCanvas, PrimitivesReachTheWindowAtOnce)
{
    TestWindow window(40, 40);
    DibCanvas canvas;
    ASSERT_TRUE(canvas.Create(window.Handle(), 40, 40));
    canvas.ClearRect(0, 0, 40, 40);
    canvas.SetPenWidth(0);
    canvas.DrawLine(0, 6, 40, 6);
    EXPECT_EQ(window.WindowPixel(3, 6), RGB(0, 0, 0));
    EXPECT_EQ(window.WindowPixel(3, 7), RGB(0, 255, 0));

    // Points show a column at a time: the first column appears once the second one starts.
    const auto before = canvas.PresentCount();
    canvas.DrawPoint(2, 20, Black);
    canvas.DrawPoint(2, 22, Black);
    EXPECT_EQ(canvas.PresentCount(), before);
    EXPECT_EQ(window.WindowPixel(2, 22), RGB(0, 255, 0));
    canvas.DrawPoint(4, 20, Black);
    EXPECT_EQ(canvas.PresentCount(), before + 1);
    EXPECT_EQ(window.WindowPixel(2, 22), RGB(0, 0, 0));
    EXPECT_EQ(window.WindowPixel(4, 20), RGB(0, 255, 0));
    window.PumpMessages(&canvas);  // the posted flush shows the last column
    EXPECT_EQ(window.WindowPixel(4, 20), RGB(0, 0, 0));

    // And the display shows what the window was given.
    EXPECT_EQ(window.ScreenPixel(3, 6), RGB(0, 0, 0));
    EXPECT_EQ(window.ScreenPixel(3, 7), RGB(0, 255, 0));
    EXPECT_EQ(window.ScreenPixel(2, 22), RGB(0, 0, 0));
}

}  // namespace
}  // namespace vornelle::win
