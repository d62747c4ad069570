#include "win/system_library.h"

#include <shellapi.h>

#include <string>

namespace vornelle::win {
namespace {

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
#endif

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using GetSaveFileNameFn = BOOL(WINAPI*)(OPENFILENAMEW*);
using CommDlgExtendedErrorFn = DWORD(WINAPI*)();
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
using SetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
using RemoveWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
using DefSubclassProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int);

HMODULE Kernel()
{
    return GetModuleHandleW(L"kernel32.dll");
}

bool HasSystemSearchFlags()
{
    // Present from Windows 8, and on Windows 7 with its loader update.
    return ProcAddress<SetDefaultDllDirectoriesFn>(Kernel(), "SetDefaultDllDirectories") != nullptr;
}

std::wstring SystemFolderPath(const wchar_t* fileName)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder, length) + L"\\" + fileName;
}

// Loaded once and kept until the process ends: the shell may leave threads of its own running in
// these libraries, so they are never unloaded under them.
HMODULE KeptSystemLibrary(const wchar_t* fileName)
{
    return LoadSystemLibrary(fileName).release();
}

// By name: the manifest's version 6 is found through the activation context, which a full path
// would bypass. Where the search cannot be restricted (Windows 7 without its loader update) the
// name alone still finds version 6 first.
HMODULE CommonControls()
{
    static const HMODULE module = [] {
        if (HasSystemSearchFlags()) return LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return LoadLibraryW(L"comctl32.dll");
    }();
    return module;
}

// The subclass functions by name, and by their old ordinals where a version exports them only so.
template <typename Fn>
Fn CommonControlsFunction(const char* name, WORD ordinal)
{
    if (const auto function = ProcAddress<Fn>(CommonControls(), name)) return function;
    return ProcAddress<Fn>(CommonControls(), MAKEINTRESOURCEA(ordinal));
}

HMODULE CommonDialogs()
{
    static const HMODULE module = KeptSystemLibrary(L"comdlg32.dll");
    return module;
}

HMODULE Shell()
{
    static const HMODULE module = KeptSystemLibrary(L"shell32.dll");
    return module;
}

}  // namespace

void RestrictLibrarySearchToSystem()
{
    if (const auto setDirectories = ProcAddress<SetDefaultDllDirectoriesFn>(Kernel(), "SetDefaultDllDirectories")) {
        setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    SetDllDirectoryW(L"");  // takes the current directory out of the search on older systems
}

UniqueModule LoadSystemLibrary(const wchar_t* fileName)
{
    if (HasSystemSearchFlags()) {
        if (HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
            return UniqueModule(module);
    }
    const std::wstring path = SystemFolderPath(fileName);
    if (path.empty()) return {};
    return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

bool InitCommonControls(DWORD classes)
{
    const auto init = ProcAddress<InitCommonControlsExFn>(CommonControls(), "InitCommonControlsEx");
    const INITCOMMONCONTROLSEX controls{sizeof(controls), classes};
    return init && init(&controls);
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data)
{
    static const auto set = CommonControlsFunction<SetWindowSubclassFn>("SetWindowSubclass", 410);
    return set ? set(window, procedure, id, data) : FALSE;
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id)
{
    static const auto remove = CommonControlsFunction<RemoveWindowSubclassFn>("RemoveWindowSubclass", 412);
    return remove ? remove(window, procedure, id) : FALSE;
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const auto next = CommonControlsFunction<DefSubclassProcFn>("DefSubclassProc", 413);
    return next ? next(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

SaveDialogResult ShowSaveDialog(OPENFILENAMEW& dialog)
{
    const auto show = ProcAddress<GetSaveFileNameFn>(CommonDialogs(), "GetSaveFileNameW");
    const auto error = ProcAddress<CommDlgExtendedErrorFn>(CommonDialogs(), "CommDlgExtendedError");
    if (!show || !error) return {DialogOutcome::Failed, GetLastError()};
    if (show(&dialog)) return {DialogOutcome::Confirmed, 0};
    // A cancel leaves no error; anything else is a dialog that failed.
    const DWORD code = error();
    return {code == 0 ? DialogOutcome::Cancelled : DialogOutcome::Failed, code};
}

bool ShellOpen(const wchar_t* target, const wchar_t* directory, int show)
{
    const auto execute = ProcAddress<ShellExecuteFn>(Shell(), "ShellExecuteW");
    if (!execute) return false;
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(execute(nullptr, L"open", target, nullptr, directory, show)) > 32;
}

}  // namespace vornelle::win
