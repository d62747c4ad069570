/*
 * Carries out the four overlay commands as ordered writes to the state, timers, pattern, geometry
 * and controls in the context. SmartAttach saves the overlay's rectangle, drops the frame and
 * swaps the main menus for Hint; from there LockFromAttach locks the overlay, or ReturnFromAttach
 * brings back rectangle, frame and menus. LockCurrentWindow locks without that stage. Both locks
 * end in ConfirmAndOpenConsole, which returns only once the console is gone, so their other writes
 * come before it.
 */
#include "core/overlay_commands.h"

#include "core/geometry.h"

namespace vornelle {
namespace {

using Frame = OverlayControls::Frame;

// Smart attach and the lock draw the default pattern when no overlay-side command has drawn one,
// but leave patternApplied alone, so a later attach draws it again.
bool NeedsDefaultPattern(const OverlayCommandContext& context)
{
    return context.patterns.state.patternApplied == 0;
}

void MarkDefaultMode(OverlayCommandContext& context)
{
    // The checks are written before the notification, so a receiver that reads them finds the new
    // mode.
    MarkModeOnBothMenus(context.patterns.checks, DefaultMode);
    context.patterns.marks.ModeMarksChanged();
}

void RenderDefault(OverlayCommandContext& context)
{
    RenderPattern(context.patterns, DefaultMode, PenOrder::StyleFirst);
}

// About and Hint both use plain F1 and F2, so About has to be hidden for those keys to mean lock
// and return. Hint itself is left to the caller.
void HideMainMenus(OverlayControls& controls)
{
    controls.SetMenuShown(OverlayMenu::Start, false);
    controls.SetMenuShown(OverlayMenu::ScanModes, false);
    controls.SetMenuShown(OverlayMenu::About, false);
}

void ConfirmAndOpenConsole(OverlayControls& controls)
{
    // The style is added only after the user has pressed OK. The bits combine to 0x800A8.
    controls.ShowMessage(LockConfirmation);
    controls.AddExtendedStyle(LockExtendedStyle);
    controls.OpenConsole();
}

}  // namespace

void SmartAttach(OverlayCommandContext& context)
{
    ProgramState& state = context.patterns.state;
    // Taken before the frame is removed below, because ReturnFromAttach restores this rectangle.
    // Each new attach overwrites it.
    state.attachRestoreRect = CaptureOverlayRect(context.geometry);
    ArmOverlayState(state, context.timers, OverlayCommand::SmartAttach);
    if (NeedsDefaultPattern(context)) {
        MarkDefaultMode(context);
        context.controls.HideSplash();
        RenderDefault(context);
    }
    context.controls.SetFrame(Frame::None);
    HideMainMenus(context.controls);
    context.controls.SetMenuShown(OverlayMenu::Hint, true);
}

// Captures no rectangle, so attachRestoreRect keeps its earlier value.
void LockCurrentWindow(OverlayCommandContext& context)
{
    ArmOverlayState(context.patterns.state, context.timers, OverlayCommand::LockCurrentWindow);
    if (NeedsDefaultPattern(context)) {
        MarkDefaultMode(context);
        RenderDefault(context);
    }
    HideMainMenus(context.controls);
    context.controls.HideSplash();
    context.controls.SetFrame(Frame::None);
    context.controls.SetMenuShown(OverlayMenu::Hint, false);
    ConfirmAndOpenConsole(context.controls);
}

// Has no default-pattern step: its menu item is in Hint, which SmartAttach shows after drawing the
// default if one was needed.
void LockFromAttach(OverlayCommandContext& context)
{
    context.controls.HideSplash();
    context.controls.SetFrame(Frame::None);
    HideMainMenus(context.controls);
    context.controls.SetMenuShown(OverlayMenu::Hint, false);
    ArmOverlayState(context.patterns.state, context.timers, OverlayCommand::LockFromAttach);
    ConfirmAndOpenConsole(context.controls);
}

void ReturnFromAttach(OverlayCommandContext& context)
{
    ProgramState& state = context.patterns.state;
    ArmOverlayState(state, context.timers, OverlayCommand::ReturnFromAttach);
    context.controls.HideSplash();
    // Still frameless here, so the frame that comes back keeps this outer rectangle.
    RestoreOverlayRect(context.geometry, state.attachRestoreRect);
    context.controls.SetFrame(Frame::Sizable);
    // Undoes HideMainMenus, so a menu added there must be shown again here.
    context.controls.SetMenuShown(OverlayMenu::Start, true);
    context.controls.SetMenuShown(OverlayMenu::ScanModes, true);
    context.controls.SetMenuShown(OverlayMenu::About, true);
    context.controls.SetMenuShown(OverlayMenu::Hint, false);
}

}  // namespace vornelle
