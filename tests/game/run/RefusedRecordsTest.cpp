// "When the game refuses a student's records" of the staff's page, followed as course staff would:
// each refusal is met in a real start, the steps it gives are run with datafile from the program
// folder, and the next start reads the student's records.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/ShellRun.h"
#include "support/StoredFile.h"
#include "toolkit/MxCrypt2.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The command lines of the staff page's section, in order: its indented lines.
Lines pageCommands() {
    std::ifstream page(std::string(ZEL_SOURCE_DIR) + "/docs/staff.md");
    Lines commands;
    bool inSection = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## When the game refuses a student's records";
        } else if (inSection && line.rfind("    ", 0) == 0) {
            commands.push_back(line.substr(4));
        }
    }
    return commands;
}

// The page's command that holds the text, with each (from, to) replaced; the test fails when
// the page has none.
std::string pageCommand(const std::string& holding,
                        const std::vector<std::pair<std::string, std::string>>& replaced = {}) {
    for (std::string command : pageCommands()) {
        if (command.find(holding) == std::string::npos) {
            continue;
        }
        for (const auto& [from, to] : replaced) {
            for (std::size_t at = command.find(from); at != std::string::npos;
                 at = command.find(from, at + to.size())) {
                command.replace(at, from.size(), to);
            }
        }
        return command;
    }
    ADD_FAILURE() << "the staff's page gives no command holding " << holding;
    return "false";
}

