// A fresh Vornelle over a demo game of one flat colour: clear overlay pixels show that colour on screen,
// pattern pixels show black.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/ports.h"
#include "driver/input.h"
#include "driver/probe_client.h"
#include "driver/running_program.h"
#include "driver/screen.h"

namespace vornelle::e2e {

class OverlayOverGame : public ::testing::Test {
protected:
    static constexpr COLORREF GameColour = RGB(40, 90, 200);
    static constexpr std::uint32_t Black = 0x000000;

    void SetUp() override;

    HWND Overlay() const { return vornelle_->Overlay(); }
    RunningProgram& Program() { return vornelle_->Program(); }
    DemoGame& Game() { return *game_; }
    const TempFolder& Folder() const { return folder_; }
    // The program's folder, where it keeps its files.
    const std::filesystem::path& ProgramFolder() const { return vornelle_->Folder(); }
    // Hooked on first use.
    Probe& ProgramProbe();
    std::optional<ProbedMenuBar> MenuBar();
    // Waits until the overlay's thread has handled that many more ticks of one of its timers: what reached
    // the program before (keys, commands) has been handled, and the timer's rule has looked at it.
    bool WaitForOverlayTicks(OverlayTimer timer, unsigned long ticks = 3);

    // Ends the program and starts a fresh one over the same game.
    void RestartProgram();

    // Foreground first: keys from the input queue go to the foreground window.
    void PressOnOverlay(WORD key, std::initializer_list<WORD> modifiers = {});

    // Options of the game window; a test may change them before SetUp runs.
    DemoGameOptions gameOptions_;

private:
    TempFolder folder_;
    std::unique_ptr<DemoGame> game_;
    std::unique_ptr<FreshVornelle> vornelle_;
    std::unique_ptr<Probe> probe_;
};

}  // namespace vornelle::e2e
