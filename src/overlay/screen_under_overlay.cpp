#include "overlay/screen_under_overlay.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win/handles.h"
#include "win/wine_shape.h"

namespace vornelle::overlay {
namespace {

// Dark pattern pixels spread over the client area, to see when the cleared pattern has left the screen.
std::vector<POINT> DarkSamples(const win::DibCanvas& canvas, const WindowRect& area)
{
    std::vector<POINT> samples;
    const int width = std::min(area.right - area.left, canvas.Width());
    const int height = std::min(area.bottom - area.top, canvas.Height());
    constexpr int step = 7;  // prime to the patterns' spacings
    for (int y = 0; y < height && samples.size() < 4000; y += step)
        for (int x = 0; x < width; x += step)
            if (canvas.PixelAt(x, y) != ColorKey) samples.push_back({x, y});
    return samples;
}

// The read still shows the pattern when nearly every place the pattern darkened reads black.
bool PatternStillShown(const ScreenRead& read, const std::vector<POINT>& samples)
{
    if (samples.size() < 16) return false;
    std::size_t black = 0;
    for (const POINT& p : samples)
        if (p.x < read.width && p.y < read.height && read.pixels[static_cast<std::size_t>(p.y) * read.width + p.x] == 0)
            ++black;
    return black * 100 >= samples.size() * 98;
}

constexpr DWORD UncoveredRepaintMs = 100;

// Lets the thread go idle once, which is when Wine hands a window's new pixels to the screen.
void LetTheScreenCatchUp(win::MessageLoop& loop)
{
    loop.DispatchPending();
    GdiFlush();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    loop.DispatchPending();
}

}  // namespace

bool ScreenReadsIncludeLayeredWindows()
{
    return win::RunningUnderWine();
}

WindowRect ClientRectOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

std::optional<ScreenRead> CopyScreen(const WindowRect& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return std::nullopt;
    win::WindowDc screen(nullptr);
    if (!screen) return std::nullopt;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const win::UniqueBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const win::UniqueDc memory(CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory || !bits) return std::nullopt;
    {
        const win::SelectScope select(memory.get(), bitmap.get());
        // Without CAPTUREBLT: layered windows, the overlay among them, stay out of the copy.
        if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY)) return std::nullopt;
    }
    GdiFlush();
    ScreenRead read{area.left, area.top, width, height, {}};
    read.pixels.resize(static_cast<std::size_t>(width) * height);
    std::memcpy(read.pixels.data(), bits, read.pixels.size() * sizeof(std::uint32_t));
    for (std::uint32_t& pixel : read.pixels)
        pixel &= 0x00FFFFFF;
    return read;
}

std::optional<ScreenRead> ReadBeneath(HWND window, win::DibCanvas& canvas, win::MessageLoop& loop, bool uncovered)
{
    const WindowRect area = ClientRectOnScreen(window);
    if (uncovered) {
        // Without a compositor the windows beneath, other programs' among them, repaint in their own time.
        loop.DispatchPending();
        Sleep(UncoveredRepaintMs);
    }
    if (!ScreenReadsIncludeLayeredWindows()) return CopyScreen(area);
    const std::vector<POINT> samples = DarkSamples(canvas, area);
    win::DibCanvas::Snapshot snapshot = canvas.TakeSnapshot();
    canvas.ClearRect(0, 0, canvas.Width(), canvas.Height());
    canvas.FinishDrawing();
    std::optional<ScreenRead> read;
    for (int round = 0; round < 10; ++round) {
        LetTheScreenCatchUp(loop);
        read = CopyScreen(area);
        if (!read || !PatternStillShown(*read, samples)) break;
    }
    canvas.RestoreSnapshot(std::move(snapshot));
    return read;
}

}  // namespace vornelle::overlay
