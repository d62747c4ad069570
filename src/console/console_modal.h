// The console's modal run over the program's other windows.
#pragma once

#include "console/console_window.h"
#include "win/message_loop.h"

namespace vornelle::console {

// Shows the created console as a modal window: every other visible top-level window of the
// thread is disabled, the loop runs until the console is destroyed, then those that were enabled
// are enabled again.
void RunModal(ConsoleWindow& console, win::MessageLoop& loop);

}  // namespace vornelle::console
