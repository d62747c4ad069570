// The floors of the idle, start-up, memory and latency figures: what the same windows and timers
// cost with nothing of Vornelle in them. The first argument picks the kind:
//   (none)   a plain window with the overlay's three periodic 60 ms timers
//   target   a window for the pointer to rest on, no timers
//   layered  a top-most colour-keyed layered window with the three timers (start-up)
//   attach   a popup with the three timers whose second one follows the window under the pointer
//            as the attach tick must: the cursor, the window at it, its rectangle, then width,
//            height, left and top written one at a time, each after reading the window's own
//   locked N M [full|fullcrt]  a disabled, click-through, top-most colour-keyed popup with a line
//            pattern and N timers, beside a tool window with a trackbar, 18 buttons and M timers;
//            with "full" (or "fullcrt") the popup covers the screen
//   backdrop  a flat-coloured popup over the screen but its last row, for what key-colour pixels show
//   present X Y W H KEY ALPHA [reads] [queries Q0 Q1] [move MX MY MW MH]  a top-most layered popup at
//            that client rectangle with that key colour and alpha, showing one of the two patterns in
//            mask.bin of its current folder (the first W x H bytes, the second W x H or MW x MH bytes;
//            non-zero is black). A posted WM_APP with wParam 0 or 1 presents that one in a single copy
//            of the whole image. With "reads" the second pattern is shown only after one copy of the
//            screen beneath the client area (a pixel alignment's read); with "queries" each pattern i
//            is shown after Qi size queries as the program's renderer makes them (its window's
//            rectangle and the monitors' list); with "move" the second pattern goes with the window
//            moved to that client rectangle in one call, and the first with its way back
//   follow X Y W H KEY ALPHA  a top-most layered popup at that window rectangle with the one-pixel
//            column pattern and the overlay's three 60 ms timers; a posted WM_APP with wParam 1 starts
//            the attach tick of "attach" on the second timer, 0 stops it and puts the window back
//   shot X Y W H KEY ALPHA  the same popup without timers; a posted WM_APP copies the screen beneath
//            it once and opens the save dialog for "1.png" in its folder, as a screenshot must
//   tune X Y W H KEY ALPHA [CX CY CW CH]  a top-most layered popup at that window rectangle with the
//            one-pixel column pattern. Posted WM_APP + 1 messages, each with MAKEWPARAM(field, last)
//            (field 0 left, 1 top, 2 width, 3 height) and the value, are kept until the last one
//            comes; then each is written in turn as the overlay's geometry writes a field, after
//            reading the window's own rectangle. With CX..CH a top-most captioned tool window of the
//            same thread lies above it there, as the console lies above the overlay, so a move
//            uncovers the same strips of the pattern window that the program's move does
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <array>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t ClassName[] = L"VornelleBenchFloor";
constexpr wchar_t PanelClassName[] = L"VornelleBenchFloorPanel";
constexpr COLORREF Key = RGB(0, 255, 0);
constexpr UINT_PTR FollowTimer = 2;
constexpr COLORREF BackdropColour = RGB(40, 90, 200);

// Owners for what the floor holds, as the program owns its handles.
template <typename Handle, auto Fn>
struct Deleter {
    using pointer = Handle;
    void operator()(Handle handle) const noexcept
    {
        if (handle) Fn(handle);
    }
};
template <typename Handle, auto Fn>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Deleter<Handle, Fn>>;
using OwnedDc = Owned<HDC, DeleteDC>;
using OwnedBitmap = Owned<HBITMAP, DeleteObject>;
using OwnedBrush = Owned<HBRUSH, DeleteObject>;

