// Reproduces, without Vornelle, the Wine differences that the end-to-end tests note. Each sub-command prints what
// it saw; its exit code says which way it went (2: the reproduction could not be set up). It has no manifest, as a
// program written before Vista.
//
//   wine_repro user-classes     a URL scheme registered only under HKCU\Software\Classes, then only under HKLM:
//                               1 when only the machine's handler runs (Wine 8), 0 when the user's runs
//   wine_repro missing-folder   the shell asked to open a folder that does not exist: 1 when it shows no message
//                               box, 0 when it does
//   wine_repro no-extension     the shell asked to open a program whose file name has no extension: 0 when the
//                               shell starts it (Wine 8), 1 when it does not
//   wine_repro virtual-store    a write into Program Files: 1 when it lands in place, 0 when in the VirtualStore
//   wine_repro late-answer      a top-most layered popup taken to full screen and back, one field at a time, as
//                               often as asked (40 by default): 1 when a size it had between two writes comes
//                               back after the last one, 0 when it stays where the writes put it
//   wine_repro topmost-box [raised]
//                               a box with MB_TOPMOST over a red top-most window that covers the screen, the box
//                               placed top-most once more when it activates if "raised": 1 when the screen shows
//                               red at the box's centre (the box lies beneath), 0 when it shows the box
//   wine_repro box-focus [handed-back]
//                               a box shown from an active top-most window, closed by a posted OK: 1 when that
//                               window is not the foreground window afterwards, 0 when it is; "handed-back" makes
//                               it the foreground window again once the box has gone
//   wine_repro caption-font     the font that caption buttons draw their glyphs in, Marlett: 1 when asking for it
//                               gives another face (the buttons then read "0 1 r"), 0 when it gives Marlett
//   wine_repro key-flash [framed|unframed|dragged|busy]
//                               a colour-keyed layered window with thin black columns, enlarged at once (with a
//                               frame if "framed"; "unframed" takes the frame away, then moves and resizes it, as
//                               an attach does; "dragged" has its frame's corner dragged with xdotool; "busy" is
//                               dragged as the program's first pattern is drawn: an opaque picture replaced after
//                               the first resize through a kept DC while the thread handles nothing else), while
//                               another process reads the screen: 1 when the screen ever shows a pure key-colour
//                               (green) pixel, 0 when never
//   wine_repro key-switch [N] [menu] [synced]
//                               row, column and grid patterns replacing one another N times (300 by default) in a
//                               framed colour-keyed top-most window, each drawn over a cleared image and given to the
//                               window every 3 ms while it is drawn, with the menu bar built again if "menu", while
//                               another process reads the screen: 1 when a read ever shows a pure key-colour pixel,
//                               0 when never; "synced" waits for the X server before each time it gives the window
//                               pixels
//   wine_repro key-repaint [N] [synced]
//                               such a window painted N times as a window answers WM_PAINT, the key colour first
//                               and the pattern over it, right after the thread was idle: 1 and 0 as key-switch;
//                               "synced" waits for the X server before each paint
//   wine_repro key-watch L T R B MS
//                               that reading: the screen's area read as fast as it can be for MS milliseconds
//   wine_repro key-pixel-hit    WindowFromPoint over a key-colour pixel of a layered window that lies over another
//                               window: 1 when it answers the layered window (Wine), 0 when the window beneath
//   wine_repro win-events       an out-of-context SetWinEventHook on another process whose window is moved,
//                               minimised, restored and closed: 1 when none of its events arrive (Wine 8), 0 when
//                               they do; the same hook on this process's own window is counted for comparison
//   wine_repro long-exe-path    a copy of itself in a folder of 254 characters started by CreateProcessW, plainly and
//                               with the \\?\ prefix: 1 when neither starts (Wine 8), 0 when one does
//   wine_repro long-save-name   a file name of 255 characters typed into GetSaveFileNameW's dialog and confirmed:
//                               1 when the process ends inside the dialog (Wine 8), 0 when the dialog returns
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr wchar_t MarkVariable[] = L"WINE_REPRO_MARK";
constexpr wchar_t Scheme[] = L"winereproscheme";

std::wstring SelfPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring TempPath(const std::wstring& name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return folder + name + L"-" + std::to_wstring(GetCurrentProcessId());
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Started by the shell: leaves the mark that says it ran.
bool LeaveMark()
{
    wchar_t mark[MAX_PATH] = {};
    if (GetEnvironmentVariableW(MarkVariable, mark, MAX_PATH) == 0) return false;
    const HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return true;
}

bool WaitForMark(const std::wstring& mark, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (Exists(mark)) return true;
        Sleep(100);
    }
    return Exists(mark);
}

// The message boxes the shell shows from this process while a call runs, closed as they appear.
class BoxWatch {
public:
    BoxWatch()
        : thread_([this] {
              while (!stop_) {
                  EnumWindows(&BoxWatch::Visit, reinterpret_cast<LPARAM>(this));
                  Sleep(100);
              }
          })
    {
    }
    // Watches a little longer: a box may come after the call has returned.
    int Stop()
    {
        Sleep(1500);
        stop_ = true;
        thread_.join();
        return boxes_;
    }

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM self) noexcept
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring_view(className) == L"#32770") {
            ++reinterpret_cast<BoxWatch*>(self)->boxes_;
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }
    std::atomic<bool> stop_ = false;
    std::atomic<int> boxes_ = 0;
    std::thread thread_;
};

