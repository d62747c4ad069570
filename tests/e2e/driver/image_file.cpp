#include "driver/image_file.h"

#include <fstream>
#include <sstream>

namespace vornelle::e2e {
namespace {

struct StartupInput {
    UINT32 version = 1;
    void* debugEventCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};

using StartupFn = int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
using ShutdownFn = void(WINAPI*)(ULONG_PTR);
using LoadFn = int(WINAPI*)(const WCHAR*, void**);
using SizeFn = int(WINAPI*)(void*, UINT*);
using FormatFn = int(WINAPI*)(void*, GUID*);
using DisposeFn = int(WINAPI*)(void*);

struct LockedBits {
    UINT width;
    UINT height;
    INT stride;
    INT pixelFormat;
    void* scan0;
    UINT_PTR reserved;
};
struct IntRect {
    INT x, y, width, height;
};
using CreateFromFileFn = int(WINAPI*)(const WCHAR*, void**);
using LockBitsFn = int(WINAPI*)(void*, const IntRect*, UINT, INT, LockedBits*);
using UnlockBitsFn = int(WINAPI*)(void*, LockedBits*);
constexpr UINT ImageLockModeRead = 1;
constexpr INT PixelFormat32bppRgb = 0x22009;

// The image format identifiers of GDI+, which differ only in their first field.
ImageKind KindOf(const GUID& format)
{
    constexpr GUID Base{0xb96b3ca0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    GUID probe = format;
    const unsigned long first = probe.Data1;
    probe.Data1 = Base.Data1;
    if (!IsEqualGUID(probe, Base)) return ImageKind::Other;
    switch (first) {
        case 0xb96b3cab: return ImageKind::Bmp;
        case 0xb96b3cae: return ImageKind::Jpeg;
        case 0xb96b3cb0: return ImageKind::Gif;
        case 0xb96b3caf: return ImageKind::Png;
        default: return ImageKind::Other;
    }
}

}  // namespace

std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& path)
{
    // Kept loaded: GDI+ may leave a thread of its own behind.
    static const HMODULE gdiplus = LoadLibraryW(L"gdiplus.dll");
    if (!gdiplus) return std::nullopt;
    const auto get = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(gdiplus, name)); };
    const auto startup = reinterpret_cast<StartupFn>(get("GdiplusStartup"));
    const auto shutdown = reinterpret_cast<ShutdownFn>(get("GdiplusShutdown"));
    const auto load = reinterpret_cast<LoadFn>(get("GdipLoadImageFromFile"));
    const auto width = reinterpret_cast<SizeFn>(get("GdipGetImageWidth"));
    const auto height = reinterpret_cast<SizeFn>(get("GdipGetImageHeight"));
    const auto format = reinterpret_cast<FormatFn>(get("GdipGetImageRawFormat"));
    const auto dispose = reinterpret_cast<DisposeFn>(get("GdipDisposeImage"));
    std::optional<DecodedImage> result;
    ULONG_PTR token = 0;
    const StartupInput input;
    if (startup && shutdown && load && width && height && format && dispose && startup(&token, &input, nullptr) == 0) {
        void* image = nullptr;
        if (load(path.c_str(), &image) == 0 && image) {
            DecodedImage decoded;
            GUID raw{};
            if (width(image, &decoded.width) == 0 && height(image, &decoded.height) == 0 && format(image, &raw) == 0) {
                decoded.kind = KindOf(raw);
                result = decoded;
            }
            dispose(image);
        }
        shutdown(token);
    }
    return result;
}

std::optional<DecodedPixels> DecodeImagePixels(const std::filesystem::path& path)
{
    static const HMODULE gdiplus = LoadLibraryW(L"gdiplus.dll");
    if (!gdiplus) return std::nullopt;
    const auto get = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(gdiplus, name)); };
    const auto startup = reinterpret_cast<StartupFn>(get("GdiplusStartup"));
    const auto shutdown = reinterpret_cast<ShutdownFn>(get("GdiplusShutdown"));
    const auto create = reinterpret_cast<CreateFromFileFn>(get("GdipCreateBitmapFromFile"));
    const auto width = reinterpret_cast<SizeFn>(get("GdipGetImageWidth"));
    const auto height = reinterpret_cast<SizeFn>(get("GdipGetImageHeight"));
    const auto lock = reinterpret_cast<LockBitsFn>(get("GdipBitmapLockBits"));
    const auto unlock = reinterpret_cast<UnlockBitsFn>(get("GdipBitmapUnlockBits"));
    const auto dispose = reinterpret_cast<DisposeFn>(get("GdipDisposeImage"));
    if (!startup || !shutdown || !create || !width || !height || !lock || !unlock || !dispose) return std::nullopt;
    ULONG_PTR token = 0;
    const StartupInput input;
    if (startup(&token, &input, nullptr) != 0) return std::nullopt;
    std::optional<DecodedPixels> result;
    void* bitmap = nullptr;
    if (create(path.c_str(), &bitmap) == 0 && bitmap) {
        UINT w = 0;
        UINT h = 0;
        LockedBits bits{};
        if (width(bitmap, &w) == 0 && height(bitmap, &h) == 0 && w > 0 && h > 0) {
            const IntRect all{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
            if (lock(bitmap, &all, ImageLockModeRead, PixelFormat32bppRgb, &bits) == 0) {
                DecodedPixels decoded{static_cast<int>(w), static_cast<int>(h), {}};
                decoded.pixels.reserve(static_cast<size_t>(w) * h);
                for (UINT y = 0; y < h; ++y) {
                    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(bits.scan0) +
                                                                             static_cast<ptrdiff_t>(y) * bits.stride);
                    for (UINT x = 0; x < w; ++x)
                        decoded.pixels.push_back(row[x] & 0x00FFFFFF);
                }
                unlock(bitmap, &bits);
                result = std::move(decoded);
            }
        }
        dispose(bitmap);
    }
    shutdown(token);
    return result;
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace vornelle::e2e
