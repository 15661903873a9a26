/*
 * Checks how a font description becomes glyphs, how text is measured and how it is placed when
 * drawn. The reader and measuring tests parse a string directly and compare the glyphs, the widths
 * and the exact log text. The file and drawing tests need a running headless environment, which
 * their fixtures start before the test body. A drawing test loads a font, clears the recorded
 * draws, draws, and then compares the recorded quads; the record has to be cleared again before
 * each further draw that is compared by index. Measuring gives an int held within its range, while
 * drawing returns a float and treats kerning differently.
 */
#include "framework/Font.h"

#include "framework/Game.h"
#include "framework/ResourceManager.h"
#include "framework/TextNumbers.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinGraphics.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using Tarn::Font;
using Tarn::toInt;
using Tarn::WideString;

// Reads a description into a fresh font and keeps what the font logged.
struct ReadFont {
    explicit ReadFont(const std::string& description) : font("res/fonts/Test") {
        // Capturing lasts only for the read, and the time prefixes are removed so that tests can
        // compare the log exactly. The path given to the font is not opened here; it only appears
        // in messages, with ".txt" added.
        zeltest::StdoutCapture capture;
        font.readDescription(description.c_str());
        log = zeltest::withoutTimePrefixes(capture.text());
    }
    Font font;
    std::string log;
};

int widthOf(const Font& font, const char* text) {
    return Font::getStringWidth(&font, WideString(text));
}

// The arguments are edges, whereas a description gives left, top, width and height. The entry
// (12,0,7,24) is therefore expected as 12, 0, 19, 24.
void expectRect(const TarnLib::Rect& rect, float left, float top, float right, float bottom) {
    EXPECT_FLOAT_EQ(rect.left, left);
    EXPECT_FLOAT_EQ(rect.top, top);
    EXPECT_FLOAT_EQ(rect.right, right);
    EXPECT_FLOAT_EQ(rect.bottom, bottom);
}

// The lists are matched by position: A has advance 10, V has advance 11, and the pair AV moves
// closer by 3. The text ends with a line break so that tests can append further statements.
const char* const kTwoLetters = "Define CharList\r\n"
                                "('A', 'V')\r\n"
                                "Define WidthList\r\n"
                                "(10, 11)\r\n"
                                "Define RectList\r\n"
                                "((0,0,10,20),(12,0,11,20))\r\n"
                                "Define OffsetList\r\n"
                                "((0,0),(0,0))\r\n"
                                "Define KerningPairs\r\n"
                                "(\"AV\")\r\n"
                                "Define KerningValues\r\n"
                                "(-3)\r\n";

