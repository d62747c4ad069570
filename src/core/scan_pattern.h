// The pattern kinds the overlay can show, how each is drawn, and the check marks of the mode items
// on both menus.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/ports.h"

namespace vornelle {

// In menu order: the ten scan modes proper, then the console's veil and dot matrix.
enum class ScanMode : int {
    HorizontalInterlacedX1,
    HorizontalInterlacedX2,
    HorizontalDoubleX1,
    HorizontalDoubleX2,
    VerticalInterlacedX1,
    VerticalInterlacedX2,
    VerticalDoubleX1,
    VerticalDoubleX2,
    GridX1,
    GridX2,
    BrightnessVeil,
    CrtDots,
};

inline constexpr int ScanModeCount = 12;
// The modes both menus offer; the rest exist only on the console.
inline constexpr int ScanModeItemCount = 10;

constexpr std::size_t ModeIndex(ScanMode mode)
{
    return static_cast<std::size_t>(mode);
}
constexpr bool IsScanModeItem(ScanMode mode)
{
    return ModeIndex(mode) < ScanModeItemCount;
}

enum class ScanLayout : int { Rows, Columns, Grid, Dots };

struct ScanPattern {
    ScanMode mode;
    ScanLayout layout;
    // Line or dot number i (from 1) lies at spacing * i.
    int spacing;
    PenStyle penStyle;
    // 0 is the one-pixel pen.
    int penWidth;
    Colour dotColour;
};

inline constexpr std::array<ScanPattern, ScanModeCount> ScanCatalogue{{
    {ScanMode::HorizontalInterlacedX1, ScanLayout::Rows, 2, PenStyle::Solid, 0, Black},
    {ScanMode::HorizontalInterlacedX2, ScanLayout::Rows, 3, PenStyle::Solid, 2, Black},
    {ScanMode::HorizontalDoubleX1, ScanLayout::Rows, 3, PenStyle::Solid, 0, Black},
    {ScanMode::HorizontalDoubleX2, ScanLayout::Rows, 4, PenStyle::Solid, 2, Black},
    {ScanMode::VerticalInterlacedX1, ScanLayout::Columns, 2, PenStyle::Solid, 0, Black},
    {ScanMode::VerticalInterlacedX2, ScanLayout::Columns, 3, PenStyle::Solid, 2, Black},
    {ScanMode::VerticalDoubleX1, ScanLayout::Columns, 3, PenStyle::Solid, 0, Black},
    {ScanMode::VerticalDoubleX2, ScanLayout::Columns, 4, PenStyle::Solid, 2, Black},
    {ScanMode::GridX1, ScanLayout::Grid, 2, PenStyle::Solid, 0, Black},
    {ScanMode::GridX2, ScanLayout::Grid, 3, PenStyle::Solid, 0, Black},
    {ScanMode::BrightnessVeil, ScanLayout::Rows, 1, PenStyle::Solid, 0, Black},
    {ScanMode::CrtDots, ScanLayout::Dots, 2, PenStyle::Dotted, 0, Black},
}};

// Menu captions, UTF-8, in catalogue order.
inline constexpr std::array<std::string_view, ScanModeCount> ScanModeCaptions{
    "横向隔行扫描x1", "横向隔行扫描x2", "横向双行扫描x1", "横向双行扫描x2", "竖向隔行扫描x1", "竖向隔行扫描x2",
    "竖向双行扫描x1", "竖向双行扫描x2", "标准网格扫描x1", "标准网格扫描x2", "非扫描亮度调节", "开启CRT模式扫描",
};

constexpr const ScanPattern& PatternOf(ScanMode mode)
{
    return ScanCatalogue[ModeIndex(mode)];
}
constexpr std::string_view CaptionOf(ScanMode mode)
{
    return ScanModeCaptions[ModeIndex(mode)];
}

// Which pen setting a caller makes first. Each change rebuilds the pen from both values, so the
// picture is the same either way; the order is kept because each caller has its own.
enum class PenOrder : int { StyleFirst, WidthFirst };

// The console's mode commands do not agree on the order; the overlay's always set the style first.
inline constexpr std::array<PenOrder, ScanModeCount> ConsolePenOrders{
    PenOrder::WidthFirst, PenOrder::WidthFirst, PenOrder::WidthFirst, PenOrder::WidthFirst,
    PenOrder::WidthFirst, PenOrder::StyleFirst, PenOrder::WidthFirst, PenOrder::StyleFirst,
    PenOrder::StyleFirst, PenOrder::StyleFirst, PenOrder::StyleFirst, PenOrder::WidthFirst,
};

constexpr PenOrder ConsolePenOrder(ScanMode mode)
{
    return ConsolePenOrders[ModeIndex(mode)];
}

// Sets the pen, clears the whole surface and draws the mode. The screen size is read while
// drawing, so the loops count by the screen and the surface clips what lies beyond it. The whole
// pattern is on the screen when it returns.
void RenderScanPattern(ScanMode mode, PatternSurface& surface, const ScreenMetrics& screen,
                       PenOrder order = PenOrder::StyleFirst);

// Check marks of the mode items; all clear at start-up.
struct ModeChecks {
    std::array<bool, ScanModeItemCount> overlay{};
    // The ten scan modes, then the veil, then the dot matrix.
    std::array<bool, ScanModeCount> console{};
    friend bool operator==(const ModeChecks&, const ModeChecks&) = default;
};

// Radio marks on the ten scan-mode items of both menus; the console's veil and dot marks stay.
void MarkModeOnBothMenus(ModeChecks& checks, ScanMode mode);
// Radio mark across all twelve console items; the overlay's marks stay.
void MarkModeOnConsoleMenu(ModeChecks& checks, ScanMode mode);

}  // namespace vornelle
