/*
 * Checks which strings a billboard shows at a given time, and where and how large it draws them.
 * The first tests ask the board directly for its visible range; the drawing tests send it through
 * a screen writer to a recording video device and compare the glyph quads. Messages go in first,
 * because stages refer to them by one-based position, while the visible range comes back
 * zero-based. The board remembers its current stage between queries, so the times within a test
 * run forward.
 */
#include "toolkit/Billboard.h"

#include "framework/Font.h"
#include "framework/Game.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the board shows at time t: the zero-based range, or (-1, -1) for nothing.
std::pair<int, int> shown(Billboard& board, double t) {
    int first = -1;
    int last = -1;
    // A false answer becomes one fixed pair, so the tests do not depend on what the board leaves
    // in first and last.
    if (!board.visibleStrings(t, first, last)) {
        return {-1, -1};
    }
    return {first, last};
}

constexpr std::pair<int, int> kBlank{-1, -1};

TEST(Billboard, HoldsEightStringsAndRefusesANinth) {
    Billboard board;
    EXPECT_EQ(shown(board, 0.0), kBlank);
    for (int i = 0; i < 8; ++i) {
        // Each string gets values derived from its index, so a mixed-up slot shows: the last, i =
        // 7, has font 7 % 2 = 1 and x 1.25 * 7 = 8.75, as checked below.
        board.addToMessage("line " + std::to_string(i), i % 2, 1, 1.25 * i, -2.5, 0.9);
    }
    zeltest::StdoutCapture capture;
    board.addToMessage("ninth", 0, 0, 0.0, 0.0, 1.0);
    EXPECT_EQ(capture.text(), "Billbooard::addToMessage: cannot add more strings\n");
    // The refused string must leave the count and the last slot as they were.
    EXPECT_EQ(board.stringCount, 8);
    EXPECT_EQ(board.strings[7].text, "line 7");
    EXPECT_EQ(board.strings[7].font, 1);
    EXPECT_FLOAT_EQ(board.strings[7].x, 8.75f);
    EXPECT_FLOAT_EQ(board.strings[7].size, 0.9f);
    // Without stages every string shows all the time.
    EXPECT_EQ(shown(board, 0.0), std::make_pair(0, 7));
    EXPECT_EQ(shown(board, 100.0), std::make_pair(0, 7));

    board.reset();
    EXPECT_FALSE(board.hasStrings);
    EXPECT_EQ(shown(board, 0.0), kBlank);
    // After the reset, filling starts at slot 0 again, so the range is one string and not the
    // eight from before.
    board.addToMessage("again", 0, 0, 0.0, 0.0, 1.0);
    EXPECT_EQ(board.strings[0].text, "again");
    EXPECT_EQ(shown(board, 0.0), std::make_pair(0, 0));
}

TEST(Billboard, StagesNeedStringsInOrderAndAtMostEight) {
    Billboard board;
    board.addToMessage("a", 0, 0, 0, 0, 1);
    board.addToMessage("b", 0, 0, 0, 0, 1);
    struct Case {
        int first, last;
        const char* message;
    };
    // With two strings stored, the cases are a range running backwards, an end past the last
    // string, and a zero start, which is invalid because positions count from 1.
    for (const Case& c : {Case{2, 1, "2, 1"}, Case{1, 3, "1, 3"}, Case{0, 1, "0, 1"}}) {
        zeltest::StdoutCapture capture;
        board.addToCycle(c.first, c.last, 1.0);
        EXPECT_EQ(capture.text(),
                  std::string("Billboard::addToCycle: problem with indices: ") + c.message + "\n");
        EXPECT_EQ(board.stageCount, 0);
        EXPECT_FALSE(board.hasStages);
    }
    // The same range may be added repeatedly; the limit of eight counts stages, not distinct
    // strings.
    for (int i = 0; i < 8; ++i) {
        board.addToCycle(1, 2, 1.0);
    }
    zeltest::StdoutCapture capture;
    board.addToCycle(1, 1, 1.0);
    EXPECT_EQ(capture.text(), "Billboard::addToCycle: cannot add more stages\n");
    EXPECT_EQ(board.stageCount, 8);
}

