// The floors of the idle, start-up and memory figures: what the same windows and timers cost with
// nothing of Vornelle in them. The first argument picks the kind:
//   (none)   a plain window with the overlay's three periodic 60 ms timers
//   target   a window for the pointer to rest on, no timers
//   layered  a top-most colour-keyed layered window with the three timers (start-up)
//   attach   a popup with the three timers whose second one follows the window under the pointer
//            as the attach tick must: the cursor, the window at it, its rectangle, then width,
//            height, left and top written one at a time, each after reading the window's own
//   locked N M  a disabled, click-through, top-most colour-keyed popup with a line pattern and N
//            timers, beside a tool window with a trackbar, 18 buttons and M timers
//   backdrop  a flat-coloured popup over the screen but its last row, for what key-colour pixels show
//   present X Y W H KEY ALPHA  a top-most layered popup at that client rectangle with that key colour
//            and alpha, showing one of the two patterns in mask.bin (W x H bytes each, non-zero is
//            black) of its current folder; a posted WM_APP with wParam 0 or 1 presents that one in
//            a single copy of the whole image; with "reads" after the six numbers the second pattern
//            is shown only after one copy of the screen beneath the client area (a pixel alignment's
//            read)
//   tune X Y W H KEY ALPHA [CX CY CW CH]  a top-most layered popup at that window rectangle with the
//            one-pixel column pattern. Posted WM_APP + 1 messages, each with MAKEWPARAM(field, last)
//            (field 0 left, 1 top, 2 width, 3 height) and the value, are kept until the last one
//            comes; then each is written in turn as the overlay's geometry writes a field, after
//            reading the window's own rectangle. With CX..CH a top-most captioned tool window of the
//            same thread lies above it there, as the console lies above the overlay, so a move
//            uncovers the same strips of the pattern window that the program's move does
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t ClassName[] = L"VornelleBenchFloor";
constexpr wchar_t PanelClassName[] = L"VornelleBenchFloorPanel";
constexpr COLORREF Key = RGB(0, 255, 0);
constexpr UINT_PTR FollowTimer = 2;
constexpr COLORREF BackdropColour = RGB(40, 90, 200);

bool following = false;
bool patterned = false;
COLORREF presentKey = Key;
HDC presentImages[2] = {};
int presentShown = 0;
int presentWidth = 0;
int presentHeight = 0;

// Both patterns drawn before any is shown, so a present is the copy alone.
bool PreparePresentImages(int width, int height)
{
    const size_t size = static_cast<size_t>(width) * height;
    HANDLE file = CreateFileW(L"mask.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string mask(2 * size, '\0');
    DWORD got = 0;
    const bool read = ReadFile(file, mask.data(), static_cast<DWORD>(mask.size()), &got, nullptr) && got == mask.size();
    CloseHandle(file);
    if (!read) return false;
    const DWORD key = GetRValue(presentKey) << 16 | GetGValue(presentKey) << 8 | GetBValue(presentKey);
    for (int i = 0; i < 2; ++i) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) return false;
        auto* pixels = static_cast<DWORD*>(bits);
        for (size_t p = 0; p < size; ++p)
            pixels[p] = mask[i * size + p] ? 0 : key;
        presentImages[i] = CreateCompatibleDC(nullptr);
        SelectObject(presentImages[i], bitmap);
    }
    presentWidth = width;
    presentHeight = height;
    return true;
}

bool presentReadsFirst = false;

// One copy of the screen where the window's client area lies, as a pixel alignment reads it.
void ReadScreenBeneath(HWND window)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), presentWidth, -presentHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, presentWidth, presentHeight, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

void Present(HDC dc)
{
    BitBlt(dc, 0, 0, presentWidth, presentHeight, presentImages[presentShown], 0, 0, SRCCOPY);
}

