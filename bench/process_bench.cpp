// Figures of the running program against a minimal window program under the same Wine:
//   process_bench startup PROGRAM FLOOR [reps]         time until the first window is visible
//   process_bench idle PROGRAM FLOOR [seconds] [reps]  CPU share per phase and peak working set
//   process_bench memory PROGRAM FLOOR [reps]          peak working set only
// The program and its floor run side by side, so both see the same moments of a shared machine.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "stats.h"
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

int Startup(const std::wstring& program, const std::wstring& floor, int reps)
{
    auto timeToWindow = [](const std::wstring& path, const std::wstring& arguments,
                           const wchar_t* className) -> std::optional<double> {
        const double start = Now();
        Process process(path, arguments);
        if (!process.Started() || !WaitForWindow(process.Id(), className, 30)) return std::nullopt;
        return Now() - start;
    };
    timeToWindow(floor, L"layered", FloorClass);  // warm-up: the server and the file cache
    timeToWindow(program, L"", OverlayClass);
    Paired runs;
    for (int rep = 0; rep < reps; ++rep) {
        const auto f = timeToWindow(floor, L"layered", FloorClass);
        const auto v = timeToWindow(program, L"", OverlayClass);
        if (!f || !v) {
            std::printf("ERROR|startup|a window did not appear\n");
            return 1;
        }
        runs.Add(*v * 1000, *f * 1000);
        Sleep(200);
    }
    Print(RatioRow("Start-up", "until the overlay is visible", "", runs, 1.25, "ms",
                   "floor: a top-most colour-keyed layered window with three timers"));
    return 0;
}

// The phases run side by side, one program and one floor each, so all see the same moments of the
// machine. The program ignores its command line; the tag only tells the processes apart in /proc.
enum Phase { Fresh, Attaching, LockedAfterAttach, LockedDirectly, PhaseCount };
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
}};

constexpr POINT RestingPointer{440, 340};  // on the target window, clear of every console

int CommandOf(CommandId command)
{
    return Id(command);
}

void PostCommand(HWND window, CommandId command)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(CommandOf(command), 0), 0);
}

// Closes the lock's confirmation and waits for the console.
HWND ConfirmLock(const Process& program)
{
    HWND box = WaitForWindow(program.Id(), MessageBoxClass, 10);
    if (!box) return nullptr;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return WaitForWindow(program.Id(), ConsoleClass, 10);
}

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
    Sleep(static_cast<DWORD>(seconds) * 1000);
    return 100 * (process.CpuSeconds() - cpu0) / (Now() - wall0);
}

