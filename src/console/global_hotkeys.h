// The keys that work from inside the game: registered with the system for the console's window
// while it exists, each released by its owner. The system frees them with the process too, so an
// abnormal end leaves none behind.
#pragma once

#include <windows.h>

#include <vector>

#include "core/menu_model.h"

namespace vornelle::console {

// One combination registered for a window; WM_HOTKEY carries the item's id.
class RegisteredHotkey {
public:
    RegisteredHotkey(HWND window, const MenuItemDef& item);
    ~RegisteredHotkey();
    RegisteredHotkey(RegisteredHotkey&& other) noexcept;
    RegisteredHotkey& operator=(RegisteredHotkey&&) = delete;
    RegisteredHotkey(const RegisteredHotkey&) = delete;
    RegisteredHotkey& operator=(const RegisteredHotkey&) = delete;

    int Id() const { return id_; }
    // False when another program holds the combination.
    bool Held() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
    int id_ = 0;
};

class GlobalHotkeys {
public:
    // Registers every key of GlobalHotkeyItems for the window; says which it could not get.
    void RegisterAll(HWND window);
    void ReleaseAll() { keys_.clear(); }
    const std::vector<RegisteredHotkey>& Keys() const { return keys_; }
    bool Holds(int id) const;

private:
    std::vector<RegisteredHotkey> keys_;
};

// The system's modifier flags for a hotkey; repeats only where holding the key makes sense.
UINT HotkeyModifiers(const MenuItemDef& item);

}  // namespace vornelle::console
