// What the keys that work from inside the game compute: the next strength and the next scan mode.
#pragma once

#include "core/ports.h"
#include "core/scan_pattern.h"

namespace vornelle {

// One press moves the strength slider by this many positions.
inline constexpr int StrengthKeyStep = 5;

// The position after one press up (+1) or down (-1), kept within min ... max.
int StrengthAfterKey(int position, int direction, int min, int max);

// The scan mode after the console's marked one, among the ten of the scan-mode menu, wrapping round.
// From the veil, the dot matrix or no mark, forward starts at the first and backward at the last.
ScanMode ScanModeAfterKey(const ModeChecks& checks, int direction);

// Remembers the last window other than the overlay that the attach found under the pointer: that is
// the game an attach lock was made on. Under the pattern's own pixels the overlay itself is reported.
class AttachTargetRecorder final : public PointerQueries {
public:
    explicit AttachTargetRecorder(const PointerQueries& inner) : inner_(inner) {}
    void SetOwnWindow(WindowId own) { own_ = own; }
    void Forget() { last_ = 0; }
    WindowId LastTarget() const { return last_; }

    std::optional<Point> CursorPosition() const override { return inner_.CursorPosition(); }
    WindowId WindowAtPoint(Point p) const override;
    std::optional<WindowRect> OuterRectOf(WindowId window) const override { return inner_.OuterRectOf(window); }

private:
    const PointerQueries& inner_;
    WindowId own_ = 0;
    mutable WindowId last_ = 0;
};

}  // namespace vornelle
