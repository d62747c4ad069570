/*
 * Reads and writes a trackbar's position by window message; with no handle, Read gives 0 and Write
 * does nothing.
 */
#include "console/trackbar_position.h"

#include <commctrl.h>

namespace vornelle::console {

int TrackbarPosition::Read() const
{
    return trackbar_ ? static_cast<int>(SendMessageW(trackbar_, TBM_GETPOS, 0, 0)) : 0;
}

void TrackbarPosition::Write(int value)
{
    if (trackbar_) SendMessageW(trackbar_, TBM_SETPOS, TRUE, value);
}

}  // namespace vornelle::console
