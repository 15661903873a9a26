/*
 * Exercises a reversible text cipher over the 95 characters from blank to tilde, whose lines are
 * built of whole blocks of nine. Text goes through encode, the coded line is fetched with
 * getResult and passed to decode, and getResult then gives the text back, so one object's result
 * holds only its latest operation. Two characters of each coded line carry a shift and a pad
 * count, and the tests read or overwrite them to check ranges and failures. The later tests
 * replace the substitution table, then parse such a table from a line of text and from a file,
 * where a refused table must leave the current one in force.
 */
#include "toolkit/MxCrypt2.h"

#include "support/Capture.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Where the shift and the pad count of the work line land in the output: the first block of
// the work line is the last block of the output, and position 3r + c goes to 3c + r.
char shiftChar(const std::string& cipher) {
    // The line must hold at least one block, or the unsigned subtraction wraps. Even the empty
    // text encodes to nine characters.
    return cipher[cipher.size() - 9];
}
// Returns a reference so that tests can overwrite the count in place. The count is work position
// 1, row 0 and column 1, so it lands at 3 * 1 + 0 = 3 within the last block, stored as the blank
// plus the count.
char& padChar(std::string& cipher) {
    return cipher[cipher.size() - 9 + 3];
}

TEST(MxCrypt2, RoundTripsEveryLengthAndShift) {
    MxCrypt2 cipher(12345);
    std::mt19937 random(678);
    std::uniform_int_distribution<int> printable(32, 126);
    std::set<char> shifts;
    for (int length = 0; length <= 200; ++length) {
        for (int trial = 0; trial < 3; ++trial) {
            std::string text;
            for (int i = 0; i < length; ++i) {
                text.push_back(static_cast<char>(printable(random)));
            }
            ASSERT_TRUE(cipher.encode(text.c_str(), length));
            const std::string coded = cipher.getResult();
            // Shift and pad count take two places and at least one pad character follows the text,
            // so length 6 gives 8 / 9 + 1 = 1 block and length 7 gives 9 / 9 + 1 = 2.
            ASSERT_EQ(coded.size(), 9u * ((length + 2) / 9 + 1)) << "length " << length;
            for (const char c : coded) {
                ASSERT_TRUE(c >= 32 && c <= 126) << "length " << length;
            }
            shifts.insert(shiftChar(coded));
            ASSERT_TRUE(cipher.decode(coded.c_str(), static_cast<int>(coded.size())));
            ASSERT_EQ(cipher.getResult(), text);
            ASSERT_EQ(cipher.getResultLength(), length);
        }
    }
    // The 603 encodings above must hit each shift from 0 to 59 at least once, and nothing beyond.
    EXPECT_EQ(shifts.size(), 60u);
    EXPECT_EQ(*shifts.begin(), ' ');
    EXPECT_EQ(*shifts.rbegin(), ' ' + 59);
}

TEST(MxCrypt2, LengthsAndPadCounts) {
    MxCrypt2 cipher;
    struct Case {
        int length;
        std::size_t coded;
        int pad;
    };
    // The pad count is the coded size less 2 less the length: 9 - 2 - 6 = 1, but 18 - 2 - 7 = 9. A
    // text that would exactly fill its block gets a whole extra block of padding, so encoding
    // gives counts 1 to 9.
    for (const Case c : {Case{0, 9, 7}, Case{6, 9, 1}, Case{7, 18, 9}, Case{16, 27, 9}}) {
        SCOPED_TRACE(c.length);
        cipher.encode(std::string(static_cast<std::size_t>(c.length), 'x'));
        std::string coded = cipher.getResult();
        EXPECT_EQ(coded.size(), c.coded);
        EXPECT_EQ(padChar(coded), 32 + c.pad);
    }
}

TEST(MxCrypt2, EncodingsDifferButDecodeAlike) {
    MxCrypt2 cipher;
    const std::string text = "Type:TinkerToyModel";
    std::set<std::string> codes;
    for (int i = 0; i < 5; ++i) {
        cipher.encode(text);
        codes.insert(cipher.getResult());
    }
    // Two encodings may coincide by chance, so the test asks only for more than one distinct line
    // among five.
    EXPECT_GT(codes.size(), 1u);
    for (const std::string& code : codes) {
        EXPECT_TRUE(cipher.decode(code));
        EXPECT_EQ(cipher.getResult(), text);
    }
}

// Files already stored must stay readable, so the built-in table may never change.
TEST(MxCrypt2, ReadsLinesWrittenWithTheBuiltInTable) {
    // A fixed stored line catches what a round trip can't: a table change applied alike to
    // encoding and decoding.
    MxCrypt2 cipher;
    ASSERT_TRUE(cipher.decode(R"(*I#!V+~MPRw~XN27'3goSSRR$%eG]j&3chjj)"));
    EXPECT_EQ(cipher.getResult(), R"(nMasses:12, R1 ~ {x}|\"tail")");
}

