/*
 * Turns what the user does in the console into calls on the objects in ConsoleLinks, and shows the
 * outcome in the slider, readout, step label and menu marks. Window messages enter through
 * HandleMessage; menu items, accelerators and system-wide keys meet in RunMenuCommand, which runs
 * the command and then redraws the aligned pattern if the id named a mode. Create comes before
 * Show, and the follow and pattern items do nothing until SetPlaying has been called. WM_DESTROY
 * detaches what Create attached, while the menu model keeps its marks for a window created later.
 */
#include "console/console_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "console/dpi.h"
#include "core/geometry.h"
#include "core/image_format.h"
#include "core/playing_keys.h"
#include "core/strength.h"
#include "win/failure_note.h"
#include "win/message_box.h"
#include "win/system_library.h"
#include "win/text.h"
#include "win/wine_shape.h"

namespace vornelle::console {
namespace {

// No WS_CLIPCHILDREN: the group boxes leave their inside to the window's own background.
constexpr DWORD ConsoleStyle = WS_POPUP | WS_CAPTION;
// A tool window stays off the taskbar and out of the Alt+Tab list.
constexpr DWORD ConsoleExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr COLORREF TextColour = RGB(0, 0, 0);
// After the caption of a key that another program holds.
constexpr std::string_view KeyTakenNote = "（快捷键已被其他程序占用）";

void SetNumber(HWND control, int value)
{
    SetWindowTextW(control, std::to_wstring(value).c_str());
}

}  // namespace

// Members are initialised in the order the header declares them. links_ must stay first, since the
// other initialisers here read it, and the objects it refers to must outlive the console.
ConsoleWindow::ConsoleWindow(const ConsoleLinks& links)
    : links_(links),
      commands_{links_.overlayPatterns, links_.overlayGeometry, geometry_, *this},
      asideRead_(links_.overlayScreen, geometry_),
      alignment_{links_.overlayPatterns, links_.alignment, asideRead_, *this}
{
}

ConsoleWindow::~ConsoleWindow()
{
    // Destroyed here, while the members that WM_DESTROY tidies up still exist.
    Destroy();
}

// An existing window counts as success. Failure to register the class, create the window or create
// its controls gives false; a failed start of the common controls is only noted, and creation goes
// on.
bool ConsoleWindow::Create()
{
    if (Handle()) return true;
    if (!win::InitCommonControls(ICC_BAR_CLASSES | ICC_STANDARD_CLASSES)) win::NoteFailure(L"InitCommonControlsEx");
    // A class background may be a system colour index plus one in place of a brush handle.
    if (!RegisterClassOnce(ClassName, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, nullptr)) return false;

    // Centred on the overlay's monitor, where the game is.
    const ScreenMetrics& screen = links_.overlayPatterns.screen;
    // A window has no DPI to ask for until it exists, so it is first created at the unscaled
    // layout size and then resized below.
    Point origin = CentredOnScreen(screen, ConsoleOuterWidth, ConsoleOuterHeight);
    if (!CreateWindowFor(ConsoleExtendedStyle, ClassName, win::Widen(ConsoleCaption).c_str(), ConsoleStyle, origin.x,
                         origin.y, ConsoleOuterWidth, ConsoleOuterHeight, nullptr, nullptr)) {
        return false;
    }
    // The monitor it landed on decides its size in pixels.
    dpi_ = WindowDpi(Handle());
    const int width = ScaleForDpi(ConsoleOuterWidth, dpi_);
    const int height = ScaleForDpi(ConsoleOuterHeight, dpi_);
    // The corner is worked out again because the scaled size changes where a centred window
    // starts.
    origin = CentredOnScreen(screen, width, height);
    SetWindowPos(Handle(), nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    geometry_.Attach(Handle());
    // Replaces the timers of an earlier window. This has to happen before ConsoleCreated, which
    // dereferences timers_.
    timers_.emplace(Handle());
    // Applies the menu bar to the new window, so it is in place before its accelerators are handed
    // to the loop.
    ShowModeMarks();
    links_.loop.AddKeyTarget(Handle(), menuBar_.Accelerators());
    links_.loop.AddDialogTarget(Handle());
    if (!CreateControls()) {
        // The WM_DESTROY handler takes the window out of the loop's targets again, so a failed
        // creation leaves neither registration behind.
        Destroy();
        return false;
    }
    ConsoleCreated();
    RegisterGlobalHotkeys();
    return true;
}

// Tries to take the system-wide keys, then makes the menu tell the result: a refused key grays its
// item and adds the note, a held one enables the item and empties the note, which also clears one
// left from an earlier window. The bar is rebuilt once, after the loop.
void ConsoleWindow::RegisterGlobalHotkeys()
{
    hotkeys_.RegisterAll(Handle());
    for (const RegisteredHotkey& key : hotkeys_.Keys()) {
        menu_.SetItemEnabled(key.Id(), key.Held());
        menu_.SetItemNote(key.Id(), key.Held() ? std::string_view() : KeyTakenNote);
    }
    RebuildMenuBar();
}

bool ConsoleWindow::CreateControls()
{
    if (!controls_.Create(Handle(), dpi_)) return false;
    const HWND slider = ControlHandle(Control::StrengthSlider);
    strengthSlider_.Attach(slider);
    // ConsoleCreated reads this position back for the readout and extends the selection from zero
    // to it.
    strengthSlider_.Write(StrengthTrackbar::LayoutPosition);
    strengthSlider_.ShowSelection(0);
    // No limit: the readout takes whatever is typed, and nothing reads it.
    SendMessageW(ControlHandle(Control::StrengthReadout), EM_SETLIMITTEXT, 0, 0);
    // The first Show gives the slider the keyboard.
    lastFocus_ = slider;
    controls_.ApplyFont(dpi_);
    return true;
}

void ConsoleWindow::ConsoleCreated()
{
    strengthSlider_.ShowSelection(StrengthTrackbar::LayoutPosition);
    SetReadout(strengthSlider_.Read());
    links_.state.pixelStep = 1;
    links_.screenshots.LoadScreenshotCounter();
    timers_->SetTimerPeriod(ConsoleTimer::Strength, TimerPeriodMs);
    // The strength timer is already set, but its ticks arrive through the message loop, so the
    // flag is cleared before a tick can look at it.
    links_.state.consoleStrengthInitDone = 0;
    links_.screenshots.EnsureScreenshotFolder();
    SetNumber(ControlHandle(Control::StepLabel), links_.state.pixelStep);
}

void ConsoleWindow::Show()
{
    if (!Handle()) return;
    // The zeros for place and size are ignored because of the NOMOVE and NOSIZE flags; only the
    // stacking order and visibility change.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(Handle());
    SetActiveWindow(Handle());
    // Returns the keyboard to the control that had it when the console was last deactivated.
    SetFocus(lastFocus_);
}

// The slider is the one source of the strength: the overlay's alpha, the selection and the readout
// are all taken from its position, so it must hold the new value before this runs.
void ConsoleWindow::StrengthChanged()
{
    links_.overlayAlpha.ApplyOverlayAlpha(strengthSlider_.Read());
    strengthSlider_.ShowSelection(strengthSlider_.Read());
    SetReadout(strengthSlider_.Read());
}

// The step is kept in the shared program state, where OnCommand picks it up at the next press of a
// fine-tune button.
void ConsoleWindow::SelectPixelStep(int step)
{
    links_.state.pixelStep = step;
    SetNumber(ControlHandle(Control::StepLabel), step);
}

void ConsoleWindow::SetReadout(int position)
{
    SetNumber(ControlHandle(Control::StrengthReadout), StrengthPercent(position));
}

void ConsoleWindow::SetItemChecked(int id, bool checked)
{
    menu_.SetItemChecked(id, checked);
    RebuildMenuBar();
}

void ConsoleWindow::ShowModeMarks()
{
    ShowModeChecks(menu_, links_.checks.console);
    RebuildMenuBar();
}

// Without a window the change stays in menu_ alone and becomes visible when Create applies the
// bar.
void ConsoleWindow::RebuildMenuBar()
{
    if (Handle()) menuBar_.Apply(Handle(), menu_);
}

// A case that returns has dealt with the message; one that breaks passes it on to the default
// handling at the end.
LRESULT ConsoleWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
        case WM_HSCROLL:
            // The end of a drag repeats the position the drag has already reported.
            if (reinterpret_cast<HWND>(lParam) == ControlHandle(Control::StrengthSlider) &&
                LOWORD(wParam) != TB_ENDTRACK) {
                StrengthChanged();
            }
            return 0;
        case WM_TIMER: OnTimer(wParam); return 0;
        case WM_HOTKEY: OnHotkey(static_cast<int>(wParam)); return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message);
        case WM_SETCURSOR:
            // wParam is the window under the pointer, which can be a child control. TRUE stops
            // further handling, so the hand is not replaced by the default cursor.
            if (LOWORD(lParam) == HTCLIENT && controls_.HasHandPointer(reinterpret_cast<HWND>(wParam))) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) return 0;
            break;
        // No close box, and no key closes it either: the way out is the menu's end of the program.
        case WM_CLOSE: return 0;
        case WM_NCACTIVATE:
            // The caption keeps its active look while the window is enabled.
            if (IsWindowEnabled(Handle())) return DefaultHandling(message, TRUE, lParam);
            break;
        // The default handling still runs after this: on activation it gives the console the
        // focus, and WM_SETFOCUS below hands that on to the remembered control.
        case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); break;
        case WM_SETFOCUS:
            if (lastFocus_ && IsWindow(lastFocus_)) SetFocus(lastFocus_);
            return 0;
        case WM_DPICHANGED: {
            // The result is either the message's own values or, if they fail the checks, the
            // window's current DPI and corner. Halves of 144 and 144 in wParam can pass; 144 and
            // 96 cannot.
            const DpiChange change = TrustedDpiChange(Handle(), wParam, lParam, ConsoleOuterWidth, ConsoleOuterHeight);
            OnDpiChanged(change.dpi, change.rect);
            return 0;
        }
        // The window handle is still valid here, as removing the loop's targets and taking off the
        // menu require. Afterwards no member may keep using the dying window or its controls,
        // hence the detached slider and geometry and the cleared focus.
        case WM_DESTROY:
            links_.loop.RemoveKeyTarget(Handle());
            links_.loop.RemoveDialogTarget(Handle());
            hotkeys_.ReleaseAll();
            // The menu bar stays with its view, which alone destroys it.
            SetMenu(Handle(), nullptr);
            strengthSlider_.Attach(nullptr);
            geometry_.Attach(nullptr);
            controls_.Forget();
            lastFocus_ = nullptr;
            return 0;
        default: break;
    }
    return DefaultHandling(message, wParam, lParam);
}

