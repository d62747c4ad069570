// The floor of the idle, start-up and memory figures: a plain window with the same three periodic
// 60 ms timers as the overlay and nothing else. "target" as the argument makes a window for the
// pointer to rest on instead, with no timers.
#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t ClassName[] = L"VornelleBenchFloor";

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_TIMER: return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    const bool target = commandLine && std::wcsstr(commandLine, L"target");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassExW(&windowClass)) return 1;
    const int width = target ? 800 : 640;
    const int height = target ? 600 : 480;
    // In a corner, clear of the centred overlay that runs beside it.
    const int left = target ? 40 : GetSystemMetrics(SM_CXSCREEN) - width;
    const int top = target ? 40 : GetSystemMetrics(SM_CYSCREEN) - height;
    HWND window = CreateWindowExW(0, ClassName, target ? L"target" : L"floor", WS_OVERLAPPEDWINDOW, left, top, width,
                                  height, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    if (!target)
        for (UINT_PTR id = 1; id <= 3; ++id)
            SetTimer(window, id, 60, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
