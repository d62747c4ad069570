// What the user waits for: the time from a command to its pattern standing on the screen, read back
// from the screen over a flat backdrop of another process.
//   latency_bench PROGRAM FLOOR [reps] [hotkey|tune|attach|shot|align]  (align: Ctrl+G over the demo game,
//   alone; without a part, everything but align)
// Pattern hotkeys at the overlay's default size and at full screen, first with the key colour cut out
// of the window as Wine does by default, then with ShapeLayeredWindows = "N" (key colour opaque),
// where the grid can be shown at all; the full-screen command; the fine-tune buttons. Each floor is a
// minimal layered window of the same place, size, key colour and alpha that does the work the
// program must do (the renderer's size queries) and presents the finished pattern, as the
// program's screen showed it, in one copy; the program and its floor run one after the other and
// repetition i of each is paired.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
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

// Wine's shape work for a full-screen column pattern on a loaded machine has taken several seconds.
constexpr double Timeout = 30.0;
// A column present with its shape can keep the screen still for 0.7 s; a move's for 0.3 s.
constexpr double StableForSwitch = 1.5;
constexpr double StableForMove = 1.0;

// Numbers for a command line, one space between each.
std::wstring Joined(std::initializer_list<long long> numbers)
{
    std::wstring line;
    for (const long long n : numbers)
        line += (line.empty() ? L"" : L" ") + std::to_wstring(n);
    return line;
}

// A floor mode's command line: the program's rectangle, key colour and opacity.
std::wstring FloorArguments(const wchar_t* mode, const RECT& r, COLORREF key, BYTE alpha)
{
    return std::wstring(mode) + L" " + Joined({r.left, r.top, r.right - r.left, r.bottom - r.top, key, alpha});
}

// The floor window of that command line, once it is open; the process stays until the caller's scope ends.
HWND OpenFloor(const ChildProcess& floorWindow)
{
    return WaitForWindow(floorWindow.Id(), FloorClass, 20);
}

RECT ScreenRect()
{
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Where key-colour pixels must show the backdrop: the window's client area, clipped to the screen.
RECT ClientOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    const RECT screen = ScreenRect();
    IntersectRect(&client, &client, &screen);
    return client;
}

size_t DarkCount(const std::vector<DWORD>& image)
{
    size_t count = 0;
    for (DWORD p : image)
        count += Dark(p);
    return count;
}

