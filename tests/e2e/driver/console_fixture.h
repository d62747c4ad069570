// A fresh Vornelle over the flat demo game, locked as a user locks it (Ctrl+Shift+F2 on the overlay, OK on the
// confirmation), to reach the console. What the overlay shows is read back from the screen, over the game.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/scan_pattern.h"
#include "driver/overlay_fixture.h"

namespace vornelle::e2e {

class LockedVornelle : public OverlayOverGame {
protected:
    static constexpr wchar_t ConsoleClass[] = L"VornelleConsole";

    // Things a test does before the lock come first; use with ASSERT_NO_FATAL_FAILURE.
    void LockAndOpenConsole();
    // The other lock: smart attach, the pointer onto the game's drawing area, F1 once the overlay lies on it.
    void AttachLockAndOpenConsole();

    HWND Console() const { return console_; }
    // Moves the console, as a user drags it, so that it does not hide the overlay.
    void MoveConsoleTo(POINT topLeft);

    std::optional<ProbedMenuBar> ConsoleMenu() { return ProgramProbe().ReadMenuBar(Console()); }
    std::optional<ProbedImage> OverlayPixels() { return ProgramProbe().ReadClientPixels(Overlay()); }

    // As a click on the console's menu item: posted, since the command may open a modal window.
    void RunConsoleCommand(int id) const;
    // A control of the console by its caption, at any depth; null when there is none.
    HWND ConsoleControl(const std::wstring& caption) const;
    // Clicks the console's button of that caption; sent, so its command has run when this returns.
    void ClickConsoleButton(const std::wstring& caption) const;
    void PressOnConsole(WORD key, std::initializer_list<WORD> modifiers = {});

    // Waits for the next message box, compares caption and text, and closes it.
    ::testing::AssertionResult ConfirmMessage(const std::wstring& caption, const std::wstring& text);

    // Waits until the screen shows the mode over the game wherever the overlay covers it, apart from the
    // program's other windows (the window manager orders those among the top-most windows as it likes).
    ::testing::AssertionResult ScreenShows(ScanMode mode, Milliseconds timeout = 3s);
    // The outer rectangles of the program's visible windows but the overlay, with room for the frames a window
    // manager draws around them.
    std::vector<RECT> OtherWindowsOfTheProgram();

private:
    void AcceptLockAndFindConsole();

    HWND console_ = nullptr;
    RECT consoleHome_{};  // where it opened
};

// Placement and mode marks of the console's menu.
bool IsChecked(const ProbedMenuBar& bar, const std::wstring& caption);

}  // namespace vornelle::e2e
