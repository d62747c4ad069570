#include "console/console_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/dpi.h"
#include "core/geometry.h"
#include "core/image_check.h"
#include "core/strength.h"
#include "win/message_box.h"
#include "win/system_library.h"
#include "win/text.h"

namespace vornelle::console {
namespace {

// No WS_CLIPCHILDREN: the group boxes leave their inside to the window's own background.
constexpr DWORD ConsoleStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD ConsoleExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr DWORD ChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr COLORREF TextColour = RGB(0, 0, 0);

struct ControlClass {
    const wchar_t* className;
    DWORD style;
    DWORD extendedStyle;
};

ControlClass ClassOf(ControlKind kind)
{
    switch (kind) {
        case ControlKind::Slider:
            return {TRACKBAR_CLASSW, TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | TBS_ENABLESELRANGE, WS_EX_STATICEDGE};
        case ControlKind::Label: return {WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0};
        case ControlKind::Readout: return {WC_EDITW, ES_CENTER | ES_AUTOHSCROLL, 0};
        // The radio buttons' box passes their tab stops on to the console's keyboard navigation.
        case ControlKind::GroupBox: return {WC_BUTTONW, BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
        case ControlKind::PushButton: return {WC_BUTTONW, BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP, 0};
        case ControlKind::RadioButton: return {WC_BUTTONW, BS_AUTORADIOBUTTON | BS_VCENTER | WS_TABSTOP, 0};
    }
    return {WC_STATICW, 0, 0};
}

// A group box keeps the notifications of the controls inside it; the console handles them.
LRESULT CALLBACK ForwardToConsole(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR console) noexcept
{
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT: return SendMessageW(reinterpret_cast<HWND>(console), message, wParam, lParam);
        case WM_NCDESTROY: win::RemoveWindowSubclass(box, &ForwardToConsole, id); break;
        default: break;
    }
    return win::DefSubclassProc(box, message, wParam, lParam);
}

HWND CreateControl(ControlKind kind, std::string_view text, HWND parent, const LayoutRect& place, int id)
{
    const ControlClass type = ClassOf(kind);
    return CreateWindowExW(type.extendedStyle, type.className, win::Widen(text).c_str(), ChildStyle | type.style,
                           place.x, place.y, place.width, place.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void MoveControl(HWND control, const LayoutRect& place)
{
    MoveWindow(control, place.x, place.y, place.width, place.height, TRUE);
}

void SetNumber(HWND control, int value)
{
    SetWindowTextW(control, std::to_wstring(value).c_str());
}

win::UniqueFont DefaultGuiFontFor(int dpi)
{
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font)) return {};
    // The stock font is made for the system DPI; the console may stand on a monitor of another.
    font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
    return win::UniqueFont(CreateFontIndirectW(&font));
}

struct OtherWindow {
    HWND window;
    bool wasEnabled;
};

struct OtherWindows {
    HWND except;
    std::vector<OtherWindow> found;
};

BOOL CALLBACK CollectOtherWindow(HWND window, LPARAM context) noexcept
{
    auto& others = *reinterpret_cast<OtherWindows*>(context);
    // Hidden windows such as the input method's take no input anyway and must keep working.
    if (window != others.except && IsWindowVisible(window)) {
        others.found.push_back({window, IsWindowEnabled(window) != FALSE});
    }
    return TRUE;
}

}  // namespace

int TrackbarPosition::Read() const
{
    return trackbar_ ? static_cast<int>(SendMessageW(trackbar_, TBM_GETPOS, 0, 0)) : 0;
}

void TrackbarPosition::Write(int value)
{
    if (trackbar_) SendMessageW(trackbar_, TBM_SETPOS, TRUE, value);
}

ConsoleWindow::ConsoleWindow(const ConsoleLinks& links)
    : links_(links), commands_{links_.overlayPatterns, links_.overlayGeometry, geometry_, *this}
{
}

ConsoleWindow::~ConsoleWindow()
{
    // Destroyed here, while the members that WM_DESTROY tidies up still exist.
    if (Handle()) DestroyWindow(Handle());
}

bool ConsoleWindow::Create()
{
    if (Handle()) return true;
    (void)win::InitCommonControls(ICC_BAR_CLASSES | ICC_STANDARD_CLASSES);
    if (!RegisterClassOnce(ClassName, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, nullptr)) return false;

    const win::Win32ScreenMetrics screen;
    Point origin = CentredOrigin(screen.ScreenWidth(), screen.ScreenHeight(), ConsoleOuterWidth, ConsoleOuterHeight);
    if (!CreateWindowFor(ConsoleExtendedStyle, ClassName, win::Widen(ConsoleCaption).c_str(), ConsoleStyle, origin.x,
                         origin.y, ConsoleOuterWidth, ConsoleOuterHeight, nullptr, nullptr)) {
        return false;
    }
    // The monitor it landed on decides its size in pixels.
    dpi_ = WindowDpi(Handle());
    const int width = ScaleForDpi(ConsoleOuterWidth, dpi_);
    const int height = ScaleForDpi(ConsoleOuterHeight, dpi_);
    origin = CentredOrigin(screen.ScreenWidth(), screen.ScreenHeight(), width, height);
    SetWindowPos(Handle(), nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    geometry_.Attach(Handle());
    timers_.emplace(Handle());
    ShowModeMarks();
    links_.loop.AddKeyTarget(Handle(), menuBar_.Accelerators());
    links_.loop.AddDialogTarget(Handle());
    if (!CreateControls()) {
        DestroyWindow(Handle());
        return false;
    }
    ConsoleCreated();
    return true;
}

bool ConsoleWindow::CreateControls()
{
    for (std::size_t row = 0; row < ConsoleControls.size(); ++row) {
        const ControlDef& def = ConsoleControls[row];
        const HWND control = CreateControl(def.kind, def.text, ParentOf(def.parent), ScaleForDpi(def.place, dpi_),
                                           ControlIdFirst + static_cast<int>(row));
        if (!control) return false;
        controls_[row] = control;
        if (def.kind == ControlKind::GroupBox) {
            win::SetWindowSubclass(control, &ForwardToConsole, 0, reinterpret_cast<DWORD_PTR>(Handle()));
        }
    }
    for (std::size_t row = 0; row < FineTuneButtons.size(); ++row) {
        const FineTuneButtonDef& def = FineTuneButtons[row];
        fineTuneButtons_[row] =
            CreateControl(ControlKind::PushButton, FineTuneRowOf(def.op).caption, Handle(),
                          ScaleForDpi(PlaceOf(def), dpi_), FineTuneButtonIdFirst + static_cast<int>(row));
        if (!fineTuneButtons_[row]) return false;
    }
    for (std::size_t row = 0; row < StepRadios.size(); ++row) {
        const StepRadioDef& def = StepRadios[row];
        stepRadios_[row] = CreateControl(ControlKind::RadioButton, def.caption, ControlHandle(StepRadioParent),
                                         ScaleForDpi(PlaceOf(def), dpi_), StepRadioIdFirst + static_cast<int>(row));
        if (!stepRadios_[row]) return false;
    }
    SetWindowLongPtrW(stepRadios_.front(), GWL_STYLE, GetWindowLongPtrW(stepRadios_.front(), GWL_STYLE) | WS_GROUP);
    SendMessageW(stepRadios_.front(), BM_SETCHECK, BST_CHECKED, 0);

    // The group boxes lie beneath the buttons they frame.
    for (const ControlDef& def : ConsoleControls) {
        if (def.kind != ControlKind::GroupBox) continue;
        SetWindowPos(ControlHandle(def.control), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    const HWND slider = ControlHandle(Control::StrengthSlider);
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, StrengthMin);
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, StrengthMax);
    SendMessageW(slider, TBM_SETTICFREQ, StrengthTickEvery, 0);
    SendMessageW(slider, TBM_SETPAGESIZE, 0, StrengthPageStep);
    SendMessageW(slider, TBM_SETLINESIZE, 0, StrengthLineStep);
    strengthSlider_.Attach(slider);
    strengthSlider_.Write(StrengthLayoutPosition);
    SetSelectionLength(0);
    // No limit: the readout takes whatever is typed, and nothing reads it.
    SendMessageW(ControlHandle(Control::StrengthReadout), EM_SETLIMITTEXT, 0, 0);
    lastFocus_ = slider;
    ApplyFont();
    return true;
}

HWND ConsoleWindow::ParentOf(Control parent) const
{
    return parent == InWindow ? Handle() : ControlHandle(parent);
}

void ConsoleWindow::LayOut()
{
    for (const ControlDef& def : ConsoleControls) {
        MoveControl(ControlHandle(def.control), ScaleForDpi(def.place, dpi_));
    }
    for (std::size_t row = 0; row < FineTuneButtons.size(); ++row) {
        MoveControl(fineTuneButtons_[row], ScaleForDpi(PlaceOf(FineTuneButtons[row]), dpi_));
    }
    for (std::size_t row = 0; row < StepRadios.size(); ++row) {
        MoveControl(stepRadios_[row], ScaleForDpi(PlaceOf(StepRadios[row]), dpi_));
    }
}

void ConsoleWindow::ApplyFont()
{
    win::UniqueFont font = DefaultGuiFontFor(dpi_);
    const HFONT chosen = font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const auto set = [chosen](HWND control) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    };
    for (const HWND control : controls_) {
        set(control);
    }
    for (const HWND control : fineTuneButtons_) {
        set(control);
    }
    for (const HWND control : stepRadios_) {
        set(control);
    }
    // The old font goes only once no control uses it.
    font_ = std::move(font);
}

void ConsoleWindow::ConsoleCreated()
{
    SetSelectionLength(StrengthLayoutPosition);
    SetReadout(strengthSlider_.Read());
    links_.state.pixelStep = 1;
    links_.counter.LoadScreenshotCounter();
    timers_->SetTimerPeriod(TimerId::ConsoleStrength, TimerPeriodMs);
    links_.state.consoleStrengthInitDone = 0;
    links_.counter.EnsureScreenshotFolder();
    SetNumber(ControlHandle(Control::StepLabel), links_.state.pixelStep);
}

void ConsoleWindow::Show()
{
    if (!Handle()) return;
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(Handle());
    SetActiveWindow(Handle());
    SetFocus(lastFocus_);
}

void ConsoleWindow::StrengthChanged()
{
    links_.overlayAlpha.ApplyOverlayAlpha(strengthSlider_.Read());
    SetSelectionLength(strengthSlider_.Read());
    SetReadout(strengthSlider_.Read());
}

void ConsoleWindow::SelectPixelStep(int step)
{
    links_.state.pixelStep = step;
    SetNumber(ControlHandle(Control::StepLabel), step);
}

void ConsoleWindow::SetSelectionLength(int length)
{
    const HWND slider = ControlHandle(Control::StrengthSlider);
    const int start = StrengthMin;
    const int end = std::clamp(start + length, StrengthMin, StrengthMax);
    SendMessageW(slider, TBM_SETSELSTART, FALSE, start);
    SendMessageW(slider, TBM_SETSELEND, FALSE, end);
    InvalidateRect(slider, nullptr, TRUE);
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

void ConsoleWindow::RebuildMenuBar()
{
    if (Handle()) menuBar_.Apply(Handle(), menu_);
}

bool ConsoleWindow::IsLabel(HWND control) const
{
    for (const ControlDef& def : ConsoleControls) {
        if (def.kind == ControlKind::Label && ControlHandle(def.control) == control) return true;
    }
    return false;
}

bool ConsoleWindow::HasHandPointer(HWND control) const
{
    if (!control) return false;
    for (const ControlDef& def : ConsoleControls) {
        if (def.handPointer && ControlHandle(def.control) == control) return true;
    }
    return std::ranges::find(fineTuneButtons_, control) != fineTuneButtons_.end() ||
           std::ranges::find(stepRadios_, control) != stepRadios_.end();
}

LRESULT ConsoleWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept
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
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message);
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && HasHandPointer(reinterpret_cast<HWND>(wParam))) {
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
        case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); break;
        case WM_SETFOCUS:
            if (lastFocus_ && IsWindow(lastFocus_)) SetFocus(lastFocus_);
            return 0;
        case WM_DPICHANGED: {
            const DpiChange change =
                TrustedDpiChange(Handle(), wParam, lParam, ConsoleOuterWidth, ConsoleOuterHeight);
            OnDpiChanged(change.dpi, change.rect);
            return 0;
        }
        case WM_DESTROY:
            links_.loop.RemoveKeyTarget(Handle());
            links_.loop.RemoveDialogTarget(Handle());
            // The menu bar stays with its view, which alone destroys it.
            SetMenu(Handle(), nullptr);
            strengthSlider_.Attach(nullptr);
            geometry_.Attach(nullptr);
            controls_ = {};
            fineTuneButtons_ = {};
            stepRadios_ = {};
            lastFocus_ = nullptr;
            return 0;
        default: break;
    }
    return DefaultHandling(message, wParam, lParam);
}

