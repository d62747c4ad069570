#include "win/message_box.h"

#include <windows.h>

#include "win/text.h"

namespace vornelle::win {

void ShowMessage(std::string_view text, std::string_view caption)
{
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_TOPMOST | MB_TASKMODAL);
}

}  // namespace vornelle::win
