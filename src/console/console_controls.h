// The console's controls, made from the layout tables: their classes and styles, their places at
// a DPI and their font. What the controls do is the console window's business.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console_layout.h"
#include "win/handles.h"

namespace vornelle::console {

class ConsoleControlSet {
public:
    // Every control of the layout on the window, placed for dpi; false when one cannot be made.
    [[nodiscard]] bool Create(HWND window, int dpi);
    void LayOut(int dpi);
    // The system's default GUI font, made for dpi.
    void ApplyFont(int dpi);
    // The window has gone, and its controls with it.
    void Forget();

    HWND Handle(Control control) const { return controls_[static_cast<std::size_t>(control)]; }
    HWND FineTuneButton(std::size_t row) const { return fineTuneButtons_[row]; }
    HWND StepRadio(std::size_t row) const { return stepRadios_[row]; }
    bool IsLabel(HWND control) const;
    bool HasHandPointer(HWND control) const;

private:
    // One control as the three layout tables give it.
    struct ControlPlan {
        ControlKind kind;
        std::string_view text;
        Control parent;
        LayoutRect place;
        int id;
    };
    // Calls visit(plan, handle slot) for every control in creation order until it returns false.
    template <typename Visit>
    bool ForEachControl(Visit visit);
    HWND ParentOf(Control parent) const;

    HWND window_ = nullptr;
    std::array<HWND, static_cast<std::size_t>(Control::Count)> controls_{};
    std::array<HWND, FineTuneButtons.size()> fineTuneButtons_{};
    std::array<HWND, StepRadios.size()> stepRadios_{};
    win::UniqueFont font_;
};

}  // namespace vornelle::console