void ConsoleWindow::OnCommand(int id, int code, HWND control)
{
    if (!control) {
        OnMenuCommand(id);
        return;
    }
    if (code != BN_CLICKED) return;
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

void ConsoleWindow::OnMenuCommand(int id)
{
    if (const auto mode = ModeOfCommand(id); mode && IsScanModeItem(*mode)) {
        SelectModeFromConsole(links_.overlayPatterns, *mode);
        return;
    }
    if (id == ModeCommandId(ScanMode::BrightnessVeil)) {
        BrightnessVeilCommand(commands_);
        return;
    }
    if (id == ModeCommandId(ScanMode::CrtDots)) {
        EnterCrtMode(commands_);
        return;
    }
    switch (static_cast<CommandId>(id)) {
        case CommandId::CloseProgram: links_.program.ExitProgram(); break;
        case CommandId::ShowHelp: links_.program.ShowHelp(); break;
        case CommandId::ShowUpdatePage: links_.program.ShowUpdatePage(); break;
        case CommandId::MinimiseConsole: MinimiseConsole(commands_); break;
        case CommandId::FullScreen: FullScreenCommand(commands_); break;
        case CommandId::Windowed: WindowedCommand(commands_); break;
        case CommandId::OpenScreenshotFolder: links_.program.OpenScreenshotFolder(); break;
        case CommandId::ScreenshotBmp: links_.program.SaveScreenshot(static_cast<int>(ImageFormat::Bmp)); break;
        case CommandId::ScreenshotJpeg: links_.program.SaveScreenshot(static_cast<int>(ImageFormat::Jpeg)); break;
        case CommandId::ScreenshotGif: links_.program.SaveScreenshot(static_cast<int>(ImageFormat::Gif)); break;
        case CommandId::ScreenshotPng: links_.program.SaveScreenshot(static_cast<int>(ImageFormat::Png)); break;
        case CommandId::ClearScreenshotCount: links_.program.ClearScreenshotCount(); break;
        default:
            // The format hint is grayed and does nothing; IDOK and IDCANCEL from the keyboard do nothing.
            break;
    }
}

void ConsoleWindow::SetConsoleShown(bool shown) { ShowWindow(Handle(), shown ? SW_SHOW : SW_HIDE); }

void ConsoleWindow::SetConsoleEnabled(bool enabled) { EnableWindow(Handle(), enabled ? TRUE : FALSE); }

void ConsoleWindow::ShowMessage(const MessageText& message) { win::ShowMessage(message); }

void ConsoleWindow::OnTimer(UINT_PTR id)
{
    if (win::WindowTimers::FromEventId(id) == TimerId::ConsoleStrength) {
        ConsoleStrengthTick(links_.state, *timers_, strengthSlider_, links_.overlayAlpha);
    }
}

void ConsoleWindow::OnDpiChanged(int dpi, const RECT& suggested)
{
    dpi_ = dpi > 0 ? dpi : LayoutDpi;
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    ApplyFont();
}

void ConsoleWindow::OnActivate(bool active)
{
    if (active) return;
    const HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
}

LRESULT ConsoleWindow::OnControlColour(HDC dc, HWND control, UINT message)
{
    const bool readout = control == ControlHandle(Control::StrengthReadout);
    if ((message == WM_CTLCOLORSTATIC && IsLabel(control)) || (message == WM_CTLCOLOREDIT && readout)) {
        SetTextColor(dc, TextColour);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return DefaultHandling(message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

void RunModal(ConsoleWindow& console, win::MessageLoop& loop)
{
    if (!console.IsOpen()) return;
    console.Show();

    OtherWindows others{console.Handle(), {}};
    EnumThreadWindows(GetCurrentThreadId(), &CollectOtherWindow, reinterpret_cast<LPARAM>(&others));
    for (const OtherWindow& other : others.found)
        EnableWindow(other.window, FALSE);

    loop.RunUntil([&console] { return !console.IsOpen(); });

    for (const OtherWindow& other : others.found) {
        if (other.wasEnabled && IsWindow(other.window)) EnableWindow(other.window, TRUE);
    }
}

}  // namespace vornelle::console
