#include "driver/console_fixture.h"

#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/patterns.h"
#include "support/process_windows.h"
#include "win/text.h"

namespace vornelle::e2e {

void LockedVornelle::LockAndOpenConsole()
{
    PressOnOverlay(VK_F2, {VK_CONTROL, VK_SHIFT});
    AcceptLockAndFindConsole();
}

void LockedVornelle::AttachLockAndOpenConsole()
{
    PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
    const RECT area = WindowRectOf(Game().Screen());
    // A point of the drawing area that the overlay at its start does not cover.
    MoveMouseTo(POINT{area.left + 30, area.top + 30});
    ASSERT_TRUE(WaitUntil(
        [&] {
            const RECT now = WindowRectOf(Overlay());
            return EqualRect(&now, &area) != 0;
        },
        3s))
        << "the attach did not snap onto the game's drawing area";
    PressOnOverlay(VK_F1);
    AcceptLockAndFindConsole();
}

void LockedVornelle::AcceptLockAndFindConsole()
{
    ASSERT_TRUE(ConfirmMessage(L"提示", L"成功锁定窗口,控制台已启动!"));
    console_ = Program().WaitForWindow(ConsoleClass);
    ASSERT_TRUE(console_) << "the console did not open after the lock";
    // The window exists before it is shown and given the focus; a key sent before then reaches another window.
    ASSERT_TRUE(WaitUntil([this] { return IsWindowVisible(console_) != FALSE; }, 5s)) << "the console was never shown";
    // The overlay's settle tick and the console's first strength tick both write the lock's opacity, so a
    // strength set before both have run would be put back. Every timer running beside the attach timer has
    // ticked once its ticks have come a few times.
    ASSERT_TRUE(WaitForOverlayTicks(OverlayTimer::Attach, 3)) << "the overlay's timers do not tick";
    consoleHome_ = WindowRectOf(console_);
    InflateRect(&consoleHome_, 8, 8);
}

void LockedVornelle::MoveConsoleTo(POINT topLeft)
{
    SetWindowPos(console_, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitUntil([&] { return WindowRectOf(console_).left == topLeft.x; }, 2s);
    consoleHome_ = WindowRectOf(console_);
    InflateRect(&consoleHome_, 8, 8);
}

namespace {

struct ChildSearch {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK FindCaption(HWND child, LPARAM context)
{
    auto& search = *reinterpret_cast<ChildSearch*>(context);
    if (WindowText(child) != search.caption) return TRUE;
    search.found = child;
    return FALSE;
}

}  // namespace

HWND LockedVornelle::ConsoleControl(const std::wstring& caption) const
{
    ChildSearch search{caption};
    EnumChildWindows(console_, &FindCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void LockedVornelle::ClickConsoleButton(const std::wstring& caption) const
{
    const HWND control = ConsoleControl(caption);
    ASSERT_TRUE(control) << "the console has no " << win::Narrow(caption);
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(control, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result));
}

void LockedVornelle::RunConsoleCommand(int id) const
{
    PostMessageW(console_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void LockedVornelle::PressOnConsole(WORD key, std::initializer_list<WORD> modifiers)
{
    ASSERT_TRUE(BringToFront(Console())) << "the console could not be made the foreground window";
    PressKey(key, modifiers);
}

::testing::AssertionResult LockedVornelle::ConfirmMessage(const std::wstring& caption, const std::wstring& text)
{
    const HWND box = WaitForMessageBox(Program().ProcessId(), 10s);
    if (!box) return ::testing::AssertionFailure() << "no message box \"" << win::Narrow(text) << "\" appeared";
    const std::wstring gotCaption = WindowText(box);
    const std::wstring gotText = MessageBoxText(box);
    const bool closed = CloseMessageBox(box);
    if (gotCaption != caption || gotText != text) {
        return ::testing::AssertionFailure()
               << "message box \"" << win::Narrow(gotCaption) << "\": \"" << win::Narrow(gotText) << "\"; want \""
               << win::Narrow(caption) << "\": \"" << win::Narrow(text) << "\"";
    }
    if (!closed) return ::testing::AssertionFailure() << "the message box did not close on OK";
    return ::testing::AssertionSuccess();
}

std::vector<RECT> LockedVornelle::OtherWindowsOfTheProgram()
{
    std::vector<RECT> others;
    for (const HWND window : support::VisibleWindowsOf(Program().ProcessId())) {
        if (window == Overlay() || IsIconic(window)) continue;
        RECT rect = WindowRectOf(window);
        InflateRect(&rect, 8, 8);
        others.push_back(rect);
    }
    // Wine may report a console that came back from off the screen where the window manager first placed it,
    // while the screen shows it where the program put it back.
    if (console_ && IsWindowVisible(console_) && !IsIconic(console_)) others.push_back(consoleHome_);
    return others;
}

::testing::AssertionResult LockedVornelle::ScreenShows(ScanMode mode, Milliseconds timeout)
{
    std::string mismatch;
    WaitUntil(
        [&] {
            mismatch = ScreenPatternMismatch(
                {mode, Overlay(), GameColour, ClientRectOnScreen(Game().Screen()), OtherWindowsOfTheProgram()});
            return mismatch.empty();
        },
        timeout, 50ms);
    if (mismatch.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen does not show " << CaptionOf(mode) << ":" << mismatch;
}

bool IsChecked(const ProbedMenuBar& bar, const std::wstring& caption)
{
    const ProbedItem* item = FindItem(bar, caption);
    return item && item->checked;
}

}  // namespace vornelle::e2e
