// The overlay's plain keys at start: F1 help, F2 update prompt and page, Esc ends the program.
#include <gtest/gtest.h>

#include "build_config.h"
#include "core/messages.h"
#include "driver/processes.h"
#include "driver/environment.h"
#include "driver/image_file.h"
#include "driver/message_boxes.h"
#include "driver/overlay_fixture.h"
#include "driver/wine.h"
#include "support/file_bytes.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

using OverlayKeys = OverlayOverGame;

TEST_F(OverlayKeys, F1ShowsTheHelpText)
{
    PressOnOverlay(VK_F1);
    const HWND box = WaitForMessageBox(Program().ProcessId());
    ASSERT_TRUE(box) << "F1 opened no message box";
    EXPECT_EQ(WindowText(box), L"帮助信息");
    EXPECT_EQ(MessageBoxText(box), win::Widen(HelpText));
    EXPECT_TRUE(CloseMessageBox(box));
    EXPECT_TRUE(Program().Running()) << "closing the help must not end the program";
}

// Its own program, without the fixture's: the variable must be set before the program starts.
TEST(OverlayUpdateKey, F2ShowsTheUpdatePromptThenOpensThePageAfterwards)
{
    const TempFolder folder;
    const auto log = folder.Path() / L"opened.log";
    const auto logger = BuildFolder() / L"url_logger.exe";
    const std::wstring command = L"\"" + logger.wstring() + L"\" \"%1\"";
    // The user's registration is what Windows consults first; Wine 8's class view shows only the machine's.
    ScopedUrlHandler userHandler(HKEY_CURRENT_USER, {L"https", L"http"}, command);
    ScopedUrlHandler machineHandler(HKEY_LOCAL_MACHINE, {L"https", L"http"}, command);
    if (RunningUnderWine()) {
        EXPECT_EQ(RunWineRepro(L"user-classes"), 1u) << "Wine now opens addresses with the user's handler";
        NoteWineLimit(
            "the stand-in browser is also registered for the machine: Wine 8 ignores the user's classes "
            "(wine_repro user-classes: a scheme under HKCU only is not opened, ShellExecuteW returns 31)");
    }
    ASSERT_TRUE(userHandler.Installed());
    ASSERT_TRUE(machineHandler.Installed());
    // Inherited by the program and from it by the logger the shell starts.
    ScopedEnvironmentVariable variable(L"VORNELLE_URL_LOG", log.wstring());
    FreshVornelle vornelle;
    ASSERT_TRUE(vornelle.Overlay());
    ASSERT_TRUE(BringToFront(vornelle.Overlay()));
    PressKey(VK_F2);

    const HWND box = WaitForMessageBox(vornelle.Program().ProcessId());
    ASSERT_TRUE(box) << "F2 opened no message box";
    const std::wstring address = VORNELLE_UPDATE_URL;
    EXPECT_EQ(WindowText(box), L"更新");
    EXPECT_EQ(MessageBoxText(box), win::Widen(UpdatePromptLead) + address);
    // While the prompt is open, the page must not be opened yet. A shell asked before the box would have
    // started the browser by now: it would be running, or done and have written its line.
    EXPECT_TRUE(ChildProcessesOf(vornelle.Program().ProcessId()).empty())
        << "the page was opened before the prompt was closed";
    EXPECT_FALSE(std::filesystem::exists(log)) << "the page was opened before the prompt was closed";

    ASSERT_TRUE(CloseMessageBox(box));
    EXPECT_TRUE(WaitUntil([&] { return test_support::FileBytes(log).find('\n') != std::string::npos; }, 10s))
        << "no browser was started for the update page";
    EXPECT_EQ(test_support::FileBytes(log), win::Narrow(address) + "\n");
    EXPECT_TRUE(vornelle.Program().Running());
}

TEST_F(OverlayKeys, EscEndsTheProgramWithExitCodeZero)
{
    PressOnOverlay(VK_ESCAPE);
    const auto code = Program().WaitForExit(10s);
    ASSERT_TRUE(code) << "Esc did not end the program";
    EXPECT_EQ(*code, 0u);
}

}  // namespace
}  // namespace vornelle::e2e
