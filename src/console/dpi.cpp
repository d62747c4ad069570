#include "console/dpi.h"

#include <cstddef>
#include <cstdint>

#include "console/console_layout.h"
#include "win/handles.h"
#include "win/system_library.h"

namespace vornelle::console {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForWindowFn LookUpGetDpiForWindow()
{
    // Looked up by name, so that the program still starts where the function is missing.
    return win::ProcAddress<GetDpiForWindowFn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
}

}  // namespace

int SystemDpi()
{
    const win::WindowDc screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : LayoutDpi;
}

int WindowDpi(HWND window)
{
    static const GetDpiForWindowFn getDpiForWindow = LookUpGetDpiForWindow();
    if (getDpiForWindow && window) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

}  // namespace vornelle::console

namespace vornelle::console {
namespace {

// The largest window any monitor can show, with room to spare, and the range of DPIs Windows uses.
constexpr LONG LargestSensibleSide = 32767;
constexpr int SmallestSensibleDpi = 48;
constexpr int LargestSensibleDpi = 960;

// The same reservation as a local variable of this thread, committed and readable for size bytes.
bool OnThisThreadsStack(const void* pointer, std::size_t size)
{
    if (reinterpret_cast<std::uintptr_t>(pointer) % alignof(RECT) != 0) return false;
    const int local = 0;
    MEMORY_BASIC_INFORMATION stack{};
    MEMORY_BASIC_INFORMATION target{};
    if (!VirtualQuery(&local, &stack, sizeof(stack)) || !VirtualQuery(pointer, &target, sizeof(target))) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    const auto regionEnd = reinterpret_cast<std::uintptr_t>(target.BaseAddress) + target.RegionSize;
    constexpr DWORD Readable = PAGE_READONLY | PAGE_READWRITE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE;
    return target.AllocationBase == stack.AllocationBase && target.State == MEM_COMMIT &&
           (target.Protect & Readable) != 0 && (target.Protect & PAGE_GUARD) == 0 && regionEnd - address >= size;
}

bool Sensible(const RECT& rect)
{
    const LONGLONG width = static_cast<LONGLONG>(rect.right) - rect.left;
    const LONGLONG height = static_cast<LONGLONG>(rect.bottom) - rect.top;
    return width > 0 && height > 0 && width <= LargestSensibleSide && height <= LargestSensibleSide;
}

}  // namespace

DpiChange TrustedDpiChange(HWND window, WPARAM wParam, LPARAM lParam, int layoutWidth, int layoutHeight)
{
    // Both halves of wParam carry the new DPI.
    const int announced = LOWORD(wParam);
    const bool sensibleDpi =
        HIWORD(wParam) == announced && announced >= SmallestSensibleDpi && announced <= LargestSensibleDpi;
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    if (sensibleDpi && suggested && OnThisThreadsStack(suggested, sizeof(RECT)) && Sensible(*suggested)) {
        return {announced, *suggested};
    }
    // Not the system's message: the window's own DPI, and its corner where it is.
    DpiChange change{WindowDpi(window), {}};
    RECT now{};
    GetWindowRect(window, &now);
    change.rect = {now.left, now.top, now.left + ScaleForDpi(layoutWidth, change.dpi),
                   now.top + ScaleForDpi(layoutHeight, change.dpi)};
    return change;
}

}  // namespace vornelle::console
