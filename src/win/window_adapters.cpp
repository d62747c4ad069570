/*
 * Carries reads and writes of a window's position, size and placement to Win32, and answers
 * queries about monitors and the pointer. The window's rectangle is read afresh for each use, and
 * a write of one edge or dimension passes the others back as they stand. Those writes end in
 * Written, which keeps a short trail while watching is on; PutBackAfterLateAnswer later compares
 * the window with that trail. Placement changes leave no entry in it.
 */
#include "win/window_adapters.h"

#include <algorithm>
#include <span>

#include "win/rects.h"
#include "win/wine_shape.h"

namespace vornelle::win {

RECT Win32WindowGeometry::Rect() const
{
    // Without a window this stays all zeros, so the getters answer 0.
    RECT rect{};
    if (window_) GetWindowRect(window_, &rect);
    return rect;
}

void Win32WindowGeometry::WriteLeft(std::int32_t v)
{
    // MoveWindow takes the whole rectangle, so the top edge and the size are read first and passed
    // back unchanged.
    const RECT r = Rect();
    MoveWindow(window_, v, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    Written();
}

void Win32WindowGeometry::WriteTop(std::int32_t v)
{
    const RECT r = Rect();
    MoveWindow(window_, r.left, v, r.right - r.left, r.bottom - r.top, TRUE);
    Written();
}

void Win32WindowGeometry::WriteWidth(std::int32_t v)
{
    const RECT r = Rect();
    SetWindowPos(window_, nullptr, 0, 0, v, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Written();
}

void Win32WindowGeometry::WriteHeight(std::int32_t v)
{
    const RECT r = Rect();
    SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, v, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Written();
}

void Win32WindowGeometry::Written()
{
    if (!watchLateAnswers_) return;
    // Tick counts are unsigned, so the differences taken from them stay right when the counter
    // wraps to 0.
    const DWORD now = GetTickCount();
    // A write after a still moment starts a new run.
    if (now - lastWriteTick_ > WindowManagerAnswerMs) wayCount_ = 0;
    // With all eight places taken, the oldest rectangle drops out, the other seven move down and
    // the new one goes in at index 7.
    if (wayCount_ == WayLength) {
        std::move(way_.begin() + 1, way_.end(), way_.begin());
        --wayCount_;
    }
    // Read back from the window, not taken from the value asked for: the window's size limits may
    // have changed it.
    way_[wayCount_++] = Rect();
    lastWriteTick_ = now;
}

bool Win32WindowGeometry::PutBackAfterLateAnswer()
{
    if (!watchLateAnswers_ || wayCount_ < 2 || GetTickCount() - lastWriteTick_ > WindowManagerAnswerMs) return false;
    const RECT now = Rect();
    const RECT& left = way_[wayCount_ - 1];
    if (EqualRect(&now, &left)) return false;
    // Only earlier rectangles count as late answers. After writes that left A, B and C, a window
    // found at B goes back to C, while one found at an unknown D was moved by something else and
    // is left alone.
    const auto onTheWay = std::span(way_).first(wayCount_ - 1);
    if (std::none_of(onTheWay.begin(), onTheWay.end(), [&](const RECT& r) { return EqualRect(&r, &now) != FALSE; }))
        return false;
    SetWindowPos(window_, nullptr, left.left, left.top, left.right - left.left, left.bottom - left.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void Win32WindowGeometry::WritePlacement(WindowPlacement p)
{
    // A hidden window keeps nothing of it: showing it later does not apply it.
    if (!window_ || !IsWindowVisible(window_)) return;
    switch (p) {
        case WindowPlacement::Normal: ShowWindow(window_, SW_SHOWNORMAL); break;
        case WindowPlacement::Centred: Centre(); break;
        case WindowPlacement::Minimised: ShowWindow(window_, SW_MINIMIZE); break;
        case WindowPlacement::Maximised: ShowWindow(window_, SW_MAXIMIZE); break;
    }
}

void Win32WindowGeometry::Centre()
{
    // Restored first, since the rectangle of a minimised or maximised window would give the wrong
    // size to centre.
    if (IsIconic(window_) || IsZoomed(window_)) ShowWindow(window_, SW_RESTORE);
    const RECT r = Rect();
    const Win32ScreenMetrics primary;
    const Point origin = CentredOnScreen(centreScreen_ ? *centreScreen_ : primary, r.right - r.left, r.bottom - r.top);
    if (origin.x == r.left && origin.y == r.top) return;
    SetWindowPos(window_, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<WindowRect> Win32MonitorQueries::WindowArea() const
{
    RECT rect{};
    if (!window_ || !GetWindowRect(window_, &rect)) return std::nullopt;
    return FromRECT(rect);
}

namespace {

// The system hands each monitor's rectangle to the callback; the primary is the one at the origin. One call
// for the whole list: the renderer asks for it once per line.
BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM context)
{
    auto& list = *reinterpret_cast<MonitorList*>(context);
    if (!rect) return TRUE;
    list.Add(FromRECT(*rect));
    // The primary goes first: it wins the ties.
    if (rect->left == 0 && rect->top == 0) {
        const auto begin = list.rects.begin();
        // With A and B listed and the primary P just added, count is 3 and the rotation turns A,
        // B, P into P, A, B; the others keep their order.
        std::rotate(begin, begin + (list.count - 1), begin + list.count);
    }
    return TRUE;
}

}  // namespace

MonitorList Win32MonitorQueries::Monitors() const
{
    MonitorList list;
    if (!EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&list)) || list.count == 0) {
        // Drops whatever an enumeration that failed midway had already added.
        list = {};
        list.Add(WindowRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    }
    return list;
}

}  // namespace vornelle::win

namespace vornelle::win {

std::optional<Point> Win32PointerQueries::CursorPosition() const
{
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return Point{point.x, point.y};
}

WindowId Win32PointerQueries::WindowAtPoint(Point p) const
{
    // Where no window lies at the point the id is 0, which OuterRectOf answers with nullopt.
    return reinterpret_cast<WindowId>(WindowFromPoint(POINT{p.x, p.y}));
}

std::optional<WindowRect> Win32PointerQueries::OuterRectOf(WindowId window) const
{
    RECT rect{};
    if (!window || !GetWindowRect(reinterpret_cast<HWND>(window), &rect)) return std::nullopt;
    return FromRECT(rect);
}

}  // namespace vornelle::win
