/*
 * Checks the text, rectangle and digest helpers against fixed inputs with known results. The text
 * tests build a string from UTF-8 or 16-bit units, then compare its units, its ASCII flag and its
 * rebuilt UTF-8 copy, which must agree after each edit. Reader tests run calls in sequence on one
 * cursor, so a check depends on the calls before it. The digest tests compare published answers,
 * then one-shot against piecewise hashing. No state is shared between tests.
 */
#include "framework/Md5.h"
#include "framework/PlainText.h"
#include "framework/Rect.h"
#include "framework/WideString.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tarn::WideString;
using Tarn::WideStringReader;

std::vector<char16_t> unitsOf(const WideString& s) {
    return std::vector<char16_t>(s.units(), s.units() + s.length());
}

// Passes a bare pointer with no length, so the units must hold no zero before their end.
WideString fromUnits(std::u16string units) {
    return WideString(units.c_str());
}

TEST(WideString, DecodesEachSequenceToOneUnit) {
    struct Case {
        const char* name;
        std::string utf8;
        std::vector<char16_t> units;
        bool ascii;
        std::string copy; // the rebuilt UTF-8 copy
    };
    // The long forms keep the low 16 bits of the code point: F0 9F 98 80 is U+1F600, stored as
    // F600 and written back as EF 98 80. For five bytes, 81 82 83 give 1<<12 | 2<<6 | 3 = 0x1083.
    // The byte-order mark stands in a literal of its own because a hex escape takes every hex
    // digit after it, so "\xBFabc" would be read as one escape.
    const std::vector<Case> cases = {
        {"ascii", "abc", {'a', 'b', 'c'}, true, "abc"},
        {"byte-order mark skipped",
         "\xEF\xBB\xBF"
         "abc",
         {'a', 'b', 'c'},
         true,
         "abc"},
        {"two bytes", "\xC3\xA9", {0x00E9}, false, "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}, false, "\xE2\x82\xAC"},
        {"four bytes keep their low 16 bits", "\xF0\x9F\x98\x80", {0xF600}, false, "\xEF\x98\x80"},
        {"five bytes use the last three", "\xF8\x88\x81\x82\x83", {0x1083}, false, "\xE1\x82\x83"},
        {"six bytes use the last three",
         "\xFC\x84\x80\x8A\x8B\x8C",
         {0xA2CC},
         false,
         "\xEA\x8B\x8C"},
        {"stray continuation byte", "a\x80z", {'a', 0xFFFD, 'z'}, false, "a\xEF\xBF\xBDz"},
        {"sequence cut by the end", "a\xE2\x82", {'a', 0xFFFD}, false, "a\xEF\xBF\xBD"},
        {"empty", "", {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WideString s(c.utf8.c_str());
        EXPECT_EQ(unitsOf(s), c.units);
        EXPECT_EQ(s.isAscii(), c.ascii);
        EXPECT_EQ(std::string(s.utf8()), c.copy);
    }
}

TEST(WideString, SurrogateUnitsEncodeAsThreeBytesEach) {
    // In UTF-16 these two units form one character, U+1F600. The copy does not join them: D83D
    // becomes ED A0 BD and DE00 becomes ED B8 80, six bytes in place of the four of standard
    // UTF-8.
    const WideString s(u"\xD83D\xDE00");
    EXPECT_EQ(std::string(s.utf8()), "\xED\xA0\xBD\xED\xB8\x80");
}

TEST(WideString, EditingKeepsTheUtf8CopyCurrent) {
    WideString s("ab");
    s.append(WideString("\xC3\xA9"));
    EXPECT_EQ(std::string(s.utf8()), "ab\xC3\xA9");
    EXPECT_FALSE(s.isAscii());
    // A second argument of -1 means up to the end of the string.
    EXPECT_EQ(std::string(s.substring(1, -1).utf8()), "b\xC3\xA9");
    EXPECT_EQ(std::string(s.substring(0, 2).utf8()), "ab");
    s.assign(WideString("xyz"));
    // The flag was false after the append, so assigning must work it out afresh.
    EXPECT_TRUE(s.isAscii());
    EXPECT_TRUE(s.equals("xyz"));
    EXPECT_FALSE(s.equals("xy"));
    EXPECT_TRUE(WideString("").equals(WideString()));
}

TEST(WideString, TrimAndEscapes) {
    EXPECT_EQ(std::string(WideString("  a b \t").trim().utf8()), "a b");
    EXPECT_EQ(WideString("   ").trim().length(), 0);

    WideString escaped = fromUnits(u"a\\\\b\\,c\\");
    escaped.removeEscapes();
    EXPECT_EQ(std::string(escaped.utf8()), "a\\b,c");
}

TEST(WideStringReader, TokensAndCursor) {
    WideStringReader reader("12 34;x");
    EXPECT_TRUE(reader.nextTokenUntil(u' ', false).equals("12"));
    // The space at index 2 is consumed but left out of the token, so the next token starts at 3.
    EXPECT_EQ(reader.position(), 3);
    EXPECT_TRUE(reader.nextTokenUntil(u';', false).equals("34"));
    EXPECT_TRUE(reader.nextTokenUntil(u';', false).equals("x"));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.nextTokenUntil(u';', false).length(), 0);
}

TEST(WideStringReader, EscapeAwareSearch) {
    WideStringReader reader("a\\,b,c");
    EXPECT_EQ(reader.findChar(0, true, u','), 4);
    EXPECT_EQ(reader.findChar(0, false, u','), 2);
    EXPECT_EQ(reader.findChar(0, true, u'\\'), -1);
    // The earliest hit in the text wins, whatever the order of the set: b at 3 comes before c at
    // 5.
    EXPECT_EQ(reader.findAnyChar(0, WideString("cb")), 3);
    EXPECT_EQ(reader.findAnyChar(0, WideString("q")), -1);
}

TEST(WideStringReader, CharacterOperations) {
    WideStringReader reader("ab");
    // Neither unit is in the set, yet the call gives the last one, b, and leaves the cursor at the
    // end, where the next call gives 0.
    EXPECT_EQ(reader.readCharIn(WideString(",)")), u'b');
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readCharIn(WideString(",)")), 0);

    WideStringReader spaces("  \tx");
    spaces.skipSpaces();
    // The tab at index 2 stops the skipping.
    EXPECT_EQ(spaces.position(), 2);

    WideStringReader skip("ab;cd");
    skip.skipTo(u';');
    EXPECT_EQ(skip.position(), 3);

    WideStringReader any("key=value;rest");
    char16_t delimiter = 0;
    EXPECT_TRUE(any.nextTokenUntilAny(WideString("=;"), &delimiter).equals("key"));
    EXPECT_EQ(delimiter, u'=');
    EXPECT_TRUE(any.nextTokenUntilAny(WideString("=;"), &delimiter).equals("value"));
    EXPECT_EQ(delimiter, u';');
    // Cleared because it still holds the semicolon. "rest" runs to the end of the text with no
    // delimiter, and 0 must be what the caller then sees.
    delimiter = 0;
    EXPECT_TRUE(any.nextTokenUntilAny(WideString("=;"), &delimiter).equals("rest"));
    EXPECT_EQ(delimiter, 0);
}

// Lines end at a line feed, a carriage return before it (or at the text's end) is dropped, and
// a final line feed leaves no empty line behind it; fields end at commas, kept as they stand.
TEST(PlainText, LinesOfATextAndBlanksAtItsEnds) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"no last line feed", "a\nb", {"a", "b"}},
        {"last line's carriage return", "a\r", {"a"}},
        {"empty lines kept", "\n\r\nx\n", {"", "", "x"}},
        {"carriage return inside a line", "a\rb\n", {"a\rb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tarn::linesOf(c.text), c.lines);
    }
    EXPECT_EQ(Tarn::withoutBlankEnds(" \t a b\t "), "a b");
    EXPECT_EQ(Tarn::withoutBlankEnds(" \t "), "");
    // Blanks are spaces and tabs; line feeds stay.
    EXPECT_EQ(Tarn::withoutBlankEnds("\na\n"), "\na\n");
    EXPECT_EQ(Tarn::fieldsOf("a, b,,c"), (std::vector<std::string>{"a", " b", "", "c"}));
    EXPECT_EQ(Tarn::fieldsOf("a,"), (std::vector<std::string>{"a", ""}));
    // Fields number one more than the commas, so an empty text has one empty field, whereas
    // linesOf gives no lines for it.
    EXPECT_EQ(Tarn::fieldsOf(""), std::vector<std::string>{""});
}

