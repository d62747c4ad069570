/*
 * Builds keyboard and mouse events and puts them into the system's input queue, with short pauses
 * between mouse steps. The larger gestures are made of the small ones: a click or drag moves the
 * pointer first, because the button events carry no position and act where the pointer is. Keys go
 * to whatever window is in the foreground, so a caller uses BringToFront before PressKey.
 */
#include "driver/input.h"

#include <vector>

#include "driver/wait.h"

namespace vornelle::e2e {
namespace {

INPUT KeyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void SendMouse(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

}  // namespace

bool BringToFront(HWND window)
{
    SetForegroundWindow(window);
    if (WaitUntil([window] { return GetForegroundWindow() == window; }, 1s)) return true;
    RECT rect{};
    GetWindowRect(window, &rect);
    // Aims at the middle of the top edge, just below the frame: for a window from 100 to 500
    // across, x is 300.
    ClickAt(POINT{(rect.left + rect.right) / 2, rect.top + GetSystemMetrics(SM_CYFRAME) + 4});
    return WaitUntil([window] { return GetForegroundWindow() == window; }, 2s);
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers)
{
    // Sent as one batch, so that no other input gets between the modifiers and the key.
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers)
        inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        inputs.push_back(KeyInput(*it, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void MoveMouseTo(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    Pause(20ms);
}

void LeftButtonDown()
{
    SendMouse(MOUSEEVENTF_LEFTDOWN);
}

void LeftButtonUp()
{
    SendMouse(MOUSEEVENTF_LEFTUP);
}

void ClickAt(POINT screen)
{
    MoveMouseTo(screen);
    LeftButtonDown();
    Pause(30ms);
    LeftButtonUp();
    Pause(30ms);
}

void DragMouse(POINT from, POINT to)
{
    MoveMouseTo(from);
    LeftButtonDown();
    Pause(100ms);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing, so the last step lands exactly on the target. A move from 0
        // to 25 goes through 2, 5, 7 and so on to 25.
        MoveMouseTo(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        Pause(20ms);
    }
    Pause(100ms);
    LeftButtonUp();
    Pause(50ms);
}

}  // namespace vornelle::e2e