// A command line run as staff run it: from the run's program folder, with the tool beside the
// program as the build lays it out.
zeltest::ShellRun staff(const zeltest::ScriptedRun& run, const std::string& commands) {
    const fs::path tool = run.programFolder() / "datafile";
    if (!fs::exists(tool)) {
        fs::create_symlink(std::string(ZEL_PROGRAM_DIR) + "/datafile", tool);
    }
    return zeltest::runShell(run.tree, "cd " + zeltest::shellWord(run.programFolder().string()) +
                                           " && " + commands);
}

Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string textOf(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The main file's plain lines mended to its layout: the profile's user name first, a
// LastSurvey line (0 when there is none that reads), the count of the records that read, and
// those records.
Lines mendedMain(const Lines& plain, const std::string& userName) {
    Lines records;
    std::string lastSurvey = "LastSurvey:0";
    for (const std::string& line : plain) {
        if (line.rfind("evComplete:", 0) == 0) {
            records.push_back(line);
        } else if (line.rfind("LastSurvey:", 0) == 0 &&
                   line.find_first_not_of("0123456789", 11) == std::string::npos) {
            lastSurvey = line;
        }
    }
    Lines mended = {userName, lastSurvey, "nComplete:" + std::to_string(records.size())};
    mended.insert(mended.end(), records.begin(), records.end());
    return mended;
}

// A start that reads the completed records and ends at its first frame.
struct RecordsSeen {
    zeltest::RunOutcome outcome;
    std::string records; // "world:level" of each record, in order
};

RecordsSeen startAndReadRecords(zeltest::ScriptedRun& run) {
    run.at(1, [&run](Zelvane& game) {
        std::string seen;
        for (int i = 0; i < game.mileStone.getCompletionCount(); ++i) {
            seen += std::to_string(game.mileStone.getCompletionIdx(i)) + ":" +
                    std::to_string(game.mileStone.getCompletionLevel(i)) + " ";
        }
        run.keep("records", seen);
    });
    run.closeWindow(1);
    RecordsSeen seen;
    seen.outcome = run.play(10);
    seen.records = seen.outcome.endedWith(0) ? run.kept("records") : "";
    return seen;
}

std::string coded(const std::string& text) {
    MxCrypt2 cipher(3);
    cipher.encode(text);
    return cipher.getResult() + "\n";
}

// The main file as the staff's commands name it from the program folder, and as the game's
// messages name it (by the data folder's absolute path).
constexpr const char* kMain = "../zelNoDelete/persistence/main.zvp";
std::string mainOfTheGame(const zeltest::ScriptedRun& run) {
    return fs::canonical(run.dataFolder()).string() + "/persistence/main.zvp";
}

// A damaged main file stops the start and is kept; deciphered, mended to its layout and
// enciphered back, it starts with every record that reads.
TEST(RefusedRecords, ADamagedMainFileMendedByTheStepsKeepsItsRecords) {
    const auto withCount = [](const std::string& text) {
        return text.rfind("nComplete:", 0) == 0 &&
               text.find_first_not_of("0123456789", 10) != std::string::npos;
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string& name)> file;
        std::string message;     // after "MileStone Error: ", the file's path for "@"
        std::string damagedLine; // datafile's report, empty when every line deciphers
        std::string records;
    };
    const Case cases[] = {
        {"a record line that does not decipher",
         [](const std::string& name) {
             return coded(name) + coded("LastSurvey:0") + coded("nComplete:3") +
                    coded("evComplete:16:3") + coded("evComplete:20:1").insert(3, "x") +
                    coded("evComplete:22:2");
         },
         "Expected evComplete, got  (@, line 5 does not decipher)", "@:5: damaged line",
         "16:3 22:2 "},
        {"a count line that deciphers to no number",
         [&](const std::string& name) {
             return coded(name) + coded("LastSurvey:0") +
                    zeltest::flippedLine("nComplete:3", withCount) + "\n" +
                    coded("evComplete:16:3") + coded("evComplete:20:1") + coded("evComplete:22:2");
         },
         " is not a whole number (@, line 3)", "", "16:3 20:1 22:2 "},
        {"a first line that does not decipher",
         [](const std::string& name) {
             return coded(name).insert(2, "x") + coded("LastSurvey:0") + coded("nComplete:2") +
                    coded("evComplete:16:3") + coded("evComplete:20:1");
         },
         "Damaged user name line (@, line 1 does not decipher)", "@:1: damaged line", "16:3 20:1 "},
    };
    const auto placed = [](std::string text, const std::string& path = kMain) {
        const std::size_t at = text.find('@');
        return at == std::string::npos ? text : text.replace(at, 1, path);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        const std::string damaged = c.file(run.profile.userName);
        run.writeData("persistence/main.zvp", damaged);
        const zeltest::RunOutcome refused = run.play(10);
        EXPECT_TRUE(refused.endedWith(1));
        EXPECT_NE(
            refused.console.find(placed(c.message, mainOfTheGame(run)) + "\n  Press q to quit.\n"),
            std::string::npos)
            << refused.tail();
        ASSERT_EQ(zeltest::readFile((run.dataFolder() / "persistence" / "main.zvp").string()),
                  damaged);

        const zeltest::ShellRun read = staff(run, pageCommand("main.zvp main.txt"));
        EXPECT_EQ(read.status, c.damagedLine.empty() ? 0 : 1);
        EXPECT_NE(read.errors.find(placed(c.damagedLine)), std::string::npos) << read.errors;
        const Lines plain = linesOf(zeltest::readFile((run.programFolder() / "main.txt").string()));
        run.writeProgram("main.txt", textOf(mendedMain(plain, run.profile.userName)));
        ASSERT_EQ(staff(run, pageCommand("encipher main.txt")).status, 0);

        const RecordsSeen mended = startAndReadRecords(run);
        EXPECT_TRUE(mended.outcome.endedWith(0));
        EXPECT_EQ(mended.records, c.records);
    }
}

