#include "driver/x11_input.h"

#include <filesystem>
#include <string>

#include "driver/input.h"
#include "driver/running_program.h"
#include "driver/unix_command.h"
#include "win/text.h"

namespace vornelle::e2e {

bool RealClickAt(POINT screen, Milliseconds timeout)
{
    if (!RunningUnderWine()) {
        ClickAt(screen);
        return true;
    }
    return RunUnixCommand("xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " click 1",
                          timeout)
        .has_value();
}

bool RealKey(const std::string& keys, WORD key, std::initializer_list<WORD> modifiers, Milliseconds timeout)
{
    if (!RunningUnderWine()) {
        PressKey(key, modifiers);
        return true;
    }
    return RunUnixCommand("xdotool key --clearmodifiers " + keys, timeout).has_value();
}

bool RealDrag(POINT from, POINT to, Milliseconds timeout)
{
    if (!RunningUnderWine()) {
        DragMouse(from, to);
        return true;
    }
    auto at = [](int x, int y) { return " mousemove " + std::to_string(x) + " " + std::to_string(y); };
    std::string command = "xdotool" + at(from.x, from.y) + " sleep 0.05 mousedown 1 sleep 0.1";
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
        command += at(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps) + " sleep 0.03";
    command += " sleep 0.1 mouseup 1";
    if (!RunUnixCommand(command, timeout)) return false;
    // A window manager that carries out the drag keeps the release from Wine, which notices it later by polling
    // the pointer; a press before then would only continue this drag.
    WaitUntil([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0; }, 2s);
    return true;
}

}  // namespace vornelle::e2e
