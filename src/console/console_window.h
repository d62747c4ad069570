// The console: the modal fine-tune window opened on lock. It acts on the overlay only through
// the overlay's ports, handed in at construction.
#pragma once

#include <windows.h>

#include <optional>

#include "console/console_controls.h"
#include "console/console_aside_read.h"
#include "console/console_layout.h"
#include "console/global_hotkeys.h"
#include "console/resolution_dialog.h"
#include "console/strength_trackbar.h"
#include "core/console_commands.h"
#include "core/game_follow.h"
#include "core/menu_model.h"
#include "core/pixel_alignment.h"
#include "core/program_commands.h"
#include "core/program_state.h"
#include "core/screenshot_service.h"
#include "win/menu_bar.h"
#include "win/message_loop.h"
#include "win/window_adapters.h"
#include "win/window_base.h"

namespace vornelle::console {

// What the console reaches beyond itself.
struct ConsoleLinks {
    ProgramState& state;
    ModeChecks& checks;
    win::MessageLoop& loop;
    ProgramCommands& program;
    WindowGeometry& overlayGeometry;
    OverlayAlpha& overlayAlpha;
    PatternContext& overlayPatterns;
    ScreenshotService& screenshots;
    PixelAlignment& alignment;
    ScreenUnderOverlay& overlayScreen;
};

class ConsoleWindow final : public win::BaseWindow<ConsoleWindow>, public ConsoleView {
public:
    static constexpr wchar_t ClassName[] = L"VornelleConsole";

    explicit ConsoleWindow(const ConsoleLinks& links);
    ~ConsoleWindow();

    // Creates the window, its controls and its menu bar, hidden, then runs ConsoleCreated.
    [[nodiscard]] bool Create();
    // At its place of creation, top-most and active.
    void Show();
    bool IsOpen() const { return Handle() != nullptr; }

    win::Win32WindowGeometry& Geometry() { return geometry_; }
    IntStore& StrengthSlider() { return strengthSlider_; }
    // The item's mark, then the menu bar and its hotkeys rebuilt; kept while the console is closed.
    void SetItemChecked(int id, bool checked);
    void SetItemChecked(CommandId item, bool checked) override { SetItemChecked(Id(item), checked); }
    void SetConsoleShown(bool shown) override;
    void SetConsoleEnabled(bool enabled) override;
    void ShowMessage(const MessageText& message) override;
    // The console half of ModeChecks onto the menu.
    void ShowModeMarks();
    // The pattern drawn on the game's pixels again after the overlay moved, when alignment is on.
    void RedrawAligned();

    // What the "游戏中" menu acts on; without it those items do nothing.
    void SetPlaying(GameFollow& follow, PatternVisibility& visibility);
    void ShowFollowItem(bool checked, bool enabled);
    // Restored if minimised, then in front and active.
    void BringBack();
    const GlobalHotkeys& Hotkeys() const { return hotkeys_; }

    HWND ControlHandle(Control control) const { return controls_.Handle(control); }
    HWND FineTuneButton(std::size_t row) const { return controls_.FineTuneButton(row); }
    HWND StepRadio(std::size_t row) const { return controls_.StepRadio(row); }
    int Dpi() const { return dpi_; }

    // May throw: the window procedure of the base catches what escapes.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void ConsoleCreated();
    void StrengthChanged();
    void SelectPixelStep(int step);
    void SetReadout(int position);

    bool CreateControls();
    void RebuildMenuBar();

    void OnCommand(int id, int code, HWND control);
    // A menu command as the user gives it, from the menu, a hotkey or a system-wide key.
    void RunMenuCommand(int id);
    void OnMenuCommand(int id);
    // False, after saying so, when the window system cannot show the pattern on the overlay.
    bool OverlayCarries(ScanMode mode);
    bool FullScreenCarriesCrtDots();
    bool OnPixelAlignCommand(int id);
    void AfterMenuCommand(int id);
    void AskSourceResolution();
    bool OnPlayingCommand(CommandId id);
    void OnHotkey(int id);
    void RegisterGlobalHotkeys();
    void StepStrength(int direction);
    void OnTimer(UINT_PTR id);
    void OnDpiChanged(int dpi, const RECT& suggested);
    void OnActivate(bool active);
    LRESULT OnControlColour(HDC dc, HWND control, UINT message);

    ConsoleLinks links_;
    win::Win32WindowGeometry geometry_;
    ConsoleCommandContext commands_;
    ConsoleAsideRead asideRead_;
    AlignmentContext alignment_;
    SourceSize lastSourceSize_;
    // A fresh set per window, so a console created again starts its timer again.
    std::optional<win::ConsoleWindowTimers> timers_;
    StrengthTrackbar strengthSlider_;
    MenuModel menu_{ConsoleMenus};
    win::MenuBarView menuBar_;
    ConsoleControlSet controls_;
    int dpi_ = LayoutDpi;
    HWND lastFocus_ = nullptr;
    GlobalHotkeys hotkeys_;
    GameFollow* follow_ = nullptr;
    PatternVisibility* visibility_ = nullptr;
};

}  // namespace vornelle::console
