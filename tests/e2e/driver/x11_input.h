// Input at the X server's level, for what Wine decides there and not in its own server.
#pragma once

#include <initializer_list>
#include <string>

#include <windows.h>

#include "driver/wait.h"
#include "driver/wine.h"

namespace vornelle::e2e {

// A left click at a screen point as the X server delivers it (xdotool): only then do the holes that a colour key
// cuts into a layered window pass the click to the window beneath. Input from SendInput is routed by the Wine
// server, which knows nothing of those holes. On Windows, a plain SendInput click. False if it did not run.
bool RealClickAt(POINT screen, Milliseconds timeout = 5s);
// Keys as the X server delivers them to the focused window, in xdotool's names ("ctrl+alt+Up"): what a player
// presses inside a game of another process. On Windows, the same keys through SendInput.
bool RealKey(const std::string& keys, WORD key, std::initializer_list<WORD> modifiers, Milliseconds timeout = 5s);
// Press at from, move in steps, release at to, the same way.
bool RealDrag(POINT from, POINT to, Milliseconds timeout = 10s);

}  // namespace vornelle::e2e