TEST(Rect, EdgesIntersectionsAndUnion) {
    const TarnLib::Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(TarnLib::Vector2(10, 10)));
    EXPECT_TRUE(r.contains(TarnLib::Vector2(0, 5)));
    EXPECT_FALSE(r.contains(TarnLib::Vector2(10.5f, 5)));

    // Rectangles that share an edge have a zero-width intersection at x = 10, but intersects()
    // does not count it as an overlap, although contains() includes the edges.
    const TarnLib::Rect touching = r.intersection(TarnLib::Rect(10, 0, 20, 10));
    EXPECT_EQ(touching.left, 10);
    EXPECT_EQ(touching.right, 10);
    EXPECT_EQ(touching.bottom, 10);
    EXPECT_FALSE(r.intersects(TarnLib::Rect(10, 0, 20, 10)));
    EXPECT_TRUE(r.intersects(TarnLib::Rect(5, 5, 20, 20)));

    // Taking the larger starts and smaller ends would give 20, 20, 10, 10, an inverted rectangle;
    // the result for separate rectangles is zeros instead.
    const TarnLib::Rect apart = r.intersection(TarnLib::Rect(20, 20, 30, 30));
    EXPECT_EQ(apart.left + apart.top + apart.right + apart.bottom, 0);
    const TarnLib::Rect both = r.unite(TarnLib::Rect(20, 20, 30, 30));
    EXPECT_EQ(both.left, 0);
    EXPECT_EQ(both.bottom, 30);

    // The clone belongs to the caller, so the pointer frees it.
    std::unique_ptr<TarnLib::Rect> copy(r.clone());
    EXPECT_EQ(copy->right, 10);
}

