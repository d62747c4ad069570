// Hours of use must not use up the process's GDI and USER objects: the real overlay and console,
// driven through thousands of commands, leave as many free places as they found.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "capture/counter_store.h"
#include "capture/gdiplus.h"
#include "capture/screenshots.h"
#include "console/console_window.h"
#include "core/menu_model.h"
#include "core/save_report.h"
#include "overlay/overlay_window.h"
#include "win/fixtures.h"
#include "win/gui_capacity.h"
#include "win/inside_modal_loops.h"
#include "win/text.h"

namespace vornelle {
namespace {

using gui_probe::GuiCapacity;
using gui_probe::MeasureGuiCapacity;

// Windows' own caches (fonts, brushes of the dialog) may settle a few objects later than the
// first use; a leak of one object per command shows as at least 50.
constexpr long Allowance = 16;

// A thousand renders across the twelve patterns; under Wine one full-screen render takes 40 to
// 130 ms, so this is most of the test's time.
constexpr int RenderCount = 1000;

// Answers the thread's save dialogs with a fixed path and closes its message boxes, from inside their
// modal loops.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::wstring path) : path_(std::move(path)) {}

    int dialogs = 0;
    int boxes = 0;
    std::wstring lastBoxText;

private:
    bool AnswerNext()
    {
        const HWND window = win::VisibleDialogOfThread(answered_);
        if (!window) return false;
        answered_ = window;
        if (GetDlgItem(window, 0xFFFF)) {
            lastBoxText = win::MessageBoxTextOf(window);
            ++boxes;
        } else {
            SetDlgItemTextW(window, 0x47C, path_.c_str());
            ++dialogs;
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return false;
    }

    std::wstring path_;
    HWND answered_ = nullptr;
    win::InsideModalLoops loop_{[this] { return AnswerNext(); }};
};

// The program's own services do nothing here.
class Program final : public ProgramCommands {
public:
    void ExitProgram() override {}
    void ShowHelp() override {}
    void ShowUpdatePage() override {}
    void OpenConsole() override {}
};

// The real screenshot commands behind the console's menu, as the program makes them.
struct RealScreenshots final : capture::ScreenshotCommands {
    template <typename Rig>
    explicit RealScreenshots(Rig& rig)
        : ScreenshotCommands(rig.gdiPlus, rig.loop, capture::CounterStore(rig.directory.Path(), rig.state),
                             {rig.console.Geometry(), rig.overlay.Geometry()})
    {
    }
};

using Rig = test_support::ConsoleRig<Program, RealScreenshots>;

class HandleGrowth : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_ = std::make_unique<Rig>();
        ASSERT_TRUE(R().gdiPlus.Start());
        ASSERT_TRUE(R().overlay.Create());
        R().state.overlayState = OverlayState::Settled;
        // Small: a large colour-keyed window full of one-pixel holes is more than Wine's X11 driver takes.
        SetWindowPos(R().overlay.Handle(), nullptr, 200, 200, 160, 140, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(R().console.Create());
        R().console.Show();
        R().loop.DispatchPending();
    }

    void TearDown() override
    {
        rig_.reset();
        test_support::DiscardWaitingMessages();
    }

    Rig& R() { return *rig_; }

    void Render(int count)
    {
        for (int i = 0; i < count; ++i) {
            SelectModeFromConsole(R().overlay.Patterns(), static_cast<ScanMode>(i % ScanModeCount));
            R().loop.DispatchPending();
        }
    }

    // Every button in turn at steps 1 and 20: the moves and resizes undo each other over a round.
    void FineTune(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::size_t row = static_cast<std::size_t>(i) % console::FineTuneButtons.size();
            SendMessageW(R().console.FineTuneButton(row), BM_CLICK, 0, 0);
            if ((i + 1) % 100 == 0) R().loop.DispatchPending();
        }
    }

    void ChangeStrength(int count)
    {
        const HWND slider = R().console.ControlHandle(console::Control::StrengthSlider);
        for (int i = 0; i < count; ++i) {
            const int position = (i * 37) % 256;
            SendMessageW(slider, TBM_SETPOS, TRUE, position);
            SendMessageW(R().console.Handle(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                         reinterpret_cast<LPARAM>(slider));
        }
        R().loop.DispatchPending();
    }

    // Each one rebuilds a menu bar and its hotkey table.
    void RebuildMenus(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0) {
                R().overlay.SetMenuShown(OverlayMenu::Hint, (i / 2) % 2 == 0);
            } else {
                R().console.SetItemChecked(CommandId::FullScreen, (i / 2) % 2 == 0);
            }
        }
        R().loop.DispatchPending();
    }

    // USER objects that the system's save dialog itself keeps per use, measured on a bare call with
    // the program's settings (Wine 8 keeps one; Windows none).
    double PlatformDialogLeak(int uses)
    {
        const GuiCapacity before = MeasureGuiCapacity();
        for (int i = 0; i < uses; ++i) {
            wchar_t file[MAX_PATH] = L"1.png";
            OPENFILENAMEW dialog{};
            dialog.lStructSize = sizeof(dialog);
            dialog.hwndOwner = R().console.Handle();
            dialog.lpstrFilter = L"png\0*.png\0";
            dialog.lpstrFile = file;
            dialog.nMaxFile = MAX_PATH;
            dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
            GetSaveFileNameW(&dialog);
        }
        const GuiCapacity after = MeasureGuiCapacity();
        return static_cast<double>(before.userFree - after.userFree) / uses;
    }

    void Screenshots(int count, DialogAnswerer& answers)
    {
        static constexpr CommandId formats[] = {CommandId::ScreenshotBmp, CommandId::ScreenshotJpeg,
                                                CommandId::ScreenshotGif, CommandId::ScreenshotPng};
        for (int i = 0; i < count; ++i) {
            SendMessageW(R().console.Handle(), WM_COMMAND, Id(formats[i % 4]), 0);
        }
        // Saved beside the program, which the message names.
        EXPECT_EQ(answers.lastBoxText, win::Widen(SavedMessageText({win::Narrow(R().directory.Path()), "", ""})));
    }

    std::unique_ptr<Rig> rig_;
};

