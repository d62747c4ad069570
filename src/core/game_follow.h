// Keeping the locked overlay on the game window it was attached to: it moves and resizes with the
// window (keeping whatever offsets the fine-tune buttons gave it), hides while the window is
// minimised or hidden, pauses while the overlay is full screen, and stops for good when the window
// ends. The window layer reports that something may have changed; the rule asks what did.
#pragma once

#include <optional>

#include "core/messages.h"
#include "core/ports.h"
#include "core/program_state.h"
#include "core/window_geometry.h"

namespace vornelle {

inline constexpr MessageText FollowEndedMessage{"游戏窗口已关闭，扫描图案留在原处，不再跟随游戏窗口。",
                                                DefaultMessageCaption};

struct TargetSnapshot {
    // Visible and not minimised, its top-level window included.
    bool shown = false;
    WindowRect rect;
};

// What the rule asks of the window system about the target.
class TargetQueries {
public:
    virtual ~TargetQueries() = default;
    // Nothing once the window has ended.
    virtual std::optional<TargetSnapshot> Query(WindowId target) const = 0;
    // The outer rectangle alone, the cheapest question; nothing once the window has ended.
    virtual std::optional<WindowRect> RectOf(WindowId target) const = 0;
};

// Where no window events arrive, a tick that runs anyway asks for the target's rectangle alone, and
// for the rest (shown, minimised) only at every FullCheckEveryChecks-th check. A game that has kept
// still for StillAfterChecks checks is checked at every StillCheckEveryTicks-th tick only, until it
// moves: a still game costs next to nothing, a moving one is followed tick by tick.
inline constexpr int FullCheckEveryChecks = 8;
inline constexpr int StillAfterChecks = 16;
inline constexpr int StillCheckEveryTicks = 3;

// What the rule asks of the windows.
class FollowView {
public:
    virtual ~FollowView() = default;
    // The overlay hides and shows with the game, never taking the activation.
    virtual void SetOverlayShownWithGame(bool shown) = 0;
    // The menu item's mark and availability.
    virtual void ShowFollowItem(bool checked, bool enabled) = 0;
    // Said once, when the game window has ended; waits for OK.
    virtual void TellFollowEnded() = 0;
};

class GameFollow {
public:
    GameFollow(WindowGeometry& overlay, const TargetQueries& target, FollowView& view);

    // A lock: with a target (an attach lock) following starts at once; without one there is
    // nothing to follow and the item is unavailable.
    void Begin(WindowId target);
    // The menu item. Turned on again, the overlay keeps its place relative to the window as it is now.
    void SetEnabled(bool enabled);
    void Toggle() { SetEnabled(!enabled_); }
    // While the overlay covers the screen following pauses; back in its windowed place, the overlay
    // catches up with what the game did meanwhile.
    void SetOverlayFullScreen(bool fullScreen);
    // Around a command that covers the screen for a while and then restores the overlay itself.
    void Hold();
    void Release();

    // The window system reported an event of the target's process: compares and acts.
    void TargetMayHaveChanged();
    // A tick of a timer that runs anyway.
    void Tick();

    WindowId Target() const { return target_; }
    bool Enabled() const { return enabled_; }
    bool Following() const { return target_ != 0 && enabled_ && !fullScreen_ && holds_ == 0; }

private:
    struct Offsets {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    void Paused(bool paused);
    void Anchor(const WindowRect& target);
    void MoveWith(const WindowRect& target);
    void End();
    void ShowOverlay();
    void ShowItem();

    WindowGeometry& overlay_;
    const TargetQueries& queries_;
    FollowView& view_;

    WindowId target_ = 0;
    bool enabled_ = false;
    bool fullScreen_ = false;
    int holds_ = 0;
    bool hiddenWithGame_ = false;
    WindowRect lastTarget_;
    // The rectangle the last tick saw, shown or not.
    std::optional<WindowRect> lastSeen_;
    int ticksSinceCheck_ = 0;
    int checksSinceFull_ = 0;
    int stillChecks_ = 0;
    Offsets offsets_;
    // The overlay as this rule last left it: any other rectangle means the user fine-tuned it.
    OverlayRect placed_;
};

// The console's way to the pattern's visibility, which the user and the game share.
class PatternVisibility {
public:
    virtual ~PatternVisibility() = default;
    // Returns whether the user now has the pattern hidden.
    virtual bool TogglePatternHidden() = 0;
};

}  // namespace vornelle
