// The locked pattern following the game: the time from the game window's move (another process) to the
// overlay standing at the game's new place, as a window and as pixels on the screen.
//   follow_bench PROGRAM GAME [reps]
// GAME is the stand-in emulator (demo_game): a framed window whose drawing area is one flat colour.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "core/program_state.h"
#include "stats.h"
#include "win_support.h"

namespace vornelle::bench {
namespace {

constexpr wchar_t GameFrameClass[] = L"VornelleDemoGame";
constexpr wchar_t GameScreenClass[] = L"VornelleDemoScreen";
constexpr int Step = 40;
constexpr double Timeout = 2.0;

RECT RectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

void PostCommand(HWND window, CommandId command)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(Id(command), 0), 0);
}

// One screen row read back again and again.
class RowReader {
public:
    RowReader(int left, int top, int width) : left_(left), top_(top), width_(width)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        screen_ = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen_);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<const DWORD*>(bits);
        previous_ = SelectObject(memory_, bitmap_);
    }
    ~RowReader()
    {
        SelectObject(memory_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
        ReleaseDC(nullptr, screen_);
    }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    void Read() { BitBlt(memory_, 0, 0, width_, 1, screen_, left_, top_, SRCCOPY | CAPTUREBLT); }
    DWORD At(int x) const { return bits_[x - left_] & 0xFFFFFF; }

private:
    int left_, top_, width_;
    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    const DWORD* bits_ = nullptr;
};

// The default pattern in the strip the move uncovered: client columns 2, 4, ... black, the others the game's.
bool PatternShownIn(RowReader& row, int from, int to, int overlayLeft)
{
    row.Read();
    for (int x = from; x < to; ++x) {
        const int column = x - overlayLeft;
        const bool dark = column >= 2 && column % 2 == 0;
        if ((row.At(x) == 0) != dark) return false;
    }
    return true;
}

int Run(const std::wstring& program, const std::wstring& game, int reps)
{
    ChildProcess demo(game, L"--x 40 --y 40 --width 480 --height 360 --solid 2858C8");
    const HWND frame = WaitForWindow(demo.Id(), GameFrameClass, 30);
    const HWND screen = frame ? FindWindowExW(frame, nullptr, GameScreenClass, nullptr) : nullptr;
    ChildProcess vornelle(program, L"follow");
    const HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
    if (!screen || !overlay) {
        std::printf("ERROR|follow|a window did not appear\n");
        return 1;
    }
    Settle(500);
    PostCommand(overlay, CommandId::SmartAttach);
    const RECT area = RectOf(screen);
    SetCursorPos(area.left + 30, area.top + 30);
    const double attachStart = Now();
    for (RECT now = RectOf(overlay); !EqualRect(&area, &now) && Now() - attachStart < 10; now = RectOf(overlay))
        Sleep(20);
    PostCommand(overlay, CommandId::LockFromAttach);
    const HWND box = WaitForWindow(vornelle.Id(), MessageBoxClass, 10);
    if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
    const HWND console = WaitForWindow(vornelle.Id(), ConsoleClass, 10);
    if (!console) {
        std::printf("ERROR|follow|the console did not open\n");
        return 1;
    }
    const RECT consoleRect = RectOf(console);
    SetWindowPos(console, nullptr, GetSystemMetrics(SM_CXSCREEN) - (consoleRect.right - consoleRect.left),
                 GetSystemMetrics(SM_CYSCREEN) - (consoleRect.bottom - consoleRect.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    Sleep(1500);

    std::vector<double> placed;
    std::vector<double> shown;
    std::vector<double> settled;
    int missed = 0;
    for (int rep = 0; rep < reps; ++rep) {
        const int dx = rep % 2 ? -Step : Step;
        const RECT before = RectOf(screen);
        const RECT outer = RectOf(frame);
        // The strip that the overlay covers only after it has moved.
        const int from = dx > 0 ? before.right : before.left + dx;
        RowReader row(from, (before.top + before.bottom) / 2, Step);
        const double t0 = Now();
        SetWindowPos(frame, nullptr, outer.left + dx, outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        double tPlaced = 0;
        double tShown = 0;
        // The window manager may place the game once more after the move: the overlay follows that too.
        RECT lastWant = RectOf(screen);
        double tGame = Now();
        while ((!tPlaced || !tShown) && Now() - t0 < Timeout) {
            const RECT want = RectOf(screen);
            const RECT now = RectOf(overlay);
            if (!EqualRect(&want, &lastWant)) {
                lastWant = want;
                tGame = Now();
                tPlaced = 0;
            }
            if (!tPlaced && EqualRect(&want, &now)) tPlaced = Now();
            if (!tShown && PatternShownIn(row, from, from + Step, now.left)) tShown = Now();
            Sleep(1);
        }
        if (tPlaced && tShown) {
            settled.push_back((tGame - t0) * 1000);
            placed.push_back((tPlaced - t0) * 1000);
            shown.push_back((tShown - t0) * 1000);
        } else {
            ++missed;
        }
        Sleep(300);
    }
    const std::string size =
        std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    const std::string note = std::to_string(placed.size()) + " moves of " + std::to_string(Step) + " px" +
                             (missed ? ", " + std::to_string(missed) + " not followed within 2 s" : "") +
                             "; the game's own last change of place after " +
                             Format("%.1f ms", SpreadOf(settled).median) + " (median)" +
                             "; floor: the overlay's tick period, which carries the follow where no window "
                             "events arrive";
    const auto row = [&](const char* item, const std::vector<double>& values, double target) {
        const Spread spread = SpreadOf(values);
        Print(Row{"Follow", item, size, Format("%.1f ms", spread.median), Format("%.0f ms", TimerPeriodMs), "-",
                  Format("%.1f ms", spread.min), Format("%.1f ms", spread.max), Format("<= %.0f ms", target),
                  !missed && spread.median <= target ? "met" : "missed", note});
    };
    row("game moved -> overlay at its new place", placed, TimerPeriodMs);
    row("game moved -> pattern on the screen there", shown, 2.0 * TimerPeriodMs);
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace vornelle::bench;
    if (argc < 3) {
        std::printf("usage: follow_bench PROGRAM GAME [reps]\n");
        return 2;
    }
    return Run(argv[1], argv[2], IntArgument(argc, argv, 3, 20));
}
