#include "framework/Font.h"
#include "framework/Graphics.h"
#include "framework/Image.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "platform/ImageFile.h"
#include "support/DisplayWindow.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The game's four fonts on a real window (under xvfb-run, with Mesa's software OpenGL): a line
// centred on the screen lands where the font's glyphs, laid out by hand, put their ink. Each
// frame is kept as a PNG in the build folder's "screenshots".

namespace {

using Tarn::winEnv;

// A box of pixels: columns left..right - 1, rows top..bottom - 1.
struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void add(float l, float t, float r, float b) {
        if (empty) {
            *this = {l, t, r, b, false};
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
};

// Where each glyph of the sheet has its ink (alpha of a half or more), relative to its
// rectangle; no box for a glyph without ink.
Box inkOf(const platform::ImageFile& sheet, const TarnLib::Rect& source) {
    Box ink;
    for (int y = static_cast<int>(source.top); y < static_cast<int>(source.bottom); ++y) {
        for (int x = static_cast<int>(source.left); x < static_cast<int>(source.right); ++x) {
            const auto at = static_cast<std::size_t>((y * sheet.width + x) * 4 + 3);
            if (sheet.rgba[at] >= 128) {
                const float l = static_cast<float>(x) - source.left;
                const float t = static_cast<float>(y) - source.top;
                ink.add(l, t, l + 1, t + 1);
            }
        }
    }
    return ink;
}

struct FontCase {
    const char* name; // for ScreenWriter::setFont
    const char* id;   // in the manifest
    const char* file; // under res/fonts
    std::uint32_t clear;
};

// Each font on a background far from both its fill and its edge.
const FontCase kFonts[] = {
    {"WhiteOnBlack18", "FONT_WONB18", "WhiteOnBlack18", 0xFF3366CC},
    {"WhiteOnBlack26", "FONT_WONB26", "WhiteOnBlack26", 0xFF3366CC},
    {"BlackOnGray36", "FONT_BONG36", "BlackOnGray36", 0xFF00C000},
    {"White52", "FONT_W52", "White52", 0xFF000080},
};

const char* const kText = "AV Test 123";

class TextDisplayTest : public zeltest::DisplayTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        width = GetParam();
        height = width * 3 / 4;
        ASSERT_TRUE(open(width, height, "text display test"));
        ASSERT_TRUE(loadGroups({"common"}, std::string(ZEL_SOURCE_DIR) + "/tools/fonts/fonts.xml"));
        view.setScreenResolution(width, height);
        writer.referenceWidth = 968;
        writer.init(&view, static_cast<float>(width));
    }

    // Where the line's ink should be: the glyphs laid out from the line's start, each
    // rectangle as wide as its advance, then its spacing, the kerning unscaled; the line
    // centred on the screen by its measured width and vertically on the middle row.
    Box expectedInk(const Tarn::Font& font, const platform::ImageFile& sheet) const {
        const float scale = static_cast<float>(width) / 968.0f;
        const float size = font.scale * scale;
        int measured = 0;
        const Tarn::Font::Glyph* previous = nullptr;
        for (const char* c = kText; *c != '\0'; ++c) {
            const Tarn::Font::Glyph* glyph = font.findGlyph(static_cast<char16_t>(*c));
            if (previous != nullptr && previous->kerning.count(static_cast<char16_t>(*c)) != 0) {
                measured += previous->kerning.at(static_cast<char16_t>(*c));
            }
            measured += glyph->advance + static_cast<int>(font.spacing);
            previous = glyph;
        }
        measured = static_cast<int>(font.scale * static_cast<float>(measured));

        float left = static_cast<float>(width) / 2 - static_cast<float>(measured) * scale / 2;
        const float middle = static_cast<float>(height) / 2;
        Box ink;
        previous = nullptr;
        for (const char* c = kText; *c != '\0'; ++c) {
            const Tarn::Font::Glyph* glyph = font.findGlyph(static_cast<char16_t>(*c));
            if (previous != nullptr && previous->kerning.count(static_cast<char16_t>(*c)) != 0) {
                left += static_cast<float>(previous->kerning.at(static_cast<char16_t>(*c)));
            }
            const Box own = inkOf(sheet, glyph->source);
            const float top = middle - (glyph->source.bottom - glyph->source.top) * size / 2;
            if (!own.empty) {
                ink.add(left + own.left * size, top + own.top * size, left + own.right * size,
                        top + own.bottom * size);
            }
            left += (static_cast<float>(glyph->advance) + font.spacing) * size;
            previous = glyph;
        }
        return ink;
    }

    ViewManager view;
    ScreenWriter writer;
    int width = 0;
    int height = 0;
};

TEST_P(TextDisplayTest, ACentredLineInEachFontLandsWhereItsGlyphsPutIt) {
    Tarn::Graphics& g = this->g();
    for (const FontCase& f : kFonts) {
        SCOPED_TRACE(f.name);
        const Tarn::Font* font = winEnv().getResourceManager()->getFont(f.id);
        ASSERT_NE(font, nullptr);
        platform::ImageFile sheet;
        std::string error;
        ASSERT_TRUE(platform::loadImageFile(
            std::string(ZEL_PROGRAM_DIR) + "/res/fonts/" + f.file + ".png", sheet, error))
            << error;

        g.setClearColor(f.clear);
        ASSERT_TRUE(d3d().beginFrame());
        writer.setFont(f.name);
        writer.writeCentered(g, kText, 0.5f, 0.5f, 1.0f);
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(readFrame(pixels));
        d3d().endFrame();
        EXPECT_TRUE(saveFrame(std::string("screenshots/text-") + f.name + "-" +
                                  std::to_string(width) + ".png",
                              pixels));

        // Every pixel far enough from the background is the text's.
        Box ink;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
                int far = 0;
                for (int shift : {0, 8, 16}) {
                    far = std::max(far, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                 static_cast<int>((f.clear >> shift) & 0xFF)));
                }
                if (far > 64) {
                    ink.add(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                            static_cast<float>(y + 1));
                }
            }
        }
        const Box expected = expectedInk(*font, sheet);
        ASSERT_FALSE(ink.empty) << "nothing drawn";
        // Filtering blurs each edge by about a pixel of the sheet, scaled.
        const float tolerance = 1.0f + font->scale * static_cast<float>(width) / 968.0f;
        EXPECT_NEAR(ink.left, expected.left, tolerance);
        EXPECT_NEAR(ink.right, expected.right, tolerance);
        EXPECT_NEAR(ink.top, expected.top, tolerance);
        EXPECT_NEAR(ink.bottom, expected.bottom, tolerance);
        // Centred on the screen, near enough: the ink of A and 3 starts and ends close to the
        // ends of their advances.
        EXPECT_NEAR((ink.left + ink.right) / 2, static_cast<float>(width) / 2,
                    0.02f * static_cast<float>(width));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowWidths, TextDisplayTest, testing::Values(968, 1936),
                         [](const testing::TestParamInfo<int>& param) {
                             return "Width" + std::to_string(param.param);
                         });

} // namespace
