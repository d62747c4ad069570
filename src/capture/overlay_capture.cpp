/*
 * Turns an area of the screen into the bytes of an image file held in memory. CaptureOverlayImage
 * settles the rectangle, copies its pixels, rescales them when both sizes are given and passes the
 * bitmap to EncodeBitmap, which saves it through GDI+ into a memory stream and copies the bytes
 * out. The bytes are accepted only when the dimensions read from them match the bitmap's. A
 * failing step gives an empty vector without a reason. The GdiPlus object must be started
 * beforehand, or no image can be made.
 */
#include "capture/overlay_capture.h"

#include <objbase.h>

#include <algorithm>
#include <array>

#include "core/image_check.h"
#include "win/handles.h"

namespace vornelle::capture {
namespace {

CLSID ClsidOf(const EncoderId& id)
{
    CLSID clsid{id.data1, id.data2, id.data3, {}};
    std::copy(id.data4.begin(), id.data4.end(), clsid.Data4);
    return clsid;
}

struct ReleaseUnknown {
    void operator()(IUnknown* object) const noexcept
    {
        if (object) object->Release();
    }
};
using UniqueStream = std::unique_ptr<IStream, ReleaseUnknown>;

// Owns one GDI+ image and keeps only a reference to the GdiPlus object, which must therefore
// outlive it.
class GdiPlusImage {
public:
    GdiPlusImage(const GdiPlus& gdiPlus, HBITMAP bitmap, HPALETTE palette) : gdiPlus_(gdiPlus)
    {
        // A failed or unbound call leaves null, so get() tells the caller and the destructor
        // disposes of nothing.
        if (gdiPlus_.CreateBitmapFromHbitmap(bitmap, palette, &image_) != GdiPlus::Ok) image_ = nullptr;
    }
    ~GdiPlusImage()
    {
        if (image_) gdiPlus_.DisposeImage(image_);
    }
    GdiPlusImage(const GdiPlusImage&) = delete;
    GdiPlusImage& operator=(const GdiPlusImage&) = delete;
    GdiPlus::Image* get() const { return image_; }

private:
    const GdiPlus& gdiPlus_;
    GdiPlus::Image* image_ = nullptr;
};

std::optional<SIZE> BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof(info), &info)) return std::nullopt;
    return SIZE{info.bmWidth, info.bmHeight};
}

// The GIF encoder is handed an 8-bit picture on a halftone palette, which is what it would make
// of a true-colour one anyway; some encoders write a broken file from 32 bits.
struct IndexedBitmap {
    win::UniqueBitmap bitmap;
    win::HandleTraits<HPALETTE, DeleteObject>::Unique palette;
};

// Draws the source into a new 8-bit bitmap whose colour table repeats the halftone palette, so
// that a pixel's index means the same colour in both. Both members are empty on failure.
IndexedBitmap ToHalftone(HBITMAP source)
{
    const auto size = BitmapSize(source);
    if (!size) return {};
    win::WindowDc screen(nullptr);
    IndexedBitmap result;
    result.palette.reset(CreateHalftonePalette(screen.get()));
    if (!result.palette) return {};
    std::array<PALETTEENTRY, 256> entries{};
    const UINT count = GetPaletteEntries(result.palette.get(), 0, 256, entries.data());

    struct {
        BITMAPINFOHEADER header;
        std::array<RGBQUAD, 256> colours;
    } info{};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = size->cx;
    // A negative height makes the rows run from the top down.
    info.header.biHeight = -size->cy;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = count;
    for (UINT i = 0; i < count; ++i) {
        // The two structures order their channels differently: a palette entry of red 255, green
        // 0, blue 0 becomes {0, 0, 255, 0} here.
        info.colours[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    }
    void* bits = nullptr;
    result.bitmap.reset(
        CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!result.bitmap) return {};
    win::UniqueDc from(CreateCompatibleDC(screen.get()));
    win::UniqueDc to(CreateCompatibleDC(screen.get()));
    if (!from || !to) return {};
    win::SelectScope selectFrom(from.get(), source);
    win::SelectScope selectTo(to.get(), result.bitmap.get());
    if (!BitBlt(to.get(), 0, 0, size->cx, size->cy, from.get(), 0, 0, SRCCOPY)) return {};
    return result;
}

std::vector<std::uint8_t> StreamBytes(IStream* stream)
{
    // The stream's own length: its memory block may be larger than what was written.
    STATSTG status{};
    // An empty stream counts as a failure, and the upper bound keeps the length within what size_t
    // holds in a 32-bit build too.
    if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) || status.cbSize.QuadPart == 0 ||
        status.cbSize.QuadPart > 0x7FFFFFFF) {
        return {};
    }
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &memory)) || !memory) return {};
    const auto length = static_cast<size_t>(status.cbSize.QuadPart);
    // The block may be larger than the length but never smaller, or the copy below would read past
    // its end.
    if (GlobalSize(memory) < length) return {};
    win::GlobalLockScope lock(memory);
    if (!lock.data()) return {};
    const auto* begin = static_cast<const std::uint8_t*>(lock.data());
    // Copied out because the block belongs to the stream and is freed with it.
    return std::vector<std::uint8_t>(begin, begin + length);
}

