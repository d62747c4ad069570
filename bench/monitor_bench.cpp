// What one screen query costs: the primary screen's size from the system metrics, against the overlay's monitor
// (the window's rectangle, the monitor list and the choice between them), which the renderer now asks once per
// line. Each kind is timed over one long run of calls, as a render makes them.
// Usage: monitor_bench [runs]; prints one line per kind: the median, lowest and highest microseconds a call.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/monitors.h"
#include "win/window_adapters.h"
#include "win_support.h"

namespace {

using vornelle::bench::Now;
using vornelle::bench::Settle;

constexpr int CallsPerRun = 2000;

template <typename Query>
double MicrosecondsPerCall(Query&& query)
{
    volatile int sink = 0;
    const double start = Now();
    for (int i = 0; i < CallsPerRun; ++i)
        sink = sink + query();
    return (Now() - start) / CallsPerRun * 1e6;
}

void Report(const char* kind, std::vector<double> each)
{
    std::sort(each.begin(), each.end());
    std::printf("%-40s median %7.2f us  min %7.2f us  max %7.2f us\n", kind, each[each.size() / 2], each.front(),
                each.back());
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int runs = vornelle::bench::IntArgument(argc, argv, 1, 15);
    const vornelle::bench::OwnedWindow owned = vornelle::bench::CreatePlainWindow(100, 100, 640, 480);
    const HWND window = owned.get();
    if (!window) {
        std::printf("ERROR|monitor|no window\n");
        return 1;
    }
    const vornelle::win::Win32ScreenMetrics primary;
    const vornelle::win::Win32MonitorQueries queries(window);
    const vornelle::OverlayScreen overlay(queries);
    std::printf("monitors %d, overlay's monitor %dx%d\n", GetSystemMetrics(SM_CMONITORS), overlay.ScreenWidth(),
                overlay.ScreenHeight());
    std::vector<double> metrics;
    std::vector<double> monitor;
    for (int run = 0; run < runs; ++run) {
        Settle();
        metrics.push_back(MicrosecondsPerCall([&] { return primary.ScreenWidth(); }));
        Settle();
        monitor.push_back(MicrosecondsPerCall([&] { return overlay.ScreenWidth(); }));
    }
    Report("screen size (GetSystemMetrics)", metrics);
    Report("overlay's monitor (window, monitors, choice)", monitor);
    return 0;
}
