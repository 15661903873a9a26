// Pump's panel in a recorded draw: every text of the pendulum panel, the pilot's displays and the
// pause mark stays clear of the catcher, which the game draws over the scene.
#include "MissionGame.h"
#include "framework/windows/WinEnvironment.h"
#include "physics/TinkerToy.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kPump = 17;
constexpr int kCatcher = 2;

class PumpDraw : public zeltest::MissionGame {};

TEST_F(PumpDraw, Pump_ThePanelKeepsClearOfTheCatcher) {
    Zelvane& game = enterWithParseFiles(kPump, "pump.txt");
    // Fonts of one 8-pixel glyph per character that the panel writes.
    const std::string chars = "PDASEaeutrhlmndfoipgsv:.-0123456789 ";
    std::string list, widths, rects, offsets;
    // Character i gets the 8 by 20 cell starting at x = 8 * i, so 'A', at index 2, becomes
    // (16,0,8,20). The 36 characters end at x = 288, inside the 512-pixel sheet; a longer set must
    // still fit that width.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string sep = i == 0 ? "" : ", ";
        list += sep + "'" + chars[i] + "'";
        widths += sep + "8";
        rects += sep + "(" + std::to_string(8 * i) + ",0,8,20)";
        offsets += sep + "(0,0)";
    }
    const std::string glyphs = "Define CharList\r\n(" + list + ")\r\nDefine WidthList\r\n(" +
                               widths + ")\r\nDefine RectList\r\n(" + rects +
                               ")\r\nDefine OffsetList\r\n(" + offsets + ")\r\n";
    constexpr int kSheetWidth = 512;
    constexpr int kSheetHeight = 32;
    // Drops what was recorded before the fonts load, so that the textures found below are the two
    // font sheets alone.
    video.device().forget();
    ASSERT_TRUE(
        zeltest::loadTestFonts({{"FONT_WONB18", "fonts/A", kSheetWidth, kSheetHeight, glyphs},
                                {"FONT_WONB26", "fonts/B", kSheetWidth, kSheetHeight, glyphs}}));
    const auto sheets = zeltest::texturesMade(video.device());
    ASSERT_EQ(sheets.size(), 2u);
    game.screenWriter.init(&game.view, game.screenWidthF);
    runUntilRunning();
    frame(20);
    ASSERT_TRUE(game.parseOk);

    const TTMass& catcher = game.crafts[0]->masses[kCatcher];
    // Pixels per metre across the view's width; the same scale turns the catcher's radius into
    // pixels for both axes.
    const double pixelsPerMetre = game.view.screenWidth / game.view.fovWidth;
    const double r = catcher.radius * pixelsPerMetre;
    const double cx = game.view.screenX(catcher.x);
    const double cy = game.view.screenY(catcher.y);
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        game.pilotItf.names.paused = paused ? 1 : 0;
        // Each pass starts from an empty recording, and no frame runs in between, so the catcher
        // position worked out above holds for both.
        video.device().forget();
        game.wPumpDraw(*Tarn::winEnv().getGraphics());
        const auto quads = zeltest::drawnQuads(video.device(), kSheetWidth, sheets);
        // Without this floor a draw that wrote nothing would pass, since the loop below would have
        // no quads to check.
        ASSERT_GT(quads.size(), 20u); // the panel and the display line were written
        for (const zeltest::DrawnQuad& q : quads) {
            // Tests against the square around the catcher, so a glyph in its corner fails even
            // outside the circle. Touching counts as overlap: with cx = 100 and r = 20, a right
            // edge at 79 is clear, at 80 not.
            const bool clear =
                q.right < cx - r || q.left > cx + r || q.bottom < cy - r || q.top > cy + r;
            EXPECT_TRUE(clear) << "a glyph at (" << q.left << ", " << q.top
                               << ") over the catcher at (" << cx << ", " << cy << ")";
        }
    }
}

} // namespace
