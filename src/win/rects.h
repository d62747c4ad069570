// The core's rectangles at the Windows edge: the same edges, right and bottom excluded on both sides.
#pragma once

#include <windows.h>

#include "core/rect.h"

namespace vornelle::win {

constexpr RECT ToRECT(const Rect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

constexpr Rect FromRECT(const RECT& r)
{
    return Rect{r.left, r.top, r.right, r.bottom};
}

}  // namespace vornelle::win