// A copy of the screen where the window lies, layered windows included.
win::UniqueBitmap CopyScreenArea(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return {};
    win::WindowDc screen(nullptr);
    if (!screen) return {};
    win::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    win::UniqueDc memory(CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory) return {};
    win::SelectScope select(memory.get(), bitmap.get());
    if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY | CAPTUREBLT)) {
        return {};
    }
    return bitmap;
}

std::optional<RECT> CaptureArea(const CaptureRequest& request)
{
    if (!request.window) {
        // The whole desktop, every monitor, as a Print Screen takes it.
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        // The origin can be negative: with a 1920 wide monitor to the left of a primary one of the
        // same width, left is -1920, the width 3840 and the right edge 1920.
        return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
    RECT area{};
    if (!IsWindow(*request.window) || !GetWindowRect(*request.window, &area)) return std::nullopt;
    return area;
}

// CopyImage with LR_COPYRETURNORG hands back the same bitmap when the size already matches.
win::UniqueBitmap Rescaled(win::UniqueBitmap picture, int width, int height)
{
    auto* copy = static_cast<HBITMAP>(CopyImage(picture.get(), IMAGE_BITMAP, width, height, LR_COPYRETURNORG));
    if (!copy) return {};
    // Here both handles are the same bitmap, so ownership moves on with picture; wrapping copy as
    // well would delete it twice. A real copy gets its own owner, and the old bitmap goes with
    // picture.
    if (copy == picture.get()) return picture;
    return win::UniqueBitmap(copy);
}

}  // namespace

std::vector<std::uint8_t> EncodeBitmap(const GdiPlus& gdiPlus, HBITMAP bitmap, ImageFormat format)
{
    // A value outside the enumeration is encoded, and checked, as BMP.
    const ImageFormat normalised = FormatDefOf(format).format;
    // Declared before the image, so it is destroyed after it: GDI+ needs the bitmap and the
    // palette to stay until the image made from them is disposed of.
    IndexedBitmap indexed;
    HBITMAP source = bitmap;
    HPALETTE palette = nullptr;
    if (normalised == ImageFormat::Gif) {
        indexed = ToHalftone(bitmap);
        if (!indexed.bitmap) return {};
        source = indexed.bitmap.get();
        palette = indexed.palette.get();
    }
    GdiPlusImage image(gdiPlus, source, palette);
    if (!image.get()) return {};
    IStream* rawStream = nullptr;
    // TRUE makes the stream free its memory when it is released.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &rawStream))) return {};
    UniqueStream stream(rawStream);
    const CLSID encoder = ClsidOf(FormatDefOf(normalised).encoder);
    if (gdiPlus.SaveImageToStream(image.get(), stream.get(), encoder) != GdiPlus::Ok) return {};
    std::vector<std::uint8_t> bytes = StreamBytes(stream.get());
    const auto size = BitmapSize(bitmap);
    const auto whole = WholeImageSize(normalised, bytes);
    // An encoder can report success and still leave a broken file, so the result is measured
    // against the original bitmap. For an 800 by 600 bitmap, bytes that read as 800 by 599 are
    // thrown away.
    if (!size || !whole || whole->width != static_cast<std::uint32_t>(size->cx) ||
        whole->height != static_cast<std::uint32_t>(size->cy)) {
        return {};
    }
    return bytes;
}

std::vector<std::uint8_t> CaptureOverlayImage(const GdiPlus& gdiPlus, const CaptureRequest& request)
{
    const auto area = CaptureArea(request);
    if (!area) return {};
    win::UniqueBitmap picture = CopyScreenArea(*area);
    if (!picture) return {};
    // With only one of the two given, the picture keeps the size it has on the screen.
    if (request.width && request.height) {
        picture = Rescaled(std::move(picture), *request.width, *request.height);
        if (!picture) return {};
    }
    return EncodeBitmap(gdiPlus, picture.get(), request.format);
}

}  // namespace vornelle::capture
