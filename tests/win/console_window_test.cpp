/*
 * Drives a real console window and overlay inside the test process and reads the results back from
 * the windows, their menus and the shared state. The fixture builds a fresh rig for each test with
 * only the overlay created, and the test opens the console when its starting state is ready. Input
 * is posted and run through the program's loop where the loop's own handling matters, and sent
 * straight to a window where nothing else may run in between. The last tests run the console
 * modally instead, with their checks made from inside its loop. Expected sizes are scaled to the
 * console's dpi, so the tests don't depend on the monitor's setting.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/file_io.h"
#include "console/console_modal.h"
#include "console/dpi.h"
#include "core/strength.h"
#include "win/fixtures.h"
#include "win/inside_modal_loops.h"
#include "win/text.h"

namespace vornelle::console {
namespace {

// Counts the requests instead of carrying them out, so a test can send the command that ends the
// program and go on checking.
class FakeProgram final : public ProgramCommands {
public:
    void ExitProgram() override { ++exits; }
    void ShowHelp() override { ++helps; }
    void ShowUpdatePage() override { ++updates; }
    // Neither carried out nor counted: the tests create the console themselves.
    void OpenConsole() override {}

    int exits = 0;
    int helps = 0;
    int updates = 0;
};

// A locked overlay and a console over it, as the program has them after a lock.
struct Rig : test_support::ConsoleRig<FakeProgram> {
    // Sets up the overlay; the console is made by each test, so marks can be set before.
    bool OpenOverlay()
    {
        if (!overlay.Create()) return false;
        // Past its first phase, so that no default pattern is drawn over the tests.
        state.overlayState = OverlayState::Settled;
        return true;
    }

    // Shows the console without entering its modal loop, so the test itself decides when messages
    // are dispatched and the overlay stays enabled.
    bool OpenConsole()
    {
        if (!console.Create()) return false;
        console.Show();
        return true;
    }
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held by pointer so that a test can destroy the windows at a moment of its own choosing;
        // resetting again in TearDown then does nothing.
        rig_ = std::make_unique<Rig>();
        ASSERT_TRUE(rig_->OpenOverlay());
    }

    void TearDown() override
    {
        // The rig goes before the queue is emptied, because destroying the overlay posts WM_QUIT,
        // which would otherwise be left for the next test's loop.
        rig_.reset();
        test_support::DiscardWaitingMessages();
    }

    // Valid until rig_ is reset; the helpers below also go through the rig, so a test that
    // destroys it early must fetch its handles first.
    Rig& R() { return *rig_; }
    HWND Console() { return rig_->console.Handle(); }
    HWND Slider() { return rig_->console.ControlHandle(Control::StrengthSlider); }
    HWND Readout() { return rig_->console.ControlHandle(Control::StrengthReadout); }
    HWND StepLabel() { return rig_->console.ControlHandle(Control::StepLabel); }
    int Scale(int value) { return ScaleForDpi(value, rig_->console.Dpi()); }

    // Reads the opacity from the window itself rather than from the program's state. If the call
    // fails, flags stays 0 and the first expectation reports it.
    BYTE OverlayAlphaValue()
    {
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        GetLayeredWindowAttributes(rig_->overlay.Handle(), &key, &alpha, &flags);
        // The strength alone is not enough: without both flags the key colour or the alpha is not applied.
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
        EXPECT_EQ(key, RGB(0, 255, 0));
        return alpha;
    }

    // Takes TBM_GETSELSTART or TBM_GETSELEND: the ends of the highlighted range, which the
    // trackbar keeps apart from its position.
    int Selection(UINT which) { return static_cast<int>(SendMessageW(Slider(), which, 0, 0)); }

    // A key pressed on the focused control, through the program's own loop.
    void Press(WPARAM key, HWND target = nullptr)
    {
        const HWND to = target ? target : GetFocus();
        // The low word is a repeat count of 1; the key-up adds bits 30 and 31, meaning that the
        // key was down and is now being released.
        PostMessageW(to, WM_KEYDOWN, key, 1);
        PostMessageW(to, WM_KEYUP, key, 0xC0000001);
        // Handles both messages before returning, together with anything else that is waiting,
        // such as a timer tick that has come due.
        R().loop.DispatchPending();
    }

    // Lets the loop run until the condition holds; a generous limit only guards against a hang.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const DWORD start = GetTickCount();
        while (!done()) {
            // The unsigned difference stays right even when the tick count wraps to zero during
            // the wait.
            if (GetTickCount() - start > 5000) return false;
            R().loop.DispatchPending();
            Sleep(5);
        }
        return true;
    }

    std::unique_ptr<Rig> rig_;
};

// Works for edit controls too: within one process GetWindowTextW sends WM_GETTEXT to the control.
// Longer texts are cut at 255 characters.
std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A control's rectangle in its parent's client coordinates.
LayoutRect PlaceIn(HWND control, HWND parent)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    // A RECT has the layout of two POINTs, so one call converts both corners from screen
    // coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Asks the control for its pointer without moving the mouse. The arrow is set first so that a hand
// left by the previous control cannot count, and the handles can be compared because LoadCursorW
// returns the same shared handle for a system cursor each time.
bool ShowsHand(HWND control)
{
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor() == LoadCursorW(nullptr, IDC_HAND);
}

// A control without a font answers WM_GETFONT with null, GetObjectW then fills nothing in, and the
// height comes back as 0.
LONG FontHeight(HWND control)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font.lfHeight;
}

// The stock font is sized for the system's dpi, so its height is scaled from there and not from
// 96: with a system dpi of 96, a height of -12 becomes -18 at 144.
LONG DefaultGuiFontHeight(int dpi)
{
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    return MulDiv(font.lfHeight, dpi, SystemDpi());
}

// The spelling must be exact, since the tests compare the names with case. Push buttons and group
// boxes share the class Button and are told apart by their style bits.
std::wstring ExpectedClass(ControlKind kind)
{
    switch (kind) {
        case ControlKind::Slider: return L"msctls_trackbar32";
        case ControlKind::Label: return L"Static";
        case ControlKind::Readout: return L"Edit";
        default: return L"Button";
    }
}

// Halves round away from zero: 13 at 144 dpi is 19.5 and gives 20, -5 is -7.5 and gives -8. A
// rectangle is scaled by its edges and its size is their difference, so neighbours that touch
// still touch: top 48 and bottom 67 become 72 and 101, which makes the height 29.
TEST(ConsoleLayout, ScalesEdgesForTheMonitorsDpi)
{
    static constexpr std::tuple<int, int, int> values[] = {
        {460, 96, 460},  {312, 96, 312}, {460, 144, 690}, {312, 144, 468}, {460, 192, 920},
        {312, 192, 624}, {13, 144, 20},  {-5, 144, -8},   {0, 120, 0},     {64, 120, 80},
    };
    for (auto [value, dpi, want] : values)
        EXPECT_EQ(ScaleForDpi(value, dpi), want) << value << " at " << dpi;

    // The readout 115, 48, 20 x 19: its right edge 135 lands at 202.5, rounded like its left.
    EXPECT_EQ(ScaleForDpi(LayoutRect{115, 48, 20, 19}, 144), (LayoutRect{173, 72, 30, 29}));
    EXPECT_EQ(ScaleForDpi(LayoutRect{8, 6, 440, 35}, 96), (LayoutRect{8, 6, 440, 35}));
}

TEST_F(ConsoleTest, WindowHasItsSizePlaceAndSettings)
{
    ASSERT_TRUE(R().OpenConsole());
    RECT outer{};
    GetWindowRect(Console(), &outer);
    const int width = Scale(ConsoleOuterWidth);
    const int height = Scale(ConsoleOuterHeight);
    EXPECT_EQ(outer.right - outer.left, width);
    EXPECT_EQ(outer.bottom - outer.top, height);
    // Centred on the primary monitor, with the same truncating division for an odd remainder.
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    EXPECT_EQ(TextOf(Console()), L"Vornelle控制台(正式版)");

    const LONG_PTR style = GetWindowLongPtrW(Console(), GWL_STYLE);
    const LONG_PTR extended = GetWindowLongPtrW(Console(), GWL_EXSTYLE);
    // WS_CAPTION is made of two bits, so the masked value is compared with the whole of it; a
    // plain non-zero check would accept a window with just a border.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0);
    // A tool window stays off the taskbar and out of Alt+Tab; the topmost style keeps it above
    // ordinary windows.
    EXPECT_EQ(extended & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_EQ(extended & WS_EX_APPWINDOW, 0);
    // With no owner, the system does not tie the console's life or stacking to the overlay.
    EXPECT_EQ(GetWindow(Console(), GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(Console()));
    EXPECT_EQ(GetActiveWindow(), Console());
    EXPECT_EQ(GetFocus(), Slider());

    // The layout's lowest control fits in the client area below the menu bar.
    RECT client{};
    GetClientRect(Console(), &client);
    // The outer height is fixed, so a menu bar that wraps onto a second row takes its space from
    // the client area and shows up here. The lower edge 214 + 44 = 258 needs 387 pixels at 144
    // dpi.
    EXPECT_GE(client.bottom, Scale(214 + 44));
    EXPECT_GE(client.right, Scale(448));
    EXPECT_NE(GetMenu(Console()), nullptr);
}

TEST_F(ConsoleTest, EveryControlHasItsClassPlaceTextFontAndPointer)
{
    ASSERT_TRUE(R().OpenConsole());
    const int dpi = R().console.Dpi();
    for (const ControlDef& def : ConsoleControls) {
        SCOPED_TRACE(win::Widen(def.formName));
        const HWND control = R().console.ControlHandle(def.control);
        ASSERT_NE(control, nullptr);
        // InWindow marks a control placed directly in the console; otherwise def.parent names the
        // control that contains it, and def.place is relative to that one.
        const HWND parent = def.parent == InWindow ? Console() : R().console.ControlHandle(def.parent);
        EXPECT_EQ(GetParent(control), parent);
        EXPECT_EQ(ClassOf(control), ExpectedClass(def.kind));
        EXPECT_EQ(PlaceIn(control, parent), ScaleForDpi(def.place, dpi));
        EXPECT_TRUE(IsWindowVisible(control));
        EXPECT_EQ(ShowsHand(control), def.handPointer);
        // The trackbar draws no text and keeps no font.
        if (def.kind != ControlKind::Slider) {
            EXPECT_EQ(FontHeight(control), DefaultGuiFontHeight(dpi));
        }
        const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
        // Holds even for the slider, which gets the focus at opening but cannot be reached again
        // with Tab.
        EXPECT_EQ(style & WS_TABSTOP, 0);
        if (def.kind == ControlKind::Label) {
            EXPECT_EQ(style & (SS_TYPEMASK | SS_CENTERIMAGE), SS_LEFT | SS_CENTERIMAGE);
        }
        if (def.kind == ControlKind::GroupBox) {
            EXPECT_EQ(style & BS_TYPEMASK, BS_GROUPBOX);
        }
        // The two texts ConsoleCreated writes; the rest as laid out.
        if (def.control == Control::StepLabel) {
            EXPECT_EQ(TextOf(control), L"1");
        } else if (def.control == Control::StrengthReadout) {
            EXPECT_EQ(TextOf(control), L"75");
            // Only ES_CENTER may remain of the three: the readout has no border and accepts
            // typing.
            EXPECT_EQ(style & (ES_CENTER | WS_BORDER | ES_READONLY), ES_CENTER);
            EXPECT_EQ(GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
        } else {
            EXPECT_EQ(TextOf(control), win::Widen(def.text));
        }
    }

    // Captions as the user reads them, in the button table's order.
    static constexpr const wchar_t* captions[] = {
        L"向上移动", L"向左移动", L"向右移动", L"向下移动", L"上边拉伸", L"上边缩放",
        L"等比拉伸", L"等比缩放", L"下边拉伸", L"下边缩放", L"等宽拉伸", L"等宽缩放",
        L"左边拉伸", L"左边缩放", L"等高拉伸", L"等高缩放", L"右边拉伸", L"右边缩放",
    };
    // The captions are literals, so reordering FineTuneButtons fails here even when window and
    // table agree. The list needs an entry for each row of the table.
    for (std::size_t row = 0; row < FineTuneButtons.size(); ++row) {
        const HWND button = R().console.FineTuneButton(row);
        SCOPED_TRACE(win::Widen(FineTuneButtons[row].formName));
        EXPECT_EQ(GetParent(button), Console());
        EXPECT_EQ(ClassOf(button), L"Button");
        EXPECT_EQ(TextOf(button), captions[row]);
        EXPECT_EQ(PlaceIn(button, Console()), ScaleForDpi(PlaceOf(FineTuneButtons[row]), dpi));
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
        EXPECT_NE(style & WS_TABSTOP, 0);
        EXPECT_TRUE(ShowsHand(button));
        EXPECT_EQ(FontHeight(button), DefaultGuiFontHeight(dpi));
    }

    const HWND group = R().console.ControlHandle(Control::StepGroup);
    for (std::size_t row = 0; row < StepRadios.size(); ++row) {
        const HWND radio = R().console.StepRadio(row);
        SCOPED_TRACE(win::Widen(StepRadios[row].formName));
        EXPECT_EQ(GetParent(radio), group);
        EXPECT_EQ(TextOf(radio), win::Widen(StepRadios[row].caption));
        EXPECT_EQ(PlaceIn(radio, group), ScaleForDpi(PlaceOf(StepRadios[row]), dpi));
        // The automatic kind clears the other radios of its group when one is clicked, which the
        // step test relies on.
        EXPECT_EQ(GetWindowLongPtrW(radio, GWL_STYLE) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
        // Row 0 starts checked, in step with the pixel step of 1 that opening the console sets.
        EXPECT_EQ(SendMessageW(radio, BM_GETCHECK, 0, 0), row == 0 ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_TRUE(ShowsHand(radio));
    }

    // Group-relative places land where the window's client area has them.
    if (dpi == LayoutDpi) {
        // Checked at the layout's own dpi alone, because these expected places are literal and not
        // scaled.
        EXPECT_EQ(PlaceIn(R().console.StepRadio(0), Console()), (LayoutRect{13, 233, 56, 15}));
        EXPECT_EQ(PlaceIn(StepLabel(), Console()), (LayoutRect{265, 69, 24, 15}));
    }
}

TEST_F(ConsoleTest, CreatedHandlerPreparesSliderStepCounterAndTimer)
{
    // Deliberately not the values expected after opening, so that the checks below pass only if
    // creating the console has reset all three.
    R().state.pixelStep = 9;
    R().state.consoleStrengthInitDone = 1;
    R().state.screenshotCount = 33;
    ASSERT_TRUE(R().OpenConsole());

    EXPECT_EQ(SendMessageW(Slider(), TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(Slider(), TBM_GETRANGEMAX, 0, 0), 255);
    EXPECT_EQ(SendMessageW(Slider(), TBM_GETPAGESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(Slider(), TBM_GETLINESIZE, 0, 0), 1);
    // A tick every 5 positions from 0 to 255, both ends included: 52.
    EXPECT_EQ(SendMessageW(Slider(), TBM_GETNUMTICS, 0, 0), 255 / 5 + 1);
    EXPECT_NE(GetWindowLongPtrW(Slider(), GWL_STYLE) & TBS_ENABLESELRANGE, 0);
    EXPECT_EQ(R().console.StrengthSlider().Read(), 190);
    EXPECT_EQ(Selection(TBM_GETSELSTART), 0);
    EXPECT_EQ(Selection(TBM_GETSELEND), 190);
    EXPECT_EQ(TextOf(Readout()), L"75");
    EXPECT_EQ(TextOf(StepLabel()), L"1");
    EXPECT_EQ(R().state.pixelStep, 1);
    EXPECT_EQ(R().state.consoleStrengthInitDone, 0);
    EXPECT_EQ(R().state.screenshotCount, 0);
    EXPECT_TRUE(capture::PathExists(R().screenshots.counter.CounterFilePath()));
    EXPECT_TRUE(capture::PathExists(R().screenshots.counter.ScreenshotFolderPath()));

    // The timer was armed: its one tick applies 190 to the overlay and stops.
    R().overlay.ApplyOverlayAlpha(40);
    ASSERT_TRUE(PumpUntil([this] { return R().state.consoleStrengthInitDone == 1; }));
    EXPECT_EQ(OverlayAlphaValue(), 190);
}

TEST_F(ConsoleTest, UserScrollsReachTheOverlayTheSelectionAndTheReadout)
{
    ASSERT_TRUE(R().OpenConsole());
    ASSERT_EQ(GetFocus(), Slider());
    // The one-time tick first, so that it cannot come between a key and the checks.
    ASSERT_TRUE(PumpUntil([this] { return R().state.consoleStrengthInitDone == 1; }));

    // To the slider itself: a window manager may activate the overlay, which this rig leaves enabled.
    Press(VK_END, Slider());
    EXPECT_EQ(R().console.StrengthSlider().Read(), 255);
    EXPECT_EQ(OverlayAlphaValue(), 255);
    EXPECT_EQ(Selection(TBM_GETSELEND), 255);
    EXPECT_EQ(TextOf(Readout()), L"100");

    // One line step down from the end: 255 becomes 254, and the overlay and the highlight follow
    // at once.
    Press(VK_LEFT, Slider());
    EXPECT_EQ(OverlayAlphaValue(), 254);
    EXPECT_EQ(Selection(TBM_GETSELEND), 254);

    Press(VK_HOME, Slider());
    EXPECT_EQ(OverlayAlphaValue(), 0);
    EXPECT_EQ(Selection(TBM_GETSELSTART), 0);
    EXPECT_EQ(Selection(TBM_GETSELEND), 0);
    EXPECT_EQ(TextOf(Readout()), L"0");

    // Notifications as a drag or a click in the channel sends them, at the telling positions.
    static constexpr std::tuple<int, WORD, const wchar_t*> scrolls[] = {
        {3, TB_THUMBTRACK, L"1"},    {126, TB_THUMBTRACK, L"49"}, {127, TB_THUMBPOSITION, L"50"},
        {252, TB_PAGEDOWN, L"99"},   {253, TB_PAGEUP, L"100"},    {2, TB_LINEUP, L"0"},
        {190, TB_THUMBTRACK, L"75"},
    };
    // The percentages are not plainly rounded: in the lower half they are cut down, in the upper
    // half taken up. 2 is 0.78 % and shows 0, 126 is 49.4 % and shows 49, while 253 is 99.2 % and
    // shows 100.
    for (auto [position, code, readout] : scrolls) {
        // TBM_SETPOS moves the slider without notifying its parent, so the scroll message is sent
        // separately. The position is set first so that the slider and the message agree,
        // whichever of them the handler reads.
        SendMessageW(Slider(), TBM_SETPOS, TRUE, position);
        SendMessageW(Console(), WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(Slider()));
        EXPECT_EQ(TextOf(Readout()), readout) << position;
        EXPECT_EQ(OverlayAlphaValue(), position);
        EXPECT_EQ(Selection(TBM_GETSELEND), position);
    }

    // Neither the end of a drag nor a position the program writes is a change.
    R().console.StrengthSlider().Write(20);
    SendMessageW(Console(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(Slider()));
    R().loop.DispatchPending();
    EXPECT_EQ(R().console.StrengthSlider().Read(), 20);
    // 190 and 75 are left from the loop's last row; the 20 written since then has moved only the
    // slider.
    EXPECT_EQ(OverlayAlphaValue(), 190);
    EXPECT_EQ(Selection(TBM_GETSELEND), 190);
    EXPECT_EQ(TextOf(Readout()), L"75");

    // Typing into the readout changes neither the slider nor the opacity.
    SetFocus(Readout());
    // The edit control reports the change to its parent, and the console must not take it for a
    // new strength.
    SendMessageW(Readout(), WM_CHAR, L'4', 1);
    EXPECT_EQ(R().console.StrengthSlider().Read(), 20);
    EXPECT_EQ(OverlayAlphaValue(), 190);
}

TEST_F(ConsoleTest, FirstTickSetsTheSettledStrengthEvenAfterAUserMove)
{
    ASSERT_TRUE(R().OpenConsole());
    // Straight to the trackbar, with no loop that could run the tick first.
    SendMessageW(Slider(), WM_KEYDOWN, VK_END, 1);
    SendMessageW(Slider(), WM_KEYUP, VK_END, 0xC0000001);
    // The trackbar notifies its parent while it handles the key, so the opacity has changed
    // already, though no loop has run and the timer's tick is still to come.
    ASSERT_EQ(OverlayAlphaValue(), 255);

    ASSERT_TRUE(PumpUntil([this] { return R().state.consoleStrengthInitDone == 1; }));
    EXPECT_EQ(R().console.StrengthSlider().Read(), 190);
    EXPECT_EQ(OverlayAlphaValue(), 190);
    // The highlight and the readout keep the user's value until the slider moves again.
    EXPECT_EQ(Selection(TBM_GETSELEND), 255);
    EXPECT_EQ(TextOf(Readout()), L"100");
}

TEST_F(ConsoleTest, EachStepRadioSetsTheStepAndItsLabel)
{
    ASSERT_TRUE(R().OpenConsole());
    // Goes up and down the list, and row 3 comes twice in a row: clicking the radio that is
    // already checked must leave the step, the label and the marks as they are.
    for (std::size_t row : {4u, 6u, 0u, 3u, 3u, 5u, 1u, 2u}) {
        // A button notifies its own parent, which for a radio is the group box, so the click
        // counts only if it gets from there to the console.
        SendMessageW(R().console.StepRadio(row), BM_CLICK, 0, 0);
        EXPECT_EQ(R().state.pixelStep, StepRadios[row].step);
        EXPECT_EQ(TextOf(StepLabel()), std::to_wstring(StepRadios[row].step));
        for (std::size_t other = 0; other < StepRadios.size(); ++other) {
            EXPECT_EQ(SendMessageW(R().console.StepRadio(other), BM_GETCHECK, 0, 0),
                      other == row ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

// What one click does to the overlay's left, top, width and height, per pixel of step, by the
// caption the user reads.
struct FineTuneEffect {
    const wchar_t* caption;
    // Factors rather than pixels; AfterClick multiplies each by the step.
    OverlayRect perStep;
};

// Stretching about the centre takes two steps of size for one of position: 等宽拉伸 at step 5 moves
// left by -5 and adds 10 to the width, so both sides go out by 5. A one-sided stretch keeps the
// opposite edge: 左边拉伸 takes 1 from left and adds 1 to the width.
constexpr FineTuneEffect FineTuneEffects[] = {
    {L"向左移动", {-1, 0, 0, 0}}, {L"向右移动", {1, 0, 0, 0}},   {L"向上移动", {0, -1, 0, 0}},
    {L"向下移动", {0, 1, 0, 0}},  {L"等比拉伸", {-1, -1, 2, 2}}, {L"等比缩放", {1, 1, -2, -2}},
    {L"等宽拉伸", {-1, 0, 2, 0}}, {L"等宽缩放", {1, 0, -2, 0}},  {L"等高拉伸", {0, -1, 0, 2}},
    {L"等高缩放", {0, 1, 0, -2}}, {L"上边拉伸", {0, -1, 0, 1}},  {L"上边缩放", {0, 1, 0, -1}},
    {L"下边拉伸", {0, 0, 0, 1}},  {L"下边缩放", {0, 0, 0, -1}},  {L"左边拉伸", {-1, 0, 1, 0}},
    {L"左边缩放", {1, 0, -1, 0}}, {L"右边拉伸", {0, 0, 1, 0}},   {L"右边缩放", {0, 0, -1, 0}},
};

// Finds the effect by the caption on the button, so the order of the table above doesn't matter.
// An unknown caption is recorded as a failure and gives back the rectangle unchanged, which lets
// the loop go on to the other buttons.
OverlayRect AfterClick(const OverlayRect& before, const std::wstring& caption, int step)
{
    for (const FineTuneEffect& effect : FineTuneEffects) {
        if (caption != effect.caption) continue;
        const OverlayRect& d = effect.perStep;
        return {before.left + d.left * step, before.top + d.top * step, before.width + d.width * step,
                before.height + d.height * step};
    }
    ADD_FAILURE() << "no such button: " << win::Narrow(caption);
    return before;
}

TEST_F(ConsoleTest, EachFineTuneButtonMovesOrResizesTheOverlayByTheStep)
{
    ASSERT_TRUE(R().OpenConsole());
    WindowGeometry& overlay = R().overlay.Geometry();

    SendMessageW(R().console.StepRadio(4), BM_CLICK, 0, 0);  // 5像素
    OverlayRect before = CaptureOverlayRect(overlay);
    SendMessageW(R().console.FineTuneButton(6), BM_CLICK, 0, 0);  // 等比拉伸
    // Worked out by hand, so this one case does not depend on the table of effects.
    EXPECT_EQ(CaptureOverlayRect(overlay),
              (OverlayRect{before.left - 5, before.top - 5, before.width + 10, before.height + 10}));

    // "1像素" and "20像素".
    static constexpr std::tuple<std::size_t, int> steps[] = {{0, 1}, {6, 20}};
    for (auto [radio, step] : steps) {
        SendMessageW(R().console.StepRadio(radio), BM_CLICK, 0, 0);
        for (std::size_t row = 0; row < FineTuneButtons.size(); ++row) {
            SCOPED_TRACE(win::Widen(FineTuneButtons[row].formName));
            const HWND button = R().console.FineTuneButton(row);
            // Read again for each button, because the clicks add up. In the buttons' order each
            // stretch comes before its matching shrink, so even at 20 pixels a click the overlay
            // never gets smaller than it was when the pass began.
            before = CaptureOverlayRect(overlay);
            SendMessageW(button, BM_CLICK, 0, 0);
            EXPECT_EQ(CaptureOverlayRect(overlay), AfterClick(before, TextOf(button), step));
        }
    }
}

TEST_F(ConsoleTest, MenuBarCarriesTheModelsStatesAndMarksSetBeforeOpening)
{
    // Set before the window exists, so the menu has to take the mark from the shared checks while
    // it is being built.
    R().checks.console[static_cast<std::size_t>(ScanMode::GridX1)] = true;
    ASSERT_TRUE(R().OpenConsole());
    const HMENU bar = GetMenu(Console());
    const int count = GetMenuItemCount(bar);
    ASSERT_EQ(count, 7);
    static constexpr const wchar_t* tops[] = {L"开始", L"分辨率设置", L"扫描模式", L"功能",
                                              L"关于", L"像素对齐",   L"游戏中"};
    for (int i = 0; i < 7; ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(bar, i, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, tops[i]);
    }
    wchar_t last[64] = {};
    GetMenuStringW(bar, count - 1, last, 64, MF_BYPOSITION);
    EXPECT_STREQ(last, L"游戏中") << "the menu for playing comes after every other";
    wchar_t text[64] = {};
    GetMenuStringW(bar, Id(CommandId::MinimiseConsole), text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"最小化控制台\tCtrl+T");
    EXPECT_NE(GetMenuState(bar, Id(CommandId::ScreenshotFormatHint), MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(bar, ModeCommandId(ScanMode::GridX1), MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(bar, ModeCommandId(ScanMode::GridX2), MF_BYCOMMAND) & MF_CHECKED, 0u);

    // A mode chosen on the console moves the marks of the console's menu and draws on the overlay.
    SendMessageW(Console(), WM_COMMAND, ModeCommandId(ScanMode::HorizontalInterlacedX2), 0);
    // Fetched again instead of reusing bar, so that the checks hold whether the marks were changed
    // in place or the whole menu was replaced.
    const HMENU rebuilt = GetMenu(Console());
    EXPECT_NE(GetMenuState(rebuilt, ModeCommandId(ScanMode::HorizontalInterlacedX2), MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(rebuilt, ModeCommandId(ScanMode::GridX1), MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_TRUE(R().checks.console[static_cast<std::size_t>(ScanMode::HorizontalInterlacedX2)]);
    EXPECT_EQ(R().state.patternApplied, 0);

    // Marks written while the console is closed are kept for its next opening.
    DestroyWindow(Console());
    R().checks.console = {};
    R().checks.console[static_cast<std::size_t>(ScanMode::VerticalDoubleX1)] = true;
    // Called with no window there: it must cope with a closed console, and the marks appear once
    // the menu is next built.
    R().console.ShowModeMarks();
    // The same console object is created a second time, after its first window was destroyed.
    ASSERT_TRUE(R().OpenConsole());
    EXPECT_NE(GetMenuState(GetMenu(Console()), ModeCommandId(ScanMode::VerticalDoubleX1), MF_BYCOMMAND) & MF_CHECKED,
              0u);
}

TEST_F(ConsoleTest, KeysReachTheHotkeysAndTheControlsButNeverCloseTheConsole)
{
    ASSERT_TRUE(R().OpenConsole());
    // Posted to the slider and not to the window, since hotkeys must work while a child control
    // has the focus.
    Press(VK_F1, Slider());
    EXPECT_EQ(R().program.helps, 1);
    Press(VK_F2, Slider());
    EXPECT_EQ(R().program.updates, 1);
    SendMessageW(Console(), WM_COMMAND, Id(CommandId::CloseProgram), 0);
    EXPECT_EQ(R().program.exits, 1);
    // The format hint is grayed and does nothing even when its command arrives.
    SendMessageW(Console(), WM_COMMAND, Id(CommandId::ScreenshotFormatHint), 0);
    EXPECT_TRUE(R().screenshots.saved.empty());

    // A dialog-style loop turns Escape into a cancel command, so it is tried both on the slider
    // and on a button.
    Press(VK_ESCAPE, Slider());
    Press(VK_ESCAPE, R().console.FineTuneButton(0));
    // Default handling would destroy the window on WM_CLOSE; the console must survive it, and the
    // exit count must stay at the 1 from the menu command.
    SendMessageW(Console(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(Console()));
    EXPECT_EQ(R().program.exits, 1);

    // Tab moves among the controls with a tab stop, into the step box too.
    SetFocus(Slider());
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), R().console.FineTuneButton(0));
    SetFocus(R().console.FineTuneButton(FineTuneButtons.size() - 1));
    Press(VK_TAB);
    // Only the parent is checked, which leaves open which of the radios takes the focus.
    EXPECT_EQ(GetParent(GetFocus()), R().console.ControlHandle(Control::StepGroup));
}

TEST_F(ConsoleTest, WindowsGoingWithTheirObjectsStillRunTheirOwnLastHandlers)
{
    ASSERT_TRUE(R().OpenConsole());
    // Taken now, because the fixture's helpers cannot be used once the rig is gone.
    const HWND overlay = R().overlay.Handle();
    const HWND console = Console();

    rig_.reset();
    EXPECT_FALSE(IsWindow(overlay));
    EXPECT_FALSE(IsWindow(console));
    // The overlay's own WM_DESTROY handler ends the program's loop.
    MSG quit{};
    // PM_REMOVE also takes the quit message out of the queue, so it is not left for a later loop.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ConsoleTest, EachScreenshotItemReachesTheScreenshotCommands)
{
    ASSERT_TRUE(R().OpenConsole());
    // Position 3, counted from 0, is the fourth top menu, 功能.
    const HMENU functions = GetSubMenu(GetMenu(Console()), 3);
    ASSERT_NE(functions, nullptr);
    // The items as the user finds them on the menu, chosen in the menu's order.
    std::vector<int> formats;
    for (int position = 0; position < GetMenuItemCount(functions); ++position) {
        wchar_t text[64] = {};
        GetMenuStringW(functions, position, text, 64, MF_BYPOSITION);
        const std::wstring caption = text;
        // Separators and the other items lack this part of the caption and are passed over, so
        // adding one between the formats does not break the test.
        if (caption.find(L" 格式\tShift+F") == std::wstring::npos) continue;
        // The count must grow by exactly one for each item: a command that saves nothing, or saves
        // twice, fails here.
        const std::size_t before = R().screenshots.saved.size();
        SendMessageW(Console(), WM_COMMAND, GetMenuItemID(functions, position), 0);
        ASSERT_EQ(R().screenshots.saved.size(), before + 1) << win::Narrow(caption);
        formats.push_back(static_cast<int>(R().screenshots.saved.back()));
    }
    // BMP, JPG, GIF and PNG are the encoder's formats 1, 2, 3 and 5.
    EXPECT_EQ(formats, (std::vector<int>{1, 2, 3, 5}));
    SendMessageW(Console(), WM_COMMAND, Id(CommandId::ClearScreenshotCount), 0);
    SendMessageW(Console(), WM_COMMAND, Id(CommandId::OpenScreenshotFolder), 0);
    EXPECT_EQ(R().screenshots.clears, 1);
    EXPECT_EQ(R().screenshots.folderOpens, 1);
}

// Runs the console modally; step runs from inside its loop every 20 ms until it returns true.
void RunModalWith(ConsoleWindow& console, win::MessageLoop& loop, std::function<bool()> step)
{
    // Has to exist before RunModal is entered and until it returns, which its scope provides. The
    // step must destroy the console in the end, or RunModal would not come back.
    const win::InsideModalLoops inside(std::move(step));
    RunModal(console, loop);
}

TEST_F(ConsoleTest, OpensModalOverTheOverlayAndGivesItBackWhenDestroyed)
{
    // Armed as a lock arms it: the overlay's own timer settles the opacity inside the console's loop.
    R().state.overlayState = OverlayState::PendingLock;
    // 255 differs from the settled 190, so the last check shows that the timers really ran inside
    // the modal loop.
    R().overlay.ApplyOverlayAlpha(255);
    ASSERT_TRUE(IsWindowEnabled(R().overlay.Handle()));
    // Created but not shown: RunModal has to show and activate it, which consoleActive records.
    ASSERT_TRUE(R().console.Create());

    bool overlayDisabled = false;
    bool consoleActive = false;
    bool settled = false;
    const DWORD start = GetTickCount();
    RunModalWith(R().console, R().loop, [&] {
        // Sampled from inside the loop, the only time the overlay is disabled, and asserted after
        // it. Each call overwrites the values, so those of the last call before the window goes
        // are the ones that count.
        overlayDisabled = !IsWindowEnabled(R().overlay.Handle());
        consoleActive = GetActiveWindow() == Console() && IsWindowVisible(Console());
        settled = R().state.overlayState == OverlayState::Settled && R().state.consoleStrengthInitDone == 1;
        // After 5 seconds the console is destroyed even if nothing settled, so a failure is
        // reported by the checks below instead of hanging the run.
        if (!settled && GetTickCount() - start < 5000) return false;
        DestroyWindow(Console());
        return true;
    });
    EXPECT_TRUE(overlayDisabled);
    EXPECT_TRUE(consoleActive);
    EXPECT_TRUE(settled);
    EXPECT_FALSE(R().console.IsOpen());
    EXPECT_TRUE(IsWindowEnabled(R().overlay.Handle()));
    EXPECT_EQ(OverlayAlphaValue(), 190);
}

TEST_F(ConsoleTest, AWindowDisabledBeforeStaysDisabledAfter)
{
    // The modal loop must enable afterwards only what it disabled itself; this window was disabled
    // before it began.
    EnableWindow(R().overlay.Handle(), FALSE);
    ASSERT_TRUE(R().console.Create());
    RunModalWith(R().console, R().loop, [&] {
        DestroyWindow(Console());
        return true;
    });
    EXPECT_FALSE(IsWindowEnabled(R().overlay.Handle()));
}

TEST_F(ConsoleTest, MoveToAMonitorOfAnotherDpiScalesPlacesSizesAndFont)
{
    ASSERT_TRUE(R().OpenConsole());
    // Any dpi but the present one, so that there is a change to handle: 144 becomes 192, and
    // everything else becomes 144.
    const int dpi = R().console.Dpi() == 144 ? 192 : 144;
    RECT suggested{100, 80, 100 + ScaleForDpi(ConsoleOuterWidth, dpi), 80 + ScaleForDpi(ConsoleOuterHeight, dpi)};
    // Sent by hand as the system does when a window changes monitors, so one monitor is enough.
    // Both words carry the dpi, and the rectangle is the one the window has to take.
    SendMessageW(Console(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    RECT outer{};
    GetWindowRect(Console(), &outer);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.right - outer.left, suggested.right - suggested.left);
    EXPECT_EQ(outer.bottom - outer.top, suggested.bottom - suggested.top);
    for (const ControlDef& def : ConsoleControls) {
        SCOPED_TRACE(win::Widen(def.formName));
        const HWND control = R().console.ControlHandle(def.control);
        // Places must be scaled from the layout and not from the present size, or rounding adds
        // up: 115 is 173 at 144 dpi, and scaling that on to 192 gives 231, where the layout gives
        // 230.
        EXPECT_EQ(PlaceIn(control, GetParent(control)), ScaleForDpi(def.place, dpi));
        if (def.kind != ControlKind::Slider) {
            EXPECT_EQ(FontHeight(control), DefaultGuiFontHeight(dpi));
        }
    }
    // The fine-tune buttons and the radios come from tables of their own, which the loop above
    // does not cover, so the last of each stands for the rest.
    EXPECT_EQ(PlaceIn(R().console.FineTuneButton(17), Console()), ScaleForDpi(PlaceOf(FineTuneButtons[17]), dpi));
    const HWND radio = R().console.StepRadio(6);
    EXPECT_EQ(PlaceIn(radio, GetParent(radio)), ScaleForDpi(PlaceOf(StepRadios[6]), dpi));
    EXPECT_EQ(FontHeight(radio), DefaultGuiFontHeight(dpi));
}

}  // namespace
}  // namespace vornelle::console
