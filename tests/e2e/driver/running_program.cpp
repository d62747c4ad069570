/*
 * Starts a program with CreateProcessW and then follows it by polling: the process handle tells
 * whether it still runs, the process id finds its windows. FreshVornelle and DemoGame build on
 * RunningProgram and look up their windows in their constructors, so creating one blocks until the
 * window shows, the process ends or the wait runs out. Failures are not thrown from a failed start
 * but show as null handles, null windows or empty optionals, which callers check.
 */
#include "driver/running_program.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <fstream>

#include "support/process_windows.h"

namespace vornelle::e2e {
namespace {

std::wstring QuoteArgument(const std::wstring& argument)
{
    // An empty argument is quoted as well, since bare it would vanish from the command line. One
    // like a b becomes "a b", and one without blanks or quotes passes unchanged.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    return L"\"" + argument + L"\"";
}

}  // namespace

std::filesystem::path BuildFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // The returned length leaves out the terminator, so this cuts the unused rest of the buffer.
    path.resize(length);
    return std::filesystem::path(path).parent_path();
}

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // The process id separates test runs going on at once, the counter separates folders within
    // one run.
    const std::wstring name = L"vornelle-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount());
    path_ = std::filesystem::path(base) / name;
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // A killed process may hold its files for a moment.
    WaitUntil(
        [this] {
            // With an error_code, a file still in use is reported as an error to retry, not as an
            // exception leaving the destructor.
            std::error_code error;
            std::filesystem::remove_all(path_, error);
            return !error;
        },
        3s, 50ms);
}

RunningProgram::RunningProgram(const std::filesystem::path& executable, const std::vector<std::wstring>& arguments)
{
    std::wstring commandLine = QuoteArgument(executable.wstring());
    for (const auto& argument : arguments)
        commandLine += L" " + QuoteArgument(argument);
    const std::wstring folder = executable.parent_path().wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write to the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &info)) {
        // process_ stays null: Started() and Running() then give false, and the destructor has
        // nothing to do.
        return;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
}

RunningProgram::~RunningProgram()
{
    if (!process_) return;
    if (Running()) {
        TerminateProcess(process_, 99);
        // TerminateProcess returns before the process has ended. Waiting here matters to
        // FreshVornelle, whose folder is removed right after its program is destroyed.
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

bool RunningProgram::Running() const
{
    // A zero wait only asks for the state: the handle is signalled once the process has ended, so
    // a timeout means it still runs.
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

HWND RunningProgram::WaitForWindow(const wchar_t* className, Milliseconds timeout) const
{
    HWND found = nullptr;
    // Also stops when the process has ended, so a program that dies early does not use up the
    // whole timeout; the result is then null.
    WaitUntil([&] { return !Running() || (found = support::FindWindowOf(processId_, className)) != nullptr; }, timeout);
    return found;
}

std::optional<DWORD> RunningProgram::WaitForExit(Milliseconds timeout) const
{
    // Running() is false for a program that never started, too, so the handle is checked first to
    // keep that from passing as an exit.
    if (!process_ || !WaitUntil([this] { return !Running(); }, timeout)) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

FreshVornelle::FreshVornelle()
{
    const auto copy = folder_.Path() / L"Vornelle.exe";
    std::error_code error;
    std::filesystem::copy_file(BuildFolder() / L"Vornelle.exe", copy, error);
    // program_ stays empty here and the overlay null, so Overlay() has to be checked before
    // Program() is used.
    if (error) return;
    program_.emplace(copy);
    overlay_ = program_->WaitForWindow(OverlayClass);
}

// The arguments are built inside the initializer list because program_ starts the process as soon
// as it is constructed.
DemoGame::DemoGame(const DemoGameOptions& options)
    : options_(options), program_(BuildFolder() / L"demo_game.exe", [&] {
          wchar_t colour[8] = {};
          // Six hex digits and the terminator fit the eight characters: the default RGB(40, 90,
          // 200) becomes 285AC8.
          std::swprintf(colour, 8, L"%02X%02X%02X", GetRValue(options.solid), GetGValue(options.solid),
                        GetBValue(options.solid));
          std::vector<std::wstring> arguments{L"--x",      std::to_wstring(options.x),
                                              L"--y",      std::to_wstring(options.y),
                                              L"--width",  std::to_wstring(options.width),
                                              L"--height", std::to_wstring(options.height),
                                              L"--solid",  colour};
          if (options.positions) arguments.insert(arguments.end(), {L"--positions", L"1"});
          if (options.scale > 0) {
              wchar_t scale[32] = {};
              std::swprintf(scale, 32, L"%.6g", options.scale);
              arguments.insert(arguments.end(), {L"--scale", scale});
          }
          if (!options.log.empty()) arguments.insert(arguments.end(), {L"--log", options.log.wstring()});
          return arguments;
      }())
{
    frame_ = program_.WaitForWindow(FrameClass);
    if (frame_) screen_ = FindWindowExW(frame_, nullptr, ScreenClass, nullptr);
}

std::vector<POINT> DemoGame::Clicks() const
{
    std::vector<POINT> clicks;
    std::ifstream file(options_.log);
    std::string line;
    while (std::getline(file, line)) {
        long x = 0, y = 0;
        // Both numbers must parse, so other log lines are skipped. Without a log path the file
        // does not open and the list stays empty.
        if (std::sscanf(line.c_str(), "click %ld %ld", &x, &y) == 2) clicks.push_back(POINT{x, y});
    }
    return clicks;
}

RECT ClientRectOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // The rectangle is passed as two points, so both corners move from client to screen
    // coordinates in one call.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

RECT WindowRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace vornelle::e2e
