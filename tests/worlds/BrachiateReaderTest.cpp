// Sling's parse file: what the reader keeps of each kind of line and what it tells the console.
#include "equations/SimpleItf.h"
#include "support/TempDir.h"
#include "worlds/wBrachiate.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// What one read gives back: its return value and everything it printed, kept together so a test
// can check both after the stream is gone.
struct Read {
    bool found = false;
    std::string console;
};

// Sends the text through a real file and readWholeFile with the reader's size limit, instead of
// handing the string over directly. The parsed entries stay in the caller's ParseFile; only the
// result and the console text are returned.
Read readText(brachiate::ParseFile& file, const std::string& text) {
    zeltest::TempDir dir;
    std::ostringstream console;
    const bool found = file.read(
        platform::readWholeFile(dir.write("parseSling.txt", text), SimpleItf::kParseFileLimit),
        console);
    return {found, console.str()};
}

// One text and what must come of it. The counts are of entries kept, so a rejected line adds
// nothing to them.
struct LineCase {
    const char* name;
    const char* text;
    const char* console; // after "Parse file found.\n"
    int triggers;
    int displays;
};

TEST(BrachiateReader, EachKindOfLineIsKeptOrReported) {
    const LineCase cases[] = {
        {"valid trigger and display", "Trigger:HR:B1:P:vPx\nDisplay:Speed:vPx*2\nEnd\n", "", 1, 1},
        {"signal", "Trigger:HX:B1:P:xP\n", "Trigger signal (HX) not valid.\n", 0, 0},
        {"button", "Trigger:HR:B9:P:xP\n", "Button code (B9) not valid.\n", 0, 0},
        // The crossing's fault leaves the line before its expression (a bad one) is parsed.
        {"crossing", "Trigger:HX:DU:Q:xP+\n",
         "Trigger signal (HX) not valid.\nCrossing code (Q) not valid.\n", 0, 0},
        {"fields missing", "Trigger\n",
         "Trigger signal () not valid.\nButton code () not valid.\nCrossing code () not "
         "valid.\n",
         0, 0},
        {"unknown type", "Tigger:HR:B1:P:xP\nEnd\n",
         "Parser:  Unrecognized type specifyer: Tigger\n", 0, 0},
        {"carriage returns", "Trigger:VG:DR:N:yG-100\r\nDisplay:L:L\r\n", "", 1, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ParseFile for each case, so that no count can come from the case before.
        brachiate::ParseFile file;
        const Read read = readText(file, c.text);
        EXPECT_TRUE(read.found);
        // The whole console is compared, so an empty expectation also demands that a good line
        // prints nothing.
        EXPECT_EQ(read.console, std::string("Parse file found.\n") + c.console);
        EXPECT_EQ(file.triggerCount, c.triggers);
        EXPECT_EQ(file.displayCount, c.displays);
        // An entry of kind "END" follows the last display kept: displays[1] after one display,
        // displays[0] after none. It is there even when the text has no End line, as in the
        // "signal" case.
        EXPECT_EQ(file.displays[static_cast<std::size_t>(c.displays)].kind, "END");
    }
}

// Buttons become positive numbers (B1 is 1) and direction pad codes negative ones (DL is -1, DD is
// -2). Crossings P, N and Z become 1, -1 and 0. The label is the first three fields joined by
// colons, without the expression.
TEST(BrachiateReader, ATriggerKeepsItsCodesAndLabel) {
    brachiate::ParseFile file;
    readText(file, "Trigger:HR:B1:P:vPx\nTrigger:VG:DL:N:xP\nTrigger:HG:DD:Z:L\n");
    ASSERT_EQ(file.triggerCount, 3);
    const struct {
        int signal, button, crossing;
        const char* label;
    } expected[] = {{brachiate::openH, 1, 1, "HR:B1:P"},
                    {brachiate::closeV, -1, -1, "VG:DL:N"},
                    {brachiate::closeH, -2, 0, "HG:DD:Z"}};
    for (int i = 0; i < 3; ++i) {
        const brachiate::Trigger& t = file.triggers[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.signal, expected[i].signal);
        EXPECT_EQ(t.button, expected[i].button);
        EXPECT_EQ(t.crossing, expected[i].crossing);
        EXPECT_EQ(t.label, expected[i].label);
        EXPECT_FALSE(t.armed);
        // With no earlier value to compare, a newly read trigger has no sign to change from on its
        // first frame.
        EXPECT_EQ(t.lastValue, brachiate::kNoValue);
    }
}

// The expression, a caret under the position the parser names, and its message; the trigger
// is dropped and the display kept as a parse error.
TEST(BrachiateReader, AParseErrorShowsWhereAndWhy) {
    brachiate::ParseFile file;
    const Read read =
        readText(file, "Trigger:HR:B1:P:xP+*2\nDisplay:Bad:yP*(2\nDisplay:Empty\nDisplay:Ok:L\n");
    EXPECT_EQ(file.triggerCount, 0);
    // Bad, Empty and Ok each take a place: a display that fails to parse still uses one of the
    // slots, and Empty fails because it has no expression at all.
    ASSERT_EQ(file.displayCount, 3);
    EXPECT_EQ(file.displays[0].kind, "ParseError");
    EXPECT_EQ(file.displays[1].kind, "ParseError");
    EXPECT_EQ(file.displays[2].kind, "Display");
    EXPECT_EQ(file.displays[2].name, "Ok");
    EXPECT_EQ(file.displays[3].kind, "END");

    std::istringstream lines(read.console);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Parse file found.");
    std::getline(lines, line);
    EXPECT_EQ(line, "xP+*2");
    std::getline(lines, line);
    // The caret's column is the zero-based position: "xP+" fills columns 0 to 2, so three spaces
    // precede it.
    EXPECT_EQ(line, "   ^"); // under the "*"
    std::getline(lines, line);
    // Only the presence of a message is checked, so its wording is free to change.
    EXPECT_FALSE(line.empty());
    std::getline(lines, line);
    EXPECT_EQ(line, "yP*(2");
    std::getline(lines, line);
    EXPECT_EQ(line.back(), '^');
}

TEST(BrachiateReader, AMissingFileGivesNoTriggersAndNoDisplays) {
    zeltest::TempDir dir;
    brachiate::ParseFile file;
    // What an earlier file left is cleared as well.
    std::ostringstream ignored;
    // Leaves one trigger and one display behind, so the zero counts below show clearing and not
    // just the defaults of a new object.
    file.read(
        platform::readWholeFile(dir.write("parseSling.txt", "Trigger:HR:B1:P:xP\nDisplay:a:xP\n"),
                                SimpleItf::kParseFileLimit),
        ignored);
    std::ostringstream console;
    // For a missing file the read returns false and prints nothing, not even the "found" line.
    EXPECT_FALSE(file.read(
        platform::readWholeFile(dir.file("missing.txt"), SimpleItf::kParseFileLimit), console));
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(file.triggerCount, 0);
    EXPECT_EQ(file.displayCount, 0);
    EXPECT_EQ(file.displays[0].kind, "END");
}

TEST(BrachiateReader, TablesStopAtEightTriggersAndFourDisplays) {
    std::string text;
    // The first eight triggers differ in signal from the last two, so an overflow line that
    // replaced a kept one would show.
    for (int i = 0; i < 10; ++i) {
        text += "Trigger:" + std::string(i < 8 ? "HR:B1:P" : "VG:B2:N") + ":xP+" +
                std::to_string(i) + "\n";
    }
    for (int i = 1; i <= 6; ++i) {
        text += "Display:D" + std::to_string(i) + ":yP\n";
    }
    brachiate::ParseFile file;
    const Read read = readText(file, text);
    EXPECT_EQ(file.triggerCount, 8);
    EXPECT_EQ(file.displayCount, 4);
    EXPECT_EQ(file.displays[3].name, "D4");
    // The table needs a fifth place: with four displays kept, the "END" entry sits at index 4.
    EXPECT_EQ(file.displays[4].kind, "END");
    // Each line over the limit gets its own message, naming a trigger by its label and a display
    // by its name.
    EXPECT_EQ(read.console, "Parse file found.\n"
                            "Parse file: only eight triggers are kept; ignoring VG:B2:N\n"
                            "Parse file: only eight triggers are kept; ignoring VG:B2:N\n"
                            "Parse file: only four displays are shown; ignoring D5\n"
                            "Parse file: only four displays are shown; ignoring D6\n");
    // No slot may hold closeV, the signal of the two ignored VG lines.
    for (const brachiate::Trigger& t : file.triggers) {
        EXPECT_EQ(t.signal, brachiate::openH);
    }
}

// The sample shipped with the tests and shown in the staff's page reads without a message.
TEST(BrachiateReader, TheSampleFileReadsClean) {
    brachiate::ParseFile file;
    std::ostringstream console;
    ASSERT_TRUE(file.read(
        platform::readWholeFile(std::string(ZEL_SOURCE_DIR) + "/tests/worlds/data/parseSling.txt",
                                SimpleItf::kParseFileLimit),
        console));
    // Any rejected line would add text after this one, so an exact match means that both triggers
    // and both displays were accepted.
    EXPECT_EQ(console.str(), "Parse file found.\n");
    EXPECT_EQ(file.triggerCount, 2);
    EXPECT_EQ(file.displayCount, 2);
}

} // namespace
