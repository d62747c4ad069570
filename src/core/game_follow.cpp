#include "core/game_follow.h"

#include "core/geometry.h"

namespace vornelle {
namespace {

// The window system's sizes fit its 32-bit fields.
std::int32_t Width(const WindowRect& r)
{
    return static_cast<std::int32_t>(r.Width());
}
std::int32_t Height(const WindowRect& r)
{
    return static_cast<std::int32_t>(r.Height());
}

}  // namespace

GameFollow::GameFollow(WindowGeometry& overlay, const TargetQueries& target, FollowView& view)
    : overlay_(overlay), queries_(target), view_(view)
{
}

void GameFollow::Begin(WindowId target)
{
    target_ = 0;
    enabled_ = false;
    ShowOverlay();
    if (target) {
        if (const auto snapshot = queries_.Query(target)) {
            target_ = target;
            enabled_ = true;
            Anchor(snapshot->rect);
        }
    }
    ShowItem();
    if (Following()) TargetMayHaveChanged();
}

void GameFollow::SetEnabled(bool enabled)
{
    if (!target_ || enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) {
        const auto snapshot = queries_.Query(target_);
        if (!snapshot) {
            End();
            return;
        }
        Anchor(snapshot->rect);
    } else {
        ShowOverlay();
    }
    ShowItem();
    if (enabled_) TargetMayHaveChanged();
}

void GameFollow::SetOverlayFullScreen(bool fullScreen)
{
    if (fullScreen == fullScreen_) return;
    fullScreen_ = fullScreen;
    Paused(fullScreen);
}

void GameFollow::Hold()
{
    ++holds_;
    Paused(true);
}

void GameFollow::Release()
{
    if (holds_ == 0) return;
    --holds_;
    Paused(false);
}

void GameFollow::Paused(bool paused)
{
    // A screen-covering overlay shows whatever the game does.
    if (paused) {
        ShowOverlay();
        return;
    }
    // Back at its windowed place, which belongs to the game's place before the pause: the events of the pause
    // were not taken in, so this comparison sees all that the game did.
    TargetMayHaveChanged();
}

void GameFollow::TargetMayHaveChanged()
{
    if (!target_) return;
    const auto snapshot = queries_.Query(target_);
    if (!snapshot) {
        End();
        return;
    }
    if (!Following()) return;
    if (!snapshot->shown) {
        if (!hiddenWithGame_) {
            hiddenWithGame_ = true;
            view_.SetOverlayShownWithGame(false);
        }
        return;
    }
    if (snapshot->rect != lastTarget_ || CaptureOverlayRect(overlay_) != placed_) MoveWith(snapshot->rect);
    // Moved first, so that it comes back in the right place.
    ShowOverlay();
}

void GameFollow::Tick()
{
    // Turned off, it costs nothing at all; a window that ended meanwhile is noticed when it is turned on.
    if (!target_ || !enabled_) return;
    const int interval = stillChecks_ >= StillAfterChecks ? StillCheckEveryTicks : 1;
    if (++ticksSinceCheck_ < interval) return;
    ticksSinceCheck_ = 0;
    const auto rect = queries_.RectOf(target_);
    const bool changed = !rect || rect != lastSeen_;
    stillChecks_ = changed ? 0 : stillChecks_ + 1;
    if (!changed && ++checksSinceFull_ < FullCheckEveryChecks) return;
    checksSinceFull_ = 0;
    lastSeen_ = rect;
    TargetMayHaveChanged();
}

void GameFollow::Anchor(const WindowRect& target)
{
    placed_ = CaptureOverlayRect(overlay_);
    offsets_ = {placed_.left - target.left, placed_.top - target.top, placed_.width - Width(target),
                placed_.height - Height(target)};
    lastTarget_ = target;
}

void GameFollow::MoveWith(const WindowRect& target)
{
    // The fine-tune buttons (or anything else) moved the overlay since: its offsets are the new ones.
    if (CaptureOverlayRect(overlay_) != placed_) Anchor(lastTarget_);
    const OverlayRect want{target.left + offsets_.left, target.top + offsets_.top, Width(target) + offsets_.width,
                           Height(target) + offsets_.height};
    // Size first, as the attach does; a field that already fits is left alone.
    if (overlay_.GetWidth() != want.width) overlay_.SetWidth(want.width);
    if (overlay_.GetHeight() != want.height) overlay_.SetHeight(want.height);
    if (overlay_.GetLeft() != want.left) overlay_.SetLeft(want.left);
    if (overlay_.GetTop() != want.top) overlay_.SetTop(want.top);
    lastTarget_ = target;
    placed_ = CaptureOverlayRect(overlay_);
}

void GameFollow::End()
{
    const bool told = enabled_;
    target_ = 0;
    enabled_ = false;
    ShowOverlay();
    ShowItem();
    if (told) view_.TellFollowEnded();
}

void GameFollow::ShowOverlay()
{
    if (!hiddenWithGame_) return;
    hiddenWithGame_ = false;
    view_.SetOverlayShownWithGame(true);
}

void GameFollow::ShowItem()
{
    view_.ShowFollowItem(enabled_, target_ != 0);
}

}  // namespace vornelle
