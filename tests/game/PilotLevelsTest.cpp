/*
 * Runs the level-file reader over small files written into a temporary folder and checks both what
 * it answers and what it prints. The find helper turns the reader's C interface into a pair of
 * found flag and value, which the tests compare with the expected pair. Standard output is
 * captured around the reads, since the reader reports the lines it skips there and stays silent
 * otherwise.
 */
#include "pilots/PilotLevels.h"

#include "support/Capture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The pilot modules' level-file reader ("lib/pilotLevels.txt"), compiled here from the same
// source the modules compile.

namespace {

struct Lookup {
    std::vector<const char*> names;
    bool found;
    int value;
};

std::pair<bool, int> find(const std::string& path, std::vector<const char*> names) {
    // No file here holds -99, so getting it back shows that the reader leaves the value alone when
    // it finds nothing.
    int value = -99;
    const bool found =
        pilotLevelsFind(path.c_str(), names.data(), static_cast<int>(names.size()), &value) != 0;
    return {found, value};
}

TEST(PilotLevels, AWorldsNamesFindTheFirstLineNamingOneOfThemWithCaseIgnored) {
    zeltest::TempDir folder;
    // The order in the file decides, not the order of the names: Zag:2 comes before zag:5, so
    // "zag" answers 2 as well. The Skeet line has blanks around name and value, and HumBird's ends
    // in a carriage return.
    const std::string path = folder.write(
        "pilotLevels.txt", "# Levels for the course\n\nZag:2\nzag:5\nHumBird:3\r\n Skeet : -1 \n"
                           "Zig:0\n#Zag2:4\n");
    const std::vector<Lookup> table = {
        {{"Zag"}, true, 2},
        {{"zag"}, true, 2},
        {{"Zag1", "ZAG"}, true, 2},
        {{"HumBird"}, true, 3},
        {{"Skeet"}, true, -1},
        {{"Zig"}, true, 0},
        {{"Zag2"}, false, -99}, // only in a comment
        {{"NULL", nullptr}, false, -99},
        {{}, false, -99},
    };
    zeltest::StdoutCapture out;
    for (const Lookup& row : table) {
        const auto [found, value] = find(path, row.names);
        EXPECT_EQ(found, row.found) << (row.names.empty() ? "(none)" : row.names[0]);
        EXPECT_EQ(value, row.value) << (row.names.empty() ? "(none)" : row.names[0]);
    }
    // Comment lines and the empty line are passed over without a message.
    EXPECT_EQ(out.text(), "");
}

TEST(PilotLevels, AMissingFileAnswersNothing) {
    zeltest::TempDir folder;
    zeltest::StdoutCapture out;
    EXPECT_EQ(find(folder.file("pilotLevels.txt"), {"Zag"}), std::make_pair(false, -99));
    EXPECT_EQ(out.text(), "");
}

TEST(PilotLevels, UnreadableLinesAreSkippedEachWithTheFileAndItsLineNumber) {
    zeltest::TempDir folder;
    // 4 characters of "Zig:" and 251 zeros make 255, the longest line still read; its value is 0.
    const std::string longest = "Zig:" + std::string(251, '0'); // 255 characters: read
    const std::string tooLong = "Zag:" + std::string(296, '7'); // 300 characters
    // A zero byte makes its line unreadable, not the next; the last line has no line end.
    const std::string withZero("Zag:1\0x\n", 8);
    const std::string path =
        folder.write("pilotLevels.txt", "Zag2\nZag:\nZag:two\nZag:3x\nZag:99999999999\n:4\n" +
                                            tooLong + "\n" + longest + "\n" + withZero + "Zag:6");
    zeltest::StdoutCapture out;
    EXPECT_EQ(find(path, {"Zag"}), std::make_pair(true, 6));
    const std::string prefix = "Pilot level file " + path + ", line ";
    const std::string notALine = " skipped: not a \"name:value\" line\n";
    EXPECT_EQ(out.text(), prefix + "1" + notALine + prefix + "2" + notALine + prefix + "3" +
                              notALine + prefix + "4" + notALine + prefix + "5" + notALine +
                              prefix + "6" + notALine + prefix +
                              "7 skipped: longer than 255 characters\n" + prefix + "9" + notALine);
    zeltest::StdoutCapture again;
    EXPECT_EQ(find(path, {"Zig"}), std::make_pair(true, 0));
}

} // namespace
