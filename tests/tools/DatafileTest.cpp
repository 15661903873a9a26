#include "support/TempDir.h"
#include "toolkit/MxCrypt2.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct ToolRun {
    int status;
    std::string errors;
};

// Runs the installed tool; its standard output (the cipher's own messages) is dropped.
ToolRun datafile(const zeltest::TempDir& dir, const std::string& arguments) {
    const std::string errors = dir.file("stderr.txt");
    const std::string command =
        std::string(ZEL_PROGRAM_DIR) + "/datafile " + arguments + " >/dev/null 2>" + errors;
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, zeltest::readFile(errors)};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(Datafile, RoundTripsAFileKeepingTheFirstLineInTheClear) {
    zeltest::TempDir dir;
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
        EXPECT_EQ(stored[i].size() % 9, 0u);
        EXPECT_NE(stored[i], expected[i]);
        ASSERT_TRUE(cipher.decode(stored[i]));
        EXPECT_EQ(cipher.getResult(), expected[i]);
    }

    ASSERT_EQ(
        datafile(dir, "decipher " + dir.file("craft.ttm") + " " + dir.file("back.txt")).status, 0);
    EXPECT_EQ(linesOf(zeltest::readFile(dir.file("back.txt"))), expected);
}

TEST(Datafile, TheBuildEnciphersReadableSources) {
    const std::vector<std::string> source = linesOf(
        zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/tests/tools/data/sample.bnd.txt"));
    const std::vector<std::string> stored =
        linesOf(zeltest::readFile(std::string(ZEL_BINARY_DIR) + "/tests/tools/sample.bnd"));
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
    const std::string accent = dir.write("accent.txt", "header\nname:caf\xC3\xA9\n");
    const std::string tooLong = dir.write("long.txt", "header\n" + std::string(1015, 'x') + "\n");
    const std::string fits = dir.write("fits.txt", "header\n" + std::string(1014, 'x') + "\n");
    const std::string out = dir.file("out");
    struct Case {
        const char* name;
        std::string arguments;
        std::string reason; // part of the one line on standard error
    };
    const std::vector<Case> cases = {
        {"missing file", "encipher " + dir.file("none.txt") + " " + out, "cannot read"},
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
    EXPECT_EQ(datafile(dir, "encipher " + fits + " " + out).status, 0);
}

TEST(Datafile, ReportsADamagedLineByItsNumber) {
    zeltest::TempDir dir;
    const std::string plain = dir.write("plain.txt", "header\nfirst:1\nsecond:2\nthird:3\n");
    const std::string coded = dir.file("coded.bnd");
    ASSERT_EQ(datafile(dir, "encipher " + plain + " " + coded).status, 0);
    std::vector<std::string> lines = linesOf(zeltest::readFile(coded));
    ASSERT_EQ(lines.size(), 4u);

    const std::string out = dir.file("out.txt");
    const std::vector<std::pair<std::string, std::string>> damages = {
        {"a character lost", lines[2].substr(1)},
        {"a tab inside", std::string("\t").append(lines[2], 1)},
    };
    for (const auto& [name, damaged] : damages) {
        SCOPED_TRACE(name);
        std::string text = lines[0] + "\n" + lines[1] + "\n" + damaged + "\n" + lines[3] + "\n";
        const std::string file = dir.write("damaged.bnd", text);
        const ToolRun run = datafile(dir, "decipher " + file + " " + out);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.errors, "datafile: " + file + ":3: damaged line, cannot be deciphered\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

} // namespace
