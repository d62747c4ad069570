/*
 * Checks how MenuModel turns the constant menu tables, together with what is currently shown and
 * checked, into a MenuBar of menus and accelerators. A test changes the model, calls Build and
 * inspects the result, so a change shows up in the next bar built. Hiding a menu also removes its
 * hotkeys, which lets F1 and F2 mean different things at different times. The last test compares
 * both tables with the mode catalogue and looks for clashes.
 */
#include "core/menu_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vornelle {
namespace {

// Lists the captions in bar order. Hidden menus are missing because Build leaves them out, so this
// shows both order and visibility.
std::vector<std::string> MenuCaptions(const MenuBar& bar)
{
    std::vector<std::string> captions;
    for (const BuiltMenu& menu : bar.menus)
        captions.push_back(menu.caption);
    return captions;
}

// Returns a pointer into the given bar, valid only while that bar lives, or null when no built
// item has the id. Separators are skipped before their id is compared.
const BuiltItem* FindBuilt(const MenuBar& bar, CommandId id)
{
    for (const BuiltMenu& menu : bar.menus) {
        for (const BuiltItem& item : menu.items) {
            if (!item.separator && item.id == Id(id)) return &item;
        }
    }
    return nullptr;
}

// The command a key would run: the first matching accelerator, as the window system picks it.
std::optional<int> CommandForHotkey(const MenuBar& bar, Hotkey hotkey)
{
    // The order matters when two shown menus share a key: the earlier entry wins.
    for (const Accelerator& accelerator : bar.accelerators) {
        if (accelerator.hotkey == hotkey) return accelerator.id;
    }
    return std::nullopt;
}

// Shorthand for function keys: F(10, Modifiers::Ctrl) is Ctrl+F10, and without the second argument
// the key stands alone.
constexpr Hotkey F(int n, Modifiers m = Modifiers::None)
{
    return {FunctionKey(n), m};
}

TEST(HotkeyText, NamesModifiersInOrderThenTheKey)
{
    // The order in the text is fixed and does not follow the order of the flags: Alt | Ctrl still
    // reads "Ctrl+Alt+F4". An empty hotkey gives an empty text.
    static constexpr std::tuple<Hotkey, const char*> cases[] = {
        {{Key::F1, Modifiers::Ctrl | Modifiers::Shift}, "Ctrl+Shift+F1"},
        {{Key::F10, Modifiers::Ctrl}, "Ctrl+F10"},
        {{Key::F12, Modifiers::Shift}, "Shift+F12"},
        {{Key::T, Modifiers::Ctrl}, "Ctrl+T"},
        {{Key::F1, Modifiers::None}, "F1"},
        {{Key::F4, Modifiers::Alt | Modifiers::Ctrl}, "Ctrl+Alt+F4"},
        {Hotkey{}, ""},
    };
    for (auto [hotkey, text] : cases)
        EXPECT_EQ(HotkeyText(hotkey), text);
}

TEST(OverlayMenuModel, StartsWithThreeMenusAndF1F2ForHelpAndUpdate)
{
    const MenuModel model(OverlayMenus);
    const MenuBar bar = model.Build();
    EXPECT_EQ(MenuCaptions(bar), (std::vector<std::string>{"开始", "扫描模式", "关于"}));
    // The hint menu is hidden at the start, so its own use of F1 and F2 does not compete here.
    EXPECT_EQ(CommandForHotkey(bar, F(1)), Id(CommandId::ShowHelp));
    EXPECT_EQ(CommandForHotkey(bar, F(2)), Id(CommandId::ShowUpdatePage));
    EXPECT_EQ(CommandForHotkey(bar, F(1, Modifiers::Ctrl | Modifiers::Shift)), Id(CommandId::SmartAttach));
    EXPECT_EQ(CommandForHotkey(bar, F(10, Modifiers::Ctrl)), ModeCommandId(ScanMode::GridX2));

    const auto& start = bar.menus[0].items;
    // Separators count as items, and the fatal check protects the indexing up to start[4] below.
    ASSERT_EQ(start.size(), 5u);
    // A tab divides the caption from the hotkey text; an item without a hotkey, like the last one,
    // has no tab.
    EXPECT_EQ(start[0].caption, "智能吸附窗口\tCtrl+Shift+F1");
    EXPECT_TRUE(start[1].separator);
    EXPECT_EQ(start[2].caption, "锁定当前窗口\tCtrl+Shift+F2");
    EXPECT_EQ(start[4].caption, "退出或ESC键");
    EXPECT_EQ(bar.menus[1].items[0].caption, "横向隔行扫描x1\tCtrl+F1");
    EXPECT_EQ(bar.menus[1].items[9].caption, "标准网格扫描x2\tCtrl+F10");
}

TEST(OverlayMenuModel, F1AndF2LockAndReturnOnceTheHintMenuReplacesTheOthers)
{
    MenuModel model(OverlayMenus);
    // Hides the three starting menus before the hint is shown, which takes their F1 and F2 out of
    // the accelerators.
    model.SetMenuShown(MenuIndex(OverlayMenu::Start), false);
    model.SetMenuShown(MenuIndex(OverlayMenu::ScanModes), false);
    model.SetMenuShown(MenuIndex(OverlayMenu::About), false);
    model.SetMenuShown(MenuIndex(OverlayMenu::Hint), true);

    const MenuBar bar = model.Build();
    EXPECT_EQ(MenuCaptions(bar), std::vector<std::string>{"按F1键锁定窗口或按F2键返回非全屏化窗口或ESC键退出程序"});
    EXPECT_EQ(CommandForHotkey(bar, F(1)), Id(CommandId::LockFromAttach));
    EXPECT_EQ(CommandForHotkey(bar, F(2)), Id(CommandId::ReturnFromAttach));
    // Exactly the hint menu's two keys remain; a higher count would mean that a hidden menu still
    // answers to its hotkeys.
    EXPECT_EQ(bar.accelerators.size(), 2u);

    model.SetMenuShown(MenuIndex(OverlayMenu::Hint), false);
    EXPECT_TRUE(model.Build().menus.empty());
    EXPECT_TRUE(model.Build().accelerators.empty());
}

TEST(OverlayMenuModel, ModeChecksBecomeCheckMarks)
{
    MenuModel model(OverlayMenus);
    ModeChecks checks;
    // The marks take two steps: this call records the mode for both menus in checks, and
    // ShowModeChecks then carries the overlay's half into the model.
    MarkModeOnBothMenus(checks, ScanMode::VerticalDoubleX1);
    ShowModeChecks(model, checks.overlay);
    const MenuBar bar = model.Build();
    // Indexing the bar by menu index works because no menu before this one is hidden. Comparing
    // every item also proves that the other modes are unchecked.
    for (const BuiltItem& item : bar.menus[MenuIndex(OverlayMenu::ScanModes)].items) {
        EXPECT_EQ(item.checked, item.id == ModeCommandId(ScanMode::VerticalDoubleX1)) << item.caption;
    }
}

TEST(ConsoleMenuModel, StartsWithItsMenusInOrderAndAGrayedHintWithoutHotkey)
{
    MenuModel model(ConsoleMenus);
    const MenuBar bar = model.Build();
    EXPECT_EQ(MenuCaptions(bar),
              (std::vector<std::string>{"开始", "分辨率设置", "扫描模式", "功能", "关于", "像素对齐", "游戏中"}));
    EXPECT_EQ(FindBuilt(bar, CommandId::AutoAlignPixels)->caption, "自动对齐游戏像素\tCtrl+G");
    EXPECT_EQ(FindBuilt(bar, CommandId::AlignToResolution)->caption, "按游戏分辨率对齐…");
    EXPECT_EQ(FindBuilt(bar, CommandId::CancelPixelAlignment)->caption, "取消像素对齐");

    const BuiltItem* hint = FindBuilt(bar, CommandId::ScreenshotFormatHint);
    // Stops the test on a missing item before the pointer is used.
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->caption, "从下方选择截取图像的格式");
    EXPECT_FALSE(hint->enabled);
    EXPECT_EQ(FindBuilt(bar, CommandId::MinimiseConsole)->caption, "最小化控制台\tCtrl+T");
    EXPECT_EQ(FindBuilt(bar, CommandId::FullScreen)->caption, "全屏化窗口\tShift+F12");
    EXPECT_EQ(FindBuilt(bar, CommandId::ScreenshotBmp)->caption, "BMP 格式\tShift+F1");

