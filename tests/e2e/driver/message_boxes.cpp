#include "driver/message_boxes.h"

#include <cwchar>

namespace vornelle::e2e {
namespace {

struct BoxSearch {
    DWORD processId;
    bool (*accept)(HWND);
    HWND found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<BoxSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (owner != search.processId || !IsWindowVisible(window) || std::wcscmp(name, L"#32770") != 0 ||
        (search.accept && !search.accept(window))) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

}  // namespace

HWND FindDialog(DWORD processId, bool (*accept)(HWND))
{
    BoxSearch search{processId, accept, nullptr};
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindMessageBox(DWORD processId)
{
    return FindDialog(processId);
}

HWND WaitForMessageBox(DWORD processId, Milliseconds timeout)
{
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; }, timeout);
    return box;
}

std::wstring WindowText(HWND window)
{
    std::wstring text(4096, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? length : 0);
    return text;
}

std::wstring MessageBoxText(HWND box)
{
    std::wstring text(8192, L'\0');
    const UINT length = GetDlgItemTextW(box, 0xFFFF, text.data(), static_cast<int>(text.size()));
    text.resize(length);
    return text;
}

bool CloseMessageBox(HWND box, Milliseconds timeout)
{
    // Posted: a sent command would wait on the box's own modal loop.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, timeout);
}

}  // namespace vornelle::e2e
