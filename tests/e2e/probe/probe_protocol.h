// What the test driver and the probe DLL injected into the program agree on.
#pragma once

#include <windows.h>

namespace vornelle::e2e::probe {

// Posted by the driver to a window of the program: wParam is the request, lParam the driver's reply window.
inline constexpr wchar_t RequestMessageName[] = L"VornelleE2eProbeRequest";

// The one export of the DLL, a WH_GETMESSAGE hook procedure (undecorated by --kill-at).
inline constexpr char HookProcName[] = "ProbeHook";

enum Request : WPARAM {
    // Replies with the window's menu bar as text (see below).
    ReadMenuBar = 1,
};

// dwData of the WM_COPYDATA reply; lpData is UTF-16 text, one line per entry, fields split by FieldSeparator:
//   M <sep> caption                       a top-level menu
//   I <sep> id <sep> flags <sep> caption  an item of the last menu; flags: 'C' checked, 'G' grayed
//   S                                     a separator of the last menu
inline constexpr ULONG_PTR MenuBarReply = 0x56504D42;
inline constexpr wchar_t FieldSeparator = L'\x1F';

}  // namespace vornelle::e2e::probe
