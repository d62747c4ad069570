#include "overlay/overlay_window.h"

#include <windowsx.h>

#include <utility>

#include "overlay/screen_under_overlay.h"
#include "win/failure_note.h"
#include "win/message_box.h"
#include "win/text.h"
#include "win/wine_shape.h"

namespace vornelle::overlay {
namespace {

constexpr DWORD SizableFrame = WS_THICKFRAME | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr LONG_PTR FrameBits = WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_THICKFRAME;
constexpr LONG_PTR FrameExtendedBits = WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;

constexpr COLORREF KeyColour = RGB(0, 255, 0);
static_assert(KeyColour == ColorKey);
static_assert(ClickThroughStyle == WS_EX_TRANSPARENT && TopMostStyle == WS_EX_TOPMOST &&
              NoTaskbarButtonStyle == WS_EX_TOOLWINDOW && LayeredStyle == WS_EX_LAYERED);

}  // namespace

OverlayWindow::OverlayWindow(ProgramState& state, ModeChecks& checks, win::MessageLoop& loop, ProgramCommands& program,
                             ModeMarksView& marks, OverlayResources resources)
    : state_(state),
      checks_(checks),
      loop_(loop),
      program_(program),
      resources_(resources),
      patterns_{state, checks, canvas_, screen_, *this, marks},
      commands_{patterns_, geometry_, timers_, *this}
{
}

OverlayWindow::~OverlayWindow()
{
    // Destroyed here, while the members that WM_DESTROY tidies up still exist.
    Destroy();
}

bool OverlayWindow::Create()
{
    keyBrush_.reset(CreateSolidBrush(KeyColour));
    const HICON icon =
        resources_.icon ? LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resources_.icon)) : nullptr;
    if (!RegisterClassOnce(ClassName, keyBrush_.get(), nullptr, icon)) return false;
    if (resources_.sampleScreen) sampleScreen_ = win::DecodePng(win::ResourceBytes(resources_.sampleScreen));

    const win::Win32ScreenMetrics primary;
    const Point origin = CentredOnScreen(primary, InitialOverlayWidth, InitialOverlayHeight);
    if (!CreateWindowFor(WS_EX_TOPMOST, ClassName, L"Vornelle(正式版)", SizableFrame, origin.x, origin.y,
                         InitialOverlayWidth, InitialOverlayHeight, nullptr, nullptr)) {
        return false;
    }
    geometry_.Attach(Handle());
    geometry_.CentreOn(&screen_);
    monitors_.Attach(Handle());
    timers_.Attach(Handle());
    pointer_.Attach(Handle());
    attachTarget_.SetOwnWindow(reinterpret_cast<WindowId>(Handle()));
    RebuildMenuBar();
    loop_.AddKeyTarget(Handle(), menuBar_.Accelerators());
    OverlayCreated();
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    return true;
}

void OverlayWindow::OverlayCreated()
{
    timers_.SetTimerPeriod(OverlayTimer::DefaultMode, TimerPeriodMs);
    timers_.SetTimerPeriod(OverlayTimer::Attach, TimerPeriodMs);
    timers_.SetTimerPeriod(OverlayTimer::AlphaSettle, TimerPeriodMs);
    alphaSlider_.Write(OpaqueAlpha);
    // The canvas is sized to the screen, and keeps that size while the overlay stays on its monitor.
    // Without an image the window still works; it just shows no pattern.
    canvasMonitor_ = screen_.Monitor();
    if (!canvas_.Create(Handle(), screen_.ScreenWidth(), screen_.ScreenHeight()))
        win::NoteFailure(L"the pattern canvas");
    canvas_.SetOccluder(SplashRect());
    state_.patternApplied = 0;
    state_.overlayState = OverlayState::Fresh;
    SetExtendedStyle(ExtendedStyle() | WS_EX_LAYERED);
    ApplyOverlayAlpha(alphaSlider_.Read());
}

void OverlayWindow::ApplyOverlayAlpha(int alpha)
{
    SetLayeredWindowAttributes(Handle(), KeyColour, static_cast<BYTE>(std::clamp(alpha, 0, 255)),
                               LWA_COLORKEY | LWA_ALPHA);
}

