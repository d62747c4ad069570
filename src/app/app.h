// The program: builds the windows and adapters, hands them their collaborators, and owns the
// program-wide state for the whole run.
#pragma once

#include <string>

#include "app/game_watch.h"
#include "capture/gdiplus.h"
#include "capture/screenshots.h"
#include "console/console_modal.h"
#include "console/console_window.h"
#include "core/game_follow.h"
#include "core/program_commands.h"
#include "core/program_state.h"
#include "overlay/overlay_window.h"
#include "win/message_loop.h"

namespace vornelle::app {

class App final : public ProgramCommands, public ModeMarksView, public FollowView, public PatternVisibility {
public:
    App();
    // Start-up, the message loop and the shutdown; returns the process exit code.
    int Run();

    void ExitProgram() override;
    void ShowHelp() override;
    void ShowUpdatePage() override;
    void OpenConsole() override;
    void ModeMarksChanged() override;

    void SetOverlayShownWithGame(bool shown) override;
    void ShowFollowItem(bool checked, bool enabled) override;
    void TellFollowEnded() override;
    bool TogglePatternHidden() override;

private:
    void StartFollowing();
    void GameMayHaveChanged();
    void PutOverlayBackAfterLateAnswer();
    void GameTick();
    void ApplyOverlayShown();

    void PrepareProcess();
    void ReleaseAtExit();

    std::wstring programDirectory_;
    ProgramState state_;
    ModeChecks checks_;
    PixelAlignment alignment_;
    win::MessageLoop loop_;
    capture::GdiPlus gdiPlus_;
    overlay::OverlayWindow overlay_;
    // The console's screenshot commands come after the console, whose window they move aside.
    console::ConsoleWindow console_;
    capture::ScreenshotCommands screenshots_;
    Win32TargetQueries targetQueries_;
    GameFollow follow_;
    GameWatch watch_;
    bool patternHidden_ = false;
    bool hiddenWithGame_ = false;
};

// The folder of the executable, without a trailing backslash.
std::wstring ProgramDirectory();

}  // namespace vornelle::app
