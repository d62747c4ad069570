// While playing: the locked pattern follows the game window of another process, and the keys registered with
// the system act while the game has the keyboard. What the overlay does is read back from the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/image_file.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/save_dialog.h"
#include "driver/wine.h"
#include "driver/x11_input.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

// Each test puts the overlay, the game window or the keyboard into a state, then polls until
// window rectangles, menu items or captured pixels show the result, because the program and the
// game react in their own processes. The Playing fixture sets the game's starting rectangle and
// holds the checks the tests share. A test first locks the pattern and opens the console, through
// the attach variant where the overlay has to follow the game, and most then move the console
// aside before looking at the screen. Key tests give the game the foreground before every press,
// so an effect can only come from a key the system passes on.
constexpr wchar_t FollowItem[] = L"跟随游戏窗口";
constexpr wchar_t PlayingMenu[] = L"游戏中";
const std::wstring FollowEndedText = L"游戏窗口已关闭，扫描图案留在原处，不再跟随游戏窗口。";

// Text for failure messages. Right and bottom are the edges just past the rectangle, so a 480 x
// 360 window at 60,60 reads "(60,60)-(540,420)".
std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Takes references to const so that a rectangle returned by a call can be passed directly;
// EqualRect itself needs addresses, which a temporary does not offer.
bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != 0;
}

// The opacity set for the whole window, from 0 to 255. It is empty when the call fails, for
// instance on a window that is not layered, so a comparison with a number is then false instead of
// matching an alpha of 0.
std::optional<BYTE> AlphaOf(HWND window)
{
    BYTE alpha = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr)) return std::nullopt;
    return alpha;
}

class Playing : public LockedVornelle {
protected:
    void SetUp() override
    {
        // These options have to be in place before the base SetUp runs at the end, since it is the
        // step that can make use of them.
        gameOptions_.x = 60;
        gameOptions_.y = 60;
        gameOptions_.width = 480;
        gameOptions_.height = 360;
        LockedVornelle::SetUp();
    }

    // Out of the game's way, as a player puts it.
    void MoveConsoleAside() { MoveConsoleTo(POINT{760, 560}); }

    // The overlay lies on the game's drawing area, and the screen shows the pattern over the game there.
    ::testing::AssertionResult FollowsTheGame(ScanMode mode = ScanMode::VerticalInterlacedX1)
    {
        // Both rectangles live outside the lambda so that a failure can report the last pair that
        // was compared.
        RECT now{};
        RECT want{};
        const bool placed = WaitUntil(
            [&] {
                // The game's rectangle is read again on every poll: it may still be changing after
                // SetWindowPos, and a value taken once could be an old one.
                want = WindowRectOf(Game().Screen());
                now = WindowRectOf(Overlay());
                return EqualRect(&now, &want) && IsWindowVisible(Overlay());
            },
            5s);
        if (!placed)
            return ::testing::AssertionFailure()
                   << "the overlay is at " << Describe(now) << ", the game's drawing area at " << Describe(want);
        // The pixels are compared only once the overlay is in place, so a failure here is about
        // the drawing or about what lies on top, not about the position.
        return ScreenShows(mode);
    }

    // Reads the menu afresh on each call, which lets callers poll it. The item is copied out
    // because the menu it was found in is gone when the method returns. Empty means that either
    // the menu or the item is missing.
    std::optional<ProbedItem> MenuItem(const std::wstring& caption)
    {
        const auto bar = ConsoleMenu();
        if (!bar) return std::nullopt;
        const ProbedItem* item = FindItem(*bar, caption);
        return item ? std::optional<ProbedItem>(*item) : std::nullopt;
    }