TEST(Billboard, CyclesThroughItsStagesWithABlankGapAtTheEnd) {
    // Strings 1 and 2 for 4 s, string 3 for 2 s, nothing for 0.5 s, and again.
    Billboard board;
    for (const char* text : {"one", "two", "three"}) {
        board.addToMessage(text, 0, 0, 0, 0, 1);
    }
    board.addToCycle(1, 2, 4.0);
    board.addToCycle(3, 3, 2.0);
    struct Step {
        double t;
        std::pair<int, int> expected;
    };
    // The first query, at 10.0, starts the cycle. Its stages then end at 14.0 and 16.0, the gap at
    // 16.5, and the next round's at 20.5, 22.5 and 23.0. A boundary time already belongs to what
    // follows, as 14.0 and 16.5 show.
    const Step steps[] = {{10.0, {0, 1}}, {13.9, {0, 1}}, {14.0, {2, 2}}, {15.9, {2, 2}},
                          {16.0, kBlank}, {16.4, kBlank}, {16.5, {0, 1}}, {20.4, {0, 1}},
                          {20.5, {2, 2}}, {22.6, kBlank}, {23.1, {0, 1}}};
    for (const Step& step : steps) {
        EXPECT_EQ(shown(board, step.t), step.expected) << "at " << step.t;
    }
    // Adding a stage starts the cycle again at the next draw.
    board.addToCycle(1, 3, 1.0);
    // -1 means no stage has begun; the query at 30.0 therefore starts with the first stage,
    // whatever the old cycle would have shown then.
    EXPECT_EQ(board.currentStage, -1);
    EXPECT_EQ(shown(board, 30.0), std::make_pair(0, 1));

    // A longer gap, set by the owner.
    Billboard slow;
    slow.addToMessage("x", 0, 0, 0, 0, 1);
    slow.addToCycle(1, 1, 1.0);
    // One second of text and two of gap make a round of 3 s, so the string returns exactly at 3.0.
    slow.gap = 2.0;
    EXPECT_EQ(shown(slow, 0.0), std::make_pair(0, 0));
    EXPECT_EQ(shown(slow, 1.0), kBlank);
    EXPECT_EQ(shown(slow, 2.9), kBlank);
    EXPECT_EQ(shown(slow, 3.0), std::make_pair(0, 0));
}

TEST(Billboard, AStageWithANegativeDurationIsSkippedAtTheNextDraw) {
    Billboard board;
    board.addToMessage("a", 0, 0, 0, 0, 1);
    board.addToMessage("b", 0, 0, 0, 0, 1);
    board.addToCycle(1, 1, -3.0);
    board.addToCycle(2, 2, 1.0);
    // The negative duration is stored as zero, so it cannot move the cycle's clock backwards.
    EXPECT_EQ(board.stages[0].duration, 0.0);
    // The first query passes over the empty first stage at once. The second stage then runs from
    // 5.0 to 6.0 and the gap to 6.5, where the empty stage comes up again.
    EXPECT_EQ(shown(board, 5.0), std::make_pair(1, 1));
    EXPECT_EQ(shown(board, 5.5), std::make_pair(1, 1));
    EXPECT_EQ(shown(board, 6.0), kBlank);
    EXPECT_EQ(shown(board, 6.5), std::make_pair(0, 0)); // shown for the one draw it's due
    EXPECT_EQ(shown(board, 6.6), std::make_pair(1, 1));
}

// The boards through a writer over two test fonts with the same glyphs, "WhiteOnBlack18" at
// scale 1 and "WhiteOnBlack26" at 1.5: "A" is 10 x 20 at scale 1 and size 1.
class BillboardDrawTest : public zeltest::HeadlessTest {
protected:
    BillboardDrawTest() {
        // The environment must be running before the fonts load, as they go through its resource
        // manager, and the writer is set up once both the fonts and the view are ready.
        startEnvironment(968, 726, "caption");
        const std::string glyphs = "Define CharList\r\n('A', 'V')\r\n"
                                   "Define WidthList\r\n(10, 11)\r\n"
                                   "Define RectList\r\n((0,0,10,20),(10,0,11,20))\r\n"
                                   "Define OffsetList\r\n((0,0),(0,0))\r\n";
        EXPECT_TRUE(zeltest::loadTestFonts(
            {{"FONT_WONB18", "fonts/A", 64, 32, glyphs},
             {"FONT_WONB26", "fonts/B", 64, 32, glyphs + "LayerSetScale 0 1.5;\r\n"},
             {"FONT_BONG36", "fonts/C", 64, 32, glyphs + "LayerSetScale 0 2;\r\n"},
             {"FONT_W52", "fonts/D", 64, 32, glyphs + "LayerSetScale 0 3;\r\n"}}));
        view.setScreenResolution(968, 726);
        view.setDomain(1024, 768);
        view.setFOV(100, 1, 500, 400);
        writer.init(&view, 968);
        // Drops whatever set-up sent to the device, so the first look holds only what the test
        // draws.
        video.device().forget();
    }

    Tarn::Graphics& g() { return *Tarn::winEnv().getGraphics(); }
    Tarn::Font* font(const char* id) { return Tarn::env().getResourceManager()->getFont(id); }
    // The glyph quads drawn since the last look.
    std::vector<zeltest::DrawnQuad> drawn() {
        std::vector<zeltest::DrawnQuad> quads = zeltest::drawnQuads(video.device(), 64.0f);
        // Looking also clears the record, so a test that needs the quads twice must keep the
        // returned vector.
        video.device().forget();
        return quads;
    }

    ViewManager view;
    ScreenWriter writer;
};

