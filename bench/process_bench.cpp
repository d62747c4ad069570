// Figures of the running program against a minimal window program under the same Wine:
//   process_bench startup PROGRAM FLOOR [reps]         time until the first window is visible
//   process_bench idle PROGRAM FLOOR [seconds] [reps]  CPU share per phase and peak working set
// The program and its floor run side by side, so both see the same moments of a shared machine.
#include <windows.h>
#include <psapi.h>

#include <array>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "stats.h"
#include "win_support.h"

namespace vornelle::bench {
namespace {

constexpr wchar_t OverlayClass[] = L"VornelleOverlay";
constexpr wchar_t ConsoleClass[] = L"VornelleConsole";
constexpr wchar_t FloorClass[] = L"VornelleBenchFloor";
constexpr wchar_t MessageBoxClass[] = L"#32770";

// Wine answers GetProcessTimes for another process with zeros, so CPU time comes from the Linux
// side of the Wine process, which the Z: drive shows.
std::string ReadWholeFile(const std::wstring& path)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

std::vector<std::wstring> NumericEntries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (entry.cFileName[0] >= L'0' && entry.cFileName[0] <= L'9') names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// The Linux process whose arguments are exactly the program's path and the given arguments.
std::wstring LinuxProcessFolder(const std::wstring& path, const std::wstring& arguments)
{
    std::string want = Narrow(path);
    if (!arguments.empty()) {
        want.push_back('\0');
        want += Narrow(arguments);
    }
    for (const auto& pid : NumericEntries(L"Z:\\proc")) {
        const std::wstring folder = L"Z:\\proc\\" + pid;
        // Wine rewrites the arguments in place and pads them with NULs.
        std::string line = ReadWholeFile(folder + L"\\cmdline");
        line.erase(line.find_last_not_of('\0') + 1);
        if (line == want) return folder;
    }
    return {};
}

// Run time of every thread in nanoseconds (schedstat), in seconds.
double LinuxCpuSeconds(const std::wstring& folder)
{
    double total = 0;
    for (const auto& task : NumericEntries(folder + L"\\task")) {
        total += std::strtod(ReadWholeFile(folder + L"\\task\\" + task + L"\\schedstat").c_str(), nullptr) / 1e9;
    }
    return total;
}

double LinuxPeakMiB(const std::wstring& folder)
{
    const std::string status = ReadWholeFile(folder + L"\\status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::strtod(status.c_str() + at + 6, nullptr) / 1024.0;
}

class Process {
public:
    Process(const std::wstring& path, const std::wstring& arguments) : path_(path), arguments_(arguments)
    {
        std::wstring commandLine = L"\"" + path + L"\" " + arguments;
        std::wstring folder = path.substr(0, path.find_last_of(L"\\/"));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &info_)) {
            info_ = {};
        }
    }
    ~Process()
    {
        if (!info_.hProcess) return;
        TerminateProcess(info_.hProcess, 0);
        WaitForSingleObject(info_.hProcess, 5000);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Id() const { return info_.dwProcessId; }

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
        if (!GetProcessMemoryInfo(info_.hProcess, &counters, sizeof(counters))) return 0;
        return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
    }

private:
    std::wstring path_;
    std::wstring arguments_;
    std::wstring linux_;
    PROCESS_INFORMATION info_{};
};

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    if (owner != search.processId || std::wcscmp(name, search.className) != 0 || !IsWindowVisible(window)) return TRUE;
    search.found = window;
    return FALSE;
}

