#include "console/console_modal.h"

#include <vector>

namespace vornelle::console {
namespace {

struct OtherWindow {
    HWND window;
    bool wasEnabled;
};

struct OtherWindows {
    HWND except;
    std::vector<OtherWindow> found;
};

BOOL CALLBACK CollectOtherWindow(HWND window, LPARAM context) noexcept
{
    auto& others = *reinterpret_cast<OtherWindows*>(context);
    // Hidden windows such as the input method's take no input anyway and must keep working.
    if (window != others.except && IsWindowVisible(window)) {
        // No exception may cross the system's frames; without room the rest stay as they are.
        try {
            others.found.push_back({window, IsWindowEnabled(window) != FALSE});
        } catch (...) {
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace

void RunModal(ConsoleWindow& console, win::MessageLoop& loop)
{
    if (!console.IsOpen()) return;
    console.Show();

    OtherWindows others{console.Handle(), {}};
    EnumThreadWindows(GetCurrentThreadId(), &CollectOtherWindow, reinterpret_cast<LPARAM>(&others));
    for (const OtherWindow& other : others.found)
        EnableWindow(other.window, FALSE);

    loop.RunUntil([&console] { return !console.IsOpen(); });

    for (const OtherWindow& other : others.found) {
        if (other.wasEnabled && IsWindow(other.window)) EnableWindow(other.window, TRUE);
    }
}

}  // namespace vornelle::console
