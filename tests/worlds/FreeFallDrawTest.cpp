// The data panel of the free-fall docking mission (world 1) and of the free flights (worlds 5 and
// 7) in a recorded draw: the panel's first line rises with the displays shown, so that the
// pilot's labels stay above the strip chart in the lower right corner.
#include "MissionGame.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"
#include "toolkit/DataPlot.h"
#include "worlds/wFFall.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kDocking = 1;
constexpr int kFreeFlight = 5;
// The test fonts' sheet.
constexpr int kSheetWidth = 64;
constexpr int kSheetHeight = 32;

class FreeFallDraw : public zeltest::MissionGame {
protected:
    // The world entered from the hub, with fonts of four glyphs: 'Z' begins "ZelCraft Data",
    // 'f' stands in "ZelCraft" and "Data from Pilot", 'J' and 'K' are the pilot's labels; no other
    // text of the panel holds one of them.
    Zelvane& enter(int index) {
        Zelvane& game = loadGame();
        const std::string glyphs = "Define CharList\r\n('Z', 'f', 'J', 'K')\r\n"
                                   "Define WidthList\r\n(8, 8, 8, 8)\r\n"
                                   "Define RectList\r\n((0,0,8,20),(8,0,8,20),(16,0,8,20),"
                                   "(24,0,8,20))\r\n"
                                   "Define OffsetList\r\n((0,0),(0,0),(0,0),(0,0))\r\n";
        // The hub's start leaves pictures to decode in the background; a group's load finishes
        // them first, so finish them here, before the count of the textures the fonts make.
        EXPECT_TRUE(Tarn::env().getResourceManager()->finishDeferredDecode());
        video.device().forget();
        EXPECT_TRUE(zeltest::loadTestFonts(
            {{"FONT_WONB18", "fonts/A", kSheetWidth, kSheetHeight, glyphs},
             {"FONT_WONB26", "fonts/B", kSheetWidth, kSheetHeight, glyphs}}));
        sheets = zeltest::texturesMade(video.device());
        EXPECT_EQ(sheets.size(), 2u);
        game.screenWriter.init(&game.view, game.screenWidthF);
        return enterWorld(index);
    }

    // The heights (screen fractions from the bottom) of the glyphs drawn, in drawing order, with
    // the glyph each shows.
    struct Glyph {
        char c;
        double y;
    };
    std::vector<Glyph> drawnGlyphs(Zelvane& game, void (Zelvane::*draw)(Tarn::Graphics&)) {
        video.device().forget();
        (game.*draw)(*Tarn::winEnv().getGraphics());
        const float height = game.screenWriter.screenHeight;
        std::vector<Glyph> glyphs;
        for (const zeltest::DrawnQuad& q :
             zeltest::drawnQuads(video.device(), kSheetWidth, sheets)) {
            const char c = "ZfJK"[static_cast<int>(q.sourceX) / 8];
            glyphs.push_back({c, 1.0 - (q.top + q.bottom) / 2.0 / height});
        }
        return glyphs;
    }

    // The glyphs drawn are the ones expected, each at its height to half a pixel.
    static void expectGlyphs(const std::vector<Glyph>& glyphs, const std::vector<Glyph>& expected) {
        ASSERT_EQ(glyphs.size(), expected.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].c, expected[i].c) << i;
            EXPECT_NEAR(glyphs[i].y, expected[i].y, 0.5 / 726.0) << i;
        }
    }

    std::vector<platform::TextureId> sheets; // the test fonts' textures
};

// A module that labels display slots 0 and 2 makes the free flight's count 2 at the next control
// tick: "ZelCraft Data" moves up to 0.87, "Data from Pilot" follows the total-mass line 0.04 +
// 0.05 lower, and the two labels come 0.04 and 0.035 below it, above the chart's box (top 0.2).
// Without labels the panel starts at 0.75 and lists nothing.
TEST_F(FreeFallDraw, freeFall303_TheModulesLabelsRaiseThePanelAboveTheChart) {
    Zelvane& game = enter(kFreeFlight);
    PilotItfNames::Display* displays = game.pilotItf.names.displays;
    displays[0] = {1, "J"};
    displays[1] = {0, "K"}; // not labelled: not listed
    displays[2] = {1, "K"};
    game.freeFall.displayCount = 0; // the docking mission's own count plays no part here
    game.wScratchPostItf(0.02);
    ASSERT_EQ(game.pilotDisplayCount, 2);

    const std::vector<Glyph> glyphs = drawnGlyphs(game, &Zelvane::wFreeFall303Draw);
    const double top = 0.87;
    // The panel's steps from the first line down to the total-mass line, then the distance
    // heading's place.
    const double toMass =
        0.035 + 0.04 + 0.035 + 0.035 + 0.04 + 0.035 + 0.035 + 0.04 + 0.035 + 0.035 + 0.04 + 0.04;
    const double pilot = top - toMass - 0.04 - 0.05;
    const std::vector<Glyph> expected = {
        {'Z', top}, {'f', top}, {'f', pilot}, {'J', pilot - 0.04}, {'K', pilot - 0.075}};
    expectGlyphs(glyphs, expected);
    const float chartTop = 0.2f;
    EXPECT_GT(glyphs.back().y, chartTop + 0.02);

    displays[0].kind = 0;
    displays[2].kind = 0;
    game.wScratchPostItf(0.02);
    const std::vector<Glyph> bare = drawnGlyphs(game, &Zelvane::wFreeFall303Draw);
    ASSERT_EQ(bare.size(), 2u); // "ZelCraft Data" alone
    EXPECT_NEAR(bare[0].y, 0.75, 0.5 / 726.0);
}

// The docking mission places its panel by its own displays and lists only the slots they fill,
// with "Distance to Bottom" and its read-out above "Data from Pilot".
TEST_F(FreeFallDraw, freeFall_ItsOwnDisplaysPlaceThePanelAndOnlyTheirSlotsAreListed) {
    Zelvane& game = enter(kDocking);
    PilotItfNames::Display* displays = game.pilotItf.names.displays;
    displays[0] = {1, "J"};
    displays[1] = {1, "K"};
    displays[2] = {1, "J"}; // left by an earlier world: not one of the mission's
    game.freeFall.displayCount = 2;
    game.pilotDisplayCount = 0;

    const std::vector<Glyph> glyphs = drawnGlyphs(game, &Zelvane::wFFallDraw);
    const double top = 0.87;
    const double toMass =
        0.035 + 0.04 + 0.035 + 0.035 + 0.04 + 0.035 + 0.035 + 0.04 + 0.035 + 0.035 + 0.04 + 0.04;
    const double pilot = top - toMass - 0.04 - 0.035 - 0.05;
    const std::vector<Glyph> expected = {
        {'Z', top}, {'f', top}, {'f', pilot}, {'J', pilot - 0.04}, {'K', pilot - 0.075}};
    expectGlyphs(glyphs, expected);
}

} // namespace
