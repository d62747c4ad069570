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
    // Paints the window's client area into the driver's shared image (see below) and replies PixelsReply.
    ReadClientPixels = 2,
    // Replies TimerTicksReply: how many WM_TIMER messages of the window its thread has taken since the probe
    // was hooked, one line per timer, "id count".
    ReadTimerTicks = 3,
};

inline constexpr ULONG_PTR TimerTicksReply = 0x56505454;

// dwData of the WM_COPYDATA reply; lpData is UTF-16 text, one line per entry, fields split by FieldSeparator:
//   M <sep> caption                       a top-level menu
//   I <sep> id <sep> flags <sep> caption  an item of the last menu; flags: 'C' checked, 'G' grayed
//   S                                     a separator of the last menu
inline constexpr ULONG_PTR MenuBarReply = 0x56504D42;
inline constexpr wchar_t FieldSeparator = L'\x1F';

// The window's own pixels, as it paints them for WM_PRINTCLIENT: the driver creates a file mapping named
// PixelsMappingPrefix followed by the reply window's handle in 8 hex digits, starting with a PixelsHeader whose
// capacity it fills in; the probe sets width and height and writes the rows top-down as 0x00RRGGBB after the
// header, or leaves width 0 when they do not fit. The reply's data is the header.
inline constexpr wchar_t PixelsMappingPrefix[] = L"VornelleE2eProbePixels-";
inline constexpr ULONG_PTR PixelsReply = 0x56504958;

struct PixelsHeader {
    DWORD capacity;  // pixels
    LONG width;
    LONG height;
};

}  // namespace vornelle::e2e::probe