// A changed user name sets the main file and the hub's file aside; put back by the steps (the
// kept file's first line made the profile's name, the fresh file's records added), every
// record is read again and nothing more is set aside.
TEST(RefusedRecords, FilesSetAsideForAChangedNameArePutBackByTheSteps) {
    zeltest::ScriptedRun run;
    // The page's example: Ann, on the harness's calendar (noon, 15 March 2017).
    run.profile.userName = "Ann";
    run.writeCodedData("persistence/main.zvp", {"Ann", "LastSurvey:0", "nComplete:2",
                                                "evComplete:16:3", "evComplete:20:1"});
    ASSERT_TRUE(startAndReadRecords(run).outcome.endedWith(0));
    const fs::path persistence = run.dataFolder() / "persistence";
    ASSERT_TRUE(fs::exists(persistence / "menu.zvp"));

    run.profile.userName = "Ann Lee";
    const RecordsSeen renamed = startAndReadRecords(run);
    ASSERT_TRUE(renamed.outcome.endedWith(0));
    EXPECT_EQ(renamed.records, "");
    const std::string kept = ".Ann.20170315-120000.kept";
    EXPECT_NE(renamed.outcome.console.find("MileStone::startUp: " + mainOfTheGame(run) +
                                           " names another user, \"Ann\"; it is kept as " +
                                           mainOfTheGame(run) + kept + "\n"),
              std::string::npos)
        << renamed.outcome.tail();
    ASSERT_TRUE(fs::exists(persistence / ("main.zvp" + kept)));
    ASSERT_TRUE(fs::exists(persistence / ("menu.zvp" + kept)));
    // A record made under the new name, in the fresh file.
    run.writeCodedData("persistence/main.zvp",
                       {"Ann Lee", "LastSurvey:0", "nComplete:1", "evComplete:22:2"});

    // The main file as the page gives its commands; the hub's "the same way".
    for (const std::string& file : {std::string("main.zvp"), std::string("menu.zvp")}) {
        SCOPED_TRACE(file);
        const std::vector<std::pair<std::string, std::string>> sameWay = {{"main.zvp", file}};
        ASSERT_EQ(staff(run, pageCommand(kept + " old.txt", sameWay)).status, 0);
        ASSERT_EQ(staff(run, pageCommand("main.zvp new.txt", sameWay)).status, 0);
        Lines old = linesOf(zeltest::readFile((run.programFolder() / "old.txt").string()));
        const Lines fresh = linesOf(zeltest::readFile((run.programFolder() / "new.txt").string()));
        old.at(0) = run.profile.userName;
        if (file == "main.zvp") {
            for (const std::string& line : fresh) {
                if (line.rfind("evComplete:", 0) == 0) {
                    old.push_back(line);
                }
            }
            old = mendedMain(old, run.profile.userName);
        }
        run.writeProgram("old.txt", textOf(old));
        ASSERT_EQ(staff(run, pageCommand("encipher old.txt", sameWay)).status, 0);
        fs::rename(persistence / (file + kept), run.tree.path() / (file + kept));
    }
    const RecordsSeen putBack = startAndReadRecords(run);
    EXPECT_TRUE(putBack.outcome.endedWith(0));
    EXPECT_EQ(putBack.records, "16:3 20:1 22:2 ");
    EXPECT_EQ(putBack.outcome.console.find("names another user"), std::string::npos)
        << putBack.outcome.tail();
}

