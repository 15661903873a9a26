/*
 * Runs the datafile program through the shell and checks that it and KeyManager agree on a cipher
 * table read from a file. One test goes both ways with the same table: the game writes a log that
 * the tool deciphers, then the tool enciphers a file that the game reads. The other gives the tool
 * unusable tables and checks the message and the untouched output file.
 */
#include "game/KeyManager.h"
#include "support/Capture.h"
#include "support/ScopedCalendar.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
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

ToolRun datafile(const zeltest::TempDir& dir, const std::string& arguments) {
    const std::string errors = dir.file("stderr.txt");
    const std::string command = zeltest::shellWord(std::string(ZEL_PROGRAM_DIR) + "/datafile") +
                                " " + arguments + " >/dev/null 2>" + zeltest::shellWord(errors);
    const int result = std::system(command.c_str());
    // std::system gives a wait status, not an exit code. A run ended by a signal becomes -1, so a
    // crash cannot pass for success.
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, zeltest::readFile(errors)};
}

// A course's table: character k places past the blank goes to (7k + 3) mod 95.
std::string tableSetting() {
    std::string line;
    for (int k = 0; k < MxCrypt2::kAlphabet; ++k) {
        // k = 0 gives 3, k = 1 gives 10 and k = 14 gives 101 mod 95 = 6. As 7 and 95 share no
        // factor, no number from 0 to 94 comes up twice, which the tool demands of a table.
        line += (k == 0 ? "" : ",") + std::to_string((7 * k + 3) % 95);
    }
    return line + "\n";
}

// Course staff read the game's records with their own table, every line included.
TEST(DatafileCipherTable, DeciphersALogTheGameWroteWithTheCourseTable) {
    zeltest::TempDir dir;
    zeltest::ScopedCalendar calendar(2013, 1, 1);
    const std::string table = dir.write("res/cipher.txt", tableSetting());
    KeyManager keys;
    keys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
    {
        zeltest::StdoutCapture quiet;
        ASSERT_TRUE(keys.readCipherTable(dir.path().string() + "/"));
        ASSERT_TRUE(keys.setLogFileName(dir.path().string() + "/"));
    }
    keys.createLogEntryEvent(3, true, 2.5);
    const std::string log = dir.file("log.txt");

    // --all is needed because the game enciphers the first line of its log too.
    ASSERT_EQ(
        datafile(dir, "--cipher " + table + " --all decipher " + log + " " + dir.file("p")).status,
        0);
    EXPECT_EQ(zeltest::readFile(dir.file("p")),
              "key42,94694400,ada@example.org\nkey42,7,94694400,94694400,0,0,E,3,0,2.5\n");
    // The built-in table does not read them.
    datafile(dir, "--all decipher " + log + " " + dir.file("q"));
    // The status of this run is left unchecked: what matters is that the text differs.
    EXPECT_NE(zeltest::readFile(dir.file("q")), zeltest::readFile(dir.file("p")));

    // And the game reads what the tool enciphers with the table.
    const std::string plain = dir.write("plain.txt", "Ada\nLastSurvey:0\r\n");
    ASSERT_EQ(
        datafile(dir, "--all --cipher " + table + " encipher " + plain + " " + dir.file("main.zvp"))
            .status,
        0);
    std::ifstream in(dir.file("main.zvp"));
    std::string text;
    // keys still holds the table loaded above. The plain text ends one line with \n and the other
    // with \r\n, and neither end may show up in the text read.
    ASSERT_TRUE(keys.readCodedLine(in, text));
    EXPECT_EQ(text, "Ada");
    ASSERT_TRUE(keys.readCodedLine(in, text));
    EXPECT_EQ(text, "LastSurvey:0");
}

TEST(DatafileCipherTable, RefusesATableFileItCannotUse) {
    zeltest::TempDir dir;
    const std::string plain = dir.write("plain.txt", "first\nsecond\n");
    // Written beforehand, so that a refused table can be seen to leave an existing output as it
    // was.
    const std::string out = dir.write("out.txt", "kept\n");
    struct Case {
        const char* name;
        std::string table;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", dir.file("none.txt"),
         "datafile: cannot read cipher table " + dir.file("none.txt") + ": no such file\n"},
        {"not a table", dir.write("bad.txt", "1,2,3\n"),
         "datafile: " + dir.file("bad.txt") +
             ": not a cipher table (its first line must hold the numbers 0 to 94, each once, "
             "separated by commas)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = datafile(dir, "--cipher " + c.table + " encipher " + plain + " " + out);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.errors, c.reason);
        EXPECT_EQ(zeltest::readFile(out), "kept\n");
    }
}

} // namespace
