// Every pattern rendered on the real pattern canvas at the screen's size, against the floor of one
// whole-canvas clear and present. The canvas's window is a plain one, not colour-keyed: a dot matrix
// or a one-pixel grid cut into a large colour-keyed window crashes Wine's X11 driver, and the
// presents still go to a real window's DC.
#include <windows.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/scan_pattern.h"
#include "stats.h"
#include "win/dib_canvas.h"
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
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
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

// The screen's size held in memory: what the canvas costs without the window system's size query,
// which the renderer makes for every line and column.
class HeldScreen final : public ScreenMetrics {
public:
    HeldScreen(int width, int height) : width_(width), height_(height) {}
    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }

private:
    int width_;
    int height_;
};

int Run(int reps)
{
    win::Win32ScreenMetrics screen;
    const int width = screen.ScreenWidth();
    const int height = screen.ScreenHeight();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    HWND window = CreatePlainWindow(0, 0, width, height);
    win::DibCanvas canvas;
    if (!window || !canvas.Create(window, width, height)) {
        std::printf("ERROR|render|no canvas window at %s\n", size.c_str());
        return 1;
    }
    auto clear = [&] {
        const double start = Now();
        canvas.ClearRect(0, 0, width, height);
        return Now() - start;
    };
    const HeldScreen held(width, height);
    auto render = [&](ScanMode mode, const ScreenMetrics& metrics) {
        const double start = Now();
        RenderScanPattern(mode, canvas, metrics);
        return Now() - start;
    };

    for (int index = 0; index < ScanModeCount; ++index) {
        const auto mode = static_cast<ScanMode>(index);
        const bool dots = mode == ScanMode::CrtDots;
        Paired runs;
        Paired canvasAlone;
        std::vector<double> presents;
        std::vector<double> shown;
        render(mode, screen);  // warm-up
        Settle();
        for (int rep = 0; rep < reps; ++rep) {
            const double floor = clear();
            Settle();
            ProgressWatcher watcher(width, 2);
            if (dots) watcher.Start();
            const auto before = canvas.PresentCount();
            const double value = render(mode, screen);
            presents.push_back(static_cast<double>(canvas.PresentCount() - before));
            Settle();
            if (dots) shown.push_back(watcher.Stop());
            runs.Add(value * 1000, floor * 1000);
            canvasAlone.Add(render(mode, held) * 1000, floor * 1000);
            Settle();
        }
        const int columns = (width / 2) - (width % 2 == 0 ? 1 : 0);
        std::string note = "presents " + Format("%.0f", SpreadOf(presents).median);
        if (dots) {
            note += " for " + std::to_string(columns) + " columns, display showed " +
                    Format("%.0f", SpreadOf(shown).min) + "-" + Format("%.0f", SpreadOf(shown).max) +
                    " steps of the build-up";
        }
        note += "; screen size held in memory " + Format("%.2f x", canvasAlone.Ratio().median);
        Print(
            RatioRow(dots ? "CRT dots" : "Pattern render", ModeNames[index], size, runs, dots ? 5.0 : 2.0, "ms", note));
    }
    DestroyWindow(window);
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    return vornelle::bench::Run(vornelle::bench::IntArgument(argc, argv, 1, 7));
}
