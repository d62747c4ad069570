// The console's commands that act on the overlay and on the console itself: minimise, full screen
// and back, the brightness veil and the CRT dot mode. Each is a fixed sequence of single writes.
#pragma once

#include "core/menu_model.h"
#include "core/messages.h"
#include "core/program_state.h"

namespace vornelle {

// The console's own writes that these commands put in sequence.
class ConsoleView {
public:
    virtual ~ConsoleView() = default;
    // Sets one item's mark and rebuilds the console's menu bar.
    virtual void SetItemChecked(CommandId item, bool checked) = 0;
    virtual void SetConsoleShown(bool shown) = 0;
    virtual void SetConsoleEnabled(bool enabled) = 0;
    // Waits until the user presses OK.
    virtual void ShowMessage(const MessageText& message) = 0;
};

struct ConsoleCommandContext {
    PatternContext& patterns;
    WindowGeometry& overlay;
    WindowGeometry& console;
    ConsoleView& controls;
};

void MinimiseConsole(ConsoleCommandContext& context);
void FullScreenCommand(ConsoleCommandContext& context);
void WindowedCommand(ConsoleCommandContext& context);
void BrightnessVeilCommand(ConsoleCommandContext& context);
void EnterCrtMode(ConsoleCommandContext& context);

}  // namespace vornelle
