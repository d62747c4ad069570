#include "driver/console_fixture.h"

#include "driver/input.h"
#include "driver/message_boxes.h"
#include "win/text.h"

namespace vornelle::e2e {

void LockedVornelle::SetUp()
{
    vornelle_ = std::make_unique<FreshVornelle>();
    ASSERT_TRUE(vornelle_->Overlay()) << "Vornelle's overlay window did not appear";
}

void LockedVornelle::LockAndOpenConsole()
{
    ASSERT_TRUE(BringToFront(Overlay())) << "the overlay could not be made the foreground window";
    PressKey(VK_F2, {VK_CONTROL, VK_SHIFT});
    ASSERT_TRUE(ConfirmMessage(L"提示", L"成功锁定窗口,控制台已启动!"));
    console_ = Program().WaitForWindow(ConsoleClass);
    ASSERT_TRUE(console_) << "the console did not open after the lock";
}

Probe& LockedVornelle::ProgramProbe()
{
    if (!probe_) probe_ = std::make_unique<Probe>(Overlay());
    return *probe_;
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

bool IsChecked(const ProbedMenuBar& bar, const std::wstring& caption)
{
    const ProbedItem* item = FindItem(bar, caption);
    return item && item->checked;
}

}  // namespace vornelle::e2e
