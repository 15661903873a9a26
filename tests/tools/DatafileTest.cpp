/*
 * Runs the datafile program on small files in a temporary folder and checks its exit status, both
 * output streams and the files it writes. Enciphered lines are also read back with MxCrypt2, so
 * the tool is held to the game's own cipher and not just to its own inverse. The tests cover round
 * trips, refused input, damaged lines, line ends, links, standard streams and the usage text.
 * Across them, status 0 means success, 1 is expected for damaged lines and 2 for mistakes on the
 * command line.
 */
#include "support/ShellRun.h"
#include "support/TempDir.h"
#include "toolkit/MxCrypt2.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ToolRun = zeltest::ShellRun;

// Runs the installed tool, keeping what it wrote on both streams.
ToolRun datafile(const zeltest::TempDir& dir, const std::string& arguments) {
    return zeltest::runShell(dir, zeltest::shellWord(std::string(ZEL_PROGRAM_DIR) + "/datafile") +
                                      " " + arguments);
}

using zeltest::linesOf;

TEST(Datafile, RoundTripsAFileKeepingTheFirstLineInTheClear) {
    zeltest::TempDir dir;
    // The source mixes \r\n with \n, holds an empty line and has no line end after its last line,
    // which runs through punctuation and both ends of the alphabet in each case.
    const std::string source = "Craft model, readable source\r\n"
                               "Type:TinkerToyModel\r\n"
                               "\r\n"
                               "setPosition:1.5, R1\n"
                               " ~!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}";
    const std::string plain = dir.write("craft.txt", source);
    ASSERT_EQ(datafile(dir, "encipher " + plain + " " + dir.file("craft.ttm")).status, 0);

    const std::vector<std::string> stored = linesOf(zeltest::readFile(dir.file("craft.ttm")));
    const std::vector<std::string> expected = {"Craft model, readable source",
                                               "Type:TinkerToyModel", "", "setPosition:1.5, R1",
                                               " ~!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}"};
    ASSERT_EQ(stored.size(), expected.size());
    EXPECT_EQ(stored[0], expected[0]);
    // The game's own cipher reads every stored line.
    MxCrypt2 cipher;
    for (std::size_t i = 1; i < stored.size(); ++i) {
        // Enciphered text comes in blocks of 9 characters. The empty line must also differ from
        // its stored form, so it takes up at least one block instead of staying empty.
        EXPECT_EQ(stored[i].size() % 9, 0u);
        EXPECT_NE(stored[i], expected[i]);
        // getResult gives the text of the latest decode, so a failed decode has to stop the test
        // before the result is compared.
        ASSERT_TRUE(cipher.decode(stored[i]));
        EXPECT_EQ(cipher.getResult(), expected[i]);
    }

    ASSERT_EQ(
        datafile(dir, "decipher " + dir.file("craft.ttm") + " " + dir.file("back.txt")).status, 0);
    // Compared as lines, not bytes, because the source mixed its line ends.
    EXPECT_EQ(linesOf(zeltest::readFile(dir.file("back.txt"))), expected);
}

