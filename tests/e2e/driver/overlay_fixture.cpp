/*
 * Sets up the demo game and then the program over it, and gives tests a probe into the program's
 * overlay. The order matters: the overlay opens over a game that is already there, and the probe
 * is made only on first use, from the overlay's window. A restart drops the probe and the program
 * but keeps the game.
 */
#include "driver/overlay_fixture.h"

#include "win/window_adapters.h"

namespace vornelle::e2e {

void OverlayOverGame::SetUp()
{
    // The game's drawing area covers the centre of the screen, where the overlay opens.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    gameOptions_.width = 900;
    gameOptions_.height = 720;
    // A 1920 by 1080 screen gives the position (500, 140).
    gameOptions_.x = screenWidth / 2 - 460;
    gameOptions_.y = screenHeight / 2 - 400;
    if (screenWidth < 1000 || screenHeight < 850) {
        // A window manager keeps a window within a small screen: the game fills it instead.
        gameOptions_.width = screenWidth - 16;
        gameOptions_.height = screenHeight - 40;
        gameOptions_.x = 0;
        gameOptions_.y = 0;
    }
    gameOptions_.solid = GameColour;
    gameOptions_.log = folder_.Path() / L"clicks.log";
    game_ = std::make_unique<DemoGame>(gameOptions_);
    ASSERT_TRUE(game_->Screen()) << "the demo game did not open";
    vornelle_ = std::make_unique<FreshVornelle>();
    ASSERT_TRUE(vornelle_->Overlay()) << "Vornelle's overlay window did not appear";
}

void OverlayOverGame::RestartProgram()
{
    // The probe is hooked to the old overlay's thread, so it goes before the program does.
    probe_.reset();
    // Ends the old program first; the assignment alone would start the new one while the old still
    // ran.
    vornelle_.reset();
    vornelle_ = std::make_unique<FreshVornelle>();
    ASSERT_TRUE(vornelle_->Overlay()) << "Vornelle's overlay window did not appear";
}

Probe& OverlayOverGame::ProgramProbe()
{
    if (!probe_) probe_ = std::make_unique<Probe>(Overlay());
    return *probe_;
}

std::optional<ProbedMenuBar> OverlayOverGame::MenuBar()
{
    return ProgramProbe().ReadMenuBar();
}

bool OverlayOverGame::WaitForOverlayTicks(OverlayTimer timer, unsigned long ticks)
{
    return ProgramProbe().WaitForTimerTicks(Overlay(), win::OverlayWindowTimers::EventId(timer), ticks);
}

void OverlayOverGame::PressOnOverlay(WORD key, std::initializer_list<WORD> modifiers)
{
    // A failed assertion leaves only this function, so the key is not sent to some other window.
    ASSERT_TRUE(BringToFront(Overlay())) << "the overlay could not be made the foreground window";
    PressKey(key, modifiers);
}

}  // namespace vornelle::e2e
