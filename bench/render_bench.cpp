// Every pattern rendered on the real pattern canvas at the screen's size, on a plain window and on a
// layered, colour-keyed one like the overlay, against the floor of one whole-canvas clear and
// present plus the size queries that the render must make, made and timed as one run in the same
// repetition.
#include <windows.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/monitors.h"
#include "core/scan_pattern.h"
#include "stats.h"
#include "win/dib_canvas.h"
#include "win/handles.h"
#include "win/window_adapters.h"
#include "win_support.h"

namespace vornelle::bench {
namespace {

constexpr std::array<const char*, ScanModeCount> ModeNames{
    "HorizontalInterlacedX1",
    "HorizontalInterlacedX2",
    "HorizontalDoubleX1",
    "HorizontalDoubleX2",
    "VerticalInterlacedX1",
    "VerticalInterlacedX2",
    "VerticalDoubleX1",
    "VerticalDoubleX2",
    "GridX1",
    "GridX2",
    "BrightnessVeil",
    "CrtDots",
};

// Watches one dotted row of the screen from another thread and counts how often the matrix was
// seen further to the right than before: the presents that the display really showed.
class ProgressWatcher {
public:
    ProgressWatcher(int width, int row) : width_(width), row_(row) {}

    void Start()
    {
        stop_ = false;
        steps_ = 0;
        thread_ = std::thread([this] { Run(); });
    }
    int Stop()
    {
        stop_ = true;
        thread_.join();
        return steps_;
    }

private:
    void Run()
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        int furthest = -1;
        while (!stop_) {
            BitBlt(memory, 0, 0, width_, 1, screen, 0, row_, SRCCOPY);
            GdiFlush();
            int right = -1;
            for (int x = width_ - 1; x >= 0; --x)
                if ((pixels[x] & 0xFFFFFF) == 0) {
                    right = x;
                    break;
                }
            if (right > furthest) {
                furthest = right;
                ++steps_;
            }
            Sleep(2);
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }

