// The console's window layout: window settings and every control, in pixels at 96 DPI. Places are
// relative to the client area of the control's parent (the window, below its menu bar, or a
// group box's top-left corner).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/geometry.h"

namespace vornelle::console {

inline constexpr std::string_view ConsoleCaption = "Vornelle控制台(正式版)";
inline constexpr int ConsoleOuterWidth = 460;
inline constexpr int ConsoleOuterHeight = 312;
inline constexpr int LayoutDpi = 96;

// Rounded as MulDiv rounds, half away from zero.
constexpr int ScaleForDpi(int value, int dpi)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * dpi;
    const std::int64_t half = LayoutDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / LayoutDpi : -((-product + half) / LayoutDpi));
}

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

constexpr LayoutRect ScaleForDpi(const LayoutRect& r, int dpi)
{
    // Edges scale, so neighbouring controls stay neighbours whatever the rounding.
    const int left = ScaleForDpi(r.x, dpi);
    const int top = ScaleForDpi(r.y, dpi);
    return {left, top, ScaleForDpi(r.x + r.width, dpi) - left, ScaleForDpi(r.y + r.height, dpi) - top};
}

enum class ControlKind { Slider, Label, Readout, GroupBox, PushButton, RadioButton };

// The controls other than the fine-tune and step buttons, in creation order: a group box comes
// before the controls inside it. The value is the row in ConsoleControls.
enum class Control : std::size_t {
    StrengthSlider,
    StrengthCaption,
    StrengthReadout,
    PercentSign,
    PositionGroup,
    ResolutionGroup,
    StepCaption,
    StepLabel,
    StepGroup,
    Count,
};

// The parent of a control that sits directly on the window.
inline constexpr Control InWindow = Control::Count;

struct ControlDef {
    Control control;
    std::string_view formName;
    ControlKind kind;
    Control parent;
    LayoutRect place;
    std::string_view text;
    bool handPointer;
};

inline constexpr std::array<ControlDef, static_cast<std::size_t>(Control::Count)> ConsoleControls{{
    {Control::StrengthSlider, "滑块条1", ControlKind::Slider, InWindow, {8, 6, 440, 35}, "", true},
    {Control::StrengthCaption, "标签3", ControlKind::Label, InWindow, {15, 49, 96, 16}, "当前扫描强度为：", false},
    {Control::StrengthReadout, "编辑框1", ControlKind::Readout, InWindow, {115, 48, 20, 19}, "", false},
    {Control::PercentSign, "标签4", ControlKind::Label, InWindow, {134, 49, 9, 16}, "%", false},
    {Control::PositionGroup, "分组框1", ControlKind::GroupBox, InWindow, {6, 73, 150, 136}, "鼠标微调扫描位置", false},
    {Control::ResolutionGroup,
     "分组框2",
     ControlKind::GroupBox,
     InWindow,
     {160, 47, 288, 162},
     "鼠标微调分辨率",
     false},
    {Control::StepCaption,
     "标签1",
     ControlKind::Label,
     Control::ResolutionGroup,
     {8, 22, 85, 15},
     "当前微调像素为",
     false},
    {Control::StepLabel, "标签2", ControlKind::Label, Control::ResolutionGroup, {105, 22, 24, 15}, "0", false},
    {Control::StepGroup, "分组框3", ControlKind::GroupBox, InWindow, {6, 214, 442, 44}, "鼠标微调移动像素选择", false},
}};

constexpr bool RowsInOrder()
{
    for (std::size_t i = 0; i < ConsoleControls.size(); ++i) {
        if (static_cast<std::size_t>(ConsoleControls[i].control) != i) return false;
        // A parent is created before its children.
        const Control parent = ConsoleControls[i].parent;
        if (parent != InWindow && static_cast<std::size_t>(parent) >= i) return false;
    }
    return true;
}
static_assert(RowsInOrder());

// The fine-tune buttons: children of the window, caption from the operation, no default button.
inline constexpr int FineTuneButtonWidth = 64;
inline constexpr int FineTuneButtonHeight = 32;

struct FineTuneButtonDef {
    std::string_view formName;
    int x;
    int y;
    FineTuneOp op;
};

inline constexpr std::array<FineTuneButtonDef, FineTuneOpCount> FineTuneButtons{{
    {"按钮3", 49, 95, FineTuneOp::MoveUp},
    {"按钮1", 11, 133, FineTuneOp::MoveLeft},
    {"按钮2", 86, 133, FineTuneOp::MoveRight},
    {"按钮4", 49, 172, FineTuneOp::MoveDown},
    {"按钮17", 307, 57, FineTuneOp::StretchTop},
    {"按钮18", 378, 57, FineTuneOp::ShrinkTop},
    {"按钮5", 166, 95, FineTuneOp::StretchAll},
    {"按钮6", 236, 95, FineTuneOp::ShrinkAll},
    {"按钮11", 307, 95, FineTuneOp::StretchBottom},
    {"按钮12", 378, 95, FineTuneOp::ShrinkBottom},
    {"按钮7", 166, 133, FineTuneOp::StretchWidth},
    {"按钮9", 236, 133, FineTuneOp::ShrinkWidth},
    {"按钮13", 307, 133, FineTuneOp::StretchLeft},
    {"按钮14", 378, 133, FineTuneOp::ShrinkLeft},
    {"按钮8", 166, 172, FineTuneOp::StretchHeight},
    {"按钮10", 236, 172, FineTuneOp::ShrinkHeight},
    {"按钮15", 307, 172, FineTuneOp::StretchRight},
    {"按钮16", 378, 172, FineTuneOp::ShrinkRight},
}};

constexpr LayoutRect PlaceOf(const FineTuneButtonDef& button)
{
    return {button.x, button.y, FineTuneButtonWidth, FineTuneButtonHeight};
}

// The step radio buttons: children of StepGroup, one automatic group, the first checked.
inline constexpr int StepRadioY = 19;
inline constexpr int StepRadioWidth = 56;
inline constexpr int StepRadioHeight = 15;
inline constexpr Control StepRadioParent = Control::StepGroup;

struct StepRadioDef {
    std::string_view formName;
    std::string_view caption;
    int x;
    int step;
};

inline constexpr std::array<StepRadioDef, 7> StepRadios{{
    {"单选框1", "1像素", 7, 1},
    {"单选框2", "2像素", 69, 2},
    {"单选框3", "3像素", 131, 3},
    {"单选框4", "4像素", 193, 4},
    {"单选框5", "5像素", 255, 5},
    {"单选框6", "10像素", 316, 10},
    {"单选框7", "20像素", 377, 20},
}};

constexpr LayoutRect PlaceOf(const StepRadioDef& radio)
{
    return {radio.x, StepRadioY, StepRadioWidth, StepRadioHeight};
}

// Control ids, clear of IDOK and IDCANCEL and of the menu's command ids.
inline constexpr int ControlIdFirst = 100;
inline constexpr int FineTuneButtonIdFirst = 200;
inline constexpr int StepRadioIdFirst = 300;

}  // namespace vornelle::console
