#include "app/app.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdlib>

#include "app/resource_ids.h"
#include "app/update_page.h"
#include "build_config.h"
#include "core/messages.h"
#include "win/failure_note.h"
#include "win/message_box.h"
#include "win/system_library.h"
#include "win/wine_shape.h"

namespace vornelle::app {
namespace {

constexpr std::string_view StartFailedCaption = "Vornelle";
constexpr std::string_view NoGdiPlusText = "无法加载系统组件 GDI+ (gdiplus.dll)，程序无法启动。";
constexpr std::string_view NoWindowText = "无法创建程序窗口，程序无法启动。";

}  // namespace

std::wstring ProgramDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

App::App()
    : programDirectory_(ProgramDirectory()),
      overlay_(state_, checks_, loop_, *this, *this, {IDI_PROGRAM, IDR_SAMPLE_SCREEN}),
      console_({state_, checks_, loop_, *this, overlay_.Geometry(), overlay_, overlay_.Patterns(), screenshots_,
                alignment_, overlay_}),
      screenshots_(gdiPlus_, loop_, capture::CounterStore(programDirectory_, state_),
                   {console_.Geometry(), overlay_.Geometry()}),
      follow_(overlay_.Geometry(), targetQueries_, *this)
{
    // Lines on the game's pixels follow every move and resize of the overlay.
    overlay_.SetClientMovedListener([this] {
        if (console_.IsOpen()) console_.RedrawAligned();
    });
    console_.SetPlaying(follow_, *this);
    overlay_.Geometry().WatchLateAnswers(win::RunningUnderWine());
    // Events the system did not deliver are caught up on the tick that runs anyway.
    overlay_.SetTickListener([this] { GameTick(); });
}

int App::Run()
{
    // First of all: OLE and the common controls load libraries of their own (uxtheme.dll among
    // them), which must come from the system folder and never from the program's.
    win::RestrictLibrarySearchToSystem();
    PrepareProcess();
    if (!gdiPlus_.Start()) {
        win::ShowMessage(NoGdiPlusText, StartFailedCaption);
        return 2;
    }
    if (!overlay_.Create()) {
        win::ShowMessage(NoWindowText, StartFailedCaption);
        return 3;
    }
    // Help, update and screenshot messages appear on the monitor the game is on.
    win::PlaceMessagesOn(&overlay_.Patterns().screen);
    loop_.Run();
    win::PlaceMessagesOn(nullptr);
    ReleaseAtExit();
    return 0;
}

void App::PrepareProcess()
{
    OleInitialize(nullptr);
    // A drive's root keeps its backslash, or the current directory would be the drive's own.
    const std::wstring current = programDirectory_.size() == 2 ? programDirectory_ + L"\\" : programDirectory_;
    SetCurrentDirectoryW(current.c_str());
    state_ = ProgramState{};
    if (!win::InitCommonControls(ICC_BAR_CLASSES | ICC_STANDARD_CLASSES)) win::NoteFailure(L"InitCommonControlsEx");
}

void App::ReleaseAtExit()
{
    state_.cursorWindowRect = WindowRect{};
}

void App::ExitProgram()
{
    ReleaseAtExit();
    std::exit(0);
}

void App::ShowHelp()
{
    win::ShowMessage(HelpText, HelpCaption);
}

void App::ShowUpdatePage()
{
    app::ShowUpdatePage(VORNELLE_UPDATE_URL, &OpenInBrowser);
}

void App::OpenConsole()
{
    // Opened at most once at a time; a console that cannot be made leaves nothing to wait for.
    if (console_.IsOpen() || !console_.Create()) return;
    StartFollowing();
    console::RunModal(console_, loop_);
}

void App::StartFollowing()
{
    follow_.Begin(overlay_.AttachTarget());
    if (follow_.Target()) {
        (void)watch_.Start(reinterpret_cast<HWND>(follow_.Target()), [this] { GameMayHaveChanged(); });
    }
}

void App::GameMayHaveChanged()
{
    if (!follow_.Target()) return;
    PutOverlayBackAfterLateAnswer();
    follow_.TargetMayHaveChanged();
    if (!follow_.Target()) watch_.Stop();
}

void App::GameTick()
{
    if (!follow_.Target()) return;
    PutOverlayBackAfterLateAnswer();
    follow_.Tick();
    if (!follow_.Target()) watch_.Stop();
}

// The follow takes any other rectangle of the overlay for the user's fine-tune; a window manager's
// late answer to the overlay's own writes is not one.
void App::PutOverlayBackAfterLateAnswer()
{
    if (follow_.Following()) overlay_.Geometry().PutBackAfterLateAnswer();
}

void App::SetOverlayShownWithGame(bool shown)
{
    hiddenWithGame_ = !shown;
    ApplyOverlayShown();
}

void App::ShowFollowItem(bool checked, bool enabled)
{
    console_.ShowFollowItem(checked, enabled);
}

void App::TellFollowEnded()
{
    win::ShowMessage(FollowEndedMessage);
}

bool App::TogglePatternHidden()
{
    patternHidden_ = !patternHidden_;
    ApplyOverlayShown();
    return patternHidden_;
}

void App::ApplyOverlayShown()
{
    const HWND overlay = overlay_.Handle();
    const bool show = !patternHidden_ && !hiddenWithGame_;
    if (!overlay || (IsWindowVisible(overlay) != FALSE) == show) return;
    // Never activated: the game keeps the keyboard.
    ShowWindow(overlay, show ? SW_SHOWNA : SW_HIDE);
}

// Both menus, the console's also while it is closed: it shows its marks when it opens.
void App::ModeMarksChanged()
{
    overlay_.ShowModeMarks();
    console_.ShowModeMarks();
}

}  // namespace vornelle::app
