// Picture files read back as a viewer would: decoded with the system's GDI+.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vornelle::e2e {

enum class ImageKind { Bmp, Jpeg, Gif, Png, Other };

struct DecodedImage {
    ImageKind kind = ImageKind::Other;
    UINT width = 0;
    UINT height = 0;
};

// Nothing when the file cannot be decoded as a picture.
std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& path);

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace vornelle::e2e
