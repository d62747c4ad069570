// A picture of the screen area that a window covers, pattern and game beneath included, as the
// complete bytes of an image file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "capture/gdiplus.h"
#include "core/image_format.h"

namespace vornelle::capture {

struct CaptureRequest {
    ImageFormat format = ImageFormat::Bmp;
    std::optional<HWND> window;
    std::optional<int> width;
    std::optional<int> height;
};

// Empty when nothing whole could be made: no such window, an empty or too large area, or an
// encoder that failed. Which step failed is not kept: the caller tells the user that no picture
// was taken, and there is nothing the user could do differently for one step or another. The
// clipboard is never touched.
std::vector<std::uint8_t> CaptureOverlayImage(const GdiPlus& gdiPlus, const CaptureRequest& request);

// Encodes a bitmap with the format's built-in encoder; empty unless the result is a whole file.
std::vector<std::uint8_t> EncodeBitmap(const GdiPlus& gdiPlus, HBITMAP bitmap, ImageFormat format);

}  // namespace vornelle::capture
