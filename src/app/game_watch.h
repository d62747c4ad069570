// The game window's events, as the system reports them for the game's process: moves and resizes,
// minimise and restore, show and hide, the end. Out of context, so nothing is loaded into the game;
// the callbacks arrive in this thread's message loop and cost nothing while the game is still.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/game_follow.h"

namespace vornelle::app {

class Win32TargetQueries final : public TargetQueries {
public:
    std::optional<TargetSnapshot> Query(WindowId target) const override;
    std::optional<WindowRect> RectOf(WindowId target) const override;
};

struct WinEventUnhook {
    void operator()(HWINEVENTHOOK hook) const noexcept
    {
        if (hook) UnhookWinEvent(hook);
    }
};
using UniqueWinEventHook = std::unique_ptr<std::remove_pointer_t<HWINEVENTHOOK>, WinEventUnhook>;

class GameWatch {
public:
    GameWatch() = default;
    ~GameWatch() { Stop(); }
    GameWatch(const GameWatch&) = delete;
    GameWatch& operator=(const GameWatch&) = delete;

    // Calls changed() for every event of the target or of a window that holds it; false when the
    // system gave no hook at all.
    bool Start(HWND target, std::function<void()> changed);
    void Stop();
    bool Watching() const { return !hooks_.empty(); }

private:
    static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                                 DWORD time) noexcept;
    bool Concerns(HWND window) const;

    HWND target_ = nullptr;
    HWND root_ = nullptr;
    std::function<void()> changed_;
    std::vector<UniqueWinEventHook> hooks_;
};

}  // namespace vornelle::app
