// What the user waits for: the time from a pattern hotkey's command to the pattern standing on the
// screen, read back from the screen over a flat backdrop of another process.
//   latency_bench PROGRAM FLOOR [reps] [hotkey|tune|align]  (align: Ctrl+G over the demo game, alone)
// The program's overlay at its default size and at full screen, first with the key colour cut out of
// the window as Wine does by default, then with ShapeLayeredWindows = "N" (key colour opaque), where
// the grid can be shown at all. The floor is one present of the same pattern, as the program's screen
// showed it, to a minimal layered window of the same place, size, key colour and alpha.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/console_layout.h"
#include "core/geometry.h"
#include "core/menu_model.h"
#include "core/scan_pattern.h"
#include "stats.h"
#include "win_support.h"

namespace vornelle::bench {
namespace {

constexpr double Timeout = 15.0;
// A column present with its shape can keep the screen still for 0.7 s; a move's for 0.3 s.
double stableFor = 1.5;

// Numbers for a command line, one space between each.
std::wstring Joined(std::initializer_list<long long> numbers)
{
    std::wstring line;
    for (const long long n : numbers)
        line += (line.empty() ? L"" : L" ") + std::to_wstring(n);
    return line;
}

// Where key-colour pixels must show the backdrop: the window's client area, clipped to the screen.
RECT ClientOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&client, &client, &screen);
    return client;
}