    // The same function key serves several commands and only the modifiers tell them apart: F11
    // with Shift returns to the window, with Ctrl it picks a scan mode.
    static constexpr std::tuple<Hotkey, int> keys[] = {
        {{Key::T, Modifiers::Ctrl}, Id(CommandId::MinimiseConsole)},
        {{Key::F11, Modifiers::Shift}, Id(CommandId::Windowed)},
        {{Key::F11, Modifiers::Ctrl}, ModeCommandId(ScanMode::BrightnessVeil)},
        {{Key::F12, Modifiers::Ctrl}, ModeCommandId(ScanMode::CrtDots)},
        {{Key::F5, Modifiers::Shift}, Id(CommandId::OpenScreenshotFolder)},
        {{Key::F8, Modifiers::Shift}, Id(CommandId::ClearScreenshotCount)},
        {{Key::F1, Modifiers::None}, Id(CommandId::ShowHelp)},
    };
    for (auto [hotkey, id] : keys)
        EXPECT_EQ(CommandForHotkey(bar, hotkey), id) << HotkeyText(hotkey);
}

TEST(MenuTables, ItemsHaveDistinctIdsAndHotkeysAndModeItemsMatchTheCatalogue)
{
    for (std::span<const MenuDef> menus :
         {std::span<const MenuDef>(OverlayMenus), std::span<const MenuDef>(ConsoleMenus)}) {
        MenuModel model(menus);
        // The overlay's hint menu reuses F1 and F2, so it is left out of the hotkey check.
        model.SetMenuShown(MenuIndex(OverlayMenu::Hint), menus.size() != OverlayMenus.size());
        const MenuBar bar = model.Build();
        // The sets are made anew for each table, because both may use the same key: F1 alone shows
        // the help in either.
        std::set<int> ids;
        std::set<std::tuple<int, int>> hotkeys;
        for (const BuiltMenu& menu : bar.menus) {
            for (const BuiltItem& item : menu.items) {
                if (item.separator) continue;
                // insert reports false in second when the id is already there, so a duplicate
                // fails at its second item.
                EXPECT_TRUE(ids.insert(item.id).second) << item.caption;
                if (const auto mode = ModeOfCommand(item.id)) {
                    // Only the beginning is compared, since the built caption may go on with a tab
                    // and the hotkey.
                    EXPECT_TRUE(item.caption.starts_with(CaptionOf(*mode))) << item.caption;
                }
            }
        }
        for (const Accelerator& a : bar.accelerators) {
            // Key and modifiers together form the entry, so F1 and Ctrl+F1 do not clash.
            EXPECT_TRUE(hotkeys.emplace(static_cast<int>(a.hotkey.key), static_cast<int>(a.hotkey.modifiers)).second)
                << HotkeyText(a.hotkey);
        }
    }
    // A mode survives the trip to its command id and back, while the ids just past CrtDots and
    // just before ModeFirst belong to no mode.
    EXPECT_EQ(ModeOfCommand(ModeCommandId(ScanMode::CrtDots)), ScanMode::CrtDots);
    EXPECT_EQ(ModeOfCommand(ModeCommandId(ScanMode::CrtDots) + 1), std::nullopt);
    EXPECT_EQ(ModeOfCommand(Id(CommandId::ModeFirst) - 1), std::nullopt);
}

}  // namespace
}  // namespace vornelle
