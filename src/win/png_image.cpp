/*
 * Turns PNG bytes into a bitmap through libpng's simplified API, which writes the pixels straight
 * into the memory of a DIB section, and finds embedded resource bytes that can serve as input.
 */
#include "win/png_image.h"

#include <png.h>

#include <cstring>

namespace vornelle::win {

DecodedBitmap DecodePng(std::span<const std::uint8_t> png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    // Blue first, the byte order of a 32-bit DIB.
    image.format = PNG_FORMAT_BGRA;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    // A negative height makes the rows run top-down, the order in which libpng writes them with a
    // positive stride.
    info.bmiHeader.biHeight = -static_cast<LONG>(image.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    DecodedBitmap result;
    result.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!result.bitmap || !bits ||
        !png_image_finish_read(&image, nullptr, bits, static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)), nullptr)) {
        png_image_free(&image);
        return {};
    }
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}

std::span<const std::uint8_t> ResourceBytes(int id)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!resource) return {};
    const HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    // The span points into the loaded module itself, so nothing is freed and it stays valid while
    // the executable runs.
    return {static_cast<const std::uint8_t*>(data), SizeofResource(module, resource)};
}

}  // namespace vornelle::win
