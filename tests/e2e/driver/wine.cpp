/*
 * Tells Wine from Windows by probing the loaded ntdll, and runs repros as separate processes.
 */
#include "driver/wine.h"

#include <windows.h>

#include <iostream>

#include "driver/running_program.h"

namespace vornelle::e2e {

bool RunningUnderWine()
{
    // Only Wine's ntdll exports this name; a null handle counts as Windows.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void NoteWineLimit(std::string_view note)
{
    if (RunningUnderWine()) std::cout << "[   WINE   ] " << note << std::endl;
}

std::optional<DWORD> RunWineRepro(const wchar_t* command)
{
    const RunningProgram repro(BuildFolder() / L"wine_repro.exe", {command});
    // Empty after 30 seconds, so a hang equals no exit code.
    return repro.WaitForExit(30s);
}

}  // namespace vornelle::e2e