void ConsoleWindow::OnCommand(int id, int code, HWND control)
{
    // Menu items and accelerators send no control handle; buttons send their own.
    if (!control) {
        RunMenuCommand(id);
        return;
    }
    if (code != BN_CLICKED) return;
    // Ids run in the order of the table, so the distance from the first id is the row: first id
    // plus 2 means FineTuneButtons[2]. A smaller id gives a negative row, which is why both ends
    // are tested before the cast. The step radios below work alike.
    const int button = id - FineTuneButtonIdFirst;
    if (button >= 0 && button < static_cast<int>(FineTuneButtons.size())) {
        ApplyFineTune(links_.overlayGeometry, FineTuneButtons[static_cast<std::size_t>(button)].op,
                      links_.state.pixelStep);
        return;
    }
    const int radio = id - StepRadioIdFirst;
    if (radio >= 0 && radio < static_cast<int>(StepRadios.size())) {
        SelectPixelStep(StepRadios[static_cast<std::size_t>(radio)].step);
    }
}

void ConsoleWindow::RunMenuCommand(int id)
{
    OnMenuCommand(id);
    AfterMenuCommand(id);
}

// Offers the id to one group of commands after another; the first that recognises it ends the
// search, even if it then declines to act. What is left reaches the switch.
void ConsoleWindow::OnMenuCommand(int id)
{
    if (OnPixelAlignCommand(id)) return;
    // A mode that is not a scan mode item goes on to the tests below, where the veil and the CRT
    // dots have commands of their own.
    if (const auto mode = ModeOfCommand(id); mode && IsScanModeItem(*mode)) {
        if (OverlayCarries(*mode)) SelectModeFromConsole(links_.overlayPatterns, *mode);
        return;
    }
    if (id == ModeCommandId(ScanMode::BrightnessVeil)) {
        BrightnessVeilCommand(commands_);
        return;
    }
    if (id == ModeCommandId(ScanMode::CrtDots)) {
        // Asked before following is held, so a refusal leaves everything as it was.
        if (!FullScreenCarriesCrtDots()) return;
        // It covers the screen for a while and puts the overlay back itself.
        if (follow_) follow_->Hold();
        EnterCrtMode(commands_);
        if (follow_) follow_->Release();
        return;
    }
    if (OnPlayingCommand(static_cast<CommandId>(id))) return;
    if (const auto format = FormatOfCommand(id)) {
        links_.screenshots.SaveScreenshot(*format);
        return;
    }
    switch (static_cast<CommandId>(id)) {
        case CommandId::CloseProgram: links_.program.ExitProgram(); break;
        case CommandId::ShowHelp: links_.program.ShowHelp(); break;
        case CommandId::ShowUpdatePage: links_.program.ShowUpdatePage(); break;
        case CommandId::MinimiseConsole: MinimiseConsole(commands_); break;
        case CommandId::FullScreen:
            FullScreenCommand(commands_);
            // Following is told once the command has run, and only if SetPlaying has supplied it.
            if (follow_) follow_->SetOverlayFullScreen(true);
            break;
        case CommandId::Windowed:
            WindowedCommand(commands_);
            if (follow_) follow_->SetOverlayFullScreen(false);
            break;
        case CommandId::OpenScreenshotFolder: links_.screenshots.OpenScreenshotFolder(); break;
        case CommandId::ClearScreenshotCount: links_.screenshots.ClearScreenshotCount(); break;
        default:
            // The format hint is grayed and does nothing; IDOK and IDCANCEL from the keyboard do nothing.
            break;
    }
}