TEST_F(BillboardDrawTest, EachStringTakesItsFontAlignmentAndSizeAtScreenFractions) {
    Billboard board;
    // Positions are now fractions of the 968 x 726 screen, with y measured up from the bottom:
    // 0.25 gives row 726 * 0.75 = 544.5, the centre of the second quad's 529.5 to 559.5.
    board.screenCoordinates = 1;
    board.addToMessage("A", 0, 1, 0.5, 0.5, 1.0);  // starts at x 484
    board.addToMessage("A", 1, 2, 0.5, 0.25, 1.0); // 15 wide, ends at 484
    board.addToMessage("A", 0, 0, 0.25, 0.5, 2.0); // 20 wide, centred on 242
    board.addToMessage("A", 1, 3, 0.5, 0.5, 1.0);  // not drawn
    board.draw(g(), 0.0, writer);
    const auto quads = drawn();
    // Alignment 3 yields no quad, so four strings give three.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_TRUE(zeltest::quadAt(quads[0], 484, 353, 494, 373, 0));
    EXPECT_TRUE(zeltest::quadAt(quads[1], 469, 529.5f, 484, 559.5f, 0));
    // At size 2 the 10 x 20 glyph becomes 20 x 40, centred on (242, 363).
    EXPECT_TRUE(zeltest::quadAt(quads[2], 232, 343, 252, 383, 0));
    EXPECT_EQ(writer.getFont(), font("FONT_WONB18")) << "set back after drawing";
}

TEST_F(BillboardDrawTest, WorldStringsFollowTheViewAndScaleWithItsZoomWhenAsked) {
    Billboard board;
    board.addToMessage("A", 1, 0, 480.0, 410.0, 1.0);
    board.view = &view;
    board.baseZoom = 0.5;
    view.adjustFOV(2.0, 490, 400);
    // Taken after the view has been zoomed; positions from before would not match where the board
    // draws.
    const auto x = static_cast<float>(view.screenX(480.0));
    const auto y = static_cast<float>(view.screenY(410.0));

    board.drawScaled(g(), 0.0, writer); // not scaling with the zoom: 15 wide, centred
    EXPECT_FLOAT_EQ(board.textScale, 1.0f);
    EXPECT_TRUE(zeltest::quadAt(drawn()[0], x - 7.5f, y - 15, x + 7.5f, y + 15, 0));

    // Font 1 makes the glyph 15 x 30, and the factor 2 / 0.5 = 4 makes it 60 x 120, hence 30 and
    // 60 to either side of the centre.
    board.scaleWithZoom = true; // zoom 2 over the base zoom 0.5: four times as large
    board.drawScaled(g(), 0.0, writer);
    EXPECT_FLOAT_EQ(board.textScale, 4.0f);
    EXPECT_TRUE(zeltest::quadAt(drawn()[0], x - 30, y - 60, x + 30, y + 60, 0));

    board.strings[0].alignment = 1;
    // Plain draw does not work out the zoom again but keeps the factor 4 from the last drawScaled:
    // the right-aligned glyph below still starts 60 to the left of x.
    board.draw(g(), 0.0, writer);
    EXPECT_FLOAT_EQ(drawn()[0].left, x);
    board.strings[0].alignment = 2;
    board.draw(g(), 0.0, writer);
    EXPECT_FLOAT_EQ(drawn()[0].left, x - 60);

    // The next message after a reset is drawn at its own size until the zoom is asked again;
    // the board stays tied to the view.
    board.reset();
    board.addToMessage("A", 1, 0, 480.0, 410.0, 1.0);
    board.draw(g(), 0.0, writer);
    EXPECT_TRUE(zeltest::quadAt(drawn()[0], x - 7.5f, y - 15, x + 7.5f, y + 15, 0));
    EXPECT_EQ(board.view, &view);
    EXPECT_TRUE(board.scaleWithZoom);
}

TEST_F(BillboardDrawTest, OnlyTheCurrentStageIsDrawnAndUndrawableStringsStillSetTheirFonts) {
    Billboard board;
    board.screenCoordinates = 1;
    board.addToMessage("A", 0, 1, 0.1, 0.5, 1.0);
    board.addToMessage("AV", 0, 1, 0.2, 0.5, 1.0);
    board.addToMessage("AVA", 0, 1, 0.3, 0.5, 1.0);
    board.addToCycle(2, 3, 1.0);
    board.draw(g(), 0.0, writer);
    // Two glyphs and three glyphs; the first string's single glyph would make it six.
    EXPECT_EQ(drawn().size(), 5u); // "AV" and "AVA"
    board.draw(g(), 1.0, writer);
    EXPECT_TRUE(drawn().empty()); // the gap

    Billboard hidden;
    hidden.screenCoordinates = 1;
    hidden.addToMessage("A", 1, 3, 0.5, 0.5, 1.0);
    // Starts from a font that is neither the string's nor the one expected at the end, so the last
    // check proves that draw changed the writer's font even though no glyph was drawn.
    writer.setFont("White52");
    zeltest::StdoutCapture capture;
    hidden.draw(g(), 0.0, writer);
    EXPECT_EQ(capture.text(), "");
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(writer.getFont(), font("FONT_WONB18"));
}

} // namespace
