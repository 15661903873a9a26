#include "toolkit/ScreenWriter.h"

#include "framework/Font.h"
#include "framework/Game.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"
#include "toolkit/ViewManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::DrawnQuad;
using zeltest::quadAt;

// The four fonts of the writer, made for the test: the same glyphs (sheet 64 x 32, every
// rectangle 20 high and as wide as its advance, spacing 2, kerning AV -3), told apart by their
// scales 1, 1.5, 2 and 3. "AV" measures 22 at scale 1.
const char* const kGlyphs = "Define CharList\r\n('A', 'V', '2', ' ')\r\n"
                            "Define WidthList\r\n(10, 11, 8, 6)\r\n"
                            "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,8,20),"
                            "(29,0,6,20))\r\n"
                            "Define OffsetList\r\n((0,0),(0,0),(0,0),(0,0))\r\n"
                            "Define KerningPairs\r\n(\"AV\")\r\n"
                            "Define KerningValues\r\n(-3)\r\n"
                            "LayerSetSpacing 0 2;\r\n";

std::vector<zeltest::TestFont> writerFonts() {
    const std::string g(kGlyphs);
    return {{"FONT_WONB18", "fonts/A", 64, 32, g},
            {"FONT_WONB26", "fonts/B", 64, 32, g + "LayerSetScale 0 1.5;\r\n"},
            {"FONT_BONG36", "fonts/C", 64, 32, g + "LayerSetScale 0 2;\r\n"},
            {"FONT_W52", "fonts/D", 64, 32, g + "LayerSetScale 0 3;\r\n"}};
}

class ScreenWriterTest : public zeltest::HeadlessTest {
protected:
    ScreenWriterTest() { startEnvironment(968, 726, "caption"); }

    // The writer set up for a screen of that width over the four test fonts.
    void setUp(float width) {
        ASSERT_TRUE(zeltest::loadTestFonts(writerFonts()));
        zeltest::StdoutCapture quiet;
        writer.init(&view, width);
        EXPECT_EQ(quiet.text(), "");
        video.device().forget();
    }

    Tarn::Font* font(const char* id) { return Tarn::env().getResourceManager()->getFont(id); }
    Tarn::Graphics& g() { return *Tarn::winEnv().getGraphics(); }
    // What was drawn since the last look.
    std::vector<DrawnQuad> drawn() {
        std::vector<DrawnQuad> quads = zeltest::drawnQuads(video.device(), 64.0f);
        video.device().forget();
        return quads;
    }

    ViewManager view;
    ScreenWriter writer;
};

TEST_F(ScreenWriterTest, InitScalesToTheScreenWidthAndSelectsTheSmallFont) {
    setUp(1936);
    EXPECT_FLOAT_EQ(writer.screenWidth, 1936);
    EXPECT_FLOAT_EQ(writer.screenHeight, 1452);
    EXPECT_FLOAT_EQ(writer.scale, 2);
    EXPECT_EQ(writer.getFont(), font("FONT_WONB18"));

    // A width below 150 changes nothing, the view and the font included.
    ViewManager other;
    writer.setFont("White52");
    writer.init(&other, 149.9f);
    EXPECT_FLOAT_EQ(writer.screenWidth, 1936);
    EXPECT_FLOAT_EQ(writer.scale, 2);
    EXPECT_EQ(writer.getFont(), font("FONT_W52"));
    writer.init(&view, 150);
    EXPECT_FLOAT_EQ(writer.scale, 150 / 968.0f);
}

TEST_F(ScreenWriterTest, FontsAreSelectedByTheirExactNames) {
    setUp(968);
    const struct {
        const char* name;
        const char* id;
    } fonts[] = {{"WhiteOnBlack26", "FONT_WONB26"},
                 {"BlackOnGray36", "FONT_BONG36"},
                 {"White52", "FONT_W52"},
                 {"WhiteOnBlack18", "FONT_WONB18"}};
    for (const auto& f : fonts) {
        writer.setFont(f.name);
        EXPECT_EQ(writer.getFont(), font(f.id)) << f.name;
    }
    writer.setFont("White52");
    for (const char* wrong : {"white52", "FONT_W52", "White52 ", ""}) {
        zeltest::StdoutCapture capture;
        writer.setFont(wrong);
        EXPECT_EQ(capture.text(),
                  std::string("ScreenWriter::setFont: font not found: ") + wrong + "\n");
        EXPECT_EQ(writer.getFont(), font("FONT_W52"));
    }
}