TEST(MxCrypt2, EmptyLineIsTheEmptyText) {
    MxCrypt2 cipher;
    // Leaves a non-empty result behind, so the check below shows that decoding the empty line
    // replaces it.
    cipher.encode("abc");
    zeltest::StdoutCapture capture;
    EXPECT_TRUE(cipher.decode(""));
    EXPECT_EQ(cipher.getResult(), "");
    EXPECT_EQ(capture.text(), "");
}

TEST(MxCrypt2, PadCountZeroIsAccepted) {
    MxCrypt2 cipher;
    cipher.encode("abcdef");
    std::string coded = cipher.getResult();
    // Six characters are stored with one pad character. With the count lowered to 0 that character
    // counts as text, giving 9 - 2 - 0 = 7, and its value is left unchecked.
    padChar(coded) = ' ';
    EXPECT_TRUE(cipher.decode(coded));
    EXPECT_EQ(cipher.getResultLength(), 7);
    EXPECT_EQ(cipher.getResult().substr(0, 6), "abcdef");
}

TEST(MxCrypt2, DamagedLinesFailWithAnEmptyResult) {
    MxCrypt2 cipher;
    cipher.encode("a line of some length");
    const std::string good = cipher.getResult();
    cipher.encode("");
    const std::string empty = cipher.getResult();

    struct Case {
        const char* name;
        std::string line;
        std::string message;
    };
    std::vector<Case> cases = {
        {"not whole blocks", good.substr(0, 10), "MxCrypt::decode: Input is not a valid size.\n"},
        {"shift below the blank", good, "MxCrypt2::decode:  illegal shift\n"},
        {"shift past the alphabet", good, "MxCrypt2::decode:  illegal shift\n"},
        {"pad count 10", good, "MxCrypt2::decode:  padding out of range: 10\n"},
        {"pad count below 0", good, "MxCrypt2::decode:  padding out of range: -1\n"},
        {"pad count longer than the line", empty, "MxCrypt2::decode:  padding out of range: 8\n"},
        {"tab", good, "MxCrypt2::decode:  character out of range: 9\n"},
        {"non-ASCII byte", good, "MxCrypt2::decode:  character out of range: 195\n"},
    };
    // One below the blank reads as shift -1, and 0x7f in the next case as 127 - 32 = 95, one past
    // the last alphabet index.
    cases[1].line[cases[1].line.size() - 9] = '\x1f';
    cases[2].line[cases[2].line.size() - 9] = '\x7f';
    padChar(cases[3].line) = 32 + 10;
    padChar(cases[4].line) = 31;
    // A count of 8 is within 0 to 9, but a single block has only 9 - 2 = 7 places after the shift
    // and the count.
    padChar(cases[5].line) = 32 + 8;
    // This position and the next case's lie in the first of three blocks, so shift and pad count
    // stay valid and the character check alone must fail. 0xC3 must be reported as 195, not as a
    // negative char.
    cases[6].line[0] = '\t';
    cases[7].line[5] = '\xC3';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts text in the result first, so the empty result below shows that the failed decode
        // cleared it.
        ASSERT_TRUE(cipher.decode(good));
        zeltest::StdoutCapture capture;
        EXPECT_FALSE(cipher.decode(c.line));
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_EQ(cipher.getResult(), "");
    }
}

TEST(MxCrypt2, RefusesToEncodeOutsideTheAlphabet) {
    MxCrypt2 cipher;
    cipher.encode("abc");
    zeltest::StdoutCapture capture;
    EXPECT_FALSE(cipher.encode("a\tb"));
    EXPECT_EQ(capture.text(), "MxCrypt2::encode:  character out of range: 9\n");
    EXPECT_EQ(cipher.getResult(), "");
    EXPECT_FALSE(cipher.encode("x", -1));
}

// A table of the course's own: each character k places past the blank goes to 94 - k.
MxCrypt2::Table reversedTable() {
    MxCrypt2::Table table{};
    for (int k = 0; k < MxCrypt2::kAlphabet; ++k) {
        table[static_cast<std::size_t>(k)] = static_cast<unsigned char>(94 - k);
    }
    return table;
}

std::string tableLine(const MxCrypt2::Table& table, const std::string& separator = ",") {
    std::string line;
    for (const unsigned char entry : table) {
        line += (line.empty() ? "" : separator) + std::to_string(entry);
    }
    return line;
}

