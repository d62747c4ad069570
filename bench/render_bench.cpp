// Every pattern rendered on the real pattern canvas at the screen's size, on a plain window and on a
// layered, colour-keyed one like the overlay, each timed until the finished pattern stands on the
// screen. The floor presents the finished pattern once, in one copy of the canvas's image, after the
// size queries that the render must make, timed to the same point on the screen in the same
// repetition. Beside each render on the real screen, the same render on a screen that answers from
// memory, against the same floor without the queries: the program's own drawing and presents.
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

// A render that has not reached the screen by then has failed.
constexpr double ScreenTimeout = 30.0;
// Both halves of a repetition start after the same idle moment of the thread, in which Wine hands
// what is still waiting to the display: the measurement's defined starting point.
constexpr DWORD IdleMomentMs = 60;

// Watches one dotted row of the screen from another thread and counts how often the matrix was
// seen further to the right than before: the presents that the display really showed.
class ProgressWatcher {
public:
    ProgressWatcher(int width, int row) : width_(width), row_(row) {}
    ~ProgressWatcher()
    {
        if (thread_.joinable()) Stop();
    }
    ProgressWatcher(const ProgressWatcher&) = delete;
    ProgressWatcher& operator=(const ProgressWatcher&) = delete;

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
        ScreenReader row(RECT{0, row_, width_, row_ + 1});
        if (!row.Usable()) return;
        int furthest = -1;
        while (!stop_) {
            const std::vector<DWORD> pixels = row.Read();
            int right = -1;
            for (int x = width_ - 1; x >= 0; --x)
                if (pixels[static_cast<size_t>(x)] == 0) {
                    right = x;
                    break;
                }
            if (right > furthest) {
                furthest = right;
                ++steps_;
            }
            // A sampling period of the watcher, not a wait for something to settle.
            Sleep(2);
        }
    }

    int width_;
    int row_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> steps_{0};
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

// A screen that answers from memory: what the program's render costs where a query is free.
class MemoryScreen final : public ScreenMetrics {
public:
    MemoryScreen(int width, int height) : width_(width), height_(height) {}
    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }

private:
    int width_;
    int height_;
};

// Line patterns only: a dot matrix or a one-pixel grid cut into a large colour-keyed window kills
// Wine's X11 driver.
bool SafeOnKeyedWindow(ScanMode mode)
{
    const ScanLayout layout = PatternOf(mode).layout;
    return layout == ScanLayout::Rows || layout == ScanLayout::Columns;
}

// The screen's four edges, four pixels deep, where the window lies at the origin (the bottom one a
// row up: the backdrop leaves the screen's last row to the desktop): every row
// pattern's rows cross the left and right edges, every column pattern's columns the top and bottom,
// and the canvas presents the last lines it draws last, so the edges show when the whole pattern has
// reached the screen.
class Edges {
public:
    Edges(int width, int height)
        : areas_{RECT{0, 0, width, Depth}, RECT{0, height - 1 - Depth, width, height - 1},
                 RECT{0, 0, Depth, height - 1}, RECT{width - Depth, 0, width, height - 1}},
          readers_{ScreenReader(areas_[0]), ScreenReader(areas_[1]), ScreenReader(areas_[2]), ScreenReader(areas_[3])}
    {
    }
    bool Usable() const
    {
        for (const ScreenReader& reader : readers_)
            if (!reader.Usable()) return false;
        return true;
    }
    // Dark or not, pixel by pixel, as the screen shows it.
    std::vector<bool> Read()
    {
        std::vector<bool> dark;
        for (ScreenReader& reader : readers_)
            for (const DWORD pixel : reader.Read())
                dark.push_back(Dark(pixel));
        return dark;
    }
    // The same pixels as the canvas's image holds them.
    std::vector<bool> Expected(const win::DibCanvas& canvas) const
    {
        std::vector<bool> dark;
        for (const RECT& area : areas_)
            for (LONG y = area.top; y < area.bottom; ++y)
                for (LONG x = area.left; x < area.right; ++x)
                    dark.push_back(canvas.PixelAt(x, y) != ColorKey);
        return dark;
    }

private:
    static constexpr int Depth = 4;
    std::array<RECT, 4> areas_;
    std::array<ScreenReader, 4> readers_;
};