    int width_;
    int row_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> steps_{0};
};

// A surface that draws nothing: the renderer on it makes only its size queries.
class NoSurface final : public PatternSurface {
public:
    NoSurface(int width, int height) : width_(width), height_(height) {}
    void SetPenStyle(PenStyle) override {}
    void SetPenWidth(int) override {}
    void ClearRect(int, int, int, int) override {}
    void DrawLine(int, int, int, int) override {}
    void DrawPoint(int, int, Colour) override {}
    void FinishDrawing() override {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }

private:
    int width_;
    int height_;
};

// The screen size as the program reads it (the overlay's monitor), counted.
class CountedScreen final : public ScreenMetrics {
public:
    explicit CountedScreen(const ScreenMetrics& screen) : screen_(screen) {}
    int ScreenWidth() const override
    {
        ++count;
        return screen_.ScreenWidth();
    }
    int ScreenHeight() const override
    {
        ++count;
        return screen_.ScreenHeight();
    }
    mutable int count = 0;

private:
    const ScreenMetrics& screen_;
};

// The render's own size queries, made by the renderer itself in its order on a surface that draws
// nothing, timed as one run: after an idle moment Wine answers the first thousand or so queries
// faster than the ones after, so short batches would price a long render's queries too low.
double RequiredQueriesSeconds(ScanMode mode, const ScreenMetrics& real, int width, int height, int& count)
{
    NoSurface nothing(width, height);
    CountedScreen screen(real);
    const double start = Now();
    RenderScanPattern(mode, nothing, screen);
    const double seconds = Now() - start;
    count = screen.count;
    return seconds;
}

// The cost of one query in a short batch after an idle moment, median of a few: for the note.
double BatchQuerySeconds()
{
    std::vector<double> each;
    for (int batch = 0; batch < 5; ++batch) {
        const double start = Now();
        volatile int sink = 0;
        for (int i = 0; i < 40; ++i)
            sink = sink + GetSystemMetrics(i % 2 ? SM_CXSCREEN : SM_CYSCREEN);
        each.push_back((Now() - start) / 40);
    }
    return SpreadOf(each).median;
}

// Line patterns only: a dot matrix or a one-pixel grid cut into a large colour-keyed window kills
// Wine's X11 driver.
bool SafeOnKeyedWindow(ScanMode mode)
{
    const ScanLayout layout = PatternOf(mode).layout;
    return layout == ScanLayout::Rows || layout == ScanLayout::Columns;
}

// One whole-image copy to the window and one column, from the canvas's 1-bit image (through its
// 32-bit strip) and from a plain 32-bit image: what the smaller image costs per present.
void PresentCosts(HWND window, int width, int height, const std::string& size, int reps)
{
    win::DibCanvas canvas;
    if (!canvas.Create(window, width, height)) return;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    win::UniqueBitmap full(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    win::UniqueDc fullDc(CreateCompatibleDC(nullptr));
    if (!full || !fullDc) return;
    win::SelectScope select(fullDc.get(), full.get());
    win::WindowDc dc(window);
    for (const bool column : {false, true}) {
        const int copies = column ? 200 : 5;
        Paired runs;
        for (int rep = 0; rep < reps; ++rep) {
            double start = Now();
            for (int c = 0; c < copies; ++c) {
                const RECT area = column ? RECT{2 + 2 * c, 0, 3 + 2 * c, height} : RECT{0, 0, width, height};
                canvas.PaintTo(dc.get(), area);
            }
            GdiFlush();
            const double eight = (Now() - start) / copies;
            start = Now();
            for (int c = 0; c < copies; ++c) {
                if (column) {
                    BitBlt(dc.get(), 2 + 2 * c, 0, 1, height, fullDc.get(), 2 + 2 * c, 0, SRCCOPY);
                } else {
                    BitBlt(dc.get(), 0, 0, width, height, fullDc.get(), 0, 0, SRCCOPY);
                }
            }
            GdiFlush();
            runs.Add(eight * 1000, (Now() - start) / copies * 1000);
            Settle(20);
        }
        Print(Row{"Canvas present", column ? "one column" : "whole image", size,
                  Format("%.3f ms", SpreadOf(runs.value).median), Format("%.3f ms", SpreadOf(runs.floor).median),
                  Format("%.2f", runs.Ratio().median), Format("%.2f", runs.Ratio().min),
                  Format("%.2f", runs.Ratio().max), "measured only", "-",
                  "1-bit image of " + Format("%.0f KiB", static_cast<double>(canvas.ImageBytes()) / 1024) +
                      " against the same copy from a 32-bit image of " +
                      Format("%.1f MiB", 4.0 * width * height / 1048576)});
    }
}

void RenderAll(HWND window, bool keyed, const std::string& size, int width, int height, int reps)
{
    // The program's own screen: the monitor holding the window, asked for at every line.
    const win::Win32MonitorQueries monitors(window);
    const OverlayScreen screen(monitors);
    win::DibCanvas canvas;
    if (!canvas.Create(window, width, height)) {
        std::printf("ERROR|render|no canvas at %s\n", size.c_str());
        return;
    }
    for (int index = 0; index < ScanModeCount; ++index) {
        const auto mode = static_cast<ScanMode>(index);
        if (keyed && !SafeOnKeyedWindow(mode)) continue;
        const bool dots = mode == ScanMode::CrtDots;
        Paired runs;
        std::vector<double> presents;
        std::vector<double> shown;
        std::vector<double> queryShare;
        std::vector<double> queryEach;
        std::vector<double> batchEach;
        int queries = 0;
        RenderScanPattern(mode, canvas, screen);  // warm-up
        Settle();
        for (int rep = 0; rep < reps; ++rep) {
            batchEach.push_back(BatchQuerySeconds());
            double start = Now();
            canvas.ClearRect(0, 0, width, height);
            canvas.FinishDrawing();
            const double clear = Now() - start;
            Settle();
            const double querying = RequiredQueriesSeconds(mode, screen, width, height, queries);
            Settle();
            ProgressWatcher watcher(width, 2);
            if (dots) watcher.Start();
            const auto before = canvas.PresentCount();
            start = Now();
            RenderScanPattern(mode, canvas, screen);
            const double value = Now() - start;
            presents.push_back(static_cast<double>(canvas.PresentCount() - before));
            Settle();
            if (dots) shown.push_back(watcher.Stop());
            const double floor = clear + querying;
            runs.Add(value * 1000, floor * 1000);
            queryShare.push_back(100 * querying / floor);
            queryEach.push_back(querying / queries * 1e6);
            Settle();
        }
        std::string note = "presents " + Format("%.0f", SpreadOf(presents).median) + ", " + std::to_string(queries) +
                           " size queries in one run (" + Format("%.0f", SpreadOf(queryShare).median) +
                           " % of the floor, " + Format("%.0f", SpreadOf(queryEach).median) + " µs each; " +
                           Format("%.0f", SpreadOf(batchEach).median * 1e6) + " µs in short batches)";
        if (dots) {
            note += "; the display showed " + Format("%.0f", SpreadOf(shown).min) + "-" +
                    Format("%.0f", SpreadOf(shown).max) + " steps of the build-up";
        }
        const std::string section = std::string(dots ? "CRT dots" : "Pattern render") + (keyed ? ", keyed window" : "");
        Print(RatioRow(section, ModeNames[index], size, runs, dots ? 2.0 : 1.5, "ms", note));
    }
}

int Run(int reps)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    HWND plain = CreatePlainWindow(0, 0, width, height);
    if (!plain) {
        std::printf("ERROR|render|no window at %s\n", size.c_str());
        return 1;
    }
    PresentCosts(plain, width, height, size, reps);
    RenderAll(plain, false, size, width, height, reps);
    DestroyWindow(plain);
    Settle(200);
    // The overlay as the user has it in full screen: layered, colour-keyed, alpha 190, top-most.
    HWND keyed = CreatePlainWindow(0, 0, width, height, WS_EX_LAYERED | WS_EX_TOPMOST);
    if (!keyed) return 1;
    SetLayeredWindowAttributes(keyed, ColorKey, 190, LWA_COLORKEY | LWA_ALPHA);
    RenderAll(keyed, true, size, width, height, reps);
    DestroyWindow(keyed);
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    return vornelle::bench::Run(vornelle::bench::IntArgument(argc, argv, 1, 7));
}
