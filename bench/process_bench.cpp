// Figures of the running program against a minimal window program under the same Wine:
//   process_bench startup PROGRAM FLOOR [reps]         time until the first window is visible
//   process_bench idle PROGRAM FLOOR [seconds] [reps]  CPU share per phase and peak working set
//   process_bench memory PROGRAM FLOOR [reps]          peak working set only
// The program and its floor run side by side, so both see the same moments of a shared machine.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "stats.h"
#include "win/dib_canvas.h"
#include "win_support.h"

namespace vornelle::bench {
namespace {

class Process : public ChildProcess {
public:
    Process(const std::wstring& path, const std::wstring& arguments)
        : ChildProcess(path, arguments), path_(path), arguments_(arguments)
    {
    }

    // Finds the Linux side once the process runs; false when there is none to be seen.
    bool FindLinuxSide()
    {
        linux_ = LinuxProcessFolder(path_, arguments_);
        return !linux_.empty();
    }
    double CpuSeconds() const { return LinuxCpuSeconds(linux_); }
    double LinuxPeakWorkingSetMiB() const { return LinuxPeakMiB(linux_); }
    double PeakWorkingSetMiB() const
    {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (!GetProcessMemoryInfo(Handle(), &counters, sizeof(counters))) return 0;
        return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
    }

private:
    std::wstring path_;
    std::wstring arguments_;
    std::wstring linux_;
};

std::optional<double> SecondsToWindow(const std::wstring& path, const std::wstring& arguments, const wchar_t* className)
{
    const double start = Now();
    Process process(path, arguments);
    if (!process.Started() || !WaitForWindow(process.Id(), className, 30)) return std::nullopt;
    return Now() - start;
}

int Startup(const std::wstring& program, const std::wstring& floor, int reps)
{
    SecondsToWindow(floor, L"layered", FloorClass);  // warm-up: the server and the file cache
    SecondsToWindow(program, L"", OverlayClass);
    Paired runs;
    for (int rep = 0; rep < reps; ++rep) {
        const auto f = SecondsToWindow(floor, L"layered", FloorClass);
        const auto v = SecondsToWindow(program, L"", OverlayClass);
        if (!f || !v) break;
        runs.Add(*v * 1000, *f * 1000);
    }
    Print(RatioRow("Start-up", "until the overlay is visible", "", runs, 1.25, "ms",
                   "floor: a top-most colour-keyed layered window with three timers"));
    return 0;
}

// The phases run side by side, one program and one floor each, so all see the same moments of the
// machine. The program ignores its command line; the tag only tells the processes apart in /proc.
enum Phase { Fresh, Attaching, LockedAfterAttach, LockedDirectly, FullScreen, CrtFullScreen, PhaseCount };
// The first four are the idle figures' phases; the full-screen ones count for memory only.
constexpr int IdlePhaseCount = FullScreen;
struct PhaseDef {
    const char* name;
    const wchar_t* programTag;
    const wchar_t* floorArguments;
    const char* floorNote;
};
constexpr std::array<PhaseDef, PhaseCount> Phases{{
    {"fresh", L"fresh", L"", "floor: a plain window with the same three 60 ms timers"},
    {"attaching (pointer still)", L"attaching", L"attach",
     "floor: a popup doing the attach tick's reads and four writes every 60 ms"},
    {"locked after attach and F1, console open", L"lockedF1", L"locked 2 0 a",
     "floor: a disabled top-most colour-keyed popup with the program's 2 running timers beside a "
     "trackbar and 18 buttons"},
    {"locked by Ctrl+Shift+F2, console open", L"lockedF2", L"locked 2 0 b", "floor: as above"},
    {"locked, full screen, console open", L"full", L"locked 2 0 full", "floor: the locked popup at full screen"},
    {"locked, full screen, CRT dots (key colour opaque)", L"crt", L"locked 2 0 fullcrt",
     "floor: the locked popup at full screen"},
}};

constexpr POINT RestingPointer{440, 340};  // on the target window, clear of every console

// A point on the rightmost push button of the window, away from the attached overlays on the left.
std::optional<POINT> ButtonPoint(HWND topLevel)
{
    std::optional<RECT> best;
    for (HWND child = FindWindowExW(topLevel, nullptr, L"Button", nullptr); child;
         child = FindWindowExW(topLevel, child, L"Button", nullptr)) {
        if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_PUSHBUTTON) continue;
        RECT rect{};
        GetWindowRect(child, &rect);
        if (!best || rect.right > best->right) best = rect;
    }
    if (!best) return std::nullopt;
    return POINT{(best->left + best->right) / 2, (best->top + best->bottom) / 2};
}

const Process* OwnerAt(POINT point, std::initializer_list<const Process*> candidates)
{
    DWORD owner = 0;
    HWND at = WindowFromPoint(point);
    GetWindowThreadProcessId(at, &owner);
    for (const Process* p : candidates)
        if (p->Id() == owner) return p;
    return nullptr;
}

double CpuShareOver(const Process& process, int seconds)
{
    const double wall0 = Now();
    const double cpu0 = process.CpuSeconds();
    // The measured span itself.
    Sleep(static_cast<DWORD>(seconds) * 1000);
    return 100 * (process.CpuSeconds() - cpu0) / (Now() - wall0);
}

// One repetition's processes: the target, and a program and its floor for every phase.
struct PhaseSet {
    std::unique_ptr<Process> target;
    std::array<std::unique_ptr<Process>, PhaseCount> programs;
    std::array<std::unique_ptr<Process>, PhaseCount> floors;
    std::array<HWND, PhaseCount> overlays{};
    std::array<std::string, PhaseCount> trouble;
    RECT targetRect{};  // where an attach puts the overlay
};

// Starts every process; the CRT phase's program alone sees the key colour opaque, since a dot matrix
// cut into a large keyed window ends Wine's X11 driver.
std::string StartPhases(PhaseSet& set, const std::wstring& program, const std::wstring& floor)
{
    set.target = std::make_unique<Process>(floor, L"target");
    const HWND target = WaitForWindow(set.target->Id(), FloorClass, 30);
    if (!target) return "the target window did not appear";
    GetWindowRect(target, &set.targetRect);
    SetCursorPos(RestingPointer.x, RestingPointer.y);
    for (int p = 0; p < PhaseCount; ++p) {
        SetShaping(p != CrtFullScreen);
        set.programs[p] = std::make_unique<Process>(program, Phases[p].programTag);
        set.overlays[p] = WaitForWindow(set.programs[p]->Id(), OverlayClass, 30);
        SetShaping(true);
        set.floors[p] = std::make_unique<Process>(floor, Phases[p].floorArguments);
        if (!set.overlays[p] || !WaitForWindow(set.floors[p]->Id(), FloorClass, 30)) return "a window did not appear";
    }
    for (int p = 0; p < PhaseCount; ++p) {
        const auto seen = [&] { return set.programs[p]->FindLinuxSide() && set.floors[p]->FindLinuxSide(); };
        if (!PumpUntil(seen, 10)) return "the Wine processes are not visible under Z:\\proc";
    }
    return {};
}

// The commands their hotkeys and the console give, posted as they are.
void ReachPhases(PhaseSet& set)
{
    PostCommand(set.overlays[Attaching], CommandId::SmartAttach);
    PostCommand(set.overlays[LockedAfterAttach], CommandId::SmartAttach);
    if (!WaitForRect(set.overlays[LockedAfterAttach], set.targetRect, 10))
        set.trouble[LockedAfterAttach] = "did not attach";
    PostCommand(set.overlays[LockedAfterAttach], CommandId::LockFromAttach);
    if (!ConfirmLock(set.programs[LockedAfterAttach]->Id())) set.trouble[LockedAfterAttach] = "console did not open";
    for (const Phase p : {LockedDirectly, FullScreen, CrtFullScreen}) {
        const HWND console = LockCurrentWindow(set.programs[p]->Id(), set.overlays[p]);
        if (!console) {
            set.trouble[p] = "console did not open";
            continue;
        }
        if (p == LockedDirectly) continue;
        PostCommand(console, CommandId::FullScreen);
        if (p == CrtFullScreen) PostMode(console, ScanMode::CrtDots);
    }
    if (!WaitForRect(set.overlays[Attaching], set.targetRect, 10)) set.trouble[Attaching] = "overlay did not attach";
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    for (const Phase p : {FullScreen, CrtFullScreen}) {
        RECT client{};
        const auto full = [&] {
            GetClientRect(set.overlays[p], &client);
            return client.right == screen.right && client.bottom == screen.bottom;
        };
        if (!PumpUntil(full, 10)) set.trouble[p] = "did not go full screen";
    }
    // A fixed moment for the start-up and phase changes' own work to end: the idle figures begin after it.
    Sleep(3000);
}

void MeasureIdleCpu(PhaseSet& set, int seconds, std::array<Paired, PhaseCount>& cpu)
{
    const double wall0 = Now();
    std::array<double, PhaseCount> program0{};
    std::array<double, PhaseCount> floor0{};
    for (int p = 0; p < IdlePhaseCount; ++p) {
        program0[p] = set.programs[p]->CpuSeconds();
        floor0[p] = set.floors[p]->CpuSeconds();
    }
    // The measured span itself.
    Sleep(static_cast<DWORD>(seconds) * 1000);
    const double wall = Now() - wall0;
    for (int p = 0; p < IdlePhaseCount; ++p) {
        cpu[p].Add(100 * (set.programs[p]->CpuSeconds() - program0[p]) / wall,
                   100 * (set.floors[p]->CpuSeconds() - floor0[p]) / wall);
    }
}

struct Peaks {
    // The four idle phases' worst, against the minimal window; the full-screen ones' worst against the
    // full-screen floor.
    Paired windowed, full;
    std::vector<double> linuxWindowed, linuxFull;
    std::vector<int> worstWindowed, worstFull;
};

void MeasurePeaks(const PhaseSet& set, Peaks& peaks)
{
    const auto worst = [&](int first, int last, std::vector<double>& linux, std::vector<int>& which) {
        double peak = 0, linuxPeak = 0;
        int at = first;
        for (int p = first; p < last; ++p) {
            const double phasePeak = set.programs[p]->PeakWorkingSetMiB();
            if (phasePeak > peak) at = p;
            peak = std::max(peak, phasePeak);
            linuxPeak = std::max(linuxPeak, set.programs[p]->LinuxPeakWorkingSetMiB());
        }
        linux.push_back(linuxPeak);
        which.push_back(at);
        return peak;
    };
    peaks.windowed.Add(worst(0, IdlePhaseCount, peaks.linuxWindowed, peaks.worstWindowed),
                       set.floors[Fresh]->PeakWorkingSetMiB());
    peaks.full.Add(worst(FullScreen, PhaseCount, peaks.linuxFull, peaks.worstFull),
                   set.floors[FullScreen]->PeakWorkingSetMiB());
}

// The pointer resting on a console button, then on a button of the floor's panel, one after the
// other: only one window can lie under the pointer. The fresh overlay, centred as the consoles are,
// the attaching pair, which would follow the pointer, and the full-screen ones go first.
std::string MeasureHover(PhaseSet& set, int seconds, Paired& hover)
{
    for (int p : {Fresh, Attaching, FullScreen, CrtFullScreen}) {
        set.programs[p].reset();
        set.floors[p].reset();
    }
    const Process* locked[] = {set.programs[LockedAfterAttach].get(), set.programs[LockedDirectly].get()};
    HWND console = FindWindowOf(locked[1]->Id(), ConsoleClass);
    HWND panel = nullptr;
    for (int p : {LockedAfterAttach, LockedDirectly})
        if (!panel) panel = FindWindowOf(set.floors[p]->Id(), L"VornelleBenchFloorPanel");
    const auto onConsole = console ? ButtonPoint(console) : std::nullopt;
    const auto onPanel = panel ? ButtonPoint(panel) : std::nullopt;
    if (!onConsole || !onPanel) return "no console button found";
    // Each rest begins with a fixed second in which the button takes up its hot look.
    SetCursorPos(onConsole->x, onConsole->y);
    Sleep(1000);
    const Process* owner = OwnerAt(*onConsole, {locked[0], locked[1]});
    SetCursorPos(onPanel->x, onPanel->y);
    Sleep(1000);
    const Process* floorOwner =
        OwnerAt(*onPanel, {set.floors[LockedAfterAttach].get(), set.floors[LockedDirectly].get()});
    if (!owner || !floorOwner) {
        SetCursorPos(RestingPointer.x, RestingPointer.y);
        return "no button under the pointer";
    }
    SetCursorPos(onConsole->x, onConsole->y);
    Sleep(1000);
    const double value = CpuShareOver(*owner, seconds);
    SetCursorPos(onPanel->x, onPanel->y);
    Sleep(1000);
    hover.Add(value, CpuShareOver(*floorOwner, seconds));
    SetCursorPos(RestingPointer.x, RestingPointer.y);
    return {};
}

// What the canvas holds at this screen's size, asked of the canvas itself.
double CanvasKiB(int width, int height)
{
    const OwnedWindow window = CreatePlainWindow(0, 0, 1, 1);
    win::DibCanvas canvas;
    if (!window || !canvas.Create(window.get(), width, height)) return 0;
    return static_cast<double>(canvas.ImageBytes()) / 1024;
}

void PrintMemoryRow(const char* item, const Paired& peaks, const std::vector<double>& linux, int worstPhase,
                    double allowance, const std::string& size, const std::string& floorNote)
{
    Row row = RatioRow("Memory", item, size, peaks, 0, "MiB");
    if (peaks.Count() < MinimumRepetitions) return Print(row);
    std::vector<double> excess;
    for (int i = 0; i < peaks.Count(); ++i)
        excess.push_back(peaks.value[static_cast<size_t>(i)] - peaks.floor[static_cast<size_t>(i)]);
    const Spread over = SpreadOf(excess);
    row.value = Format("%.1f MiB", SpreadOf(peaks.value).median);
    row.floor = Format("%.1f MiB", SpreadOf(peaks.floor).median);
    row.median = Format("%+.1f MiB", over.median);
    row.ofMedians = Format("%+.1f MiB", SpreadOf(peaks.value).median - SpreadOf(peaks.floor).median);
    row.min = Format("%+.1f MiB", over.min);
    row.max = Format("%+.1f MiB", over.max);
    row.target = Format("<= floor + %.0f MiB", allowance);
    row.verdict = over.median <= allowance ? "met" : "missed";
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    row.note = floorNote + "; canvas " + Format("%.0f", CanvasKiB(width, height)) +
               " KiB included in the program; worst phase: " + Phases[static_cast<size_t>(worstPhase)].name +
               "; Linux VmHWM of the program " + Format("%.1f MiB", SpreadOf(linux).median);
    Print(row);
}

int Idle(const std::wstring& program, const std::wstring& floor, int seconds, int reps, bool memoryOnly)
{
    std::array<Paired, PhaseCount> cpu;
    Paired hover;
    Peaks peaks;
    std::array<std::string, PhaseCount> trouble;
    std::string hoverTrouble, failure;
    const int hoverSeconds = std::max(seconds / 2, 1);
    for (int rep = 0; rep < reps && failure.empty(); ++rep) {
        PhaseSet set;
        failure = StartPhases(set, program, floor);
        if (!failure.empty()) break;
        ReachPhases(set);
        for (int p = 0; p < PhaseCount; ++p)
            if (!set.trouble[p].empty()) trouble[p] = set.trouble[p];
        if (!memoryOnly) MeasureIdleCpu(set, seconds, cpu);
        MeasurePeaks(set, peaks);
        if (!memoryOnly) hoverTrouble = MeasureHover(set, hoverSeconds, hover);
    }
    const std::string cause = failure.empty() ? "" : failure + "; ";
    if (!memoryOnly) {
        for (int p = 0; p < IdlePhaseCount; ++p) {
            Print(RatioRow("Idle cost", Phases[p].name, std::to_string(seconds) + " s", cpu[p], 1.25, "%",
                           cause + (trouble[p].empty() ? std::string("CPU share of one core; ") + Phases[p].floorNote
                                                       : trouble[p])));
        }
        Print(
            RatioRow("Idle cost", "locked, pointer resting on a console button", std::to_string(hoverSeconds) + " s",
                     hover, 1.25, "%",
                     cause + (hoverTrouble.empty()
                                  ? "measured one after the other; floor: the pointer on a button of the floor's panel"
                                  : hoverTrouble)));
    }
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const double allowance = width * height > 1920 * 1080 ? 12.0 : 8.0;
    const auto worstOf = [](const std::vector<int>& which, int none) { return which.empty() ? none : which.front(); };
    std::string windowedTrouble;
    for (int p = 0; p < IdlePhaseCount; ++p)
        if (!trouble[p].empty()) windowedTrouble += std::string(Phases[p].name) + ": " + trouble[p] + "; ";
    PrintMemoryRow("peak working set, worst windowed phase", peaks.windowed, peaks.linuxWindowed,
                   worstOf(peaks.worstWindowed, Fresh), allowance, size,
                   cause + windowedTrouble + "floor: the minimal window");
    const std::string fullTrouble =
        trouble[FullScreen] + (trouble[CrtFullScreen].empty() ? "" : "; CRT: ") + trouble[CrtFullScreen];
    PrintMemoryRow("peak working set, worst full-screen phase", peaks.full, peaks.linuxFull,
                   worstOf(peaks.worstFull, FullScreen), allowance, size,
                   cause + (fullTrouble.empty() ? "" : fullTrouble + "; ") +
                       "floor: a disabled top-most colour-keyed popup at full screen with a line pattern beside a "
                       "trackbar and 18 buttons");
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace vornelle::bench;
    if (argc < 4) {
        std::printf("usage: process_bench startup|idle|memory PROGRAM FLOOR [...]\n");
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"startup") return Startup(argv[2], argv[3], IntArgument(argc, argv, 4, 9));
    if (command == L"idle")
        return Idle(argv[2], argv[3], IntArgument(argc, argv, 4, 20), IntArgument(argc, argv, 5, 5), false);
    if (command == L"memory") return Idle(argv[2], argv[3], 1, IntArgument(argc, argv, 4, 5), true);
    return 2;
}
