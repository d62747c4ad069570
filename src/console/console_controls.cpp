/*
 * Builds the console's child windows from the three layout tables and keeps their handles in
 * arrays indexed by table row. One walk over the tables serves creation, layout and fonts, so a
 * control's row, id and slot agree in all three. Create has to come first, because the other
 * passes send messages and moves to the handles it stored. Two subclass procedures stay on the
 * controls for their lifetime: one passes group box notifications up to the console, the other
 * limits caption length.
 */
#include "console/console_controls.h"

#include <commctrl.h>

#include <wchar.h>

#include <algorithm>
#include <string_view>

#include "console/dpi.h"
#include "win/system_library.h"
#include "win/text.h"

namespace vornelle::console {
namespace {

constexpr DWORD ChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

struct ControlClass {
    const wchar_t* className;
    DWORD style;
    DWORD extendedStyle;
};

// Styles here are only what sets one kind apart; CreateControl adds the child styles that all
// kinds share.
ControlClass ClassOf(ControlKind kind)
{
    switch (kind) {
        case ControlKind::Slider:
            return {TRACKBAR_CLASSW, TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | TBS_ENABLESELRANGE, WS_EX_STATICEDGE};
        // SS_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
        case ControlKind::Label: return {WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0};
        case ControlKind::Readout: return {WC_EDITW, ES_CENTER | ES_AUTOHSCROLL, 0};
        // The radio buttons' box passes their tab stops on to the console's keyboard navigation.
        case ControlKind::GroupBox: return {WC_BUTTONW, BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
        case ControlKind::PushButton: return {WC_BUTTONW, BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP, 0};
        case ControlKind::RadioButton: return {WC_BUTTONW, BS_AUTORADIOBUTTON | BS_VCENTER | WS_TABSTOP, 0};
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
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
        // The console's answer goes back unchanged: for the colour messages it is the brush the
        // control paints its background with.
        case WM_CTLCOLOREDIT: return SendMessageW(reinterpret_cast<HWND>(console), message, wParam, lParam);
        // Breaks rather than returns, so that the rest of the subclass chain still sees the
        // window's last message.
        case WM_NCDESTROY: win::RemoveWindowSubclass(box, &ForwardToConsole, id); break;
        default: break;
    }
    return win::DefSubclassProc(box, message, wParam, lParam);
}

// Far longer than any caption of the console. Another program may send a control any text, and
// one of a million characters kept the console busy laying it out for minutes.
constexpr std::size_t CaptionCapacity = 256;
// A subclass is known by its procedure and id together, so a group box can carry this one beside
// ForwardToConsole.
constexpr UINT_PTR CaptionCapId = 1;

LRESULT CALLBACK CapCaption(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) noexcept
{
    if (message == WM_SETTEXT && lParam != 0) {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        // Counts at most 257 characters, so the check costs the same however long the text is. 256
        // characters pass untouched; 257 or more are cut.
        if (wcsnlen(text, CaptionCapacity + 1) > CaptionCapacity) {
            // The extra element stays zero and ends the copied text.
            wchar_t capped[CaptionCapacity + 1] = {};
            wmemcpy(capped, text, CaptionCapacity);
            return win::DefSubclassProc(control, message, wParam, reinterpret_cast<LPARAM>(capped));
        }
    }
    if (message == WM_NCDESTROY) win::RemoveWindowSubclass(control, &CapCaption, id);
    return win::DefSubclassProc(control, message, wParam, lParam);
}

// Returns null when the window cannot be made. For a child window the menu argument carries the
// control's id.
HWND CreateControl(ControlKind kind, std::string_view text, HWND parent, const LayoutRect& place, int id)
{
    const ControlClass type = ClassOf(kind);
    const HWND control =
        CreateWindowExW(type.extendedStyle, type.className, win::Widen(text).c_str(), ChildStyle | type.style, place.x,
                        place.y, place.width, place.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
    if (!control) return nullptr;
    // Installed after creation, so the table's own caption does not pass through the cap.
    // EM_LIMITTEXT below bounds only what the user enters; text set by message needs this
    // subclass.
    win::SetWindowSubclass(control, &CapCaption, CaptionCapId, 0);
    // Typed and pasted text too.
    if (kind == ControlKind::Readout) SendMessageW(control, EM_LIMITTEXT, CaptionCapacity, 0);
    return control;
}

void MoveControl(HWND control, const LayoutRect& place)
{
    MoveWindow(control, place.x, place.y, place.width, place.height, TRUE);
}

// Empty when the stock font cannot be read or the new one cannot be made; ApplyFont then falls
// back to the stock font. A height of -12 at a system DPI of 96 becomes -18 for 144.
win::UniqueFont DefaultGuiFontFor(int dpi)
{
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font)) return {};
    // The stock font is made for the system DPI; the console may stand on a monitor of another.
    font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
    return win::UniqueFont(CreateFontIndirectW(&font));
}

}  // namespace

// Each slot is passed by reference, so Create can fill it while the later passes read it. Ids
// follow the row: StepLabel, row 7, gets 107, and the last fine-tune button, row 17, gets 217.
template <typename Visit>
bool ConsoleControlSet::ForEachControl(Visit visit)
{
    // In creation order: the group boxes come before the buttons inside them.
    for (std::size_t row = 0; row < ConsoleControls.size(); ++row) {
        const ControlDef& def = ConsoleControls[row];
        if (!visit(ControlPlan{def.kind, def.text, def.parent, def.place, ControlIdFirst + static_cast<int>(row)},
                   controls_[row]))
            return false;
    }
    for (std::size_t row = 0; row < FineTuneButtons.size(); ++row) {
        const FineTuneButtonDef& def = FineTuneButtons[row];
        if (!visit(ControlPlan{ControlKind::PushButton, FineTuneRowOf(def.op).caption, InWindow, PlaceOf(def),
                               FineTuneButtonIdFirst + static_cast<int>(row)},
                   fineTuneButtons_[row]))
            return false;
    }
    for (std::size_t row = 0; row < StepRadios.size(); ++row) {
        const StepRadioDef& def = StepRadios[row];
        if (!visit(ControlPlan{ControlKind::RadioButton, def.caption, StepRadioParent, PlaceOf(def),
                               StepRadioIdFirst + static_cast<int>(row)},
                   stepRadios_[row]))
            return false;
    }
    return true;
}

bool ConsoleControlSet::Create(HWND window, int dpi)
{
    // Set before the walk, because ParentOf and the group box subclass both read it.
    window_ = window;
    const bool made = ForEachControl([&](const ControlPlan& plan, HWND& slot) {
        slot = CreateControl(plan.kind, plan.text, ParentOf(plan.parent), ScaleForDpi(plan.place, dpi), plan.id);
        // A box is subclassed as soon as it exists, before any child is made inside it, so no
        // child's notification is lost.
        if (slot && plan.kind == ControlKind::GroupBox) {
            win::SetWindowSubclass(slot, &ForwardToConsole, 0, reinterpret_cast<DWORD_PTR>(window_));
        }
        return slot != nullptr;
    });
    // The walk stops at the first failure; controls already made keep their slots and remain
    // children of the window.
    if (!made) return false;
    // WS_GROUP on the first button alone makes all seven one group: checking one clears the
    // others, and the arrow keys move among them.
    SetWindowLongPtrW(stepRadios_.front(), GWL_STYLE, GetWindowLongPtrW(stepRadios_.front(), GWL_STYLE) | WS_GROUP);
    SendMessageW(stepRadios_.front(), BM_SETCHECK, BST_CHECKED, 0);

    // The group boxes lie beneath the buttons they frame.
    for (const ControlDef& def : ConsoleControls) {
        if (def.kind != ControlKind::GroupBox) continue;
        // The fine-tune buttons are siblings of the boxes, not children, so only the stacking
        // order and WS_CLIPSIBLINGS keep a box from painting over them.
        SetWindowPos(Handle(def.control), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return true;
}

HWND ConsoleControlSet::ParentOf(Control parent) const
{
    // A box's handle is already in its slot here, since the table puts parents before children.
    return parent == InWindow ? window_ : Handle(parent);
}

void ConsoleControlSet::LayOut(int dpi)
{
    ForEachControl([dpi](const ControlPlan& plan, HWND& control) {
        MoveControl(control, ScaleForDpi(plan.place, dpi));
        return true;
    });
}

void ConsoleControlSet::ApplyFont(int dpi)
{
    win::UniqueFont font = DefaultGuiFontFor(dpi);
    // The stock font is used but never stored in font_, which holds only fonts made here.
    const HFONT chosen = font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    ForEachControl([chosen](const ControlPlan&, HWND& control) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
        return true;
    });
    // The old font goes only once no control uses it.
    font_ = std::move(font);
}

// Destroys nothing: Windows destroys child windows with their parent, and a kept handle value
// could later belong to another window. The font stays until the next ApplyFont or the end of this
// object.
void ConsoleControlSet::Forget()
{
    window_ = nullptr;
    controls_ = {};
    fineTuneButtons_ = {};
    stepRadios_ = {};
}

bool ConsoleControlSet::IsLabel(HWND control) const
{
    for (const ControlDef& def : ConsoleControls) {
        if (def.kind == ControlKind::Label && Handle(def.control) == control) return true;
    }
    return false;
}

bool ConsoleControlSet::HasHandPointer(HWND control) const
{
    // Slots are null before Create and after Forget, so a null handle would otherwise match one of
    // them.
    if (!control) return false;
    for (const ControlDef& def : ConsoleControls) {
        if (def.handPointer && Handle(def.control) == control) return true;
    }
    return std::ranges::find(fineTuneButtons_, control) != fineTuneButtons_.end() ||
           std::ranges::find(stepRadios_, control) != stepRadios_.end();
}

}  // namespace vornelle::console
