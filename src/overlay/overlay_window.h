// The layered, colour-keyed, top-most window that carries the scan pattern.
#pragma once

#include <windows.h>

#include <functional>

#include "core/menu_model.h"
#include "core/overlay_commands.h"
#include "core/playing_keys.h"
#include "core/program_commands.h"
#include "core/program_state.h"
#include "win/dib_canvas.h"
#include "win/menu_bar.h"
#include "win/message_loop.h"
#include "win/png_image.h"
#include "win/window_adapters.h"
#include "win/window_base.h"

namespace vornelle::overlay {

// The executable's resources the overlay shows, as the program numbers them; 0 is none.
struct OverlayResources {
    int icon = 0;
    int sampleScreen = 0;
};

class OverlayWindow final : public win::BaseWindow<OverlayWindow>, public OverlayControls, public OverlayAlpha {
public:
    static constexpr wchar_t ClassName[] = L"VornelleOverlay";
    static constexpr int SplashLeft = 0;
    static constexpr int SplashTop = -56;
    static constexpr int SplashWidth = 640;
    static constexpr int SplashHeight = 480;
    // Posted to itself: activation is handed on once the activation under way has finished.
    static constexpr UINT HandOffActivationMessage = WM_APP + 0x41;

    OverlayWindow(ProgramState& state, ModeChecks& checks, win::MessageLoop& loop, ProgramCommands& program,
                  OverlayResources resources = {});
    ~OverlayWindow();

    // Creates the window centred on the primary screen, prepares it and shows it.
    [[nodiscard]] bool Create();

    WindowGeometry& Geometry() { return geometry_; }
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
    void ModeChecksChanged() override;

    // May throw: the window procedure of the base catches what escapes.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OverlayCreated();
    void RebuildMenuBar();
    void OnPaint();
    void PaintContent(HDC dc, const RECT& area) const;
    void OnTimer(UINT_PTR id);
    void OnCommand(int id);
    void OnLeftButtonDown(LPARAM lParam);
    void OnWindowPosChanging(WINDOWPOS& position) const;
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
    win::WindowTimers timers_;
    win::Win32ScreenMetrics screen_;
    win::Win32PointerQueries pointer_;
    AttachTargetRecorder attachTarget_{pointer_};
    std::function<void()> tickListener_;
    win::DibCanvas canvas_;
    PlainIntStore alphaSlider_;
    PatternContext patterns_;
    OverlayCommandContext commands_;
    MenuModel menu_{OverlayMenus};
    win::MenuBarView menuBar_;
    win::DecodedBitmap sampleScreen_;
    win::UniqueBrush keyBrush_;
    bool splashShown_ = true;
};

}  // namespace vornelle::overlay