    ::testing::AssertionResult FollowItemIs(bool checked, bool grayed)
    {
        std::optional<ProbedItem> item;
        // The assignment inside the condition keeps the last item read for the messages below, and
        // the && stops before a missing item is dereferenced.
        if (WaitUntil(
                [&] { return (item = MenuItem(FollowItem)) && item->checked == checked && item->grayed == grayed; },
                3s))
            return ::testing::AssertionSuccess();
        if (!item) return ::testing::AssertionFailure() << "no item 跟随游戏窗口";
        return ::testing::AssertionFailure()
               << "跟随游戏窗口: checked " << item->checked << ", grayed " << item->grayed;
    }

    // A key pressed while the game has the keyboard.
    void PressInGame(const std::string& keys, WORD key, std::initializer_list<WORD> modifiers = {VK_CONTROL, VK_MENU})
    {
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well. The text in keys and the codes in key and modifiers have to
        // name the same combination, as "ctrl+alt+Prior" and VK_PRIOR do for Page Up.
        ASSERT_TRUE(BringToFront(Game().Frame())) << "the game could not be given the keyboard";
        // The key goes to whichever window has the keyboard, so a press made without the game in
        // front would prove nothing about playing.
        ASSERT_EQ(GetForegroundWindow(), Game().Frame());
        ASSERT_TRUE(RealKey(keys, key, modifiers)) << "xdotool could not be run";
    }

    // Reads the first Edit child of the console. GetWindowText does not fetch a control's text
    // from another process, so WM_GETTEXT is sent instead. The wait ends after 2 seconds, and a
    // missing control or a timeout gives an empty string. The buffer holds 15 characters and the
    // terminator.
    std::wstring StrengthReadout()
    {
        const HWND readout = FindWindowExW(Console(), nullptr, L"Edit", nullptr);
        wchar_t text[16] = {};
        DWORD_PTR copied = 0;
        if (!readout ||
            !SendMessageTimeoutW(readout, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, &copied))
            return L"";
        return text;
    }

    // The game shows with nothing drawn over it, apart from the program's other windows.
    ::testing::AssertionResult ShowsThePlainGame()
    {
        std::string wrong;
        const bool plain = WaitUntil(
            [&] {
                const RECT area = ClientRectOnScreen(Game().Screen());
                const ScreenImage image = CaptureScreen(area);
                // The comma operator stores the reason and then yields false, so an empty capture
                // counts as not yet plain and is tried again.
                if (image.Empty()) return wrong = "no capture", false;
                const auto others = OtherWindowsOfTheProgram();
                // Every column is looked at, but only each fifth row. As 5 is odd, the sampled
                // rows alternate between even and odd offsets, so lines on every second row cannot
                // fall between them.
                for (int y = area.top; y < area.bottom; y += 5)
                    for (int x = area.left; x < area.right; ++x) {
                        bool covered = false;
                        // Pixels under the program's other windows, such as the console, say
                        // nothing about the pattern and are passed over.
                        for (const RECT& other : others)
                            covered = covered || PtInRect(&other, POINT{x, y});
                        if (!covered && image.At(x, y) != Rgb(GameColour)) {
                            wrong = "at " + std::to_string(x) + "," + std::to_string(y);
                            return false;
                        }
                    }
                return true;
            },
            3s, 50ms);
        if (plain) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "something is drawn over the game " << wrong;
    }
};

