/*
 * Checks how the overlay is kept in place relative to a game window, using a fake window, game and
 * view. A test begins following, changes the game's rectangle or its flags, and then either
 * reports a possible change or lets ticks discover it. Results are read from the overlay's
 * rectangle, its recorded writes and the view's log. Begin comes first in every test, since it
 * fixes the target and the offsets that later moves must keep.
 */
#include "core/game_follow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/fakes/fake_window.h"

namespace vornelle {
namespace {

// The one window FakeTarget knows; asked about another it answers as if that window were gone.
constexpr WindowId Game = 0x4242;

class FakeTarget final : public TargetQueries {
public:
    std::optional<TargetSnapshot> Query(WindowId target) const override
    {
        ++queries;
        if (!exists || target != Game) return std::nullopt;
        return TargetSnapshot{shown, rect};
    }
    std::optional<WindowRect> RectOf(WindowId target) const override
    {
        // Counted apart from the full query, so a test can tell the two kinds of check from each
        // other. The rectangle is given for a hidden game too, so hiding can be noticed only
        // through Query.
        ++rectQueries;
        if (!exists || target != Game) return std::nullopt;
        return rect;
    }
    bool exists = true;
    bool shown = true;
    // Left, top, right and bottom: 800 by 600 at (200, 150), the same area as the fixture's
    // overlay, so the offsets start at 0.
    WindowRect rect{200, 150, 1000, 750};
    mutable int queries = 0;
    mutable int rectQueries = 0;
};

class FakeFollowView final : public FollowView {
public:
    void SetOverlayShownWithGame(bool shown) override { log.push_back(shown ? "show" : "hide"); }
    void ShowFollowItem(bool checked, bool enabled) override
    {
        // The suffix is added only when the item is disabled, which gives entries such as "item
        // checked" and "item unchecked grayed".
        log.push_back(std::string("item ") + (checked ? "checked" : "unchecked") + (enabled ? "" : " grayed"));
    }
    void TellFollowEnded() override { log.push_back("ended"); }
    std::vector<std::string> log;
};

class Following : public ::testing::Test {
protected:
    // The overlay as the attach left it: on the game's drawing area.
    fakes::FakeWindow overlay{{200, 150, 800, 600}};
    FakeTarget game;
    FakeFollowView view;
    // Built from the three fakes above, so they must be declared before it.
    GameFollow follow{overlay, game, view};

