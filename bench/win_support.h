// What the window-layer benchmarks share: a clock, message pumping, plain windows.
#pragma once

#include <windows.h>

#include <string>

#include "support/process_windows.h"

namespace vornelle::bench {

// Seconds on the performance counter.
double Now();

// Handles everything waiting, then lets the thread sit idle for a moment, which is when Wine hands
// window drawing to the display.
void Settle(DWORD idleMs = 60);

// A visible top-level popup that draws nothing itself: neither layered nor colour-keyed.
HWND CreatePlainWindow(int left, int top, int width, int height, DWORD extendedStyle = 0);

// Positive integer from argv[index], or fallback.
int IntArgument(int argc, wchar_t** argv, int index, int fallback);

std::string Narrow(const std::wstring& text);

// A program started in its own folder, ended when this goes.
class ChildProcess {
public:
    ChildProcess(const std::wstring& path, const std::wstring& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_{};
};

// Wine answers GetProcessTimes for another process with zeros, so CPU time and memory come from the Linux
// side of the Wine process, which the Z: drive shows.
// The Linux process whose arguments are exactly the program's path and the given arguments; empty when none.
std::wstring LinuxProcessFolder(const std::wstring& path, const std::wstring& arguments);
// Run time of every thread of that process, in seconds.
double LinuxCpuSeconds(const std::wstring& folder);
// Its peak resident memory, in MiB.
double LinuxPeakMiB(const std::wstring& folder);

using support::FindWindowOf;
HWND WaitForWindow(DWORD processId, const wchar_t* className, double seconds);

// The window classes the benchmarks wait for in another process.
inline constexpr wchar_t OverlayClass[] = L"VornelleOverlay";
inline constexpr wchar_t ConsoleClass[] = L"VornelleConsole";
inline constexpr wchar_t FloorClass[] = L"VornelleBenchFloor";
inline constexpr wchar_t MessageBoxClass[] = L"#32770";

}  // namespace vornelle::bench
