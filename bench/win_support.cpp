/*
 * Times windows on the display and drives another program from outside. Deadlines are kept with
 * Now; Settle, PumpUntil and WaitForRect pump messages while they wait, WaitForWindow only sleeps.
 * A ChildProcess supplies the process id by which its windows are found, commands are posted to
 * those windows, and the lock's message box is answered on the way to the console. Processor time
 * and peak memory come from Linux's proc files, looked up by command line.
 */
#include "win_support.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "win/handles.h"

namespace vornelle::bench {
namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
        // This pair marks the window as painted. Without it WM_PAINT would keep coming and the
        // PeekMessageW loops in Settle and PumpUntil would never run empty.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

void Settle(DWORD idleMs)
{
    const double until = Now() + idleMs / 1000.0;
    MSG message;
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const double left = until - Now();
        if (left <= 0) return;
        // The cast cuts fractions off, so 0.4 ms left would become a wait of 0 and a busy loop;
        // with the 1 added it waits 1 ms.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left * 1000) + 1, QS_ALLINPUT);
    }
}

bool PumpUntil(const std::function<bool()>& done, double seconds)
{
    const double until = Now() + seconds;
    MSG message;
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Tested before the deadline, so `done` is asked at least once even with `seconds` at 0.
        if (done()) return true;
        if (Now() >= until) return false;
        // At most 1 ms, because `done` may depend on something that sends this thread no message,
        // such as another window's rectangle in WaitForRect.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

OwnedWindow CreatePlainWindow(int left, int top, int width, int height, DWORD extendedStyle)
{
    // The class is registered once, on the first call; later windows reuse its name.
    static const wchar_t* className = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = PlainProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"VornelleBenchPlain";
        RegisterClassExW(&windowClass);
        return L"VornelleBenchPlain";
    }();
    OwnedWindow window(CreateWindowExW(extendedStyle, className, L"bench", WS_POPUP, left, top, width, height, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!window) return nullptr;
    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.get());
    return window;
}

// Each early return leaves bits_ null, which Usable reports; Read may be called only when Usable
// is true.
ScreenReader::ScreenReader(RECT area, RECT excluded)
    : area_(area), excluded_(excluded), width_(area.right - area.left), height_(area.bottom - area.top)
{
    if (width_ <= 0 || height_ <= 0 || !screen_) return;
    BITMAPINFO info{};
    // The negative height stores the top row first, so pixel (x, y) lies at y * width_ + x. Rows
    // of 32-bit pixels need no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    memory_.reset(CreateCompatibleDC(screen_.get()));
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(memory_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory_ || !bitmap_) return;
    select_.emplace(memory_.get(), bitmap_.get());
    bits_ = static_cast<const DWORD*>(bits);
}

std::vector<DWORD> ScreenReader::Read()
{
    // CAPTUREBLT takes layered windows into the copy as well.
    BitBlt(memory_.get(), 0, 0, width_, height_, screen_.get(), area_.left, area_.top, SRCCOPY | CAPTUREBLT);
    // GDI may batch its calls; the copy must be finished before bits_ is read directly.
    GdiFlush();
    std::vector<DWORD> pixels(bits_, bits_ + static_cast<size_t>(width_) * height_);
    // The top byte of a BI_RGB pixel carries no colour, so it is cleared to keep comparisons to
    // the colour alone.
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    RECT cut{};
    if (IntersectRect(&cut, &excluded_, &area_)) {
        // Screen coordinates become image ones: with the area at (100, 50) and 200 wide, screen
        // pixel (110, 52) is index 2 * 200 + 10 = 410.
        for (LONG y = cut.top; y < cut.bottom; ++y)
            for (LONG x = cut.left; x < cut.right; ++x)
                pixels[static_cast<size_t>(y - area_.top) * width_ + (x - area_.left)] = 0;
    }
    return pixels;
}

int IntArgument(int argc, wchar_t** argv, int index, int fallback)
{
    if (index >= argc) return fallback;
    // _wtoi gives 0 for text that is no number, so that falls back just like zero and negatives.
    const int value = _wtoi(argv[index]);
    return value > 0 ? value : fallback;
}

std::string Narrow(const std::wstring& text)
{
    // With -1 the length counts the terminator: "ab" gives 3 and a string of 2. A failed
    // conversion gives 0 and an empty result.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(length > 0 ? length - 1 : 0, '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), length, nullptr, nullptr);
    return result;
}

ChildProcess::ChildProcess(const std::wstring& path, const std::wstring& arguments)
{
    // The quotes keep a path with spaces as one argument. CreateProcessW may write into this
    // buffer, so it must not be const.
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/"));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &info_)) {
        info_ = {};
    }
}

