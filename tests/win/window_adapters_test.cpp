#include <gtest/gtest.h>

#include "win/window_adapters.h"

#include <windows.h>

#include "win/handles.h"

namespace vornelle::win {
namespace {

RECT RectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

// Never shown, so that no window manager answers the writes of the test itself.
UniqueWindow HiddenPopup()
{
    return UniqueWindow(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 100, 100, 300, 200, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr));
}

// A window manager that answers the second of four writes after the fourth, as one under Wine now
// and then does: the window stands where it was on the way.
TEST(Win32WindowGeometry, ALateAnswerToItsOwnWritesIsPutBack)
{
    const UniqueWindow window = HiddenPopup();
    ASSERT_TRUE(window);
    Win32WindowGeometry geometry(window.get());
    geometry.WatchLateAnswers(true);
    geometry.SetWidth(320);
    geometry.SetHeight(240);
    geometry.SetLeft(110);
    geometry.SetTop(120);
    const RECT left{110, 120, 430, 360};
    ASSERT_TRUE(Same(RectOf(window.get()), left));
    EXPECT_FALSE(geometry.PutBackAfterLateAnswer()) << "where the writes left it";

    SetWindowPos(window.get(), nullptr, 100, 100, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(geometry.PutBackAfterLateAnswer());
    EXPECT_TRUE(Same(RectOf(window.get()), left));

    // A rectangle the writes never passed through is someone else's.
    SetWindowPos(window.get(), nullptr, 500, 400, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(geometry.PutBackAfterLateAnswer());
    EXPECT_TRUE(Same(RectOf(window.get()), RECT{500, 400, 820, 640}));
}

TEST(Win32WindowGeometry, UnwatchedWritesAreNeverPutBack)
{
    const UniqueWindow window = HiddenPopup();
    ASSERT_TRUE(window);
    Win32WindowGeometry geometry(window.get());
    geometry.SetWidth(320);
    geometry.SetLeft(110);
    SetWindowPos(window.get(), nullptr, 100, 100, 320, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(geometry.PutBackAfterLateAnswer());
    EXPECT_TRUE(Same(RectOf(window.get()), RECT{100, 100, 420, 300}));
}

}  // namespace
}  // namespace vornelle::win
