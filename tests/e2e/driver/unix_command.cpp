/*
 * Runs a command through /bin/sh and learns its result from a file in a temporary folder, which
 * the shell sees under its Unix path and this side polls under its Windows path. Without Wine the
 * path conversion gives nothing, and no command is started.
 */
#include "driver/unix_command.h"

#include <windows.h>

#include <fstream>

#include "driver/running_program.h"
#include "win/text.h"

namespace vornelle::e2e {

std::string UnixPath(const std::filesystem::path& windowsPath)
{
    using UnixFileNameFn = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* unix = convert(windowsPath.c_str());
    if (!unix) return {};
    std::string path = unix;
    // Wine allocates the name on the process heap and leaves freeing it to the caller, hence the
    // copy first.
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// Wine starts a Unix program from CreateProcess but hands back no process handle: the command writes its status
// to a file when it is done.
std::optional<int> RunUnixCommand(const std::string& command, Milliseconds timeout)
{
    const TempFolder folder;
    const std::filesystem::path status = folder.Path() / L"status";
    const std::wstring unixStatus = win::Widen(UnixPath(status));
    if (unixStatus.empty()) return std::nullopt;
    // The status is written to a .part file and then renamed, so the polled name appears only with
    // its content complete and is never read half-written.
    std::wstring commandLine = L"/bin/sh -c \"" + win::Widen(command) + L"; echo $? >'" + unixStatus + L".part'; mv '" +
                               unixStatus + L".part' '" + unixStatus + L"'\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return std::nullopt;
    if (info.hProcess) CloseHandle(info.hProcess);
    if (info.hThread) CloseHandle(info.hThread);
    if (!WaitUntil([&] { return std::filesystem::exists(status); }, timeout)) return std::nullopt;
    std::ifstream file(status);
    int code = -1;
    file >> code;
    return code;
}

}  // namespace vornelle::e2e
