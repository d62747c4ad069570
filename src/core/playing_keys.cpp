/*
 * Works out the next strength and scan mode for a key press, and notes which window a pointer
 * query last found.
 */
#include "core/playing_keys.h"

#include <algorithm>

namespace vornelle {

int StrengthAfterKey(int position, int direction, int min, int max)
{
    return std::clamp(position + (direction < 0 ? -StrengthKeyStep : StrengthKeyStep), min, max);
}

ScanMode ScanModeAfterKey(const ModeChecks& checks, int direction)
{
    int marked = -1;
    for (int i = 0; i < ScanModeItemCount; ++i) {
        if (checks.console[static_cast<std::size_t>(i)]) marked = i;
    }
    if (marked < 0) return static_cast<ScanMode>(direction < 0 ? ScanModeItemCount - 1 : 0);
    // Backward adds one less than the count, so the remainder never sees a negative number: with
    // ten items, 0 gives (0 + 9) % 10 = 9.
    const int step = direction < 0 ? ScanModeItemCount - 1 : 1;
    return static_cast<ScanMode>((marked + step) % ScanModeItemCount);
}

WindowId AttachTargetRecorder::WindowAtPoint(Point p) const
{
    const WindowId window = inner_.WindowAtPoint(p);
    if (window != 0 && window != own_) last_ = window;
    return window;
}

}  // namespace vornelle