void OverlayWindow::SetFrame(Frame frame)
{
    LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
    style = frame == Frame::None ? (style & ~FrameBits) : (style | SizableFrame);
    SetWindowLongPtrW(Handle(), GWL_STYLE, style);
    SetExtendedStyle(ExtendedStyle() & ~FrameExtendedBits);
    // The outer rectangle stays; the client area grows or shrinks.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void OverlayWindow::SetMenuShown(OverlayMenu menu, bool shown)
{
    menu_.SetMenuShown(MenuIndex(menu), shown);
    RebuildMenuBar();
}

void OverlayWindow::HideSplash()
{
    // Once hidden, the sample picture never shows again.
    if (!splashShown_) return;
    splashShown_ = false;
    sampleScreen_ = {};
    canvas_.SetOccluder(std::nullopt);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void OverlayWindow::AddExtendedStyle(std::uint32_t bits)
{
    SetExtendedStyle(ExtendedStyle() | bits);
    // The top-most bit takes effect only through the stacking order; a style write alone may lose it.
    if (bits & WS_EX_TOPMOST) {
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void OverlayWindow::ShowMessage(const MessageText& message)
{
    win::ShowMessage(message);
}

void OverlayWindow::OpenConsole()
{
    program_.OpenConsole();
}

LONG_PTR OverlayWindow::ExtendedStyle() const
{
    return GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
}

void OverlayWindow::SetExtendedStyle(LONG_PTR style)
{
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, style);
}

void OverlayWindow::ShowModeMarks()
{
    ShowModeChecks(menu_, checks_.overlay);
    RebuildMenuBar();
}

void OverlayWindow::RebuildMenuBar()
{
    menuBar_.Apply(Handle(), menu_);
    // The client area may have grown by the menu bar's height; its old bits moved with it.
    InvalidateRect(Handle(), nullptr, FALSE);
}

RECT OverlayWindow::SplashRect() const
{
    return RECT{SplashLeft, SplashTop, SplashLeft + SplashWidth, SplashTop + SplashHeight};
}

LRESULT OverlayWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: OnPaint(); return 0;
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(Handle(), &client);
            PaintContent(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_TIMER: OnTimer(wParam); return 0;
        case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
        case WM_LBUTTONDOWN: OnLeftButtonDown(lParam); return 0;
        case WM_KEYDOWN:
            // Wine lets a disabled window be activated and focused; the console's modality must hold there too.
            if (wParam == VK_ESCAPE && IsWindowEnabled(Handle())) {
                SendMessageW(Handle(), WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_NCACTIVATE:
            // The caption keeps its active look while the window is enabled.
            if (IsWindowEnabled(Handle())) return DefaultHandling(message, TRUE, lParam);
            break;
        case WM_GETMINMAXINFO: OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
        case WM_ACTIVATE: OnActivate(wParam); break;
        case HandOffActivationMessage: HandActivationToModalWindow(); return 0;
        case ShapeLimitNoticeMessage: ShowShapeLimitNotice(); return 0;
        case WM_WINDOWPOSCHANGING: OnWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
        case WM_WINDOWPOSCHANGED: {
            CanvasFollowsMonitor();
            OnWindowPosChanged();
            const LRESULT result = DefaultHandling(message, wParam, lParam);
            if (sizingByFrame_ && !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE)) PaintWholeAtOnce();
            return result;
        }
        case WM_ENTERSIZEMOVE: sizingByFrame_ = true; break;
        case WM_EXITSIZEMOVE: sizingByFrame_ = false; break;
        case WM_DESTROY:
            loop_.RemoveKeyTarget(Handle());
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefaultHandling(message, wParam, lParam);
}

void OverlayWindow::OnPaint()
{
    win::WaitUntilScreenHasWindowPixels(Handle());
    win::PaintScope paint(Handle());
    PaintContent(paint.dc(), paint.area());
}

void OverlayWindow::PaintContent(HDC dc, const RECT& area) const
{
    // Beyond the canvas the window shows its own background, the key colour.
    FillRect(dc, &area, keyBrush_.get());
    canvas_.PaintTo(dc, area);
    if (!splashShown_) return;
    const RECT splash = SplashRect();
    FillRect(dc, &splash, keyBrush_.get());
    if (!sampleScreen_.bitmap) return;
    win::UniqueDc source(CreateCompatibleDC(dc));
    win::SelectScope select(source.get(), sampleScreen_.bitmap.get());
    BitBlt(dc, SplashLeft, SplashTop, sampleScreen_.width, sampleScreen_.height, source.get(), 0, 0, SRCCOPY);
}

void OverlayWindow::OnTimer(UINT_PTR id)
{
    switch (win::OverlayWindowTimers::FromEventId(id)) {
        case OverlayTimer::DefaultMode: DefaultModeTick(patterns_, geometry_, timers_); break;
        case OverlayTimer::Attach: {
            RECT before{};
            GetWindowRect(Handle(), &before);
            AttachTick(state_, geometry_, attachTarget_);
            RECT after{};
            GetWindowRect(Handle(), &after);
            if (after.right - after.left != before.right - before.left ||
                after.bottom - after.top != before.bottom - before.top) {
                PaintWholeAtOnce();
            }
            if (tickListener_) tickListener_();
            break;
        }
        case OverlayTimer::AlphaSettle: AlphaSettleTick(state_, timers_, alphaSlider_, *this); break;
    }
}

void OverlayWindow::OnCommand(int id)
{
    if (const auto mode = ModeOfCommand(id); mode && IsScanModeItem(*mode)) {
        if (WindowCarries(*mode)) SelectModeFromOverlay(patterns_, *mode);
        return;
    }
    switch (static_cast<CommandId>(id)) {
        case CommandId::SmartAttach:
            attachTarget_.Forget();
            SmartAttach(commands_);
            break;
        case CommandId::LockCurrentWindow:
            attachTarget_.Forget();
            LockCurrentWindow(commands_);
            break;
        case CommandId::LockFromAttach: LockFromAttach(commands_); break;
        case CommandId::ReturnFromAttach: ReturnFromAttach(commands_); break;
        case CommandId::ExitProgram: program_.ExitProgram(); break;
        case CommandId::ShowHelp: program_.ShowHelp(); break;
        case CommandId::ShowUpdatePage: program_.ShowUpdatePage(); break;
        default: break;
    }
}

bool OverlayWindow::WindowCarries(ScanMode mode) const
{
    RECT client{};
    GetClientRect(Handle(), &client);
    if (win::WindowShapeCarries(mode, client.right, client.bottom)) return true;
    win::ShowMessage(PatternBeyondWine);
    return false;
}

void OverlayWindow::OnLeftButtonDown(LPARAM lParam)
{
    // A press on any drawn pixel moves the window as a press on the caption does.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(Handle(), &point);
    ReleaseCapture();
    SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void OverlayWindow::OnActivate(WPARAM wParam)
{
    // Disabled, the overlay waits for a modal window (the console, or a box or dialog over it): that one takes
    // the activation, as the window under a dialog hands it to the dialog.
    if (LOWORD(wParam) != WA_INACTIVE && !IsWindowEnabled(Handle())) {
        PostMessageW(Handle(), HandOffActivationMessage, 0, 0);
    }
}

namespace {

struct ModalWindowSearch {
    HWND except;
    HWND found;
};

BOOL CALLBACK FindModalWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<ModalWindowSearch*>(context);
    // Captioned windows only, which leaves out tooltips; a minimised console stays so, the user put it away.
    const bool captioned = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    if (window == search.except || !captioned || !IsWindowVisible(window) || !IsWindowEnabled(window) ||
        IsIconic(window)) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

}  // namespace

void OverlayWindow::HandActivationToModalWindow() const
{
    if (IsWindowEnabled(Handle()) || GetActiveWindow() != Handle()) return;
    ModalWindowSearch search{Handle(), nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindModalWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) SetForegroundWindow(search.found);
}

// The default handling asks WM_GETMINMAXINFO for the limits, and the system works those out from
// monitor queries first: four times a tick while attaching. The limits are ours and fixed.
void OverlayWindow::OnWindowPosChanging(WINDOWPOS& position)
{
    if (position.flags & SWP_NOSIZE) return;
    position.cx = std::clamp(position.cx, 0, SizeLimit);
    position.cy = std::clamp(position.cy, 0, SizeLimit);
    // Under Wine a pattern grown beyond what its X11 driver carries would end the program: the size stays.
    if (SizeExceedsShapeLimit(position.cx, position.cy)) {
        position.flags |= SWP_NOSIZE;
        // While attaching, the overlay simply keeps its size: a box at every tick would trap the user.
        if (state_.attachTracking != 1 && !std::exchange(shapeLimitNoticePending_, true))
            PostMessageW(Handle(), ShapeLimitNoticeMessage, 0, 0);
    }
}

bool OverlayWindow::SizeExceedsShapeLimit(int width, int height) const
{
    if (!win::ShapeLimitApplies()) return false;
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(Handle(), &outer) || !GetClientRect(Handle(), &client)) return false;
    // Fewer rows and columns never add holes.
    const int clientWidth = width - (outer.right - outer.left - client.right);
    const int clientHeight = height - (outer.bottom - outer.top - client.bottom);
    if (clientWidth <= client.right && clientHeight <= client.bottom) return false;
    return canvas_.ShapeRectangles(clientWidth, clientHeight) > win::WineShapeRectangleLimit;
}

void OverlayWindow::ShowShapeLimitNotice()
{
    win::ShowMessage(WindowSizeBeyondWine);
    shapeLimitNoticePending_ = false;
}

// Dragged or attached onto another monitor, the overlay gets a canvas of that monitor's size with
// its pattern drawn again, so that the pattern reaches the far edges of a larger monitor. On the
// monitor it was made for the canvas keeps its size, also when that monitor's size changes.
void OverlayWindow::CanvasFollowsMonitor()
{
    if (canvasMonitor_ < 0) return;
    const int monitor = screen_.Monitor();
    if (monitor == canvasMonitor_ || monitor < 0) return;
    canvasMonitor_ = monitor;
    const WindowRect area = screen_.Area();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width == canvas_.Width() && height == canvas_.Height()) return;
    if (!canvas_.Create(Handle(), width, height)) {
        win::NoteFailure(L"the pattern canvas for another monitor");
        return;
    }
    InvalidateRect(Handle(), nullptr, FALSE);
    RedrawRenderedPattern(patterns_);
}

void OverlayWindow::OnGetMinMaxInfo(MINMAXINFO& info) const
{
    // Geometry commands may make the window as small as nothing or far larger than the screen.
    info.ptMinTrackSize = POINT{0, 0};
    info.ptMaxTrackSize = POINT{SizeLimit, SizeLimit};
}

std::optional<ScreenRead> OverlayWindow::ReadUnderOverlay()
{
    const bool uncovered = std::exchange(uncovered_, false);
    return ReadBeneath(Handle(), canvas_, loop_, uncovered);
}

WindowRect OverlayWindow::ClientRectOnScreen() const
{
    return overlay::ClientRectOnScreen(Handle());
}

// A window of a new size is painted whole, frame included, before anything else runs: while the user drags the
// frame, and once an attach tick has written all four fields. Wine gives it a new surface and cuts the key colour
// out of the X window from what that surface holds when it is flushed: a paint that came later, after the timers or
// a render, left the key colour showing in the new parts for a moment. On Windows this only paints at once what
// would have been painted a moment later. Not between the fields of one command: a paint there let the window
// manager's answers to the first writes undo them.
void OverlayWindow::PaintWholeAtOnce() const
{
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
}

void OverlayWindow::OnWindowPosChanged()
{
    const WindowRect client = ClientRectOnScreen();
    if (client == lastClient_) return;
    lastClient_ = client;
    if (clientMoved_) clientMoved_();
}

}  // namespace vornelle::overlay
