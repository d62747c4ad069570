// Closes the thread's message boxes from a thread timer inside their modal loop, keeping their texts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vornelle::test_support {

// Starts a 20 ms timer that any loop of the thread dispatches, a message box's own included; each
// tick looks for a visible dialog of the thread, keeps its text and caption, and posts OK to it.
// The static callbacks reach the object through one shared pointer, so use one closer at a time,
// on the thread that shows the boxes.
class BoxCloser {
public:
    BoxCloser()
    {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 20, &BoxCloser::Tick);
    }
    ~BoxCloser()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    std::vector<std::wstring> texts;
    std::vector<std::wstring> captions;

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM) noexcept
    {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        // A tick may come before the posted OK is handled; closed_ keeps that box from being
        // recorded twice.
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window) || window == current_->closed_) return TRUE;
        wchar_t text[512] = {};
        GetDlgItemTextW(window, 0xFFFF, text, 512);
        wchar_t caption[64] = {};
        GetWindowTextW(window, caption, 64);
        current_->texts.push_back(text);
        current_->captions.push_back(caption);
        current_->closed_ = window;
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) noexcept
    {
        if (current_) EnumThreadWindows(GetCurrentThreadId(), &Visit, 0);
    }

    inline static BoxCloser* current_ = nullptr;
    UINT_PTR timer_ = 0;
    HWND closed_ = nullptr;
};

}  // namespace vornelle::test_support
