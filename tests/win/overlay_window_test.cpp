#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

#include "win/fixtures.h"

namespace vornelle::overlay {
namespace {

class NoProgram final : public ProgramCommands {
public:
    void ExitProgram() override {}
    void ShowHelp() override {}
    void ShowUpdatePage() override {}
    void OpenConsole() override {}
};

class OverlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig_.overlay.Create());
        // Past its first phase, so that no default pattern is drawn over the test.
        rig_.state.overlayState = OverlayState::Settled;
        rig_.loop.DispatchPending();
    }

    void TearDown() override
    {
        rig_.overlay.Destroy();
        test_support::DiscardWaitingMessages();
    }

    HWND Overlay() const { return rig_.overlay.Handle(); }

    test_support::ConsoleRig<NoProgram> rig_;
};

// Under Wine a window whose new parts wait for a later paint shows its key colour there for a moment.
TEST_F(OverlayWindowTest, IsPaintedWholeAsSoonAsItsFrameIsDraggedToAnotherSize)
{
    SendMessageW(Overlay(), WM_ENTERSIZEMOVE, 0, 0);
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{900, 560}, std::pair{700, 700}}) {
        SetWindowPos(Overlay(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_FALSE(GetUpdateRect(Overlay(), nullptr, FALSE)) << width << " x " << height << " waits for a paint";
    }
    SendMessageW(Overlay(), WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace
}  // namespace vornelle::overlay
