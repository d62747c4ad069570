/*
 * Checks which DPI-change parameters TrustedDpiChange accepts. A call with a plausible DPI and a
 * rectangle on the calling thread's stack must give both back unchanged. A table of bad parameters
 * must instead yield the window's own DPI, its current corner and the 460 by 312 size scaled to
 * that DPI.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "console/console_layout.h"
#include "console/dpi.h"
#include "win/test_window.h"

namespace vornelle::console {
namespace {

// Another program's message: its lParam points anywhere, its wParam says anything.
TEST(DpiChange, OnlyTheSystemsRectangleOnThisStackIsTaken)
{
    win::TestWindow window(200, 100);
    SetWindowPos(window.Handle(), nullptr, 40, 30, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    const int dpi = WindowDpi(window.Handle());
    const WPARAM sameDpi = MAKEWPARAM(dpi, dpi);
    // The corner comes from SetWindowPos, the size does not: if scaling leaves 460 by 312 as they
    // are, this is {40, 30, 500, 342}, not the window's 300 by 200.
    const RECT kept{40, 30, 40 + ScaleForDpi(460, dpi), 30 + ScaleForDpi(312, dpi)};

    // As the system sends it, from a move to a monitor of another DPI.
    const RECT onStack{100, 120, 700, 520};
    const DpiChange taken =
        TrustedDpiChange(window.Handle(), MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&onStack), 460, 312);
    EXPECT_EQ(taken.dpi, 144);
    EXPECT_TRUE(EqualRect(&taken.rect, &onStack));

    // Same values as onStack, so only the address can get it refused.
    const auto onHeap = std::make_unique<RECT>(onStack);
    // Right and bottom lie before left and top: width and height are both -400.
    const RECT insane{500, 500, 100, 100};
    const RECT huge{0, 0, 100000, 100};
    struct Case {
        const char* name;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Rows with sameDpi vary only the pointer or rectangle; the last three keep the good rectangle
    // and vary only the DPI.
    const Case cases[] = {
        {"null", sameDpi, 0},
        {"small number", sameDpi, 0x1234},
        {"unmapped address", sameDpi, static_cast<LPARAM>(0x7FFE0FF0)},
        {"top of the address space", sameDpi, static_cast<LPARAM>(-16)},
        {"misaligned on the stack", sameDpi, reinterpret_cast<LPARAM>(&onStack) + 1},
        {"on the heap", sameDpi, reinterpret_cast<LPARAM>(onHeap.get())},
        {"no sensible size", sameDpi, reinterpret_cast<LPARAM>(&insane)},
        {"too large", sameDpi, reinterpret_cast<LPARAM>(&huge)},
        {"another DPI, on the heap", MAKEWPARAM(dpi * 2, dpi * 2), reinterpret_cast<LPARAM>(onHeap.get())},
        {"no DPI", 0, reinterpret_cast<LPARAM>(&onStack)},
        {"an absurd DPI", MAKEWPARAM(20000, 20000), reinterpret_cast<LPARAM>(&onStack)},
        {"halves that differ", MAKEWPARAM(dpi, dpi + 1), reinterpret_cast<LPARAM>(&onStack)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DpiChange change = TrustedDpiChange(window.Handle(), c.wParam, c.lParam, 460, 312);
        EXPECT_EQ(change.dpi, dpi) << "the window's own DPI, whatever the message says";
        EXPECT_TRUE(EqualRect(&change.rect, &kept));
    }
}

}  // namespace
}  // namespace vornelle::console
