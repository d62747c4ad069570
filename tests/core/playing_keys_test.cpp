/*
 * Checks the logic behind the keys used during play: stepping the strength, cycling the scan
 * modes, remembering which window to attach to, and listing the keys in the console menu. Stepping
 * and cycling are tested as plain functions of a current value and a direction. The attach target
 * needs a recorder fed by a fake pointer, since it depends on the windows seen earlier.
 */
#include "core/playing_keys.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/fakes/fake_ports.h"
#include "core/menu_model.h"

namespace vornelle {
namespace {

TEST(PlayingKeys, StrengthMovesByFivePositionsWithinTheSlider)
{
    // Steps that would pass an end stop on it: 253 + 5 becomes 255 and 3 - 5 becomes 0.
    static constexpr std::tuple<int, int, int> cases[] = {
        {190, +1, 195}, {190, -1, 185}, {253, +1, 255}, {255, +1, 255}, {3, -1, 0}, {0, -1, 0},
    };
    for (auto [position, direction, want] : cases)
        EXPECT_EQ(StrengthAfterKey(position, direction, 0, 255), want) << position << " " << direction;
}

TEST(PlayingKeys, ScanModesCycleThroughTheTenOfTheMenu)
{
    // The current mode is passed as menu marks, not as a value, so each case starts from fresh
    // marks with one mode set.
    const auto marked = [](ScanMode mode) {
        ModeChecks checks;
        MarkModeOnConsoleMenu(checks, mode);
        return checks;
    };
    // GridX2 and HorizontalInterlacedX1 are the two ends of the cycle and lead into each other.
    // From a mode outside the cycle, such as the veil or the dots, forward enters at the first and
    // backward at the last.
    static constexpr std::tuple<ScanMode, int, ScanMode> cases[] = {
        {ScanMode::VerticalInterlacedX1, +1, ScanMode::VerticalInterlacedX2},
        {ScanMode::VerticalInterlacedX1, -1, ScanMode::HorizontalDoubleX2},
        {ScanMode::HorizontalInterlacedX1, -1, ScanMode::GridX2},
        {ScanMode::GridX2, +1, ScanMode::HorizontalInterlacedX1},
        {ScanMode::BrightnessVeil, +1, ScanMode::HorizontalInterlacedX1},
        {ScanMode::CrtDots, -1, ScanMode::GridX2},
    };
    for (auto [from, direction, want] : cases)
        EXPECT_EQ(ScanModeAfterKey(marked(from), direction), want) << CaptionOf(from) << " " << direction;
    EXPECT_EQ(ScanModeAfterKey(ModeChecks{}, +1), ScanMode::HorizontalInterlacedX1);
}

TEST(PlayingKeys, TheAttachTargetIsTheLastWindowButTheOverlayUnderThePointer)
{
    fakes::FakePointer pointer;
    AttachTargetRecorder recorder(pointer);
    // Set before any lookup, so that the recorder can tell the overlay from other windows.
    recorder.SetOwnWindow(0x10);
    pointer.windowUnderCursor = 0x20;
    (void)recorder.WindowAtPoint({1, 1});
    pointer.windowUnderCursor = 0x10;  // the pattern's own pixel under the pointer
    // The overlay is still returned to the caller; it is only kept from replacing the remembered
    // target. An empty result, tried next, does not replace it either.
    EXPECT_EQ(recorder.WindowAtPoint({1, 1}), 0x10u);
    pointer.windowUnderCursor = 0;
    (void)recorder.WindowAtPoint({1, 1});
    EXPECT_EQ(recorder.LastTarget(), 0x20u);
    recorder.Forget();
    EXPECT_EQ(recorder.LastTarget(), 0u);
}

TEST(PlayingKeys, TheMenuListsEveryKeyWithItsCombinationAndGraysATakenOne)
{
    MenuModel model(ConsoleMenus);
    EXPECT_TRUE(model.SetItemEnabled(Id(CommandId::StrengthUp), false));
    EXPECT_TRUE(model.SetItemNote(Id(CommandId::StrengthUp), "（已被占用）"));
    const MenuBar bar = model.Build();
    const BuiltMenu& playing = bar.menus.back();
    EXPECT_EQ(playing.caption, "游戏中");
    std::vector<std::string> captions;
    for (const BuiltItem& item : playing.items) {
        if (!item.separator) captions.push_back(item.caption);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"跟随游戏窗口", "增强扫描强度（已被占用）\tCtrl+Alt+PgUp",
                                                  "减弱扫描强度\tCtrl+Alt+PgDn", "下一种扫描模式\tCtrl+Alt+End",
                                                  "上一种扫描模式\tCtrl+Alt+Home", "隐藏扫描图案\tCtrl+Alt+H",
                                                  "截取图像 (PNG 格式)\tCtrl+Alt+S", "显示控制台\tCtrl+Alt+C"}));
    // This index counts separators, which the caption list left out; there the grayed item is
    // second.
    EXPECT_FALSE(playing.items[2].enabled);
    for (const Accelerator& a : bar.accelerators)
        EXPECT_NE(a.id, Id(CommandId::StrengthUp)) << "a grayed item keeps no hotkey";
    // One fewer than the eight captions, because the first item has no key combination.
    EXPECT_EQ(GlobalHotkeyItems.size(), 7u);
    EXPECT_EQ(GlobalHotkeyItems.back().id, Id(CommandId::BringConsoleBack));
}

}  // namespace
}  // namespace vornelle
