#pragma once

// The parse-error block's four texts as the recording video device drew them. The test fonts
// have one glyph for one letter of each text ("P", "Z", "L", "Y"; 10 to 13 wide, 20 high;
// "WhiteOnBlack26" at 1.5 times "WhiteOnBlack18"), so each text is one quad whose source names
// the text.
#include "game/Zelvane.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zeltest {

// Loads the fonts above and points the game's writer at them; more fonts, when a test's scene
// writes in them, at the scales given ("BlackOnGray36", then "White52").
inline bool loadParseErrorFonts(Zelvane& game, const std::vector<float>& moreScales = {}) {
    const std::string glyphs = "Define CharList\r\n('P', 'Z', 'L', 'Y')\r\n"
                               "Define WidthList\r\n(10, 11, 12, 13)\r\n"
                               "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,12,20),"
                               "(33,0,13,20))\r\n"
                               "Define OffsetList\r\n((0,0),(0,0),(0,0),(0,0))\r\n";
    const auto scaled = [&glyphs](float scale) {
        std::ostringstream text;
        text << glyphs << "LayerSetScale 0 " << scale << ";\r\n";
        return text.str();
    };
    std::vector<TestFont> fonts = {{"FONT_WONB18", "fonts/A", 64, 32, glyphs},
                                   {"FONT_WONB26", "fonts/B", 64, 32, scaled(1.5f)}};
    const char* more[][2] = {{"FONT_BONG36", "fonts/C"}, {"FONT_W52", "fonts/D"}};
    for (std::size_t i = 0; i < moreScales.size() && i < std::size(more); ++i) {
        fonts.push_back({more[i][0], more[i][1], 64, 32, scaled(moreScales[i])});
    }
    const bool loaded = loadTestFonts(fonts);
    game.screenWriter.init(&game.view, game.screenWidthF);
    return loaded;
}

// How many times each of the four texts (heading, three lines) was drawn centred across the
// screen at its height (y from the bottom, screen fractions) and at its size: "PARSE ERROR:" at
// 1.32 in the larger font, the lines at 1.1.
inline std::vector<int> parseErrorBlock(const Zelvane& game, const RecordingVideoDevice& device,
                                        const double (&ys)[4]) {
    const std::vector<DrawnQuad> quads = drawnQuads(device, 64.0f);
    const float s = game.screenWriter.scale;
    const float width = game.screenWriter.screenWidth;
    const float height = game.screenWriter.screenHeight;
    const struct {
        float sourceX, glyphWidth, size; // size: the font's layer scale times the text's
    } texts[4] = {{0, 10, 1.5f * 1.32f}, {10, 11, 1.1f}, {21, 12, 1.1f}, {33, 13, 1.1f}};
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t) {
        for (const DrawnQuad& q : quads) {
            // Centred on the place, to within half a pixel (the writer centres in whole pixels).
            if (q.sourceX == texts[t].sourceX &&
                std::abs((q.left + q.right) / 2 - 0.5f * width) <= 0.5f &&
                std::abs((q.top + q.bottom) / 2 - (1.0f - static_cast<float>(ys[t])) * height) <
                    1e-3f &&
                std::abs(q.right - q.left - texts[t].glyphWidth * texts[t].size * s) < 1e-3f &&
                std::abs(q.bottom - q.top - 20 * texts[t].size * s) < 1e-3f) {
                ++found[static_cast<std::size_t>(t)];
            }
        }
    }
    return found;
}

} // namespace zeltest
