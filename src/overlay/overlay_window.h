// The layered, colour-keyed, top-most window that carries the scan pattern.
#pragma once

#include <windows.h>

#include <functional>

#include "core/menu_model.h"
#include "core/monitors.h"
#include "core/overlay_commands.h"
#include "core/pixel_alignment.h"
#include "core/playing_keys.h"
#include "core/program_commands.h"
#include "core/program_state.h"
#include "overlay/window_under_pointer.h"
#include "win/dib_canvas.h"
#include "win/menu_bar.h"
#include "win/message_loop.h"
#include "win/png_image.h"
#include "win/window_adapters.h"
#include "win/window_base.h"

namespace vornelle::overlay {

// The overlay's alpha slider is no control, only the value the timer rules read and write.
class PlainIntStore final : public IntStore {
public:
    int Read() const override { return value_; }
    void Write(int value) override { value_ = value; }

private:
    int value_ = 0;
};

// The executable's resources the overlay shows, as the program numbers them; 0 is none.
struct OverlayResources {
    int icon = 0;
    int sampleScreen = 0;
};

class OverlayWindow final : public win::BaseWindow<OverlayWindow>,
                            public OverlayControls,
                            public OverlayAlpha,
                            public ScreenUnderOverlay {
public:
    static constexpr wchar_t ClassName[] = L"VornelleOverlay";
    static constexpr int SplashLeft = 0;
    static constexpr int SplashTop = -56;
    static constexpr int SplashWidth = 640;
    static constexpr int SplashHeight = 480;
    // Posted to itself: activation is handed on once the activation under way has finished.
    static constexpr UINT HandOffActivationMessage = WM_APP + 0x41;
    // Posted to itself: a size refused for the pattern's sake is reported once the move or resize is over.
    static constexpr UINT ShapeLimitNoticeMessage = WM_APP + 0x42;

    OverlayWindow(ProgramState& state, ModeChecks& checks, win::MessageLoop& loop, ProgramCommands& program,
                  ModeMarksView& marks, OverlayResources resources = {});
    ~OverlayWindow();

    // Creates the window centred on the primary screen, prepares it and shows it.
    [[nodiscard]] bool Create();

    win::Win32WindowGeometry& Geometry() { return geometry_; }
    PatternContext& Patterns() { return patterns_; }

    void ApplyOverlayAlpha(int alpha) override;
    void SetFrame(Frame frame) override;
    void SetMenuShown(OverlayMenu menu, bool shown) override;
    void AddExtendedStyle(std::uint32_t bits) override;
    void ShowMessage(const MessageText& message) override;
    void OpenConsole() override;
    LONG_PTR ExtendedStyle() const;
    void SetExtendedStyle(LONG_PTR style);

    // The game window an attach lock was made on; 0 after a plain lock.
    WindowId AttachTarget() const { return attachTarget_.LastTarget(); }
    // Called on every tick of the attach timer, which runs for the whole life of the window.
    void SetTickListener(std::function<void()> listener) { tickListener_ = std::move(listener); }

    void HideSplash() override;
    // Rebuilds the menu bar from the overlay's half of the marks.
    void ShowModeMarks();

    std::optional<ScreenRead> ReadUnderOverlay() override;
    void WindowLeftTheArea() override { uncovered_ = true; }
    WindowRect ClientRectOnScreen() const override;
    // Called after the client area moved or changed size.
    void SetClientMovedListener(std::function<void()> listener) { clientMoved_ = std::move(listener); }

    // May throw: the window procedure of the base catches what escapes.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OverlayCreated();
    void RebuildMenuBar();
    void OnPaint();
    void PaintContent(HDC dc, const RECT& area) const;
    void OnTimer(UINT_PTR id);
    void OnCommand(int id);
    // False, after saying so, when the window system cannot show the mode at the window's size.
    bool WindowCarries(ScanMode mode) const;
    void OnLeftButtonDown(LPARAM lParam);
    void OnWindowPosChanging(WINDOWPOS& position);
    bool SizeExceedsShapeLimit(int width, int height) const;
    void ShowShapeLimitNotice();
    void CanvasFollowsMonitor();
    void OnWindowPosChanged();
    void PaintWholeAtOnce() const;
    void OnGetMinMaxInfo(MINMAXINFO& info) const;
    void OnActivate(WPARAM wParam);
    void HandActivationToModalWindow() const;
    RECT SplashRect() const;

    ProgramState& state_;
    ModeChecks& checks_;
    win::MessageLoop& loop_;
    ProgramCommands& program_;
    OverlayResources resources_;

    win::Win32WindowGeometry geometry_;
    win::OverlayWindowTimers timers_;
    win::Win32MonitorQueries monitors_;
    OverlayScreen screen_{monitors_};
    // The monitor the canvas was made for; -1 before it exists.
    int canvasMonitor_ = -1;
    std::function<void()> tickListener_;
    win::DibCanvas canvas_;
    WindowUnderPointer pointer_{canvas_};
    AttachTargetRecorder attachTarget_{pointer_};
    PlainIntStore alphaSlider_;
    PatternContext patterns_;
    OverlayCommandContext commands_;
    MenuModel menu_{OverlayMenus};
    win::MenuBarView menuBar_;
    win::DecodedBitmap sampleScreen_;
    win::UniqueBrush keyBrush_;
    bool splashShown_ = true;
    bool shapeLimitNoticePending_ = false;
    // Between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE: the user moves or sizes the window by its frame.
    bool sizingByFrame_ = false;
    std::function<void()> clientMoved_;
    WindowRect lastClient_{};
    bool uncovered_ = false;
};

}  // namespace vornelle::overlay
