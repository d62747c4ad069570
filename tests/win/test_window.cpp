#include "win/test_window.h"

namespace vornelle::win {
namespace {

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* RegisterTestClass()
{
    static const wchar_t* name = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VornelleTestWindow";
        windowClass.hbrBackground = CreateSolidBrush(TestWindow::Background);
        RegisterClassExW(&windowClass);
        return L"VornelleTestWindow";
    }();
    return name;
}

}  // namespace

TestWindow::TestWindow(int clientWidth, int clientHeight)
{
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, WS_POPUP, FALSE, WS_EX_TOPMOST);
    window_ = CreateWindowExW(WS_EX_TOPMOST, RegisterTestClass(), L"test", WS_POPUP | WS_VISIBLE, 30, 30,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(window_);
    // The display shows a new window a moment later; tests read the screen only once it does.
    for (int wait = 0; wait < 200 && ScreenPixel(0, 0) != Background; ++wait) {
        PumpMessages();
        Sleep(10);
    }
}

TestWindow::~TestWindow()
{
    if (window_) DestroyWindow(window_);
}

COLORREF TestWindow::ScreenPixel(int x, int y) const
{
    // Wine hands window drawing to the display when the thread looks at an empty queue: look, and
    // read again until the display shows what the window holds there, or the wait is over.
    const COLORREF held = WindowPixel(x, y);
    COLORREF shown = DisplayedPixel(x, y);
    for (int wait = 0; wait < 400 && shown != held; ++wait) {
        GdiFlush();
        MSG message{};
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(5);
        shown = DisplayedPixel(x, y);
    }
    return shown;
}

COLORREF TestWindow::DisplayedPixel(int x, int y) const
{
    POINT point{x, y};
    ClientToScreen(window_, &point);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

COLORREF TestWindow::WindowPixel(int x, int y) const
{
    HDC dc = GetDC(window_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return colour;
}

void TestWindow::PumpMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace vornelle::win
