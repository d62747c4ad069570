// The small dialog behind "按游戏分辨率对齐…": the game's source width and height.
#pragma once

#include <windows.h>

#include <functional>

#include "core/messages.h"

namespace vornelle::console {

struct SourceSize {
    int width = 0;
    int height = 0;
};

// Modal to the owner. accept gets every pair of whole positive numbers the user confirms and says
// whether it was taken; anything refused (a letter, 0, a size the window cannot show) brings the
// refusal message up and the dialog stays. Returns whether a size was taken.
bool AskSourceSize(HWND owner, SourceSize& size, const std::function<bool(SourceSize)>& accept,
                   const std::function<void(const MessageText&)>& showMessage);

}  // namespace vornelle::console