INT_PTR Open(const std::wstring& target)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, L"", SW_SHOWNORMAL));
}

bool SetDefault(HKEY root, const std::wstring& key, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

// Registers the scheme under the root, opens an address of it, and says whether the handler ran.
int OpenWithHandlerIn(HKEY root, const wchar_t* where, const std::wstring& mark)
{
    const std::wstring key = std::wstring(L"Software\\Classes\\") + Scheme;
    if (!SetDefault(root, key, L"URL:repro") ||
        !SetDefault(root, key + L"\\shell\\open\\command", L"\"" + SelfPath() + L"\" \"%1\"")) {
        std::wprintf(L"%ls: could not register the scheme\n", where);
        return -1;
    }
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_WRITE, &handle) == ERROR_SUCCESS) {
        RegSetValueExW(handle, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
        RegCloseKey(handle);
    }
    const INT_PTR result = Open(std::wstring(Scheme) + L":page");
    const bool ran = WaitForMark(mark, 5000);
    RegDeleteTreeW(root, key.c_str());
    std::wprintf(L"%ls only: ShellExecuteW returned %d, handler %ls\n", where, static_cast<int>(result),
                 ran ? L"ran" : L"did not run");
    DeleteFileW(mark.c_str());
    return ran ? 1 : 0;
}

int UserClasses(const std::wstring& mark)
{
    const int user = OpenWithHandlerIn(HKEY_CURRENT_USER, L"HKCU\\Software\\Classes", mark);
    if (user != 0) return user == 1 ? 0 : 2;
    // The same registration for the machine shows that the handler itself works.
    return OpenWithHandlerIn(HKEY_LOCAL_MACHINE, L"HKLM\\Software\\Classes", mark) == 1 ? 1 : 2;
}

int NoExtension(const std::wstring& mark)
{
    const std::wstring copy = TempPath(L"program-without-extension");
    if (!CopyFileW(SelfPath().c_str(), copy.c_str(), FALSE)) return 2;
    BoxWatch watch;
    const INT_PTR result = Open(copy);
    const bool ran = WaitForMark(mark, 3000);
    const int boxes = watch.Stop();
    DeleteFileW(copy.c_str());
    DeleteFileW(mark.c_str());
    std::wprintf(L"ShellExecuteW returned %d, the program %ls, %d message box(es)\n", static_cast<int>(result),
                 ran ? L"ran" : L"did not run", boxes);
    return ran ? 0 : 1;
}

int MissingFolder()
{
    const std::wstring folder = TempPath(L"missing-folder");
    BoxWatch watch;
    const INT_PTR result = Open(folder);
    const int boxes = watch.Stop();
    std::wprintf(L"ShellExecuteW returned %d, %d message box(es)\n", static_cast<int>(result), boxes);
    return boxes == 0 ? 1 : 0;
}

int VirtualStore()
{
    HANDLE token = nullptr;
    DWORD enabled = 0;
    DWORD size = 0;
    const bool queried = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                         GetTokenInformation(token, TokenVirtualizationEnabled, &enabled, sizeof(enabled), &size);
    if (token) CloseHandle(token);
    wchar_t programFiles[MAX_PATH] = {};
    wchar_t localData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles)) ||
        FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, localData)))
        return 2;
    const std::wstring name = L"wine-repro-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring target = std::wstring(programFiles) + L"\\" + name;
    // The store mirrors the path without its drive.
    const std::wstring stored = std::wstring(localData) + L"\\VirtualStore" + (target.c_str() + 2);
    const HANDLE file =
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool written = file != INVALID_HANDLE_VALUE;
    if (written) CloseHandle(file);
    const bool inStore = Exists(stored);
    std::wprintf(L"token virtualisation %ls; the write into %ls %ls%ls\n",
                 queried ? (enabled ? L"on" : L"off") : L"unknown", programFiles, written ? L"succeeded" : L"failed",
                 written ? (inStore ? L", into the VirtualStore" : L", in place") : L"");
    DeleteFileW(target.c_str());
    DeleteFileW(stored.c_str());
    if (!written) return 2;
    return inStore ? 0 : 1;
}

// One field at a time, as the program writes a window's rectangle.
void WriteField(HWND window, int field, int value)
{
    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    constexpr UINT Flags = SWP_NOZORDER | SWP_NOACTIVATE;
    switch (field) {
        case 0: MoveWindow(window, value, r.top, width, height, TRUE); break;
        case 1: MoveWindow(window, r.left, value, width, height, TRUE); break;
        case 2: SetWindowPos(window, nullptr, 0, 0, value, height, SWP_NOMOVE | Flags); break;
        default: SetWindowPos(window, nullptr, 0, 0, width, value, SWP_NOMOVE | Flags); break;
    }
}

void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

