// A stand-in for an arcade emulator in the end-to-end tests and the demo screenshot: a framed window whose
// child draws a blocky game screen, or one flat colour, and logs the left clicks it receives.
//
//   demo_game [--x N] [--y N] [--width N] [--height N] [--solid RRGGBB | --positions 1 | --scale F] [--log PATH]
//
// --x/--y place the frame's outer top-left corner (default 100, 100); --width/--height give the drawing
// area's client size (default 640 x 480); --positions paints each pixel with its own screen position
// (PositionColour); --scale shows the game screen enlarged F times (a decimal such as 3.375) without smoothing,
// centred between flat grey bars, source row k beginning ceil(k * F) pixels below the picture's top; each left click
// appends "click X Y" (client coordinates of the drawing area) to PATH.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "demo_frame.h"

namespace {

using demo::DrawGameScreen;
using demo::Pixels;
using demo::screenHeight;
using demo::screenWidth;

// ---------------------------------------------------------------------------------------------------------------
// Owned handles.

template <auto Fn>
struct Deleter {
    template <typename T>
    void operator()(T handle) const noexcept
    {
        Fn(handle);
    }
};

using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, Deleter<DeleteDC>>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, Deleter<DeleteObject>>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, Deleter<DeleteObject>>;
using UniqueFile = std::unique_ptr<void, Deleter<CloseHandle>>;
using UniqueArgv = std::unique_ptr<LPWSTR, Deleter<LocalFree>>;

class PaintGuard {
public:
    explicit PaintGuard(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintGuard() { EndPaint(window_, &paint_); }
    PaintGuard(const PaintGuard&) = delete;
    PaintGuard& operator=(const PaintGuard&) = delete;
    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectGuard() { SelectObject(dc_, previous_); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// ---------------------------------------------------------------------------------------------------------------
// Options.

struct Options {
    int x = 100;
    int y = 100;
    int width = 640;
    int height = 480;
    std::optional<COLORREF> solid;
    bool positions = false;
    // Above 0: the game screen at this fixed scale, whatever the window's size.
    double scale = 0;
    std::wstring logPath;
};

std::optional<long> ParseNumber(const wchar_t* text, int base)
{
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, base);
    if (end == text || *end != L'\0') return std::nullopt;
    return value;
}

// Pure green is the overlay's transparent key colour; keeping it out of the game screen means a key-coloured
// pixel in a capture always comes from the overlay.
COLORREF AvoidKeyColour(COLORREF colour)
{
    return colour == RGB(0, 255, 0) ? RGB(0, 254, 0) : colour;
}

Options ParseOptions()
{
    Options options;
    int argc = 0;
    const UniqueArgv argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv) return options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring_view name = argv.get()[i];
        const wchar_t* value = argv.get()[i + 1];
        if (name == L"--log") {
            options.logPath = value;
        } else if (name == L"--positions") {
            options.positions = true;
        } else if (name == L"--scale") {
            wchar_t* end = nullptr;
            const double scale = std::wcstod(value, &end);
            if (end != value && *end == L'\0' && scale >= 1 && scale <= 32) options.scale = scale;
        } else if (name == L"--solid") {
            if (auto rgb = ParseNumber(value, 16); rgb && std::wcslen(value) == 6)
                options.solid = AvoidKeyColour(RGB((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF));
        } else if (auto number = ParseNumber(value, 10)) {
            const int n = static_cast<int>(*number);
            if (name == L"--x") options.x = n;
            if (name == L"--y") options.y = n;
            if (name == L"--width" && n > 0) options.width = n;
            if (name == L"--height" && n > 0) options.height = n;
        }
    }
    return options;
}

// The file is opened and closed for every line so that a test can read it while the game runs.
void LogClick(const std::wstring& path, POINT point)
{
    if (path.empty()) return;
    const HANDLE raw = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return;
    const UniqueFile file(raw);
    std::array<char, 48> line{};
    const int length = std::snprintf(line.data(), line.size(), "click %ld %ld\n", point.x, point.y);
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(length), &written, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Windows.

constexpr wchar_t frameClass[] = L"VornelleDemoGame";
constexpr wchar_t screenClass[] = L"VornelleDemoScreen";
constexpr wchar_t frameTitle[] = L"Vornelle Demo Game";
constexpr DWORD frameStyle = WS_OVERLAPPEDWINDOW;

struct Game {
    Options options;
    Pixels screen;
    HWND frame = nullptr;
    HWND child = nullptr;
};

Game* GameOf(HWND window)
{
    return reinterpret_cast<Game*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Red and green the low bytes of x and y, blue their high bits with bit 3 set: never black, never the key colour.
constexpr std::uint32_t PositionColour(int x, int y)
{
    const auto low = [](int v) { return static_cast<std::uint32_t>(v) & 0xFF; };
    const auto high = [](int v) { return (static_cast<std::uint32_t>(v) >> 8) & 0x07; };
    return low(x) << 16 | low(y) << 8 | high(x) << 4 | 0x08 | high(y);
}

// The client area filled pixel by pixel through a bitmap of its size, then copied at once.
template <typename ColourAt>
void PaintPixels(HDC dc, const RECT& client, ColourAt colourAt)
{
    if (client.right <= 0 || client.bottom <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const UniqueDc memory(CreateCompatibleDC(dc));
    if (!bitmap || !memory) return;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            pixels[y * client.right + x] = colourAt(x, y);
    const SelectGuard select(memory.get(), bitmap.get());
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

void PaintPositions(HWND window, HDC dc, const RECT& client)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    PaintPixels(dc, client, [&](int x, int y) { return PositionColour(origin.x + x, origin.y + y); });
}

constexpr std::uint32_t scaledBarColour = 0x303030;

// Nearest neighbour done here, not by StretchBlt, so that a test knows where every source row lands.
void PaintScaled(const Game& game, HDC dc, const RECT& client)
{
    const double scale = game.options.scale;
    const int width = std::min(static_cast<int>(screenWidth * scale), static_cast<int>(client.right));
    const int height = std::min(static_cast<int>(screenHeight * scale), static_cast<int>(client.bottom));
    const int left = (client.right - width) / 2, top = (client.bottom - height) / 2;
    PaintPixels(dc, client, [&](int x, int y) {
        const bool inside = x >= left && x < left + width && y >= top && y < top + height;
        const int sx = std::min(static_cast<int>((x - left) / scale), screenWidth - 1);
        const int sy = std::min(static_cast<int>((y - top) / scale), screenHeight - 1);
        return inside ? game.screen[sy * screenWidth + sx] : scaledBarColour;
    });
}

void PaintScreen(const Game& game, HWND window)
{
    PaintGuard paint(window);
    RECT client{};
    GetClientRect(window, &client);
    if (game.options.scale > 0) {
        PaintScaled(game, paint.Dc(), client);
        return;
    }
    if (game.options.positions) {
        PaintPositions(window, paint.Dc(), client);
        return;
    }
    if (game.options.solid) {
        const UniqueBrush brush(CreateSolidBrush(*game.options.solid));
        FillRect(paint.Dc(), &client, brush.get());
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), screenWidth, -screenHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(paint.Dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const UniqueDc memory(CreateCompatibleDC(paint.Dc()));
    if (!bitmap || !memory) return;
    std::copy(game.screen.begin(), game.screen.end(), static_cast<std::uint32_t*>(bits));
    const SelectGuard select(memory.get(), bitmap.get());
    SetStretchBltMode(paint.Dc(), COLORONCOLOR);  // nearest neighbour keeps the pixels blocky
    StretchBlt(paint.Dc(), 0, 0, client.right, client.bottom, memory.get(), 0, 0, screenWidth, screenHeight, SRCCOPY);
}

void LogClickFrom(HWND window, LPARAM lParam)
{
    const Game* game = GameOf(window);
    if (!game || !game->child) return;
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    MapWindowPoints(window, game->child, &point, 1);
    LogClick(game->options.logPath, point);
}

void StoreGame(HWND window, LPARAM lParam)
{
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    switch (message) {
        case WM_NCCREATE: StoreGame(window, lParam); break;
        case WM_ERASEBKGND: return 1;  // the paint covers the whole area; erasing first only flickers
        case WM_PAINT:
            if (const Game* game = GameOf(window)) PaintScreen(*game, window);
            return 0;
        case WM_LBUTTONDOWN: LogClickFrom(window, lParam); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    switch (message) {
        case WM_NCCREATE: StoreGame(window, lParam); break;
        case WM_SIZE:
            if (const Game* game = GameOf(window); game && game->child)
                MoveWindow(game->child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_MOVE:
            // Positions are screen positions: a move changes every pixel.
            if (const Game* game = GameOf(window); game && game->child && game->options.positions)
                InvalidateRect(game->child, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN: LogClickFrom(window, lParam); return 0;
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance)
{
    WNDCLASSEXW frame{};
    frame.cbSize = sizeof(frame);
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    frame.lpszClassName = frameClass;
    WNDCLASSEXW screen = frame;
    screen.lpfnWndProc = ScreenProc;
    screen.hbrBackground = nullptr;
    screen.lpszClassName = screenClass;
    return RegisterClassExW(&frame) && RegisterClassExW(&screen);
}

bool CreateWindows(Game& game, HINSTANCE instance)
{
    RECT outer{0, 0, game.options.width, game.options.height};
    AdjustWindowRectEx(&outer, frameStyle, FALSE, 0);
    game.frame = CreateWindowExW(0, frameClass, frameTitle, frameStyle, game.options.x, game.options.y,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, &game);
    if (!game.frame) return false;
    game.child = CreateWindowExW(0, screenClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, game.options.width,
                                 game.options.height, game.frame, nullptr, instance, &game);
    return game.child != nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    // Physical pixels everywhere, so that the sizes asked for are the sizes a test measures on screen.
    SetProcessDPIAware();
    Game game{ParseOptions(), DrawGameScreen()};
    if (!RegisterClasses(instance) || !CreateWindows(game, instance)) return 1;
    ShowWindow(game.frame, show);
    UpdateWindow(game.frame);

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
