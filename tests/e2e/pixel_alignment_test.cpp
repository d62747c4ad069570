// Lines on the game's own pixels, as the screen shows them: the demo game shows its 160 x 120 frame enlarged 3.375
// times between grey bars in another process; Ctrl+G on the console must put one band at the foot of every source
// row, nothing over the bars, and keep the bands on the same screen rows when the overlay moves.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "core/messages.h"
#include "driver/console_fixture.h"
#include "driver/message_boxes.h"
#include "driver/wait.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

constexpr double GameScale = 3.375;
constexpr int SourceWidth = 160, SourceHeight = 120;
// HorizontalInterlacedX1 darkens half of each source row: 1.69 of 3.375 pixels, drawn as 2.
constexpr int BandThickness = 2;

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class AlignedOverlay : public LockedVornelle {
protected:
    void SetUp() override
    {
        gameOptions_.scale = GameScale;
        LockedVornelle::SetUp();
    }

    // Where the demo game lays its enlarged frame: centred in its drawing area.
    RECT Picture() const
    {
        const RECT area = ClientRectOnScreen(const_cast<AlignedOverlay*>(this)->Game().Screen());
        const int width = static_cast<int>(SourceWidth * GameScale),
                  height = static_cast<int>(SourceHeight * GameScale);
        const int left = area.left + (area.right - area.left - width) / 2;
        const int top = area.top + (area.bottom - area.top - height) / 2;
        return {left, top, left + width, top + height};
    }

    // Empty when, in every sampled column of the overlay's client area, each source row's band of dark rows ends
    // on the row's lower edge (within one pixel: the scale is not whole) and nothing is dark outside the picture.
    std::string AlignedMismatch()
    {
        const RECT client = ClientRectOnScreen(Overlay());
        const RECT picture = Picture();
        const ScreenImage image = CaptureScreen(client);
        if (image.Empty()) return "the screen could not be captured";
        const std::vector<RECT> others = OtherWindowsOfTheProgram();
        auto hidden = [&](int x, int y) {
            for (const RECT& r : others)
                if (Inside(r, x, y)) return true;
            return false;
        };
        std::vector<int> boundaries;  // screen rows where a source row ends, inside the client area
        for (int k = 1; k <= SourceHeight; ++k) {
            const int at = picture.top + static_cast<int>(std::ceil(k * GameScale));
            if (at > client.top + BandThickness && at <= client.bottom) boundaries.push_back(at);
        }
        std::ostringstream report;
        for (int x = client.left; x < client.right; x += 13) {
            std::vector<int> ends;
            int run = 0;
            bool blocked = false;
            for (int y = client.top; y < client.bottom; ++y) {
                if (hidden(x, y)) {
                    blocked = true;
                    break;
                }
                const bool dark = image.At(x, y) == Black;
                const bool inPicture = Inside(picture, x, y);
                if (dark && !inPicture) {
                    report << " dark pixel beside the picture at (" << x << "," << y << ");";
                    return report.str();
                }
                if (dark) ++run;
                const bool last = y + 1 == client.bottom || !Inside(picture, x, y + 1);
                if (run > 0 && (!dark || last)) {
                    const int end = dark ? y + 1 : y;
                    if (run != BandThickness) report << " band of " << run << " rows ending at " << end << ";";
                    ends.push_back(end);
                    run = 0;
                }
            }
            if (blocked || x < picture.left || x >= picture.right) continue;
            if (ends.size() != boundaries.size()) {
                report << " column " << x << ": " << ends.size() << " bands for " << boundaries.size() << " rows;";
                return report.str();
            }
            for (std::size_t i = 0; i < ends.size(); ++i)
                if (std::abs(ends[i] - boundaries[i]) > 1) {
                    report << " column " << x << ": band ends at " << ends[i] << ", row ends at " << boundaries[i]
                           << ";";
                    return report.str();
                }
        }
        return report.str();
    }

    ::testing::AssertionResult ScreenShowsAlignedBands()
    {
        std::string mismatch;
        WaitUntil([&] { return (mismatch = AlignedMismatch()).empty(); }, 5s, 50ms);
        if (mismatch.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the bands are not on the game's rows:" << mismatch;
    }
};

TEST_F(AlignedOverlay, CtrlGPutsABandAtTheFootOfEverySourceRowAndKeepsItThereWhenTheOverlayMoves)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    RunConsoleCommand(ModeCommandId(ScanMode::HorizontalInterlacedX1));
    ASSERT_NO_FATAL_FAILURE(PressOnConsole('G', {VK_CONTROL}));
    EXPECT_TRUE(ScreenShowsAlignedBands());
    const std::optional<ProbedMenuBar> bar = ConsoleMenu();
    ASSERT_TRUE(bar.has_value());
    EXPECT_TRUE(IsChecked(*bar, L"自动对齐游戏像素"));

    const RECT before = WindowRectOf(Overlay());
    ASSERT_NO_FATAL_FAILURE(ClickConsoleButton(L"5像素"));
    ASSERT_NO_FATAL_FAILURE(ClickConsoleButton(L"向下移动"));
    ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(Overlay()).top == before.top + 5; }, 3s))
        << "the fine-tune button did not move the overlay";
    EXPECT_TRUE(ScreenShowsAlignedBands()) << "after the overlay moved 5 pixels down";
    EXPECT_TRUE(Program().Running());
}