TEST(FontReader, EveryStatementFillsItsPart) {
    ReadFont read("# a comment line is skipped\r\n"
                  "Define CharList\r\n"
                  "('A', 'b', '\"', ',', ''', ')')\r\n"
                  "Define WidthList\r\n"
                  "(10, 7,  4, 3, 6, 5)\r\n"
                  "Define RectList\r\n"
                  "((0,0,10,20),(12,0,7,24),(20,1,4,5),(30,0,3,20),(40,0,2,20),(50,0,5,20))\r\n"
                  "Define OffsetList\r\n"
                  "((1,-2),(0,3),(0,0),(0,0),(0,0),(0,0))\r\n"
                  "Define KerningPairs\r\n"
                  "(\"Ab\", \"\\\"A\", \"b\\\\\")\r\n"
                  "Define KerningValues\r\n"
                  "(-2, 1, 4)\r\n"
                  "Define Unknown (1, 2)\r\n"
                  "LayerSetScale 0 1.5;\r\n"
                  "LayerSetSpacing 0 2;\r\n"
                  "LayerSetCharWidths 0 (abcdef7);\r\n");
    const Font& font = read.font;
    // The comment line and the unknown definition are both passed over without a message.
    EXPECT_EQ(read.log, "");
    // Six glyphs come from CharList, and the seventh is the blank, made by LayerSetCharWidths.
    ASSERT_EQ(font.getGlyphCount(), 7);

    const Font::Glyph* a = font.findGlyph(u'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->advance, 10);
    expectRect(a->source, 0, 0, 10, 20);
    EXPECT_FLOAT_EQ(a->offset.x, 1);
    EXPECT_FLOAT_EQ(a->offset.y, -2);
    // Kerning is stored in the glyph of the first character under the second one, so the pair "Ab"
    // with -2 becomes the entry b: -2 in A.
    EXPECT_EQ(a->kerning, (std::map<char16_t, int>{{u'b', -2}}));

    const Font::Glyph* b = font.findGlyph(u'b');
    ASSERT_NE(b, nullptr);
    expectRect(b->source, 12, 0, 19, 24);
    // In a pair, a backslash makes the next character literal, so the last pair is b followed by a
    // backslash. It is kept although the backslash has no glyph.
    EXPECT_EQ(b->kerning, (std::map<char16_t, int>{{u'\\', 4}}));
    // Quotes, commas and parentheses are characters like any other.
    ASSERT_NE(font.findGlyph(u'"'), nullptr);
    EXPECT_EQ(font.findGlyph(u'"')->kerning, (std::map<char16_t, int>{{u'A', 1}}));
    EXPECT_EQ(font.findGlyph(u',')->advance, 3);
    EXPECT_EQ(font.findGlyph(u'\'')->advance, 6);
    EXPECT_EQ(font.findGlyph(u')')->advance, 5);

    const Font::Glyph* blank = font.findGlyph(u' ');
    ASSERT_NE(blank, nullptr);
    // The advance is the number at the end of "(abcdef7)". The blank has no rectangle in the
    // sheet, hence the empty source below.
    EXPECT_EQ(blank->advance, 7);
    expectRect(blank->source, 0, 0, 0, 0);

    // The line height is that of the tallest rectangle, here the 24 of b; the others are at most
    // 20 high.
    EXPECT_FLOAT_EQ(font.lineHeight, 24.0f);
    EXPECT_FLOAT_EQ(font.scale, 1.5f);
    EXPECT_FLOAT_EQ(font.spacing, 2.0f);
}

TEST(FontReader, ListsDefinedAgainAppend) {
    ReadFont read("Define CharList\r\n('A')\r\n"
                  "Define WidthList\r\n(10)\r\n"
                  "Define RectList\r\n((0,0,10,20))\r\n"
                  "Define OffsetList\r\n((0,0))\r\n"
                  "Define CharList\r\n('B', 'C')\r\n"
                  "Define WidthList\r\n(11, 12)\r\n"
                  "Define RectList\r\n((10,0,11,20),(21,0,12,30))\r\n"
                  "Define OffsetList\r\n((0,0),(0,0))\r\n");
    EXPECT_EQ(read.log, "");
    // Matching by position goes on across the repeated lists: C is the third character and gets
    // the third width and the third rectangle, which runs from 21 to 21 + 12 = 33.
    ASSERT_EQ(read.font.getGlyphCount(), 3);
    EXPECT_EQ(read.font.findGlyph(u'A')->advance, 10);
    EXPECT_EQ(read.font.findGlyph(u'B')->advance, 11);
    expectRect(read.font.findGlyph(u'C')->source, 21, 0, 33, 30);
    // The height follows the appended rectangles too, rising from 20 to 30.
    EXPECT_FLOAT_EQ(read.font.lineHeight, 30.0f);
}

TEST(FontReader, ALaterDuplicateCharacterReplacesTheGlyph) {
    ReadFont read("Define CharList\r\n('A', 'V', 'A')\r\n"
                  "Define WidthList\r\n(10, 11, 14)\r\n"
                  "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,14,20))\r\n"
                  "Define OffsetList\r\n((0,0),(0,0),(0,0))\r\n"
                  "Define KerningPairs\r\n(\"AV\")\r\n"
                  "Define KerningValues\r\n(-3)\r\n");
    // The repeated A still uses up a position in each list, so it takes the third entries: advance
    // 14 and a rectangle from 21 to 21 + 14 = 35.
    ASSERT_EQ(read.font.getGlyphCount(), 2);
    const Font::Glyph* a = read.font.findGlyph(u'A');
    EXPECT_EQ(a->advance, 14);
    expectRect(a->source, 21, 0, 35, 20);
    // Kerning goes to the glyph that survived.
    EXPECT_EQ(a->kerning.at(u'V'), -3);
}

TEST(FontReader, MalformedStatementsSkipTheirLines) {
    // Two blanks after Define name an empty list: the list text is then skipped line by line.
    // A keyword in the wrong case is an unknown word. A character-width statement without its
    // "(" right after the layer word adds nothing.
    ReadFont read(std::string(kTwoLetters) + "Define  CharList\r\n('B', 'C')\r\n"
                                             "layersetscale 0 3.0;\r\n"
                                             "LayerSetCharWidths 0  (abcdef7);\r\n"
                                             "LayerSetSpacing 0 1;\r\n");
    EXPECT_EQ(read.log, "");
    EXPECT_EQ(read.font.getGlyphCount(), 2);
    EXPECT_EQ(read.font.findGlyph(u'B'), nullptr);
    EXPECT_EQ(read.font.findGlyph(u' '), nullptr);
    EXPECT_FLOAT_EQ(read.font.scale, 1.0f);
    // This statement follows the malformed ones and still takes effect, so reading recovers at a
    // later line.
    EXPECT_FLOAT_EQ(read.font.spacing, 1.0f);
}

TEST(FontMeasure, StringWidthCountsSpacingAndScaledKerning) {
    struct Case {
        const char* name;
        const char* layer; // statements after the two letters
        const char* text;
        int width;
    };
    // Each width is the sum of spacing and advance per glyph, plus kerning, times the scale. VA
    // has no kerning and gives 2 + 11 + 2 + 10 = 25; AV at scale 2 gives 22 x 2 = 44. At scale
    // 0.55 the exact value is (10 - 3 + 11) x 0.55 = 9.9, and the expected 9 shows that it is cut,
    // not rounded.
    const std::vector<Case> cases = {
        // trunc(2 + 10) = 12; 12 - 3 = 9; trunc(2 + 11 + 9) = 22
        {"kerned pair", "LayerSetSpacing 0 2;\r\n", "AV", 22},
        {"kerning only in its order", "LayerSetSpacing 0 2;\r\n", "VA", 25},
        {"scale multiplies kerning too", "LayerSetSpacing 0 2;\r\nLayerSetScale 0 2;\r\n", "AV",
         44},
        {"scaled result truncated", "LayerSetScale 0 0.55;\r\n", "AV", 9},
        {"unknown characters skipped, kerning kept", "LayerSetSpacing 0 2;\r\n", "AxV", 22},
        {"empty text", "", "", 0},
        {"only unknown characters", "", "xyz", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFont read(std::string(kTwoLetters) + c.layer);
        EXPECT_EQ(widthOf(read.font, c.text), c.width);
    }
    // A null font is accepted and measures 0.
    EXPECT_EQ(Font::getStringWidth(nullptr, WideString("AV")), 0);
}

TEST(FontReader, UnequalListsKeepTheCompleteGlyphsAndSayWhatWasDropped) {
    ReadFont read("Define CharList\r\n('A', 'V', 'W')\r\n"
                  "Define WidthList\r\n(10, 11)\r\n"
                  "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,12,20))\r\n"
                  "Define OffsetList\r\n((0,0),(0,0),(0,0))\r\n"
                  "Define KerningPairs\r\n(\"AV\", \"VA\", \"A\")\r\n"
                  "Define KerningValues\r\n(-3, -1, 5, 7)\r\n");
    // The shortest list has 2 entries, so W, the third character, gets no glyph although it has a
    // rectangle and an offset.
    EXPECT_EQ(read.font.getGlyphCount(), 2);
    EXPECT_EQ(read.font.findGlyph(u'W'), nullptr);
    EXPECT_EQ(read.font.findGlyph(u'V')->kerning.at(u'A'), -1);
    // Three kinds of loss share one log line. The value 7 has no pair, and the value 5 belongs to
    // the pair "A", which has only one character; the two full pairs keep their values.
    EXPECT_EQ(read.log, "Font::readDescription: res/fonts/Test.txt: dropped 1 entry beyond the "
                        "shortest list (3 characters, 2 widths, 3 rectangles, 3 offsets); dropped "
                        "1 kerning entry beyond the shorter list (3 pairs, 4 values); dropped 1 "
                        "kerning pair of fewer than two characters\n");
}

TEST(FontReader, ACutOffTextKeepsWhatIsCompleteAnywhereItEnds) {
    const std::string full = std::string(kTwoLetters) + "LayerSetSpacing 0 2;\r\n"
                                                        "LayerSetCharWidths 0 (abcdef7);\r\n";
    const ReadFont whole(full);
    // The glyphs are A, V and the blank from the last statement. This font is the reference for
    // the cut texts below.
    ASSERT_EQ(whole.font.getGlyphCount(), 3);
    // Each shorter prefix is tried, the empty one included, so the text ends once inside each
    // keyword, number and pair of brackets.
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
        const ReadFont cut(full.substr(0, length));
        // Every glyph that is there is complete and as in the whole text: a number cut short
        // is dropped, never read as its digits so far.
        for (char16_t ch : {u'A', u'V'}) {
            const Font::Glyph* glyph = cut.font.findGlyph(ch);
            // A missing glyph is allowed, since its entries may lie beyond the cut; only a glyph
            // with wrong values fails.
            if (glyph != nullptr) {
                EXPECT_EQ(glyph->advance, whole.font.findGlyph(ch)->advance);
                EXPECT_EQ(glyph->source.left, whole.font.findGlyph(ch)->source.left);
            }
        }
        // However many things were lost, they are joined into a single line, so a log of two lines
        // would be wrong at any cut.
        EXPECT_LE(std::count(cut.log.begin(), cut.log.end(), '\n'), 1);
    }
    // The search finds the second offset, because only that one is followed by the closing bracket
    // and KerningPairs. One complete offset remains, which limits the font to one glyph.
    const ReadFont cut(full.substr(0, full.find("(0,0))\r\nDefine KerningPairs")));
    EXPECT_EQ(cut.font.getGlyphCount(), 1);
    EXPECT_EQ(cut.log, "Font::readDescription: res/fonts/Test.txt: OffsetList is cut off before "
                       "its ')'; dropped 1 entry beyond the shortest list (2 characters, 2 "
                       "widths, 2 rectangles, 1 offsets)\n");
    // The text now ends right after "(12,0,11", inside the second rectangle, so that entry lacks
    // its height and is dropped as a whole.
    const ReadFont midEntry(full.substr(0, full.find("11,20))") + 2));
    // The position equals the length of the prefix, so the message must come first in the line; if
    // it were absent, find would return npos and the check would fail.
    EXPECT_EQ(midEntry.log.find("RectList is cut off before its ')', its last entry dropped"),
              std::string("Font::readDescription: res/fonts/Test.txt: ").size());
}

TEST(FontReader, NumbersAtTheEndsOfTheIntRangeNeitherOverflowNorWrap) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // A rectangle's far corner is its near one plus its size, summed beyond the int range; a
    // number beyond the range is held at its end.
    ReadFont read("Define CharList\r\n('A', 'V')\r\n"
                  "Define WidthList\r\n(10, 11)\r\n"
                  "Define RectList\r\n((2147483647,2147483647,2147483647,2147483647),"
                  "(-99999999999,0,-2147483648,20))\r\n"
                  "Define OffsetList\r\n((99999999999,0),(0,-99999999999))\r\n");
    // Rectangles and offsets beyond the range are held at its end without a message, unlike widths
    // and scales, which are refused and logged.
    EXPECT_EQ(read.log, "");
    // A float cannot hold 2147483647 exactly, so both sides round to 2147483648.
    EXPECT_FLOAT_EQ(read.font.findGlyph(u'A')->offset.x, static_cast<float>(kMax));
    EXPECT_FLOAT_EQ(read.font.findGlyph(u'V')->offset.y, static_cast<float>(kMin));
    // The corner is 2147483647 + 2147483647 = 4294967294, which would wrap to -2 in 32 bits. As
    // floats, both the result and the expected value round to 4294967296.
    expectRect(read.font.findGlyph(u'A')->source, 2147483647.0f, 2147483647.0f, 4294967294.0f,
               4294967294.0f);
    // The left edge is held at -2147483648, and adding the equally large negative width gives
    // -4294967296. A negative size is taken as it stands.
    expectRect(read.font.findGlyph(u'V')->source, -2147483648.0f, 0, -4294967296.0f, 20);
}

