// The screenshot counter's file and the screenshot folder, as the console prepares them when it
// opens. Neither step reports a failure: the console opens in any case.
#pragma once

namespace vornelle {

class ScreenshotStorage {
public:
    virtual ~ScreenshotStorage() = default;
    // Creates the counter file holding 0 when nothing of its name exists, then reads screenshotCount.
    virtual void LoadScreenshotCounter() = 0;
    virtual void EnsureScreenshotFolder() = 0;
};

}  // namespace vornelle
