// Menus of both windows as data, and the item states from which a window rebuilds its menu bar
// and its accelerators. The items of a hidden menu have no hotkey; that is how one key can mean
// different things as menus come and go.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan_pattern.h"

namespace vornelle {

// Values are the window system's virtual-key codes.
enum class Key : std::uint8_t {
    None = 0,
    PageUp = 0x21,
    PageDown = 0x22,
    End = 0x23,
    Home = 0x24,
    C = 0x43,
    G = 0x47,
    H = 0x48,
    S = 0x53,
    T = 0x54,
    F1 = 0x70,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

constexpr Key FunctionKey(int n)
{
    return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
}

enum class Modifiers : std::uint8_t { None = 0, Ctrl = 1, Shift = 2, Alt = 4 };

constexpr Modifiers operator|(Modifiers a, Modifiers b)
{
    return static_cast<Modifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr bool Has(Modifiers set, Modifiers m)
{
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(m)) != 0;
}

struct Hotkey {
    Key key = Key::None;
    Modifiers modifiers = Modifiers::None;
    constexpr bool IsSet() const { return key != Key::None; }
    friend constexpr bool operator==(Hotkey, Hotkey) = default;
};

// As shown after the tab in a caption: "Ctrl+Shift+F1", "Shift+F12", "Ctrl+T", "F1", "Ctrl+Alt+PgUp".
std::string HotkeyText(Hotkey hotkey);

enum class ItemKind : std::uint8_t { Item, Separator };

struct MenuItemDef {
    int id = 0;
    std::string_view caption;
    Hotkey hotkey;
    ItemKind kind = ItemKind::Item;
    bool initiallyEnabled = true;
};

inline constexpr MenuItemDef MenuSeparator{0, {}, {}, ItemKind::Separator, true};

struct MenuDef {
    std::string_view caption;
    std::span<const MenuItemDef> items;
    bool initiallyShown = true;
};

struct BuiltItem {
    int id = 0;
    bool separator = false;
    // Caption, then a tab and the hotkey text when the item has one.
    std::string caption;
    bool checked = false;
    bool enabled = true;
    friend bool operator==(const BuiltItem&, const BuiltItem&) = default;
};

struct BuiltMenu {
    std::string caption;
    std::vector<BuiltItem> items;
};

struct Accelerator {
    Hotkey hotkey;
    int id = 0;
    friend constexpr bool operator==(Accelerator, Accelerator) = default;
};

// What a window puts on screen: the visible menus in table order and their accelerators.
struct MenuBar {
    std::vector<BuiltMenu> menus;
    std::vector<Accelerator> accelerators;
};

class MenuModel {
public:
    explicit MenuModel(std::span<const MenuDef> menus);

    void SetMenuShown(std::size_t menu, bool shown);
    // Acts on every item with the id; false when there is none.
    bool SetItemChecked(int id, bool checked);
    // For items whose use depends on the run (a lock's target, a key another program holds).
    bool SetItemEnabled(int id, bool enabled);
    // Shown after the caption, before the hotkey; empty for none.
    bool SetItemNote(int id, std::string_view note);

    MenuBar Build() const;

private:
    // An item's enabled state is its definition's unless SetItemEnabled changes it.
    struct ItemState {
        bool checked = false;
        bool enabled = true;
        std::string note;
    };
    struct Menu {
        MenuDef def;
        bool shown = true;
        std::vector<ItemState> items;
    };

    template <typename Change>
    bool ForEachItem(int id, Change change);

