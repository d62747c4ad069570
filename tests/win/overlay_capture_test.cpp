#include "capture/overlay_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "core/image_check.h"
#include "win/png_image.h"
#include "win/test_window.h"

namespace vornelle::capture {
namespace {

constexpr COLORREF Marker = RGB(10, 20, 200);

class OverlayCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdiPlus.Start()); }

    // A window whose top-left pixel is the marker colour and whose row 3 is black.
    void PaintKnownPicture()
    {
        HDC dc = GetDC(window.Handle());
        SetPixel(dc, 0, 0, Marker);
        RECT row{0, 3, 80, 4};
        FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window.Handle(), dc);
        window.ScreenPixel(0, 0);  // lets the display catch up
    }

    std::vector<std::uint8_t> Capture(int format, std::optional<int> width = 80, std::optional<int> height = 60)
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
        const auto bytes = Capture(format);
        const auto size = WholeImageSize(expected, bytes);
        ASSERT_TRUE(size) << "format " << format << ", " << bytes.size() << " bytes";
        EXPECT_EQ(*size, (ImageSize{80, 60})) << "format " << format;
    }
}

TEST_F(OverlayCaptureTest, PictureStartsAtTheWindowsTopLeftPixel)
{
    PaintKnownPicture();
    const auto bytes = Capture(5);
    const win::DecodedBitmap decoded = win::DecodePng(bytes);
    ASSERT_TRUE(decoded.bitmap);
    ASSERT_EQ(decoded.width, 80);
    ASSERT_EQ(decoded.height, 60);
    DIBSECTION section{};
    ASSERT_TRUE(GetObjectW(decoded.bitmap.get(), sizeof(section), &section));
    const auto* pixels = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    auto rgb = [&](int x, int y) {
        const std::uint32_t p = pixels[y * 80 + x] & 0xFFFFFF;
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(rgb(0, 0), Marker);
    EXPECT_EQ(rgb(1, 0), win::TestWindow::Background);
    for (int x : {0, 40, 79}) EXPECT_EQ(rgb(x, 3), RGB(0, 0, 0)) << x;
    EXPECT_EQ(rgb(0, 4), win::TestWindow::Background);
}

TEST_F(OverlayCaptureTest, RescalesOnlyWhenBothSizesAreGiven)
{
    EXPECT_EQ(WholeImageSize(ImageFormat::Bmp, Capture(1, 40, 30)), (ImageSize{40, 30}));
    EXPECT_EQ(WholeImageSize(ImageFormat::Bmp, Capture(1, 40, std::nullopt)), (ImageSize{80, 60}));
    const auto whole = CaptureOverlayImage(gdiPlus, {1, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(WholeImageSize(ImageFormat::Bmp, whole),
              (ImageSize{static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                         static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN))}));
}

TEST_F(OverlayCaptureTest, NoWindowOrNoAreaGivesNothing)
{
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_TRUE(CaptureOverlayImage(gdiPlus, {5, gone, 10, 10}).empty());
    SetWindowPos(window.Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Capture(5, 0, 0).empty());
}

TEST_F(OverlayCaptureTest, LeavesTheClipboardAlone)
{
    const UINT custom = RegisterClipboardFormatW(L"VornelleTestFormat");
    const std::wstring text = L"剪贴板 text";
    ASSERT_TRUE(OpenClipboard(window.Handle()));
    EmptyClipboard();
    auto put = [](UINT format, const void* data, size_t size) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(memory), data, size);
        GlobalUnlock(memory);
        SetClipboardData(format, memory);
    };
    put(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    put(custom, "\x01\x02\x03", 3);
    CloseClipboard();
    const DWORD sequence = GetClipboardSequenceNumber();

    for (int format : {1, 2, 3, 5}) EXPECT_FALSE(Capture(format).empty());

    EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
    ASSERT_TRUE(OpenClipboard(window.Handle()));
    HANDLE textData = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(textData);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(textData))), text);
    GlobalUnlock(textData);
    HANDLE customData = GetClipboardData(custom);
    ASSERT_TRUE(customData);
    EXPECT_EQ(std::memcmp(GlobalLock(customData), "\x01\x02\x03", 3), 0);
    GlobalUnlock(customData);
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace
}  // namespace vornelle::capture