TEST(FontMeasure, HugeWidthsAndScalesAreHeldAtTheEndsOfTheIntRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        const char* widths;  // of A and V
        const char* kerning; // of the pair AV
        const char* layer;
        std::string text;
        int width;
    };
    // The widest advances, 2 x 70000 of them: more than the int range holds.
    std::string wideText;
    // 140000 advances of 16384 make 2293760000. Even after 3 is taken off for each of the 70000
    // pairs, the sum stays above 2147483647.
    for (int i = 0; i < 70000; ++i) {
        wideText += "AV";
    }
    // In the case below the range, both advances are 0, so the kerning alone makes up the width. A
    // scale of 1e30 still fits in a float, so it is accepted and only the resulting width is held.
    const std::vector<Case> cases = {
        {"advances summing beyond the range", "16384, 16384", "-3", "", wideText, kMax},
        {"spacing beyond the range", "10, 11", "-3", "LayerSetSpacing 0 2147483647;\r\n", "AVAV",
         kMax},
        {"kerning below the range", "0, 0", "-2147483648", "", "AV", kMin},
        {"a huge scale", "10, 11", "-3", "LayerSetScale 0 1e30;\r\n", "AV", kMax},
        {"a huge negative scale", "10, 11", "-3", "LayerSetScale 0 -1e30;\r\n", "AV", kMin},
        // Ordinary fonts measure as before.
        {"an ordinary font", "10, 11", "-3", "LayerSetSpacing 0 2;\r\n", "AV", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadFont read(std::string("Define CharList\r\n('A', 'V')\r\nDefine WidthList\r\n(") +
                            c.widths +
                            ")\r\nDefine RectList\r\n((0,0,10,20),(12,0,11,20))\r\n"
                            "Define OffsetList\r\n((0,0),(0,0))\r\n"
                            "Define KerningPairs\r\n(\"AV\")\r\nDefine KerningValues\r\n(" +
                            c.kerning + ")\r\n" + c.layer);
        // None of these extreme values is reported: reading takes them, and the limit is applied
        // when measuring.
        EXPECT_EQ(read.log, "");
        EXPECT_EQ(widthOf(read.font, c.text.c_str()), c.width);
    }
}

