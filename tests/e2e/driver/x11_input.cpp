#include "driver/x11_input.h"

#include <filesystem>
#include <string>

#include "driver/input.h"
#include "driver/running_program.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

using UnixFileNameFn = char*(CDECL*)(const wchar_t*);

std::string UnixPath(const std::wstring& windowsPath)
{
    const auto convert = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* unix = convert(windowsPath.c_str());
    if (!unix) return {};
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// Wine starts a Unix program from CreateProcess but hands back no process handle, so the command leaves a
// marker file when it is done.
bool RunUnixCommand(const std::string& shellCommand, Milliseconds timeout)
{
    const TempFolder folder;
    const auto marker = folder.Path() / L"done";
    const std::string unixMarker = UnixPath(marker.wstring());
    if (unixMarker.empty()) return false;
    const std::string script = shellCommand + "; touch '" + unixMarker + "'";
    std::wstring commandLine = L"/bin/sh -c \"" + win::Widen(script) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    if (info.hProcess) CloseHandle(info.hProcess);
    if (info.hThread) CloseHandle(info.hThread);
    return WaitUntil([&] { return std::filesystem::exists(marker); }, timeout);
}

}  // namespace

bool RealClickAt(POINT screen, Milliseconds timeout)
{
    if (!RunningUnderWine()) {
        ClickAt(screen);
        return true;
    }
    return RunUnixCommand("xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " click 1",
                          timeout);
}

bool RealDrag(POINT from, POINT to, Milliseconds timeout)
{
    if (!RunningUnderWine()) {
        DragMouse(from, to);
        return true;
    }
    auto at = [](int x, int y) { return " mousemove " + std::to_string(x) + " " + std::to_string(y); };
    std::string command = "xdotool" + at(from.x, from.y) + " sleep 0.05 mousedown 1 sleep 0.1";
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
        command += at(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps) + " sleep 0.03";
    command += " sleep 0.1 mouseup 1";
    if (!RunUnixCommand(command, timeout)) return false;
    // A window manager that carries out the drag keeps the release from Wine, which notices it later by polling
    // the pointer; a press before then would only continue this drag.
    WaitUntil([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0; }, 2s);
    return true;
}

}  // namespace vornelle::e2e