// One screen rectangle read again and again into the same 32-bit image.
class ScreenReader {
public:
    // Pixels inside `excluded` (screen coordinates) read as zero: another window of the program there.
    explicit ScreenReader(RECT area, RECT excluded = {}) : area_(area), excluded_(excluded)
    {
        width_ = area.right - area.left;
        height_ = area.bottom - area.top;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        screen_ = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen_);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<const DWORD*>(bits);
        if (bitmap_) previous_ = SelectObject(memory_, bitmap_);
    }
    ~ScreenReader()
    {
        if (previous_) SelectObject(memory_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        DeleteDC(memory_);
        ReleaseDC(nullptr, screen_);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool Usable() const { return bits_ && width_ > 0 && height_ > 0; }
    std::vector<DWORD> Read()
    {
        BitBlt(memory_, 0, 0, width_, height_, screen_, area_.left, area_.top, SRCCOPY | CAPTUREBLT);
        GdiFlush();
        std::vector<DWORD> pixels(bits_, bits_ + static_cast<size_t>(width_) * height_);
        for (DWORD& p : pixels)
            p &= 0xFFFFFF;
        RECT cut{};
        if (IntersectRect(&cut, &excluded_, &area_)) {
            for (LONG y = cut.top; y < cut.bottom; ++y)
                for (LONG x = cut.left; x < cut.right; ++x)
                    pixels[static_cast<size_t>(y - area_.top) * width_ + (x - area_.left)] = 0;
        }
        return pixels;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    RECT area_;
    RECT excluded_;
    int width_ = 0;
    int height_ = 0;
    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    const DWORD* bits_ = nullptr;
};

// The backdrop and the key colour are bright, so "dark" is what the black pattern covers.
bool Dark(DWORD pixel)
{
    return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF) < 96;
}

size_t DarkCount(const std::vector<DWORD>& image)
{
    size_t count = 0;
    for (DWORD p : image)
        count += Dark(p);
    return count;
}

// Reads until the screen has not changed for StableFor seconds; empty on a timeout.
std::vector<DWORD> WaitForStill(ScreenReader& reader)
{
    std::vector<DWORD> last = reader.Read();
    double since = Now();
    const double end = since + Timeout;
    while (Now() < end) {
        Sleep(30);
        std::vector<DWORD> now = reader.Read();
        if (now != last) {
            last = std::move(now);
            since = Now();
        } else if (Now() - since >= stableFor) {
            return last;
        }
    }
    return {};
}

// Reads until the screen's dark pixels are those of `mask` but for one in a thousand; empty on a timeout.
std::vector<DWORD> WaitForMask(ScreenReader& reader, const std::vector<DWORD>& mask)
{
    const double end = Now() + Timeout;
    while (Now() < end) {
        std::vector<DWORD> now = reader.Read();
        size_t differ = 0;
        for (size_t p = 0; p < now.size(); ++p)
            differ += Dark(now[p]) != Dark(mask[p]);
        if (differ * 1000 <= now.size()) return WaitForStill(reader);
        Sleep(30);
    }
    return {};
}

// Seconds from `start` until the screen equals `want`; negative on a timeout.
double TimeUntil(ScreenReader& reader, const std::vector<DWORD>& want, double start)
{
    while (Now() - start < Timeout) {
        if (reader.Read() == want) return Now() - start;
    }
    return -1;
}

// The timed switch from `from` to `to`, repeated; `show(i)` shows pattern i (0 the first, 1 the second).
struct Timing {
    std::vector<double> seconds;
    std::vector<DWORD> first, second;
    std::string error;
};

// With `like`, each pattern is first awaited until it looks like that one's (another window's) read.
Timing TimeSwitches(ScreenReader& reader, const std::function<void(int)>& show, int reps, const Timing* like = nullptr)
{
    Timing timing;
    show(0);
    timing.first = like ? WaitForMask(reader, like->first) : WaitForStill(reader);
    show(1);
    timing.second = like ? WaitForMask(reader, like->second) : WaitForStill(reader);
    if (timing.first.empty() || timing.second.empty()) {
        timing.error = "the screen never stood still";
        return timing;
    }
    if (timing.first == timing.second) {
        timing.error = "the screen showed no change";
        return timing;
    }
    for (int rep = 0; rep < reps; ++rep) {
        show(0);
        if (TimeUntil(reader, timing.first, Now()) < 0) {
            timing.error = "the first pattern did not come back";
            return timing;
        }
        Sleep(300);
        const double start = Now();
        show(1);
        const double took = TimeUntil(reader, timing.second, start);
        if (took < 0) {
            timing.error = "the pattern did not reach the screen";
            return timing;
        }
        timing.seconds.push_back(took);
    }
    return timing;
}

bool WriteMasks(const std::wstring& path, const Timing& timing)
{
    std::string bytes;
    bytes.reserve(timing.first.size() * 2);
    for (const auto* image : {&timing.first, &timing.second})
        for (DWORD p : *image)
            bytes.push_back(Dark(p) ? 1 : 0);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD wrote = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
    CloseHandle(file);
    return ok;
}

void SetShaping(bool shaped)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (shaped) {
        RegDeleteValueW(key, L"ShapeLayeredWindows");
    } else {
        const wchar_t no[] = L"N";
        RegSetValueExW(key, L"ShapeLayeredWindows", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof(no));
    }
    RegCloseKey(key);
}

struct Case {
    ScanMode from;
    ScanMode to;
    const char* kind;
    const char* fromName;
};

void PostMode(HWND overlay, ScanMode mode)
{
    PostMessageW(overlay, WM_COMMAND, MAKEWPARAM(ModeCommandId(mode), 0), 0);
}

void Error(const std::string& what)
{
    std::printf("ERROR|latency_bench|%s\n", what.c_str());
    std::fflush(stdout);
}

