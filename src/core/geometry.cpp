/*
 * Moves and sizes the overlay field by field through WindowGeometry and keeps no state of its own.
 * Fine-tuning applies the rows of FineTuneTable, and attach tracking copies the rectangle of the
 * window under the pointer. Full screen is a pair: entering stores the windowed rectangle in
 * ProgramState and leaving writes it back, so entering must come first.
 */
#include "core/geometry.h"

namespace vornelle {
namespace {

std::int64_t ReadField(const WindowGeometry& window, RectField field)
{
    switch (field) {
        case RectField::Left: return window.GetLeft();
        case RectField::Top: return window.GetTop();
        case RectField::Width: return window.GetWidth();
        case RectField::Height: return window.GetHeight();
    }
    return 0;
}

void WriteField(WindowGeometry& window, RectField field, std::int64_t value)
{
    switch (field) {
        case RectField::Left: window.SetLeft(value); break;
        case RectField::Top: window.SetTop(value); break;
        case RectField::Width: window.SetWidth(value); break;
        case RectField::Height: window.SetHeight(value); break;
    }
}

// FineTuneRowOf picks a row by the operation's number alone and never looks at its op, so a
// misplaced row would make one button do another's work.
constexpr bool FineTuneTableInOpOrder()
{
    for (std::size_t i = 0; i < FineTuneTable.size(); ++i) {
        if (static_cast<std::size_t>(FineTuneTable[i].op) != i) return false;
    }
    return true;
}
static_assert(FineTuneTableInOpOrder(), "the fine-tune table is indexed by FineTuneOp");

}  // namespace

// Where no limit interferes, ShrinkAll with step 5 turns left 100, top 50, width 300, height 200
// into 105, 55, 290, 190: taking twice the step off the size keeps the centre at 250, 150.
void ApplyFineTune(WindowGeometry& window, FineTuneOp op, int step)
{
    const FineTuneRow& row = FineTuneRowOf(op);
    // Unused slots of steps are zeroed, which reads as Left with factor 0, so stepCount keeps the
    // loop from writing Left once more.
    for (int i = 0; i < row.stepCount; ++i) {
        const FineTuneStep& s = row.steps[static_cast<std::size_t>(i)];
        // 64 bits so that a size near the limit plus twice the step cannot overflow before limiting.
        WriteField(window, s.field, ReadField(window, s.field) + std::int64_t{s.stepsTimes} * step);
    }
}

OverlayRect CaptureOverlayRect(const WindowGeometry& window)
{
    OverlayRect rect;
    rect.left = window.GetLeft();
    rect.top = window.GetTop();
    rect.width = window.GetWidth();
    rect.height = window.GetHeight();
    return rect;
}

void RestoreOverlayRect(WindowGeometry& window, const OverlayRect& rect)
{
    window.SetLeft(rect.left);
    window.SetTop(rect.top);
    window.SetWidth(rect.width);
    window.SetHeight(rect.height);
}

void CoverScreen(WindowGeometry& window, const ScreenMetrics& screen)
{
    window.SetPlacement(WindowPlacement::Normal);
    // The monitor is the one the overlay stands on before the writes begin: the first of them may
    // move it partly onto another.
    const int top = screen.ScreenTop();
    const int left = screen.ScreenLeft();
    const int width = screen.ScreenWidth();
    const int height = screen.ScreenHeight();
    window.SetTop(top);
    window.SetLeft(left);
    window.SetWidth(width);
    window.SetHeight(height);
}

void EnterFullScreen(ProgramState& state, WindowGeometry& overlay, const ScreenMetrics& screen)
{
    // Saved before covering, or the screen's own rectangle would be what comes back.
    state.fullscreenRestoreRect = CaptureOverlayRect(overlay);
    CoverScreen(overlay, screen);
}

void LeaveFullScreen(const ProgramState& state, WindowGeometry& overlay)
{
    overlay.SetPlacement(WindowPlacement::Centred);
    RestoreOverlayRect(overlay, state.fullscreenRestoreRect);
}

void FollowWindowUnderCursor(ProgramState& state, WindowGeometry& overlay, const PointerQueries& pointer)
{
    // Any value but 1 leaves both the overlay and cursorWindowRect untouched.
    if (state.attachTracking != 1) return;
    const Point cursor = pointer.CursorPosition().value_or(Point{});
    const WindowId window = pointer.WindowAtPoint(cursor);
    // A failed query keeps the last rectangle that was found.
    if (const auto rect = pointer.OuterRectOf(window)) state.cursorWindowRect = *rect;
    const WindowRect& r = state.cursorWindowRect;
    overlay.SetWidth(r.Width());
    overlay.SetHeight(r.Height());
    overlay.SetLeft(r.left);
    overlay.SetTop(r.top);
}

}  // namespace vornelle
