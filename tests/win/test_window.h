// A plain visible top-level window for in-process tests of the window layer.
#pragma once

#include <windows.h>

#include "win/dib_canvas.h"

namespace vornelle::win {

class TestWindow {
public:
    static constexpr COLORREF Background = RGB(255, 0, 255);

    TestWindow(int clientWidth, int clientHeight);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return window_; }
    // The colour the display shows at a client point once it shows what the window holds there
    // (or after two seconds, when it never does); the thread's queue must be empty.
    COLORREF ScreenPixel(int x, int y) const;
    // The colour the window itself holds at a client point.
    COLORREF WindowPixel(int x, int y) const;
    // Handles everything waiting.
    void PumpMessages();

private:
    COLORREF DisplayedPixel(int x, int y) const;

    HWND window_ = nullptr;
};

}  // namespace vornelle::win