void FollowWindowUnderCursor(HWND self)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT target{};
    GetWindowRect(WindowFromPoint(cursor), &target);
    RECT r{};
    GetWindowRect(self, &r);
    SetWindowPos(self, nullptr, 0, 0, target.right - target.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(self, &r);
    SetWindowPos(self, nullptr, 0, 0, r.right - r.left, target.bottom - target.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(self, &r);
    MoveWindow(self, target.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    GetWindowRect(self, &r);
    MoveWindow(self, r.left, target.top, r.right - r.left, r.bottom - r.top, TRUE);
}

struct FieldWrite {
    int field;
    int value;
};
std::vector<FieldWrite> pendingWrites;

// One field, the others as the window reports them: as the overlay's fine-tune writes it.
void WriteField(HWND window, const FieldWrite& write)
{
    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    constexpr UINT resize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    switch (write.field) {
        case 0: MoveWindow(window, write.value, r.top, width, height, TRUE); break;
        case 1: MoveWindow(window, r.left, write.value, width, height, TRUE); break;
        case 2: SetWindowPos(window, nullptr, 0, 0, write.value, height, resize); break;
        case 3: SetWindowPos(window, nullptr, 0, 0, width, write.value, resize); break;
        default: break;
    }
}

void MakePendingWrites(HWND window)
{
    for (const FieldWrite& write : pendingWrites)
        WriteField(window, write);
    pendingWrites.clear();
}

void PaintPattern(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HBRUSH key = CreateSolidBrush(presentKey);
    FillRect(dc, &paint.rcPaint, key);
    DeleteObject(key);
    if (patterned) {
        for (LONG x = 2; x < paint.rcPaint.right; x += 2) {
            RECT line{x, paint.rcPaint.top, x + 1, paint.rcPaint.bottom};
            FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_APP:
            if (!presentImages[0]) break;
            presentShown = wParam ? 1 : 0;
            if (presentShown && presentReadsFirst) ReadScreenBeneath(window);
            if (HDC dc = GetDC(window)) {
                Present(dc);
                ReleaseDC(window, dc);
            }
            GdiFlush();
            return 0;
        case WM_APP + 1:
            pendingWrites.push_back({LOWORD(wParam), static_cast<int>(lParam)});
            if (HIWORD(wParam)) MakePendingWrites(window);
            return 0;
        case WM_TIMER:
            if (following && wParam == FollowTimer) FollowWindowUnderCursor(window);
            return 0;
        case WM_ERASEBKGND:
            if (!patterned && !presentImages[0]) break;
            return 1;
        case WM_PAINT:
            if (presentImages[0]) {
                PAINTSTRUCT paint;
                Present(BeginPaint(window, &paint));
                EndPaint(window, &paint);
                return 0;
            }
            if (!patterned) break;
            PaintPattern(window);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void StartTimers(HWND window, int count)
{
    for (UINT_PTR id = 1; id <= static_cast<UINT_PTR>(count); ++id)
        SetTimer(window, id, 60, nullptr);
}

// Like the console: a trackbar with a selection range and 18 push buttons in a grid.
HWND CreatePanel(HINSTANCE instance, int timers)
{
    const int width = 460;
    const int height = 312;
    HWND panel =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, PanelClassName, L"floor panel", WS_POPUP | WS_CAPTION, 0,
                        GetSystemMetrics(SM_CYSCREEN) - height, width, height, nullptr, nullptr, instance, nullptr);
    if (!panel) return nullptr;
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HWND slider = CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS | TBS_ENABLESELRANGE,
                                  8, 6, 440, 35, panel, nullptr, instance, nullptr);
    SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    SendMessageW(slider, TBM_SETTICFREQ, 5, 0);
    SendMessageW(slider, TBM_SETSEL, TRUE, MAKELPARAM(0, 190));
    SendMessageW(slider, TBM_SETPOS, TRUE, 190);
    for (int i = 0; i < 18; ++i) {
        HWND button = CreateWindowExW(0, L"BUTTON", L"button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                      11 + (i % 6) * 72, 60 + (i / 6) * 40, 64, 32, panel, nullptr, instance, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    StartTimers(panel, timers);
    ShowWindow(panel, SW_SHOWNOACTIVATE);
    return panel;
}

int ArgumentAfter(const std::wstring& line, const wchar_t* word, int index, int fallback)
{
    size_t at = line.find(word);
    if (at == std::wstring::npos) return fallback;
    at += std::wcslen(word);
    for (int i = 0; i <= index; ++i) {
        while (at < line.size() && line[at] == L' ')
            ++at;
        if (at >= line.size()) return fallback;
        if (i == index) return _wtoi(line.c_str() + at);
        while (at < line.size() && line[at] != L' ')
            ++at;
    }
    return fallback;
}

// Made after the pattern window, so it lies above it as the console lies above the overlay.
bool CreateCover(HINSTANCE instance, const std::wstring& line)
{
    const int width = ArgumentAfter(line, L"tune", 8, 0);
    const int height = ArgumentAfter(line, L"tune", 9, 0);
    if (width <= 0 || height <= 0) return true;
    HWND cover =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, PanelClassName, L"floor cover", WS_POPUP | WS_CAPTION,
                        ArgumentAfter(line, L"tune", 6, 0), ArgumentAfter(line, L"tune", 7, 0), width, height, nullptr,
                        nullptr, instance, nullptr);
    if (!cover) return false;
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    const std::wstring line = commandLine ? commandLine : L"";
    const bool target = line.find(L"target") != std::wstring::npos;
    const bool layered = line.find(L"layered") != std::wstring::npos;
    const bool locked = line.find(L"locked") != std::wstring::npos;
    following = line.find(L"attach") != std::wstring::npos;
    const bool backdrop = line.find(L"backdrop") != std::wstring::npos;
    const bool present = line.find(L"present") != std::wstring::npos;
    const bool tune = line.find(L"tune") != std::wstring::npos;
    if (present) {
        presentReadsFirst = line.find(L"reads") != std::wstring::npos;
        presentKey = static_cast<COLORREF>(ArgumentAfter(line, L"present", 4, Key));
        if (!PreparePresentImages(ArgumentAfter(line, L"present", 2, 0), ArgumentAfter(line, L"present", 3, 0)))
            return 1;
    }
    patterned = locked || tune;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (tune) presentKey = static_cast<COLORREF>(ArgumentAfter(line, L"tune", 4, Key));
    windowClass.hbrBackground = (layered || locked || tune) ? CreateSolidBrush(presentKey)
                                : backdrop                  ? CreateSolidBrush(BackdropColour)
                                                            : reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassExW(&windowClass)) return 1;
    windowClass.lpszClassName = PanelClassName;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    if (!RegisterClassExW(&windowClass)) return 1;

    const int width = target ? 800 : 640;
    const int height = target ? 600 : 480;
    // In a corner, clear of the centred overlay that runs beside it; the locked one lies where an
    // attached overlay lies, on the target.
    int left = target || locked ? 40 : GetSystemMetrics(SM_CXSCREEN) - width;
    int top = target || locked ? 40 : GetSystemMetrics(SM_CYSCREEN) - height;
    DWORD style = following || locked ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    DWORD extended = 0;
    if (layered) extended = WS_EX_LAYERED | WS_EX_TOPMOST;
    if (locked) extended = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TRANSPARENT;
    int windowWidth = locked ? 800 : width;
    int windowHeight = locked ? 600 : height;
    if (backdrop) {
        style = WS_POPUP;
        left = top = 0;
        windowWidth = GetSystemMetrics(SM_CXSCREEN);
        // One row short of the screen: a window manager raises a full-screen window above top-most ones.
        windowHeight = GetSystemMetrics(SM_CYSCREEN) - 1;
    } else if (present) {
        style = WS_POPUP;
        extended = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        left = ArgumentAfter(line, L"present", 0, 0);
        top = ArgumentAfter(line, L"present", 1, 0);
        windowWidth = presentWidth;
        windowHeight = presentHeight;
    } else if (tune) {
        style = WS_POPUP;
        extended = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        left = ArgumentAfter(line, L"tune", 0, 0);
        top = ArgumentAfter(line, L"tune", 1, 0);
        windowWidth = ArgumentAfter(line, L"tune", 2, 640);
        windowHeight = ArgumentAfter(line, L"tune", 3, 480);
    }
    HWND window = CreateWindowExW(extended, ClassName, target ? L"target" : L"floor", style, left, top, windowWidth,
                                  windowHeight, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    if (layered || locked) SetLayeredWindowAttributes(window, Key, locked ? 190 : 255, LWA_COLORKEY | LWA_ALPHA);
    if (present || tune) {
        const int alpha = ArgumentAfter(line, present ? L"present" : L"tune", 5, 255);
        SetLayeredWindowAttributes(window, presentKey, static_cast<BYTE>(alpha), LWA_COLORKEY | LWA_ALPHA);
    }
    if (locked) {
        StartTimers(window, ArgumentAfter(line, L"locked", 0, 2));
        EnableWindow(window, FALSE);
    } else if (!target && !backdrop && !present && !tune) {
        StartTimers(window, 3);
    }
    ShowWindow(window, locked ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
    UpdateWindow(window);
    if (locked && !CreatePanel(instance, ArgumentAfter(line, L"locked", 1, 0))) return 1;
    if (tune && !CreateCover(instance, line)) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
