// The docking mission's older display file: its colon rules, its parse errors, the four-display
// bound, and a file that is not there.
#include "equations/SimpleItf.h"
#include "support/TempDir.h"
#include "worlds/wFFall.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives display lines to freefall::DisplayTable, mostly as text in memory and in the last test as
// files, and compares what the table then holds and prints. readText gathers the evaluated
// displays, the keywords up to the end record and the console output into one Read, so that the
// tests compare plain strings. The tests that go through readText start from a fresh table; the
// file test keeps one table across three reads, because what survives a read is its subject.
struct Read {
    std::vector<std::string> shown; // label=value of each display shown
    std::string keywords;           // the records' keywords up to "END", joined by '|'
    std::string console;
};

// Reads the text and evaluates every shown display at y = 1, yBot = 2, yTgt = 3, vy = 4, m = 5.
Read readText(const std::string& text, freefall::DisplayTable& table) {
    std::istringstream in(text);
    std::ostringstream console;
    table.readText(in, console);
    Read r;
    r.console = console.str();
    // The order has to be that of the parser's variables. The values differ, so a swapped variable
    // changes a result: y+2*yBot+3*yTgt+4*vy+5*m gives 1+4+9+16+25 = 55.
    const double values[freefall::kVariableCount] = {1, 2, 3, 4, 5};
    // Stops at shown(), so a display whose expression failed to parse is not evaluated, nor is one
    // after it.
    for (int k = 0; k < table.shown(); ++k) {
        std::ostringstream line;
        line << table.records[static_cast<std::size_t>(k)].label << "="
             << table.parsers[static_cast<std::size_t>(k)].Eval(values);
        r.shown.push_back(line.str());
    }
    // The bar follows each keyword except "END", so an empty table gives "END" alone. Without an
    // end record the string would finish in a bar and match no expected value.
    for (const freefall::DisplayRecord& record : table.records) {
        r.keywords += record.keyword;
        if (record.keyword == "END") {
            break;
        }
        r.keywords += "|";
    }
    return r;
}

// In the one-colon case "Note:Target:yTgt" is passed over for its keyword, but its label and
// expression stay; "Display:" then replaces just the keyword, which gives Target=3.
TEST(FreeFallReader, LinesBecomeDisplaysByTheirColons) {
    const struct {
        const char* what;
        const char* text;
        std::vector<std::string> shown;
        const char* keywords;
    } cases[] = {
        {"two displays",
         "Display:Height:y\nDisplay:Sum:y+2*yBot+3*yTgt+4*vy+5*m\n",
         {"Height=1", "Sum=55"},
         "Display|Display|END"},
        {"a blank line after a display repeats it",
         "Display:Speed:vy\n\n",
         {"Speed=4", "Speed=4"},
         "Display|Display|END"},
        {"a line without a colon repeats the line before",
         "Display:Mass:m\nagain\n",
         {"Mass=5", "Mass=5"},
         "Display|Display|END"},
        {"one colon replaces the keyword only",
         "Note:Target:yTgt\nDisplay:\n",
         {"Target=3"},
         "Display|END"},
        {"other keywords are passed over",
         "Trigger:x:y\nEnd\nDisplay:Y:y\n",
         {"Y=1"},
         "Display|END"},
        {"the expression keeps its colons", "Display:Odd:m:\n", {}, "None|END"},
        {"a last line without a line end is read",
         "Display:A:y\nDisplay:B:yBot",
         {"A=1", "B=2"},
         "Display|Display|END"},
        {"carriage returns",
         "Display:A:y\r\nDisplay:B:m\r\n",
         {"A=1", "B=5"},
         "Display|Display|END"},
        {"an empty file", "", {}, "END"},
    };
    for (const auto& c : cases) {
        // The cases share the same checks, so a failure needs this name to tell which text caused
        // it.
        SCOPED_TRACE(c.what);
        freefall::DisplayTable table;
        const Read r = readText(c.text, table);
        EXPECT_EQ(r.shown, c.shown);
        EXPECT_EQ(r.keywords, c.keywords);
    }
}

// The expression, a caret under the parser's position and its message; that display and every
// later one are not shown, the earlier ones are.
TEST(FreeFallReader, AParseErrorShowsWhereAndHidesItselfAndLaterDisplays) {
    freefall::DisplayTable table;
    const Read r = readText("Display:Good:y\nDisplay:Bad:y+*2\nDisplay:Later:m\n", table);
    EXPECT_EQ(r.shown, std::vector<std::string>{"Good=1"});
    // The failed record's keyword becomes "None", while the later one keeps "Display" although it
    // is not shown.
    EXPECT_EQ(r.keywords, "Display|None|Display|END");
    std::istringstream console(r.console);
    std::string expression, caret, message;
    std::getline(console, expression);
    std::getline(console, caret);
    std::getline(console, message);
    EXPECT_EQ(expression, "y+*2");
    // Two blanks put the caret under the "*", at position 2 counted from 0.
    EXPECT_EQ(caret, "  ^");
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(r.console.find("Parse file"), std::string::npos);
}

TEST(FreeFallReader, SeventyDisplaysKeepFourAndSaySoOnce) {
    std::string text;
    // At y = 1 display Di evaluates to i, so the results show which four were kept.
    for (int i = 1; i <= 70; ++i) {
        text += "Display:D" + std::to_string(i) + ":y*" + std::to_string(i) + "\n";
    }
    freefall::DisplayTable table;
    const Read r = readText(text, table);
    EXPECT_EQ(r.shown, (std::vector<std::string>{"D1=1", "D2=2", "D3=3", "D4=4"}));
    EXPECT_EQ(r.keywords, "Display|Display|Display|Display|END");
    // Comparing the whole output proves that D6 to D70 add no further notice.
    EXPECT_EQ(r.console, "Parse file: only four displays are shown; ignoring D5\n");
}

// A new file replaces what an earlier one left; a missing file changes nothing and says nothing.
TEST(FreeFallReader, AMissingFileLeavesTheTableAsItWas) {
    zeltest::TempDir dir;
    const std::string path = dir.file("parseFreeFall.txt");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // read below.
    std::ofstream(path) << "Display:A:y\nDisplay:B:m\nDisplay:C:vy\n";
    freefall::DisplayTable table;
    std::ostringstream first;
    ASSERT_TRUE(table.read(platform::readWholeFile(path, SimpleItf::kParseFileLimit), first));
    EXPECT_EQ(first.str(), "Parse file found.\n");
    std::ofstream(path, std::ios::trunc) << "Display:Only:yTgt\n";
    std::ostringstream second;
    ASSERT_TRUE(table.read(platform::readWholeFile(path, SimpleItf::kParseFileLimit), second));
    // Three displays came before, so a count of 1 shows that none of them lingers.
    EXPECT_EQ(table.shown(), 1);
    std::ostringstream missing;
    EXPECT_FALSE(table.read(
        platform::readWholeFile(dir.file("nothing.txt"), SimpleItf::kParseFileLimit), missing));
    EXPECT_EQ(missing.str(), "");
    EXPECT_EQ(table.shown(), 1);
    EXPECT_EQ(table.records[0].label, "Only");
}

} // namespace
