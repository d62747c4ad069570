// What the console's screenshot commands reach: the counter file and the screenshot folder, which the
// console prepares when it opens, and the commands themselves. One implementation owns the counter.
#pragma once

#include "core/image_format.h"

namespace vornelle {

class ScreenshotService {
public:
    virtual ~ScreenshotService() = default;
    // Creates the counter file holding 0 when nothing of its name exists, then reads screenshotCount.
    // Neither preparation reports a failure: the console opens in any case.
    virtual void LoadScreenshotCounter() = 0;
    virtual void EnsureScreenshotFolder() = 0;
    // A numbered picture of the overlay's area, offered in the save dialog.
    virtual void SaveScreenshot(ImageFormat format) = 0;
    virtual void ClearScreenshotCount() = 0;
    virtual void OpenScreenshotFolder() = 0;
};

}  // namespace vornelle