TEST(Datafile, TheBuildEnciphersReadableSources) {
    const std::vector<std::string> source = linesOf(
        zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/tests/tools/data/sample.bnd.txt"));
    const std::vector<std::string> stored =
        linesOf(zeltest::readFile(std::string(ZEL_BINARY_DIR) + "/tests/tools/sample.bnd"));
    // At least three lines are required, so the loop below has enciphered lines to check and
    // cannot pass on a nearly empty sample.
    ASSERT_GT(source.size(), 2u);
    ASSERT_EQ(stored.size(), source.size());
    EXPECT_EQ(stored[0], source[0]);
    MxCrypt2 cipher;
    for (std::size_t i = 1; i < stored.size(); ++i) {
        ASSERT_TRUE(cipher.decode(stored[i]));
        EXPECT_EQ(cipher.getResult(), source[i]);
    }
}

TEST(Datafile, RefusesWhatItCannotProcess) {
    zeltest::TempDir dir;
    const std::string tab = dir.write("tab.txt", "header\nok:1\nkey:\t2\n");
    // The accented letter is two bytes in UTF-8, and the first of them, 0xC3, is the 195 that the
    // message names.
    const std::string accent = dir.write("accent.txt", "header\nname:caf\xC3\xA9\n");
    // 1015 characters are refused and 1014 accepted, so this pair pins the exact limit on a line's
    // length.
    const std::string tooLong = dir.write("long.txt", "header\n" + std::string(1015, 'x') + "\n");
    const std::string fits = dir.write("fits.txt", "header\n" + std::string(1014, 'x') + "\n");
    // Nothing may create this file before the loop ends, since its absence is the proof that a
    // refused run writes nothing.
    const std::string out = dir.file("out");
    struct Case {
        const char* name;
        std::string arguments;
        std::string reason; // part of the one line on standard error
    };
    const std::vector<Case> cases = {
        {"missing file", "encipher " + dir.file("none.txt") + " " + out, "cannot read"},
        {"a folder", "encipher " + dir.path().string() + " " + out, "it is a folder"},
        {"a folder as output", "encipher " + fits + " " + dir.path().string(), "it is a folder"},
        {"tab", "encipher " + tab + " " + out, tab + ":3: character 9 at column 5"},
        {"non-ASCII text", "encipher " + accent + " " + out, accent + ":2: character 195"},
        {"line too long once enciphered", "encipher " + tooLong + " " + out, tooLong + ":2:"},
        {"missing enciphered file", "decipher " + dir.file("none.bnd") + " " + out, "cannot read"},
        {"unknown command", "shuffle " + tab + " " + out, "usage: datafile"},
        {"missing argument", "encipher " + tab, "usage: datafile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = datafile(dir, c.arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // This has to follow the loop, because it succeeds and creates the output file. It also shows
    // that the folder case above fails for its output and not for this input.
    EXPECT_EQ(datafile(dir, "encipher " + fits + " " + out).status, 0);
}

// A damaged line is named by its number and left out; every other line is written, and the
// status says that something was left out. The cipher's own complaint is not repeated elsewhere.
TEST(Datafile, ReportsADamagedLineByItsNumberAndWritesTheRest) {
    zeltest::TempDir dir;
    const std::string plain = dir.write("plain.txt", "header\nfirst:1\nsecond:2\nthird:3\n");
    const std::string coded = dir.file("coded.bnd");
    ASSERT_EQ(datafile(dir, "encipher " + plain + " " + coded).status, 0);
    std::vector<std::string> lines = linesOf(zeltest::readFile(coded));
    ASSERT_EQ(lines.size(), 4u);

    const std::string out = dir.file("out.txt");
    // Both damages hit the third line of the file. Dropping a character breaks the multiple of 9.
    // The second keeps the length: append with a std::string and 1 copies from position 1 onwards,
    // so the tab takes the place of the first character.
    const std::vector<std::pair<std::string, std::string>> damages = {
        {"a character lost", lines[2].substr(1)},
        {"a tab inside", std::string("\t").append(lines[2], 1)},
    };
    for (const auto& [name, damaged] : damages) {
        SCOPED_TRACE(name);
        std::string text = lines[0] + "\n" + lines[1] + "\n" + damaged + "\n" + lines[3] + "\n";
        const std::string file = dir.write("damaged.bnd", text);
        const ToolRun run = datafile(dir, "decipher " + file + " " + out);
        EXPECT_EQ(run.status, 1);
        // Lines are counted from 1 with the header included, so lines[2] is reported as 3.
        EXPECT_EQ(run.errors, "datafile: " + file + ":3: damaged line, cannot be deciphered\n");
        EXPECT_EQ(run.output, "");
        // The damaged line leaves no blank line behind. The same output file serves both cases, so
        // the second run also has to replace what the first one wrote.
        EXPECT_EQ(zeltest::readFile(out), "header\nfirst:1\nthird:3\n");
    }
}

// A record (every line enciphered) with damaged lines: staff still read the rest of it.
TEST(Datafile, AllDecipherOfADamagedLogWritesEveryLineItCanRead) {
    zeltest::TempDir dir;
    const std::string plain = dir.write("plain.txt", "key,1\nE,1\nE,2\nE,3\nX,4\n");
    const std::string log = dir.file("log.txt");
    ASSERT_EQ(datafile(dir, "--all encipher " + plain + " " + log).status, 0);
    std::vector<std::string> lines = linesOf(zeltest::readFile(log));
    ASSERT_EQ(lines.size(), 5u);
    lines[1].pop_back();
    lines[3] = "?" + lines[3];
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    const std::string damaged = dir.write("damaged.txt", text);

    // With "-" the text goes to standard output while the complaints go to standard error, so the
    // two can be compared separately.
    const ToolRun run = datafile(dir, "--all decipher " + damaged + " -");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "key,1\nE,2\nX,4\n");
    EXPECT_EQ(run.errors, "datafile: " + damaged + ":2: damaged line, cannot be deciphered\n" +
                              "datafile: " + damaged + ":4: damaged line, cannot be deciphered\n");
}

TEST(Datafile, EveryKindOfLineEndEndsALine) {
    zeltest::TempDir dir;
    for (const char* end : {"\n", "\r\n", "\r"}) {
        // PrintToString shows the control characters as escapes; printed raw they would be
        // invisible in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        // The doubled end makes an empty line between a:1 and b:2, giving four lines in all.
        // Taking \r\n for two ends would add blank lines, and so would counting an empty line
        // after the final end; either breaks the size check below.
        const std::string plain =
            dir.write("plain.txt", std::string("header") + end + "a:1" + end + end + "b:2" + end);
        const std::string coded = dir.file("coded.bnd");
        ASSERT_EQ(datafile(dir, "encipher " + plain + " " + coded).status, 0);
        const std::vector<std::string> stored = linesOf(zeltest::readFile(coded));
        ASSERT_EQ(stored.size(), 4u);
        EXPECT_EQ(stored[0], "header");
        const std::vector<std::string> expected = {"a:1", "", "b:2"};
        MxCrypt2 cipher;
        for (std::size_t i = 1; i < stored.size(); ++i) {
            ASSERT_TRUE(cipher.decode(stored[i]));
            // The header is not in the expected list, so stored line i matches entry i - 1.
            EXPECT_EQ(cipher.getResult(), expected[i - 1]);
        }
    }
}

TEST(Datafile, AnOutputThatIsALinkIsWrittenThroughNotReplaced) {
    zeltest::TempDir dir;
    const std::string plain = dir.write("plain.txt", "header\na:1\n");
    const std::string target = dir.write("target.bnd", "old");
    const std::string link = dir.file("link.bnd");
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(datafile(dir, "encipher " + plain + " " + link).status, 0);
    // Writing a new file and renaming it over the output would turn the link into a plain file and
    // leave the target holding "old".
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(linesOf(zeltest::readFile(target)).size(), 2u);
    // A device node: the bytes go to it, the node stays.
    EXPECT_EQ(datafile(dir, "encipher " + plain + " /dev/null").status, 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A shell command line run in the folder; `"$datafile"` there is the installed tool.
ToolRun shell(const zeltest::TempDir& dir, const std::string& commands) {
    // The cd lets the commands use bare file names. The parts are joined with &&, so nothing runs
    // in the wrong folder if the cd fails.
    return zeltest::runShell(dir,
                             "cd " + zeltest::shellWord(dir.path().string()) +
                                 " && datafile=" + zeltest::shellWord(ZEL_PROGRAM_DIR "/datafile") +
                                 " && " + commands);
}

// "-" is standard input and standard output; /dev/stdout (or another name of the file standard
// output is open on) is written where standard output writes, so nothing is lost in a pipe and a
// file opened for appending keeps what it held.
TEST(Datafile, StandardStreamsAndStandardOutputByName) {
    zeltest::TempDir dir;
    // Only \n ends are used here, so the output can be compared with this text byte for byte.
    const std::string plain = "Header kept\na:1\n\nb:2\n";
    dir.write("plain.txt", plain);
    ASSERT_EQ(
        datafile(dir, "--all encipher " + dir.file("plain.txt") + " " + dir.file("log.txt")).status,
        0);
    struct Case {
        const char* name;
        std::string commands;
        std::string output;
    };
    const Case cases[] = {
        {"through a pipe both ways",
         "\"$datafile\" encipher - - <plain.txt | \"$datafile\" decipher - - | cat", plain},
        {"the log shown through a pager", "\"$datafile\" --all decipher log.txt - | cat", plain},
        {"/dev/stdout", "\"$datafile\" --all decipher log.txt /dev/stdout", plain},
        {"/dev/stdout appended to",
         "echo before >kept.txt && \"$datafile\" --all decipher log.txt /dev/stdout >>kept.txt && "
         "cat kept.txt",
         "before\n" + plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = shell(dir, c.commands);
        // In the piped cases the shell reports the status of cat, so there the output and the
        // empty error stream are what reveal a failure of the tool.
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, "");
    }
    // A tool that took "-" for a file name would have left such a file in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
}

TEST(Datafile, HelpExplainsTheOptionsAndMistakesAreNamedBeforeTheUsage) {
    zeltest::TempDir dir;
    const std::string usage = "usage: datafile [--cipher TABLE] [--all] encipher PLAIN OUT\n";
    const ToolRun help = datafile(dir, "--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 looks at the very start alone, so this checks that the help begins
    // with the usage.
    EXPECT_EQ(help.output.rfind(usage, 0), 0u) << help.output;
    EXPECT_NE(help.output.find("\n  --all "), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("\n  --cipher TABLE "), std::string::npos) << help.output;
    EXPECT_EQ(help.errors, "");

    const std::string file = dir.write("plain.txt", "a\n");
    struct Case {
        std::string arguments;
        std::string said; // the line before the usage
    };
    // With no arguments at all there is no mistake to name, so the usage comes first.
    const Case cases[] = {
        {"shuffle " + file + " out.txt", "datafile: unknown command shuffle\n"},
        {"--every decipher " + file + " out.txt", "datafile: unknown option --every\n"},
        {"--cipher", "datafile: --cipher needs a table file\n"},
        {"encipher " + file, "datafile: encipher takes two files\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = datafile(dir, c.arguments);
        EXPECT_EQ(run.status, 2);
        // The line naming the mistake must come first and the usage straight after it; whatever
        // follows the first usage line is left open.
        EXPECT_EQ(run.errors.rfind(c.said + usage, 0), 0u) << run.errors;
        EXPECT_EQ(run.output, "");
    }
}

} // namespace
