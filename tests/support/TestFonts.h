#pragma once

#include "platform/Video.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zeltest {

class RecordingVideoDevice;

// A bitmap font made for a test: its manifest id, its path without extension (relative to the
// working folder), the size of its sheet (plain opaque white) and its description text.
struct TestFont {
    std::string id;
    std::string path;
    int sheetWidth = 64;
    int sheetHeight = 32;
    std::string description;
};

// Writes each font's sheet (.png) and description (.txt) and a manifest naming them in the
// group "fonts", has the environment's resource manager read it and loads the group. Answers
// false when a file can't be written or the group doesn't load. Needs the environment.
bool loadTestFonts(const std::vector<TestFont>& fonts);

// The textures the device has made since it last forgot: forgotten just before loadTestFonts,
// the test fonts' sheets.
std::vector<platform::TextureId> texturesMade(const RecordingVideoDevice& device);
// One image quad as the device drew it: its corners on the screen (through the world matrix
// it was drawn under) and the left edge of its source in pixels of a sheet that wide. Given
// textures, only the quads drawn from them count: the glyphs of the test fonts among a scene's
// pictures.
struct DrawnQuad {
    float left, top, right, bottom;
    float sourceX;
};
std::vector<DrawnQuad> drawnQuads(const RecordingVideoDevice& device, float sheetWidth,
                                  const std::vector<platform::TextureId>& only = {});
// The quad lies at those corners (to a thousandth of a pixel) and shows that part of the sheet.
testing::AssertionResult quadAt(const DrawnQuad& quad, float left, float top, float right,
                                float bottom, float sourceX);

// The parse-error overlay drawn in fonts that know one capital of each of its four lines: "P"
// (10 wide), "Z" (11), "L" (12) and "Y" (13), 20 high, side by side on a 64-pixel sheet;
// "WhiteOnBlack18" at its own size and "WhiteOnBlack26" at 1.5 times it (more fonts, when a test
// needs them, at the scales given).
std::vector<TestFont> parseErrorFonts(const std::vector<float>& moreScales = {});
// Each line of the overlay, drawn in those fonts, as one glyph centred at x 0.5 (to within half
// a pixel: the writer centres in whole pixels) and at its y (screen fractions from the bottom),
// the heading at 1.32 of "WhiteOnBlack26" and the lines at 1.1 of "WhiteOnBlack18"; `scale` and
// the screen's size are the screen writer's. Glyphs of other texts elsewhere are not looked at.
testing::AssertionResult parseErrorLinesAt(const std::vector<DrawnQuad>& quads, float scale,
                                           float width, float height, const double (&ys)[4]);

} // namespace zeltest
