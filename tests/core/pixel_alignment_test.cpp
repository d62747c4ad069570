#include "core/pixel_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/fakes/fake_ports.h"
#include "core/fakes/recording_surface.h"
#include "e2e/demo_frame.h"

namespace vornelle {
namespace {

using fakes::FakeScreen;
using fakes::FakeView;
using fakes::OpKind;
using fakes::RecordingSurface;

// A 224-row game on 1080 screen rows, 320 columns on 1366, inside bars of 30 and 12 pixels.
const PixelGrid arcade{{1366.0 / 320, 30, 30, 1396}, {1080.0 / 224, 12, 12, 1092}};

bool Dark(const RecordingSurface& s, int x, int y)
{
    return s.PixelAt(x, y) == Black;
}

// Row by row: every source row's band has the thickness and ends on the row's lower edge.
void ExpectRowBands(const RecordingSurface& s, const PixelGrid& grid, int x, int thickness)
{
    const AxisGrid& rows = grid.rows;
    for (int k = 0; k < rows.RowCount(); ++k) {
        const int top = rows.Boundary(k), bottom = rows.Boundary(k + 1);
        for (int y = top; y < bottom; ++y)
            ASSERT_EQ(Dark(s, x, y), y >= bottom - thickness) << "row " << k << " y " << y;
    }
}

TEST(RenderAlignedScanPattern, RowModesEndEveryBandOnTheSourceRowsLowerEdge)
{
    static constexpr std::tuple<ScanMode, int> cases[] = {
        {ScanMode::HorizontalInterlacedX1, 2},  // 1 of 2 of 4.82
        {ScanMode::HorizontalInterlacedX2, 3},  // 2 of 3
        {ScanMode::HorizontalDoubleX1, 2},      // 1 of 3
        {ScanMode::HorizontalDoubleX2, 2},      // 2 of 4
    };
    for (const auto& [mode, thickness] : cases) {
        SCOPED_TRACE(std::string(CaptionOf(mode)));
        RecordingSurface surface(1920, 1200, true);
        RenderAlignedScanPattern(mode, surface, arcade);
        ExpectRowBands(surface, arcade, 700, thickness);
        // The last band ends on the picture's bottom edge.
        EXPECT_TRUE(Dark(surface, 700, 1091));
        // Nothing beside the picture.
        for (const int y : {0, 11, 1092, 1199})
            EXPECT_EQ(surface.Row(y, 1920), std::string(1920, '.')) << y;
        EXPECT_FALSE(Dark(surface, 29, 1091));
        EXPECT_FALSE(Dark(surface, 1396, 1091));
        EXPECT_TRUE(Dark(surface, 1395, 1091));
        // No column bands in a row mode.
        EXPECT_EQ(surface.Column(35, 1200).find('#'), surface.Column(700, 1200).find('#'));
    }
}

TEST(RenderAlignedScanPattern, ColumnsGridsAndDotsFollowTheSourceColumns)
{
    RecordingSurface columns(1500, 1100, true);
    RenderAlignedScanPattern(ScanMode::VerticalDoubleX1, columns, arcade);
    for (int j = 0; j < arcade.columns.RowCount(); ++j) {
        const int right = arcade.columns.Boundary(j + 1);
        ASSERT_TRUE(Dark(columns, right - 1, 500)) << j;
        ASSERT_FALSE(Dark(columns, right - 2, 500)) << j;  // 1 of 3 of 4.27 is one pixel
    }
    EXPECT_FALSE(Dark(columns, 1395, 11));

    RecordingSurface grid(1500, 1100, true);
    RenderAlignedScanPattern(ScanMode::GridX2, grid, arcade);
    ExpectRowBands(grid, arcade, 31, 2);  // one third of 4.82, rounded; x = 31 lies in a clear column
    EXPECT_TRUE(Dark(grid, arcade.columns.Boundary(1) - 1, 13));

    RecordingSurface dots(1500, 1100, true);
    RenderAlignedScanPattern(ScanMode::CrtDots, dots, arcade);
    // A 2 x 2 dot in each source pixel's lower right corner, nothing else.
    const int right = arcade.columns.Boundary(1), bottom = arcade.rows.Boundary(1);
    EXPECT_EQ(dots.Row(bottom - 1, right).substr(30), std::string(right - 32, '.') + "##");
    EXPECT_EQ(dots.Row(bottom - 3, right).substr(30), std::string(right - 30, '.'));
    EXPECT_EQ(dots.Count(OpKind::Point), 320u * 224u * 4u);
}

TEST(RenderAlignedScanPattern, TheVeilCoversOnlyThePicture)
{
    RecordingSurface surface(1500, 1100, true);
    RenderAlignedScanPattern(ScanMode::BrightnessVeil, surface, arcade);
    EXPECT_EQ(surface.Row(12, 1500), std::string(30, '.') + std::string(1366, '#') + std::string(104, '.'));
    EXPECT_EQ(surface.Row(1091, 1500), surface.Row(12, 1500));
    EXPECT_EQ(surface.Row(11, 1500), std::string(1500, '.'));
}

TEST(RenderAlignedScanPattern, NoSliverOfABandWhereTheFoundEdgeLiesJustAfterABoundary)
{
    // A found origin a fraction past the picture's first row: the row before it would end one pixel in.
    const PixelGrid grid{{3.375, 10.6, 10, 550}, {3.375, 20.6, 20, 425}};
    RecordingSurface surface(600, 450, true);
    RenderAlignedScanPattern(ScanMode::HorizontalInterlacedX1, surface, grid);
    EXPECT_EQ(surface.Column(100, 26).substr(18), "....##.#");
}

TEST(AlignedBandThickness, NeverFillsAWholeRow)
{
    static constexpr std::tuple<ScanMode, double, int> cases[] = {
        {ScanMode::HorizontalInterlacedX1, 2, 1}, {ScanMode::HorizontalInterlacedX2, 2, 1},
        {ScanMode::HorizontalInterlacedX2, 3, 2}, {ScanMode::HorizontalInterlacedX2, 16, 11},
        {ScanMode::HorizontalDoubleX1, 1.5, 1},   {ScanMode::GridX1, 9, 5},
    };
    for (const auto& [mode, period, want] : cases)
        EXPECT_EQ(AlignedBandThickness(mode, period), want) << CaptionOf(mode) << " " << period;
}

// The console's marks and messages, in order.
class RecordingConsole final : public ConsoleView {
public:
    void SetItemChecked(CommandId item, bool checked) override
    {
        log.push_back(std::to_string(Id(item)) + (checked ? " on" : " off"));
    }
    void SetConsoleShown(bool) override {}
    void SetConsoleEnabled(bool) override {}
    void ShowMessage(const MessageText& message) override { log.push_back(std::string(message.text)); }
    std::vector<std::string> log;
};

// The demo frame enlarged 4.5 times with nearest neighbour, under a client area that the test moves.
class FakeOverlayScreen final : public ScreenUnderOverlay {
public:
    explicit FakeOverlayScreen(bool flat = false)
    {
        const demo::Pixels frame = demo::DrawGameScreen();
        read.left = 200, read.top = 100, read.width = 720, read.height = 540;
        for (int y = 0; y < read.height; ++y)
            for (int x = 0; x < read.width; ++x)
                read.pixels.push_back(flat ? 0x102030u : frame[(y * 2 / 9) * demo::screenWidth + x * 2 / 9]);
    }
    std::optional<ScreenRead> ReadUnderOverlay() override
    {
        ++reads;
        return read;
    }
    WindowRect ClientRectOnScreen() const override { return client; }