TEST(FontReader, AScaleNoFloatCanHoldIsRefusedAndSaidSo) {
    for (const char* scale : {"inf", "-inf", "nan", "1e39"}) {
        SCOPED_TRACE(scale);
        // A valid scale is set first, so the checks can tell a refused statement that leaves it
        // alone from one that resets it. The value 1e39 is finite as written but larger than a
        // float can hold.
        const ReadFont read(std::string(kTwoLetters) + "LayerSetScale 0 1.5;\r\n" +
                            "LayerSetSpacing 0 2;\r\nLayerSetScale 0 " + scale + ";\r\n");
        EXPECT_FLOAT_EQ(read.font.scale, 1.5f);
        // With the scale still at 1.5, the width is 22 x 1.5 = 33.
        EXPECT_EQ(widthOf(read.font, "AV"), 33);
        EXPECT_EQ(read.log,
                  std::string("Font::readDescription: res/fonts/Test.txt: LayerSetScale ") + scale +
                      " refused\n");
    }
}

// A width is an advance in sheet pixels, from 0 to the widest sheet the game reads (16384):
// any other is refused, naming the file, and only its own character goes without a glyph; the
// characters after it keep their widths.
TEST(FontReader, AWidthThatIsNoAdvanceIsRefusedAndItsCharacterDropped) {
    struct Case {
        const char* width; // of V, between A (10) and W (12)
        bool taken;
    };
    // Both ends of the range are taken, and 16385 is one past it. An empty entry counts as a
    // refused width and keeps its place in the list; digits followed by letters are refused whole;
    // a line break and a blank before the number do no harm.
    const std::vector<Case> cases = {
        {"-2147483648", false}, {"99999999999", false},
        {"-5", false},          {"nan", false},
        {"16385", false},       {"", false},
        {"7px", false},         {"0", true},
        {"16384", true},        {"\r\n 11", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const ReadFont read(std::string("Define CharList\r\n('A', 'V', 'W')\r\n"
                                        "Define WidthList\r\n(10, ") +
                            c.width +
                            ", 12)\r\n"
                            "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,12,20))\r\n"
                            "Define OffsetList\r\n((0,0),(0,0),(0,0))\r\n");
        EXPECT_EQ(read.font.findGlyph(u'A')->advance, 10);
        // W has to be there with its own 12: if a refused entry were removed from the list, the 12
        // would move to V and W would have no width.
        ASSERT_NE(read.font.findGlyph(u'W'), nullptr);
        EXPECT_EQ(read.font.findGlyph(u'W')->advance, 12);
        if (c.taken) {
            EXPECT_EQ(read.log, "");
            ASSERT_NE(read.font.findGlyph(u'V'), nullptr);
            // The expected advance is converted from the same text, so "\r\n 11" is compared as
            // 11.
            EXPECT_EQ(read.font.findGlyph(u'V')->advance, toInt(c.width));
            continue;
        }
        EXPECT_EQ(read.font.findGlyph(u'V'), nullptr);
        // V adds nothing, which leaves 10 + 12 = 22.
        EXPECT_EQ(widthOf(read.font, "AVW"), 22);
        // Entries are numbered from 1, so V's width is entry 2, and the refused text is quoted as
        // it was written, even when it is empty.
        EXPECT_EQ(read.log, std::string("Font::readDescription: res/fonts/Test.txt: width entry "
                                        "2 (\"") +
                                c.width +
                                "\") refused, as a width is a whole number from 0 to 16384: its "
                                "character is not drawn\n");
    }

    // Several refused: counted, the first named. The blank's width statement is a width too.
    const ReadFont several("Define CharList\r\n('A', 'V')\r\n"
                           "Define WidthList\r\n(-5, nan)\r\n"
                           "Define RectList\r\n((0,0,10,20),(10,0,11,20))\r\n"
                           "Define OffsetList\r\n((0,0),(0,0))\r\n"
                           "LayerSetCharWidths 0 (abcdef-7);\r\n");
    // A, V and the blank each lose their width, -5, nan and -7, so the font ends up without glyphs
    // and the log adds that as a second finding.
    EXPECT_EQ(several.font.getGlyphCount(), 0);
    EXPECT_EQ(several.log, "Font::readDescription: res/fonts/Test.txt: 3 widths refused, the "
                           "first entry 1 (\"-5\"), as a width is a whole number from 0 to 16384: "
                           "their characters are not drawn; the font has no glyphs: its text is "
                           "not drawn\n");
}

TEST(FontReader, ADescriptionWithoutGlyphsIsSaidSo) {
    // A UTF-8 byte order mark alone and white space alone both count as an empty description.
    for (const char* text : {"", "\xEF\xBB\xBF", " \r\n\t\r\n"}) {
        // PrintToString shows line breaks, tabs and bytes outside ASCII as escapes, so the failing
        // case can be recognised in the output.
        SCOPED_TRACE(testing::PrintToString(text));
        const ReadFont read(text);
        EXPECT_EQ(read.font.getGlyphCount(), 0);
        EXPECT_EQ(read.log, "Font::readDescription: res/fonts/Test.txt: the description is empty; "
                            "the font has no glyphs: its text is not drawn\n");
    }
    // This text has content, so it is not called empty; only the lack of glyphs is reported.
    const ReadFont comments("# a font still to be drawn\r\nLayerSetSpacing 0 2;\r\n");
    EXPECT_EQ(comments.log, "Font::readDescription: res/fonts/Test.txt: the font has no glyphs: "
                            "its text is not drawn\n");
}

// Reading the description file through the framework's storage needs the environment.
class FontFileTest : public zeltest::HeadlessTest {
protected:
    // The environment has to run before a test reads through the storage, so it is started here
    // and not in each test.
    FontFileTest() { startEnvironment(968, 726, "caption"); }
};

// The font is given a path without an extension and reads the file of that name with ".txt". A
// failed read leaves it without glyphs, and the same object can try again once the file exists.
TEST_F(FontFileTest, ReadsTheDescriptionOnceAndRetriesAMissingFile) {
    Font font(folder.file("fonts/Test"));
    EXPECT_FALSE(font.readDescriptionFile());
    EXPECT_EQ(font.getGlyphCount(), 0);
    EXPECT_EQ(widthOf(font, "AV"), 0);

    // The byte order mark stands right before the first Define, which must still be recognised, or
    // the character list would be lost.
    folder.write("fonts/Test.txt", "\xEF\xBB\xBF" + std::string(kTwoLetters));
    EXPECT_TRUE(font.readDescriptionFile());
    EXPECT_EQ(font.getGlyphCount(), 2);

    // With glyphs, the file is not read again.
    folder.write("fonts/Test.txt", "Define CharList\r\n('Z')\r\n");
    // The call still answers true although nothing is read: the file now defines only Z, and the
    // font keeps its two glyphs.
    EXPECT_TRUE(font.readDescriptionFile());
    EXPECT_EQ(font.getGlyphCount(), 2);
    EXPECT_EQ(font.findGlyph(u'Z'), nullptr);
}

// A description far larger than any font's (a few kilobytes) is refused unread, named with its
// size; the font then has no glyphs, as without a description.
TEST_F(FontFileTest, ADescriptionLargerThanItsLimitIsRefusedWithItsSize) {
    Font font(folder.file("fonts/Test"));
    const std::string path = folder.write("fonts/Test.txt", kTwoLetters);
    // The file grows to one byte over the limit but still begins with a valid description, so
    // glyphs would appear if it were read after all.
    std::filesystem::resize_file(path, Tarn::kResourceFileLimit + 1);
    zeltest::StdoutCapture capture;
    EXPECT_FALSE(font.readDescriptionFile());
    // The message is searched for, not compared whole, because the time prefix is not removed from
    // this capture.
    EXPECT_NE(capture.text().find(
                  "Font::readDescriptionFile: " + path + " not read: it holds " +
                  std::to_string(Tarn::kResourceFileLimit + 1) + " bytes, more than the " +
                  std::to_string(Tarn::kResourceFileLimit) + " such a file may hold.\n"),
              std::string::npos)
        << capture.text();
    EXPECT_EQ(font.getGlyphCount(), 0);
}

// Glyph placement on the recording device. The test font's sheet is 64 x 32; every glyph
// rectangle spans its advance and the full line, as the game's fonts do, so a glyph's drawn
// quad shows where its advance lies.
const char* const kDrawnFont = "Define CharList\r\n('A', 'V', '2', ' ')\r\n"
                               "Define WidthList\r\n(10, 11, 8, 6)\r\n"
                               "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,8,20),"
                               "(29,0,6,20))\r\n"
                               "Define OffsetList\r\n((0,1),(0,2),(0,3),(0,4))\r\n"
                               "Define KerningPairs\r\n(\"AV\")\r\n"
                               "Define KerningValues\r\n(-3)\r\n"
                               "LayerSetSpacing 0 2;\r\n";

class FontDrawTest : public zeltest::HeadlessTest {
protected:
    // The fonts, the graphics object and the recording device used below depend on the
    // environment, so it is started before any of them is reached.
    FontDrawTest() { startEnvironment(968, 726, "caption"); }

    // The test font with the layer statements added; its draws are recorded from here on.
    Font* font(const std::string& layer = "") {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The tests
        // therefore check the returned pointer themselves before they draw.
        EXPECT_TRUE(zeltest::loadTestFonts(
            {{"FONT_TEST", "fonts/Test", 64, 32, std::string(kDrawnFont) + layer}}));
        // Draws recorded while the font was loading are dropped, so the first quad a test sees is
        // its own first glyph.
        video.device().forget();
        return Tarn::env().getResourceManager()->getFont("FONT_TEST");
    }

    Tarn::Graphics& g() { return *Tarn::winEnv().getGraphics(); }

    // 64 is the width of the sheet. It makes the last number given to quadAt the glyph's left edge
    // in sheet pixels, which tells the glyphs apart: 0 for A, 10 for V, 21 for the digit and 29
    // for the blank.
    std::vector<zeltest::DrawnQuad> quads() { return zeltest::drawnQuads(video.device(), 64.0f); }
};

TEST_F(FontDrawTest, GlyphsFollowEachOtherCentredOnTheirAdvancesWithKerningAndSpacing) {
    Font* drawn = font();
    ASSERT_NE(drawn, nullptr);
    // A from 0 to 10; V starts after A's advance, the spacing 2 and the kerning -3: at 9.
    // The answer counts V's spacing too: 14.5 + 7.5.
    EXPECT_FLOAT_EQ(Font::drawString(g(), drawn, WideString("AV"), 1.0f), 22.0f);
    std::vector<zeltest::DrawnQuad> placed = quads();
    ASSERT_EQ(placed.size(), 2u);
    // The line is 20 high and centred on the origin, hence -10 to 10. The glyphs have different
    // vertical offsets in the description, and these do not show in the quads.
    EXPECT_TRUE(zeltest::quadAt(placed[0], 0, -10, 10, 10, 0));
    // V's centre lies at 9 + 5.5 = 14.5, and half its advance plus the spacing, 5.5 + 2, completes
    // the returned 22.
    EXPECT_TRUE(zeltest::quadAt(placed[1], 9, -10, 20, 10, 10));
    // Drawing leaves the transform stack as deep as it was, so callers need no push and pop of
    // their own to protect it.
    EXPECT_EQ(g().getTransformDepth(), 1);

    // No kerning the other way round; a character without a glyph is skipped and the kerning
    // of the glyphs around it still applies; the blank is a glyph like any other.
    video.device().forget();
    EXPECT_FLOAT_EQ(Font::drawString(g(), drawn, WideString("VA"), 1.0f), 25.0f);
    // A starts after V's advance and the spacing, at 11 + 2 = 13.
    EXPECT_TRUE(zeltest::quadAt(quads()[1], 13, -10, 23, 10, 0));
    video.device().forget();
    EXPECT_FLOAT_EQ(Font::drawString(g(), drawn, WideString("AxV"), 1.0f), 22.0f);
    EXPECT_TRUE(zeltest::quadAt(quads()[1], 9, -10, 20, 10, 10));
    video.device().forget();
    EXPECT_FLOAT_EQ(Font::drawString(g(), drawn, WideString("A 2"), 1.0f), 30.0f);
    ASSERT_EQ(quads().size(), 3u);
    // The blank runs from 10 + 2 = 12 to 18 and is drawn as a quad of its own. The digit then
    // starts at 18 + 2 = 20 and ends at 28, and its spacing brings the returned value to 30.
    EXPECT_TRUE(zeltest::quadAt(quads()[1], 12, -10, 18, 10, 29));
    EXPECT_TRUE(zeltest::quadAt(quads()[2], 20, -10, 28, 10, 21));
}

TEST_F(FontDrawTest, TheSizeScalesGlyphsAndSpacingButNotTheKerning) {
    // Scale 2 at size 1.5: every glyph three times its size, the spacing 6, the kerning -3.
    Font* drawn = font("LayerSetScale 0 2;\r\n");
    ASSERT_NE(drawn, nullptr);
    // Advances and spacing add up to 10 + 2 + 11 + 2 = 25, times 3, and the kerning then takes off
    // an unscaled 3, which leaves 72.
    EXPECT_FLOAT_EQ(Font::drawString(g(), drawn, WideString("AV"), 1.5f), 3 * 25.0f - 3);
    std::vector<zeltest::DrawnQuad> placed = quads();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_TRUE(zeltest::quadAt(placed[0], 0, -30, 30, 30, 0));
    // V starts at 30 + 6 - 3 = 33 and is 11 x 3 = 33 wide.
    EXPECT_TRUE(zeltest::quadAt(placed[1], 33, -30, 66, 30, 10));
    // Measuring scales the kerning with the rest: 2 x 22.
    EXPECT_EQ(Font::getStringWidth(drawn, WideString("AV")), 44);
    // At size 1 the same text is drawn 25 x 2 - 3 = 47 wide, not the measured 44. Code that aligns
    // kerned text by its measured width has to allow for this once the scale is not 1.
    EXPECT_FLOAT_EQ(Font::drawString(g(), drawn, WideString("AV"), 1.0f), 47.0f);
}

TEST_F(FontDrawTest, TheTextRunsAlongTheCurrentTransformFromItsOrigin) {
    Font* drawn = font();
    ASSERT_NE(drawn, nullptr);
    g().pushTransform();
    g().translate(100, 200);
    Font::drawString(g(), drawn, WideString("AV"), 1.0f);
    g().popTransform();
    std::vector<zeltest::DrawnQuad> placed = quads();
    ASSERT_EQ(placed.size(), 2u);
    // The quads are those of the untransformed text moved by (100, 200), so -10 to 10 becomes 190
    // to 210.
    EXPECT_TRUE(zeltest::quadAt(placed[0], 100, 190, 110, 210, 0));
    EXPECT_TRUE(zeltest::quadAt(placed[1], 109, 190, 120, 210, 10));

    // Turned a quarter counter-clockwise about its origin, the text runs up the screen.
    video.device().forget();
    g().pushTransform();
    // The turn comes before the move, so it acts about the text's own origin. In the other order,
    // the point (100, 200) itself would be turned to another place.
    g().rotateDeg(90);
    g().translate(100, 200);
    Font::drawString(g(), drawn, WideString("AV"), 1.0f);
    g().popTransform();
    placed = quads();
    ASSERT_EQ(placed.size(), 2u);
    // A point (x, y) of the text lands at (100 + y, 200 - x). A, from 0 to 10 along the line,
    // therefore covers 200 down to 190 on the screen, and V, from 9 to 20, covers 191 to 180.
    EXPECT_TRUE(zeltest::quadAt(placed[0], 90, 190, 110, 200, 0));
    EXPECT_TRUE(zeltest::quadAt(placed[1], 90, 180, 110, 191, 10));
    EXPECT_EQ(g().getTransformDepth(), 1);
}

TEST_F(FontDrawTest, WithoutASheetOrAFontNothingIsDrawn) {
    // This font only has its description and was never given a sheet, whereas the fixture's font
    // comes from the resource manager with one.
    ReadFont read(kDrawnFont);
    video.device().forget();
    // The layout still runs without a sheet and returns the full 22; a null font has nothing to
    // lay out and returns 0.
    EXPECT_FLOAT_EQ(Font::drawString(g(), &read.font, WideString("AV"), 1.0f), 22.0f);
    EXPECT_FLOAT_EQ(Font::drawString(g(), nullptr, WideString("AV"), 1.0f), 0.0f);
    EXPECT_TRUE(video.device().draws.empty());
    EXPECT_EQ(g().getTransformDepth(), 1);
}

TEST_F(FontDrawTest, AGlyphAtTheEndsOfTheIntRangeIsDrawnWithoutOverflow) {
    // The advances are ordinary and only the rectangles are extreme, so the large numbers enter
    // through the corners and sizes of the glyphs.
    ASSERT_TRUE(zeltest::loadTestFonts(
        {{"FONT_HUGE", "fonts/Huge", 64, 32,
          "Define CharList\r\n('A', 'V')\r\nDefine WidthList\r\n(10, 10)\r\n"
          "Define RectList\r\n((2147483647,2147483647,2147483647,2147483647),"
          "(-2147483648,-2147483648,-2147483648,-2147483648))\r\n"
          "Define OffsetList\r\n((0,0),(0,0))\r\n"}}));
    video.device().forget();
    Font::drawString(g(), Tarn::env().getResourceManager()->getFont("FONT_HUGE"), WideString("AV"),
                     1.0f);
    // Only the number of draws is checked, one per glyph; where such quads end up is left open.
    EXPECT_EQ(video.device().draws.size(), 2u);
}

} // namespace