    std::vector<Menu> menus_;
};

// Command ids the windows switch on; an item's id is the CommandId's value.
enum class CommandId : int {
    SmartAttach = 1001,
    LockCurrentWindow,
    ExitProgram,
    LockFromAttach,
    ReturnFromAttach,
    ShowHelp,
    ShowUpdatePage,
    MinimiseConsole,
    CloseProgram,
    FullScreen,
    Windowed,
    OpenScreenshotFolder,
    ScreenshotFormatHint,
    ScreenshotBmp,
    ScreenshotJpeg,
    ScreenshotGif,
    ScreenshotPng,
    ClearScreenshotCount,
    AutoAlignPixels,
    AlignToResolution,
    CancelPixelAlignment,
    FollowGame,
    StrengthUp,
    StrengthDown,
    NextScanMode,
    PreviousScanMode,
    TogglePattern,
    QuickScreenshotPng,
    BringConsoleBack,
    // Then one id per ScanMode, in catalogue order.
    ModeFirst = 1100,
};

constexpr int Id(CommandId command)
{
    return static_cast<int>(command);
}
constexpr int ModeCommandId(ScanMode mode)
{
    return Id(CommandId::ModeFirst) + static_cast<int>(mode);
}

constexpr std::optional<ScanMode> ModeOfCommand(int id)
{
    const int index = id - Id(CommandId::ModeFirst);
    if (index < 0 || index >= ScanModeCount) return std::nullopt;
    return static_cast<ScanMode>(index);
}

// Puts the marks of one half of ModeChecks on a model's mode items.
void ShowModeChecks(MenuModel& model, std::span<const bool> checks);

namespace menu_detail {

constexpr MenuItemDef Item(CommandId id, std::string_view caption, Hotkey hotkey = {})
{
    return {Id(id), caption, hotkey, ItemKind::Item, true};
}

constexpr MenuItemDef GrayedItem(CommandId id, std::string_view caption)
{
    return {Id(id), caption, {}, ItemKind::Item, false};
}

// Mode items carry Ctrl+F1 ... Ctrl+F12 in catalogue order.
constexpr MenuItemDef ModeItem(ScanMode mode)
{
    return {ModeCommandId(mode),
            CaptionOf(mode),
            {FunctionKey(static_cast<int>(mode) + 1), Modifiers::Ctrl},
            ItemKind::Item,
            true};
}

constexpr Hotkey Plain(Key key)
{
    return {key, Modifiers::None};
}
constexpr Hotkey Ctrl(Key key)
{
    return {key, Modifiers::Ctrl};
}
constexpr Hotkey Shift(Key key)
{
    return {key, Modifiers::Shift};
}
constexpr Hotkey CtrlShift(Key key)
{
    return {key, Modifiers::Ctrl | Modifiers::Shift};
}
constexpr Hotkey CtrlAlt(Key key)
{
    return {key, Modifiers::Ctrl | Modifiers::Alt};
}

inline constexpr std::array OverlayStartItems{
    Item(CommandId::SmartAttach, "智能吸附窗口", CtrlShift(Key::F1)),
    MenuSeparator,
    Item(CommandId::LockCurrentWindow, "锁定当前窗口", CtrlShift(Key::F2)),
    MenuSeparator,
    Item(CommandId::ExitProgram, "退出或ESC键"),
};

// The ten scan modes, in catalogue order, as both menus show them.
inline constexpr auto OverlayModeItems = [] {
    std::array<MenuItemDef, ScanModeItemCount> items{};
    for (int i = 0; i < ScanModeItemCount; ++i)
        items[static_cast<std::size_t>(i)] = ModeItem(static_cast<ScanMode>(i));
    return items;
}();

inline constexpr std::array AboutItems{
    Item(CommandId::ShowHelp, "帮助", Plain(Key::F1)),
    MenuSeparator,
    Item(CommandId::ShowUpdatePage, "更新", Plain(Key::F2)),
};

inline constexpr std::array OverlayHintItems{
    Item(CommandId::LockFromAttach, "按快捷键F1锁定窗口", Plain(Key::F1)),
    Item(CommandId::ReturnFromAttach, "按快捷键F2反回非全屏化窗口或ESC键退出程序", Plain(Key::F2)),
};

inline constexpr std::array ConsoleStartItems{
    Item(CommandId::MinimiseConsole, "最小化控制台", Ctrl(Key::T)),
    MenuSeparator,
    Item(CommandId::CloseProgram, "关闭程序并退出"),
};

inline constexpr std::array ConsoleResolutionItems{
    Item(CommandId::FullScreen, "全屏化窗口", Shift(Key::F12)),
    MenuSeparator,
    Item(CommandId::Windowed, "非全屏化窗口", Shift(Key::F11)),
};

// The console adds the veil and the dot matrix, each behind a separator.
inline constexpr auto ConsoleModeItems = [] {
    std::array<MenuItemDef, ScanModeItemCount + 4> items{};
    for (std::size_t i = 0; i < OverlayModeItems.size(); ++i)
        items[i] = OverlayModeItems[i];
    items[ScanModeItemCount] = MenuSeparator;
    items[ScanModeItemCount + 1] = ModeItem(ScanMode::BrightnessVeil);
    items[ScanModeItemCount + 2] = MenuSeparator;
    items[ScanModeItemCount + 3] = ModeItem(ScanMode::CrtDots);
    return items;
}();

inline constexpr std::array ConsoleFunctionItems{
    Item(CommandId::OpenScreenshotFolder, "打开截图文件夹", Shift(Key::F5)),
    MenuSeparator,
    GrayedItem(CommandId::ScreenshotFormatHint, "从下方选择截取图像的格式"),
    MenuSeparator,
    Item(CommandId::ScreenshotBmp, "BMP 格式", Shift(Key::F1)),
    Item(CommandId::ScreenshotJpeg, "JPG 格式", Shift(Key::F2)),
    Item(CommandId::ScreenshotGif, "GIF 格式", Shift(Key::F3)),
    Item(CommandId::ScreenshotPng, "PNG 格式", Shift(Key::F4)),
    MenuSeparator,
    Item(CommandId::ClearScreenshotCount, "清空截图次数统计", Shift(Key::F8)),
};

inline constexpr std::array PixelAlignItems{
    Item(CommandId::AutoAlignPixels, "自动对齐游戏像素", Ctrl(Key::G)),
    Item(CommandId::AlignToResolution, "按游戏分辨率对齐…"),
    MenuSeparator,
    Item(CommandId::CancelPixelAlignment, "取消像素对齐"),
};

// Keys that work from inside the game: the console registers them with the system while it is open. Not
// Ctrl+Alt with the arrows: graphics drivers turn the screen with them, desktops switch workspaces.
inline constexpr std::array PlayingItems{
    Item(CommandId::FollowGame, "跟随游戏窗口"),
    MenuSeparator,
    Item(CommandId::StrengthUp, "增强扫描强度", CtrlAlt(Key::PageUp)),
    Item(CommandId::StrengthDown, "减弱扫描强度", CtrlAlt(Key::PageDown)),
    MenuSeparator,
    Item(CommandId::NextScanMode, "下一种扫描模式", CtrlAlt(Key::End)),
    Item(CommandId::PreviousScanMode, "上一种扫描模式", CtrlAlt(Key::Home)),
    Item(CommandId::TogglePattern, "隐藏扫描图案", CtrlAlt(Key::H)),
    MenuSeparator,
    Item(CommandId::QuickScreenshotPng, "截取图像 (PNG 格式)", CtrlAlt(Key::S)),
    Item(CommandId::BringConsoleBack, "显示控制台", CtrlAlt(Key::C)),
};

}  // namespace menu_detail

// Indices of the overlay's top-level menus in OverlayMenus.
enum class OverlayMenu : std::size_t { Start, ScanModes, About, Hint };

inline constexpr std::array<MenuDef, 4> OverlayMenus{{
    {"开始", menu_detail::OverlayStartItems},
    {"扫描模式", menu_detail::OverlayModeItems},
    {"关于", menu_detail::AboutItems},
    {"按F1键锁定窗口或按F2键返回非全屏化窗口或ESC键退出程序", menu_detail::OverlayHintItems, false},
}};

// Indices of the console's top-level menus in ConsoleMenus.
enum class ConsoleMenu : std::size_t { Start, Resolution, ScanModes, Functions, About, PixelAlign, Playing };

// "游戏中" stays the last menu, whatever comes before it.
inline constexpr std::array<MenuDef, 7> ConsoleMenus{{
    {"开始", menu_detail::ConsoleStartItems},
    {"分辨率设置", menu_detail::ConsoleResolutionItems},
    {"扫描模式", menu_detail::ConsoleModeItems},
    {"功能", menu_detail::ConsoleFunctionItems},
    {"关于", menu_detail::AboutItems},
    {"像素对齐", menu_detail::PixelAlignItems},
    {"游戏中", menu_detail::PlayingItems},
}};

// The system-wide keys: the hotkey items of "游戏中", in menu order.
inline constexpr auto GlobalHotkeyItems = [] {
    std::array<MenuItemDef, 7> items{};
    std::size_t n = 0;
    for (const MenuItemDef& item : menu_detail::PlayingItems) {
        if (item.kind == ItemKind::Item && item.hotkey.IsSet()) items[n++] = item;
    }
    return items;
}();

constexpr std::size_t MenuIndex(OverlayMenu menu)
{
    return static_cast<std::size_t>(menu);
}
constexpr std::size_t MenuIndex(ConsoleMenu menu)
{
    return static_cast<std::size_t>(menu);
}

}  // namespace vornelle
