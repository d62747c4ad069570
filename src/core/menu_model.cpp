/*
 * Pairs the constant menu tables with the state that changes at run time and turns both into a
 * menu bar on demand. The constructor makes one ItemState for each definition, in the same order,
 * and ForEachItem and Build rely on index i meaning the same item in both lists. The setters only
 * change stored state, so a MenuBar built earlier stays as it was until Build runs again. The
 * definitions are held as views and spans, so the tables given to the constructor must outlive the
 * model.
 */
#include "core/menu_model.h"

namespace vornelle {
namespace {

struct KeyName {
    Key key;
    std::string_view text;
};

constexpr std::array<KeyName, 4> KeyNames{{
    {Key::PageUp, "PgUp"},
    {Key::PageDown, "PgDn"},
    {Key::End, "End"},
    {Key::Home, "Home"},
}};

std::string KeyText(Key key)
{
    // Named keys have to be caught before the character fallback below: End is 0x23, which would
    // come out as "#".
    for (const KeyName& name : KeyNames) {
        if (name.key == key) return std::string(name.text);
    }
    const int code = static_cast<int>(key);
    if (code >= static_cast<int>(Key::F1) && code <= static_cast<int>(Key::F12)) {
        // F12 is 0x7B, so 0x7B - 0x70 + 1 gives 12 and the text "F12".
        return "F" + std::to_string(code - static_cast<int>(Key::F1) + 1);
    }
    // Letter and digit keys have their character as their code.
    return std::string(1, static_cast<char>(code));
}

struct ModifierName {
    Modifiers modifier;
    std::string_view text;
};

// HotkeyText walks this table from the top, so its order fixes the order of the prefixes, however
// the modifiers were combined.
constexpr std::array<ModifierName, 3> ModifierNames{{
    {Modifiers::Ctrl, "Ctrl+"},
    {Modifiers::Shift, "Shift+"},
    {Modifiers::Alt, "Alt+"},
}};

std::string DisplayCaption(const MenuItemDef& def, const std::string& note)
{
    std::string caption(def.caption);
    caption += note;
    if (def.hotkey.IsSet()) caption += "\t" + HotkeyText(def.hotkey);
    return caption;
}

}  // namespace

std::string HotkeyText(Hotkey hotkey)
{
    if (!hotkey.IsSet()) return {};
    std::string text;
    for (const ModifierName& name : ModifierNames) {
        if (Has(hotkey.modifiers, name.modifier)) text += name.text;
    }
    return text + KeyText(hotkey.key);
}

MenuModel::MenuModel(std::span<const MenuDef> menus)
{
    menus_.reserve(menus.size());
    for (const MenuDef& def : menus) {
        Menu menu{def, def.initiallyShown, {}};
        for (const MenuItemDef& item : def.items)
            menu.items.push_back({false, item.initiallyEnabled, {}});
        menus_.push_back(std::move(menu));
    }
}

void MenuModel::SetMenuShown(std::size_t menu, bool shown)
{
    // An index past the last menu is ignored without a report, unlike an unknown id in the item
    // setters, which return false.
    if (menu < menus_.size()) menus_[menu].shown = shown;
}

// Hidden menus are searched too, so a state set while a menu is hidden is there when it is shown
// again. The kind test keeps separators, whose id is 0, from matching a call with id 0.
template <typename Change>
bool MenuModel::ForEachItem(int id, Change change)
{
    bool found = false;
    for (Menu& menu : menus_) {
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            const MenuItemDef& def = menu.def.items[i];
            if (def.kind == ItemKind::Item && def.id == id) {
                change(menu.items[i]);
                found = true;
            }
        }
    }
    return found;
}

bool MenuModel::SetItemChecked(int id, bool checked)
{
    return ForEachItem(id, [checked](ItemState& item) { item.checked = checked; });
}

bool MenuModel::SetItemEnabled(int id, bool enabled)
{
    return ForEachItem(id, [enabled](ItemState& item) { item.enabled = enabled; });
}

bool MenuModel::SetItemNote(int id, std::string_view note)
{
    return ForEachItem(id, [note](ItemState& item) { item.note = std::string(note); });
}

MenuBar MenuModel::Build() const
{
    MenuBar bar;
    for (const Menu& menu : menus_) {
        // Leaving a menu out moves the later ones up: with only the overlay's Hint shown, it is
        // bar.menus[0], although its MenuIndex is 3.
        if (!menu.shown) continue;
        BuiltMenu built{std::string(menu.def.caption), {}};
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            const MenuItemDef& def = menu.def.items[i];
            const ItemState& state = menu.items[i];
            if (def.kind == ItemKind::Separator) {
                built.items.push_back({0, true, {}, false, true});
                continue;
            }
            built.items.push_back({def.id, false, DisplayCaption(def, state.note), state.checked, state.enabled});
            // A grayed item's hotkey would not run its command either, so it gets none.
            if (def.hotkey.IsSet() && state.enabled) bar.accelerators.push_back({def.hotkey, def.id});
        }
        bar.menus.push_back(std::move(built));
    }
    return bar;
}

void ShowModeChecks(MenuModel& model, std::span<const bool> checks)
{
    // Index 2 becomes id 1102. A mode without an item in this model makes SetItemChecked return
    // false, which is ignored here, and modes beyond a short span keep their marks.
    for (std::size_t i = 0; i < checks.size() && i < ScanModeCount; ++i) {
        model.SetItemChecked(ModeCommandId(static_cast<ScanMode>(i)), checks[i]);
    }
}

}  // namespace vornelle