struct OwnedFile {
    explicit OwnedFile(HANDLE h) : handle(h) {}
    ~OwnedFile()
    {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    HANDLE handle;
};

class ScreenDc {
public:
    explicit ScreenDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScreenDc()
    {
        if (dc_) ReleaseDC(window_, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

enum class Kind { Minimal, Target, Layered, Attach, Locked, Backdrop, Present, Tune, Follow, Shot };

// The command line, read once: the kind's word and the numbers after it.
struct Options {
    std::wstring line;
    Kind kind = Kind::Minimal;
    const wchar_t* word = L"";

    bool Has(const wchar_t* what) const { return line.find(what) != std::wstring::npos; }
    // The index-th number after `after` (the kind's word when null).
    int Number(int index, int fallback, const wchar_t* after = nullptr) const
    {
        size_t at = line.find(after ? after : word);
        if (at == std::wstring::npos) return fallback;
        at += std::wcslen(after ? after : word);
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
};

Options ParseOptions(const wchar_t* commandLine)
{
    Options options;
    options.line = commandLine ? commandLine : L"";
    constexpr std::array<std::pair<const wchar_t*, Kind>, 9> Words{{{L"target", Kind::Target},
                                                                    {L"follow", Kind::Follow},
                                                                    {L"shot", Kind::Shot},
                                                                    {L"layered", Kind::Layered},
                                                                    {L"attach", Kind::Attach},
                                                                    {L"locked", Kind::Locked},
                                                                    {L"backdrop", Kind::Backdrop},
                                                                    {L"present", Kind::Present},
                                                                    {L"tune", Kind::Tune}}};
    for (const auto& [word, kind] : Words) {
        if (options.Has(word)) {
            options.kind = kind;
            options.word = word;
            break;
        }
    }
    return options;
}

// One pattern drawn before any is shown, so a present is the copy alone.
struct PresentImage {
    OwnedBitmap bitmap;
    OwnedDc dc;
    int width = 0;
    int height = 0;
};

struct FieldWrite {
    int field;
    int value;
};

// Everything one floor window keeps, reached from its window procedure through the window.
struct Floor {
    Options options;
    COLORREF key = Key;
    bool patterned = false;
    bool following = false;
    bool readsFirst = false;
    std::array<PresentImage, 2> images;
    std::array<int, 2> queries{};
    std::array<RECT, 2> places{};
    bool moves = false;
    int shown = 0;
    RECT home{};
    std::vector<FieldWrite> pendingWrites;
    OwnedBrush background;
};

bool MakeImage(PresentImage& image, const std::string& mask, size_t offset, int width, int height, COLORREF key)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    image.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    image.dc.reset(CreateCompatibleDC(nullptr));
    if (!image.bitmap || !image.dc) return false;
    const DWORD keyPixel = GetRValue(key) << 16 | GetGValue(key) << 8 | GetBValue(key);
    auto* pixels = static_cast<DWORD*>(bits);
    const size_t size = static_cast<size_t>(width) * height;
    for (size_t p = 0; p < size; ++p)
        pixels[p] = mask[offset + p] ? 0 : keyPixel;
    // Selected for the image's life; both go together.
    SelectObject(image.dc.get(), image.bitmap.get());
    image.width = width;
    image.height = height;
    return true;
}

bool PreparePresentImages(Floor& floor)
{
    const Options& o = floor.options;
    const int width = o.Number(2, 0), height = o.Number(3, 0);
    floor.moves = o.Has(L"move");
    const int secondWidth = floor.moves ? o.Number(2, 0, L"move") : width;
    const int secondHeight = floor.moves ? o.Number(3, 0, L"move") : height;
    if (width <= 0 || height <= 0 || secondWidth <= 0 || secondHeight <= 0) return false;
    const size_t first = static_cast<size_t>(width) * height;
    std::string mask(first + static_cast<size_t>(secondWidth) * secondHeight, '\0');
    {
        const OwnedFile file(
            CreateFileW(L"mask.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD got = 0;
        if (file.handle == INVALID_HANDLE_VALUE ||
            !ReadFile(file.handle, mask.data(), static_cast<DWORD>(mask.size()), &got, nullptr) || got != mask.size())
            return false;
    }
    floor.places[0] = RECT{o.Number(0, 0), o.Number(1, 0), o.Number(0, 0) + width, o.Number(1, 0) + height};
    floor.places[1] = floor.moves ? RECT{o.Number(0, 0, L"move"), o.Number(1, 0, L"move"),
                                         o.Number(0, 0, L"move") + secondWidth, o.Number(1, 0, L"move") + secondHeight}
                                  : floor.places[0];
    floor.queries = {o.Number(0, 0, L"queries"), o.Number(1, 0, L"queries")};
    floor.readsFirst = o.Has(L"reads");
    return MakeImage(floor.images[0], mask, 0, width, height, floor.key) &&
           MakeImage(floor.images[1], mask, first, secondWidth, secondHeight, floor.key);
}

// One copy of the screen where the window's client area lies, as a pixel alignment reads it.
void ReadScreenBeneath(HWND window, int width, int height)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const ScreenDc screen(nullptr);
    const OwnedDc memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const OwnedBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap) return;
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, screen.get(), origin.x, origin.y, SRCCOPY);
    GdiFlush();
    SelectObject(memory.get(), previous);
}

BOOL CALLBACK CountMonitor(HMONITOR, HDC, LPRECT, LPARAM context)
{
    ++*reinterpret_cast<int*>(context);
    return TRUE;
}

// The size queries of a render, as the program's renderer makes each: the monitors' list and the
// window's own rectangle.
void MakeSizeQueries(HWND window, int count)
{
    for (int i = 0; i < count; ++i) {
        int monitors = 0;
        EnumDisplayMonitors(nullptr, nullptr, &CountMonitor, reinterpret_cast<LPARAM>(&monitors));
        RECT rect{};
        GetWindowRect(window, &rect);
    }
}

void PresentImageTo(HDC dc, const PresentImage& image)
{
    BitBlt(dc, 0, 0, image.width, image.height, image.dc.get(), 0, 0, SRCCOPY);
}

void ShowPattern(HWND window, Floor& floor, int which)
{
    const PresentImage& image = floor.images[static_cast<size_t>(which)];
    floor.shown = which;
    if (floor.moves) {
        const RECT& place = floor.places[static_cast<size_t>(which)];
        // Drawn first, so the surface of the new size already holds it; then moved in one call.
        SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    if (which && floor.readsFirst) ReadScreenBeneath(window, image.width, image.height);
    MakeSizeQueries(window, floor.queries[static_cast<size_t>(which)]);
    const ScreenDc dc(window);
    if (dc.get()) PresentImageTo(dc.get(), image);
    GdiFlush();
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

void PaintPattern(HWND window, const Floor& floor)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const OwnedBrush key(CreateSolidBrush(floor.key));
    FillRect(dc, &paint.rcPaint, key.get());
    for (LONG x = 2; x < paint.rcPaint.right; x += 2) {
        RECT line{x, paint.rcPaint.top, x + 1, paint.rcPaint.bottom};
        FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(window, &paint);
}

void StartOrStopFollowing(HWND window, Floor& floor, bool follow)
{
    floor.following = follow;
    if (follow) return;
    const RECT& home = floor.home;
    MoveWindow(window, home.left, home.top, home.right - home.left, home.bottom - home.top, TRUE);
}

// What a screenshot must do before its dialog: read the screen where the window lies, then ask.
void TakeScreenshot(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    ReadScreenBeneath(window, client.right, client.bottom);
    wchar_t name[MAX_PATH] = L"1.png";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = window;
    dialog.lpstrFilter = L"PNG\0*.png\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"png";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    GetSaveFileNameW(&dialog);
}

bool Paint(HWND window, Floor& floor)
{
    if (floor.images[0].dc) {
        PAINTSTRUCT paint;
        PresentImageTo(BeginPaint(window, &paint), floor.images[static_cast<size_t>(floor.shown)]);
        EndPaint(window, &paint);
        return true;
    }
    if (!floor.patterned) return false;
    PaintPattern(window, floor);
    return true;
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* floor = reinterpret_cast<Floor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!floor) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_APP:
            if (floor->options.kind == Kind::Follow) {
                StartOrStopFollowing(window, *floor, wParam != 0);
                return 0;
            }
            if (floor->options.kind == Kind::Shot) {
                TakeScreenshot(window);
                return 0;
            }
            if (!floor->images[0].dc) break;
            ShowPattern(window, *floor, wParam ? 1 : 0);
            return 0;
        case WM_APP + 1:
            floor->pendingWrites.push_back({LOWORD(wParam), static_cast<int>(lParam)});
            if (!HIWORD(wParam)) return 0;
            for (const FieldWrite& write : floor->pendingWrites)
                WriteField(window, write);
            floor->pendingWrites.clear();
            return 0;
        case WM_TIMER:
            if (floor->following && wParam == FollowTimer) FollowWindowUnderCursor(window);
            return 0;
        case WM_ERASEBKGND:
            if (!floor->patterned && !floor->images[0].dc) break;
            return 1;
        case WM_PAINT:
            if (!Paint(window, *floor)) break;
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

// Made after the pattern window, so it lies above it as the console lies above the overlay.
bool CreateCover(HINSTANCE instance, const Options& o)
{
    const int width = o.Number(8, 0);
    const int height = o.Number(9, 0);
    if (width <= 0 || height <= 0) return true;
    HWND cover =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, PanelClassName, L"floor cover", WS_POPUP | WS_CAPTION,
                        o.Number(6, 0), o.Number(7, 0), width, height, nullptr, nullptr, instance, nullptr);
    if (!cover) return false;
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    return true;
}

bool RegisterClasses(HINSTANCE instance, Floor& floor)
{
    const Kind kind = floor.options.kind;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (kind == Kind::Layered || kind == Kind::Locked || kind == Kind::Tune || kind == Kind::Follow ||
        kind == Kind::Shot) {
        floor.background.reset(CreateSolidBrush(floor.key));
    } else if (kind == Kind::Backdrop) {
        floor.background.reset(CreateSolidBrush(BackdropColour));
    }
    windowClass.hbrBackground = floor.background ? floor.background.get() : reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassExW(&windowClass)) return false;
    windowClass.lpszClassName = PanelClassName;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    return RegisterClassExW(&windowClass) != 0;
}

struct Placement {
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD extended = 0;
    RECT rect{};
};

// Where each kind lies. In a corner, clear of the centred overlay that runs beside it; the locked one
// lies where an attached overlay lies, on the target.
Placement PlacementOf(const Options& o)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    Placement p;
    switch (o.kind) {
        case Kind::Target: p.rect = {40, 40, 840, 640}; break;
        case Kind::Locked:
            p.style = WS_POPUP;
            p.extended = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TRANSPARENT;
            p.rect = o.Has(L"full") ? RECT{0, 0, screenWidth, screenHeight} : RECT{40, 40, 840, 640};
            break;
        case Kind::Backdrop:
            p.style = WS_POPUP;
            // One row short of the screen: a window manager raises a full-screen window above top-most ones.
            p.rect = {0, 0, screenWidth, screenHeight - 1};
            break;
        case Kind::Present:
        case Kind::Follow:
        case Kind::Shot:
        case Kind::Tune: {
            p.style = WS_POPUP;
            p.extended = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
            const int left = o.Number(0, 0), top = o.Number(1, 0);
            p.rect = {left, top, left + o.Number(2, 640), top + o.Number(3, 480)};
            break;
        }
        default:
            if (o.kind == Kind::Attach) p.style = WS_POPUP;
            if (o.kind == Kind::Layered) p.extended = WS_EX_LAYERED | WS_EX_TOPMOST;
            p.rect = {screenWidth - 640, screenHeight - 480, screenWidth, screenHeight};
            break;
    }
    return p;
}

HWND CreateFloorWindow(HINSTANCE instance, Floor& floor)
{
    const Options& o = floor.options;
    const Placement p = PlacementOf(o);
    HWND window = CreateWindowExW(p.extended, ClassName, o.kind == Kind::Target ? L"target" : L"floor", p.style,
                                  p.rect.left, p.rect.top, p.rect.right - p.rect.left, p.rect.bottom - p.rect.top,
                                  nullptr, nullptr, instance, &floor);
    if (!window) return nullptr;
    if (o.kind == Kind::Layered || o.kind == Kind::Locked) {
        SetLayeredWindowAttributes(window, Key, o.kind == Kind::Locked ? 190 : 255, LWA_COLORKEY | LWA_ALPHA);
    } else if (o.kind != Kind::Minimal && o.kind != Kind::Target && o.kind != Kind::Attach &&
               o.kind != Kind::Backdrop) {
        SetLayeredWindowAttributes(window, floor.key, static_cast<BYTE>(o.Number(5, 255)), LWA_COLORKEY | LWA_ALPHA);
    }
    if (o.kind == Kind::Locked) {
        StartTimers(window, o.Number(0, 2));
        EnableWindow(window, FALSE);
    } else if (o.kind == Kind::Minimal || o.kind == Kind::Layered || o.kind == Kind::Attach || o.kind == Kind::Follow) {
        StartTimers(window, 3);
    }
    floor.home = p.rect;
    ShowWindow(window, o.kind == Kind::Locked ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

int RunMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    Floor floor;
    floor.options = ParseOptions(commandLine);
    const Kind kind = floor.options.kind;
    if (kind == Kind::Present || kind == Kind::Tune || kind == Kind::Follow || kind == Kind::Shot)
        floor.key = static_cast<COLORREF>(floor.options.Number(4, Key));
    if (kind == Kind::Present && !PreparePresentImages(floor)) return 1;
    floor.patterned = kind == Kind::Locked || kind == Kind::Tune || kind == Kind::Follow || kind == Kind::Shot;
    floor.following = kind == Kind::Attach;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (!RegisterClasses(instance, floor)) return 1;
    if (!CreateFloorWindow(instance, floor)) return 1;
    if (kind == Kind::Locked && !CreatePanel(instance, floor.options.Number(1, 0))) return 1;
    if (kind == Kind::Tune && !CreateCover(instance, floor.options)) return 1;
    return RunMessageLoop();
}
