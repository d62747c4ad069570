// The overlay window as the program opens it: place, caption, layered attributes and menu bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/message_boxes.h"
#include "driver/overlay_fixture.h"

namespace vornelle::e2e {
namespace {

using OverlayAtStart = OverlayOverGame;

// Checks the overlay before any key press or resize: its rectangle and styles through Win32 calls,
// its menus through a probe in the program, and its content through a screen capture. The menu
// test holds the expected bar as nested data and walks it in step with the probed one. The picture
// test lets the default-pattern timer tick before it captures, because at the starting size a tick
// must leave the picture alone.
TEST_F(OverlayAtStart, IsCentredTopMostAndColourKeyed)
{
    const RECT rect = WindowRectOf(Overlay());
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(rect.right - rect.left, 640);
    EXPECT_EQ(rect.bottom - rect.top, 480);
    // On a 1024 x 768 screen this gives left 192 and, on the next line, top 144.
    EXPECT_EQ(rect.left, (screenWidth - 640) / 2);
    EXPECT_EQ(rect.top, (screenHeight - 480) / 2);
    EXPECT_EQ(WindowText(Overlay()), L"Vornelle(正式版)");

    const LONG_PTR extended = GetWindowLongPtrW(Overlay(), GWL_EXSTYLE);
    EXPECT_TRUE(extended & WS_EX_TOPMOST);
    EXPECT_TRUE(extended & WS_EX_LAYERED);
    EXPECT_FALSE(extended & WS_EX_TRANSPARENT) << "only key-colour pixels may be click-through at start";

    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // The call succeeds only for a window set up through SetLayeredWindowAttributes. Alpha 255
    // keeps pixels other than the key colour fully opaque.
    ASSERT_TRUE(GetLayeredWindowAttributes(Overlay(), &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(0, 255, 0));
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
}

struct ExpectedItem {
    const wchar_t* caption;  // nullptr: a separator
};

struct ExpectedMenu {
    const wchar_t* caption;
    std::vector<ExpectedItem> items;
};

TEST_F(OverlayAtStart, ShowsStartAboutAndModeMenusWithTheirHotkeys)
{
    // Order counts for menus and items alike. The hotkey text after the tab is part of the caption
    // that is compared.
    const std::vector<ExpectedMenu> expected{
        {L"开始",
         {{L"智能吸附窗口\tCtrl+Shift+F1"}, {nullptr}, {L"锁定当前窗口\tCtrl+Shift+F2"}, {nullptr}, {L"退出或ESC键"}}},
        {L"扫描模式",
         {{L"横向隔行扫描x1\tCtrl+F1"},
          {L"横向隔行扫描x2\tCtrl+F2"},
          {L"横向双行扫描x1\tCtrl+F3"},
          {L"横向双行扫描x2\tCtrl+F4"},
          {L"竖向隔行扫描x1\tCtrl+F5"},
          {L"竖向隔行扫描x2\tCtrl+F6"},
          {L"竖向双行扫描x1\tCtrl+F7"},
          {L"竖向双行扫描x2\tCtrl+F8"},
          {L"标准网格扫描x1\tCtrl+F9"},
          {L"标准网格扫描x2\tCtrl+F10"}}},
        {L"关于", {{L"帮助\tF1"}, {nullptr}, {L"更新\tF2"}}},
    };
    ASSERT_TRUE(ProgramProbe().Hooked()) << "the probe DLL could not be hooked into the program";
    const auto bar = MenuBar();
    ASSERT_TRUE(bar) << "the probe did not answer";
    // Fatal, as is the item count below, because the loops index both lists with the same counter.
    ASSERT_EQ(bar->size(), expected.size()) << "the hint menu must be hidden at start";
    for (size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(testing::Message() << "menu " << m);
        const ProbedMenu& menu = (*bar)[m];
        EXPECT_EQ(menu.caption, expected[m].caption);
        ASSERT_EQ(menu.items.size(), expected[m].items.size());
        for (size_t i = 0; i < menu.items.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "item " << i);
            const ExpectedItem& want = expected[m].items[i];
            EXPECT_EQ(menu.items[i].separator, want.caption == nullptr);
            // A separator has a null caption here, which must not be compared as a string.
            if (want.caption) {
                EXPECT_EQ(menu.items[i].caption, want.caption);
            }
            EXPECT_FALSE(menu.items[i].checked) << "no mode is checked before the first pattern";
            EXPECT_FALSE(menu.items[i].grayed);
        }
    }
}

TEST_F(OverlayAtStart, KeepsTheSamplePictureWhileNotResized)
{
    // Several ticks of the default-pattern timer at 640 x 480: no pattern may replace the sample picture.
    ASSERT_TRUE(WaitForOverlayTicks(OverlayTimer::DefaultMode)) << "the default-pattern timer does not tick";
    const RECT client = ClientRectOnScreen(Overlay());
    const ScreenImage image = CaptureScreen(client);
    ASSERT_FALSE(image.Empty());
    int picturePixels = 0;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) {
            const std::uint32_t pixel = image.At(x, y);
            // Clear pixels show the game's colour and pattern lines are black, so neither counts
            // as picture. A full column pattern would give a count near zero, while a 600 x 400
            // client area needs more than 120000.
            if (pixel != Rgb(GameColour) && pixel != Black) ++picturePixels;
        }
    const int area = (client.right - client.left) * (client.bottom - client.top);
    EXPECT_GT(picturePixels, area / 2) << "the sample picture must still cover the client area";
}

}  // namespace
}  // namespace vornelle::e2e