bool ConsoleWindow::OverlayCarries(ScanMode mode)
{
    // Frameless once locked: the outer size is the client size.
    const auto width = static_cast<int>(links_.overlayGeometry.GetWidth());
    const auto height = static_cast<int>(links_.overlayGeometry.GetHeight());
    if (win::WindowShapeCarries(mode, width, height)) return true;
    ShowMessage(PatternBeyondWine);
    return false;
}

bool ConsoleWindow::FullScreenCarriesCrtDots()
{
    // The dots cover the overlay's monitor.
    const ScreenMetrics& screen = links_.overlayPatterns.screen;
    if (win::WindowShapeCarries(ScanMode::CrtDots, screen.ScreenWidth(), screen.ScreenHeight())) return true;
    ShowMessage(CrtModeBeyondWine);
    return false;
}

// True means the id belongs here, even when nothing happens because SetPlaying has not been
// called; the caller then stops looking.
bool ConsoleWindow::OnPlayingCommand(CommandId id)
{
    switch (id) {
        case CommandId::FollowGame:
            if (follow_) follow_->Toggle();
            return true;
        case CommandId::StrengthUp: StepStrength(+1); return true;
        case CommandId::StrengthDown: StepStrength(-1); return true;
        // These enter RunMenuCommand a second time with the id of the mode chosen, so it is the
        // inner call that sees a mode and redraws the alignment.
        case CommandId::NextScanMode:
        case CommandId::PreviousScanMode:
            // As the mode's own menu item: the same checks, and drawn on the grid while alignment is on.
            RunMenuCommand(ModeCommandId(ScanModeAfterKey(links_.checks, id == CommandId::NextScanMode ? +1 : -1)));
            return true;
        case CommandId::TogglePattern:
            // The mark comes from the toggle's own answer, with no second flag kept here.
            if (visibility_) SetItemChecked(CommandId::TogglePattern, visibility_->TogglePatternHidden());
            return true;
        case CommandId::QuickScreenshotPng: links_.screenshots.SaveScreenshot(ImageFormat::Png); return true;
        case CommandId::BringConsoleBack: BringBack(); return true;
        default: return false;
    }
}