// Reads until the screen has not changed for `stableFor` seconds; empty on a timeout. The reads are
// 30 ms apart: "still" is defined by the screen not changing over that span, not a wait to settle.
std::vector<DWORD> WaitForStill(ScreenReader& reader, double stableFor)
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
std::vector<DWORD> WaitForMask(ScreenReader& reader, const std::vector<DWORD>& mask, double stableFor)
{
    const auto looksLike = [&] {
        const std::vector<DWORD> now = reader.Read();
        size_t differ = 0;
        for (size_t p = 0; p < now.size(); ++p)
            differ += Dark(now[p]) != Dark(mask[p]);
        return differ * 1000 <= now.size();
    };
    if (!PumpUntil(looksLike, Timeout)) return {};
    return WaitForStill(reader, stableFor);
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
Timing TimeSwitches(ScreenReader& reader, const std::function<void(int)>& show, int reps, double stableFor,
                    const Timing* like = nullptr)
{
    Timing timing;
    show(0);
    timing.first = like ? WaitForMask(reader, like->first, stableFor) : WaitForStill(reader, stableFor);
    show(1);
    timing.second = like ? WaitForMask(reader, like->second, stableFor) : WaitForStill(reader, stableFor);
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
        // The same idle moment before every timed switch, on both sides: where the wait starts.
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

// What one switch looks like on the program's side, once the program stands where it starts.
struct Scene {
    RECT area{};      // read from the screen
    RECT excluded{};  // another window of the program there, left out of every read
    RECT client{};    // the overlay's client area when the first pattern shows
    std::function<void(int)> show;
};

// The program's half: started, brought to its scene by `prepare`, timed, ended.
struct ProgramSide {
    Timing timing;
    Scene scene;
    COLORREF key = 0;
    BYTE alpha = 255;
};

using Prepare = std::function<std::optional<Scene>(DWORD processId, HWND overlay, std::string& error)>;

ProgramSide RunProgram(const std::wstring& program, const Prepare& prepare, int reps, double stableFor)
{
    ProgramSide side;
    ChildProcess vornelle(program, L"");
    HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
    if (!overlay) {
        side.timing.error = "the overlay did not open";
        return side;
    }
    const std::optional<Scene> scene = prepare(vornelle.Id(), overlay, side.timing.error);
    if (!scene) return side;
    side.scene = *scene;
    DWORD flags = 0;
    GetLayeredWindowAttributes(overlay, &side.key, &side.alpha, &flags);
    ScreenReader reader(side.scene.area, side.scene.excluded);
    if (!reader.Usable()) {
        side.timing.error = "the screen could not be read";
        return side;
    }
    side.timing = TimeSwitches(reader, side.scene.show, reps, stableFor);
    if (side.timing.error.empty() && DarkCount(side.timing.first) == DarkCount(side.timing.second))
        side.timing.error = "both patterns cover " + std::to_string(DarkCount(side.timing.first)) + " pixels";
    return side;
}

// The part of a read that lies in `part` (both in screen coordinates), as dark or not.
std::string MaskOf(const std::vector<DWORD>& read, const RECT& area, const RECT& part)
{
    std::string bytes;
    const int width = area.right - area.left;
    for (LONG y = part.top; y < part.bottom; ++y)
        for (LONG x = part.left; x < part.right; ++x)
            bytes.push_back(Dark(read[static_cast<size_t>(y - area.top) * width + (x - area.left)]) ? 1 : 0);
    return bytes;
}

bool WriteMasks(const std::wstring& path, const std::string& bytes)
{
    win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD wrote = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
           wrote == bytes.size() && file.close();
}

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

// The floor's half: the floor window with `arguments`, its masks beside it, switched by WM_APP.
Timing RunFloor(const std::wstring& floor, const std::wstring& arguments, const std::string& masks,
                const ProgramSide& ours, int reps, double stableFor)
{
    Timing timing;
    if (!WriteMasks(FolderOf(floor) + L"\\mask.bin", masks)) {
        timing.error = "the floor's patterns could not be written";
        return timing;
    }
    ChildProcess floorWindow(floor, arguments);
    HWND window = WaitForWindow(floorWindow.Id(), FloorClass, 20);
    if (!window) {
        timing.error = "the floor window did not open";
        return timing;
    }
    ScreenReader reader(ours.scene.area, ours.scene.excluded);
    return TimeSwitches(
        reader, [&](int i) { PostMessageW(window, WM_APP, i, 0); }, reps, stableFor, &ours.timing);
}

std::string SizeText(const RECT& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The row of a switch: failed with its cause, or the pairs against the target.
void PrintSwitchRow(const char* section, const std::string& item, const std::string& size, const Timing& ours,
                    const Timing& floor, double target, const std::string& note)
{
    if (!ours.error.empty() || !floor.error.empty()) {
        const std::string cause = ours.error.empty() ? "floor: " + floor.error : ours.error;
        return Print(FailedRow(section, item, size, TargetText(target), cause));
    }
    Paired runs;
    for (size_t i = 0; i < ours.seconds.size() && i < floor.seconds.size(); ++i)
        runs.Add(ours.seconds[i] * 1000, floor.seconds[i] * 1000);
    size_t differ = 0;
    for (size_t p = 0; p < ours.second.size() && p < floor.second.size(); ++p)
        differ += Dark(ours.second[p]) != Dark(floor.second[p]);
    Print(RatioRow(
        section, item, size, runs, target, "ms",
        SpreadNote(runs) + "; " + note + (differ ? "; floor differs at " + std::to_string(differ) + " pixels" : ""),
        "%.1f"));
}

// A screen that answers from memory: with NoSurface, the number of size queries the renderer makes
// for a pattern on a window of this size.
class CountingScreen final : public ScreenMetrics {
public:
    int ScreenWidth() const override
    {
        ++count;
        return GetSystemMetrics(SM_CXSCREEN);
    }
    int ScreenHeight() const override
    {
        ++count;
        return GetSystemMetrics(SM_CYSCREEN);
    }
    mutable int count = 0;
};

int QueriesOf(ScanMode mode, const RECT& client)
{
    NoSurface nothing(client.right - client.left, client.bottom - client.top);
    CountingScreen screen;
    RenderScanPattern(mode, nothing, screen);
    return screen.count;
}

std::wstring PresentArguments(const RECT& client, const ProgramSide& ours)
{
    return L"present " + Joined({client.left, client.top, client.right - client.left, client.bottom - client.top,
                                 ours.key, ours.alpha});
}

// Lock, confirm, then the console's full-screen command, until the overlay covers the screen.
HWND GoFullScreen(DWORD processId, HWND overlay, std::string& error)
{
    HWND console = LockCurrentWindow(processId, overlay);
    if (!console) {
        error = "the lock's confirmation or the console did not open";
        return nullptr;
    }
    PostCommand(console, CommandId::FullScreen);
    const RECT screen = ScreenRect();
    const auto full = [&] {
        const RECT client = ClientOnScreen(overlay);
        return EqualRect(&screen, &client) != FALSE;
    };
    if (!PumpUntil(full, 10)) {
        error = "the overlay did not go full screen";
        return nullptr;
    }
    return console;
}

RECT RectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

struct Case {
    ScanMode from;
    ScanMode to;
    const char* kind;
    const char* fromName;
    // The veil has no hotkey: the console's command gives it.
    bool fromConsole = false;
};

// A pattern hotkey's command posted to the overlay, against the floor that makes the renderer's size
// queries for the pattern and presents it once.
void MeasureHotkey(const std::wstring& program, const std::wstring& floor, int reps, bool shaped, bool fullScreen,
                   const Case& c)
{
    const std::string item = std::string(c.kind) + ", " + (fullScreen ? "full screen" : "default size") + ", " +
                             (shaped ? "keyed" : "key opaque");
    const Prepare prepare = [&](DWORD processId, HWND overlay, std::string& error) -> std::optional<Scene> {
        Scene scene;
        HWND console = nullptr;
        if (fullScreen) {
            console = GoFullScreen(processId, overlay, error);
        } else if (c.fromConsole) {
            console = LockCurrentWindow(processId, overlay);
            if (!console) error = "the lock's confirmation or the console did not open";
        }
        if ((fullScreen || c.fromConsole) && !console) return std::nullopt;
        if (console) scene.excluded = RectOf(console);
        scene.area = scene.client = ClientOnScreen(overlay);
        const HWND target = c.fromConsole ? console : overlay;
        scene.show = [target, c](int i) { PostMode(target, i ? c.to : c.from); };
        return scene;
    };
    const ProgramSide ours = RunProgram(program, prepare, reps, StableForSwitch);
    Timing floorTiming;
    if (ours.timing.error.empty()) {
        const RECT& client = ours.scene.client;
        const std::wstring arguments = PresentArguments(client, ours) + L" queries " +
                                       Joined({QueriesOf(c.from, client), QueriesOf(c.to, client)});
        const std::string masks =
            MaskOf(ours.timing.first, ours.scene.area, client) + MaskOf(ours.timing.second, ours.scene.area, client);
        floorTiming = RunFloor(floor, arguments, masks, ours, reps, StableForSwitch);
    }
    PrintSwitchRow("Hotkey to pixels", item, SizeText(ours.scene.area), ours.timing, floorTiming, 1.5,
                   "from " + std::string(c.fromName) + "; " + std::to_string(QueriesOf(c.to, ours.scene.client)) +
                       " size queries in the floor; " +
                       (shaped ? "key colour cut out" : "ShapeLayeredWindows=N, key colour opaque"));
}

// The console's full-screen command, against "窗口化" before each: until the whole pattern stands on
// the screen. The floor moves a keyed window holding the same pattern from the overlay's place to the
// whole screen in one call, with the render's size queries, and presents the pattern once.
void MeasureFullScreenCommand(const std::wstring& program, const std::wstring& floor, int reps)
{
    const ScanMode mode = ScanMode::VerticalInterlacedX1;
    const std::string item = std::string("column mode VerticalInterlacedX1, keyed");
    const Prepare prepare = [&](DWORD processId, HWND overlay, std::string& error) -> std::optional<Scene> {
        HWND console = LockCurrentWindow(processId, overlay);
        if (!console) {
            error = "the lock's confirmation or the console did not open";
            return std::nullopt;
        }
        PostMode(console, mode);
        Scene scene;
        scene.client = ClientOnScreen(overlay);
        scene.area = ScreenRect();
        scene.excluded = RectOf(console);
        scene.show = [console](int i) { PostCommand(console, i ? CommandId::FullScreen : CommandId::Windowed); };
        return scene;
    };
    const ProgramSide ours = RunProgram(program, prepare, reps, StableForSwitch);
    Timing floorTiming;
    const RECT screen = ScreenRect();
    if (ours.timing.error.empty()) {
        const RECT& client = ours.scene.client;
        const std::wstring arguments = PresentArguments(client, ours) + L" queries " +
                                       Joined({QueriesOf(mode, client), QueriesOf(mode, screen)}) + L" move " +
                                       Joined({0, 0, screen.right, screen.bottom});
        const std::string masks =
            MaskOf(ours.timing.first, ours.scene.area, client) + MaskOf(ours.timing.second, ours.scene.area, screen);
        floorTiming = RunFloor(floor, arguments, masks, ours, reps, StableForSwitch);
    }
    PrintSwitchRow("Full-screen command to pixels", item, SizeText(screen), ours.timing, floorTiming, 1.5,
                   "\"全屏\" posted to the console, locked at the default place before each; floor: the same "
                   "pattern's keyed window moved to full screen in one call, " +
                       std::to_string(QueriesOf(mode, screen)) + " size queries, one present");
}

// "自动对齐游戏像素" over a game of another process (the demo game's frame at 3.375 times): from the command,
// posted to the console, to the aligned pattern standing on the screen, against "取消像素对齐" before each.
// The floor reads the same area once and then presents the finished aligned pattern once, in a minimal
// layered window over the same game.
void MeasureAlign(const std::wstring& program, const std::wstring& floor, int reps)
{
    SetShaping(true);
    const std::string item = "HorizontalInterlacedX1 over a 160 x 120 game at 3.375 x, default size, keyed";
    const RECT screen = ScreenRect();
    ChildProcess game(FolderOf(program) + L"\\demo_game.exe", L"--x " + std::to_wstring(screen.right / 2 - 460) +
                                                                  L" --y " + std::to_wstring(screen.bottom / 2 - 400) +
                                                                  L" --width 900 --height 720 --scale 3.375");
    if (!WaitForWindow(game.Id(), L"VornelleDemoGame", 20)) {
        return Print(FailedRow("Ctrl+G to pixels", item, "-", TargetText(1.5), "the demo game did not open"));
    }
    const Prepare prepare = [&](DWORD processId, HWND overlay, std::string& error) -> std::optional<Scene> {
        HWND console = LockCurrentWindow(processId, overlay);
        if (!console) {
            error = "the lock's confirmation or the console did not open";
            return std::nullopt;
        }
        // Out of the overlay's way; the command itself moves it off the screen while it reads.
        SetWindowPos(console, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!PumpUntil([&] { return RectOf(console).left == 0 && RectOf(console).top == 0; }, 10)) {
            error = "the console did not move";
            return std::nullopt;
        }
        PostMode(console, ScanMode::HorizontalInterlacedX1);
        Scene scene;
        scene.excluded = RectOf(console);
        InflateRect(&scene.excluded, 8, 8);
        scene.area = scene.client = ClientOnScreen(overlay);
        scene.show = [console](int i) {
            PostCommand(console, i ? CommandId::AutoAlignPixels : CommandId::CancelPixelAlignment);
        };
        return scene;
    };
    const ProgramSide ours = RunProgram(program, prepare, reps, StableForSwitch);
    Timing floorTiming;
    if (ours.timing.error.empty()) {
        const RECT& client = ours.scene.client;
        const std::string masks =
            MaskOf(ours.timing.first, ours.scene.area, client) + MaskOf(ours.timing.second, ours.scene.area, client);
        // The aligned pattern is drawn on the found grid, which asks the screen for nothing.
        floorTiming = RunFloor(floor, PresentArguments(client, ours) + L" reads", masks, ours, reps, StableForSwitch);
    }
    PrintSwitchRow("Ctrl+G to pixels", item, SizeText(ours.scene.area), ours.timing, floorTiming, 1.5,
                   "console beside the overlay, so no repaint wait; under Wine the pattern is cleared for the read "
                   "and put back, then drawn on the grid; floor: one read, one present");
}

// What the key colour shows, a flat colour of another process; null when it did not open. The
// window manager keeps it above windows opened after it, so it is there only while it is needed.
std::unique_ptr<ChildProcess> OpenBackdrop(const std::wstring& floor)
{
    auto backdrop = std::make_unique<ChildProcess>(floor, L"backdrop");
    if (!WaitForWindow(backdrop->Id(), FloorClass, 20)) {
        std::printf("ERROR|latency_bench|the backdrop did not open\n");
        return nullptr;
    }
    return backdrop;
}

// Smart attach from its command: until the overlay's rectangle is the target's, and until the screen
// over the target stands as it does once the attach has settled. Undone by "返回" between repetitions.
struct AttachTimes {
    std::vector<double> placed, settled;
    std::string error;
};

// One side's repetitions; `command(true)` attaches, `command(false)` undoes it.
AttachTimes TimeAttaches(HWND window, const RECT& start, const RECT& target, const std::function<void(bool)>& command,
                         int reps)
{
    AttachTimes times;
    ScreenReader reader(target);
    command(true);
    if (!WaitForRect(window, target, Timeout)) {
        const RECT at = RectOf(window);
        times.error = "the window never reached the target: at " +
                      Narrow(Joined({at.left, at.top, at.right, at.bottom})) + ", the target at " +
                      Narrow(Joined({target.left, target.top, target.right, target.bottom}));
        return times;
    }
    const std::vector<DWORD> settled = WaitForStill(reader, StableForSwitch);
    if (settled.empty()) {
        times.error = "the screen never stood still";
        return times;
    }
    for (int rep = 0; rep < reps; ++rep) {
        command(false);
        if (!WaitForRect(window, start, Timeout) || WaitForStill(reader, StableForMove).empty()) {
            times.error = "the window did not come back";
            return times;
        }
        // The same idle moment before every timed command, on both sides: where the wait starts.
        Sleep(300);
        const double begin = Now();
        command(true);
        if (!WaitForRect(window, target, Timeout)) {
            times.error = "the window did not reach the target";
            return times;
        }
        times.placed.push_back(Now() - begin);
        if (TimeUntil(reader, settled, begin) < 0) {
            times.error = "the target's area did not settle as before";
            return times;
        }
        times.settled.push_back(Now() - begin);
    }
    return times;
}

void PrintAttachRows(const AttachTimes& ours, const AttachTimes& floor)
{
    const char* section = "Smart attach";
    const std::string size = "800x600 target";
    const char* note =
        "Ctrl+Shift+F1's command posted to the overlay, the pointer resting on a target window of "
        "another process; floor: a keyed popup with the same pattern starting the attach tick on "
        "its 60 ms timer";
    const std::vector<double> AttachTimes::*figures[] = {&AttachTimes::placed, &AttachTimes::settled};
    const char* items[] = {"command to the overlay on the target", "command to the target's area final"};
    for (int i = 0; i < 2; ++i) {
        Timing a, b;
        a.seconds = ours.*figures[i];
        a.error = ours.error;
        b.seconds = floor.*figures[i];
        b.error = floor.error;
        PrintSwitchRow(section, items[i], size, a, b, 1.5, note);
    }
}

void MeasureSmartAttach(const std::wstring& program, const std::wstring& floor, int reps)
{
    SetShaping(true);
    const ChildProcess target(floor, L"target");
    HWND targetWindow = WaitForWindow(target.Id(), FloorClass, 20);
    AttachTimes ours, floors;
    if (!targetWindow) ours.error = "the target window did not open";
    const RECT targetRect = RectOf(targetWindow);
    SetCursorPos((targetRect.left + targetRect.right) / 2, (targetRect.top + targetRect.bottom) / 2);
    RECT start{};
    COLORREF key = 0;
    BYTE alpha = 255;
    if (ours.error.empty()) {
        ChildProcess vornelle(program, L"");
        HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
        if (overlay) {
            start = RectOf(overlay);
            DWORD flags = 0;
            GetLayeredWindowAttributes(overlay, &key, &alpha, &flags);
            ours = TimeAttaches(
                overlay, start, targetRect,
                [overlay](bool attach) {
                    PostCommand(overlay, attach ? CommandId::SmartAttach : CommandId::ReturnFromAttach);
                },
                reps);
        } else {
            ours.error = "the overlay did not open";
        }
    }
    if (ours.error.empty()) {
        ChildProcess floorWindow(floor, FloorArguments(L"follow", start, key, alpha));
        if (HWND window = OpenFloor(floorWindow)) {
            floors = TimeAttaches(
                window, start, targetRect, [window](bool attach) { PostMessageW(window, WM_APP, attach ? 1 : 0, 0); },
                reps);
        } else {
            floors.error = "the floor window did not open";
        }
    }
    PrintAttachRows(ours, floors);
}

// The visible save dialog of the process, once it shows a file name.
HWND SaveDialogOf(DWORD processId)
{
    constexpr int FileNameBox = 0x47C;
    for (HWND window : support::VisibleWindowsOf(processId)) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wcscmp(name, MessageBoxClass) != 0 || !GetDlgItem(window, FileNameBox)) continue;
        wchar_t file[MAX_PATH] = {};
        if (GetDlgItemTextW(window, FileNameBox, file, MAX_PATH) > 0) return window;
    }
    return nullptr;
}

// Seconds from the command to the save dialog, cancelled after each; empty with `error` set on a failure.
std::vector<double> TimeSaveDialogs(DWORD processId, const std::function<void()>& command, int reps, std::string& error)
{
    std::vector<double> seconds;
    for (int rep = 0; rep < reps; ++rep) {
        // The same idle moment before every timed command, on both sides.
        Sleep(300);
        const double begin = Now();
        command();
        HWND dialog = nullptr;
        if (!PumpUntil([&] { return (dialog = SaveDialogOf(processId)) != nullptr; }, Timeout)) {
            error = "the save dialog did not open";
            return {};
        }
        seconds.push_back(Now() - begin);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        if (!PumpUntil([&] { return SaveDialogOf(processId) == nullptr; }, Timeout)) {
            error = "the save dialog did not close";
            return {};
        }
    }
    return seconds;
}

// The console's "PNG 格式" to the save dialog with its offered name, against a keyed window of the same
// place that reads the screen beneath it once and opens the same dialog.
void MeasureScreenshotCommand(const std::wstring& program, const std::wstring& floor, int reps)
{
    SetShaping(true);
    Timing ours, floors;
    RECT place{};
    COLORREF key = 0;
    BYTE alpha = 255;
    {
        ChildProcess vornelle(program, L"");
        HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
        HWND console = overlay ? LockCurrentWindow(vornelle.Id(), overlay) : nullptr;
        if (console) {
            place = RectOf(overlay);
            DWORD flags = 0;
            GetLayeredWindowAttributes(overlay, &key, &alpha, &flags);
            ours.seconds = TimeSaveDialogs(
                vornelle.Id(), [console] { PostCommand(console, CommandId::ScreenshotPng); }, reps, ours.error);
        } else {
            ours.error = "the overlay, the lock's confirmation or the console did not open";
        }
    }
    if (ours.error.empty()) {
        ChildProcess floorWindow(floor, FloorArguments(L"shot", place, key, alpha));
        if (HWND window = OpenFloor(floorWindow)) {
            floors.seconds = TimeSaveDialogs(
                floorWindow.Id(), [window] { PostMessageW(window, WM_APP, 0, 0); }, reps, floors.error);
        } else {
            floors.error = "the floor window did not open";
        }
    }
    PrintSwitchRow("Screenshot command", "\"PNG 格式\" to the save dialog", SizeText(place), ours, floors, 1.5,
                   "posted to the console, locked at the default place; the dialog cancelled after each; floor: a "
                   "keyed window of the same place that reads the screen beneath it once and opens the save "
                   "dialog");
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

// One button pair's two directions, timed, and the rectangles it moved between.
struct PairResult {
    Timing forward, back;
    RECT before{}, after{};
};

// Both directions of one pair; `show(1)` makes the forward change, `show(0)` undoes it, and
// `changed` runs while the forward change stands.
void TimePair(
    ScreenReader& reader, const std::function<void(int)>& show, int reps, PairResult& result,
    const std::function<void()>& changed = [] {})
{
    result.forward = TimeSwitches(reader, show, reps, StableForMove);
    show(1);
    WaitForStill(reader, StableForMove);
    changed();
    result.back = TimeSwitches(
        reader, [&](int i) { show(1 - i); }, reps, StableForMove);
    show(0);
    WaitForStill(reader, StableForMove);
}

// Where the fine-tune figures start: the program locked, the step chosen, and what the floor copies.
struct TuneScene {
    RECT start{}, area{}, console{};
    COLORREF key = 0;
    BYTE alpha = 255;
};

// The radio's step, checked by the overlay moving by it: a click that missed would time step 1.
bool ChooseStep(HWND console, int stepRow)
{
    HWND radio = DescendantWithId(console, console::StepRadioIdFirst + stepRow);
    if (!radio) return false;
    PostMessageW(radio, BM_CLICK, 0, 0);
    return PumpUntil([&] { return SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 10);
}

std::string ProgramFineTune(const std::wstring& program, int reps, int stepRow, TuneScene& scene,
                            std::vector<PairResult>& pairs)
{
    const int step = console::StepRadios[static_cast<size_t>(stepRow)].step;
    ChildProcess vornelle(program, L"");
    HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
    if (!overlay) return "the overlay did not open";
    HWND console = LockCurrentWindow(vornelle.Id(), overlay);
    if (!console) return "the lock's confirmation or the console did not open";
    if (!ChooseStep(console, stepRow)) return "the step radio is missing or did not take the click";
    // The clicked button takes the focus and looks it: left out of every comparison.
    scene.console = RectOf(console);
    scene.start = RectOf(overlay);
    DWORD flags = 0;
    GetLayeredWindowAttributes(overlay, &scene.key, &scene.alpha, &flags);
    // Room for every rectangle the steps reach, each side.
    scene.area = scene.start;
    InflateRect(&scene.area, 3 * step + 4, 3 * step + 4);
    RECT screen = ScreenRect();
    screen.bottom -= 1;
    IntersectRect(&scene.area, &scene.area, &screen);
    ScreenReader reader(scene.area, scene.console);
    if (!reader.Usable()) return "the screen could not be read";
    for (int pair = 0; pair < FineTuneOpCount / 2; ++pair) {
        HWND forward = FineTuneButton(console, 2 * pair);
        HWND back = FineTuneButton(console, 2 * pair + 1);
        PairResult& result = pairs[static_cast<size_t>(pair)];
        if (!forward || !back) {
            result.forward.error = result.back.error = "a button is missing";
            continue;
        }
        int state = 0;
        const auto show = [&](int want) {
            if (want == state) return;
            PostMessageW(want ? forward : back, BM_CLICK, 0, 0);
            state = want;
        };
        result.before = RectOf(overlay);
        TimePair(reader, show, reps, result, [&] { result.after = RectOf(overlay); });
    }
    return {};
}

void FloorFineTune(const std::wstring& floor, int reps, int step, const TuneScene& scene,
                   const std::vector<PairResult>& ours, std::vector<PairResult>& floors)
{
    const RECT& s = scene.start;
    const RECT& c = scene.console;
    const std::wstring arguments = L"tune " + Joined({s.left, s.top, s.right - s.left, s.bottom - s.top, scene.key,
                                                      scene.alpha, c.left, c.top, c.right - c.left, c.bottom - c.top});
    ChildProcess floorWindow(floor, arguments);
    HWND window = WaitForWindow(floorWindow.Id(), FloorClass, 20);
    ScreenReader reader(scene.area, scene.console);
    for (size_t pair = 0; pair < ours.size(); ++pair) {
        PairResult& result = floors[pair];
        const PairResult& o = ours[pair];
        if (!window) {
            result.forward.error = result.back.error = "the floor window did not open";
            continue;
        }
        if (!o.forward.error.empty() || !o.back.error.empty()) continue;
        NotingGeometry forward(o.before);
        ApplyFineTune(forward, static_cast<FineTuneOp>(2 * pair), step);
        NotingGeometry back(o.after);
        ApplyFineTune(back, static_cast<FineTuneOp>(2 * pair + 1), step);
        const RECT forwardEnd = forward.Rect();
        const RECT backEnd = back.Rect();
        if (!EqualRect(&forwardEnd, &o.after) || !EqualRect(&backEnd, &o.before)) {
            result.forward.error = result.back.error = "the overlay did not move by the step " + std::to_string(step);
            continue;
        }
        PostPlace(window, o.before);
        int state = 0;
        const auto show = [&](int want) {
            if (want == state) return;
            PostWrites(window, want ? forward.writes : back.writes);
            state = want;
        };
        TimePair(reader, show, reps, result);
    }
}

// A fine-tune click: BM_CLICK posted to the console's button, until the overlay stands at its new
// rectangle on the screen; against a minimal keyed window with the same pattern, beneath a window
// where the console lies, making the button's own one-field writes to the same rectangles.
void MeasureFineTune(const std::wstring& program, const std::wstring& floor, int reps, int stepRow)
{
    SetShaping(true);
    const auto backdrop = OpenBackdrop(floor);
    if (!backdrop) return;
    const int step = console::StepRadios[static_cast<size_t>(stepRow)].step;
    SetCursorPos(2, 2);
    TuneScene scene;
    std::vector<PairResult> ours(FineTuneOpCount / 2), floors(FineTuneOpCount / 2);
    const std::string failure = ProgramFineTune(program, reps, stepRow, scene, ours);
    if (failure.empty()) FloorFineTune(floor, reps, step, scene, ours, floors);
    const std::string size = SizeText(scene.start) + ", step " + std::to_string(step);
    for (size_t pair = 0; pair < ours.size(); ++pair) {
        for (int direction = 0; direction < 2; ++direction) {
            Timing a = direction ? ours[pair].back : ours[pair].forward;
            const Timing& b = direction ? floors[pair].back : floors[pair].forward;
            if (!failure.empty()) a.error = failure;
            PrintSwitchRow("Fine-tune click", OpNames[2 * pair + static_cast<size_t>(direction)], size, a, b, 1.5,
                           "BM_CLICK posted to the console's button, until the screen shows the overlay at its new "
                           "rectangle");
        }
    }
}

void MeasureHotkeys(const std::wstring& program, const std::wstring& floor, int reps)
{
    const Case row{ScanMode::VerticalDoubleX2, ScanMode::HorizontalInterlacedX1, "row mode HorizontalInterlacedX1",
                   "VerticalDoubleX2"};
    const Case column{ScanMode::HorizontalDoubleX2, ScanMode::VerticalInterlacedX1, "column mode VerticalInterlacedX1",
                      "HorizontalDoubleX2"};
    const Case grid{ScanMode::HorizontalDoubleX2, ScanMode::GridX2, "grid GridX2", "HorizontalDoubleX2"};
    const Case veil{ScanMode::HorizontalDoubleX2, ScanMode::BrightnessVeil, "veil BrightnessVeil (console command)",
                    "HorizontalDoubleX2", true};
    const auto backdrop = OpenBackdrop(floor);
    if (!backdrop) return;
    for (const bool full : {false, true}) {
        // Started with the key colour cut out, as Wine does by default.
        SetShaping(true);
        for (const Case& c : {row, column, veil})
            MeasureHotkey(program, floor, reps, true, full, c);
        // A grid cut into a large keyed window ends Wine's X11 driver: shown with the key colour opaque.
        SetShaping(false);
        for (const Case& c : {column, grid})
            MeasureHotkey(program, floor, reps, false, full, c);
    }
    SetShaping(true);
    MeasureFullScreenCommand(program, floor, reps);
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace vornelle::bench;
    if (argc < 3) {
        std::printf("usage: latency_bench PROGRAM FLOOR [reps] [hotkey|tune|align]\n");
        return 2;
    }
    const int reps = IntArgument(argc, argv, 3, 5);
    const std::wstring only = argc > 4 ? argv[4] : L"";
    if (only == L"align") {
        MeasureAlign(argv[1], argv[2], reps);
        return 0;
    }
    if (only == L"attach" || only.empty()) MeasureSmartAttach(argv[1], argv[2], reps);
    if (only == L"shot" || only.empty()) MeasureScreenshotCommand(argv[1], argv[2], reps);
    if (only == L"attach" || only == L"shot") return 0;
    if (only != L"tune") MeasureHotkeys(argv[1], argv[2], reps);
    if (only != L"hotkey") {
        MeasureFineTune(argv[1], argv[2], reps, 6);
        MeasureFineTune(argv[1], argv[2], reps, 0);
    }
    SetShaping(true);
    return 0;
}
