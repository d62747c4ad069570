// The save dialog as the program calls it: a failure of the dialog is told apart from a cancel.
#include <gtest/gtest.h>

#include <windows.h>
#include <cderr.h>

#include <string>
#include <vector>

#include "win/system_library.h"
#include "win/inside_modal_loops.h"

namespace vornelle::win {
namespace {

// Answers the thread's save dialog from inside its modal loop: types the name and presses the button.
class Answer {
public:
    Answer(std::wstring name, int button) : name_(std::move(name)), button_(button) {}

private:
    bool AnswerDialog() const
    {
        HWND window = VisibleDialogOfThread();
        if (!window || !GetDlgItem(window, 0x47C)) return false;
        SetDlgItemTextW(window, 0x47C, name_.c_str());
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
        return true;
    }

    std::wstring name_;
    int button_;
    InsideModalLoops loop_{[this] { return AnswerDialog(); }};
};

SaveDialogResult Show(std::vector<wchar_t>& buffer)
{
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return ShowSaveDialog(dialog);
}

TEST(SaveDialog, ConfirmCancelAndAFailureAreThreeOutcomes)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"vornelle-dialog-test.png";
    {
        std::vector<wchar_t> buffer(32768, L'\0');
        const Answer answer(path, IDOK);
        const SaveDialogResult result = Show(buffer);
        EXPECT_EQ(result.outcome, DialogOutcome::Confirmed);
        EXPECT_EQ(std::wstring(buffer.data()), path);
    }
    {
        std::vector<wchar_t> buffer(32768, L'\0');
        const Answer answer(path, IDCANCEL);
        const SaveDialogResult result = Show(buffer);
        EXPECT_EQ(result.outcome, DialogOutcome::Cancelled);
        EXPECT_EQ(result.error, 0u);
    }
    {
        // A chosen path longer than the buffer: once taken for a cancel.
        std::vector<wchar_t> buffer(16, L'\0');
        const Answer answer(path, IDOK);
        const SaveDialogResult result = Show(buffer);
        EXPECT_EQ(result.outcome, DialogOutcome::Failed);
        EXPECT_EQ(result.error, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    }
}

}  // namespace
}  // namespace vornelle::win