    ScreenRead read;
    WindowRect client{200, 100, 920, 640};
    int reads = 0;
};

struct Rig {
    explicit Rig(bool flat = false) : screen(flat) {}
    ProgramState state;
    ModeChecks checks;
    RecordingSurface surface{1920, 1080, true};
    FakeScreen metrics{1920, 1080};
    FakeView view{surface, state, checks};
    PatternContext patterns{state, checks, surface, metrics, view, view};
    PixelAlignment alignment;
    FakeOverlayScreen screen;
    RecordingConsole console;
    AlignmentContext context{patterns, alignment, screen, console};
};

// Screen rows on which a band ends, read down one column of the surface placed at the client's top.
std::vector<int> BandEnds(const RecordingSurface& s, int x, int clientTop)
{
    std::vector<int> ends;
    for (int y = 0; y + 1 < s.Height(); ++y)
        if (Dark(s, x, y) && !Dark(s, x, y + 1)) ends.push_back(clientTop + y + 1);
    return ends;
}

TEST(AutoAlignCommand, DrawsTheModeOnTheFoundGridAndKeepsItOnTheScreenWhenTheOverlayMoves)
{
    Rig rig;
    MarkModeOnConsoleMenu(rig.checks, ScanMode::HorizontalInterlacedX1);
    AutoAlignCommand(rig.context);
    ASSERT_TRUE(rig.alignment.screenGrid.has_value());
    EXPECT_EQ(rig.console.log, std::vector<std::string>{std::to_string(Id(CommandId::AutoAlignPixels)) + " on"});
    std::vector<int> want;
    for (int k = 1; k <= 120; ++k)
        want.push_back(100 + (k * 9 + 1) / 2);  // where row k begins: ceil(4.5 k)
    EXPECT_EQ(BandEnds(rig.surface, 300, 100), want);

    // A fine-tune move of 5 down and right: the bands stay on the same screen rows.
    rig.screen.client = {205, 105, 925, 645};
    EXPECT_TRUE(RedrawAligned(rig.context));
    std::vector<int> inside;
    for (const int y : want)
        if (y > 105) inside.push_back(y);
    EXPECT_EQ(BandEnds(rig.surface, 300, 105), inside);

    // A new mode keeps alignment: the redraw after it draws the new mode on the grid.
    MarkModeOnConsoleMenu(rig.checks, ScanMode::VerticalInterlacedX1);
    EXPECT_TRUE(RedrawAligned(rig.context));
    // Source column 1 ends at screen x 209: its band is screen x 207 and 208.
    EXPECT_EQ(rig.surface.Row(50, 6), "..##..");

    CancelAlignmentCommand(rig.context);
    EXPECT_FALSE(rig.alignment.screenGrid.has_value());
    EXPECT_FALSE(RedrawAligned(rig.context));
    EXPECT_EQ(rig.surface.Column(1, 1080).substr(0, 4), "....");  // the fixed rhythm again: x = 2, 4, ...
    EXPECT_EQ(rig.surface.Row(0, 6), "..#.#.");
}

TEST(AutoAlignCommand, SaysSoAndLeavesThePatternWhenNothingIsFound)
{
    Rig rig(true);
    RenderScanPattern(ScanMode::GridX1, rig.surface, rig.metrics);
    rig.surface.ClearLog();
    AutoAlignCommand(rig.context);
    EXPECT_FALSE(rig.alignment.screenGrid.has_value());
    EXPECT_EQ(rig.console.log, std::vector<std::string>{std::string(PixelGridNotFound.text)});
    EXPECT_TRUE(rig.surface.Ops().empty());
}

TEST(AlignToResolution, TakesTheClientAreaAsThePictureAndRefusesTooFinePixels)
{
    Rig rig;
    MarkModeOnConsoleMenu(rig.checks, ScanMode::HorizontalInterlacedX1);
    EXPECT_FALSE(AlignToResolution(rig.context, 720, 540));
    EXPECT_FALSE(rig.alignment.screenGrid.has_value());
    ASSERT_TRUE(AlignToResolution(rig.context, 160, 120));
    EXPECT_EQ(rig.alignment.screenGrid->rows.Boundary(1), 105);
    EXPECT_EQ(rig.alignment.screenGrid->rows.end, 640);
    EXPECT_EQ(rig.screen.reads, 0);
}

}  // namespace
}  // namespace vornelle
