/*
 * Checks captured pictures against a real window on the screen: the size and format of the encoded
 * file, the position and colours of its pixels, and the cases that give no bytes. Capture fills in
 * the fixture's window and asks for 80 by 60 unless told otherwise. The last test fills the
 * clipboard in several ways and checks that captures leave it untouched.
 */
#include "capture/overlay_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "core/image_check.h"
#include "win/png_image.h"
#include "win/test_window.h"

namespace vornelle::capture {
namespace {

// The three channels differ, so a picture with red and blue swapped would read RGB(200, 20, 10)
// and fail.
constexpr COLORREF Marker = RGB(10, 20, 200);

class OverlayCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdiPlus.Start()); }

    // A window whose top-left pixel is the marker colour and whose row 3 is black.
    void PaintKnownPicture()
    {
        HDC dc = GetDC(window.Handle());
        SetPixel(dc, 0, 0, Marker);
        // FillRect leaves out the right and bottom edges, so this covers y = 3 alone, from x = 0
        // to 79.
        RECT row{0, 3, 80, 4};
        FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window.Handle(), dc);
        window.ScreenPixel(0, 0);  // lets the display catch up
    }

    std::vector<std::uint8_t> Capture(ImageFormat format, std::optional<int> width = 80, std::optional<int> height = 60)
    {
        return CaptureOverlayImage(gdiPlus, {format, window.Handle(), width, height});
    }

    static GdiPlus gdiPlus;
    win::TestWindow window{80, 60};
};

GdiPlus OverlayCaptureTest::gdiPlus;

TEST_F(OverlayCaptureTest, EveryFormatGivesAWholeFileOfTheWindowsSize)
{
    const std::tuple<int, ImageFormat> cases[] = {
        {1, ImageFormat::Bmp}, {2, ImageFormat::Jpeg}, {3, ImageFormat::Gif}, {4, ImageFormat::Tiff},
        {5, ImageFormat::Png}, {0, ImageFormat::Bmp},  {6, ImageFormat::Bmp}, {-1, ImageFormat::Bmp},
    };
    for (const auto& [format, expected] : cases) {
        // Values outside the enumeration too: whatever reaches the encoder, BMP is its fallback.
        const auto bytes = Capture(static_cast<ImageFormat>(format));
        const auto size = WholeImageSize(expected, bytes);
        ASSERT_TRUE(size) << "format " << format << ", " << bytes.size() << " bytes";
        EXPECT_EQ(*size, (ImageSize{80, 60})) << "format " << format;
    }
}

TEST_F(OverlayCaptureTest, PictureStartsAtTheWindowsTopLeftPixel)
{
    PaintKnownPicture();
    const auto bytes = Capture(ImageFormat::Png);
    const win::DecodedBitmap decoded = win::DecodePng(bytes);
    ASSERT_TRUE(decoded.bitmap);
    ASSERT_EQ(decoded.width, 80);
    ASSERT_EQ(decoded.height, 60);
    DIBSECTION section{};
    ASSERT_TRUE(GetObjectW(decoded.bitmap.get(), sizeof(section), &section));
    const auto* pixels = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    auto rgb = [&](int x, int y) {
        // A 32-bit DIB pixel holds blue in its low byte and a COLORREF holds red there, so the
        // channels are taken apart and put together again: the marker is stored as 0x0A14C8 and
        // becomes RGB(10, 20, 200). The mask drops the top byte, which is no part of the colour.
        // Rows of 80 four-byte pixels need no padding, so y * 80 + x finds the pixel.
        const std::uint32_t p = pixels[y * 80 + x] & 0xFFFFFF;
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(rgb(0, 0), Marker);
    EXPECT_EQ(rgb(1, 0), win::TestWindow::Background);
    // Both ends and the middle, so a row that is shifted sideways or cut short is noticed.
    for (int x : {0, 40, 79})
        EXPECT_EQ(rgb(x, 3), RGB(0, 0, 0)) << x;
    EXPECT_EQ(rgb(0, 4), win::TestWindow::Background);
}

TEST_F(OverlayCaptureTest, RescalesOnlyWhenBothSizesAreGiven)
{
    EXPECT_EQ(WholeImageSize(ImageFormat::Bmp, Capture(ImageFormat::Bmp, 40, 30)), (ImageSize{40, 30}));
    // A width alone is ignored: the result stays 80 by 60 and does not become 40 wide.
    EXPECT_EQ(WholeImageSize(ImageFormat::Bmp, Capture(ImageFormat::Bmp, 40, std::nullopt)), (ImageSize{80, 60}));
    const auto whole = CaptureOverlayImage(gdiPlus, {ImageFormat::Bmp, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(WholeImageSize(ImageFormat::Bmp, whole),
              (ImageSize{static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                         static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN))}));
}

TEST_F(OverlayCaptureTest, NoWindowOrNoAreaGivesNothing)
{
    // Created and destroyed at once to get a handle that no longer names a window.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_TRUE(CaptureOverlayImage(gdiPlus, {ImageFormat::Png, gone, 10, 10}).empty());
    SetWindowPos(window.Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Capture(ImageFormat::Png, 0, 0).empty());
}

struct ClipboardEntry {
    UINT format;
    std::string bytes;
};

// What the clipboard holds: every format it lists, in order, and the bytes of those put there.
std::vector<ClipboardEntry> ReadClipboard(HWND owner, const std::vector<UINT>& placed)
{
    std::vector<ClipboardEntry> entries;
    if (!OpenClipboard(owner)) return entries;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        ClipboardEntry entry{format, {}};
        // Windows also lists formats it derives from the ones placed, such as CF_TEXT from
        // CF_UNICODETEXT. Those are kept with empty bytes, so only their presence and order are
        // compared.
        if (std::find(placed.begin(), placed.end(), format) != placed.end()) {
            if (HANDLE data = GetClipboardData(format)) {
                entry.bytes.assign(static_cast<const char*>(GlobalLock(data)), GlobalSize(data));
                GlobalUnlock(data);
            }
        }
        entries.push_back(entry);
    }
    CloseClipboard();
    return entries;
}

