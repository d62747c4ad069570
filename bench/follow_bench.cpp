// The locked pattern following the game of another process:
//   follow_bench latency PROGRAM GAME [reps]         the time from the game window's move to the overlay at the
//                                                    game's new place, as a window and as pixels on the screen
//   follow_bench idle PROGRAM GAME [seconds] [reps]  the CPU share of a program following a still game beside
//                                                    the same program locked on it with following turned off,
//                                                    as every lock was before following existed
// GAME is the stand-in emulator (demo_game): a framed window whose drawing area is one flat colour.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/game_follow.h"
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

HWND FrameOf(const ChildProcess& game)
{
    return WaitForWindow(game.Id(), GameFrameClass, 30);
}

// Smart attach onto the game's drawing area, then the lock; the console once it is open.
HWND AttachLock(const ChildProcess& program, HWND overlay, HWND screen)
{
    PostCommand(overlay, CommandId::SmartAttach);
    const RECT area = RectOf(screen);
    SetCursorPos(area.left + 30, area.top + 30);
    if (!WaitForRect(overlay, area, 10)) return nullptr;
    PostCommand(overlay, CommandId::LockFromAttach);
    return ConfirmLock(program.Id());
}

// The default pattern in the strip the move uncovered: client columns 2, 4, ... black, the others the game's.
bool PatternShownIn(ScreenReader& strip, int from, int overlayLeft)
{
    const std::vector<DWORD> pixels = strip.Read();
    for (int i = 0; i < strip.Width(); ++i) {
        const int column = from + i - overlayLeft;
        const bool dark = column >= 2 && column % 2 == 0;
        if ((pixels[static_cast<size_t>(i)] == 0) != dark) return false;
    }
    return true;
}

constexpr wchar_t GameArguments[] = L"--x 40 --y 40 --width 480 --height 360 --solid 2858C8";

struct FollowScene {
    HWND frame;
    HWND screen;
    HWND overlay;
};

struct Moves {
    std::vector<double> placed;
    std::vector<double> shown;
    std::vector<double> settled;
    int missed = 0;
};

