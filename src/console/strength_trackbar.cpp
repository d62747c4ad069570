/*
 * Drives a trackbar control through window messages sent to the handle that Attach keeps. Attach
 * sets the range first, since the control holds positions within it. With no handle, writes do
 * nothing and Read gives 0.
 */
#include "console/strength_trackbar.h"

#include <commctrl.h>

#include <algorithm>

namespace vornelle::console {

void StrengthTrackbar::Attach(HWND trackbar)
{
    trackbar_ = trackbar;
    if (!trackbar_) return;
    SendMessageW(trackbar_, TBM_SETRANGEMIN, FALSE, Min);
    SendMessageW(trackbar_, TBM_SETRANGEMAX, TRUE, Max);
    SendMessageW(trackbar_, TBM_SETTICFREQ, TickEvery, 0);
    SendMessageW(trackbar_, TBM_SETPAGESIZE, 0, PageStep);
    SendMessageW(trackbar_, TBM_SETLINESIZE, 0, LineStep);
}

int StrengthTrackbar::Read() const
{
    return trackbar_ ? static_cast<int>(SendMessageW(trackbar_, TBM_GETPOS, 0, 0)) : 0;
}

void StrengthTrackbar::Write(int value)
{
    if (trackbar_) SendMessageW(trackbar_, TBM_SETPOS, TRUE, value);
}

void StrengthTrackbar::ShowSelection(int length)
{
    if (!trackbar_) return;
    // A length of 300 ends at 255 and one of -5 at 0, which leaves the selection empty.
    const int end = std::clamp(Min + length, Min, Max);
    SendMessageW(trackbar_, TBM_SETSELSTART, FALSE, Min);
    SendMessageW(trackbar_, TBM_SETSELEND, FALSE, end);
    InvalidateRect(trackbar_, nullptr, TRUE);
}

}  // namespace vornelle::console
