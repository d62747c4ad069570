// How many more GDI and USER objects the calling process could make. Wine's GetGuiResources
// always answers 0, so a leak is measured the other way round: objects are made until the system
// refuses, counted and freed at once. Fewer free places later means objects were kept.
// Header-only: the in-process tests and the test DLL loaded into the program share it.
#pragma once

#include <windows.h>

#include <vector>

namespace vornelle::gui_probe {

struct GuiCapacity {
    // Objects that could still be made: GDI (brushes) and USER (menus).
    long gdiFree = 0;
    long userFree = 0;
    // What GetGuiResources says the process holds; 0 where it is not implemented (Wine).
    long gdiReported = 0;
    long userReported = 0;
};

// Generous limits: Windows' default quotas are 10,000 of each, Wine's tables about 65,000 GDI
// objects and 32,700 USER objects.
inline constexpr long GdiProbeLimit = 100000;
inline constexpr long UserProbeLimit = 60000;

inline GuiCapacity MeasureGuiCapacity()
{
    GuiCapacity capacity;
    capacity.gdiReported = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    capacity.userReported = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));

    std::vector<HBRUSH> brushes;
    brushes.reserve(70000);
    while (static_cast<long>(brushes.size()) < GdiProbeLimit) {
        // Distinct colours: a system may share equal stock-like brushes.
        const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(brushes.size() & 0xFFFFFF));
        if (!brush) break;
        brushes.push_back(brush);
    }
    capacity.gdiFree = static_cast<long>(brushes.size());
    for (HBRUSH brush : brushes)
        DeleteObject(brush);

    std::vector<HMENU> menus;
    menus.reserve(40000);
    while (static_cast<long>(menus.size()) < UserProbeLimit) {
        const HMENU menu = CreateMenu();
        if (!menu) break;
        menus.push_back(menu);
    }
    capacity.userFree = static_cast<long>(menus.size());
    for (HMENU menu : menus)
        DestroyMenu(menu);
    return capacity;
}

}  // namespace vornelle::gui_probe
