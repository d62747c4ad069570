// Work a test does from inside the modal loops its commands open (message boxes, dialogs, the console).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace vornelle::win {

// Runs a step from a thread timer every 20 ms, which also ticks inside modal loops, until the step returns
// true or the object goes. One at a time per thread.
class InsideModalLoops {
public:
    explicit InsideModalLoops(std::function<bool()> step);
    ~InsideModalLoops();
    InsideModalLoops(const InsideModalLoops&) = delete;
    InsideModalLoops& operator=(const InsideModalLoops&) = delete;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) noexcept;

    inline static InsideModalLoops* current_ = nullptr;
    std::function<bool()> step_;
    UINT_PTR timer_ = 0;
};

// The calling thread's first visible dialog window (a message box or a common dialog) other than except.
HWND VisibleDialogOfThread(HWND except = nullptr);

// A message box's text; empty for a dialog that has none.
std::wstring MessageBoxTextOf(HWND box);

// Closes the thread's message boxes as they open, keeping their captions and texts.
class BoxCloser {
public:
    BoxCloser();

    std::vector<std::wstring> texts;
    std::vector<std::wstring> captions;

private:
    HWND closed_ = nullptr;
    InsideModalLoops loop_;
};

}  // namespace vornelle::win
