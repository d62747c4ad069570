// The small interfaces through which the core acts on the windows. The window layer implements
// them; the core tests fake them. No window-system type appears here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/rect.h"

namespace vornelle {

enum class PenStyle : int { Solid = 1, Dotted = 3 };

// Colours in the 0x00BBGGRR layout.
using Colour = std::uint32_t;
inline constexpr Colour ColorKey = 0x00FF00;
inline constexpr Colour Black = 0x000000;

// The retained pattern canvas. Every primitive reaches the retained image at once and the screen
// within one display frame where showing it is cheap (where it is dear, showing takes at most a
// quarter of a render), and clips silently at the surface's edges.
class PatternSurface {
public:
    virtual ~PatternSurface() = default;
    virtual void SetPenStyle(PenStyle style) = 0;
    // 0 is the thinnest line the surface can draw (one pixel).
    virtual void SetPenWidth(int width) = 0;
    // Right and bottom edges excluded; fills with ColorKey.
    virtual void ClearRect(int left, int top, int width, int height) = 0;
    // The end point itself is not drawn.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void DrawPoint(int x, int y, Colour colour) = 0;
    // Whatever has been drawn but not yet shown reaches the screen before this returns. A render
    // ends with it; a surface that shows each primitive on its own has nothing to do.
    virtual void FinishDrawing() {}
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// The screen's size, read afresh at every call: the overlay's monitor, which on a machine with one
// monitor is the primary screen.
class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // The screen's top-left corner; the primary screen's is the origin, a monitor left of or above
    // it has negative coordinates.
    virtual int ScreenLeft() const { return 0; }
    virtual int ScreenTop() const { return 0; }
};

// A window's outer rectangle as the window system reports it, right and bottom exclusive.
using WindowRect = Rect;

// An opaque window identity as the window system hands it out; 0 is no window.
using WindowId = std::uintptr_t;

// What the attach-follow step asks of the window system.
class PointerQueries {
public:
    virtual ~PointerQueries() = default;
    virtual std::optional<Point> CursorPosition() const = 0;
    virtual WindowId WindowAtPoint(Point p) const = 0;
    virtual std::optional<WindowRect> OuterRectOf(WindowId window) const = 0;
};

// An integer store such as a slider's position: a read returns the value last written (or
// last reached by the user); a write raises no change event.
class IntStore {
public:
    virtual ~IntStore() = default;
    virtual int Read() const = 0;
    virtual void Write(int value) = 0;
};

// Constant opacity of the overlay, key colour kept fully transparent.
class OverlayAlpha {
public:
    virtual ~OverlayAlpha() = default;
    virtual void ApplyOverlayAlpha(int alpha) = 0;
};

// Each window's own timers, and how many each has.
enum class OverlayTimer : int { DefaultMode, Attach, AlphaSettle };
enum class ConsoleTimer : int { Strength };
constexpr std::size_t TimerCount(OverlayTimer)
{
    return 3;
}
constexpr std::size_t TimerCount(ConsoleTimer)
{
    return 1;
}
inline constexpr int TimerPeriodMs = 60;

// Owns the rule that writing a timer's current period changes nothing, so a running timer keeps
// its phase; the window layer only starts and stops.
template <typename Id>
class Timers {
public:
    virtual ~Timers() = default;

    void SetTimerPeriod(Id timer, int periodMs)
    {
        int& current = periods_[static_cast<std::size_t>(timer)];
        if (periodMs == current) return;
        StopTimer(timer);
        current = periodMs > 0 ? periodMs : 0;
        if (current > 0) StartTimer(timer, current);
    }

    int Period(Id timer) const { return periods_[static_cast<std::size_t>(timer)]; }

protected:
    virtual void StartTimer(Id timer, int periodMs) = 0;
    virtual void StopTimer(Id timer) = 0;

private:
    std::array<int, TimerCount(Id{})> periods_{};
};
using OverlayTimers = Timers<OverlayTimer>;
using ConsoleTimers = Timers<ConsoleTimer>;

}  // namespace vornelle
