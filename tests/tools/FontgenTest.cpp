#include "framework/Font.h"
#include "support/Capture.h"
#include "support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The width and height from a PNG's header.
bool pngSize(const std::string& bytes, int& width, int& height) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return static_cast<int>(value);
    };
    width = word(16);
    height = word(20);
    return true;
}

TEST(Fontgen, TheGameFontsReadCleanlyWithFullHeightRectanglesOnTheirSheets) {
    struct Case {
        const char* name;
        int lineHeight;
        int outline; // whole pixels of outline on each side of the advance
    };
    for (const Case& c : {Case{"WhiteOnBlack18", 18, 2}, Case{"WhiteOnBlack26", 26, 2},
                          Case{"BlackOnGray36", 36, 3}, Case{"White52", 52, 0}}) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(ZEL_PROGRAM_DIR) + "/res/fonts/" + c.name;
        int sheetWidth = 0;
        int sheetHeight = 0;
        ASSERT_TRUE(pngSize(zeltest::readFile(path + ".png"), sheetWidth, sheetHeight));

        Tarn::Font font(path);
        zeltest::StdoutCapture capture;
        font.readDescription(zeltest::readFile(path + ".txt").c_str());
        EXPECT_EQ(capture.text(), "");

        EXPECT_FLOAT_EQ(font.lineHeight, static_cast<float>(c.lineHeight));
        EXPECT_FLOAT_EQ(font.scale, 1.0f);
        EXPECT_FLOAT_EQ(font.spacing, 0.0f);
        ASSERT_EQ(font.getGlyphCount(), 95);
        std::vector<TarnLib::Rect> placed;
        for (char16_t ch = 32; ch < 127; ++ch) {
            const Tarn::Font::Glyph* glyph = font.findGlyph(ch);
            ASSERT_NE(glyph, nullptr) << "character " << static_cast<int>(ch);
            const TarnLib::Rect& r = glyph->source;
            // Each rectangle spans the full line and its advance with the outline on both
            // sides (drawn centred on the advance, the outline reaches into the neighbours'
            // margins), on the sheet.
            EXPECT_FLOAT_EQ(r.bottom - r.top, static_cast<float>(c.lineHeight));
            EXPECT_FLOAT_EQ(r.right - r.left, static_cast<float>(glyph->advance + 2 * c.outline));
            EXPECT_GT(glyph->advance, 0);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= static_cast<float>(sheetWidth) &&
                        r.bottom <= static_cast<float>(sheetHeight));
            for (const TarnLib::Rect& other : placed) {
                EXPECT_FALSE(r.intersects(other)) << "character " << static_cast<int>(ch);
            }
            placed.push_back(r);
        }
        // The font's kerning came along: A and V move closer, in that order only.
        EXPECT_LT(font.findGlyph(u'A')->kerning.at(u'V'), 0);
        EXPECT_LT(Tarn::Font::getStringWidth(&font, Tarn::WideString("AV")),
                  font.findGlyph(u'A')->advance + font.findGlyph(u'V')->advance);
    }
}

} // namespace
