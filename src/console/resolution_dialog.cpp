/*
 * Asks for a width and a height in a modal dialog whose template is built in memory. AskSourceSize
 * passes a DialogState through the creation parameter; DialogProc stores that pointer in the
 * dialog, fills the fields through Prepare and hands OK to Confirm. Confirm writes the caller's
 * size and ends the dialog with IDOK only after both numbers parse and accept takes the pair.
 */
#include "console/resolution_dialog.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/pixel_grid.h"
#include "win/text.h"

namespace vornelle::console {
namespace {

constexpr std::string_view DialogCaption = "按游戏分辨率对齐";
constexpr std::string_view Prompt = "请输入游戏画面的原始分辨率（例如 320 × 224）：";
constexpr int WidthEdit = 101;
constexpr int HeightEdit = 102;

// Atoms of the predefined window classes; in an item's template each follows a 0xFFFF word, where
// a class name could otherwise stand.
enum class ControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

struct DialogControl {
    ControlClass kind;
    int id;
    DWORD style;
    short x, y, cx, cy;
    std::string_view text;
};

// Dialog units.
constexpr DialogControl Controls[] = {
    {ControlClass::Static, -1, SS_LEFT, 8, 8, 190, 10, Prompt},
    {ControlClass::Static, -1, SS_RIGHT, 8, 27, 26, 10, "宽度："},
    {ControlClass::Edit, WidthEdit, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 36, 25, 50, 13, ""},
    {ControlClass::Static, -1, SS_RIGHT, 100, 27, 26, 10, "高度："},
    {ControlClass::Edit, HeightEdit, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 128, 25, 50, 13, ""},
    {ControlClass::Button, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 84, 52, 54, 15, "确定"},
    {ControlClass::Button, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 144, 52, 54, 15, "取消"},
};

// Collects the template as 16-bit words. A DWORD goes in low word first, as it lies in memory:
// 0x00010002 becomes 0x0002, then 0x0001.
class TemplateWriter {
public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d)
    {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(std::string_view utf8)
    {
        for (const wchar_t c : win::Widen(utf8))
            Word(static_cast<WORD>(c));
        Word(0);
    }
    void AlignToDword()
    {
        // Two words make a DWORD, so an odd count needs one filler: 7 words become 8, or 16 bytes.
        if (words_.size() % 2) Word(0);
    }
    const std::vector<WORD>& Words() const { return words_; }

private:
    std::vector<WORD> words_;
};

std::vector<WORD> BuildTemplate()
{
    TemplateWriter t;
    t.Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Dword(0);
    t.Word(static_cast<WORD>(std::size(Controls)));
    t.Word(0), t.Word(0), t.Word(206), t.Word(74);
    t.Word(0);  // no menu
    t.Word(0);  // the standard class
    t.Text(DialogCaption);
    // Point size and face name are expected here only because the style has DS_SETFONT.
    t.Word(9);
    t.Text("MS Shell Dlg");
    for (const DialogControl& c : Controls) {
        // Each item must start on a DWORD boundary, and the texts before it vary in length.
        t.AlignToDword();
        t.Dword(c.style | WS_CHILD | WS_VISIBLE);
        t.Dword(0);
        t.Word(static_cast<WORD>(c.x)), t.Word(static_cast<WORD>(c.y));
        t.Word(static_cast<WORD>(c.cx)), t.Word(static_cast<WORD>(c.cy));
        // The labels' id of -1 is stored as 0xFFFF.
        t.Word(static_cast<WORD>(c.id));
        t.Word(0xFFFF);
        t.Word(static_cast<WORD>(c.kind));
        t.Text(c.text);
        t.Word(0);  // no creation data
    }
    return t.Words();
}

// Holds references only; they stay valid because AskSourceSize does not return until the modal
// dialog has ended.
struct DialogState {
    SourceSize& size;
    const std::function<bool(SourceSize)>& accept;
    const std::function<void(const MessageText&)>& showMessage;
};

// The buffer takes 31 characters and the terminator, well above the typing limit of 6 set in
// Prepare. A failed read gives an empty string, as an empty field does.
std::string EditText(HWND dialog, int id)
{
    std::wstring text(32, L'\0');
    const int length = GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return win::Narrow(text);
}

void Confirm(HWND dialog, DialogState& state)
{
    const auto width = ParseSourceSize(EditText(dialog, WidthEdit));
    const auto height = ParseSourceSize(EditText(dialog, HeightEdit));
    if (width && height && state.accept({*width, *height})) {
        state.size = {*width, *height};
        EndDialog(dialog, IDOK);
        return;
    }
    state.showMessage(SourceSizeRefused);
    // A width that did not parse gets the focus first; otherwise the height gets it, also when
    // accept refused two valid numbers.
    const int wrong = width ? HeightEdit : WidthEdit;
    SetFocus(GetDlgItem(dialog, wrong));
    SendDlgItemMessageW(dialog, wrong, EM_SETSEL, 0, -1);
}

void Prepare(HWND dialog, const DialogState& state)
{
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, font, TRUE);
    SendDlgItemMessageW(dialog, WidthEdit, EM_LIMITTEXT, 6, 0);
    SendDlgItemMessageW(dialog, HeightEdit, EM_LIMITTEXT, 6, 0);
    // Without an earlier size both fields stay empty instead of showing 0.
    if (state.size.width > 0 && state.size.height > 0) {
        SetDlgItemInt(dialog, WidthEdit, static_cast<UINT>(state.size.width), FALSE);
        SetDlgItemInt(dialog, HeightEdit, static_cast<UINT>(state.size.height), FALSE);
    }
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            Prepare(dialog, *reinterpret_cast<DialogState*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (!state) return FALSE;
            if (LOWORD(wParam) == IDOK) {
                // An exception leaving this noexcept callback would end the process, so the dialog
                // closes as cancelled instead.
                try {
                    Confirm(dialog, *state);
                } catch (...) {
                    EndDialog(dialog, IDCANCEL);
                }
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

bool AskSourceSize(HWND owner, SourceSize& size, const std::function<bool(SourceSize)>& accept,
                   const std::function<void(const MessageText&)>& showMessage)
{
    const std::vector<WORD> words = BuildTemplate();
    DialogState state{size, accept, showMessage};
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner,
                                DialogProc, reinterpret_cast<LPARAM>(&state));
    // Cancelling gives IDCANCEL and a failed creation 0 or -1, so both return false.
    return result == IDOK;
}

}  // namespace vornelle::console
