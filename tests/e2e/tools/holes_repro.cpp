// Reproduces, without Vornelle, the Wine limit that the pattern tests work around: a colour-keyed layered
// window whose key pixels are cut into tens of thousands of one-pixel holes ends Wine's connection to the X
// server. Under Wine it exits with code 1 (the X11 driver's own exit) on a large enough window; 0 means the
// window was shown and painted for two seconds without harm.
//
//   holes_repro [grid|dots] [SPACING] [WIDTH] [HEIGHT] [ulw]     (default: grid 2 640 480)
//
// With "ulw" the pattern is given per pixel through UpdateLayeredWindow instead of a colour key: the key pixels at
// alpha 0, the pattern at alpha 255. It prints what the screen shows at a pattern pixel and at a hole.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string_view>

namespace {

constexpr COLORREF KeyColour = RGB(0, 255, 0);

struct Pattern {
    bool grid = true;
    int spacing = 2;
};
Pattern pattern;

bool Dark(int x, int y)
{
    const bool onColumn = x > 0 && x % pattern.spacing == 0;
    const bool onRow = y > 0 && y % pattern.spacing == 0;
    return pattern.grid ? onColumn || onRow : onColumn && onRow;
}

// The pattern as premultiplied BGRA pixels: black at alpha 255, holes at alpha 0.
bool UpdatePerPixel(HWND window, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = Dark(x, y) ? 0xFF000000u : 0u;
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    POINT origin{0, 0};
    SIZE size{width, height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL done = UpdateLayeredWindow(window, screen, nullptr, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return done != FALSE;
}

COLORREF ScreenPixel(int x, int y)
{
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

void Paint(HWND window)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    const HBRUSH key = CreateSolidBrush(KeyColour);
    FillRect(dc, &client, key);
    DeleteObject(key);
    if (pattern.grid) {
        for (int y = pattern.spacing; y < client.bottom; y += pattern.spacing)
            PatBlt(dc, 0, y, client.right, 1, BLACKNESS);
        for (int x = pattern.spacing; x < client.right; x += pattern.spacing)
            PatBlt(dc, x, 0, 1, client.bottom, BLACKNESS);
    } else {
        for (int y = pattern.spacing; y < client.bottom; y += pattern.spacing)
            for (int x = pattern.spacing; x < client.right; x += pattern.spacing)
                SetPixelV(dc, x, y, RGB(0, 0, 0));
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    switch (message) {
        case WM_PAINT: Paint(window); return 0;
        case WM_TIMER: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int width = 640;
    int height = 480;
    bool perPixel = false;
    if (argv) {
        if (argc > 1) pattern.grid = std::wstring_view(argv[1]) != L"dots";
        if (argc > 2) pattern.spacing = std::max(2, _wtoi(argv[2]));
        if (argc > 3) width = _wtoi(argv[3]);
        if (argc > 4) height = _wtoi(argv[4]);
        if (argc > 5) perPixel = std::wstring_view(argv[5]) == L"ulw";
        LocalFree(argv);
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"HolesRepro";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST, windowClass.lpszClassName, L"holes", WS_POPUP,
                                        100, 100, width, height, nullptr, nullptr, instance, nullptr);
    if (!window) return 2;
    if (perPixel) {
        if (!UpdatePerPixel(window, width, height)) return 3;
        // A window that paints itself would be drawn over the per-pixel image.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    } else {
        SetLayeredWindowAttributes(window, KeyColour, 255, LWA_COLORKEY | LWA_ALPHA);
    }
    ShowWindow(window, SW_SHOW);
    const DWORD end = GetTickCount() + 2000;
    MSG message{};
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    }
    if (perPixel) {
        const int s = pattern.spacing;
        std::printf("screen at a pattern pixel %06lX, at a hole %06lX\n",
                    static_cast<unsigned long>(ScreenPixel(100 + s, 100 + s)),
                    static_cast<unsigned long>(ScreenPixel(100 + s + 1, 100 + s + 1)));
    }
    DestroyWindow(window);
    return 0;
}