bool operator==(const ClipboardEntry& a, const ClipboardEntry& b)
{
    return a.format == b.format && a.bytes == b.bytes;
}

TEST_F(OverlayCaptureTest, EveryFormatLeavesTheClipboardAsItWas)
{
    const UINT custom = RegisterClipboardFormatW(L"VornelleTestFormat");
    const std::wstring unicode = L"剪贴板 text";
    const std::string ansi = "plain text";
    // The length is given because the second byte is zero: without it the string would end after
    // one byte.
    const std::string customBytes("\x01\x00\x02\x03", 4);
    struct Content {
        const char* name;
        std::vector<std::pair<UINT, std::string>> formats;
    };
    // Text is stored with its terminator: the Unicode sample has 8 UTF-16 units, so it takes (8 +
    // 1) * 2 = 18 bytes.
    const Content contents[] = {
        {"empty", {}},
        {"ANSI text", {{CF_TEXT, ansi + '\0'}}},
        {"Unicode text",
         {{CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(unicode.c_str()), (unicode.size() + 1) * 2)}}},
        {"custom format", {{custom, customBytes}}},
        {"Unicode text and custom format",
         {{CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(unicode.c_str()), (unicode.size() + 1) * 2)},
          {custom, customBytes}}},
    };
    for (const Content& content : contents) {
        SCOPED_TRACE(content.name);
        ASSERT_TRUE(OpenClipboard(window.Handle()));
        EmptyClipboard();
        std::vector<UINT> placed;
        for (const auto& [format, bytes] : content.formats) {
            HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
            std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
            GlobalUnlock(memory);
            // A successful call hands the memory to the system, so the test must not free it.
            SetClipboardData(format, memory);
            placed.push_back(format);
        }
        CloseClipboard();
        const auto before = ReadClipboard(window.Handle(), placed);
        ASSERT_GE(before.size(), content.formats.size());
        // Taken after the test's own writes. The number rises whenever the clipboard changes, so a
        // capture that emptied it and put equal bytes back is caught too, which comparing contents
        // alone would miss.
        const DWORD sequence = GetClipboardSequenceNumber();

        for (int format : {1, 2, 3, 4, 5})
            EXPECT_FALSE(Capture(static_cast<ImageFormat>(format)).empty()) << format;

        EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
        EXPECT_EQ(ReadClipboard(window.Handle(), placed), before);
        if (content.formats.empty()) {
            EXPECT_EQ(CountClipboardFormats(), 0);
        }
    }
    ASSERT_TRUE(OpenClipboard(window.Handle()));
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace
}  // namespace vornelle::capture