struct Target {
    HWND window;
    bool keyed;
    int width;
    int height;
    std::string size;
};

// One mode's setting: the canvas the render draws on, a second one holding the finished pattern for
// the floor's single copy, and what the screen must show before and after.
struct Stage {
    const Target& target;
    win::DibCanvas& canvas;
    win::DibCanvas& finished;
    Edges& edges;
    std::vector<bool> cleared;
    std::vector<bool> pattern;
};

// Seconds from `start` until the edges show `want`; negative on a timeout.
double SecondsUntilShown(Edges& edges, const std::vector<bool>& want, double start)
{
    if (!PumpUntil([&] { return edges.Read() == want; }, ScreenTimeout)) return -1;
    return Now() - start;
}

bool ShowCleared(Stage& stage)
{
    stage.canvas.ClearRect(0, 0, stage.target.width, stage.target.height);
    stage.canvas.FinishDrawing();
    const bool shown = SecondsUntilShown(stage.edges, stage.cleared, Now()) >= 0;
    Settle(IdleMomentMs);
    return shown;
}

// The floor: the render's own size queries (when it makes them), made by the renderer itself in its
// order on a surface that draws nothing, then the finished pattern in one copy, until it is on the
// screen. Queries are timed as one run: after an idle moment Wine answers the first thousand or so
// faster than the ones after, so short batches would price a long render's queries too low.
double FloorSeconds(Stage& stage, ScanMode mode, const ScreenMetrics* queried, double& querySeconds, int& queries)
{
    const double start = Now();
    if (queried) {
        NoSurface nothing(stage.target.width, stage.target.height);
        CountedScreen screen(*queried);
        RenderScanPattern(mode, nothing, screen);
        queries = screen.count;
    }
    querySeconds = Now() - start;
    {
        const win::WindowDc dc(stage.target.window);
        stage.finished.PaintTo(dc.get(), RECT{0, 0, stage.target.width, stage.target.height});
        GdiFlush();
    }
    return SecondsUntilShown(stage.edges, stage.pattern, start);
}

struct Repetition {
    double value = -1;
    double floor = -1;
    double querySeconds = 0;
    int queries = 0;
    double presents = 0;
    int shownSteps = 0;
};

Repetition Repeat(Stage& stage, ScanMode mode, const ScreenMetrics& screen, bool queriesInFloor)
{
    Repetition rep;
    if (!ShowCleared(stage)) return rep;
    // The dots' watch reads the screen beside the thread: the floor runs beside one too, so that
    // both halves share the display alike.
    const bool dots = mode == ScanMode::CrtDots;
    ProgressWatcher watcher(stage.target.width, 2);
    if (dots) watcher.Start();
    rep.floor = FloorSeconds(stage, mode, queriesInFloor ? &screen : nullptr, rep.querySeconds, rep.queries);
    if (dots) watcher.Stop();
    if (rep.floor < 0 || !ShowCleared(stage)) return rep;
    if (dots) watcher.Start();
    const auto before = stage.canvas.PresentCount();
    const double start = Now();
    RenderScanPattern(mode, stage.canvas, screen);
    rep.presents = static_cast<double>(stage.canvas.PresentCount() - before);
    rep.value = SecondsUntilShown(stage.edges, stage.pattern, start);
    if (dots) rep.shownSteps = watcher.Stop();
    return rep;
}

std::string Section(ScanMode mode, const Target& target, bool fromMemory)
{
    std::string section = mode == ScanMode::CrtDots ? "CRT dots" : "Pattern render";
    if (target.keyed) section += ", keyed window";
    if (fromMemory) section += ", screen from memory";
    return section;
}

