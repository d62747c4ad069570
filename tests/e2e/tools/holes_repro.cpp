// Reproduces, without Vornelle, the Wine limit that the pattern tests work around: a colour-keyed layered
// window whose key pixels are cut into tens of thousands of one-pixel holes ends Wine's connection to the X
// server. Under Wine it exits with code 1 (the X11 driver's own exit) on a large enough window; 0 means the
// window was shown and painted for two seconds without harm.
//
//   holes_repro [grid|dots] [SPACING] [WIDTH] [HEIGHT]      (default: grid 2 640 480)
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <string_view>

namespace {

constexpr COLORREF KeyColour = RGB(0, 255, 0);

struct Pattern {
    bool grid = true;
    int spacing = 2;
};
Pattern pattern;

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
    if (argv) {
        if (argc > 1) pattern.grid = std::wstring_view(argv[1]) != L"dots";
        if (argc > 2) pattern.spacing = std::max(2, _wtoi(argv[2]));
        if (argc > 3) width = _wtoi(argv[3]);
        if (argc > 4) height = _wtoi(argv[4]);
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
    SetLayeredWindowAttributes(window, KeyColour, 255, LWA_COLORKEY | LWA_ALPHA);
    ShowWindow(window, SW_SHOW);
    SetTimer(window, 1, 2000, nullptr);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