TEST_F(Playing, TheAttachLockFollowsTheGameMovedResizedFullScreenMinimisedAndClosed)
{
    ASSERT_NO_FATAL_FAILURE(AttachLockAndOpenConsole());
    MoveConsoleAside();
    const auto bar = ConsoleMenu();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->back().caption, PlayingMenu) << "游戏中 is the last menu";
    EXPECT_TRUE(FollowItemIs(true, false)) << "after the attach lock";
    EXPECT_TRUE(FollowsTheGame()) << "right after the lock";

    // SWP_NOSIZE makes the two zeros after the position count for nothing, so the frame only
    // moves. The next step does the reverse with SWP_NOMOVE.
    SetWindowPos(Game().Frame(), nullptr, 200, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(FollowsTheGame()) << "after the game moved";

    SetWindowPos(Game().Frame(), nullptr, 0, 0, 560, 420, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(FollowsTheGame()) << "after the game changed size";

    // The game's own full-screen toggle: no frame, the whole screen.
    const LONG_PTR style = GetWindowLongPtrW(Game().Frame(), GWL_STYLE);
    // Changing the style bits alone does not redo the frame; SWP_FRAMECHANGED in the call that
    // follows makes the system apply them. The saved style is put back in the same way afterwards.
    SetWindowLongPtrW(Game().Frame(), GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
    SetWindowPos(Game().Frame(), nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    if (RunningUnderWine()) {
        // The test desktop's window manager (openbox) raises a full-screen window above the top-most ones, which is
        // its own rule, not Wine's: only the place can be checked there.
        EXPECT_TRUE(WaitUntil([&] { return SameRect(WindowRectOf(Overlay()), WindowRectOf(Game().Screen())); }, 5s))
            << "after the game went full screen";
    } else {
        EXPECT_TRUE(FollowsTheGame()) << "after the game went full screen";
    }
    SetWindowLongPtrW(Game().Frame(), GWL_STYLE, style);
    SetWindowPos(Game().Frame(), nullptr, 120, 80, 500, 400, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(FollowsTheGame()) << "after the game came back from full screen";

    ShowWindow(Game().Frame(), SW_MINIMIZE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(Overlay()); }, 5s)) << "the overlay stayed without the game";
    ShowWindow(Game().Frame(), SW_RESTORE);
    EXPECT_TRUE(FollowsTheGame()) << "after the game was restored";

    // Taken while the overlay still follows the restored game, as the place where it has to remain
    // once the game is closed.
    const RECT last = WindowRectOf(Overlay());
    // Posted, not sent, so the test goes straight on to the message that the closing game brings
    // up.
    PostMessageW(Game().Frame(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(ConfirmMessage(L"信息：", FollowEndedText));
    EXPECT_TRUE(FollowItemIs(false, true)) << "once the game has ended";
    const RECT now = WindowRectOf(Overlay());
    EXPECT_TRUE(EqualRect(&now, &last)) << "the overlay moved after the game ended: " << Describe(now);
    EXPECT_TRUE(IsWindowVisible(Overlay()));
    EXPECT_TRUE(Program().Running());
    // Its windows would lie over the game: run once the game has gone.
    if (RunningUnderWine()) {
        // Any result other than 1 fails the test, so the note below is tied to what the repro
        // reports on the Wine in use.
        EXPECT_EQ(RunWineRepro(L"win-events"), 1u) << "Wine now delivers window events: the hooks carry the follow";
        NoteWineLimit(
            "Wine 8 reports no window events (wine_repro win-events: an out-of-context SetWinEventHook sees nothing "
            "of a window moved, minimised, restored and closed, in another process or in its own); the follow "
            "runs on the overlay's 60 ms tick there");
    }
}

TEST_F(Playing, FineTuneOffsetsAreKeptAndFullScreenPausesFollowing)
{
    ASSERT_NO_FATAL_FAILURE(AttachLockAndOpenConsole());
    MoveConsoleAside();
    ASSERT_TRUE(FollowsTheGame());
    // "等比缩放" at the console's first step of 1 pixel: one pixel inside each side of the game.
    const HWND shrink = FindWindowExW(Console(), nullptr, L"Button", L"等比缩放");
    ASSERT_TRUE(shrink);
    // Expects the overlay one pixel inside the game on all four sides: with the game at
    // (60,60)-(540,420) that is (61,61)-(539,419). Both windows are read on each call, so the same
    // check serves after every move.
    const auto inside = [&] {
        RECT want = WindowRectOf(Game().Screen());
        InflateRect(&want, -1, -1);
        const RECT now = WindowRectOf(Overlay());
        return EqualRect(&now, &want) != 0;
    };
    PostMessageW(shrink, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil(inside, 3s));
    // If following copied the game's rectangle without the fine-tune offsets, the overlay would
    // land exactly on the game and the check would fail.
    SetWindowPos(Game().Frame(), nullptr, 180, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil(inside, 5s)) << "the offsets were lost: " << Describe(WindowRectOf(Overlay()))
                                       << " over the game's " << Describe(WindowRectOf(Game().Screen()));

    RunConsoleCommand(Id(CommandId::FullScreen));
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ASSERT_TRUE(WaitUntil([&] { return SameRect(screen, WindowRectOf(Overlay())); }, 3s));
    // The game moves while the overlay fills the screen, so the windowed command has to bring the
    // overlay to 90,70 and not back to the place it had at 180,120.
    SetWindowPos(Game().Frame(), nullptr, 90, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window that ends up right is the windowed one below; until the windowed command the overlay stays.
    RunConsoleCommand(Id(CommandId::Windowed));
    EXPECT_TRUE(WaitUntil(inside, 5s)) << "after full screen: " << Describe(WindowRectOf(Overlay()))
                                       << " over the game's " << Describe(WindowRectOf(Game().Screen()));
}

TEST_F(Playing, APlainLockFollowsNothing)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    EXPECT_TRUE(FollowItemIs(false, true));
    const RECT before = WindowRectOf(Overlay());
    SetWindowPos(Game().Frame(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The game has to have moved before the wait below starts; otherwise the half second could run
    // out with nothing to follow yet.
    ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(Game().Frame()).left == 300; }, 3s));
    // Nothing to wait for: the follow would come at the next event or tick, well inside this.
    EXPECT_FALSE(WaitUntil([&] { return !SameRect(before, WindowRectOf(Overlay())); }, 500ms));
}

TEST_F(Playing, EveryKeyWorksWhileTheGameHasTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(AttachLockAndOpenConsole());
    MoveConsoleAside();
    ASSERT_TRUE(FollowsTheGame());
    // The strength steps below are counted from this alpha: one step up gives 195, and two steps
    // down from there give 185.
    ASSERT_TRUE(WaitUntil([&] { return AlphaOf(Overlay()) == 190; }, 3s));
    // The item is looked up by its caption alone, then its full text is compared with the keys
    // after the tab, so a wrong shortcut text fails. A grayed item fails too, since that is how a
    // key that could not be taken is shown.
    const auto menuShows = [&](const std::wstring& caption, const std::wstring& keys) {
        const auto item = MenuItem(caption);
        return item && item->caption == caption + L"\t" + keys && !item->grayed;
    };
    EXPECT_TRUE(menuShows(L"增强扫描强度", L"Ctrl+Alt+PgUp"));
    EXPECT_TRUE(menuShows(L"显示控制台", L"Ctrl+Alt+C"));

    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+Prior", VK_PRIOR));
    EXPECT_TRUE(WaitUntil([&] { return AlphaOf(Overlay()) == 195; }, 3s)) << "strength up";
    EXPECT_EQ(StrengthReadout(), L"77");
    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+Next", VK_NEXT));
    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+Next", VK_NEXT));
    EXPECT_TRUE(WaitUntil([&] { return AlphaOf(Overlay()) == 185; }, 3s)) << "strength down";

    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+End", VK_END));
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX2)) << "next scan mode";
    // One step back undoes the End key; the second goes past the pattern the test began with to
    // HorizontalDoubleX2.
    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+Home", VK_HOME));
    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+Home", VK_HOME));
    EXPECT_TRUE(ScreenShows(ScanMode::HorizontalDoubleX2)) << "previous scan mode";

    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+h", 'H'));
    EXPECT_TRUE(ShowsThePlainGame()) << "pattern hidden";
    // One look is enough here, because the check above has already waited for the pattern to go.
    EXPECT_FALSE(IsWindowVisible(Overlay()));
    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+h", 'H'));
    EXPECT_TRUE(ScreenShows(ScanMode::HorizontalDoubleX2)) << "pattern shown again";

    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+s", 'S'));
    const HWND dialog = WaitForSaveDialog(Program().ProcessId());
    ASSERT_TRUE(dialog) << "no save dialog after Ctrl+Alt+S";
    EXPECT_EQ(SaveDialogFileName(dialog), L"1.png");
    ASSERT_TRUE(ConfirmSaveDialog(dialog));
    EXPECT_TRUE(WaitForMessageBox(Program().ProcessId()) != nullptr);
    CloseMessageBox(FindMessageBox(Program().ProcessId()));
    const auto picture = DecodeImageFile(ProgramFolder() / L"已截取图像" / L"1.png");
    ASSERT_TRUE(picture) << "no picture saved";
    EXPECT_EQ(picture->kind, ImageKind::Png);

    // Minimised, the console is out of sight; the key brings it back from inside the game.
    RunConsoleCommand(Id(CommandId::MinimiseConsole));
    // Without this wait the check after the key could be met by a console that had not yet been
    // minimised.
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(Console()) != FALSE; }, 3s));
    ASSERT_NO_FATAL_FAILURE(PressInGame("ctrl+alt+c", 'C'));
    EXPECT_TRUE(WaitUntil(
        [&] { return !IsIconic(Console()) && IsWindowVisible(Console()) && GetForegroundWindow() == Console(); }, 3s))
        << "the console did not come back";
}

