#include "win/wine_shape.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "win/dib_canvas.h"
#include "win/handles.h"
#include "win/system_library.h"
#include "win/window_adapters.h"

namespace vornelle::win {

bool RunningUnderWine()
{
    static const bool underWine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return underWine;
}

namespace {

using RegGetValueFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);

// The driver's own switch: "N" there keeps the key colour in the X window (opaque) and cuts nothing.
std::optional<bool> ShapeSetting(RegGetValueFn get, const std::wstring& key)
{
    wchar_t value[8] = {};
    DWORD size = sizeof(value);
    if (get(HKEY_CURRENT_USER, key.c_str(), L"ShapeLayeredWindows", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring_view(L"yYtT1").find(value[0]) != std::wstring_view::npos;
}

bool WineCutsKeyColour()
{
    const UniqueModule advapi = LoadSystemLibrary(L"advapi32.dll");
    const auto get = ProcAddress<RegGetValueFn>(advapi.get(), "RegGetValueW");
    if (!get) return true;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring_view full(path, length);
    const std::wstring name(full.substr(full.find_last_of(L"\\/") + 1));
    if (const auto own = ShapeSetting(get, L"Software\\Wine\\AppDefaults\\" + name + L"\\X11 Driver")) return *own;
    return ShapeSetting(get, L"Software\\Wine\\X11 Driver").value_or(true);
}

}  // namespace

bool ShapeLimitApplies()
{
    if (!RunningUnderWine()) return false;
    static const bool cuts = WineCutsKeyColour();
    return cuts;
}

bool WindowShapeCarries(ScanMode mode, int width, int height)
{
    if (!ShapeLimitApplies()) return true;
    // A line pattern has one rectangle a line, a few thousand at most on any screen.
    const ScanLayout layout = PatternOf(mode).layout;
    if (layout == ScanLayout::Rows || layout == ScanLayout::Columns) return true;
    const Win32ScreenMetrics screen;
    // Beyond the screen-sized canvas the window is all key colour: one hole, no rectangle.
    width = std::clamp(width, 0, screen.ScreenWidth());
    height = std::clamp(height, 0, screen.ScreenHeight());
    // Drawn off screen, with no window, exactly as the canvas will draw it.
    DibCanvas trial;
    if (!trial.Create(nullptr, width, height)) return true;
    RenderScanPattern(mode, trial, screen);
    return trial.ShapeRectangles(width, height) <= WineShapeRectangleLimit;
}

void WaitUntilScreenHasWindowPixels(HWND window)
{
    if (!RunningUnderWine()) return;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, nullptr, &flags) || !(flags & LWA_COLORKEY)) return;
    // A read of the screen goes over the connection that carried the pixels, and the server answers requests in turn.
    const WindowDc screen(nullptr);
    if (screen) GetPixel(screen.get(), 0, 0);
}

}  // namespace vornelle::win
