/*
 * Pulls messages off the thread's queue and offers each to the registered windows before normal
 * delivery: first to the accelerator tables, then to dialog navigation. Run, RunUntil and
 * DispatchPending differ in when they stop, but all pass their messages to Dispatch. Both lists
 * hold top-level windows, so a key aimed at a child control is matched through its root.
 */
#include "win/message_loop.h"

#include <algorithm>

namespace vornelle::win {

void MessageLoop::AddKeyTarget(HWND window, const HACCEL* accelerators)
{
    // One entry per window: adding it again replaces its table pointer, where a second entry would
    // never be reached by the search.
    RemoveKeyTarget(window);
    keyTargets_.push_back({window, accelerators});
}

void MessageLoop::RemoveKeyTarget(HWND window)
{
    std::erase_if(keyTargets_, [window](const KeyTarget& target) { return target.window == window; });
}

void MessageLoop::AddDialogTarget(HWND window)
{
    RemoveDialogTarget(window);
    dialogTargets_.push_back(window);
}

void MessageLoop::RemoveDialogTarget(HWND window)
{
    std::erase(dialogTargets_, window);
}

int MessageLoop::Run()
{
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on failure, so this test ends the loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        Dispatch(message);
    return static_cast<int>(message.wParam);
}

bool MessageLoop::RunUntil(const std::function<bool()>& done)
{
    MSG message{};
    while (!done()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (got < 0) return false;
        Dispatch(message);
    }
    return true;
}

void MessageLoop::DispatchPending()
{
    MSG message{};
    // Looked at before it is removed, so that a WM_QUIT stays queued for the loop outside.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
        Dispatch(message);
    }
}

void MessageLoop::Dispatch(MSG& message)
{
    if (TranslateHotkey(message) || TranslateDialogKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool MessageLoop::TranslateHotkey(MSG& message) const
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd) return false;
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    const auto target = std::find_if(keyTargets_.begin(), keyTargets_.end(),
                                     [root](const KeyTarget& candidate) { return candidate.window == root; });
    // A null table means no hotkeys at present; the key then goes on to the dialog check.
    if (target == keyTargets_.end() || !*target->accelerators || !IsWindowEnabled(root)) return false;
    return TranslateAcceleratorW(root, *target->accelerators, &message) != 0;
}

bool MessageLoop::TranslateDialogKey(MSG& message) const
{
    if ((message.message != WM_KEYDOWN && message.message != WM_CHAR) || !message.hwnd) return false;
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (std::find(dialogTargets_.begin(), dialogTargets_.end(), root) == dialogTargets_.end()) return false;
    return IsDialogMessageW(root, &message) != 0;
}

}  // namespace vornelle::win