TEST_F(ScreenWriterTest, LinesStartAtTheirScreenFractionsAtEveryWidth) {
    struct Case {
        float width;
        float fx, fy, size;
        DrawnQuad a; // the first glyph; the rectangle of A is 10 x 20 at size 1 and scale 1
    };
    const Case cases[] = {
        {968, 0, 0, 1, {0, 716, 10, 736, 0}}, // lower left corner
        {968, 0, 1, 1, {0, -10, 10, 10, 0}},  // upper left corner
        {968, 0.5f, 0.5f, 1, {484, 353, 494, 373, 0}},
        {968, 0.5f, 0.5f, 1.5f, {484, 348, 499, 378, 0}},
        // Twice as wide: the same fractions, everything twice as large.
        {1936, 0.5f, 0.5f, 1, {968, 706, 988, 746, 0}},
        {1936, 0.25f, 0.75f, 1.5f, {484, 333, 514, 393, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " wide, at (" << c.fx << ", " << c.fy << "), size " << c.size);
        setUp(c.width);
        writer.write(g(), "AV", c.fx, c.fy, c.size);
        const std::vector<DrawnQuad> quads = drawn();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_TRUE(quadAt(quads[0], c.a.left, c.a.top, c.a.right, c.a.bottom, 0));
        // V follows after A's advance and the spacing, scaled, and the kerning -3, unscaled.
        const float s = c.size * c.width / 968;
        EXPECT_TRUE(quadAt(quads[1], c.a.left + 12 * s - 3, c.a.top, c.a.left + 23 * s - 3,
                           c.a.bottom, 10));
        EXPECT_EQ(g().getTransformDepth(), 1);
    }
}

TEST_F(ScreenWriterTest, RightAndCentredLinesMoveByTheirScaledWidth) {
    for (float width : {968.0f, 1936.0f}) {
        SCOPED_TRACE(width);
        const float scale = width / 968;
        setUp(width);
        // "AV" measures 22 in the font; at size 1.5 that is 33 x scale.
        writer.writeRight(g(), "AV", 0.5f, 0.5f, 1.5f);
        const float right = drawn()[0].left;
        writer.writeCentered(g(), "AV", 0.5f, 0.5f, 1.5f);
        const float centred = drawn()[0].left;
        EXPECT_FLOAT_EQ(right, width / 2 - 33 * scale);
        EXPECT_FLOAT_EQ(centred, width / 2 - 16.5f * scale);

        // The font's own scale counts in the width: 44 for the font of scale 2.
        writer.setFont("BlackOnGray36");
        writer.writeRight(g(), "AV", 0.5f, 0.5f, 1);
        EXPECT_FLOAT_EQ(drawn()[0].left, width / 2 - 44 * scale);
    }
}

TEST_F(ScreenWriterTest, ASquaredLineEndsInARaisedSmallerTwo) {
    struct Case {
        float width;
        const char* font;
        float size;
        DrawnQuad two; // where the "2" lands
    };
    const Case cases[] = {
        // At (242, 363): the text measures 22, the font is 20 high: " 2" from (264, 360) at 0.8,
        // the blank 4.8 wide and the spacing 1.6, so the 2 is centred at 273.6, 6.4 x 16.
        {968, "WhiteOnBlack18", 1, {270.4f, 352, 276.8f, 368, 21}},
        // At (484, 726), font scale 2, size 0.5 x writer scale 2: the text measures 44 and is
        // drawn at 2 (88 wide); the font is 40 high, so 0.15 x 40 x 0.5 x 2 = 6 higher. The 2 is
        // drawn at 2 x 0.5 x 2 x 0.8 = 1.6 of its rectangle.
        {1936, "BlackOnGray36", 0.5f, {540.8f, 704, 553.6f, 736, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        setUp(c.width);
        writer.setFont(c.font);
        writer.write(g(), "AV", 0.25f, 0.5f, c.size, true);
        const std::vector<DrawnQuad> quads = drawn();
        ASSERT_EQ(quads.size(), 4u); // A, V, the blank and the 2
        EXPECT_TRUE(quadAt(quads[3], c.two.left, c.two.top, c.two.right, c.two.bottom, 21));
        EXPECT_EQ(g().getTransformDepth(), 1);
    }
    // Without the mark only the text is drawn.
    writer.write(g(), "AV", 0.25f, 0.5f, 1, false);
    EXPECT_EQ(drawn().size(), 2u);
}

TEST_F(ScreenWriterTest, ATurnedLineTurnsAboutItsStartPoint) {
    setUp(968);
    // A quarter turn counter-clockwise as seen: the text runs up the screen from (484, 363).
    writer.writeRotated(g(), "AV", 0.5f, 0.5f, 1, 1.5707963f);
    const std::vector<DrawnQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(quadAt(quads[0], 474, 353, 494, 363, 0));
    EXPECT_TRUE(quadAt(quads[1], 474, 343, 494, 354, 10));
    EXPECT_EQ(g().getTransformDepth(), 1);
}

TEST_F(ScreenWriterTest, WorldTextsFollowTheViewAndKeepTheirSizeAtAnyZoom) {
    setUp(968);
    view.setScreenResolution(968, 726);
    view.setDomain(1024, 768);
    view.setFOV(100, 1, 500, 400);
    for (double zoom : {1.0, 2.0}) {
        for (double centreX : {500.0, 510.0}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", centre x " << centreX);
            view.adjustFOV(zoom, centreX, 400);
            const auto x = static_cast<float>(view.screenX(480));
            const auto y = static_cast<float>(view.screenY(410));
            writer.writeAtWorld(g(), "AV", 1, 480, 410);
            EXPECT_TRUE(quadAt(drawn()[0], x, y - 10, x + 10, y + 10, 0));
            writer.writeAtWorldRight(g(), "AV", 1, 480, 410);
            EXPECT_FLOAT_EQ(drawn()[0].left, x - 22);
            writer.writeAtWorldCentered(g(), "AV", 1, 480, 410);
            EXPECT_FLOAT_EQ(drawn()[0].left, x - 11);
        }
    }
    // The point on the screen moved with the pan and the zoom: checked above against the view.
    view.adjustFOV(1, 500, 400);
    EXPECT_FLOAT_EQ(static_cast<float>(view.screenX(480)), 290.4f);
}

TEST_F(ScreenWriterTest, WithoutFontsTheWritersSaySoAndDrawNothing) {
    // Before init there is no font.
    zeltest::StdoutCapture before;
    writer.write(g(), "AV", 0.5f, 0.5f, 1, true);
    writer.writeCentered(g(), "AV", 0.5f, 0.5f, 1);
    writer.writeAtWorld(g(), "AV", 1, 0, 0);
    EXPECT_EQ(before.text(), "ScreenWriter::write: no font to write with.\n"
                             "ScreenWriter::writeCentered: no font to write with.\n"
                             "ScreenWriter::writeAtWorld: no font to write with.\n");
    EXPECT_TRUE(video.device().draws.empty());

    // A manifest without the fonts: init says which are missing; selecting one is refused.
    zeltest::StdoutCapture missing;
    writer.init(&view, 968);
    writer.setFont("White52");
    EXPECT_EQ(missing.text(), "ScreenWriter::init: font not found: FONT_WONB18\n"
                              "ScreenWriter::init: font not found: FONT_WONB26\n"
                              "ScreenWriter::init: font not found: FONT_BONG36\n"
                              "ScreenWriter::init: font not found: FONT_W52\n"
                              "ScreenWriter::setFont: font not found: White52\n");
    EXPECT_EQ(writer.getFont(), nullptr);
}

} // namespace
