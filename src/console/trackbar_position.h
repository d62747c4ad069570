// The strength slider's position as the core's integer store.
#pragma once

#include <windows.h>

#include "core/ports.h"

namespace vornelle::console {

// The trackbar's own position: a write sends no notification.
class TrackbarPosition final : public IntStore {
public:
    void Attach(HWND trackbar) { trackbar_ = trackbar; }
    int Read() const override;
    void Write(int value) override;

private:
    HWND trackbar_ = nullptr;
};

}  // namespace vornelle::console
