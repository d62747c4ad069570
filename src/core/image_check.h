// Whether encoded bytes form a whole image file of the expected size, so that a broken or
// truncated encoder result is never saved as if it were a picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/image_format.h"

namespace vornelle {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend constexpr bool operator==(ImageSize, ImageSize) = default;
};

// The picture size the file's header declares, when the bytes are a complete file of that format
// (signature, header, and the format's end marker or declared length); nullopt otherwise.
std::optional<ImageSize> WholeImageSize(ImageFormat format, std::span<const std::uint8_t> bytes);

}  // namespace vornelle
