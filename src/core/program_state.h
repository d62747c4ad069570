// The program-wide variables both windows share, the overlay's phases, and the timer rules that
// carry out the delayed work of the overlay's commands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/ports.h"
#include "core/scan_pattern.h"
#include "core/window_geometry.h"

namespace vornelle {

// 4 is deliberately unused.
enum class OverlayState : std::int32_t {
    Fresh = 0,
    PendingLock = 1,
    PendingAttach = 2,
    PendingReturn = 3,
    Settled = 5,
};

// A window's outer rectangle as the geometry commands save and restore it.
struct OverlayRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const OverlayRect&, const OverlayRect&) = default;
};

struct ProgramState {
    std::int32_t patternApplied = 0;
    OverlayState overlayState = OverlayState::Fresh;
    std::int32_t attachTracking = 0;
    std::int32_t pixelStep = 0;
    std::int32_t screenshotCount = 0;
    std::int32_t consoleStrengthInitDone = 0;
    OverlayRect fullscreenRestoreRect;
    WindowRect cursorWindowRect;
    OverlayRect attachRestoreRect;
    // The mode the canvas shows, so that a canvas made anew for another monitor can show it again.
    std::optional<ScanMode> renderedMode;
};

inline constexpr ScanMode DefaultMode = ScanMode::VerticalInterlacedX1;

// The overlay's size at creation; the default pattern waits until the user has left it.
inline constexpr std::int32_t InitialOverlayWidth = 640;
inline constexpr std::int32_t InitialOverlayHeight = 480;

inline constexpr int SettledAlpha = 190;
inline constexpr int OpaqueAlpha = 255;

// Tracking, then the settle timer, then the pending state. Commands arm before they open a message
// box or the console, because the ticks keep running inside those.
void ArmOverlayState(ProgramState& state, OverlayTimers& timers, int attachTracking, OverlayState pending);

enum class OverlayCommand : int { SmartAttach, LockCurrentWindow, LockFromAttach, ReturnFromAttach };

struct OverlayArming {
    OverlayCommand command;
    int attachTracking;
    OverlayState pending;
};

inline constexpr std::array<OverlayArming, 4> OverlayArmings{{
    {OverlayCommand::SmartAttach, 1, OverlayState::PendingAttach},
    {OverlayCommand::LockCurrentWindow, 0, OverlayState::PendingLock},
    {OverlayCommand::LockFromAttach, 0, OverlayState::PendingLock},
    {OverlayCommand::ReturnFromAttach, 0, OverlayState::PendingReturn},
}};

void ArmOverlayState(ProgramState& state, OverlayTimers& timers, OverlayCommand command);

// What the pattern commands ask of the windows beyond drawing.
class OverlayView {
public:
    virtual ~OverlayView() = default;
    // Hides the sample picture for good.
    virtual void HideSplash() = 0;
};

// The program tells every window whose menu shows mode marks; each rebuilds its menu bar from ModeChecks.
class ModeMarksView {
public:
    virtual ~ModeMarksView() = default;
    virtual void ModeMarksChanged() = 0;
};

struct PatternContext {
    ProgramState& state;
    ModeChecks& checks;
    PatternSurface& canvas;
    const ScreenMetrics& screen;
    OverlayView& view;
    ModeMarksView& marks;
};

// RenderScanPattern on the overlay's canvas, remembering the mode.
void RenderPattern(PatternContext& context, ScanMode mode, PenOrder order);
// Draws the remembered mode again on a canvas that was made anew; nothing when none was drawn.
void RedrawRenderedPattern(PatternContext& context);

// The overlay menu's mode items.
void SelectModeFromOverlay(PatternContext& context, ScanMode mode);
// The console menu's mode items: no splash, no patternApplied, the overlay's marks kept.
void SelectModeFromConsole(PatternContext& context, ScanMode mode);

// One rule per timer; the window layer calls each on every tick of its timer.
void DefaultModeTick(PatternContext& context, const WindowGeometry& overlay, OverlayTimers& timers);
void AttachTick(ProgramState& state, WindowGeometry& overlay, const PointerQueries& pointer);
void AlphaSettleTick(ProgramState& state, OverlayTimers& timers, IntStore& alphaSlider, OverlayAlpha& alpha);
void ConsoleStrengthTick(ProgramState& state, ConsoleTimers& timers, IntStore& strengthSlider, OverlayAlpha& alpha);

}  // namespace vornelle
