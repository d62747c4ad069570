#include "win/system_library.h"

#include <string>

namespace vornelle::win {
namespace {

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
#endif

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

bool HasSystemSearchFlags()
{
    // Present from Windows 8, and on Windows 7 with its loader update.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel && GetProcAddress(kernel, "SetDefaultDllDirectories") != nullptr;
}

std::wstring SystemFolderPath(const wchar_t* fileName)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder, length) + L"\\" + fileName;
}

}  // namespace

void RestrictLibrarySearchToSystem()
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    auto setDirectories =
        reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDirectories) setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");  // takes the current directory out of the search on older systems
}

UniqueModule LoadSystemLibrary(const wchar_t* fileName)
{
    if (HasSystemSearchFlags()) {
        if (HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return UniqueModule(module);
    }
    const std::wstring path = SystemFolderPath(fileName);
    if (path.empty()) return {};
    return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace vornelle::win