    // Moves the game and reports it at once. Tests of the ticks set game.rect directly instead, so
    // that only a tick can find the move.
    void MoveGame(WindowRect r)
    {
        game.rect = r;
        follow.TargetMayHaveChanged();
    }
};

TEST_F(Following, AnAttachLockFollowsMovesAndResizesKeepingTheFineTuneOffsets)
{
    follow.Begin(Game);
    EXPECT_EQ(view.log, (std::vector<std::string>{"item checked"}));
    EXPECT_TRUE(overlay.writes.empty()) << "the overlay already lay on the game";

    MoveGame({300, 200, 1100, 800});
    EXPECT_EQ(overlay.rect, (OverlayRect{300, 200, 800, 600}));
    // A move writes the position only; nothing else is touched.
    ASSERT_EQ(overlay.writes.size(), 2u);
    EXPECT_EQ(overlay.writes[0].field, fakes::Field::Left);
    EXPECT_EQ(overlay.writes[1].field, fakes::Field::Top);

    ApplyFineTune(overlay, FineTuneOp::ShrinkAll, 5);  // (305, 205, 790, 590)
    ApplyFineTune(overlay, FineTuneOp::MoveRight, 2);  // (307, 205, 790, 590)
    // The fine tuning left offsets of +7 and +5 for the position and -10 for both sizes, so a game
    // of 1920 by 1080 at (0, 0) puts the overlay at (7, 5) with 1910 by 1070.
    MoveGame({0, 0, 1920, 1080});                      // the game's own full screen
    EXPECT_EQ(overlay.rect, (OverlayRect{7, 5, 1910, 1070}));
    // The game is now 640 by 480 at (-50, 40); the same offsets give -43, 45, 630 and 470.
    // Negative positions are kept as they are.
    MoveGame({-50, 40, 590, 520});
    EXPECT_EQ(overlay.rect, (OverlayRect{-43, 45, 630, 470}));
}

TEST_F(Following, AStillGameCostsNoWrite)
{
    follow.Begin(Game);
    for (int i = 0; i < 5; ++i)
        follow.TargetMayHaveChanged();
    EXPECT_TRUE(overlay.writes.empty());
    // The single entry is the item shown by Begin.
    EXPECT_EQ(view.log.size(), 1u);
}

TEST_F(Following, TicksAskLittleOfAStillGameAndFollowAMovingOneTickByTick)
{
    follow.Begin(Game);
    // Begin may query the game itself, so the count restarts here. It then runs on over the calls
    // of ticks, while rectQueries restarts in each of them.
    game.queries = 0;
    const auto ticks = [&](int n) {
        game.rectQueries = 0;
        for (int i = 0; i < n; ++i)
            follow.Tick();
        return game.rectQueries;
    };
    EXPECT_EQ(ticks(StillAfterChecks), StillAfterChecks) << "one rectangle a tick at first";
    EXPECT_EQ(game.queries, StillAfterChecks / FullCheckEveryChecks) << "and the rest now and then";
    EXPECT_EQ(ticks(10 * StillCheckEveryTicks), 10) << "a still game is asked less often";
    EXPECT_TRUE(overlay.writes.empty());

    // Set without a report. The game counts as still by now, so it can take a whole
    // StillCheckEveryTicks before the move is seen.
    game.rect = {300, 150, 1100, 750};
    ticks(StillCheckEveryTicks);
    EXPECT_EQ(overlay.rect.left, 300) << "a move is seen at the next check";
    EXPECT_EQ(ticks(4), 4) << "a moving game is asked at every tick again";

    game.shown = false;  // hidden in place: the rectangle says nothing
    // Long enough for the game to count as still again and then for a full check to come round at
    // the slower pace, since only the full check sees the hiding.
    ticks(StillAfterChecks + StillCheckEveryTicks * FullCheckEveryChecks);
    EXPECT_EQ(view.log.back(), "hide");
    // A missing rectangle is enough to notice the end, so one slow interval will do.
    game.exists = false;
    ticks(StillCheckEveryTicks);
    EXPECT_EQ(view.log.back(), "ended");
}

TEST_F(Following, OffsetsSurviveAGameSmallerThanThem)
{
    // The offsets are +10 and +10 for the position and -20 for both sizes.
    overlay.rect = {210, 160, 780, 580};  // 10 pixels inside each side of the game
    follow.Begin(Game);
    // The game is 10 by 12 here, so the sizes would come out as -10 and -8. The next move shows
    // that the limited sizes didn't replace the stored offsets.
    MoveGame({100, 100, 110, 112});
    EXPECT_EQ(overlay.rect, (OverlayRect{110, 110, 0, 0})) << "the sizes are limited at 0";
    MoveGame({200, 150, 1000, 750});
    EXPECT_EQ(overlay.rect, (OverlayRect{210, 160, 780, 580})) << "the offsets came back once the game grew";
}

TEST_F(Following, MinimisedOrHiddenTheOverlayHidesAndComesBackInItsNewPlace)
{
    follow.Begin(Game);
    view.log.clear();
    game.shown = false;
    follow.TargetMayHaveChanged();
    // The second report finds the game still hidden and must not log another "hide".
    follow.TargetMayHaveChanged();
    EXPECT_EQ(view.log, (std::vector<std::string>{"hide"}));

    game.shown = true;
    // The game moved while hidden, so a single report has to both show the overlay and place it.
    game.rect = {400, 300, 1200, 900};
    follow.TargetMayHaveChanged();
    EXPECT_EQ(view.log, (std::vector<std::string>{"hide", "show"}));
    EXPECT_EQ(overlay.rect, (OverlayRect{400, 300, 800, 600}));
}

TEST_F(Following, TheGameEndingStopsFollowingAndSaysSoOnce)
{
    follow.Begin(Game);
    // Hidden first, so that the end of the game has to bring the overlay back: "show" must come
    // before the item change and the notice.
    game.shown = false;
    follow.TargetMayHaveChanged();
    view.log.clear();
    game.exists = false;
    follow.TargetMayHaveChanged();
    // Repeated to prove that the notice comes just once.
    follow.TargetMayHaveChanged();
    EXPECT_EQ(view.log, (std::vector<std::string>{"show", "item unchecked grayed", "ended"}));
    EXPECT_EQ(overlay.rect, (OverlayRect{200, 150, 800, 600})) << "the overlay stays where it was";
    EXPECT_FALSE(follow.Following());
    follow.SetEnabled(true);
    EXPECT_FALSE(follow.Enabled()) << "nothing left to follow";
}

TEST_F(Following, ALockWithoutTargetFollowsNothingAndGraysTheItem)
{
    follow.Begin(0);
    // Without a target, turning following on changes nothing and adds no second item entry to the
    // log.
    follow.SetEnabled(true);
    MoveGame({0, 0, 10, 10});
    EXPECT_EQ(view.log, (std::vector<std::string>{"item unchecked grayed"}));
    EXPECT_EQ(game.queries, 0);
    EXPECT_TRUE(overlay.writes.empty());
}

TEST_F(Following, TurnedOffItStaysAndTurnedOnItKeepsThePlaceRelativeToTheGameAsItIsThen)
{
    follow.Begin(Game);
    game.shown = false;
    follow.TargetMayHaveChanged();
    view.log.clear();
    // Turning off while the game is hidden must show the overlay again, as no later report would
    // do so.
    follow.SetEnabled(false);
    EXPECT_EQ(view.log, (std::vector<std::string>{"show", "item unchecked"}));
    game.shown = true;
    MoveGame({500, 500, 1300, 1100});
    EXPECT_EQ(overlay.rect, (OverlayRect{200, 150, 800, 600}));

    // The offsets are taken anew here: 200 - 500 = -300 and 150 - 500 = -350. With the game at
    // (510, 490) the overlay lands on (210, 140), and the move made while following was off is not
    // caught up.
    follow.SetEnabled(true);
    MoveGame({510, 490, 1310, 1090});
    EXPECT_EQ(overlay.rect, (OverlayRect{210, 140, 800, 600}));

    // Off, the ticks ask nothing; a window that ended meanwhile is noticed when following is turned on.
    follow.SetEnabled(false);
    game.rectQueries = 0;
    game.exists = false;
    follow.Tick();
    EXPECT_EQ(game.rectQueries, 0);
    view.log.clear();
    follow.SetEnabled(true);
    // No "show" this time, because the overlay was not hidden when the end was noticed.
    EXPECT_EQ(view.log, (std::vector<std::string>{"item unchecked grayed", "ended"}));
}

TEST_F(Following, FullScreenPausesAndLeavingItCatchesUpWithTheGame)
{
    ProgramState state;
    follow.Begin(Game);
    ApplyFineTune(overlay, FineTuneOp::MoveDown, 3);  // (200, 153, 800, 600)
    struct Screen final : ScreenMetrics {
        int ScreenWidth() const override { return 1920; }
        int ScreenHeight() const override { return 1080; }
    } metrics;
    // The rectangle is changed first and the follower told afterwards, on entering and on leaving
    // alike.
    EnterFullScreen(state, overlay, metrics);
    follow.SetOverlayFullScreen(true);
    MoveGame({250, 150, 1050, 750});
    game.shown = false;
    follow.TargetMayHaveChanged();
    EXPECT_EQ(overlay.rect, (OverlayRect{0, 0, 1920, 1080})) << "following went on in full screen";
    // The one entry is again the item from Begin, so the hidden game added no "hide".
    EXPECT_TRUE(view.log.size() == 1u) << "the overlay hid in full screen";

    // Shown again before full screen ends, so that leaving has only a move to catch up with: left
    // goes from 200 to 250 and the 3 pixels of fine tuning stay in 153.
    game.shown = true;
    LeaveFullScreen(state, overlay);
    follow.SetOverlayFullScreen(false);
    EXPECT_EQ(overlay.rect, (OverlayRect{250, 153, 800, 600}));

    // The dot-matrix command covers the screen for a while and puts the overlay back itself.
    follow.Hold();
    MoveGame({260, 150, 1060, 750});
    EXPECT_EQ(overlay.rect.left, 250);
    // The move made during the hold is applied now, without a further report: left goes from 250
    // to 260.
    follow.Release();
    EXPECT_EQ(overlay.rect, (OverlayRect{260, 153, 800, 600}));
}

}  // namespace
}  // namespace vornelle