// A stand-in for another program that holds a combination: registered before Vornelle's console opens.
TEST_F(Playing, AKeyHeldByAnotherProgramIsShownGrayedWithANote)
{
    // With a null window the combination belongs to the test's own thread. The system grants a
    // combination once, so the program's attempt to register it is refused.
    ASSERT_TRUE(RegisterHotKey(nullptr, 0x7001, MOD_CONTROL | MOD_ALT, 'H')) << "the test could not take the key";
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    const auto item = MenuItem(L"隐藏扫描图案（快捷键已被其他程序占用）");
    ASSERT_TRUE(item) << "no note on the taken key's item";
    EXPECT_TRUE(item->grayed);
    EXPECT_EQ(item->caption, L"隐藏扫描图案（快捷键已被其他程序占用）\tCtrl+Alt+H");
    // One refused key must not gray the others: Ctrl+Alt+C was free and its item stays usable.
    const auto other = MenuItem(L"显示控制台");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->grayed);
    UnregisterHotKey(nullptr, 0x7001);
}

// The system frees the keys with the process, also when it is ended abnormally.
TEST_F(Playing, TheKeysAreFreeAgainAfterTheProgramIsKilled)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    // This registration has to fail. If it succeeded, the program would hold no key and finding
    // the keys free later would mean nothing.
    ASSERT_FALSE(RegisterHotKey(nullptr, 0x7002, MOD_CONTROL | MOD_ALT, 'C')) << "the console holds no key";
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, Program().ProcessId());
    ASSERT_TRUE(process);
    // TerminateProcess gives the program no chance to run code of its own, so whatever frees the
    // keys has to be the system.
    ASSERT_TRUE(TerminateProcess(process, 1)) << "the program could not be ended from outside";
    CloseHandle(process);
    // TerminateProcess may return before the process has gone, and the keys could still be held
    // until then.
    ASSERT_TRUE(Program().WaitForExit(10s));
    bool all = true;
    int id = 0x7100;
    // Tries every key in the table under an id of its own, without stopping at the first failure,
    // so all keys still held are named. Each one obtained is given back at once.
    for (const MenuItemDef& key : GlobalHotkeyItems) {
        const bool got = RegisterHotKey(nullptr, id, MOD_CONTROL | MOD_ALT, static_cast<UINT>(key.hotkey.key));
        EXPECT_TRUE(got) << "still held: " << HotkeyText(key.hotkey);
        all = all && got;
        if (got) UnregisterHotKey(nullptr, id);
        ++id;
    }
    EXPECT_TRUE(all);
}

}  // namespace
}  // namespace vornelle::e2e
