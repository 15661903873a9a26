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
    std::uint32_t fill; // the letters' own colour, inside any outline
    std::uint32_t edge; // the outline's colour; the background's for a plain font
};

// Each font on a background far from both its fill and its edge.
const FontCase kFonts[] = {
    {"WhiteOnBlack18", "FONT_WONB18", "WhiteOnBlack18", 0xFF3366CC, 0xFFFFFFFF, 0xFF000000},
    {"WhiteOnBlack26", "FONT_WONB26", "WhiteOnBlack26", 0xFF3366CC, 0xFFFFFFFF, 0xFF000000},
    {"BlackOnGray36", "FONT_BONG36", "BlackOnGray36", 0xFF00C000, 0xFF000000, 0xFFA0A0A0},
    {"White52", "FONT_W52", "White52", 0xFF000080, 0xFFFFFFFF, 0xFF000080},
};

const char* const kText = "AV Test 123";

// The largest difference of the colour channels of two pixels.
int distance(std::uint32_t a, std::uint32_t b) {
    int far = 0;
    for (int shift : {0, 8, 16}) {
        far = std::max(far, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                     static_cast<int>((b >> shift) & 0xFF)));
    }
    return far;
}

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
    // rectangle centred on its advance, then its spacing, the kerning unscaled; the line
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
            const float overhang =
                (glyph->source.right - glyph->source.left - static_cast<float>(glyph->advance)) /
                2 * size;
            const float top = middle - (glyph->source.bottom - glyph->source.top) * size / 2;
            if (!own.empty) {
                ink.add(left - overhang + own.left * size, top + own.top * size,
                        left - overhang + own.right * size, top + own.bottom * size);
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
                if (distance(p, f.clear) > 64) {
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

// The letters' own ink (their fill, inside any outline) of "II" drawn on the screen: the gap
// between the two letters and their height, in screen pixels.
struct LetterGap {
    int gap = -1;
    int height = 0;
};

// An outlined font is spaced as the plain one: its outline may reach into the neighbours'
// margins but does not push the letters apart. The gap between two I's, in heights of the I,
// is the plain font's within a pixel or so of the sheet.
TEST_P(TextDisplayTest, OutlinedFontsSpaceTheirLettersAsThePlainFont) {
    Tarn::Graphics& g = this->g();
    auto measure = [&](const FontCase& f) {
        g.setClearColor(f.clear);
        LetterGap result;
        if (!d3d().beginFrame()) {
            ADD_FAILURE() << "no frame";
            return result;
        }
        writer.setFont(f.name);
        writer.writeCentered(g, "II", 0.5f, 0.5f, 1.0f);
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(readFrame(pixels));
        d3d().endFrame();
        EXPECT_TRUE(saveFrame(std::string("screenshots/gap-") + f.name + "-" +
                                  std::to_string(width) + ".png",
                              pixels));
        std::vector<bool> column(static_cast<std::size_t>(width), false);
        int top = height;
        int bottom = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Nearer the fill than the outline and the background: the letter's own.
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
                if (distance(p, f.fill) < distance(p, f.edge) &&
                    distance(p, f.fill) < distance(p, f.clear)) {
                    column[static_cast<std::size_t>(x)] = true;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Each I is one run of columns; the gap lies between.
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < width; ++x) {
            if (column[static_cast<std::size_t>(x)] &&
                (x == 0 || !column[static_cast<std::size_t>(x - 1)])) {
                runs.emplace_back(x, x);
            }
            if (column[static_cast<std::size_t>(x)]) {
                runs.back().second = x;
            }
        }
        EXPECT_EQ(runs.size(), 2u) << f.name;
        if (runs.size() == 2) {
            result.gap = runs[1].first - runs[0].second - 1;
            result.height = bottom - top + 1;
        }
        return result;
    };

    const LetterGap plain = measure(kFonts[3]);
    ASSERT_GT(plain.gap, 0);
    const float plainShare = static_cast<float>(plain.gap) / static_cast<float>(plain.height);
    const float scale = static_cast<float>(width) / 968.0f;
    for (const FontCase& f : {kFonts[0], kFonts[1], kFonts[2]}) {
        SCOPED_TRACE(f.name);
        const LetterGap outlined = measure(f);
        ASSERT_GT(outlined.height, 0);
        // An outline pushing the letters apart adds its width twice: 3 to 6 pixels of the sheet.
        EXPECT_NEAR(static_cast<float>(outlined.gap),
                    plainShare * static_cast<float>(outlined.height), 1.5f * scale + 1.0f)
            << "plain: gap " << plain.gap << " of " << plain.height;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowWidths, TextDisplayTest, testing::Values(968, 1936),
                         [](const testing::TestParamInfo<int>& param) {
                             return "Width" + std::to_string(param.param);
                         });

} // namespace