// A visible top-level window of the process with that class.
HWND FindWindowOf(DWORD processId, const wchar_t* className)
{
    WindowSearch search{processId, className, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(DWORD processId, const wchar_t* className, double timeout)
{
    const double until = Now() + timeout;
    while (Now() < until) {
        if (HWND window = FindWindowOf(processId, className)) return window;
        Sleep(1);
    }
    return nullptr;
}

void SendKeys(HWND window, std::initializer_list<WORD> keys)
{
    SetForegroundWindow(window);
    Sleep(100);
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *--it;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

int Startup(const std::wstring& program, const std::wstring& floor, int reps)
{
    auto timeToWindow = [](const std::wstring& path, const wchar_t* className) -> std::optional<double> {
        const double start = Now();
        Process process(path, L"");
        if (!process.Started() || !WaitForWindow(process.Id(), className, 30)) return std::nullopt;
        return Now() - start;
    };
    timeToWindow(floor, FloorClass);  // warm-up: the server and the file cache
    timeToWindow(program, OverlayClass);
    Paired runs;
    for (int rep = 0; rep < reps; ++rep) {
        const auto f = timeToWindow(floor, FloorClass);
        const auto v = timeToWindow(program, OverlayClass);
        if (!f || !v) {
            std::printf("ERROR|startup|a window did not appear\n");
            return 1;
        }
        runs.Add(*v * 1000, *f * 1000);
        Sleep(200);
    }
    Print(RatioRow("Start-up", "until the overlay is visible", "", runs, 1.5, "ms"));
    return 0;
}

enum class Phase { Fresh, Attaching, Locked };
constexpr std::array<const char*, 3> PhaseNames{"fresh", "attaching (pointer still)", "locked, console open"};

// Brings the program into the phase; the text says what could not be reached.
std::string EnterPhase(Phase phase, const Process& program, HWND overlay)
{
    if (phase == Phase::Fresh) return {};
    if (phase == Phase::Attaching) {
        SendKeys(overlay, {VK_CONTROL, VK_SHIFT, VK_F1});
        Sleep(1000);
        RECT rect{};
        GetWindowRect(overlay, &rect);
        return rect.left == 40 && rect.top == 40 ? std::string() : "overlay did not attach";
    }
    SendKeys(overlay, {VK_CONTROL, VK_SHIFT, VK_F2});
    HWND box = WaitForWindow(program.Id(), MessageBoxClass, 10);
    if (!box) return "no lock confirmation";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return WaitForWindow(program.Id(), ConsoleClass, 10) ? std::string() : "console did not open";
}

int Idle(const std::wstring& program, const std::wstring& floor, int seconds, int reps)
{
    std::array<Paired, 3> cpu;
    Paired memory;
    std::vector<double> linuxPeak;
    std::array<std::string, 3> trouble;
    const double canvasMiB = 4.0 * GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN) / (1024.0 * 1024.0);
    for (int rep = 0; rep < reps; ++rep) {
        for (int p = 0; p < 3; ++p) {
            const auto phase = static_cast<Phase>(p);
            std::optional<Process> target;
            if (phase == Phase::Attaching) {
                target.emplace(floor, L"target");
                WaitForWindow(target->Id(), FloorClass, 30);
                SetCursorPos(440, 340);
            }
            Process floorProcess(floor, L"");
            Process programProcess(program, L"");
            HWND overlay = WaitForWindow(programProcess.Id(), OverlayClass, 30);
            if (!WaitForWindow(floorProcess.Id(), FloorClass, 30) || !overlay) {
                std::printf("ERROR|idle|a window did not appear\n");
                return 1;
            }
            if (!programProcess.FindLinuxSide() || !floorProcess.FindLinuxSide()) {
                std::printf("ERROR|idle|the Wine processes are not visible under Z:\\proc\n");
                return 1;
            }
            Sleep(1000);
            const std::string problem = EnterPhase(phase, programProcess, overlay);
            if (!problem.empty()) trouble[p] = problem;
            Sleep(3000);
            const double wall0 = Now();
            const double program0 = programProcess.CpuSeconds();
            const double floor0 = floorProcess.CpuSeconds();
            Sleep(static_cast<DWORD>(seconds) * 1000);
            const double wall = Now() - wall0;
            cpu[p].Add(100 * (programProcess.CpuSeconds() - program0) / wall,
                       100 * (floorProcess.CpuSeconds() - floor0) / wall);
            memory.Add(programProcess.PeakWorkingSetMiB(), floorProcess.PeakWorkingSetMiB() + canvasMiB);
            linuxPeak.push_back(programProcess.LinuxPeakWorkingSetMiB());
        }
    }
    for (int p = 0; p < 3; ++p) {
        Print(RatioRow("Idle cost", PhaseNames[p], std::to_string(seconds) + " s", cpu[p], 1.25, "%",
                       trouble[p].empty() ? "CPU share of one core" : trouble[p]));
    }
    std::vector<double> excess;
    for (size_t i = 0; i < memory.value.size(); ++i)
        excess.push_back(memory.value[i] - memory.floor[i]);
    const Spread over = SpreadOf(excess);
    Print(Row{"Memory", "peak working set", "", Format("%.1f MiB", SpreadOf(memory.value).median),
              Format("%.1f MiB", SpreadOf(memory.floor).median), Format("%+.1f MiB", over.median),
              Format("%+.1f MiB", over.min), Format("%+.1f MiB", over.max), "<= floor + canvas + 8 MiB",
              over.median <= 8.0 ? "met" : "missed",
              "floor = floor program + " + Format("%.1f MiB", canvasMiB) + " canvas; Linux VmHWM of the program " +
                  Format("%.1f MiB", SpreadOf(linuxPeak).median)});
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
        return Idle(argv[2], argv[3], IntArgument(argc, argv, 4, 30), IntArgument(argc, argv, 5, 3));
    return 2;
}
