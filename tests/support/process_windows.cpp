/*
 * Walks the top-level windows with EnumWindows, keeping the visible ones that belong to the given
 * process; the search by class goes through that list and takes the first match.
 */
#include "support/process_windows.h"

#include <cwchar>

namespace vornelle::support {
namespace {

struct Collect {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM context) noexcept
{
    auto& collect = *reinterpret_cast<Collect*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == collect.processId && IsWindowVisible(window)) collect.found.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> VisibleWindowsOf(DWORD processId)
{
    Collect collect{processId, {}};
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&collect));
    return collect.found;
}

HWND FindWindowOf(DWORD processId, const wchar_t* className)
{
    for (const HWND window : VisibleWindowsOf(processId)) {
        // Zeroed, so a window destroyed since the enumeration compares as an empty name.
        wchar_t name[128] = {};
        GetClassNameW(window, name, 128);
        if (std::wcscmp(name, className) == 0) return window;
    }
    return nullptr;
}

}  // namespace vornelle::support
