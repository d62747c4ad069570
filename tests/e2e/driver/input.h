// Keyboard and mouse input as a user gives it, through the system's input queue.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace vornelle::e2e {

// Makes the window the foreground window (clicking its caption if asking is refused); false if it never is.
bool BringToFront(HWND window);

// Presses the modifiers in order, taps the key, releases the modifiers in reverse order.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});

void MoveMouseTo(POINT screen);
void LeftButtonDown();
void LeftButtonUp();
void ClickAt(POINT screen);
// Presses at from, moves there in steps, releases at to.
void DragMouse(POINT from, POINT to);

}  // namespace vornelle::e2e
