/*
 * Runs a test's step from a thread timer so that it goes on while a modal loop keeps the caller
 * waiting, and uses this to read and dismiss message boxes. The timer passes no object along, so
 * Tick finds the running step through the shared current_. BoxCloser's step looks for a dialog at
 * each tick, records it and posts its answer.
 */
#include "win/inside_modal_loops.h"

#include <utility>

namespace vornelle::win {
namespace {

struct DialogSearch {
    HWND except;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) noexcept
{
    auto& search = *reinterpret_cast<DialogSearch*>(lParam);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window) || window == search.except) return TRUE;
    search.found = window;
    return FALSE;
}

}  // namespace

InsideModalLoops::InsideModalLoops(std::function<bool()> step) : step_(std::move(step))
{
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 20, &InsideModalLoops::Tick);
}

InsideModalLoops::~InsideModalLoops()
{
    KillTimer(nullptr, timer_);
    current_ = nullptr;
}

void CALLBACK InsideModalLoops::Tick(HWND, UINT, UINT_PTR, DWORD) noexcept
{
    if (current_ && current_->step_ && current_->step_()) current_->step_ = nullptr;
}

HWND VisibleDialogOfThread(HWND except)
{
    DialogSearch search{except, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring MessageBoxTextOf(HWND box)
{
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return text;
}

BoxCloser::BoxCloser()
    : loop_([this] {
          const HWND box = VisibleDialogOfThread(closed_);
          if (!box) return false;
          wchar_t caption[64] = {};
          GetWindowTextW(box, caption, 64);
          texts.push_back(MessageBoxTextOf(box));
          captions.push_back(caption);
          // The box may still be visible at the next tick, so the search has to skip it or its
          // text would be recorded twice.
          closed_ = box;
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return false;
      })
{
}

}  // namespace vornelle::win
