/*
 * Reads a target window's state and calls back when window events hint at a change. Start hooks
 * the target's process and enters the watch in a shared list, where OnEvent finds it by hook
 * handle. Events arrive through the message loop of the thread that called Start, so that thread
 * must pump messages. The callback carries no details; its receiver has to query the target again.
 */
#include "app/game_watch.h"

#include <algorithm>

#include "win/rects.h"

namespace vornelle::app {
namespace {

struct EventRange {
    DWORD first;
    DWORD last;
};

// A hook takes one unbroken range of events, so three narrow ones spare the callback everything
// between. The middle range covers destroy, show and hide.
constexpr EventRange WatchedEvents[] = {
    {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
    {EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE},
    {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE},
};

// The callback carries no context of its own: the watches are found by their hooks. One GUI thread.
std::vector<GameWatch*>& ActiveWatches()
{
    static std::vector<GameWatch*> watches;
    return watches;
}

}  // namespace

std::optional<TargetSnapshot> Win32TargetQueries::Query(WindowId target) const
{
    const HWND window = reinterpret_cast<HWND>(target);
    RECT rect{};
    if (!window || !GetWindowRect(window, &rect)) return std::nullopt;
    const HWND root = GetAncestor(window, GA_ROOT);
    // A minimized window still counts as visible, so the root's iconic state is checked too.
    const bool shown = IsWindowVisible(window) && !(root && IsIconic(root));
    return TargetSnapshot{shown, win::FromRECT(rect)};
}

std::optional<WindowRect> Win32TargetQueries::RectOf(WindowId target) const
{
    RECT rect{};
    if (!target || !GetWindowRect(reinterpret_cast<HWND>(target), &rect)) return std::nullopt;
    return win::FromRECT(rect);
}

bool GameWatch::Start(HWND target, std::function<void()> changed)
{
    Stop();
    DWORD process = 0;
    if (!target || !GetWindowThreadProcessId(target, &process) || process == 0) return false;
    target_ = target;
    root_ = GetAncestor(target, GA_ROOT);
    changed_ = std::move(changed);
    for (const EventRange& range : WatchedEvents) {
        UniqueWinEventHook hook(SetWinEventHook(range.first, range.last, nullptr, &GameWatch::OnEvent, process, 0,
                                                WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
        if (hook) hooks_.push_back(std::move(hook));
    }
    // A single hook that took is enough to go on.
    if (hooks_.empty()) return false;
    ActiveWatches().push_back(this);
    return true;
}

void GameWatch::Stop()
{
    // changed_ is left alone: Stop can be called from inside that callback, and clearing it would
    // destroy the function while it runs.
    std::erase(ActiveWatches(), this);
    hooks_.clear();
    target_ = nullptr;
    root_ = nullptr;
}

bool GameWatch::Concerns(HWND window) const
{
    // A parent's move moves the target too, and the system reports only the parent's.
    return window == target_ || window == root_ || (window && IsChild(window, target_));
}

void CALLBACK GameWatch::OnEvent(HWINEVENTHOOK hook, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) noexcept
{
    // Carets, scroll bars and other parts of a window raise the same events; only the window
    // itself counts.
    if (object != OBJID_WINDOW || child != CHILDID_SELF) return;
    for (GameWatch* watch : ActiveWatches()) {
        const bool ours = std::any_of(watch->hooks_.begin(), watch->hooks_.end(),
                                      [hook](const UniqueWinEventHook& h) { return h.get() == hook; });
        if (!ours || !watch->Concerns(window)) continue;
        // No exception may cross the system's frames; a failed step leaves the overlay where it is.
        try {
            watch->changed_();
        } catch (...) {
        }
        // The callback may have called Stop, which erases from the list being walked, so the loop
        // must end here.
        return;
    }
}

}  // namespace vornelle::app
