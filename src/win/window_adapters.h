// The core's ports on real windows: geometry, timers and the screen size.
#pragma once

#include <windows.h>

#include "core/ports.h"
#include "core/window_geometry.h"

namespace vornelle::win {

class Win32WindowGeometry final : public WindowGeometry {
public:
    explicit Win32WindowGeometry(HWND window = nullptr) : window_(window) {}
    void Attach(HWND window) { window_ = window; }

    std::int32_t GetLeft() const override { return Rect().left; }
    std::int32_t GetTop() const override { return Rect().top; }
    std::int32_t GetWidth() const override { return Rect().right - Rect().left; }
    std::int32_t GetHeight() const override { return Rect().bottom - Rect().top; }

protected:
    void WriteLeft(std::int32_t v) override;
    void WriteTop(std::int32_t v) override;
    void WriteWidth(std::int32_t v) override;
    void WriteHeight(std::int32_t v) override;
    void WritePlacement(WindowPlacement p) override;

private:
    RECT Rect() const;
    void Centre();

    HWND window_;
};

class Win32ScreenMetrics final : public ScreenMetrics {
public:
    int ScreenWidth() const override { return GetSystemMetrics(SM_CXSCREEN); }
    int ScreenHeight() const override { return GetSystemMetrics(SM_CYSCREEN); }
};

// Timer ids on the window are the TimerId values plus one (0 is no timer).
class WindowTimers final : public Timers {
public:
    explicit WindowTimers(HWND window = nullptr) : window_(window) {}
    void Attach(HWND window) { window_ = window; }
    static UINT_PTR EventId(TimerId timer) { return static_cast<UINT_PTR>(timer) + 1; }
    static TimerId FromEventId(UINT_PTR id) { return static_cast<TimerId>(id - 1); }

protected:
    void StartTimer(TimerId timer, int periodMs) override;
    void StopTimer(TimerId timer) override;

private:
    HWND window_;
};

}  // namespace vornelle::win

namespace vornelle::win {

class Win32PointerQueries final : public PointerQueries {
public:
    std::optional<Point> CursorPosition() const override;
    WindowId WindowAtPoint(Point p) const override;
    std::optional<WindowRect> OuterRectOf(WindowId window) const override;
};

}  // namespace vornelle::win