// One row: the render against its floor, `reps` paired repetitions, both until the screen shows it.
void MeasureRender(Stage& stage, ScanMode mode, const ScreenMetrics& screen, bool fromMemory, int reps)
{
    const bool dots = mode == ScanMode::CrtDots;
    const double target = dots ? 2.0 : 1.5;
    const std::string section = Section(mode, stage.target, fromMemory);
    const char* name = ModeNames[static_cast<size_t>(mode)];
    Paired runs;
    std::vector<double> presents, share, each, shown;
    int queries = 0;
    for (int i = 0; i < reps; ++i) {
        const Repetition rep = Repeat(stage, mode, screen, !fromMemory);
        if (rep.value < 0 || rep.floor < 0) {
            return Print(FailedRow(section, name, stage.target.size, TargetText(target),
                                   std::string(rep.floor < 0 ? "the floor's" : "the render's") +
                                       " pattern did not reach the screen within 30 s"));
        }
        runs.Add(rep.value * 1000, rep.floor * 1000);
        presents.push_back(rep.presents);
        shown.push_back(rep.shownSteps);
        queries = rep.queries;
        share.push_back(100 * rep.querySeconds / rep.floor);
        if (rep.queries) each.push_back(rep.querySeconds / rep.queries * 1e6);
    }
    std::string note = "presents " + Format("%.0f", SpreadOf(presents).median) + "; " + SpreadNote(runs);
    if (!fromMemory) {
        note += "; " + std::to_string(queries) + " size queries in the floor (" +
                Format("%.0f", SpreadOf(share).median) + " % of it, " + Format("%.0f", SpreadOf(each).median) +
                " µs each)";
    }
    if (dots) {
        note += "; the display showed " + Format("%.0f", SpreadOf(shown).min) + "-" +
                Format("%.0f", SpreadOf(shown).max) + " steps of the build-up";
    }
    Print(RatioRow(section, name, stage.target.size, runs, target, "ms", note));
}

// Both rows of one mode: on the program's own screen and on one that answers from memory.
void MeasureMode(const Target& target, win::DibCanvas& canvas, ScanMode mode, const ScreenMetrics& screen, int reps)
{
    const MemoryScreen memory(target.width, target.height);
    win::DibCanvas finished;
    Edges edges(target.width, target.height);
    if (!finished.Create(target.window, target.width, target.height) || !edges.Usable()) {
        const std::string section = Section(mode, target, false);
        return Print(FailedRow(section, ModeNames[static_cast<size_t>(mode)], target.size, "-",
                               "no second canvas or no screen read"));
    }
    RenderScanPattern(mode, finished, memory);
    Stage stage{target, canvas, finished, edges, {}, edges.Expected(finished)};
    win::DibCanvas blank;
    if (blank.Create(target.window, target.width, target.height)) stage.cleared = edges.Expected(blank);
    RenderScanPattern(mode, canvas, screen);  // warm-up
    MeasureRender(stage, mode, screen, false, reps);
    MeasureRender(stage, mode, memory, true, reps);
}

// With `only`, that mode alone (for a quick look at one row).
void RenderAll(const Target& target, int reps, const std::string& only)
{
    // The program's own screen: the monitor holding the window, asked for at every line.
    const win::Win32MonitorQueries monitors(target.window);
    const OverlayScreen screen(monitors);
    win::DibCanvas canvas;
    if (!canvas.Create(target.window, target.width, target.height)) {
        return Print(FailedRow(target.keyed ? "Pattern render, keyed window" : "Pattern render", "every mode",
                               target.size, "-", "no canvas"));
    }
    for (int index = 0; index < ScanModeCount; ++index) {
        const auto mode = static_cast<ScanMode>(index);
        if (target.keyed && !SafeOnKeyedWindow(mode)) continue;
        if (!only.empty() && only != ModeNames[static_cast<size_t>(index)]) continue;
        MeasureMode(target, canvas, mode, screen, reps);
    }
}

