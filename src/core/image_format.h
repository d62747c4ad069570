// The screenshot formats: one row per format says everything the program knows of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/menu_model.h"
#include "core/save_filter.h"

namespace vornelle {

enum class ImageFormat : int { Bmp = 1, Jpeg = 2, Gif = 3, Tiff = 4, Png = 5 };

// A class identifier in the window system's layout, kept here as plain numbers.
struct EncoderId {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend constexpr bool operator==(const EncoderId&, const EncoderId&) = default;
};

// The built-in encoders differ only in the last byte of the first group.
constexpr EncoderId BuiltInEncoder(std::uint8_t last)
{
    return {0x557CF400u | last, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

struct ImageFormatDef {
    ImageFormat format;
    // The console's menu command that saves in this format; none for TIFF, which only the encoder knows.
    std::optional<CommandId> command;
    // The save dialog's proposed name ends in it.
    std::string_view extension;
    // The pattern the save dialog's filter lists; empty when the dialog does not offer the format.
    std::string_view filterPattern;
    EncoderId encoder;
};

inline constexpr std::array<ImageFormatDef, 5> ImageFormats{{
    {ImageFormat::Bmp, CommandId::ScreenshotBmp, ".bmp", "*.bmp;", BuiltInEncoder(0x00)},
    {ImageFormat::Jpeg, CommandId::ScreenshotJpeg, ".jpg", "*.jpg;", BuiltInEncoder(0x01)},
    {ImageFormat::Gif, CommandId::ScreenshotGif, ".gif", "*.gif;", BuiltInEncoder(0x02)},
    {ImageFormat::Tiff, std::nullopt, ".tif", "", BuiltInEncoder(0x05)},
    {ImageFormat::Png, CommandId::ScreenshotPng, ".png", "*.png;", BuiltInEncoder(0x06)},
}};

// The row of a format; any value outside 1 ... 5 gets BMP's, as the encoder treats it.
constexpr const ImageFormatDef& FormatDefOf(ImageFormat format)
{
    for (const ImageFormatDef& def : ImageFormats) {
        if (def.format == format) return def;
    }
    return ImageFormats[0];
}

// The format a menu command saves in, if it is a screenshot command.
constexpr std::optional<ImageFormat> FormatOfCommand(int id)
{
    for (const ImageFormatDef& def : ImageFormats) {
        if (def.command && Id(*def.command) == id) return def.format;
    }
    return std::nullopt;
}

namespace image_format_detail {

constexpr bool RowsInFormatOrder()
{
    for (std::size_t i = 0; i < ImageFormats.size(); ++i) {
        if (static_cast<std::size_t>(ImageFormats[i].format) != i + 1) return false;
    }
    return true;
}

// The filter text lists the offered patterns twice, in table order: "description(patterns)|patterns".
constexpr bool FilterListsTheOfferedPatterns()
{
    std::string_view text = ScreenshotFilterText;
    const auto open = text.find('(');
    const auto bar = text.find('|');
    if (open == std::string_view::npos || bar == std::string_view::npos || bar == 0 || text[bar - 1] != ')') {
        return false;
    }
    std::string_view described = text.substr(open + 1, bar - 1 - (open + 1));
    std::string_view listed = text.substr(bar + 1, text.find_first_of("\r\n", bar) - (bar + 1));
    for (const ImageFormatDef& def : ImageFormats) {
        if (def.filterPattern.empty()) continue;
        if (!described.starts_with(def.filterPattern) || !listed.starts_with(def.filterPattern)) return false;
        described.remove_prefix(def.filterPattern.size());
        listed.remove_prefix(def.filterPattern.size());
    }
    return described.empty() && listed.empty();
}

// A format the menu saves in is a format the dialog offers, and the other way round, under the
// pattern of its own extension.
constexpr bool EveryCommandFormatIsOffered()
{
    for (const ImageFormatDef& def : ImageFormats) {
        if (def.command.has_value() != !def.filterPattern.empty()) return false;
        const std::string_view pattern = def.filterPattern;
        if (!pattern.empty() && (pattern.size() != def.extension.size() + 2 || pattern.front() != '*' ||
                                 pattern.substr(1, def.extension.size()) != def.extension || pattern.back() != ';')) {
            return false;
        }
    }
    return true;
}

}  // namespace image_format_detail

static_assert(image_format_detail::RowsInFormatOrder());
static_assert(image_format_detail::FilterListsTheOfferedPatterns());
static_assert(image_format_detail::EveryCommandFormatIsOffered());

}  // namespace vornelle