TEST(MxCrypt2, TableOfItsOwnRoundTripsAndBuiltInReadersStillRead) {
    const std::string text = "key42,7,94694400,94694400,23,1,E,3,0,2.5 ~!";
    MxCrypt2 own(7);
    ASSERT_TRUE(own.useTable(reversedTable()));
    EXPECT_FALSE(own.usesBuiltInTable());
    ASSERT_TRUE(own.encode(text));
    const std::string stored = own.getResult();
    ASSERT_TRUE(own.decode(stored));
    EXPECT_EQ(own.getResult(), text);

    MxCrypt2 builtIn(7);
    EXPECT_TRUE(builtIn.usesBuiltInTable());
    // Reading with the wrong table may fail or may yield other text. Either is accepted, as long
    // as the original text doesn't come back.
    if (builtIn.decode(stored)) {
        EXPECT_NE(builtIn.getResult(), text);
    }
    // Same seed and same table: the same line, so the table alone made the difference.
    ASSERT_TRUE(builtIn.encode(text));
    EXPECT_NE(builtIn.getResult(), stored);
    MxCrypt2 reader;
    ASSERT_TRUE(reader.decode(builtIn.getResult()));
    EXPECT_EQ(reader.getResult(), text);

    own.useBuiltInTable();
    EXPECT_TRUE(own.usesBuiltInTable());
    ASSERT_TRUE(own.decode(builtIn.getResult()));
    EXPECT_EQ(own.getResult(), text);
}

TEST(MxCrypt2, RefusesATableThatIsNoPermutation) {
    MxCrypt2 cipher(3);
    MxCrypt2::Table twice = reversedTable();
    // Entry 88 now appears twice and 89 not at all, while every value stays in range, so only a
    // check for duplicates can refuse it.
    twice[5] = twice[6];
    MxCrypt2::Table outside = reversedTable();
    outside[0] = 95;
    for (const MxCrypt2::Table& bad : {twice, outside}) {
        EXPECT_FALSE(cipher.useTable(bad));
        EXPECT_TRUE(cipher.usesBuiltInTable());
    }
}

TEST(MxCrypt2, ParsesTheFirstLineOfATableSetting) {
    const MxCrypt2::Table reversed = reversedTable();
    // This line begins "94,93,", and the cases below rely on that when they replace or split its
    // first two characters.
    const std::string good = tableLine(reversed);
    struct Case {
        const char* name;
        std::string line;
        bool accepted;
    };
    std::string duplicate = good;
    duplicate.replace(0, 2, "93"); // 94 gone, 93 twice
    const Case cases[] = {
        {"plain", good, true},
        {"blanks and tabs around numbers", " " + tableLine(reversed, " ,\t ") + " ", true},
        {"carriage return", good + "\r", true},
        {"leading zeros", "0" + good, true},
        {"empty", "", false},
        {"94 numbers", good.substr(0, good.rfind(',')), false},
        {"96 numbers", good + ",0", false},
        {"trailing comma", good + ",", false},
        {"95 outside 0 to 94", "95" + good.substr(2), false},
        {"a number twice", duplicate, false},
        {"letters", "x" + good, false},
        {"a sign", "+" + good, false},
        {"blank inside a number", "9 4" + good.substr(2), false},
        {"huge number", "99999999999999999999" + good.substr(2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the built-in table shows that a refused line leaves the caller's table
        // untouched.
        MxCrypt2::Table table = MxCrypt2::builtInTable();
        EXPECT_EQ(MxCrypt2::parseTable(c.line, table), c.accepted);
        EXPECT_EQ(table, c.accepted ? reversed : MxCrypt2::builtInTable());
    }
    // The built-in table written as a setting reads back as itself.
    MxCrypt2::Table table{};
    ASSERT_TRUE(MxCrypt2::parseTable(tableLine(MxCrypt2::builtInTable()), table));
    EXPECT_EQ(table, MxCrypt2::builtInTable());
}

TEST(MxCrypt2, ReadsATableSettingFile) {
    zeltest::TempDir dir;
    const MxCrypt2::Table reversed = reversedTable();
    MxCrypt2::Table table{};
    std::string reason;
    EXPECT_EQ(MxCrypt2::readTableFile(dir.file("none.txt"), table, reason),
              MxCrypt2::TableFile::Missing);
    // Only the first line counts: its carriage return is tolerated and the text after it ignored.
    EXPECT_EQ(MxCrypt2::readTableFile(dir.write("good.txt", tableLine(reversed) + "\r\nnot read\n"),
                                      table, reason),
              MxCrypt2::TableFile::Read);
    EXPECT_EQ(table, reversed);
    for (const char* content : {"", "\n", "1,2,3\n"}) {
        EXPECT_EQ(MxCrypt2::readTableFile(dir.write("bad.txt", content), table, reason),
                  MxCrypt2::TableFile::Invalid)
            << content;
    }
    // What cannot be read is told apart from what is no table, with its reason: a folder, and a
    // file far larger than a table's line (64 KiB and one byte).
    EXPECT_EQ(MxCrypt2::readTableFile(dir.path().string(), table, reason),
              MxCrypt2::TableFile::Unreadable);
    EXPECT_EQ(reason, "it is a folder");
    const std::string large = dir.write("large.txt", tableLine(reversed) + "\n");
    // Growing the file keeps its valid first line, so only the size can be the cause of the
    // refusal.
    std::filesystem::resize_file(large, 65537);
    EXPECT_EQ(MxCrypt2::readTableFile(large, table, reason), MxCrypt2::TableFile::Unreadable);
    EXPECT_EQ(reason, "it holds 65537 bytes, more than the 65536 such a file may hold");
}

} // namespace