// The window manager answers each write asynchronously; an answer that Wine takes after a later write sets the
// window back to the size it had in between.
int LateAnswer(int rounds)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"WineReproLateAnswer";
    RegisterClassW(&windowClass);
    const RECT home{20, 10, 180, 130};
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TOOLWINDOW, windowClass.lpszClassName,
                                        L"late answer", WS_POPUP, home.left, home.top, home.right - home.left,
                                        home.bottom - home.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 2;
    SetLayeredWindowAttributes(window, RGB(0, 255, 0), 190, LWA_COLORKEY | LWA_ALPHA);
    ShowWindow(window, SW_SHOWNORMAL);
    Pump(300);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int late = 0;
    for (int round = 0; round < rounds; ++round) {
        ShowWindow(window, SW_SHOWNORMAL);
        WriteField(window, 1, 0);
        WriteField(window, 0, 0);
        WriteField(window, 2, screenWidth);
        WriteField(window, 3, screenHeight);
        Pump(150);
        WriteField(window, 0, home.left);
        WriteField(window, 1, home.top);
        WriteField(window, 2, home.right - home.left);
        WriteField(window, 3, home.bottom - home.top);
        // Long past the window manager's answers, which come within tens of milliseconds.
        Pump(300);
        RECT now{};
        GetWindowRect(window, &now);
        if (!EqualRect(&now, &home)) {
            ++late;
            std::wprintf(L"round %d: the window ended at %ld,%ld-%ld,%ld\n", round, now.left, now.top, now.right,
                         now.bottom);
            WriteField(window, 3, home.bottom - home.top);
            Pump(150);
        }
    }
    std::wprintf(L"%d of %d rounds ended at a size from between the writes\n", late, rounds);
    DestroyWindow(window);
    return late > 0 ? 1 : 0;
}

constexpr COLORREF Red = RGB(255, 0, 0);

BOOL CALLBACK FindBox(HWND window, LPARAM context) noexcept
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring_view(className) != L"#32770")
        return TRUE;
    *reinterpret_cast<HWND*>(context) = window;
    return FALSE;
}

