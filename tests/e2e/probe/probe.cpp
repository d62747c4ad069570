// Test-only DLL that the end-to-end driver hooks into the program's GUI thread: Wine keeps menus inside the
// owning process, so the menu bar can only be read from there, and only there can a window be asked to paint
// itself into a bitmap. It answers requests posted to a window of the program and swallows them, so the program
// never sees them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "probe/probe_protocol.h"

namespace {

using namespace vornelle::e2e::probe;

// Answers the driver from inside the program's GUI thread with the menu as text, a window's pixels
// or its timer counts. ProbeHook sees messages as the thread takes them, counts timer messages in
// timerTicks, and hands a request to the function that builds its answer. Text travels back in
// WM_COPYDATA, while pixels go into a mapping the driver has to provide and only their header is
// sent. The tick map has no lock and relies on the hook running on a single thread.
std::wstring ItemCaption(HMENU menu, UINT position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    // With no buffer set, this call only reports the length in cch, without the terminator.
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return {};
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    // Here cch has to count the terminator, but on return it does not: a caption of 4 characters
    // needs 5 going in and comes back as 4, which the resize below uses.
    info.cch = static_cast<UINT>(text.size());
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return {};
    text.resize(info.cch);
    return text;
}

// Writes one line per item, "S" for a separator or "I" with id, flags and caption. The flags field
// may be empty but its separators stay, so the number of fields is constant. Popups nested deeper
// are not entered.
void AppendItems(std::wstring& out, HMENU menu)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        if (info.fType & MFT_SEPARATOR) {
            out += L"S\n";
            continue;
        }
        std::wstring flags;
        if (info.fState & MFS_CHECKED) flags += L'C';
        if (info.fState & MFS_GRAYED) flags += L'G';
        out += L'I';
        out += FieldSeparator;
        out += std::to_wstring(info.wID);
        out += FieldSeparator;
        out += flags;
        out += FieldSeparator;
        out += ItemCaption(menu, static_cast<UINT>(i));
        out += L'\n';
    }
}

// Each "M" line is followed by the lines of its own popup, so order alone shows which menu an item
// belongs to. A window without a menu gives an empty text.
std::wstring DescribeMenuBar(HWND window)
{
    std::wstring out;
    const HMENU bar = GetMenu(window);
    if (!bar) return out;
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        out += L'M';
        out += FieldSeparator;
        out += ItemCaption(bar, static_cast<UINT>(i));
        out += L'\n';
        if (const HMENU sub = GetSubMenu(bar, i)) AppendItems(out, sub);
    }
    return out;
}

// WM_COPYDATA has to be sent, not posted, because the text must stay alive until the receiver has
// read it. The size is in bytes without a terminator, and the time limit keeps a stuck driver from
// holding up the program.
void Reply(HWND replyTo, HWND from, ULONG_PTR kind, const std::wstring& text)
{
    COPYDATASTRUCT data{};
    data.dwData = kind;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(text.data());
    DWORD_PTR result = 0;
    SendMessageTimeoutW(replyTo, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

// Into the driver's mapping, through a DIB section, so the picture is the window's own and not the screen's.
PixelsHeader PaintClientPixels(HWND window, HWND replyTo)
{
    // Returned unchanged on every failure, so a width of 0 means no picture.
    PixelsHeader result{0, 0, 0};
    wchar_t name[64] = {};
    // The driver's window handle in eight hex digits makes the name: 0x1A2B ends it in 00001A2B.
    std::swprintf(name, 64, L"%ls%08lX", PixelsMappingPrefix,
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(replyTo)));
    const HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE | FILE_MAP_READ, FALSE, name);
    if (!mapping) return result;
    auto* shared = static_cast<PixelsHeader*>(MapViewOfFile(mapping, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0, 0));
    RECT client{};
    GetClientRect(window, &client);
    const LONG width = client.right;
    const LONG height = client.bottom;
    // Capacity counts pixels, not bytes. The cast comes before the multiplication so that the
    // product cannot overflow a LONG.
    if (shared && width > 0 && height > 0 && static_cast<unsigned long long>(width) * height <= shared->capacity) {
        BITMAPINFO info{};
        // The negative height puts the top row first. At 32 bits per pixel rows have no padding,
        // so one running index covers the picture.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const HDC screen = GetDC(nullptr);
        const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HDC memory = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        if (bitmap && memory) {
            const HGDIOBJ old = SelectObject(memory, bitmap);
            SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
            // GDI may batch drawing calls; they must be finished before the bits are read
            // directly.
            GdiFlush();
            auto* out = reinterpret_cast<DWORD*>(shared + 1);
            const auto* in = static_cast<const DWORD*>(bits);
            // The top byte of a BI_RGB pixel has no defined meaning, so it is cleared to leave
            // plain colours to compare.
            for (LONG i = 0; i < width * height; ++i)
                out[i] = in[i] & 0x00FFFFFF;
            // A bitmap cannot be deleted while it is selected into a device context.
            SelectObject(memory, old);
            shared->width = width;
            shared->height = height;
            result = *shared;
        }
        if (memory) DeleteDC(memory);
        if (bitmap) DeleteObject(bitmap);
    }
    if (shared) UnmapViewOfFile(shared);
    CloseHandle(mapping);
    return result;
}

// The pixels are already in the mapping when this header arrives.
void ReplyPixels(HWND replyTo, HWND from, const PixelsHeader& header)
{
    COPYDATASTRUCT data{};
    data.dwData = PixelsReply;
    data.cbData = sizeof(header);
    data.lpData = const_cast<PixelsHeader*>(&header);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(replyTo, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

// Every loop of the thread takes its messages through the hook, the modal ones included.
std::map<std::pair<HWND, WPARAM>, unsigned long> timerTicks;

// One "id count" line for each timer of this window that has ticked.
std::wstring DescribeTimerTicks(HWND window)
{
    std::wstring out;
    for (const auto& [key, count] : timerTicks)
        if (key.first == window) out += std::to_wstring(key.second) + L' ' + std::to_wstring(count) + L'\n';
    return out;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeHook(int code, WPARAM removal, LPARAM lParam)
{
    // Both processes get the same number by registering the same name.
    static const UINT request = RegisterWindowMessageW(RequestMessageName);
    auto* message = reinterpret_cast<MSG*>(lParam);
    // A message peeked at without removal comes through again, so only removal is counted.
    if (code == HC_ACTION && removal == PM_REMOVE && message && message->message == WM_TIMER)
        ++timerTicks[{message->hwnd, message->wParam}];
    // A failed registration gives 0, which is also WM_NULL, hence the test of request itself.
    if (code == HC_ACTION && removal == PM_REMOVE && message && request && message->message == request) {
        const auto kind = static_cast<Request>(message->wParam);
        const auto replyTo = reinterpret_cast<HWND>(message->lParam);
        if (kind == ReadMenuBar) Reply(replyTo, message->hwnd, MenuBarReply, DescribeMenuBar(message->hwnd));
        if (kind == ReadClientPixels) ReplyPixels(replyTo, message->hwnd, PaintClientPixels(message->hwnd, replyTo));
        if (kind == ReadTimerTicks) Reply(replyTo, message->hwnd, TimerTicksReply, DescribeTimerTicks(message->hwnd));
        // The program goes on to dispatch a message that does nothing.
        message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