// A profile refused, then deleted by the student: the profile made anew has another key, which
// the log refuses; with the log's key and the main file's name put back, the next start finds
// both, and the log goes on.
TEST(RefusedRecords, AProfileMadeAnewGetsTheKeyAndNameBackFromTheRecords) {
    zeltest::ScriptedRun run;
    run.writeCodedData("persistence/main.zvp",
                       {run.profile.userName, "LastSurvey:0", "nComplete:1", "evComplete:16:3"});
    ASSERT_TRUE(startAndReadRecords(run).outcome.endedWith(0));
    const std::string log = zeltest::readFile((run.dataFolder() / "log.txt").string());
    const std::string name = run.profile.userName;

    // One high bit of the name flipped: refused, not read as another name.
    run.profile.userName = "Test Pil\xef"
                           "t";
    const zeltest::RunOutcome refused = run.play(10);
    EXPECT_TRUE(refused.endedWith(1));
    EXPECT_NE(refused.console.find("cannot be read: line 2 is not text."), std::string::npos)
        << refused.tail();

    // Deleted and made again: a new key and the login name.
    run.profile.userKey = "NEWKEY0000000002";
    run.profile.userName = "pilot";
    const zeltest::RunOutcome mismatch = run.play(10);
    EXPECT_TRUE(mismatch.endedWith(1));
    EXPECT_NE(mismatch.console.find("user key mismatch.\n" + std::string(28, ' ') +
                                    "HARNESSKEY000001  (the log's header, "),
              std::string::npos)
        << mismatch.tail();
    EXPECT_EQ(zeltest::readFile((run.dataFolder() / "log.txt").string()), log);

    const zeltest::ShellRun header = staff(run, pageCommand("log.txt - | head -n 1"));
    const zeltest::ShellRun first =
        staff(run, "./datafile --all decipher " + std::string(kMain) + " - | head -n 1");
    run.profile.userKey = header.output.substr(0, header.output.find(','));
    run.profile.userName = first.output.substr(0, first.output.find('\n'));
    EXPECT_EQ(run.profile.userKey, "HARNESSKEY000001");
    EXPECT_EQ(run.profile.userName, name);
    const RecordsSeen mended = startAndReadRecords(run);
    EXPECT_TRUE(mended.outcome.endedWith(0));
    EXPECT_NE(mended.outcome.console.find("Found log file."), std::string::npos);
    EXPECT_EQ(mended.records, "16:3 ");
    EXPECT_EQ(zeltest::readFile((run.dataFolder() / "log.txt").string()).rfind(log, 0), 0u);
}

// A log whose header does not decipher: a new header line made from its entries, the rest of
// the log kept byte for byte.
TEST(RefusedRecords, ALogHeaderThatDoesNotReadIsMadeAgainFromTheEntries) {
    zeltest::ScriptedRun run;
    run.at(1, [](Zelvane& game) { game.keyManager.createLogEntryEvent(3, true, 2.5); });
    ASSERT_TRUE(startAndReadRecords(run).outcome.endedWith(0));
    const fs::path logPath = run.dataFolder() / "log.txt";
    const std::string log = zeltest::readFile(logPath.string());
    const std::string entries = log.substr(log.find('\n') + 1);
    run.writeData("log.txt", "12345678\n" + entries);
    const zeltest::RunOutcome refused = run.play(10);
    EXPECT_TRUE(refused.endedWith(1));
    EXPECT_NE(refused.console.find("KeyManager::setLogFileName: log file format error."),
              std::string::npos)
        << refused.tail();

    const zeltest::ShellRun read = staff(run, "./datafile --all decipher ../zelNoDelete/log.txt -");
    EXPECT_EQ(read.status, 1);
    const Lines first = linesOf(read.output);
    ASSERT_FALSE(first.empty());
    std::vector<std::string> fields;
    std::istringstream entry(first[0]);
    for (std::string field; std::getline(entry, field, ',');) {
        fields.push_back(field);
    }
    ASSERT_GE(fields.size(), 3u);
    const std::string header = fields[0] + "," + fields[2] + "," + run.profile.email;
    ASSERT_EQ(staff(run, pageCommand("> log.new", {{"KEY,LOGID,EMAIL", header}}) + " && " +
                             pageCommand("mv log.new"))
                  .status,
              0);
    const std::string mendedLog = zeltest::readFile(logPath.string());
    EXPECT_EQ(mendedLog.substr(mendedLog.find('\n') + 1), entries);
    const RecordsSeen mended = startAndReadRecords(run);
    EXPECT_TRUE(mended.outcome.endedWith(0));
    EXPECT_NE(mended.outcome.console.find("Found log file."), std::string::npos);
}

} // namespace