void ConsoleWindow::OnHotkey(int id)
{
    // A box or dialog of the program is open: it has the user's attention, only the way back to the console works.
    if (!IsWindowEnabled(Handle()) && id != Id(CommandId::BringConsoleBack)) return;
    // An unknown id, or one whose key was refused at registration, is dropped.
    if (hotkeys_.Holds(id)) RunMenuCommand(id);
}

void ConsoleWindow::StepStrength(int direction)
{
    // Written first, because StrengthChanged reads the new strength from the slider. The limits go
    // along so that the step can respect the slider's range.
    strengthSlider_.Write(
        StrengthAfterKey(strengthSlider_.Read(), direction, StrengthTrackbar::Min, StrengthTrackbar::Max));
    StrengthChanged();
}

// Keeps plain pointers without owning them, so both objects must live as long as the console can
// still handle commands.
void ConsoleWindow::SetPlaying(GameFollow& follow, PatternVisibility& visibility)
{
    follow_ = &follow;
    visibility_ = &visibility;
}

void ConsoleWindow::ShowFollowItem(bool checked, bool enabled)
{
    // Mark and enabled state both go into the model before the single rebuild.
    menu_.SetItemChecked(Id(CommandId::FollowGame), checked);
    menu_.SetItemEnabled(Id(CommandId::FollowGame), enabled);
    RebuildMenuBar();
}

