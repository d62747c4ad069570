// Sets up and takes down the scene of the demo screenshot (tools/demo-shot):
//
//   demo_drive start VORNELLE_EXE DEMO_GAME_EXE   starts the demo game and Vornelle, lays the overlay's client
//                                                 area exactly over the game's drawing area and waits until the
//                                                 default pattern shows; prints "crop WxH+X+Y", the part of the
//                                                 screen worth keeping, and "processes VORNELLE_PID GAME_PID"
//   demo_drive console VORNELLE_PID               locks the overlay, confirms the lock's message and waits for the
//                                                 console; prints "crop WxH+X+Y" of the console and its surroundings
//   demo_drive stop VORNELLE_PID GAME_PID         ends both programs (Vornelle from its console once locked) and
//                                                 checks that both end with 0
//
// Windows are looked up by process, never by class alone: other programs of the same Wine server may be open.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process_windows.h"

namespace {

using namespace std::chrono_literals;

constexpr wchar_t OverlayClass[] = L"VornelleOverlay";
constexpr wchar_t ConsoleClass[] = L"VornelleConsole";
constexpr wchar_t MessageBoxClass[] = L"#32770";
// The menu commands 锁定当前窗口 and 关闭程序并退出.
constexpr WPARAM LockCommand = 1002;
constexpr WPARAM CloseProgramCommand = 1009;
constexpr wchar_t GameClass[] = L"VornelleDemoGame";
constexpr wchar_t GameScreenClass[] = L"VornelleDemoScreen";
// Not 640 x 480, so that the overlay's first resize draws the default pattern.
constexpr int GameWidth = 800;
constexpr int GameHeight = 600;
constexpr int GameLeft = 48;
constexpr int GameTop = 40;
constexpr int Margin = 24;

template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The programs started so far; a failed start ends them again, so nothing is left running.
std::vector<HANDLE> started;

void EndStarted()
{
    for (HANDLE process : started) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
    }
}

// The process id, 0 if it could not be started.
DWORD Start(const std::wstring& executable, std::wstring arguments)
{
    std::wstring commandLine = L"\"" + executable + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return 0;
    }
    CloseHandle(info.hThread);
    started.push_back(info.hProcess);
    return info.dwProcessId;
}

RECT ClientOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// True when the game area shows black at every even column from 2 on and the game at every odd one, across the
// whole width of a few sample rows: the default pattern over the game. The pattern builds up line by line, so
// the last column is what tells that it is complete.
bool ShowsDefaultPattern(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const HDC screen = GetDC(nullptr);
    bool shows = width > 2 && height > 2;
    for (int row : {height / 8, height / 2, height - height / 8}) {
        for (int x = 2; x < width && shows; ++x) {
            const bool black = GetPixel(screen, area.left + x, area.top + row) == RGB(0, 0, 0);
            if (black != (x % 2 == 0)) shows = false;
        }
    }
    ReleaseDC(nullptr, screen);
    return shows;
}

int StartScene(const std::wstring& vornelle, const std::wstring& game);
void PrintCrop(const RECT& shown);

int StartSceneOrEnd(const std::wstring& vornelle, const std::wstring& game)
{
    const int result = StartScene(vornelle, game);
    if (result != 0) EndStarted();
    return result;
}

int StartScene(const std::wstring& vornelle, const std::wstring& game)
{
    const DWORD gameProcess =
        Start(game, L"--x " + std::to_wstring(GameLeft) + L" --y " + std::to_wstring(GameTop) + L" --width " +
                        std::to_wstring(GameWidth) + L" --height " + std::to_wstring(GameHeight));
    if (!gameProcess) {
        std::fwprintf(stderr, L"demo_drive: could not start %ls\n", game.c_str());
        return 1;
    }
    HWND frame = nullptr;
    if (!WaitFor([&] { return (frame = vornelle::support::FindWindowOf(gameProcess, GameClass)) != nullptr; }, 10s)) {
        std::fwprintf(stderr, L"demo_drive: the demo game did not open\n");
        return 1;
    }
    const HWND gameScreen = FindWindowExW(frame, nullptr, GameScreenClass, nullptr);
    const DWORD vornelleProcess = Start(vornelle, L"");
    if (!vornelleProcess) {
        std::fwprintf(stderr, L"demo_drive: could not start %ls\n", vornelle.c_str());
        return 1;
    }
    HWND overlay = nullptr;
    if (!WaitFor([&] { return (overlay = vornelle::support::FindWindowOf(vornelleProcess, OverlayClass)) != nullptr; },
                 10s)) {
        std::fwprintf(stderr, L"demo_drive: Vornelle's overlay did not open\n");
        return 1;
    }

    // Outer rectangle = the game's drawing area plus the overlay's own frame, caption and menu bar.
    RECT outer{};
    GetWindowRect(overlay, &outer);
    const RECT client = ClientOnScreen(overlay);
    const RECT target = ClientOnScreen(gameScreen ? gameScreen : frame);
    const LONG left = target.left - (client.left - outer.left);
    const LONG top = target.top - (client.top - outer.top);
    const LONG right = target.right + (outer.right - client.right);
    const LONG bottom = target.bottom + (outer.bottom - client.bottom);
    SetWindowPos(overlay, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);

    if (!WaitFor([&] { return ShowsDefaultPattern(ClientOnScreen(overlay)); }, 10s)) {
        std::fwprintf(stderr, L"demo_drive: the default pattern did not show over the game\n");
        return 1;
    }
    RECT gameOuter{};
    GetWindowRect(frame, &gameOuter);
    const RECT shown{std::max(0L, std::min(left, gameOuter.left) - Margin),
                     std::max(0L, std::min(top, gameOuter.top) - Margin), std::max(right, gameOuter.right) + Margin,
                     std::max(bottom, gameOuter.bottom) + Margin};
    PrintCrop(shown);
    std::wprintf(L"processes %lu %lu\n", vornelleProcess, gameProcess);
    return 0;
}

