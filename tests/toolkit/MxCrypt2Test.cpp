#include "toolkit/MxCrypt2.h"

#include "support/Capture.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Where the shift and the pad count of the work line land in the output: the first block of
// the work line is the last block of the output, and position 3r + c goes to 3c + r.
char shiftChar(const std::string& cipher) {
    return cipher[cipher.size() - 9];
}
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
    EXPECT_GT(codes.size(), 1u);
    for (const std::string& code : codes) {
        EXPECT_TRUE(cipher.decode(code));
        EXPECT_EQ(cipher.getResult(), text);
    }
}

// Files already stored must stay readable, so the built-in table may never change.
TEST(MxCrypt2, ReadsLinesWrittenWithTheBuiltInTable) {
    MxCrypt2 cipher;
    ASSERT_TRUE(cipher.decode(R"(*I#!V+~MPRw~XN27'3goSSRR$%eG]j&3chjj)"));
    EXPECT_EQ(cipher.getResult(), R"(nMasses:12, R1 ~ {x}|\"tail")");
}

TEST(MxCrypt2, EmptyLineIsTheEmptyText) {
    MxCrypt2 cipher;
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
    cases[1].line[cases[1].line.size() - 9] = '\x1f';
    cases[2].line[cases[2].line.size() - 9] = '\x7f';
    padChar(cases[3].line) = 32 + 10;
    padChar(cases[4].line) = 31;
    padChar(cases[5].line) = 32 + 8;
    cases[6].line[0] = '\t';
    cases[7].line[5] = '\xC3';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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

} // namespace