void Report(const char* when, const GuiCapacity& capacity)
{
    std::printf("[ figures  ] %s: free GDI %ld, free USER %ld; GetGuiResources GDI %ld, USER %ld\n", when,
                capacity.gdiFree, capacity.userFree, capacity.gdiReported, capacity.userReported);
}

TEST(GuiCapacity, SeesEveryObjectThatIsKeptAndFreed)
{
    // The screen DC's first use makes a few objects of the system's own, once.
    ReleaseDC(nullptr, GetDC(nullptr));
    (void)MeasureGuiCapacity();
    const GuiCapacity before = MeasureGuiCapacity();
    // The system refused before the probe's own limit, so the figure is a real count of free places.
    ASSERT_GT(before.gdiFree, 1000);
    ASSERT_LT(before.gdiFree, gui_probe::GdiProbeLimit);
    ASSERT_GT(before.userFree, 1000);
    ASSERT_LT(before.userFree, gui_probe::UserProbeLimit);

    std::vector<HBRUSH> brushes;
    std::vector<HMENU> menus;
    for (int i = 0; i < 500; ++i)
        brushes.push_back(CreateSolidBrush(RGB(i % 256, 1, 2)));
    for (int i = 0; i < 300; ++i)
        menus.push_back(CreatePopupMenu());
    const HDC dc = GetDC(nullptr);
    const GuiCapacity holding = MeasureGuiCapacity();
    ReleaseDC(nullptr, dc);
    for (HBRUSH brush : brushes)
        DeleteObject(brush);
    for (HMENU menu : menus)
        DestroyMenu(menu);
    const GuiCapacity after = MeasureGuiCapacity();

    Report("probe, before", before);
    Report("probe, holding 500 brushes, 1 DC, 300 menus", holding);
    Report("probe, after freeing them", after);
    EXPECT_NEAR(before.gdiFree - holding.gdiFree, 501, 2);
    EXPECT_NEAR(before.userFree - holding.userFree, 300, 2);
    EXPECT_NEAR(after.gdiFree, before.gdiFree, 2);
    EXPECT_NEAR(after.userFree, before.userFree, 2);
    if (before.gdiReported != 0) {
        EXPECT_NEAR(holding.gdiReported - before.gdiReported, 501, 2);
        EXPECT_NEAR(holding.userReported - before.userReported, 300, 2);
    }
}

TEST_F(HandleGrowth, ThousandsOfCommandsLeaveTheObjectCountsWhereTheyWere)
{
    DialogAnswerer answers(R().directory.Path() + L"\\shot.img");
    // Once each first: classes, fonts, the dialog's and the encoders' one-time objects.
    Render(ScanModeCount);
    FineTune(static_cast<int>(console::FineTuneButtons.size()));
    ChangeStrength(4);
    RebuildMenus(4);
    Screenshots(4, answers);
    const double dialogLeak = PlatformDialogLeak(10);
    const GuiCapacity before = MeasureGuiCapacity();

    Render(RenderCount);
    SendMessageW(R().console.StepRadio(6), BM_CLICK, 0, 0);
    FineTune(static_cast<int>(console::FineTuneButtons.size()) * 28);
    SendMessageW(R().console.StepRadio(0), BM_CLICK, 0, 0);
    FineTune(1000 - static_cast<int>(console::FineTuneButtons.size()) * 28);
    ChangeStrength(100);
    RebuildMenus(100);
    // The whole command, dialog and message box included, leaves the user's clipboard alone.
    ASSERT_TRUE(OpenClipboard(R().console.Handle()));
    EmptyClipboard();
    const std::wstring clip = L"用户的剪贴板";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (clip.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), clip.c_str(), (clip.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    const DWORD clipboardSequence = GetClipboardSequenceNumber();
    Screenshots(50, answers);
    EXPECT_EQ(GetClipboardSequenceNumber(), clipboardSequence);

    const GuiCapacity after = MeasureGuiCapacity();

    Report("commands, before", before);
    std::printf(
        "[ figures  ] after %d renders, 1000 fine-tune clicks, 100 strengths, 100 menu rebuilds, 50 "
        "screenshots; the bare save dialog keeps %.1f USER objects per use\n",
        RenderCount, dialogLeak);
    Report("commands, after", after);
    RecordProperty("gdi_free_before", static_cast<int>(before.gdiFree));
    RecordProperty("gdi_free_after", static_cast<int>(after.gdiFree));
    RecordProperty("user_free_before", static_cast<int>(before.userFree));
    RecordProperty("user_free_after", static_cast<int>(after.userFree));
    EXPECT_EQ(answers.dialogs, 64);
    EXPECT_EQ(R().state.screenshotCount, 54);
    EXPECT_LE(before.gdiFree - after.gdiFree, Allowance);
    // What the system's dialog keeps is not the program's.
    EXPECT_LE(before.userFree - after.userFree, Allowance + static_cast<long>(dialogLeak * 50 + 0.5));
    if (before.gdiReported != 0) {
        EXPECT_LE(after.gdiReported - before.gdiReported, Allowance);
        EXPECT_LE(after.userReported - before.userReported, Allowance);
    }
    EXPECT_TRUE(IsWindow(R().overlay.Handle()));
    EXPECT_TRUE(IsWindow(R().console.Handle()));
}

}  // namespace
}  // namespace vornelle
