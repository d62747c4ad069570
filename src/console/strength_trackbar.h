// The strength slider: its range and steps, its position as the core's integer store, and the
// selection that shows the strength as a filled bar.
#pragma once

#include <windows.h>

#include "core/ports.h"

namespace vornelle::console {

class StrengthTrackbar final : public IntStore {
public:
    static constexpr int Min = 0;
    static constexpr int Max = 255;
    // Where the layout puts the thumb before the console's own timer settles the strength.
    static constexpr int LayoutPosition = 190;
    static constexpr int TickEvery = 5;
    static constexpr int PageStep = 1;
    static constexpr int LineStep = 1;

    // Gives the trackbar its range and steps; later calls go to it.
    void Attach(HWND trackbar);
    // The trackbar's own position: a write sends no notification.
    int Read() const override;
    void Write(int value) override;
    // Selects from Min over length positions, within the range.
    void ShowSelection(int length);

private:
    HWND trackbar_ = nullptr;
};

}  // namespace vornelle::console