std::string SizeText(const RECT& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

void Measure(const std::wstring& program, const std::wstring& floor, int reps, bool shaped, bool fullScreen,
             const std::vector<Case>& cases)
{
    SetShaping(shaped);
    ChildProcess backdrop(floor, L"backdrop");
    if (!WaitForWindow(backdrop.Id(), FloorClass, 20)) return Error("the backdrop did not open");
    const std::wstring folder = floor.substr(0, floor.find_last_of(L"\\/"));
    const char* shaping = shaped ? "key colour cut out" : "ShapeLayeredWindows=N, key colour opaque";
    for (const Case& c : cases) {
        const std::string item = std::string(c.kind) + ", " + (fullScreen ? "full screen" : "default size") + ", " +
                                 (shaped ? "keyed" : "key opaque");
        Timing ours;
        RECT area{};
        COLORREF key = 0;
        BYTE alpha = 255;
        RECT consoleRect{};
        {
            ChildProcess vornelle(program, L"");
            HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
            if (!overlay) return Error(item + ": the overlay did not open");
            // Full screen is the console's: lock first, confirm, then give the console the command.
            if (fullScreen) {
                PostMessageW(overlay, WM_COMMAND, MAKEWPARAM(Id(CommandId::LockCurrentWindow), 0), 0);
                HWND box = WaitForWindow(vornelle.Id(), MessageBoxClass, 10);
                if (!box) return Error(item + ": the lock's confirmation did not open");
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                HWND console = WaitForWindow(vornelle.Id(), ConsoleClass, 10);
                if (!console) return Error(item + ": the console did not open");
                PostMessageW(console, WM_COMMAND, MAKEWPARAM(Id(CommandId::FullScreen), 0), 0);
                GetWindowRect(console, &consoleRect);
            }
            Sleep(1500);
            area = ClientOnScreen(overlay);
            DWORD flags = 0;
            GetLayeredWindowAttributes(overlay, &key, &alpha, &flags);
            ScreenReader reader(area, consoleRect);
            if (!reader.Usable()) return Error(item + ": the screen could not be read");
            ours = TimeSwitches(
                reader, [&](int i) { PostMode(overlay, i ? c.to : c.from); }, reps);
        }
        if (!ours.error.empty()) {
            Error(item + ": " + ours.error);
            continue;
        }
        if (DarkCount(ours.first) == DarkCount(ours.second)) {
            Error(item + ": both patterns cover " + std::to_string(DarkCount(ours.first)) + " pixels");
            continue;
        }
        if (!WriteMasks(folder + L"\\mask.bin", ours)) return Error("the floor's patterns could not be written");
        Sleep(500);
        Timing floorTiming;
        const std::wstring arguments =
            L"present " + Joined({area.left, area.top, area.right - area.left, area.bottom - area.top, key, alpha});
        {
            ChildProcess floorWindow(floor, arguments);
            HWND window = WaitForWindow(floorWindow.Id(), FloorClass, 20);
            if (!window) return Error(item + ": the floor window did not open");
            ScreenReader reader(area);
            floorTiming = TimeSwitches(
                reader, [&](int i) { PostMessageW(window, WM_APP, i, 0); }, reps);
        }
        if (!floorTiming.error.empty()) {
            Error(item + " (floor): " + floorTiming.error + "; " + Narrow(arguments) + "; it showed " +
                  std::to_string(DarkCount(floorTiming.first)) + " dark pixels, the program " +
                  std::to_string(DarkCount(ours.first)) + " then " + std::to_string(DarkCount(ours.second)));
            continue;
        }
        // The floor shows the program's pattern, read back: it must look the same on the screen.
        size_t differ = 0;
        for (size_t p = 0; p < ours.second.size(); ++p)
            differ += Dark(ours.second[p]) != Dark(floorTiming.second[p]);
        Paired runs;
        for (size_t i = 0; i < ours.seconds.size(); ++i)
            runs.Add(ours.seconds[i] * 1000, floorTiming.seconds[i] * 1000);
        const Spread value = SpreadOf(runs.value);
        const Spread base = SpreadOf(runs.floor);
        const Spread ratio = runs.Ratio();
        Print(Row{
            "Hotkey to pixels", item, SizeText(area), Format("%.1f ms", value.median), Format("%.1f ms", base.median),
            Format("%.2f", ratio.median), Format("%.2f", ratio.min), Format("%.2f", ratio.max), "measured only", "-",
            "from " + std::string(c.fromName) + "; program " + Format("%.1f", value.min) + "-" +
                Format("%.1f", value.max) + " ms, floor " + Format("%.1f", base.min) + "-" + Format("%.1f", base.max) +
                " ms; " + shaping + (differ ? "; floor differs at " + std::to_string(differ) + " pixels" : "")});
    }
}

// "自动对齐游戏像素" over a game of another process (the demo game's frame at 3.375 times): from the command,
// posted to the console, to the aligned pattern standing on the screen, against "取消像素对齐" before each.
// The floor reads the same area once and then presents the finished aligned pattern once, in a minimal
// layered window over the same game.
void MeasureAlign(const std::wstring& program, const std::wstring& floor, int reps)
{
    SetShaping(true);
    const std::wstring folder = floor.substr(0, floor.find_last_of(L"\\/"));
    const std::wstring programFolder = program.substr(0, program.find_last_of(L"\\/"));
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ChildProcess game(programFolder + L"\\demo_game.exe", L"--x " + std::to_wstring(screenWidth / 2 - 460) + L" --y " +
                                                              std::to_wstring(screenHeight / 2 - 400) +
                                                              L" --width 900 --height 720 --scale 3.375");
    if (!WaitForWindow(game.Id(), L"VornelleDemoGame", 20)) return Error("pixel alignment: the demo game did not open");
    const std::string item = "HorizontalInterlacedX1 over a 160 x 120 game at 3.375 x, default size, keyed";
    Timing ours;
    RECT area{};
    COLORREF key = 0;
    BYTE alpha = 255;
    RECT consoleRect{};
    {
        ChildProcess vornelle(program, L"");
        HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
        if (!overlay) return Error(item + ": the overlay did not open");
        PostMessageW(overlay, WM_COMMAND, MAKEWPARAM(Id(CommandId::LockCurrentWindow), 0), 0);
        HWND box = WaitForWindow(vornelle.Id(), MessageBoxClass, 10);
        if (!box) return Error(item + ": the lock's confirmation did not open");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        HWND console = WaitForWindow(vornelle.Id(), ConsoleClass, 10);
        if (!console) return Error(item + ": the console did not open");
        // Out of the overlay's way; the command itself moves it off the screen while it reads.
        SetWindowPos(console, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PostMessageW(console, WM_COMMAND, MAKEWPARAM(ModeCommandId(ScanMode::HorizontalInterlacedX1), 0), 0);
        Sleep(1500);
        GetWindowRect(console, &consoleRect);
        InflateRect(&consoleRect, 8, 8);
        area = ClientOnScreen(overlay);
        DWORD flags = 0;
        GetLayeredWindowAttributes(overlay, &key, &alpha, &flags);
        ScreenReader reader(area, consoleRect);
        if (!reader.Usable()) return Error(item + ": the screen could not be read");
        ours = TimeSwitches(
            reader,
            [&](int i) {
                const CommandId command = i ? CommandId::AutoAlignPixels : CommandId::CancelPixelAlignment;
                PostMessageW(console, WM_COMMAND, MAKEWPARAM(Id(command), 0), 0);
            },
            reps);
    }
    if (!ours.error.empty()) return Error(item + ": " + ours.error);
    if (!WriteMasks(folder + L"\\mask.bin", ours)) return Error("the floor's patterns could not be written");
    Sleep(500);
    Timing floorTiming;
    const std::wstring arguments =
        L"present " + Joined({area.left, area.top, area.right - area.left, area.bottom - area.top, key, alpha}) +
        L" reads";
    {
        ChildProcess floorWindow(floor, arguments);
        HWND window = WaitForWindow(floorWindow.Id(), FloorClass, 20);
        if (!window) return Error(item + ": the floor window did not open");
        ScreenReader reader(area);
        floorTiming = TimeSwitches(
            reader, [&](int i) { PostMessageW(window, WM_APP, i, 0); }, reps);
    }
    if (!floorTiming.error.empty()) return Error(item + " (floor): " + floorTiming.error);
    Paired runs;
    for (size_t i = 0; i < ours.seconds.size() && i < floorTiming.seconds.size(); ++i)
        runs.Add(ours.seconds[i] * 1000, floorTiming.seconds[i] * 1000);
    const Spread value = SpreadOf(runs.value);
    const Spread base = SpreadOf(runs.floor);
    const Spread ratio = runs.Ratio();
    Print(Row{"Ctrl+G to pixels", item, SizeText(area), Format("%.1f ms", value.median), Format("%.1f ms", base.median),
              Format("%.2f", ratio.median), Format("%.2f", ratio.min), Format("%.2f", ratio.max), "<= 1.50 x",
              ratio.median <= 1.5 ? "met" : "missed",
              "program " + Format("%.1f", value.min) + "-" + Format("%.1f", value.max) + " ms, floor " +
                  Format("%.1f", base.min) + "-" + Format("%.1f", base.max) +
                  " ms; console beside the overlay, so no repaint wait; under Wine the pattern is cleared for "
                  "the read and put back, then drawn on the grid"});
}

// In FineTuneOp order; each even op is undone by the odd one after it.
constexpr const char* OpNames[FineTuneOpCount] = {
    "MoveLeft",      "MoveRight",    "MoveUp",        "MoveDown",     "StretchAll",   "ShrinkAll",
    "StretchWidth",  "ShrinkWidth",  "StretchHeight", "ShrinkHeight", "StretchTop",   "ShrinkTop",
    "StretchBottom", "ShrinkBottom", "StretchLeft",   "ShrinkLeft",   "StretchRight", "ShrinkRight",
};

HWND FineTuneButton(HWND console, int op)
{
    for (size_t row = 0; row < console::FineTuneButtons.size(); ++row)
        if (static_cast<int>(console::FineTuneButtons[row].op) == op)
            return GetDlgItem(console, console::FineTuneButtonIdFirst + static_cast<int>(row));
    return nullptr;
}

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchControlId(HWND child, LPARAM context)
{
    auto& search = *reinterpret_cast<ControlSearch*>(context);
    if (GetDlgCtrlID(child) != search.id) return TRUE;
    search.found = child;
    return FALSE;
}

// The step radios lie in their group box, not on the console itself.
HWND DescendantWithId(HWND top, int id)
{
    ControlSearch search{id, nullptr};
    EnumChildWindows(top, &MatchControlId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

enum class Field : int { Left, Top, Width, Height };

struct FieldWrite {
    Field field;
    std::int32_t value;
};

// Keeps a rectangle and notes each write made to it: what a button writes, worked out from where
// it starts, so that the floor can make the same writes in the same order.
class NotingGeometry final : public WindowGeometry {
public:
    explicit NotingGeometry(const RECT& r)
        : left_(r.left), top_(r.top), width_(r.right - r.left), height_(r.bottom - r.top)
    {
    }
    std::int32_t GetLeft() const override { return left_; }
    std::int32_t GetTop() const override { return top_; }
    std::int32_t GetWidth() const override { return width_; }
    std::int32_t GetHeight() const override { return height_; }
    RECT Rect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
    std::vector<FieldWrite> writes;

protected:
    void WriteLeft(std::int32_t v) override { Note(left_, Field::Left, v); }
    void WriteTop(std::int32_t v) override { Note(top_, Field::Top, v); }
    void WriteWidth(std::int32_t v) override { Note(width_, Field::Width, v); }
    void WriteHeight(std::int32_t v) override { Note(height_, Field::Height, v); }
    void WritePlacement(WindowPlacement) override {}

private:
    void Note(std::int32_t& held, Field field, std::int32_t v)
    {
        held = v;
        writes.push_back({field, v});
    }
    std::int32_t left_, top_, width_, height_;
};

void PostWrites(HWND floorWindow, const std::vector<FieldWrite>& writes)
{
    for (size_t i = 0; i < writes.size(); ++i) {
        const bool last = i + 1 == writes.size();
        PostMessageW(floorWindow, WM_APP + 1, MAKEWPARAM(static_cast<int>(writes[i].field), last ? 1 : 0),
                     static_cast<LPARAM>(writes[i].value));
    }
}

// Puts the floor at a rectangle, as the attach tick writes one.
void PostPlace(HWND floorWindow, const RECT& r)
{
    PostWrites(floorWindow, {{Field::Width, r.right - r.left},
                             {Field::Height, r.bottom - r.top},
                             {Field::Left, r.left},
                             {Field::Top, r.top}});
}

// A fine-tune click: BM_CLICK posted to the console's button, until the overlay stands at its new
// rectangle on the screen; against a minimal keyed window with the same pattern, beneath a window
// where the console lies, making the button's own one-field writes to the same rectangles.
void MeasureFineTune(const std::wstring& program, const std::wstring& floor, int reps, int stepRow)
{
    SetShaping(true);
    ChildProcess backdrop(floor, L"backdrop");
    if (!WaitForWindow(backdrop.Id(), FloorClass, 20)) return Error("the backdrop did not open");
    const int step = console::StepRadios[static_cast<size_t>(stepRow)].step;
    SetCursorPos(2, 2);
    struct PairResult {
        Timing forward, back;
        RECT before{}, after{};
    };
    std::vector<PairResult> ours(FineTuneOpCount / 2);
    stableFor = 1.0;
    RECT area{};
    RECT consoleRect{};
    RECT start{};
    COLORREF key = 0;
    BYTE alpha = 255;
    {
        ChildProcess vornelle(program, L"");
        HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
        if (!overlay) return Error("fine-tune: the overlay did not open");
        PostMessageW(overlay, WM_COMMAND, MAKEWPARAM(Id(CommandId::LockCurrentWindow), 0), 0);
        HWND box = WaitForWindow(vornelle.Id(), MessageBoxClass, 10);
        if (!box) return Error("fine-tune: the lock's confirmation did not open");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        HWND console = WaitForWindow(vornelle.Id(), ConsoleClass, 10);
        if (!console) return Error("fine-tune: the console did not open");
        Sleep(1000);
        // The clicked button takes the focus and looks it: left out of every comparison.
        GetWindowRect(console, &consoleRect);
        HWND radio = DescendantWithId(console, console::StepRadioIdFirst + stepRow);
        if (!radio) return Error("fine-tune: the step radio is missing");
        PostMessageW(radio, BM_CLICK, 0, 0);
        Sleep(300);
        GetWindowRect(overlay, &start);
        DWORD flags = 0;
        GetLayeredWindowAttributes(overlay, &key, &alpha, &flags);
        // Room for every rectangle the steps reach, each side.
        area = start;
        InflateRect(&area, 3 * step + 4, 3 * step + 4);
        const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 1};
        IntersectRect(&area, &area, &screen);
        ScreenReader reader(area, consoleRect);
        if (!reader.Usable()) return Error("fine-tune: the screen could not be read");
        for (int pair = 0; pair < FineTuneOpCount / 2; ++pair) {
            HWND forward = FineTuneButton(console, 2 * pair);
            HWND back = FineTuneButton(console, 2 * pair + 1);
            if (!forward || !back) return Error("fine-tune: a button is missing");
            int state = 0;
            const auto show = [&](int want) {
                if (want == state) return;
                PostMessageW(want ? forward : back, BM_CLICK, 0, 0);
                state = want;
            };
            PairResult& result = ours[static_cast<size_t>(pair)];
            GetWindowRect(overlay, &result.before);
            result.forward = TimeSwitches(reader, show, reps);
            show(1);
            WaitForStill(reader);
            GetWindowRect(overlay, &result.after);
            result.back = TimeSwitches(
                reader, [&](int i) { show(1 - i); }, reps);
            show(0);
            WaitForStill(reader);
        }
    }
    Sleep(500);
    std::vector<PairResult> floors(ours.size());
    {
        const std::wstring arguments =
            L"tune " + Joined({start.left, start.top, start.right - start.left, start.bottom - start.top, key, alpha,
                               consoleRect.left, consoleRect.top, consoleRect.right - consoleRect.left,
                               consoleRect.bottom - consoleRect.top});
        ChildProcess floorWindow(floor, arguments);
        HWND window = WaitForWindow(floorWindow.Id(), FloorClass, 20);
        if (!window) return Error("fine-tune: the floor window did not open");
        ScreenReader reader(area, consoleRect);
        for (size_t pair = 0; pair < ours.size(); ++pair) {
            const PairResult& o = ours[pair];
            NotingGeometry forward(o.before);
            ApplyFineTune(forward, static_cast<FineTuneOp>(2 * pair), step);
            NotingGeometry back(o.after);
            ApplyFineTune(back, static_cast<FineTuneOp>(2 * pair + 1), step);
            const RECT forwardEnd = forward.Rect();
            const RECT backEnd = back.Rect();
            if (!EqualRect(&forwardEnd, &o.after) || !EqualRect(&backEnd, &o.before)) {
                return Error(std::string("fine-tune ") + OpNames[2 * pair] + ": the overlay did not move by the step " +
                             std::to_string(step));
            }
            PostPlace(window, o.before);
            int state = 0;
            const auto show = [&](int want) {
                if (want == state) return;
                PostWrites(window, want ? forward.writes : back.writes);
                state = want;
            };
            floors[pair].forward = TimeSwitches(reader, show, reps);
            show(1);
            WaitForStill(reader);
            floors[pair].back = TimeSwitches(
                reader, [&](int i) { show(1 - i); }, reps);
            show(0);
            WaitForStill(reader);
        }
    }
    const std::string size = SizeText(start) + ", step " + std::to_string(step);
    for (size_t pair = 0; pair < ours.size(); ++pair) {
        for (int direction = 0; direction < 2; ++direction) {
            const Timing& a = direction ? ours[pair].back : ours[pair].forward;
            const Timing& b = direction ? floors[pair].back : floors[pair].forward;
            const std::string item = OpNames[2 * pair + static_cast<size_t>(direction)];
            if (!a.error.empty() || !b.error.empty()) {
                Error("fine-tune " + item + ": " + (a.error.empty() ? "floor: " + b.error : a.error));
                continue;
            }
            Paired runs;
            for (size_t i = 0; i < a.seconds.size() && i < b.seconds.size(); ++i)
                runs.Add(a.seconds[i] * 1000, b.seconds[i] * 1000);
            const Spread value = SpreadOf(runs.value);
            const Spread base = SpreadOf(runs.floor);
            Row row = RatioRow("Fine-tune click", item, size, runs, 1.5, "ms",
                               "program " + Format("%.1f", value.min) + "-" + Format("%.1f", value.max) +
                                   " ms, floor " + Format("%.1f", base.min) + "-" + Format("%.1f", base.max) +
                                   " ms; BM_CLICK posted to the console's button, until the screen shows the "
                                   "overlay at its new rectangle");
            row.value = Format("%.1f ms", value.median);
            row.floor = Format("%.1f ms", base.median);
            Print(row);
        }
    }
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace vornelle;
    using namespace vornelle::bench;
    if (argc < 3) {
        Error("usage: latency_bench PROGRAM FLOOR [reps]");
        return 2;
    }
    const int reps = IntArgument(argc, argv, 3, 5);
    const Case row{ScanMode::VerticalDoubleX2, ScanMode::HorizontalInterlacedX1, "row mode HorizontalInterlacedX1",
                   "VerticalDoubleX2"};
    const Case column{ScanMode::HorizontalDoubleX2, ScanMode::VerticalInterlacedX1, "column mode VerticalInterlacedX1",
                      "HorizontalDoubleX2"};
    const Case grid{ScanMode::HorizontalDoubleX2, ScanMode::GridX2, "grid GridX2", "HorizontalDoubleX2"};
    const std::wstring only = argc > 4 ? argv[4] : L"";
    if (only == L"align") {
        MeasureAlign(argv[1], argv[2], reps);
        SetShaping(true);
        return 0;
    }
    if (only != L"tune") {
        for (bool full : {false, true}) {
            Measure(argv[1], argv[2], reps, true, full, {row, column});
            Measure(argv[1], argv[2], reps, false, full, {column, grid});
        }
    }
    if (only != L"hotkey") {
        stableFor = 1.0;
        MeasureFineTune(argv[1], argv[2], reps, 6);
        MeasureFineTune(argv[1], argv[2], reps, 0);
    }
    SetShaping(true);
    return 0;
}