// The flat game of the other tests shows no pixel grid.
class PixelAlignmentOnAFlatGame : public LockedVornelle {};

TEST_F(PixelAlignmentOnAFlatGame, CtrlGSaysNothingWasFoundAndLeavesThePattern)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    RunConsoleCommand(ModeCommandId(ScanMode::HorizontalDoubleX1));
    ASSERT_TRUE(ScreenShows(ScanMode::HorizontalDoubleX1));
    ASSERT_NO_FATAL_FAILURE(PressOnConsole('G', {VK_CONTROL}));
    EXPECT_TRUE(ConfirmMessage(win::Widen(PixelGridNotFound.caption), win::Widen(PixelGridNotFound.text)));
    EXPECT_TRUE(ScreenShows(ScanMode::HorizontalDoubleX1));
}

bool IsSourceSizeDialog(HWND window)
{
    return WindowText(window) == L"按游戏分辨率对齐";
}

bool IsOtherBox(HWND window)
{
    return !IsSourceSizeDialog(window);
}

// The message box that the dialog brings up over itself: its caption and text, then OK.
std::wstring ConfirmBoxOverDialog(DWORD processId)
{
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindDialog(processId, IsOtherBox)) != nullptr; }, 5s)) return L"no box";
    const std::wstring seen = WindowText(box) + L": " + MessageBoxText(box);
    CloseMessageBox(box);
    return seen;
}

// The game's resolution typed into the dialog: nonsense is refused with the message and the dialog stays; 160 x 120
// over the 640 x 480 client area gives rows of 4 pixels, each with a band of 2 at its foot.
TEST_F(PixelAlignmentOnAFlatGame, TheResolutionDialogRefusesNonsenseAndAlignsToTheClientArea)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    RunConsoleCommand(ModeCommandId(ScanMode::HorizontalInterlacedX1));
    RunConsoleCommand(Id(CommandId::AlignToResolution));
    HWND dialog = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (dialog = FindDialog(Program().ProcessId(), IsSourceSizeDialog)) != nullptr; }, 5s))
        << "the dialog did not open";
    for (const auto& [width, height] :
         {std::pair{L"abc", L"120"}, std::pair{L"0", L"120"}, std::pair{L"640", L"480"}}) {
        SCOPED_TRACE(win::Narrow(std::wstring(width) + L" x " + height));
        SetDlgItemTextW(dialog, 101, width);
        SetDlgItemTextW(dialog, 102, height);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(win::Narrow(ConfirmBoxOverDialog(Program().ProcessId())),
                  std::string(SourceSizeRefused.caption) + ": " + std::string(SourceSizeRefused.text));
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
    SetDlgItemTextW(dialog, 101, L"160");
    SetDlgItemTextW(dialog, 102, L"120");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5s)) << "the dialog stayed after a sound size";

    const RECT client = ClientRectOnScreen(Overlay());
    const int x = client.left + 320;
    std::string rows;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const ScreenImage image = CaptureScreen({x, client.top, x + 1, client.top + 12});
            rows.clear();
            for (int y = client.top; !image.Empty() && y < client.top + 12; ++y)
                rows += image.At(x, y) == Black ? '#' : '.';
            return rows == "..##..##..##";
        },
        5s))
        << "the first rows of the client area read " << rows;
    const std::optional<ProbedMenuBar> bar = ConsoleMenu();
    ASSERT_TRUE(bar.has_value());
    EXPECT_TRUE(IsChecked(*bar, L"自动对齐游戏像素"));
}

}  // namespace
}  // namespace vornelle::e2e
