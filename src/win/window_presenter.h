// Gives parts of the canvas's one-bit image to a window: the rows go to the window straight from the
// image, a pixel of another colour follows by itself. The window's DC is kept while a render goes on
// (getting one costs more than a small copy under Wine) and given back when the drawing finishes, when
// the occluder changes and when the window is changed or goes.
#pragma once

#include <windows.h>

#include <optional>
#include <span>

#include "core/canvas_ports.h"
#include "core/rect.h"
#include "win/handles.h"

namespace vornelle::win {

// Copies one area of the image, inside it, to a DC whose origin is the image's.
void CopyImageArea(HDC dc, const PatternImage& image, const Rect& area);

class WindowPresenter final : public CanvasPresenter {
public:
    WindowPresenter() = default;
    ~WindowPresenter() override { ReleaseKeptDc(); }
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // No window: presents reach nothing.
    void SetWindow(HWND window);
    // A client rectangle that presenting must not paint over (a control lying above the canvas).
    void SetOccluder(std::optional<RECT> occluder);

    // Ends with GdiFlush, so that the batch has reached the system when it returns.
    bool Present(const PatternImage& image, std::span<const Rect> areas) override;
    void DrawingFinished() override { ReleaseKeptDc(); }

private:
    HDC DcForPresent();
    void ReleaseKeptDc();

    HWND window_ = nullptr;
    std::optional<RECT> occluder_;
    std::optional<WindowDc> keptDc_;
};

}  // namespace vornelle::win
