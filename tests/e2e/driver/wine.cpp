#include "driver/wine.h"

#include <windows.h>

#include <iostream>

namespace vornelle::e2e {

bool RunningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void NoteWineLimit(std::string_view note)
{
    if (RunningUnderWine()) std::cout << "[   WINE   ] " << note << std::endl;
}

}  // namespace vornelle::e2e
