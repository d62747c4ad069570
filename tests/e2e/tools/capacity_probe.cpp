// Loaded into the program's GUI thread by a WH_GETMESSAGE hook: on request it measures how many GDI
// and USER objects the program could still make (Wine's GetGuiResources answers 0) and posts the
// two figures back to the driver's window.
#include <windows.h>

#include "win/gui_capacity.h"

namespace {

constexpr wchar_t RequestName[] = L"VornelleCapacityRequest";
constexpr wchar_t ReplyName[] = L"VornelleCapacityReply";

}  // namespace

// lParam of the request is the driver's reply window; the reply's wParam is the free GDI count,
// its lParam the free USER count.
extern "C" __declspec(dllexport) LRESULT CALLBACK CapacityHook(int code, WPARAM removal, LPARAM data)
{
    static const UINT request = RegisterWindowMessageW(RequestName);
    static const UINT reply = RegisterWindowMessageW(ReplyName);
    auto* message = reinterpret_cast<MSG*>(data);
    if (code == HC_ACTION && removal == PM_REMOVE && message->message == request) {
        const auto capacity = vornelle::gui_probe::MeasureGuiCapacity();
        PostMessageW(reinterpret_cast<HWND>(message->lParam), reply, static_cast<WPARAM>(capacity.gdiFree),
                     static_cast<LPARAM>(capacity.userFree));
    }
    return CallNextHookEx(nullptr, code, removal, data);
}
