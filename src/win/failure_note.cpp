/*
 * Debug builds send the failed call's name and error code to the debugger; with NDEBUG defined the
 * body is empty.
 */
#include "win/failure_note.h"

#include <windows.h>

#include <string>

namespace vornelle::win {

void NoteFailure([[maybe_unused]] const wchar_t* what) noexcept
{
#ifndef NDEBUG
    const DWORD error = GetLastError();
    wchar_t line[256] = {};
    swprintf(line, 256, L"Vornelle: %ls failed, error %lu\n", what, static_cast<unsigned long>(error));
    OutputDebugStringW(line);
#endif
}

}  // namespace vornelle::win