int Idle(const std::wstring& program, const std::wstring& floor, int seconds, int reps, bool memoryOnly)
{
    std::array<Paired, PhaseCount> cpu;
    Paired hover;
    std::vector<double> worst;
    std::vector<double> minimal;
    std::vector<double> linuxPeak;
    std::vector<int> worstPhase(static_cast<size_t>(reps), 0);
    std::array<std::string, PhaseCount> trouble;
    std::string hoverTrouble;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const std::string size = std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
    for (int rep = 0; rep < reps; ++rep) {
        Process target(floor, L"target");
        WaitForWindow(target.Id(), FloorClass, 30);
        SetCursorPos(RestingPointer.x, RestingPointer.y);
        std::array<std::unique_ptr<Process>, PhaseCount> programs;
        std::array<std::unique_ptr<Process>, PhaseCount> floors;
        std::array<HWND, PhaseCount> overlays{};
        for (int p = 0; p < PhaseCount; ++p) {
            programs[p] = std::make_unique<Process>(program, Phases[p].programTag);
            floors[p] = std::make_unique<Process>(floor, Phases[p].floorArguments);
            overlays[p] = WaitForWindow(programs[p]->Id(), OverlayClass, 30);
            if (!overlays[p] || !WaitForWindow(floors[p]->Id(), FloorClass, 30)) {
                std::printf("ERROR|idle|a window did not appear\n");
                return 1;
            }
        }
        Sleep(1000);
        for (int p = 0; p < PhaseCount; ++p) {
            if (!programs[p]->FindLinuxSide() || !floors[p]->FindLinuxSide()) {
                std::printf("ERROR|idle|the Wine processes are not visible under Z:\\proc\n");
                return 1;
            }
        }
        PostCommand(overlays[Attaching], CommandId::SmartAttach);
        PostCommand(overlays[LockedAfterAttach], CommandId::SmartAttach);
        Sleep(600);
        PostCommand(overlays[LockedAfterAttach], CommandId::LockFromAttach);
        if (!ConfirmLock(*programs[LockedAfterAttach])) trouble[LockedAfterAttach] = "console did not open";
        PostCommand(overlays[LockedDirectly], CommandId::LockCurrentWindow);
        if (!ConfirmLock(*programs[LockedDirectly])) trouble[LockedDirectly] = "console did not open";
        RECT attached{};
        GetWindowRect(overlays[Attaching], &attached);
        if (attached.left != 40 || attached.top != 40) trouble[Attaching] = "overlay did not attach";
        Sleep(3000);

        if (!memoryOnly) {
            const double wall0 = Now();
            std::array<double, PhaseCount> program0{};
            std::array<double, PhaseCount> floor0{};
            for (int p = 0; p < PhaseCount; ++p) {
                program0[p] = programs[p]->CpuSeconds();
                floor0[p] = floors[p]->CpuSeconds();
            }
            Sleep(static_cast<DWORD>(seconds) * 1000);
            const double wall = Now() - wall0;
            for (int p = 0; p < PhaseCount; ++p) {
                cpu[p].Add(100 * (programs[p]->CpuSeconds() - program0[p]) / wall,
                           100 * (floors[p]->CpuSeconds() - floor0[p]) / wall);
            }
        }
        double peak = 0;
        double linux = 0;
        for (int p = 0; p < PhaseCount; ++p) {
            const double phasePeak = programs[p]->PeakWorkingSetMiB();
            if (phasePeak > peak) worstPhase[rep] = p;
            peak = std::max(peak, phasePeak);
            linux = std::max(linux, programs[p]->LinuxPeakWorkingSetMiB());
        }
        worst.push_back(peak);
        linuxPeak.push_back(linux);
        minimal.push_back(floors[Fresh]->PeakWorkingSetMiB());
        if (!memoryOnly) {
            // The pointer resting on a console button, then on a button of the floor's panel,
            // one after the other: only one window can lie under the pointer. The fresh overlay,
            // centred as the consoles are, and the attaching pair, which would follow the pointer,
            // go first.
            for (int p : {Fresh, Attaching}) {
                programs[p].reset();
                floors[p].reset();
            }
            const Process* locked[] = {programs[LockedAfterAttach].get(), programs[LockedDirectly].get()};
            HWND console = FindWindowOf(locked[1]->Id(), ConsoleClass);
            HWND panel = nullptr;
            for (int p : {LockedAfterAttach, LockedDirectly})
                if (!panel) panel = FindWindowOf(floors[p]->Id(), L"VornelleBenchFloorPanel");
            const auto onConsole = console ? ButtonPoint(console) : std::nullopt;
            const auto onPanel = panel ? ButtonPoint(panel) : std::nullopt;
            if (onConsole && onPanel) {
                SetCursorPos(onConsole->x, onConsole->y);
                Sleep(1000);
                const Process* owner = OwnerAt(*onConsole, {locked[0], locked[1]});
                SetCursorPos(onPanel->x, onPanel->y);
                Sleep(1000);
                const Process* floorOwner =
                    OwnerAt(*onPanel, {floors[LockedAfterAttach].get(), floors[LockedDirectly].get()});
                if (owner && floorOwner) {
                    SetCursorPos(onConsole->x, onConsole->y);
                    Sleep(1000);
                    const double value = CpuShareOver(*owner, std::max(seconds / 2, 1));
                    SetCursorPos(onPanel->x, onPanel->y);
                    Sleep(1000);
                    hover.Add(value, CpuShareOver(*floorOwner, std::max(seconds / 2, 1)));
                } else {
                    hoverTrouble = "no button under the pointer";
                }
                SetCursorPos(RestingPointer.x, RestingPointer.y);
            } else {
                hoverTrouble = "no console button found";
            }
        }
    }
    if (!memoryOnly) {
        for (int p = 0; p < PhaseCount; ++p) {
            Print(RatioRow(
                "Idle cost", Phases[p].name, std::to_string(seconds) + " s", cpu[p], 1.25, "%",
                trouble[p].empty() ? std::string("CPU share of one core; ") + Phases[p].floorNote : trouble[p]));
        }
        Print(RatioRow("Idle cost", "locked, pointer resting on a console button",
                       std::to_string(std::max(seconds / 2, 1)) + " s", hover, 1.25, "%",
                       hoverTrouble.empty()
                           ? "measured one after the other; floor: the pointer on a button of the floor's panel"
                           : hoverTrouble));
    }
    std::vector<double> excess;
    for (size_t i = 0; i < worst.size(); ++i)
        excess.push_back(worst[i] - minimal[i]);
    const Spread over = SpreadOf(excess);
    const double allowance = screenWidth * screenHeight > 1920 * 1080 ? 12.0 : 8.0;
    // One bit a pixel, each row padded to four bytes.
    const int canvasKiB = (screenWidth + 31) / 32 * 4 * screenHeight / 1024;
    Print(Row{"Memory", "peak working set, worst phase", size, Format("%.1f MiB", SpreadOf(worst).median),
              Format("%.1f MiB", SpreadOf(minimal).median), Format("%+.1f MiB", over.median),
              Format("%+.1f MiB", over.min), Format("%+.1f MiB", over.max), Format("<= floor + %.0f MiB", allowance),
              over.median <= allowance ? "met" : "missed",
              "floor: the minimal window; canvas " + std::to_string(canvasKiB) +
                  " KiB included in the program; worst phase: " + Phases[worstPhase[0]].name +
                  "; Linux VmHWM of the program " + Format("%.1f MiB", SpreadOf(linuxPeak).median)});
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace vornelle::bench;
    if (argc < 4) {
        std::printf("usage: process_bench startup|idle PROGRAM FLOOR [...]\n");
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"startup") return Startup(argv[2], argv[3], IntArgument(argc, argv, 4, 9));
    if (command == L"idle")
        return Idle(argv[2], argv[3], IntArgument(argc, argv, 4, 20), IntArgument(argc, argv, 5, 5), false);
    if (command == L"memory") return Idle(argv[2], argv[3], 1, IntArgument(argc, argv, 4, 3), true);
    return 2;
}
