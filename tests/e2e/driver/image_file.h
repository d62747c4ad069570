// Picture files read back as a viewer would: decoded with the system's GDI+.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <cstdint>

namespace vornelle::e2e {

enum class ImageKind { Bmp, Jpeg, Gif, Png, Other };

struct DecodedImage {
    ImageKind kind = ImageKind::Other;
    UINT width = 0;
    UINT height = 0;
};

// Nothing when the file cannot be decoded as a picture.
std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& path);

struct DecodedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The picture's pixels as a viewer shows them; nothing when it cannot be decoded.
std::optional<DecodedPixels> DecodeImagePixels(const std::filesystem::path& path);

}  // namespace vornelle::e2e