HWND BoxOfThisProcess()
{
    HWND found = nullptr;
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND WaitForBox()
{
    for (int i = 0; i < 100; ++i) {
        if (const HWND box = BoxOfThisProcess()) return box;
        Sleep(50);
    }
    return nullptr;
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_ERASEBKGND) {
        RECT client{};
        GetClientRect(window, &client);
        const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND TopMostWindow(RECT area, COLORREF colour, DWORD style)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WineReproPlain";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"repro", style, area.left, area.top,
                                        area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    if (!window) return nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

// Lets the window manager's answers arrive before the screen is read.
void Settle(DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(20);
    }
}

LRESULT CALLBACK RaiseBox(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    if (code == HCBT_ACTIVATE)
        SetWindowPos(reinterpret_cast<HWND>(wParam), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

COLORREF ScreenPixel(POINT at)
{
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

int TopMostBox(bool raised)
{
    // Layered and active, as a pattern window is, over the middle of the screen where the box opens.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const HWND cover =
        TopMostWindow(RECT{width / 4, height / 4, width * 3 / 4, height * 3 / 4}, Red, WS_POPUP | WS_CAPTION);
    if (!cover) return 2;
    SetWindowLongPtrW(cover, GWL_EXSTYLE, GetWindowLongPtrW(cover, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(cover, RGB(0, 255, 0), 255, LWA_COLORKEY | LWA_ALPHA);
    SetForegroundWindow(cover);
    Settle(500);
    std::atomic<COLORREF> seen = CLR_INVALID;
    std::thread watch([&] {
        const HWND box = WaitForBox();
        if (!box) return;
        Sleep(1000);
        RECT r{};
        GetWindowRect(box, &r);
        seen = ScreenPixel(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    const HHOOK hook = raised ? SetWindowsHookExW(WH_CBT, RaiseBox, nullptr, GetCurrentThreadId()) : nullptr;
    MessageBoxW(nullptr, L"box", L"repro", MB_OK | MB_TOPMOST | MB_TASKMODAL);
    if (hook) UnhookWindowsHookEx(hook);
    watch.join();
    DestroyWindow(cover);
    if (seen == CLR_INVALID) return 2;
    std::wprintf(L"the screen at the box's centre shows %06lX: %ls\n", static_cast<unsigned long>(seen.load()),
                 seen == Red ? L"the top-most window, the box lies beneath" : L"the box");
    return seen == Red ? 1 : 0;
}

int BoxFocus(bool handedBack)
{
    const HWND console = TopMostWindow(RECT{100, 100, 500, 400}, RGB(200, 200, 200), WS_POPUP | WS_CAPTION);
    if (!console) return 2;
    SetForegroundWindow(console);
    Settle(500);
    if (GetForegroundWindow() != console) return 2;
    std::thread watch([] {
        if (const HWND box = WaitForBox()) {
            Sleep(500);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    MessageBoxW(nullptr, L"box", L"repro", MB_OK | MB_TOPMOST | MB_TASKMODAL);
    watch.join();
    if (handedBack && GetForegroundWindow() != console) SetForegroundWindow(console);
    Settle(1000);
    const HWND front = GetForegroundWindow();
    DestroyWindow(console);
    std::wprintf(L"after the box the foreground window is %ls\n", front == console ? L"the window that showed it"
                                                                  : front          ? L"another window"
                                                                                   : L"none");
    return front == console ? 0 : 1;
}

int KeyPixelHit()
{
    const RECT area{200, 200, 600, 500};
    const HWND beneath = TopMostWindow(area, Red, WS_POPUP);
    const HWND layered = TopMostWindow(area, RGB(0, 255, 0), WS_POPUP);
    if (!beneath || !layered) return 2;
    SetWindowLongPtrW(layered, GWL_EXSTYLE, GetWindowLongPtrW(layered, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(layered, RGB(0, 255, 0), 255, LWA_COLORKEY | LWA_ALPHA);
    Settle(500);
    const HWND found = WindowFromPoint(POINT{400, 350});
    DestroyWindow(layered);
    DestroyWindow(beneath);
    std::wprintf(L"WindowFromPoint over a key pixel answers %ls\n", found == layered   ? L"the layered window"
                                                                    : found == beneath ? L"the window beneath"
                                                                                       : L"another window");
    if (found == layered) return 1;
    return found == beneath ? 0 : 2;
}

int CaptionFont()
{
    LOGFONTW wanted{};
    wanted.lfHeight = -13;
    wanted.lfCharSet = SYMBOL_CHARSET;
    lstrcpyW(wanted.lfFaceName, L"Marlett");
    const HFONT font = CreateFontIndirectW(&wanted);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    std::wprintf(L"asking for Marlett gives \"%ls\"\n", face);
    return std::wstring_view(face) == L"Marlett" ? 0 : 1;
}

// "busy": the window starts with an opaque picture; the first change of its size, as the program's first pattern,
// replaces it a tick later with a new menu bar and a redraw that holds the thread for a while.
bool busyAfterFirstResize = false;
bool resized = false;
bool patternDrawn = false;
constexpr UINT_PTR RedrawTimer = 1;

// The columns drawn into a two-colour image of the screen's size (0 the key colour, 1 black), whose changed part goes
// to the window through one kept DC every few milliseconds, as a retained canvas presents its drawing.
void BusyRedraw(HWND window)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const int stride = (width + 31) / 32 * 4;
    std::vector<unsigned char> image(static_cast<std::size_t>(stride) * height, 0);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{{sizeof(BITMAPINFOHEADER), width, -height, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 255, 0, 0}, {0, 0, 0, 0}}};
    const HDC dc = GetDC(window);
    auto present = [&](int left, int right) {
        SetDIBitsToDevice(dc, left, 0, right - left, height, left, 0, 0, height, image.data(),
                          reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    };
    present(0, width);
    int shown = 0;
    DWORD since = GetTickCount();
    for (int x = 2; x < width; x += 2) {
        for (int y = 0; y < height; ++y)
            image[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        // Slow, as the canvas's presents under Wine are.
        if (x % 8 == 0) Sleep(1);
        if (GetTickCount() - since >= 3) {
            present(shown, x + 1);
            shown = x + 1;
            since = GetTickCount();
        }
    }
    present(shown, width);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK ColumnsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_SIZE && busyAfterFirstResize && !resized && IsWindowVisible(window)) {
        resized = true;
        SetTimer(window, RedrawTimer, 60, nullptr);
    }
    if (message == WM_TIMER && wParam == RedrawTimer) {
        KillTimer(window, RedrawTimer);
        // As the program marks its first pattern on its menu: a new menu bar, which changes the frame.
        const HMENU bar = CreateMenu();
        AppendMenuW(bar, MF_STRING, 1, L"menu");
        const HMENU old = GetMenu(window);
        SetMenu(window, bar);
        DrawMenuBar(window);
        if (old) DestroyMenu(old);
        InvalidateRect(window, nullptr, FALSE);
        patternDrawn = true;
        BusyRedraw(window);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        const HBRUSH key = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dc, &client, key);
        DeleteObject(key);
        if (busyAfterFirstResize && !patternDrawn) {
            // A picture, opaque, until the pattern replaces it after the first resize, as the program's sample.
            const RECT picture{0, 0, 637, 422};
            FillRect(dc, &picture, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        } else {
            for (int x = 0; x < client.right; x += 2)
                PatBlt(dc, x, 0, 1, client.bottom, BLACKNESS);
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void PumpFor(DWORD milliseconds);

// A window class whose background is the key colour, as a window whose background is see-through has it.
void RegisterKeyedClass(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
    RegisterClassW(&windowClass);
}

// A watch in another process over the area for that long (key-watch below), read from another process as the
// screen is read beside a program: this process's own reads would pass through its connection to the X server
// and hold its drawing up. Its process handle, or null.
HANDLE StartKeyWatch(RECT area, DWORD milliseconds)
{
    std::wstring command = L"\"" + SelfPath() + L"\" key-watch " + std::to_wstring(area.left) + L" " +
                           std::to_wstring(area.top) + L" " + std::to_wstring(area.right) + L" " +
                           std::to_wstring(area.bottom) + L" " + std::to_wstring(milliseconds);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION watch{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &watch))
        return nullptr;
    CloseHandle(watch.hThread);
    return watch.hProcess;
}

// Handles the window's messages until the watch ends; its exit code (1: the key colour showed).
int KeyWatchResult(HANDLE watch)
{
    while (WaitForSingleObject(watch, 0) == WAIT_TIMEOUT)
        PumpFor(50);
    DWORD seen = 2;
    GetExitCodeProcess(watch, &seen);
    CloseHandle(watch);
    return static_cast<int>(seen);
}

int KeyFlash(std::wstring_view how)
{
    busyAfterFirstResize = how == L"busy";
    const bool dragged = how == L"dragged" || busyAfterFirstResize;
    const bool framed = how == L"framed" || how == L"unframed" || dragged;
    RegisterKeyedClass(L"WineReproColumns", ColumnsWindowProc);
    const DWORD style = framed ? WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX : WS_POPUP;
    // "busy" starts as the program does: 640 x 480, centred.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const RECT start = busyAfterFirstResize ? RECT{(screenWidth - 640) / 2, (screenHeight - 480) / 2,
                                                   (screenWidth + 640) / 2, (screenHeight + 480) / 2}
                                            : RECT{100, 100, 500, 400};
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED, L"WineReproColumns", L"repro", style, start.left,
                                        start.top, start.right - start.left, start.bottom - start.top, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!window) return 2;
    if (busyAfterFirstResize) {
        const HMENU bar = CreateMenu();
        AppendMenuW(bar, MF_STRING, 1, L"menu");
        SetMenu(window, bar);
    }
    SetLayeredWindowAttributes(window, RGB(0, 255, 0), 255, LWA_COLORKEY | LWA_ALPHA);
    ShowWindow(window, SW_SHOW);
    PumpFor(800);
    const RECT watched = busyAfterFirstResize
                             ? RECT{start.left - 160, start.top - 120, start.right + 160, start.bottom + 120}
                             : RECT{100, 100, 900, 700};
    const HANDLE watch = StartKeyWatch(watched, 3500);
    if (!watch) return 2;
    // The watch starts reading within this.
    PumpFor(1000);
    if (dragged) {
        // The frame's corner dragged by the X server's pointer, as a user enlarges a window: the window manager
        // resizes the X window, Wine follows.
        RECT r{};
        GetWindowRect(window, &r);
        std::wstring command = L"/bin/sh -c \"xdotool mousemove " + std::to_wstring(r.right - 3) + L" " +
                               std::to_wstring(r.bottom - 3) + L" sleep 0.05 mousedown 1 sleep 0.1";
        // "busy" by as much as the program's test drags it.
        const int stepX = busyAfterFirstResize ? 16 : 30;
        const int stepY = busyAfterFirstResize ? 12 : 20;
        for (int i = 1; i <= 10; ++i)
            command += L" mousemove " + std::to_wstring(r.right - 3 + stepX * i) + L" " +
                       std::to_wstring(r.bottom - 3 + stepY * i) + L" sleep 0.03";
        command += L" sleep 0.1 mouseup 1\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            TerminateProcess(watch, 2);
            CloseHandle(watch);
            return 2;
        }
        if (info.hProcess) CloseHandle(info.hProcess);
        if (info.hThread) CloseHandle(info.hThread);
        PumpFor(1500);
    } else if (how == L"unframed") {
        // As an attach: the frame goes, then the window takes another place and size.
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(window, nullptr, 150, 150, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int seen = KeyWatchResult(watch);
    RECT after{};
    GetWindowRect(window, &after);
    DestroyWindow(window);
    std::wprintf(L"the window grew to %ld x %ld\n", after.right - after.left, after.bottom - after.top);
    return seen;
}

// One-bit images of one window's size: row, column and grid patterns, 0 the key colour and 1 black.
struct OneBitPattern {
    int width;
    int height;
    std::vector<BYTE> bits;
    void SetDark(int x, int y)
    {
        bits[static_cast<size_t>(y) * Stride() + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
    int Stride() const { return (width + 31) / 32 * 4; }
};

OneBitPattern MakePattern(int width, int height, int rowSpacing, int columnSpacing)
{
    OneBitPattern pattern{width, height, {}};
    pattern.bits.assign(static_cast<size_t>(pattern.Stride()) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((rowSpacing && y % rowSpacing == 0) || (columnSpacing && x % columnSpacing == 0)) pattern.SetDark(x, y);
    return pattern;
}

void CopyRows(HDC dc, const OneBitPattern& pattern, int top, int bottom)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{{sizeof(BITMAPINFOHEADER), pattern.width, -(bottom - top), 1, 1, BI_RGB, 0, 0, 0, 2, 0},
           {{0, 255, 0, 0}, {0, 0, 0, 0}}};
    SetDIBitsToDevice(dc, 0, top, pattern.width, bottom - top, 0, 0, 0, bottom - top,
                      pattern.bits.data() + static_cast<size_t>(top) * pattern.Stride(),
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

// A round trip to the X server on this process's drawing connection: a one-pixel read of the screen returns only
// once the server has carried out every request sent before it.
void WaitForXServer()
{
    const HDC screen = GetDC(nullptr);
    GetPixel(screen, 0, 0);
    ReleaseDC(nullptr, screen);
}

// Draws the pattern over a cleared image line by line, as a renderer does, giving the window what was drawn every
// 3 ms (the whole width, from the first row drawn since) and the rest at the end; "synced" waits for the X server
// before each.
void DrawProgressively(HWND window, OneBitPattern& image, const OneBitPattern& pattern, bool synced = false)
{
    const HDC dc = GetDC(window);
    std::fill(image.bits.begin(), image.bits.end(), BYTE{0});
    LARGE_INTEGER frequency{}, last{}, now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&last);
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(pattern.bits.begin() + static_cast<std::ptrdiff_t>(y) * pattern.Stride(), pattern.Stride(),
                    image.bits.begin() + static_cast<std::ptrdiff_t>(y) * image.Stride());
        // As slow as a renderer that asks the screen's size for every line.
        GetSystemMetrics(SM_CXSCREEN);
        QueryPerformanceCounter(&now);
        if ((now.QuadPart - last.QuadPart) * 1000 >= 3 * frequency.QuadPart) {
            if (synced) WaitForXServer();
            CopyRows(dc, image, 0, y + 1);
            GdiFlush();
            last = now;
        }
    }
    if (synced) WaitForXServer();
    CopyRows(dc, image, 0, image.height);
    GdiFlush();
    ReleaseDC(window, dc);
}

// A new menu bar with the mode's item checked, given to the window as a program that builds its bar again does.
void ReplaceMenuBar(HWND window, int checked)
{
    const HMENU bar = CreateMenu();
    const HMENU popup = CreatePopupMenu();
    for (int i = 0; i < 3; ++i)
        AppendMenuW(popup, MF_STRING | (i == checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(100 + i), L"mode");
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), L"menu");
    const HMENU old = GetMenu(window);
    SetMenu(window, bar);
    DrawMenuBar(window);
    if (old) DestroyMenu(old);
}

// A colour-keyed top-most window, framed as a window the user still places, 640 x 480 and centred as the program's
// pattern window starts; its window rectangle in `area`.
HWND CreateKeyedWindow(const wchar_t* className, RECT& area)
{
    RegisterKeyedClass(className, DefWindowProcW);
    area = RECT{(GetSystemMetrics(SM_CXSCREEN) - 640) / 2, (GetSystemMetrics(SM_CYSCREEN) - 480) / 2,
                (GetSystemMetrics(SM_CXSCREEN) + 640) / 2, (GetSystemMetrics(SM_CYSCREEN) + 480) / 2};
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED, className, L"repro",
                                        WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX, area.left, area.top,
                                        area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (window) SetLayeredWindowAttributes(window, RGB(0, 255, 0), 255, LWA_COLORKEY | LWA_ALPHA);
    return window;
}

// Rows, columns and a grid, as three of the program's modes are.
std::array<OneBitPattern, 3> SwitchedPatterns(int width, int height)
{
    return {MakePattern(width, height, 2, 0), MakePattern(width, height, 0, 2), MakePattern(width, height, 4, 4)};
}

// Patterns replacing one another in a colour-keyed top-most window (framed, as a window the user still places),
// each drawn over a cleared image and given to the window while it is drawn, the thread idle a moment after
// each, while another process reads the screen: exit code 1 when a read showed a pure key-colour pixel.
int KeySwitch(int switches, bool withMenu, bool synced)
{
    RECT start{};
    const HWND window = CreateKeyedWindow(L"WineReproSwitch", start);
    if (!window) return 2;
    if (withMenu) ReplaceMenuBar(window, 0);
    ShowWindow(window, SW_SHOW);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const auto patterns = SwitchedPatterns(width, height);
    OneBitPattern image = MakePattern(width, height, 0, 0);
    DrawProgressively(window, image, patterns[0]);
    PumpFor(800);
    const DWORD idleMs = 60;
    const HANDLE watch = StartKeyWatch(RECT{start.left - 20, start.top - 20, start.right + 20, start.bottom + 20},
                                       1500 + static_cast<DWORD>(switches) * (idleMs + 40));
    if (!watch) return 2;
    PumpFor(1000);
    for (int i = 1; i <= switches && WaitForSingleObject(watch, 0) == WAIT_TIMEOUT; ++i) {
        if (withMenu) ReplaceMenuBar(window, i % 3);
        DrawProgressively(window, image, patterns[i % 3], synced);
        PumpFor(idleMs);
    }
    const int seen = KeyWatchResult(watch);
    DestroyWindow(window);
    return seen;
}

// Patterns repainted in a colour-keyed top-most window as a window paints itself, the key colour first and the pattern
// over it, each time right after the thread was idle (when Wine hands the window's pixels and shape to X), while
// another process reads the screen; "synced" waits for the X server before each paint: exit code 1 when a read showed
// a pure key-colour pixel.
int KeyRepaint(int repaints, bool synced)
{
    RECT start{};
    const HWND window = CreateKeyedWindow(L"WineReproRepaint", start);
    if (!window) return 2;
    ShowWindow(window, SW_SHOW);
    RECT client{};
    GetClientRect(window, &client);
    const auto patterns = SwitchedPatterns(client.right, client.bottom);
    const HBRUSH key = CreateSolidBrush(RGB(0, 255, 0));
    const HDC dc = GetDC(window);
    CopyRows(dc, patterns[0], 0, client.bottom);
    PumpFor(800);
    const DWORD perRepaintMs = 30;
    const HANDLE watch = StartKeyWatch(RECT{start.left - 20, start.top - 20, start.right + 20, start.bottom + 20},
                                       1500 + static_cast<DWORD>(repaints) * perRepaintMs);
    if (!watch) return 2;
    PumpFor(1000);
    for (int i = 1; i <= repaints && WaitForSingleObject(watch, 0) == WAIT_TIMEOUT; ++i) {
        // A pattern of its own now and then, so that the shape changes as on a switch.
        const OneBitPattern& pattern = patterns[(i / 4) % 3];
        if (synced) WaitForXServer();
        FillRect(dc, &client, key);
        CopyRows(dc, pattern, 0, client.bottom);
        GdiFlush();
        // Idle for a moment: Wine gives X the window's shape and pixels here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
        PumpFor(perRepaintMs - 20);
    }
    ReleaseDC(window, dc);
    const int seen = KeyWatchResult(watch);
    DestroyWindow(window);
    DeleteObject(key);
    return seen;
}

// Reads the screen's area as fast as it can for a while: 1 when a read ever shows a pure key-colour (green) pixel.
int KeyWatch(RECT area, DWORD milliseconds)
{
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), area.right - area.left, -(area.bottom - area.top), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return 2;
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    const long count = (area.right - area.left) * (area.bottom - area.top);
    long mostGreen = 0;
    int reads = 0;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; ++reads) {
        BitBlt(memory, 0, 0, area.right - area.left, area.bottom - area.top, screen, area.left, area.top, SRCCOPY);
        long green = 0;
        for (long i = 0; i < count; ++i)
            green += (static_cast<const DWORD*>(bits)[i] & 0xFFFFFF) == 0x00FF00;
        mostGreen = std::max(mostGreen, green);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::wprintf(L"the screen showed up to %ld pure green pixels in %d reads\n", mostGreen, reads);
    return mostGreen > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Window events of another process.

constexpr wchar_t EventWindowClass[] = L"WineReproEventWindow";

struct EventCounts {
    int location = 0;
    int minimise = 0;
    int destroy = 0;
    int any = 0;
    int Total() const { return location + minimise + destroy; }
};

EventCounts* countedEvents = nullptr;
HWND countedWindow = nullptr;

void CALLBACK CountEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD)
{
    if (!countedEvents) return;
    ++countedEvents->any;
    if (window != countedWindow) return;
    if (object != OBJID_WINDOW) return;
    if (event == EVENT_OBJECT_LOCATIONCHANGE) ++countedEvents->location;
    if (event == EVENT_SYSTEM_MINIMIZESTART || event == EVENT_SYSTEM_MINIMIZEEND) ++countedEvents->minimise;
    if (event == EVENT_OBJECT_DESTROY) ++countedEvents->destroy;
}

LRESULT CALLBACK EventWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateEventWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = EventWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = EventWindowClass;
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, EventWindowClass, L"wine_repro", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                        300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return window;
}

void PumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG message{};
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Moves, minimises, restores and closes the window with the hooks set on its process.
EventCounts CountEventsOf(HWND window, DWORD process, DWORD flags)
{
    EventCounts counts;
    countedEvents = &counts;
    countedWindow = window;
    const HWINEVENTHOOK hooks[] = {
        SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, CountEvent, process, 0,
                        flags),
        SetWinEventHook(EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND, nullptr, CountEvent, process, 0, flags),
        SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY, nullptr, CountEvent, process, 0, flags),
    };
    // Everything else the system reports for the window, to tell "no events at all" from "not these".
    const HWINEVENTHOOK others[] = {
        SetWinEventHook(EVENT_MIN, EVENT_OBJECT_DESTROY - 1, nullptr, CountEvent, process, 0, flags),
        SetWinEventHook(EVENT_OBJECT_DESTROY + 1, EVENT_OBJECT_LOCATIONCHANGE - 1, nullptr, CountEvent, process, 0,
                        flags),
        SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE + 1, EVENT_MAX, nullptr, CountEvent, process, 0, flags),
    };
    SetWindowPos(window, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(500);
    ShowWindow(window, SW_MINIMIZE);
    PumpFor(500);
    ShowWindow(window, SW_RESTORE);
    PumpFor(500);
    PostMessageW(window, WM_CLOSE, 0, 0);
    PumpFor(500);
    for (const HWINEVENTHOOK hook : hooks)
        if (hook) UnhookWinEvent(hook);
    for (const HWINEVENTHOOK hook : others)
        if (hook) UnhookWinEvent(hook);
    countedEvents = nullptr;
    std::wprintf(
        L"hooks set: %d of 3; events: %d location, %d minimise/restore, %d destroy; %d of any kind for any window\n",
        (hooks[0] != nullptr) + (hooks[1] != nullptr) + (hooks[2] != nullptr), counts.location, counts.minimise,
        counts.destroy, counts.any);
    return counts;
}

int EventWindowOnly()
{
    if (!CreateEventWindow()) return 2;
    SetTimer(nullptr, 0, 20000, nullptr);  // never left behind
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) break;
        DispatchMessageW(&message);
    }
    return 0;
}

int WinEvents()
{
    std::wprintf(L"this process's own window, out of context: ");
    const HWND own = CreateEventWindow();
    if (!own) return 2;
    PumpFor(300);
    CountEventsOf(own, GetCurrentProcessId(), WINEVENT_OUTOFCONTEXT);

    std::wstring commandLine = L"\"" + SelfPath() + L"\" win-events-window";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return 2;
    HWND other = nullptr;
    for (int i = 0; i < 200 && !other; ++i) {
        Sleep(25);
        HWND found = nullptr;
        while ((found = FindWindowExW(nullptr, found, EventWindowClass, nullptr)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(found, &process);
            if (process == started.dwProcessId) other = found;
        }
    }
    if (!other) {
        TerminateProcess(started.hProcess, 1);
        return 2;
    }
    PumpFor(300);
    std::wprintf(L"another process's window, out of context: ");
    const EventCounts counts =
        CountEventsOf(other, started.dwProcessId, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    WaitForSingleObject(started.hProcess, 5000);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return counts.Total() == 0 ? 1 : 0;
}

// In a process of its own, which the dialog may end: types the name into the dialog and confirms it.
int LongSaveNameChild()
{
    std::atomic<bool> done{false};
    std::thread typist([&] {
        const DWORD self = GetCurrentProcessId();
        while (!done) {
            HWND dialog = nullptr;
            while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(dialog, &owner);
                if (owner == self && IsWindowVisible(dialog) && GetDlgItem(dialog, 0x47C)) break;
            }
            if (dialog) {
                SetDlgItemTextW(dialog, 0x47C, std::wstring(255, L'a').c_str());
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(20);
        }
    });
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrFilter = L"png\0*.png\0";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    const HMODULE comdlg = LoadLibraryW(L"comdlg32.dll");
    using SaveFn = BOOL(WINAPI*)(OPENFILENAMEW*);
    const auto save =
        comdlg ? reinterpret_cast<SaveFn>(reinterpret_cast<void*>(GetProcAddress(comdlg, "GetSaveFileNameW")))
               : nullptr;
    if (!save) {
        done = true;
        typist.join();
        return 2;
    }
    const BOOL confirmed = save(&dialog);
    done = true;
    typist.join();
    std::wprintf(L"GetSaveFileNameW returned %d\n", confirmed);
    // Only a dialog that returned gets here: the mark tells the parent so, whatever the exit code.
    LeaveMark();
    return 0;
}

int LongExePath(const std::wstring& mark)
{
    const std::wstring base = TempPath(L"long-exe-path");
    if (base.size() + 2 >= 254 || !CreateDirectoryW(base.c_str(), nullptr)) return 2;
    const std::wstring folder = base + L"\\" + std::wstring(254 - base.size() - 1, L'p');
    const std::wstring copy = folder + L"\\wine_repro.exe";
    const bool made = CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) &&
                      CopyFileW(SelfPath().c_str(), (L"\\\\?\\" + copy).c_str(), FALSE);
    bool started = false;
    DWORD error = 0;
    for (const std::wstring& path : {copy, L"\\\\?\\" + copy}) {
        if (!made || started) break;
        std::wstring commandLine = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info) != FALSE;
        error = started ? 0 : GetLastError();
        if (started) {
            WaitForMark(mark, 5000);
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    DeleteFileW(mark.c_str());
    DeleteFileW((L"\\\\?\\" + copy).c_str());
    RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
    RemoveDirectoryW(base.c_str());
    if (!made) return 2;
    std::wprintf(L"a program at a path of %zu characters %ls (error %lu)\n", copy.size(),
                 started ? L"started" : L"did not start", error);
    return started ? 0 : 1;
}

int LongSaveName(const std::wstring& mark)
{
    std::wstring commandLine = L"\"" + SelfPath() + L"\" long-save-name-child";
    // The crash report that Wine writes goes nowhere: the exit code and the mark say what happened.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const HANDLE nowhere =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nowhere;
    startup.hStdError = nowhere;
    PROCESS_INFORMATION info{};
    const BOOL created =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
    if (!created) return 2;
    CloseHandle(info.hThread);
    const bool ended = WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0;
    DWORD code = 0;
    if (!ended) TerminateProcess(info.hProcess, 0);
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    const bool returned = Exists(mark);
    DeleteFileW(mark.c_str());
    std::wprintf(L"the dialog's process %ls, exit code 0x%lX, the dialog %ls\n", ended ? L"ended" : L"did not end",
                 code, returned ? L"returned" : L"never returned");
    if (!ended || code == 2) return 2;
    return returned ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring_view(argv[1]) == L"win-events-window") return EventWindowOnly();
    if (argc > 1 && std::wstring_view(argv[1]) == L"long-save-name-child") return LongSaveNameChild();
    // Started by a reproduction that set the mark for its own children; the watch is not the one the mark waits for.
    if (argc >= 7 && std::wstring_view(argv[1]) == L"key-watch")
        return KeyWatch(RECT{_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5])},
                        static_cast<DWORD>(_wtoi(argv[6])));
    if (LeaveMark()) return 0;
    const std::wstring_view command = argc > 1 ? argv[1] : L"";
    const std::wstring mark = TempPath(L"wine-repro-mark");
    SetEnvironmentVariableW(MarkVariable, mark.c_str());
    DeleteFileW(mark.c_str());
    if (command == L"user-classes") return UserClasses(mark);
    if (command == L"no-extension") return NoExtension(mark);
    if (command == L"missing-folder") return MissingFolder();
    if (command == L"virtual-store") return VirtualStore();
    const std::wstring_view option = argc > 2 ? argv[2] : L"";
    if (command == L"late-answer") return LateAnswer(option.empty() ? 40 : _wtoi(argv[2]));
    if (command == L"topmost-box") return TopMostBox(option == L"raised");
    if (command == L"box-focus") return BoxFocus(option == L"handed-back");
    if (command == L"key-pixel-hit") return KeyPixelHit();
    if (command == L"key-flash") return KeyFlash(option);
    const auto given = [&](std::wstring_view word) {
        return std::any_of(argv + std::min(argc, 2), argv + argc, [&](const wchar_t* arg) { return word == arg; });
    };
    const int times = argc > 2 && _wtoi(argv[2]) > 0 ? _wtoi(argv[2]) : 300;
    if (command == L"key-switch") return KeySwitch(times, given(L"menu"), given(L"synced"));
    if (command == L"key-repaint") return KeyRepaint(times, given(L"synced"));
    if (command == L"caption-font") return CaptionFont();
    if (command == L"win-events") return WinEvents();
    if (command == L"long-exe-path") return LongExePath(mark);
    if (command == L"long-save-name") return LongSaveName(mark);
    std::fwprintf(stderr,
                  L"usage: wine_repro "
                  L"user-classes|no-extension|missing-folder|virtual-store|late-answer|topmost-box|box-focus|key-pixel-"
                  L"hit|caption-font|key-flash|key-switch|key-repaint|win-events|long-exe-path|long-save-name\n");
    return 2;
}
