/*
 * Takes system-wide keys for one window and gives each back when its RegisteredHotkey is
 * destroyed. A refused key still gets an entry, so the console can find it and gray its menu item.
 */
#include "console/global_hotkeys.h"

#include <utility>

namespace vornelle::console {
namespace {

#ifndef MOD_NOREPEAT
constexpr UINT MOD_NOREPEAT = 0x4000;
#endif

// Held down, these step on; a held screenshot or console key would act once per repeat.
bool Repeats(int id)
{
    return id == Id(CommandId::StrengthUp) || id == Id(CommandId::StrengthDown);
}

}  // namespace

UINT HotkeyModifiers(const MenuItemDef& item)
{
    UINT flags = Repeats(item.id) ? 0 : MOD_NOREPEAT;
    if (Has(item.hotkey.modifiers, Modifiers::Ctrl)) flags |= MOD_CONTROL;
    if (Has(item.hotkey.modifiers, Modifiers::Shift)) flags |= MOD_SHIFT;
    if (Has(item.hotkey.modifiers, Modifiers::Alt)) flags |= MOD_ALT;
    return flags;
}

RegisteredHotkey::RegisteredHotkey(HWND window, const MenuItemDef& item) : id_(item.id)
{
    const UINT key = static_cast<UINT>(item.hotkey.key);
    // window_ is set only on success, so the destructor never unregisters a key it did not get.
    if (RegisterHotKey(window, id_, HotkeyModifiers(item), key)) window_ = window;
}

RegisteredHotkey::~RegisteredHotkey()
{
    if (window_) UnregisterHotKey(window_, id_);
}

// The source loses its window, so the key is unregistered once, by the new owner.
RegisteredHotkey::RegisteredHotkey(RegisteredHotkey&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)), id_(other.id_)
{
}

void GlobalHotkeys::RegisterAll(HWND window)
{
    // Frees the earlier keys first, or they would block their own registration.
    keys_.clear();
    keys_.reserve(GlobalHotkeyItems.size());
    for (const MenuItemDef& item : GlobalHotkeyItems)
        keys_.emplace_back(window, item);
}

bool GlobalHotkeys::Holds(int id) const
{
    for (const RegisteredHotkey& key : keys_) {
        if (key.Id() == id) return key.Held();
    }
    return false;
}

}  // namespace vornelle::console
