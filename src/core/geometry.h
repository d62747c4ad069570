// Every change of the overlay's position and size. Each field is read from the live window just
// before it changes and written on its own, so multi-field operations pass through intermediate
// rectangles in a fixed order and each step sees the limiting of the one before.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/ports.h"
#include "core/program_state.h"
#include "core/window_geometry.h"

namespace vornelle {

enum class FineTuneOp : int {
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    StretchAll,
    ShrinkAll,
    StretchWidth,
    ShrinkWidth,
    StretchHeight,
    ShrinkHeight,
    StretchTop,
    ShrinkTop,
    StretchBottom,
    ShrinkBottom,
    StretchLeft,
    ShrinkLeft,
    StretchRight,
    ShrinkRight,
};

inline constexpr int FineTuneOpCount = 18;

enum class RectField : int { Left, Top, Width, Height };

// field <- field + stepsTimes * step
struct FineTuneStep {
    RectField field;
    int stepsTimes;
};

struct FineTuneRow {
    FineTuneOp op;
    std::string_view caption;
    int stepCount;
    std::array<FineTuneStep, 4> steps;
};

// The symmetric width and height pairs change the size before the position; the others move the
// edge first.
inline constexpr std::array<FineTuneRow, FineTuneOpCount> FineTuneTable{{
    {FineTuneOp::MoveLeft, "向左移动", 1, {{{RectField::Left, -1}}}},
    {FineTuneOp::MoveRight, "向右移动", 1, {{{RectField::Left, +1}}}},
    {FineTuneOp::MoveUp, "向上移动", 1, {{{RectField::Top, -1}}}},
    {FineTuneOp::MoveDown, "向下移动", 1, {{{RectField::Top, +1}}}},
    {FineTuneOp::StretchAll,
     "等比拉伸",
     4,
     {{{RectField::Left, -1}, {RectField::Top, -1}, {RectField::Width, +2}, {RectField::Height, +2}}}},
    {FineTuneOp::ShrinkAll,
     "等比缩放",
     4,
     {{{RectField::Left, +1}, {RectField::Top, +1}, {RectField::Width, -2}, {RectField::Height, -2}}}},
    {FineTuneOp::StretchWidth, "等宽拉伸", 2, {{{RectField::Width, +2}, {RectField::Left, -1}}}},
    {FineTuneOp::ShrinkWidth, "等宽缩放", 2, {{{RectField::Width, -2}, {RectField::Left, +1}}}},
    {FineTuneOp::StretchHeight, "等高拉伸", 2, {{{RectField::Height, +2}, {RectField::Top, -1}}}},
    {FineTuneOp::ShrinkHeight, "等高缩放", 2, {{{RectField::Height, -2}, {RectField::Top, +1}}}},
    {FineTuneOp::StretchTop, "上边拉伸", 2, {{{RectField::Top, -1}, {RectField::Height, +1}}}},
    {FineTuneOp::ShrinkTop, "上边缩放", 2, {{{RectField::Top, +1}, {RectField::Height, -1}}}},
    {FineTuneOp::StretchBottom, "下边拉伸", 1, {{{RectField::Height, +1}}}},
    {FineTuneOp::ShrinkBottom, "下边缩放", 1, {{{RectField::Height, -1}}}},
    {FineTuneOp::StretchLeft, "左边拉伸", 2, {{{RectField::Left, -1}, {RectField::Width, +1}}}},
    {FineTuneOp::ShrinkLeft, "左边缩放", 2, {{{RectField::Left, +1}, {RectField::Width, -1}}}},
    {FineTuneOp::StretchRight, "右边拉伸", 1, {{{RectField::Width, +1}}}},
    {FineTuneOp::ShrinkRight, "右边缩放", 1, {{{RectField::Width, -1}}}},
}};

constexpr const FineTuneRow& FineTuneRowOf(FineTuneOp op)
{
    return FineTuneTable[static_cast<std::size_t>(op)];
}

// step is pixelStep at the moment of the click.
void ApplyFineTune(WindowGeometry& window, FineTuneOp op, int step);

// Reads left, top, width, height, in this order.
OverlayRect CaptureOverlayRect(const WindowGeometry& window);
// Writes left, top, width, height, in this order.
void RestoreOverlayRect(WindowGeometry& window, const OverlayRect& rect);
// Normal placement, then top, left, width and height of the screen (the overlay's monitor).
void CoverScreen(WindowGeometry& window, const ScreenMetrics& screen);

void EnterFullScreen(ProgramState& state, WindowGeometry& overlay, const ScreenMetrics& screen);
// The saved rectangle is kept, so a second call restores it again.
void LeaveFullScreen(const ProgramState& state, WindowGeometry& overlay);

// One attach-follow step: the overlay takes the outer rectangle of the window under the pointer.
// Writes all four fields on every call, whether or not anything changed.
void FollowWindowUnderCursor(ProgramState& state, WindowGeometry& overlay, const PointerQueries& pointer);

}  // namespace vornelle