// One whole-image copy to the window and one column, from the canvas's 1-bit image and from a plain
// 32-bit image: what the smaller image costs per present.
void PresentCosts(const Target& target, int reps)
{
    const int width = target.width, height = target.height;
    win::DibCanvas canvas;
    if (!canvas.Create(target.window, width, height)) return;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    win::UniqueBitmap full(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    win::UniqueDc fullDc(CreateCompatibleDC(nullptr));
    if (!full || !fullDc) return;
    win::SelectScope select(fullDc.get(), full.get());
    win::WindowDc dc(target.window);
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
            const double oneBit = (Now() - start) / copies;
            start = Now();
            for (int c = 0; c < copies; ++c) {
                if (column) {
                    BitBlt(dc.get(), 2 + 2 * c, 0, 1, height, fullDc.get(), 2 + 2 * c, 0, SRCCOPY);
                } else {
                    BitBlt(dc.get(), 0, 0, width, height, fullDc.get(), 0, 0, SRCCOPY);
                }
            }
            GdiFlush();
            runs.Add(oneBit * 1000, (Now() - start) / copies * 1000);
            Settle(IdleMomentMs);
        }
        Print(RatioRow("Canvas present", column ? "one column" : "whole image", target.size, runs, 0, "ms",
                       "1-bit image of " + Format("%.0f KiB", static_cast<double>(canvas.ImageBytes()) / 1024) +
                           " against the same copy from a 32-bit image of " +
                           Format("%.1f MiB", 4.0 * width * height / 1048576),
                       "%.3f"));
    }
}

// Waits until the window's first paint has reached the screen: its edges read as it draws them.
bool WaitUntilShown(const Target& target)
{
    win::DibCanvas canvas;
    Edges edges(target.width, target.height);
    if (!canvas.Create(target.window, target.width, target.height) || !edges.Usable()) return false;
    canvas.ClearRect(0, 0, target.width, target.height);
    canvas.FinishDrawing();
    const std::vector<bool> want = edges.Expected(canvas);
    return PumpUntil([&] { return edges.Read() == want; }, ScreenTimeout);
}

int Run(int reps, const std::wstring& floor, const std::string& only)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    {
        const OwnedWindow plain = CreatePlainWindow(0, 0, width, height);
        const Target target{plain.get(), false, width, height, size};
        if (!plain || !WaitUntilShown(target)) {
            std::printf("ERROR|render|no window at %s\n", size.c_str());
            return 1;
        }
        if (only.empty()) PresentCosts(target, reps);
        RenderAll(target, reps, only);
    }
    // Key-colour pixels show this where the window is see-through: a window of another process, which
    // the window manager keeps beneath the top-most one.
    const ChildProcess backdrop(floor, L"backdrop");
    if (!WaitForWindow(backdrop.Id(), FloorClass, 20)) {
        std::printf("ERROR|render|the backdrop did not open\n");
        return 1;
    }
    // The overlay as the user has it in full screen: layered, colour-keyed, alpha 190, top-most.
    const OwnedWindow keyed = CreatePlainWindow(0, 0, width, height, WS_EX_LAYERED | WS_EX_TOPMOST);
    if (!keyed) return 1;
    SetLayeredWindowAttributes(keyed.get(), ColorKey, 190, LWA_COLORKEY | LWA_ALPHA);
    const Target target{keyed.get(), true, width, height, size};
    if (!WaitUntilShown(target)) {
        std::printf("ERROR|render|no keyed window at %s\n", size.c_str());
        return 1;
    }
    RenderAll(target, reps, only);
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::printf("usage: render_bench REPS FLOOR [MODE]\n");
        return 2;
    }
    const std::string only = argc > 3 ? vornelle::bench::Narrow(argv[3]) : "";
    return vornelle::bench::Run(vornelle::bench::IntArgument(argc, argv, 1, 7), argv[2], only);
}
