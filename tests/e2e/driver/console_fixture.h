// A fresh Vornelle that a test locks as a user does (Ctrl+Shift+F2 on the overlay, OK on the confirmation), to
// reach the console. Nothing lies beneath the overlay: after a lock, Wine may stack the overlay below another
// program's window, so the overlay's pixels are read from the overlay itself.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "driver/probe_client.h"
#include "driver/running_program.h"

namespace vornelle::e2e {

class LockedVornelle : public ::testing::Test {
protected:
    static constexpr wchar_t ConsoleClass[] = L"VornelleConsole";

    void SetUp() override;

    // Things a test does before the lock come first; use with ASSERT_NO_FATAL_FAILURE.
    void LockAndOpenConsole();

    HWND Overlay() const { return vornelle_->Overlay(); }
    HWND Console() const { return console_; }
    RunningProgram& Program() { return vornelle_->Program(); }
    // The program's folder, where it keeps its files.
    const std::filesystem::path& ProgramFolder() const { return vornelle_->Folder(); }

    // Hooked on first use.
    Probe& ProgramProbe();
    std::optional<ProbedMenuBar> ConsoleMenu() { return ProgramProbe().ReadMenuBar(Console()); }
    std::optional<ProbedImage> OverlayPixels() { return ProgramProbe().ReadClientPixels(Overlay()); }

    // As a click on the console's menu item: posted, since the command may open a modal window.
    void RunConsoleCommand(int id) const;
    void PressOnConsole(WORD key, std::initializer_list<WORD> modifiers = {});

    // Waits for the next message box, compares caption and text, and closes it.
    ::testing::AssertionResult ConfirmMessage(const std::wstring& caption, const std::wstring& text);

private:
    std::unique_ptr<FreshVornelle> vornelle_;
    std::unique_ptr<Probe> probe_;
    HWND console_ = nullptr;
};

// Placement and mode marks of the console's menu.
bool IsChecked(const ProbedMenuBar& bar, const std::wstring& caption);

}  // namespace vornelle::e2e
