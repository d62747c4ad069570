/*
 * Carries out console commands as ordered calls on the references in ConsoleCommandContext. The
 * full-screen and windowed commands update the menu marks before they change the overlay; the veil
 * and the CRT mode mark their scan mode before they render it.
 */
#include "core/console_commands.h"

#include "core/geometry.h"

namespace vornelle {
namespace {

void MarkFullScreen(ConsoleView& controls)
{
    controls.SetItemChecked(CommandId::FullScreen, true);
    controls.SetItemChecked(CommandId::Windowed, false);
}

void MarkOnConsole(PatternContext& patterns, ScanMode mode)
{
    // The checks change before the notice goes out, so that whoever reads them in response finds
    // the new mode.
    MarkModeOnConsoleMenu(patterns.checks, mode);
    patterns.marks.ModeMarksChanged();
}

void Render(PatternContext& patterns, ScanMode mode)
{
    RenderPattern(patterns, mode, ConsolePenOrder(mode));
}

}  // namespace

void MinimiseConsole(ConsoleCommandContext& context)
{
    context.console.SetPlacement(WindowPlacement::Minimised);
}

void FullScreenCommand(ConsoleCommandContext& context)
{
    MarkFullScreen(context.controls);
    EnterFullScreen(context.patterns.state, context.overlay, context.patterns.screen);
}

void WindowedCommand(ConsoleCommandContext& context)
{
    context.controls.SetItemChecked(CommandId::FullScreen, false);
    context.controls.SetItemChecked(CommandId::Windowed, true);
    context.patterns.view.HideSplash();
    LeaveFullScreen(context.patterns.state, context.overlay);
}

void BrightnessVeilCommand(ConsoleCommandContext& context)
{
    MarkOnConsole(context.patterns, ScanMode::BrightnessVeil);
    context.patterns.view.HideSplash();
    Render(context.patterns, ScanMode::BrightnessVeil);
}

void EnterCrtMode(ConsoleCommandContext& context)
{
    ConsoleView& controls = context.controls;
    // Waits for OK before the console is hidden, so the announcement is read first.
    controls.ShowMessage(CrtModeAnnouncement);
    controls.SetConsoleShown(false);
    controls.SetConsoleEnabled(false);
    // Only recorded: the console is hidden at this moment.
    context.console.SetPlacement(WindowPlacement::Minimised);
    MarkFullScreen(controls);
    // The overlay's rectangle has to be captured before CoverScreen changes it. Rendering comes
    // between covering and restoring, since the dots are meant to spread over the whole screen;
    // afterwards the overlay returns to its earlier place.
    const OverlayRect before = CaptureOverlayRect(context.overlay);
    context.patterns.view.HideSplash();
    CoverScreen(context.overlay, context.patterns.screen);
    MarkOnConsole(context.patterns, ScanMode::CrtDots);
    // The dots spread across the full-screen overlay from left to right: the progress display.
    Render(context.patterns, ScanMode::CrtDots);
    RestoreOverlayRect(context.overlay, before);
    controls.ShowMessage(CrtModeStarted);
    controls.SetConsoleShown(true);
    controls.SetConsoleEnabled(true);
    context.console.SetPlacement(WindowPlacement::Normal);
}

}  // namespace vornelle
