// The core's ports on real windows: geometry, timers, the screen size and the monitors.
#pragma once

#include <windows.h>

#include <array>

#include "core/monitors.h"
#include "core/ports.h"
#include "core/window_geometry.h"

namespace vornelle::win {

class Win32WindowGeometry final : public WindowGeometry {
public:
    explicit Win32WindowGeometry(HWND window = nullptr) : window_(window) {}
    void Attach(HWND window) { window_ = window; }
    HWND Window() const { return window_; }
    // The screen that Centred centres on; without one, the primary screen.
    void CentreOn(const ScreenMetrics* screen) { centreScreen_ = screen; }

    std::int32_t GetLeft() const override { return Rect().left; }
    std::int32_t GetTop() const override { return Rect().top; }
    std::int32_t GetWidth() const override { return Rect().right - Rect().left; }
    std::int32_t GetHeight() const override { return Rect().bottom - Rect().top; }

    // A window manager may answer a run of writes late, with a rectangle the window had on the way,
    // and Wine applies that answer over the last write (X11 desktops; never on Windows).
    void WatchLateAnswers(bool watch) { watchLateAnswers_ = watch; }
    // Within a moment of the last write, a window standing at a rectangle it passed through on the
    // way is put back where the writes left it. True when it was.
    bool PutBackAfterLateAnswer();

protected:
    void WriteLeft(std::int32_t v) override;
    void WriteTop(std::int32_t v) override;
    void WriteWidth(std::int32_t v) override;
    void WriteHeight(std::int32_t v) override;
    void WritePlacement(WindowPlacement p) override;

private:
    RECT Rect() const;
    void Centre();
    // After every write: the rectangle it left, and when.
    void Written();

    static constexpr std::size_t WayLength = 8;

    HWND window_;
    const ScreenMetrics* centreScreen_ = nullptr;
    bool watchLateAnswers_ = false;
    // The rectangles the last writes left, the latest last.
    std::array<RECT, WayLength> way_{};
    std::size_t wayCount_ = 0;
    DWORD lastWriteTick_ = 0;
};

// The primary screen.
class Win32ScreenMetrics final : public ScreenMetrics {
public:
    int ScreenWidth() const override { return GetSystemMetrics(SM_CXSCREEN); }
    int ScreenHeight() const override { return GetSystemMetrics(SM_CYSCREEN); }
};

// One window's outer rectangle and the monitors' rectangles, the primary first; when the system
// lists no monitor, the primary screen from the system metrics.
class Win32MonitorQueries final : public MonitorQueries {
public:
    explicit Win32MonitorQueries(HWND window = nullptr) : window_(window) {}
    void Attach(HWND window) { window_ = window; }

    std::optional<WindowRect> WindowArea() const override;
    MonitorList Monitors() const override;

private:
    HWND window_;
};

// Timer ids on the window are the timer's values plus one (0 is no timer).
template <typename Id>
class WindowTimers final : public Timers<Id> {
public:
    explicit WindowTimers(HWND window = nullptr) : window_(window) {}
    void Attach(HWND window) { window_ = window; }
    static UINT_PTR EventId(Id timer) { return static_cast<UINT_PTR>(timer) + 1; }
    static Id FromEventId(UINT_PTR id) { return static_cast<Id>(id - 1); }

protected:
    void StartTimer(Id timer, int periodMs) override
    {
        if (window_) SetTimer(window_, EventId(timer), static_cast<UINT>(periodMs), nullptr);
    }
    void StopTimer(Id timer) override
    {
        if (window_) KillTimer(window_, EventId(timer));
    }

private:
    HWND window_;
};
using OverlayWindowTimers = WindowTimers<OverlayTimer>;
using ConsoleWindowTimers = WindowTimers<ConsoleTimer>;

}  // namespace vornelle::win

namespace vornelle::win {

class Win32PointerQueries final : public PointerQueries {
public:
    std::optional<Point> CursorPosition() const override;
    WindowId WindowAtPoint(Point p) const override;
    std::optional<WindowRect> OuterRectOf(WindowId window) const override;
};

}  // namespace vornelle::win
