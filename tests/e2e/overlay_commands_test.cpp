// The overlay's own commands as a user gives them: smart attach onto the game's drawing area, return, the two
// locks that open the console, and the ways out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "driver/message_boxes.h"
#include "driver/overlay_fixture.h"
#include "driver/x11_input.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

constexpr wchar_t ConsoleClass[] = L"VornelleConsole";
constexpr wchar_t HintCaption[] = L"按F1键锁定窗口或按F2键返回非全屏化窗口或ESC键退出程序";

std::optional<BYTE> AlphaOf(HWND window)
{
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags)) return std::nullopt;
    // Without both flags the key colour or the strength is not applied at all.
    if (flags != (LWA_COLORKEY | LWA_ALPHA) || key != RGB(0, 255, 0)) return std::nullopt;
    return alpha;
}

bool HasFrame(HWND window)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    return (style & WS_CAPTION) == WS_CAPTION && (style & WS_THICKFRAME);
}

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::vector<std::wstring> MenuCaptions(const ProbedMenuBar& bar)
{
    std::vector<std::wstring> captions;
    for (const auto& menu : bar)
        captions.push_back(menu.caption);
    return captions;
}

class OverlayCommands : public OverlayOverGame {
protected:
    ::testing::AssertionResult AtRect(const RECT& want, Milliseconds timeout = 3s)
    {
        RECT now{};
        if (WaitUntil([&] { return now = WindowRectOf(Overlay()), EqualRect(&now, &want) != 0; }, timeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the overlay is at " << Describe(now) << ", want " << Describe(want);
    }

    ::testing::AssertionResult AlphaBecomes(BYTE want, Milliseconds timeout = 3s)
    {
        if (WaitUntil([&] { return AlphaOf(Overlay()) == want; }, timeout)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "layered alpha " << static_cast<int>(AlphaOf(Overlay()).value_or(0))
                                             << ", want " << static_cast<int>(want);
    }

    // Polls a menu check: the key that changes the menus may not have been handled yet.
    static ::testing::AssertionResult Eventually(const std::function<::testing::AssertionResult()>& check,
                                                 Milliseconds timeout = 2s)
    {
        ::testing::AssertionResult result = ::testing::AssertionFailure();
        WaitUntil([&] { return static_cast<bool>(result = check()); }, timeout, 30ms);
        return result;
    }

    ::testing::AssertionResult ShowsOnlyTheHintMenu()
    {
        const auto bar = MenuBar();
        if (!bar) return ::testing::AssertionFailure() << "the probe did not answer";
        const std::vector<std::wstring> items{L"按快捷键F1锁定窗口\tF1",
                                              L"按快捷键F2反回非全屏化窗口或ESC键退出程序\tF2"};
        std::vector<std::wstring> got;
        if (bar->size() == 1)
            for (const auto& item : bar->front().items)
                got.push_back(item.caption);
        if (bar->size() == 1 && bar->front().caption == HintCaption && got == items)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "menus:";
        for (const auto& caption : MenuCaptions(*bar))
            failure << " [" << win::Narrow(caption) << "]";
        for (const auto& caption : got)
            failure << " item " << win::Narrow(caption);
        return failure;
    }

    ::testing::AssertionResult ShowsTheMainMenus()
    {
        const auto bar = MenuBar();
        if (!bar) return ::testing::AssertionFailure() << "the probe did not answer";
        const auto captions = MenuCaptions(*bar);
        if (captions == std::vector<std::wstring>{L"开始", L"扫描模式", L"关于"}) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "menus:";
        for (const auto& caption : captions)
            failure << " [" << win::Narrow(caption) << "]";
        return failure;
    }

    // The default pattern over the flat game: client columns 2, 4, ... black, the rest the game's colour; apart
    // from the given window, which may lie above the overlay.
    ::testing::AssertionResult ShowsTheDefaultPattern(RECT excluded = {})
    {
        std::string wrong;
        const bool shown = WaitUntil(
            [&] {
                const RECT client = ClientRectOnScreen(Overlay());
                const ScreenImage image = CaptureScreen(client);
                if (image.Empty()) return wrong = "no capture", false;
                for (int y = client.top; y < client.bottom; y += 7)
                    for (int x = client.left; x < client.right; ++x) {
                        if (PtInRect(&excluded, POINT{x, y})) continue;
                        const int column = x - client.left;
                        const bool dark = column >= 2 && column % 2 == 0;
                        if (image.At(x, y) != (dark ? Black : Rgb(GameColour))) {
                            wrong =
                                "client pixel (" + std::to_string(column) + "," + std::to_string(y - client.top) + ")";
                            return false;
                        }
                    }
                return true;
            },
            3s, 30ms);
        if (!shown) return ::testing::AssertionFailure() << "default pattern not shown: " << wrong;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ShowsTheDefaultPatternOutside(RECT window)
    {
        InflateRect(&window, 8, 8);  // the frame a window manager draws around it
        return ShowsTheDefaultPattern(window);
    }

    // Readable only while the 扫描模式 menu is shown.
    ::testing::AssertionResult OnlyTheDefaultModeChecked()
    {
        const auto bar = MenuBar();
        if (!bar) return ::testing::AssertionFailure() << "the probe did not answer";
        std::string checked;
        for (const auto& menu : *bar)
            for (const auto& item : menu.items)
                if (item.checked) checked += " " + win::Narrow(item.caption);
        if (checked == " " + win::Narrow(L"竖向隔行扫描x1\tCtrl+F5")) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "checked:" << checked;
    }

    ::testing::AssertionResult ShowsNoMenu()
    {
        const auto bar = MenuBar();
        if (!bar) return ::testing::AssertionFailure() << "the probe did not answer";
        if (bar->empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << bar->size() << " menus shown";
    }

    // A point of the game's drawing area that the overlay at its start does not cover.
    POINT GameMargin()
    {
        const RECT game = ClientRectOnScreen(Game().Screen());
        return POINT{game.left + 30, game.top + 30};
    }
};

TEST_F(OverlayCommands, SmartAttachFollowsTheDrawingAreaAndF2ReturnsBeforeAndAfterThePointerMoved)
{
    ASSERT_TRUE(ProgramProbe().Hooked());
    const RECT start = WindowRectOf(Overlay());
    const RECT screenArea = WindowRectOf(Game().Screen());
    ASSERT_FALSE(PtInRect(&start, GameMargin())) << "the game's margin must lie outside the overlay";

    // F2 at once, the pointer resting on a line pixel of the overlay itself: nothing else to follow.
    MoveMouseTo(POINT{start.left + ((start.right - start.left) / 2 & ~1), (start.top + start.bottom) / 2});
    PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
    ASSERT_TRUE(WaitUntil([&] { return !HasFrame(Overlay()); }, 2s)) << "the attach left the frame on";
    PressOnOverlay(VK_F2);
    EXPECT_TRUE(AtRect(start)) << "F2 straight after the attach";
    EXPECT_TRUE(WaitUntil([&] { return HasFrame(Overlay()); }, 2s)) << "the frame did not come back";
    EXPECT_TRUE(Eventually([&] { return ShowsTheMainMenus(); }));
    EXPECT_TRUE(AlphaBecomes(255));
    EXPECT_TRUE(OnlyTheDefaultModeChecked()) << "the attach drew the default pattern";

    // Again, now following the game's drawing area (a child window) under the pointer.
    PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
    MoveMouseTo(GameMargin());
    EXPECT_TRUE(AtRect(screenArea)) << "the overlay must take the drawing area's outer rectangle";
    EXPECT_FALSE(HasFrame(Overlay()));
    EXPECT_TRUE(Eventually([&] { return ShowsOnlyTheHintMenu(); }));
    EXPECT_TRUE(AlphaBecomes(190));
    // No pattern was picked: the second attach draws the default one again.
    EXPECT_TRUE(ShowsTheDefaultPattern());

    // Only the hint menu's keys are live: the lock of the hidden 开始 menu must not fire. The F2 after it is
    // handled after it, and a lock's box would hold it back: once the frame is back, no lock came first.
    PressOnOverlay(VK_F2, {VK_CONTROL, VK_SHIFT});

    PressOnOverlay(VK_F2);
    EXPECT_TRUE(AtRect(start)) << "F2 after the overlay followed the pointer";
    EXPECT_TRUE(WaitUntil([&] { return HasFrame(Overlay()); }, 2s)) << "the frame did not come back";
    EXPECT_FALSE(FindMessageBox(Program().ProcessId())) << "Ctrl+Shift+F2 locked during an attach";
    EXPECT_TRUE(Eventually([&] { return ShowsTheMainMenus(); }));
    EXPECT_TRUE(AlphaBecomes(255));
    EXPECT_TRUE(ShowsTheDefaultPattern()) << "the pattern stays after the return";
    EXPECT_TRUE(OnlyTheDefaultModeChecked());
}

class OverlayLock : public OverlayCommands {
protected:
    // From the lock key on: the confirmation, then a click-through, disabled overlay at `place` with the console.
    void ExpectLockedAt(const RECT& place, WORD key, std::initializer_list<WORD> modifiers)
    {
        PressOnOverlay(key, modifiers);
        const HWND box = WaitForMessageBox(Program().ProcessId());
        ASSERT_TRUE(box) << "no confirmation message";
        EXPECT_EQ(WindowText(box), L"提示");
        EXPECT_EQ(MessageBoxText(box), L"成功锁定窗口,控制台已启动!");
        EXPECT_TRUE(AlphaBecomes(190)) << "the opacity settles while the message is still open";
        EXPECT_FALSE(GetWindowLongPtrW(Overlay(), GWL_EXSTYLE) & WS_EX_TRANSPARENT)
            << "click-through only once the message is confirmed";
        EXPECT_TRUE(Eventually([&] { return ShowsNoMenu(); }));
        EXPECT_FALSE(HasFrame(Overlay()));
        ASSERT_TRUE(CloseMessageBox(box));

        const HWND console = Program().WaitForWindow(ConsoleClass);
        ASSERT_TRUE(console) << "the console did not open";
        EXPECT_TRUE(ShowsTheDefaultPatternOutside(WindowRectOf(console))) << "once the message is closed";
        EXPECT_EQ(WindowText(console), L"Vornelle控制台(正式版)");
        const LONG_PTR lockBits = WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED;
        EXPECT_EQ(GetWindowLongPtrW(Overlay(), GWL_EXSTYLE) & lockBits, lockBits);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(Overlay()); }, 2s))
            << "the console is modal to the overlay";
        EXPECT_TRUE(AtRect(place, 0ms));
        EXPECT_TRUE(AlphaBecomes(190));
        // The default pattern was marked on both menus; the console's shows it.
        const auto consoleMenu = ProgramProbe().ReadMenuBar(console);
        ASSERT_TRUE(consoleMenu) << "the probe did not answer for the console";
        const ProbedItem* mode = FindItem(*consoleMenu, L"竖向隔行扫描x1");
        EXPECT_TRUE(mode && mode->checked) << "竖向隔行扫描x1 is not checked on the console";

        // Esc and the overlay's hotkeys reach nothing while the console is open. Windows refuses to activate a
        // disabled window; Wine activates and focuses it, so there the keys do reach the overlay.
        SetForegroundWindow(Overlay());
        WaitUntil([&] { return GetForegroundWindow() == Overlay(); }, 1s);
        PressKey(VK_ESCAPE);
        PressKey(VK_F1, {VK_CONTROL, VK_SHIFT});
        // Timer ticks come only when no input waits: after these the keys have been handled.
        ASSERT_TRUE(WaitForOverlayTicks(OverlayTimer::Attach)) << "the locked program stopped handling messages";
        EXPECT_TRUE(Program().Running()) << "Esc ended the locked program";
        EXPECT_TRUE(IsWindow(console) && IsWindowVisible(console));
        EXPECT_FALSE(FindMessageBox(Program().ProcessId()));
        EXPECT_TRUE(AtRect(place, 0ms));

        ExpectClickThroughOnADrawnPixel(WindowRectOf(console));
    }

    // A real click on a black pixel of the overlay reaches the game beneath.
    void ExpectClickThroughOnADrawnPixel(const RECT& console)
    {
        const RECT client = ClientRectOnScreen(Overlay());
        const POINT inClient{40, 21};  // column 40 of the default pattern is black; above the console
        const auto pixels = ProgramProbe().ReadClientPixels(Overlay());
        ASSERT_TRUE(pixels) << "the probe could not read the overlay's pixels";
        ASSERT_EQ(pixels->At(inClient.x, inClient.y), Black) << "the chosen pixel is not drawn";
        const POINT point{client.left + inClient.x, client.top + inClient.y};
        ASSERT_FALSE(PtInRect(&console, point)) << "the click would land on the console";
        // On the screen, not only in the overlay's own image: the overlay lies above the game.
        const auto shownAt = [&] {
            const ScreenImage image = CaptureScreen(RECT{point.x, point.y, point.x + 1, point.y + 1});
            return image.Empty() ? 0xFFFFFFFFu : image.At(point.x, point.y);
        };
        ASSERT_EQ(shownAt(), Black) << "the overlay's line does not show above the game";
        ASSERT_TRUE(RealClickAt(point)) << "xdotool could not be run";
        POINT want = point;
        ScreenToClient(Game().Screen(), &want);
        ASSERT_TRUE(WaitUntil([&] { return !Game().Clicks().empty(); }, 3s)) << "the game received no click";
        const auto clicks = Game().Clicks();
        EXPECT_EQ(clicks.back().x, want.x);
        EXPECT_EQ(clicks.back().y, want.y);
        EXPECT_TRUE(ShowsTheDefaultPatternOutside(console)) << "after the click into the game";
    }
};

TEST_F(OverlayLock, CtrlShiftF2AsTheFirstCommandLocksInPlace)
{
    ASSERT_TRUE(ProgramProbe().Hooked());
    const RECT start = WindowRectOf(Overlay());
    ExpectLockedAt(start, VK_F2, {VK_CONTROL, VK_SHIFT});
}

TEST_F(OverlayLock, F1DuringAnAttachLocksOverTheDrawingArea)
{
    ASSERT_TRUE(ProgramProbe().Hooked());
    PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
    MoveMouseTo(GameMargin());
    const RECT screenArea = WindowRectOf(Game().Screen());
    ASSERT_TRUE(AtRect(screenArea));
    ExpectLockedAt(screenArea, VK_F1, {});
}

struct ExitCase {
    const char* name;
    bool duringAttach;  // else the 开始 menu's item
};

class OverlayExit : public OverlayCommands, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(OverlayExit, EndsTheProgramWithExitCodeZero)
{
    if (GetParam().duringAttach) {
        ASSERT_TRUE(ProgramProbe().Hooked());
        PressOnOverlay(VK_F1, {VK_CONTROL, VK_SHIFT});
        ASSERT_TRUE(Eventually([&] { return ShowsOnlyTheHintMenu(); }));
        PressOnOverlay(VK_ESCAPE);
    } else {
        PostMessageW(Overlay(), WM_COMMAND, MAKEWPARAM(Id(CommandId::ExitProgram), 0), 0);
    }
    const auto code = Program().WaitForExit(10s);
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, OverlayExit,
                         ::testing::Values(ExitCase{"MenuItem", false}, ExitCase{"EscDuringAttach", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornelle::e2e
