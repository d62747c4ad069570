// The GUI thread's message loop, shared by the main loop and the nested modal loops. It gives each
// top-level window's hotkeys their first look at a key, but only while that window is enabled.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace vornelle::win {

class MessageLoop {
public:
    // The table is read at each key, so a window may rebuild it at any time.
    void AddKeyTarget(HWND window, const HACCEL* accelerators);
    void RemoveKeyTarget(HWND window);

    // Tab, Shift+Tab and the arrow keys move among the window's controls as in a dialog; Esc and
    // Enter reach it as the commands IDCANCEL and IDOK.
    void AddDialogTarget(HWND window);
    void RemoveDialogTarget(HWND window);

    // Runs until WM_QUIT; returns its exit code.
    int Run();

    // Runs until done() holds. Returns false when WM_QUIT arrived first; the quit is posted again
    // so that the outer loop ends too.
    bool RunUntil(const std::function<bool()>& done);

    // Handles every message already waiting and returns without waiting for new ones.
    void DispatchPending();

private:
    struct KeyTarget {
        HWND window;
        const HACCEL* accelerators;
    };

    void Dispatch(MSG& message);
    bool TranslateHotkey(MSG& message) const;
    bool TranslateDialogKey(MSG& message) const;

    std::vector<KeyTarget> keyTargets_;
    std::vector<HWND> dialogTargets_;
};

}  // namespace vornelle::win
