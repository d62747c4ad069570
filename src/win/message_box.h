#pragma once

#include <string_view>

#include "core/messages.h"
#include "core/ports.h"

namespace vornelle::win {

// From now on every box stands on this screen's monitor (the overlay's, where the game is): one the
// system puts on another monitor is centred on that monitor's work area. The screen must outlive
// the boxes; nullptr leaves the boxes where the system puts them.
void PlaceMessagesOn(const ScreenMetrics* screen);

// A top-most, task-modal box with one OK button and no owner; returns when OK is pressed.
void ShowMessage(std::string_view text, std::string_view caption = DefaultMessageCaption);
inline void ShowMessage(const MessageText& message)
{
    ShowMessage(message.text, message.caption);
}

}  // namespace vornelle::win
