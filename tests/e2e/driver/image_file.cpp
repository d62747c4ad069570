/*
 * Reads picture files through GDI+ functions looked up by name, so their signatures and structures
 * are declared here by hand. Both decode functions get the shared function table from TheDecoder,
 * open the file, query it and dispose of the GDI+ object before they return. One yields format and
 * size, the other copies out the pixels while the bitmap is locked. A result is set only after the
 * steps it depends on have succeeded.
 */
#include "driver/image_file.h"

#include "capture/gdiplus.h"

namespace vornelle::e2e {
namespace {

using LoadFn = int(WINAPI*)(const WCHAR*, void**);
using SizeFn = int(WINAPI*)(void*, UINT*);
using FormatFn = int(WINAPI*)(void*, GUID*);
using DisposeFn = int(WINAPI*)(void*);

// GDI+ fills this structure through a pointer, so the order and types of its fields must match the
// library's own.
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
    // With the first field made equal, one comparison checks all the remaining fields; the saved
    // first field then picks the format.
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

// What a viewer needs of GDI+, started once: GDI+ may leave a thread of its own behind.
struct Decoder {
    LoadFn load;
    CreateFromFileFn createBitmap;
    SizeFn width;
    SizeFn height;
    FormatFn format;
    LockBitsFn lock;
    UnlockBitsFn unlock;
    DisposeFn dispose;
};

// Null when GDI+ did not start or lacks a function. Both statics are set up on the first call, so
// a failure is remembered and not tried again.
const Decoder* TheDecoder()
{
    // Static, like the table, because the function pointers below come from this object and must
    // stay usable between calls.
    static capture::GdiPlus gdiPlus;
    static const std::optional<Decoder> decoder = []() -> std::optional<Decoder> {
        if (!gdiPlus.Start() || !gdiPlus.Started()) return std::nullopt;
        Decoder d{gdiPlus.Function<LoadFn>("GdipLoadImageFromFile"),
                  gdiPlus.Function<CreateFromFileFn>("GdipCreateBitmapFromFile"),
                  gdiPlus.Function<SizeFn>("GdipGetImageWidth"),
                  gdiPlus.Function<SizeFn>("GdipGetImageHeight"),
                  gdiPlus.Function<FormatFn>("GdipGetImageRawFormat"),
                  gdiPlus.Function<LockBitsFn>("GdipBitmapLockBits"),
                  gdiPlus.Function<UnlockBitsFn>("GdipBitmapUnlockBits"),
                  gdiPlus.Function<DisposeFn>("GdipDisposeImage")};
        // All or nothing: callers check only the table pointer, not the single functions.
        if (!d.load || !d.createBitmap || !d.width || !d.height || !d.format || !d.lock || !d.unlock || !d.dispose)
            return std::nullopt;
        return d;
    }();
    return decoder ? &*decoder : nullptr;
}

}  // namespace

std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& path)
{
    const Decoder* gdi = TheDecoder();
    if (!gdi) return std::nullopt;
    std::optional<DecodedImage> result;
    void* image = nullptr;
    // GDI+ functions return 0 for success.
    if (gdi->load(path.c_str(), &image) == 0 && image) {
        DecodedImage decoded;
        GUID raw{};
        if (gdi->width(image, &decoded.width) == 0 && gdi->height(image, &decoded.height) == 0 &&
            gdi->format(image, &raw) == 0) {
            decoded.kind = KindOf(raw);
            result = decoded;
        }
        // Outside the inner condition, so that the image is released when a query fails too.
        gdi->dispose(image);
    }
    return result;
}

std::optional<DecodedPixels> DecodeImagePixels(const std::filesystem::path& path)
{
    const Decoder* gdi = TheDecoder();
    if (!gdi) return std::nullopt;
    std::optional<DecodedPixels> result;
    void* bitmap = nullptr;
    if (gdi->createBitmap(path.c_str(), &bitmap) != 0 || !bitmap) return result;
    UINT w = 0;
    UINT h = 0;
    LockedBits bits{};
    // An empty picture gives no result, and there would be nothing to lock.
    if (gdi->width(bitmap, &w) == 0 && gdi->height(bitmap, &h) == 0 && w > 0 && h > 0) {
        const IntRect all{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
        // Asks for 32 bits a pixel whatever the file holds, so the loop below handles a single
        // layout.
        if (gdi->lock(bitmap, &all, ImageLockModeRead, PixelFormat32bppRgb, &bits) == 0) {
            DecodedPixels decoded{static_cast<int>(w), static_cast<int>(h), {}};
            decoded.pixels.reserve(static_cast<size_t>(w) * h);
            for (UINT y = 0; y < h; ++y) {
                // The stride is in bytes and may be negative for a picture stored bottom up, hence
                // the signed offset. With a stride of 12, row 2 starts 24 bytes after scan0.
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(bits.scan0) +
                                                                         static_cast<ptrdiff_t>(y) * bits.stride);
                // The top byte carries no colour in this format; masking it lets pixels be
                // compared as 0x00RRGGBB.
                for (UINT x = 0; x < w; ++x)
                    decoded.pixels.push_back(row[x] & 0x00FFFFFF);
            }
            // The locked memory may not be read after this, so the pixels have been copied by now.
            gdi->unlock(bitmap, &bits);
            result = std::move(decoded);
        }
    }
    gdi->dispose(bitmap);
    return result;
}

}  // namespace vornelle::e2e