// One move of the game's frame by dx: until the overlay stands on the game's drawing area and until
// the strip the move uncovered shows the pattern.
void TimeMove(const FollowScene& scene, int dx, Moves& moves)
{
    const RECT before = RectOf(scene.screen);
    const RECT outer = RectOf(scene.frame);
    // The strip that the overlay covers only after it has moved.
    const int from = dx > 0 ? before.right : before.left + dx;
    const int row = (before.top + before.bottom) / 2;
    ScreenReader strip(RECT{from, row, from + Step, row + 1});
    const double t0 = Now();
    SetWindowPos(scene.frame, nullptr, outer.left + dx, outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    double tPlaced = 0;
    double tShown = 0;
    // The window manager may place the game once more after the move: the overlay follows that too.
    RECT lastWant = RectOf(scene.screen);
    double tGame = Now();
    while ((!tPlaced || !tShown) && Now() - t0 < Timeout) {
        const RECT want = RectOf(scene.screen);
        const RECT now = RectOf(scene.overlay);
        if (!EqualRect(&want, &lastWant)) {
            lastWant = want;
            tGame = Now();
            tPlaced = 0;
        }
        if (!tPlaced && EqualRect(&want, &now)) tPlaced = Now();
        if (!tShown && PatternShownIn(strip, from, now.left)) tShown = Now();
        // The polling period of the watch, not a wait for something to settle.
        Sleep(1);
    }
    if (!tPlaced || !tShown) {
        ++moves.missed;
        return;
    }
    moves.settled.push_back((tGame - t0) * 1000);
    moves.placed.push_back((tPlaced - t0) * 1000);
    moves.shown.push_back((tShown - t0) * 1000);
}

// Moves to and fro, with a pause before each: a short one as in a drag, or one long enough for the game
// to count as still.
Moves MeasureMoves(const FollowScene& scene, int count, DWORD pause)
{
    Moves moves;
    for (int rep = 0; rep < count; ++rep) {
        // The pause the figure is defined by.
        Sleep(pause);
        TimeMove(scene, rep % 2 ? -Step : Step, moves);
    }
    return moves;
}

void PrintFollowRow(const char* item, const Moves& moves, const std::vector<double>& values, double target,
                    const std::string& what)
{
    const std::string size =
        std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    if (values.size() < static_cast<size_t>(MinimumRepetitions)) {
        return Print(FailedRow(
            "Follow", item, size, Format("<= %.0f ms", target),
            std::to_string(values.size()) + " moves followed, " + std::to_string(moves.missed) + " not within 2 s"));
    }
    const Spread spread = SpreadOf(values);
    const std::string note =
        std::to_string(values.size()) + " moves of " + std::to_string(Step) + " px " + what +
        (moves.missed ? ", " + std::to_string(moves.missed) + " not followed within 2 s" : "") +
        "; the game's own last change of place after " + Format("%.1f ms", SpreadOf(moves.settled).median) +
        " (median); floor: the overlay's tick, which carries the follow where no window events arrive";
    Print(Row{"Follow", item, size, Format("%.1f ms", spread.median), Format("%.0f ms", TimerPeriodMs), "-", "-",
              Format("%.1f ms", spread.min), Format("%.1f ms", spread.max), Format("<= %.0f ms", target),
              !moves.missed && spread.median <= target ? "met" : "missed", note});
}

// Locked on the game with the console moved aside and the pointer out of the way.
HWND PrepareFollow(const ChildProcess& vornelle, const FollowScene& scene)
{
    const HWND console = AttachLock(vornelle, scene.overlay, scene.screen);
    if (!console) return nullptr;
    const RECT consoleRect = RectOf(console);
    const int consoleLeft = GetSystemMetrics(SM_CXSCREEN) - (consoleRect.right - consoleRect.left);
    const int consoleTop = GetSystemMetrics(SM_CYSCREEN) - (consoleRect.bottom - consoleRect.top);
    SetWindowPos(console, nullptr, consoleLeft, consoleTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT moved = consoleRect;
    OffsetRect(&moved, consoleLeft - consoleRect.left, consoleTop - consoleRect.top);
    if (!WaitForRect(console, moved, 10)) return nullptr;
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    return console;
}

int Latency(const std::wstring& program, const std::wstring& game, int reps)
{
    ChildProcess demo(game, GameArguments);
    const HWND frame = FrameOf(demo);
    const HWND screen = frame ? FindWindowExW(frame, nullptr, GameScreenClass, nullptr) : nullptr;
    ChildProcess vornelle(program, L"follow");
    const HWND overlay = WaitForWindow(vornelle.Id(), OverlayClass, 30);
    if (!screen || !overlay) {
        std::printf("ERROR|follow|a window did not appear\n");
        return 1;
    }
    const FollowScene scene{frame, screen, overlay};
    if (!PrepareFollow(vornelle, scene)) {
        std::printf("ERROR|follow|the console did not open or did not move aside\n");
        return 1;
    }
    const Moves moving = MeasureMoves(scene, reps, 300);
    const DWORD stillPause = (StillAfterChecks + 4) * TimerPeriodMs;
    const Moves still = MeasureMoves(scene, std::max(reps / 2, 1), stillPause);
    PrintFollowRow("game moved -> overlay at its new place", moving, moving.placed, TimerPeriodMs, "0.3 s apart");
    PrintFollowRow("game moved -> pattern on the screen there", moving, moving.shown, 2.0 * TimerPeriodMs,
                   "0.3 s apart");
    PrintFollowRow("still game moved -> pattern on the screen there", still, still.shown,
                   (StillCheckEveryTicks + 1.0) * TimerPeriodMs,
                   "after " + Format("%.1f", stillPause / 1000.0) + " s still each");
    return 0;
}

int Idle(const std::wstring& program, const std::wstring& game, int seconds, int reps)
{
    Paired cpu;
    std::string trouble;
    for (int rep = 0; rep < reps && trouble.empty(); ++rep) {
        ChildProcess demo(game, GameArguments);
        const HWND frame = FrameOf(demo);
        const HWND screen = frame ? FindWindowExW(frame, nullptr, GameScreenClass, nullptr) : nullptr;
        const wchar_t* tags[] = {L"following", L"off"};
        std::unique_ptr<ChildProcess> programs[2];
        std::wstring linux[2];
        for (int i = 0; i < 2; ++i) {
            programs[i] = std::make_unique<ChildProcess>(program, tags[i]);
            const HWND overlay = WaitForWindow(programs[i]->Id(), OverlayClass, 30);
            const HWND console = screen && overlay ? AttachLock(*programs[i], overlay, screen) : nullptr;
            if (!console) {
                trouble = "a lock failed";
                break;
            }
            if (i == 1) PostCommand(console, CommandId::FollowGame);
            linux[i] = LinuxProcessFolder(program, tags[i]);
            if (linux[i].empty()) trouble = "the Wine processes are not visible under Z:\\proc";
        }
        if (!trouble.empty()) break;
        SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
        // A fixed moment for the lock's own work to end: the idle figure begins after it.
        Sleep(3000);
        const double wall0 = Now();
        const double following0 = LinuxCpuSeconds(linux[0]);
        const double off0 = LinuxCpuSeconds(linux[1]);
        // The measured span itself.
        Sleep(static_cast<DWORD>(seconds) * 1000);
        const double wall = Now() - wall0;
        cpu.Add(100 * (LinuxCpuSeconds(linux[0]) - following0) / wall, 100 * (LinuxCpuSeconds(linux[1]) - off0) / wall);
    }
    Print(RatioRow("Idle cost", "locked after attach, following a still game", std::to_string(seconds) + " s", cpu, 1.1,
                   "%",
                   trouble.empty() ? "CPU share of one core; floor: the same program locked on the same game with "
                                     "跟随游戏窗口 turned off, side by side"
                                   : trouble));
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace vornelle::bench;
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (argc < 4 || (command != L"latency" && command != L"idle")) {
        std::printf("usage: follow_bench latency|idle PROGRAM GAME [...]\n");
        return 2;
    }
    if (command == L"idle")
        return Idle(argv[2], argv[3], IntArgument(argc, argv, 4, 20), IntArgument(argc, argv, 5, 5));
    return Latency(argv[2], argv[3], IntArgument(argc, argv, 4, 20));
}
