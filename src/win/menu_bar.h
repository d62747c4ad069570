// Puts a menu model on a window: the menu bar and the accelerator table, rebuilt together.
#pragma once

#include <windows.h>

#include "core/menu_model.h"
#include "win/handles.h"

namespace vornelle::win {

class MenuBarView {
public:
    // Rebuilds the window's menu bar and its hotkeys from the model's current states.
    void Apply(HWND window, const MenuModel& model);

    // Always points at the table in force, for the message loop.
    const HACCEL* Accelerators() const { return &current_; }

private:
    UniqueMenu menu_;
    UniqueAccel accelerators_;
    HACCEL current_ = nullptr;
};

UniqueMenu BuildMenu(const MenuBar& bar);
UniqueAccel BuildAccelerators(const MenuBar& bar);

}  // namespace vornelle::win
