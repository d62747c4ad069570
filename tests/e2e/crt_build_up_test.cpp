// The CRT command's progress display as another program sees it on the screen, on a display where Wine keeps the
// key colour opaque (tests/e2e/own-display --x11-setting ShapeLayeredWindows=N): a full-screen dot matrix cut
// out of a colour-keyed window ends Wine's connection to the X server, an opaque one does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/message_boxes.h"

namespace vornelle::e2e {
namespace {

constexpr std::uint32_t KeyColour = 0x00FF00;

// The rightmost dot of row y: a black pixel with key-colour ones before it and above it (unlike a line).
int DotsReach(const RepeatedCapture& rows, int y, int width)
{
    for (int x = width - 1; x >= 2; --x)
        if (rows.At(x, y) == 0x000000 && rows.At(x - 1, y) == KeyColour && rows.At(x, y - 1) == KeyColour) return x;
    return 0;
}

class UnshapedScreenCrt : public LockedVornelle {
protected:
    // Locks, runs the CRT command and reads one row of the screen while the overlay covers it: where the dots
    // reached, in the order seen. Use with ASSERT_NO_FATAL_FAILURE.
    void RunCrtAndWatch(std::vector<int>& reaches, int& fullScreenReads)
    {
        ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int y = 100;  // an even row, above the overlay's windowed place
        ASSERT_LT(y, WindowRectOf(Overlay()).top);

        RunConsoleCommand(ModeCommandId(ScanMode::CrtDots));
        const HWND announcement = WaitForMessageBox(Program().ProcessId(), 10s);
        ASSERT_TRUE(announcement) << "no announcement of the CRT mode";
        // Posted, and the row read at once: the whole render takes about a tenth of a second.
        PostMessageW(announcement, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        RepeatedCapture row(RECT{0, y - 1, width, y + 1});
        HWND started = nullptr;
        const auto end = std::chrono::steady_clock::now() + 10s;
        for (int i = 0; !started && std::chrono::steady_clock::now() < end; ++i) {
            if (i % 16 == 0) {
                const HWND box = FindMessageBox(Program().ProcessId());
                if (box && box != announcement) started = box;
            }
            // Only while the overlay covers the screen: on its way back it carries the finished dots along.
            const RECT overlay = WindowRectOf(Overlay());
            const bool read = row.Read();
            const RECT after = WindowRectOf(Overlay());
            if (!read || overlay.left != 0 || overlay.top != 0 || overlay.right != width ||
                !EqualRect(&overlay, &after))
                continue;
            ++fullScreenReads;
            const int reach = DotsReach(row, y, width);
            if (reach > 0 && (reaches.empty() || reach != reaches.back())) reaches.push_back(reach);
        }
        ASSERT_TRUE(started) << "no message after the dots were drawn";
        EXPECT_TRUE(CloseMessageBox(started));
    }
};

TEST_F(UnshapedScreenCrt, TheDotMatrixReachesFurtherRightInStepsWhileItIsDrawn)
{
    // Wine hands the window's pixels to X asynchronously, merging the presents between two of its flushes; now
    // and then a whole render falls between two and shows as one step. A fresh program then tries again.
    std::string seen;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        if (attempt > 1) {
            ASSERT_NO_FATAL_FAILURE(RestartProgram());
        }
        std::vector<int> reaches;
        int reads = 0;
        ASSERT_NO_FATAL_FAILURE(RunCrtAndWatch(reaches, reads));
        std::string steps;
        for (int reach : reaches)
            steps += " " + std::to_string(reach);
        for (size_t i = 1; i < reaches.size(); ++i)
            EXPECT_GT(reaches[i], reaches[i - 1]) << "the dots went back: x =" << steps;
        if (reaches.size() >= 2) return;
        seen += " [" + steps + " in " + std::to_string(reads) + " reads ]";
    }
    FAIL() << "the dots never reached further right in steps: x =" << seen;
}

}  // namespace
}  // namespace vornelle::e2e