void PrintCrop(const RECT& shown)
{
    std::wprintf(L"crop %ldx%ld+%ld+%ld\n", shown.right - shown.left, shown.bottom - shown.top, shown.left, shown.top);
}

int OpenConsole(DWORD vornelleProcess)
{
    const HWND overlay = vornelle::support::FindWindowOf(vornelleProcess, OverlayClass);
    if (!overlay) {
        std::fwprintf(stderr, L"demo_drive: Vornelle's overlay is not open\n");
        return 1;
    }
    PostMessageW(overlay, WM_COMMAND, LockCommand, 0);
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = vornelle::support::FindWindowOf(vornelleProcess, MessageBoxClass)) != nullptr; },
                 10s)) {
        std::fwprintf(stderr, L"demo_drive: the lock showed no message\n");
        return 1;
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND console = nullptr;
    if (!WaitFor([&] { return (console = vornelle::support::FindWindowOf(vornelleProcess, ConsoleClass)) != nullptr; },
                 10s)) {
        std::fwprintf(stderr, L"demo_drive: the console did not open\n");
        return 1;
    }
    // The console's first paint and the overlay's settled strength, as the user sees them a moment later.
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!WaitFor([&] { return GetLayeredWindowAttributes(overlay, nullptr, &alpha, &flags) && alpha == 190; }, 10s)) {
        std::fwprintf(stderr, L"demo_drive: the overlay's strength did not settle\n");
        return 1;
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(console, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    RECT outer{};
    GetWindowRect(console, &outer);
    PrintCrop({std::max(0L, outer.left - Margin), std::max(0L, outer.top - Margin), outer.right + Margin,
               outer.bottom + Margin});
    return 0;
}

// Once locked, Vornelle ends from its console's menu.
bool EndVornelle(DWORD processId)
{
    if (const HWND console = vornelle::support::FindWindowOf(processId, ConsoleClass))
        return PostMessageW(console, WM_COMMAND, CloseProgramCommand, 0) != FALSE;
    const HWND overlay = vornelle::support::FindWindowOf(processId, OverlayClass);
    return overlay && PostMessageW(overlay, WM_CLOSE, 0, 0);
}

int StopScene(DWORD vornelleProcess, DWORD gameProcess)
{
    int failures = 0;
    const std::pair<const wchar_t*, DWORD> windows[] = {{OverlayClass, vornelleProcess}, {GameClass, gameProcess}};
    for (const auto& [className, processId] : windows) {
        const HWND window = vornelle::support::FindWindowOf(processId, className);
        if (!window) {
            std::fwprintf(stderr, L"demo_drive: no window of class %ls\n", className);
            ++failures;
            continue;
        }
        const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (processId == vornelleProcess)
            EndVornelle(processId);
        else
            PostMessageW(window, WM_CLOSE, 0, 0);
        DWORD code = 1;
        if (!process || WaitForSingleObject(process, 10000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code)) {
            std::fwprintf(stderr, L"demo_drive: the program of %ls did not end\n", className);
            ++failures;
        } else if (code != 0) {
            std::fwprintf(stderr, L"demo_drive: the program of %ls ended with exit code %lu\n", className, code);
            ++failures;
        }
        if (process) CloseHandle(process);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Physical pixels, as the programs themselves use.
    SetProcessDPIAware();
    if (argc == 4 && std::wcscmp(argv[1], L"start") == 0) return StartSceneOrEnd(argv[2], argv[3]);
    if (argc == 3 && std::wcscmp(argv[1], L"console") == 0) return OpenConsole(std::wcstoul(argv[2], nullptr, 10));
    if (argc == 4 && std::wcscmp(argv[1], L"stop") == 0)
        return StopScene(std::wcstoul(argv[2], nullptr, 10), std::wcstoul(argv[3], nullptr, 10));
    std::fwprintf(stderr,
                  L"usage: demo_drive start VORNELLE_EXE DEMO_GAME_EXE | demo_drive console VORNELLE_PID | "
                  L"demo_drive stop VORNELLE_PID GAME_PID\n");
    return 2;
}
