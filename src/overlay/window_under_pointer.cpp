/*
 * Finds the window a screen point belongs to, looking through the overlay where its canvas holds
 * the key colour. The system's answer stands unless it is the overlay at such a hole. Then the
 * windows below the overlay are walked in stacking order, and the first that takes the pointer is
 * searched down to its deepest child.
 */
#include "overlay/window_under_pointer.h"

namespace vornelle::overlay {
namespace {

bool TakesThePointer(HWND window, POINT screen)
{
    if (!IsWindowVisible(window) || IsIconic(window)) return false;
    if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return false;
    RECT rect{};
    return GetWindowRect(window, &rect) && PtInRect(&rect, screen);
}

HWND DeepestChildAt(HWND window, POINT screen)
{
    // Ends when the call returns the window itself (no child there) or null (the point is outside
    // its client area).
    for (;;) {
        POINT client = screen;
        ScreenToClient(window, &client);
        const HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == window) return window;
        window = child;
    }
}

}  // namespace

HWND OtherProgramsWindowAt(POINT screen, HWND above)
{
    for (HWND window = GetWindow(above, GW_HWNDNEXT); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (TakesThePointer(window, screen)) return DeepestChildAt(window, screen);
    }
    return GetDesktopWindow();
}

WindowId WindowUnderPointer::WindowAtPoint(Point p) const
{
    const POINT screen{p.x, p.y};
    const HWND found = WindowFromPoint(screen);
    // Windows never answers the overlay at a key pixel; Wine does, and the attach would then stick to the overlay.
    if (overlay_ && found == overlay_ && IsHoleOfOverlay(screen))
        return reinterpret_cast<WindowId>(OtherProgramsWindowAt(screen, overlay_));
    return reinterpret_cast<WindowId>(found);
}

bool WindowUnderPointer::IsHoleOfOverlay(POINT screen) const
{
    POINT client = screen;
    if (!ScreenToClient(overlay_, &client)) return false;
    RECT area{};
    GetClientRect(overlay_, &area);
    // Only client points map to canvas pixels: with the client origin at (100, 50), screen point
    // (130, 90) tests pixel (30, 40).
    if (!PtInRect(&area, client)) return false;
    return canvas_.PixelAt(client.x, client.y) == ColorKey;
}

}  // namespace vornelle::overlay
