/*
 * Carries out the overlay's delayed work: a command arms a pending state and starts the settle
 * timer, and a later tick sets the opacity and stops the timer. Picking a mode marks the menu,
 * tells the windows, then renders and remembers the mode for a redraw. The functions keep no state
 * of their own; it lives in ProgramState and the objects passed in.
 */
#include "core/program_state.h"

#include "core/geometry.h"

namespace vornelle {
namespace {

// Arming looks a row up by the command's number and does not compare the row's own command at run
// time, so a row out of place would arm another command's state.
constexpr bool ArmingsInCommandOrder()
{
    for (std::size_t i = 0; i < OverlayArmings.size(); ++i) {
        if (static_cast<std::size_t>(OverlayArmings[i].command) != i) return false;
    }
    return true;
}
static_assert(ArmingsInCommandOrder(), "the arming table is indexed by OverlayCommand");

// The store is read back so the opacity is whatever the store actually holds.
void ApplyThroughStore(IntStore& store, OverlayAlpha& alpha, int value)
{
    store.Write(value);
    alpha.ApplyOverlayAlpha(store.Read());
}

void Settle(ProgramState& state, OverlayTimers& timers, IntStore& alphaSlider, OverlayAlpha& alpha, int value)
{
    ApplyThroughStore(alphaSlider, alpha, value);
    state.overlayState = OverlayState::Settled;
    // Period 0 stops the timer, so the settling ticks end until a command arms it again.
    timers.SetTimerPeriod(OverlayTimer::AlphaSettle, 0);
}

}  // namespace

void ArmOverlayState(ProgramState& state, OverlayTimers& timers, int attachTracking, OverlayState pending)
{
    state.attachTracking = attachTracking;
    timers.SetTimerPeriod(OverlayTimer::AlphaSettle, TimerPeriodMs);
    state.overlayState = pending;
}

void ArmOverlayState(ProgramState& state, OverlayTimers& timers, OverlayCommand command)
{
    const OverlayArming& arming = OverlayArmings[static_cast<std::size_t>(command)];
    ArmOverlayState(state, timers, arming.attachTracking, arming.pending);
}

void RenderPattern(PatternContext& context, ScanMode mode, PenOrder order)
{
    context.state.renderedMode = mode;
    RenderScanPattern(mode, context.canvas, context.screen, order);
}

void RedrawRenderedPattern(PatternContext& context)
{
    // A mode drawn from the console is redrawn with this pen order too, not with ConsolePenOrder.
    if (context.state.renderedMode) RenderPattern(context, *context.state.renderedMode, PenOrder::StyleFirst);
}

void SelectModeFromOverlay(PatternContext& context, ScanMode mode)
{
    MarkModeOnBothMenus(context.checks, mode);
    context.marks.ModeMarksChanged();
    context.view.HideSplash();
    RenderPattern(context, mode, PenOrder::StyleFirst);
    context.state.patternApplied = 1;
}

void SelectModeFromConsole(PatternContext& context, ScanMode mode)
{
    MarkModeOnConsoleMenu(context.checks, mode);
    context.marks.ModeMarksChanged();
    RenderPattern(context, mode, ConsolePenOrder(mode));
}

void DefaultModeTick(PatternContext& context, const WindowGeometry& overlay, OverlayTimers& timers)
{
    if (context.state.overlayState != OverlayState::Fresh) return;
    const std::int32_t width = overlay.GetWidth();
    const std::int32_t height = overlay.GetHeight();
    // A change in one dimension is enough: 640 x 500 goes on, 640 x 480 keeps waiting.
    if (width == InitialOverlayWidth && height == InitialOverlayHeight) return;
    SelectModeFromOverlay(context, DefaultMode);
    timers.SetTimerPeriod(OverlayTimer::DefaultMode, 0);
}

void AttachTick(ProgramState& state, WindowGeometry& overlay, const PointerQueries& pointer)
{
    if (state.attachTracking == 1) FollowWindowUnderCursor(state, overlay, pointer);
}

void AlphaSettleTick(ProgramState& state, OverlayTimers& timers, IntStore& alphaSlider, OverlayAlpha& alpha)
{
    if (state.overlayState == OverlayState::PendingLock || state.overlayState == OverlayState::PendingAttach) {
        Settle(state, timers, alphaSlider, alpha, SettledAlpha);
    }
    // After the settling above the state is Settled, so one tick never applies both opacities.
    if (state.overlayState == OverlayState::PendingReturn) {
        Settle(state, timers, alphaSlider, alpha, OpaqueAlpha);
    }
}

void ConsoleStrengthTick(ProgramState& state, ConsoleTimers& timers, IntStore& strengthSlider, OverlayAlpha& alpha)
{
    // The flag makes this a one-time step: later ticks leave the slider and the opacity alone.
    if (state.consoleStrengthInitDone != 0) return;
    ApplyThroughStore(strengthSlider, alpha, SettledAlpha);
    state.consoleStrengthInitDone = 1;
    timers.SetTimerPeriod(ConsoleTimer::Strength, 0);
}

}  // namespace vornelle
