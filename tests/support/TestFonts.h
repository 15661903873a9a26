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

} // namespace zeltest
