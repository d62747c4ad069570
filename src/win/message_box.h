#pragma once

#include <string_view>

#include "core/messages.h"

namespace vornelle::win {

// A top-most, task-modal box with one OK button and no owner; returns when OK is pressed.
void ShowMessage(std::string_view text, std::string_view caption = DefaultMessageCaption);
inline void ShowMessage(const MessageText& message)
{
    ShowMessage(message.text, message.caption);
}

}  // namespace vornelle::win
