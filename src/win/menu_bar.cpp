/*
 * Turns the menu model into a native menu bar and accelerator table and puts the bar on a window.
 * Both are built from one MenuBar, so a rebuild replaces them together. The view owns the results,
 * and each Apply destroys the previous pair.
 */
#include "win/menu_bar.h"

#include <vector>

#include "win/text.h"

namespace vornelle::win {
namespace {

UINT ItemFlags(const BuiltItem& item)
{
    if (item.separator) return MF_SEPARATOR;
    return MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED) | (item.enabled ? MF_ENABLED : MF_GRAYED);
}

BYTE VirtualFlags(Modifiers modifiers)
{
    // FVIRTKEY has the key read as a virtual-key code, which the modifier flags require;
    // Ctrl+Shift gives 1 | 8 | 4 = 13.
    BYTE flags = FVIRTKEY;
    if (Has(modifiers, Modifiers::Ctrl)) flags |= FCONTROL;
    if (Has(modifiers, Modifiers::Shift)) flags |= FSHIFT;
    if (Has(modifiers, Modifiers::Alt)) flags |= FALT;
    return flags;
}

}  // namespace

UniqueMenu BuildMenu(const MenuBar& bar)
{
    if (bar.menus.empty()) return {};
    UniqueMenu menuBar(CreateMenu());
    if (!menuBar) return {};
    for (const BuiltMenu& menu : bar.menus) {
        UniqueMenu popup(CreatePopupMenu());
        // Returning here also destroys the popups already appended, since DestroyMenu takes
        // submenus with it.
        if (!popup) return {};
        for (const BuiltItem& item : menu.items) {
            AppendMenuW(popup.get(), ItemFlags(item), static_cast<UINT_PTR>(item.id),
                        item.separator ? nullptr : Widen(item.caption).c_str());
        }
        // The bar owns the popup once it is appended.
        if (AppendMenuW(menuBar.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.get()),
                        Widen(menu.caption).c_str())) {
            popup.release();
        }
    }
    return menuBar;
}

UniqueAccel BuildAccelerators(const MenuBar& bar)
{
    std::vector<ACCEL> table;
    table.reserve(bar.accelerators.size());
    for (const Accelerator& accelerator : bar.accelerators) {
        table.push_back(ACCEL{VirtualFlags(accelerator.hotkey.modifiers), static_cast<WORD>(accelerator.hotkey.key),
                              static_cast<WORD>(accelerator.id)});
    }
    // CreateAcceleratorTableW needs at least one entry, so no accelerators means a null table.
    if (table.empty()) return {};
    return UniqueAccel(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
}

void MenuBarView::Apply(HWND window, const MenuModel& model)
{
    const MenuBar bar = model.Build();
    UniqueMenu menu = BuildMenu(bar);
    // An empty model gives a null menu, which removes the window's bar.
    SetMenu(window, menu.get());
    DrawMenuBar(window);
    menu_ = std::move(menu);  // the old bar is destroyed only once it is off the window
    accelerators_ = BuildAccelerators(bar);
    // Only borrowed from accelerators_, so it must be refreshed whenever the table is replaced.
    current_ = accelerators_.get();
}

}  // namespace vornelle::win
