/*
 * Ties the retained canvas to a window and to painting, and supplies the performance counter as
 * its clock.
 */
#include "win/dib_canvas.h"

#include "win/rects.h"

namespace vornelle::win {

PerformanceClock::PerformanceClock()
{
    LARGE_INTEGER frequency{};
    // If the query fails, frequency_ keeps its initial 1, so Seconds never divides by zero.
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        frequency_ = static_cast<double>(frequency.QuadPart);
}

double PerformanceClock::Seconds() const
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency_;
}

bool DibCanvas::Create(HWND window, int width, int height)
{
    presenter_.SetWindow(window);
    return canvas_.Create(width, height);
}

void DibCanvas::PaintTo(HDC dc, const RECT& area) const
{
    CopyImageArea(dc, canvas_.Image(), canvas_.Image().Clipped(FromRECT(area)));
}

}  // namespace vornelle::win