void ConsoleWindow::BringBack()
{
    if (!Handle()) return;
    // Show alone would leave a minimised window minimised, as it changes neither size nor place.
    if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
    Show();
}

void ConsoleWindow::SetConsoleShown(bool shown)
{
    ShowWindow(Handle(), shown ? SW_SHOW : SW_HIDE);
}

// OnHotkey reads the disabled state as a sign that a box or dialog is open, and then lets only the
// key that brings the console back through.
void ConsoleWindow::SetConsoleEnabled(bool enabled)
{
    EnableWindow(Handle(), enabled ? TRUE : FALSE);
}

void ConsoleWindow::ShowMessage(const MessageText& message)
{
    win::ShowMessage(message);
}

void ConsoleWindow::OnTimer(UINT_PTR id)
{
    if (win::ConsoleWindowTimers::FromEventId(id) == ConsoleTimer::Strength) {
        ConsoleStrengthTick(links_.state, *timers_, strengthSlider_, links_.overlayAlpha);
    }
}

// The window takes its new size before the controls are laid out and given their font. The
// rectangle holds edges, so left 100 and right 900 make a width of 800. A DPI of zero or less
// becomes LayoutDpi.
void ConsoleWindow::OnDpiChanged(int dpi, const RECT& suggested)
{
    dpi_ = dpi > 0 ? dpi : LayoutDpi;
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    controls_.LayOut(dpi_);
    controls_.ApplyFont(dpi_);
}

// The message for losing activation comes while the focus is still inside the console. A focus on
// the console itself or outside it is not remembered, which leaves the earlier control in place.
void ConsoleWindow::OnActivate(bool active)
{
    if (active) return;
    const HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
}

// Labels and the readout blend into the window: the text background and the returned brush must be
// the same colour, or a box would show behind the letters. The brush belongs to the system and
// must not be deleted.
LRESULT ConsoleWindow::OnControlColour(HDC dc, HWND control, UINT message)
{
    const bool readout = control == ControlHandle(Control::StrengthReadout);
    if ((message == WM_CTLCOLORSTATIC && controls_.IsLabel(control)) || (message == WM_CTLCOLOREDIT && readout)) {
        SetTextColor(dc, TextColour);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return DefaultHandling(message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

bool ConsoleWindow::OnPixelAlignCommand(int id)
{
    switch (static_cast<CommandId>(id)) {
        case CommandId::AutoAlignPixels: AutoAlignCommand(alignment_); return true;
        case CommandId::AlignToResolution: AskSourceResolution(); return true;
        case CommandId::CancelPixelAlignment: CancelAlignmentCommand(alignment_); return true;
        default: return false;
    }
}

// A new mode keeps alignment on: drawn on the grid right after the command drew it at its rhythm.
void ConsoleWindow::AfterMenuCommand(int id)
{
    // This also follows a mode command that was refused, since RunMenuCommand does not pass on
    // whether it took effect.
    if (ModeOfCommand(id)) vornelle::RedrawAligned(alignment_);
}

// The alignment is done inside the first callback, which returns its outcome to the dialog; that
// is why the dialog's own result can be dropped.
void ConsoleWindow::AskSourceResolution()
{
    (void)AskSourceSize(
        Handle(), lastSourceSize_,
        [this](SourceSize size) { return AlignToResolution(alignment_, size.width, size.height); },
        [this](const MessageText& message) { ShowMessage(message); });
}

void ConsoleWindow::RedrawAligned()
{
    // The namespace is needed because this member hides the free function of the same name.
    vornelle::RedrawAligned(alignment_);
}

}  // namespace vornelle::console
