// Libraries loaded at run time, from the system folder only.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "win/handles.h"

namespace vornelle::win {

// Restricts run-time library loading to the system's folders, where the system offers that.
void RestrictLibrarySearchToSystem();

// Loads a library from the system folder only, never from the program's folder or the current one.
UniqueModule LoadSystemLibrary(const wchar_t* fileName);

// A function of a loaded module by name, as its type; null when the module or the name is missing.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name) noexcept
{
    if (!module) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The common controls, version 6 as the manifest asks, loaded once the search is restricted: what
// they load themselves (uxtheme.dll) then comes from the system folder too, never from the program's.
bool InitCommonControls(DWORD classes);
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// comdlg32 and shell32, and what they pull in, are needed only by the save dialog and the shell
// commands: they are loaded from the system folder on first use, not at start-up.
enum class DialogOutcome { Confirmed, Cancelled, Failed };
struct SaveDialogResult {
    DialogOutcome outcome;
    DWORD error;  // CommDlgExtendedError, or GetLastError when the dialog could not be loaded
};
SaveDialogResult ShowSaveDialog(OPENFILENAMEW& dialog);

// ShellExecuteW with the verb "open" and no owner; false when the shell could not be loaded or refused.
bool ShellOpen(const wchar_t* target, const wchar_t* directory, int show);

}  // namespace vornelle::win