ChildProcess::~ChildProcess()
{
    if (!info_.hProcess) return;
    TerminateProcess(info_.hProcess, 0);
    // TerminateProcess only starts the ending; the wait gives the process up to five seconds to be
    // gone.
    WaitForSingleObject(info_.hProcess, 5000);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

// Polled often: the start-up figure is the time until the window is there.
HWND WaitForWindow(DWORD processId, const wchar_t* className, double seconds)
{
    const double until = Now() + seconds;
    while (Now() < until) {
        if (HWND window = FindWindowOf(processId, className)) return window;
        Sleep(1);
    }
    return nullptr;
}

void PostCommand(HWND window, CommandId command)
{
    // Posted, not sent: a command that opens a message box would hold a sender until the box
    // closes, and ConfirmLock could never answer it.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(Id(command), 0), 0);
}

void PostMode(HWND window, ScanMode mode)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(ModeCommandId(mode), 0), 0);
}

HWND ConfirmLock(DWORD processId)
{
    HWND box = WaitForWindow(processId, MessageBoxClass, 10);
    if (!box) return nullptr;
    // Answers the box as its OK button would. Each of the two waits has its own ten seconds.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return WaitForWindow(processId, ConsoleClass, 10);
}

HWND LockCurrentWindow(DWORD processId, HWND overlay)
{
    PostCommand(overlay, CommandId::LockCurrentWindow);
    return ConfirmLock(processId);
}

bool WaitForRect(HWND window, const RECT& want, double seconds)
{
    return PumpUntil(
        [&] {
            RECT now{};
            // A window that is gone fails here on each try, so the wait runs to its end and gives
            // false.
            return GetWindowRect(window, &now) && EqualRect(&now, &want);
        },
        seconds);
}

void SetShaping(bool shaped)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS)
        return;
    const OwnedKey key(opened);
    if (shaped) {
        // Without the value Wine's default applies. Either setting stays in the registry after the
        // program ends, so a caller that passed false must pass true to undo it.
        RegDeleteValueW(key.get(), L"ShapeLayeredWindows");
    } else {
        const wchar_t no[] = L"N";
        RegSetValueExW(key.get(), L"ShapeLayeredWindows", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof(no));
    }
}

namespace {

std::string ReadWholeFile(const std::wstring& path)
{
    const win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // Reads until nothing more comes instead of asking for the size, which proc files report as 0.
    while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

std::vector<std::wstring> NumericEntries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const win::UniqueFind search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!search) return names;
    do {
        // Keeps process and thread numbers, and drops ".", ".." and names such as "self".
        if (entry.cFileName[0] >= L'0' && entry.cFileName[0] <= L'9') names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search.get(), &entry));
    return names;
}

}  // namespace

std::wstring LinuxProcessFolder(const std::wstring& path, const std::wstring& arguments)
{
    std::string want = Narrow(path);
    if (!arguments.empty()) {
        want.push_back('\0');
        want += Narrow(arguments);
    }
    // Linux separates arguments with NULs, so arguments "5 10" are sought as 5, NUL, 10 after the
    // path.
    std::replace(want.begin(), want.end(), ' ', '\0');
    for (const auto& pid : NumericEntries(L"Z:\\proc")) {
        const std::wstring folder = L"Z:\\proc\\" + pid;
        // Wine rewrites the arguments in place and pads them with NULs.
        std::string line = ReadWholeFile(folder + L"\\cmdline");
        // For an empty or all-NUL line the search gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased.
        line.erase(line.find_last_not_of('\0') + 1);
        if (line == want) return folder;
    }
    return {};
}

double LinuxCpuSeconds(const std::wstring& folder)
{
    // Run time of every thread in nanoseconds (schedstat).
    double total = 0;
    // strtod stops after the first field, the run time: 2500000000 adds 2.5 seconds. A thread that
    // ended since the listing reads as empty text and adds 0.
    for (const auto& task : NumericEntries(folder + L"\\task"))
        total += std::strtod(ReadWholeFile(folder + L"\\task\\" + task + L"\\schedstat").c_str(), nullptr) / 1e9;
    return total;
}

double LinuxPeakMiB(const std::wstring& folder)
{
    const std::string status = ReadWholeFile(folder + L"\\status");
    const size_t at = status.find("VmHWM:");
    // Skips the six characters of the label; the figure is in kB, so 204800 gives 200. Without the
    // label the result is 0.
    return at == std::string::npos ? 0 : std::strtod(status.c_str() + at + 6, nullptr) / 1024.0;
}

}  // namespace vornelle::bench