TEST(Md5, KnownAnswersOfRfc1321) {
    // MD5 works in 64-byte blocks and adds at least 9 bytes of padding and length. The
    // 62-character text therefore spills its padding into a second block, and the 80 digits fill
    // one block with data and start another.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {[] {
             std::string eightTimes;
             for (int i = 0; i < 8; ++i) {
                 eightTimes += "1234567890";
             }
             return eightTimes;
         }(),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(Tarn::md5Hex(text), digest) << text;
    }
}

TEST(Md5, AppendingInPiecesGivesTheSameDigest) {
    const std::string text(1000, 'x');
    Tarn::Md5State state;
    Tarn::md5Init(state);
    // Seven does not divide 64, so pieces straddle block borders: the tenth covers bytes 63 to 69.
    // As 1000 = 142 * 7 + 6, the last piece has 6 bytes, which the minimum keeps inside the text.
    for (std::size_t i = 0; i < text.size(); i += 7) {
        Tarn::md5Append(state, text.data() + i, std::min<std::size_t>(7, text.size() - i));
    }
    std::uint8_t digest[16];
    Tarn::md5Finish(state, digest);
    Tarn::Md5State whole;
    Tarn::md5Init(whole);
    Tarn::md5Append(whole, text.data(), text.size());
    std::uint8_t expected[16];
    Tarn::md5Finish(whole, expected);
    // Compares the bytes; EXPECT_EQ on the arrays themselves would compare their addresses.
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);
}

} // namespace
