// The program: builds the windows and adapters, hands them their collaborators, and owns the
// program-wide state for the whole run.
#pragma once

#include <string>

#include "capture/counter_store.h"
#include "capture/gdiplus.h"
#include "capture/screenshots.h"
#include "console/console_modal.h"
#include "console/console_window.h"
#include "core/program_commands.h"
#include "core/program_state.h"
#include "overlay/overlay_window.h"
#include "win/message_loop.h"

namespace vornelle::app {

class App final : public ProgramCommands, public ModeMarksView {
public:
    App();
    // Start-up, the message loop and the shutdown; returns the process exit code.
    int Run();

    void ExitProgram() override;
    void ShowHelp() override;
    void ShowUpdatePage() override;
    void OpenConsole() override;
    void ModeMarksChanged() override;
    void SaveScreenshot(ImageFormat format) override;
    void ClearScreenshotCount() override;
    void OpenScreenshotFolder() override;

private:
    void PrepareProcess();
    void ReleaseAtExit();

    std::wstring programDirectory_;
    ProgramState state_;
    ModeChecks checks_;
    PixelAlignment alignment_;
    win::MessageLoop loop_;
    capture::GdiPlus gdiPlus_;
    overlay::OverlayWindow overlay_;
    capture::CounterStore counter_;
    console::ConsoleWindow console_;
    capture::ScreenshotCommands screenshots_;
};

// The folder of the executable, without a trailing backslash.
std::wstring ProgramDirectory();

}  // namespace vornelle::app
