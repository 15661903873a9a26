// How runs end: the fatal paths of the start, each ending at once with its message and exit
// code 1, and the window closed in the middle of a world.
#include "e2e/Scenario.h"
#include "support/StoredFile.h"
#include "toolkit/MxCrypt2.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

namespace {

using namespace e2e;

// One row of the table below. arrange spoils a fresh run before it starts, and message may turn up
// anywhere in the console, so a row can give just the beginning or the end of a line. Rows that
// leave kept empty skip the comparison of files.
struct FatalCase {
    const char* name;
    std::function<void(zeltest::ScriptedRun&)> arrange;
    std::string message;   // "@D" stands for the data folder's path, "@P" for the program folder's
    std::string kept = {}; // a file of the data folder that the run must leave as it was
};

// Builds one line of a stored file, line feed included. Each call makes its own cipher, so no line
// depends on the ones before it and the cases can join lines freely.
std::string enciphered(const std::string& text) {
    MxCrypt2 cipher(7);
    cipher.encode(text);
    return cipher.getResult() + "\n";
}

TEST(Ending, FatalPathsOfTheStartEndAtOnceWithCode1) {
    const std::vector<FatalCase> cases = {
        {"no pilot module",
         [](zeltest::ScriptedRun& run) { run.usePilot(zeltest::PilotChoice::None); },
         "Pilot module failed to load.\n"},
        {"a damaged main file",
         [](zeltest::ScriptedRun& run) {
             // The user name is the profile's own, which leaves the second record as the only
             // fault. The expected message is just the prefix, so the wording after it is not
             // pinned.
             run.writeData("persistence/main.zvp",
                           enciphered(run.profile.userName) + enciphered("Nonsense:1"));
         },
         "MileStone Error: "},
        // One byte inserted into the stored user name: the records after it are kept.
        {"a main file whose user name does not decipher",
         [](zeltest::ScriptedRun& run) {
             run.writeData("persistence/main.zvp", enciphered(run.profile.userName).insert(2, "x") +
                                                       enciphered("LastSurvey:0") +
                                                       enciphered("nComplete:1") +
                                                       enciphered("evComplete:24:2"));
         },
         "MileStone Error: Damaged user name line (@D/persistence/main.zvp, line 1 "
         "does not decipher)\n",
         "persistence/main.zvp"},
        // One bit of the stored count flipped: it still deciphers, to no number.
        {"a main file whose count deciphers to no number",
         [](zeltest::ScriptedRun& run) {
             const std::string count =
                 zeltest::flippedLine("nComplete:1",
                                      [](const std::string& text) {
                                          // "nComplete:" is 10 characters long, so the search for
                                          // something other than a digit, sign or space starts
                                          // right at the value. "nComplete:q" is accepted;
                                          // "nComplete:3" is not, because it would still read as a
                                          // number.
                                          return text.rfind("nComplete:", 0) == 0 &&
                                                 text.find_first_not_of("0123456789+- ", 10) !=
                                                     std::string::npos;
                                      }) +
                 "\n";
             run.writeData("persistence/main.zvp", enciphered(run.profile.userName) +
                                                       enciphered("LastSurvey:0") + count +
                                                       enciphered("evComplete:24:2"));
         },
         " is not a whole number (@D/persistence/main.zvp, line 3)\n", "persistence/main.zvp"},
        // Refused by the start's write check, before the game object exists.
        {"a main file that cannot be read",
         [](zeltest::ScriptedRun& run) {
             // A folder in the file's place cannot be opened for writing even by root, whom file
             // permissions would not stop.
             std::filesystem::create_directories(run.dataFolder() / "persistence" / "main.zvp");
         },
         "Zelvane FAILURE!!!\n  Cannot write the game's records in "
         "@D/persistence/main.zvp: it is a folder.\n"},
        {"a profile without a user name",
         [](zeltest::ScriptedRun& run) { run.profile.userName.clear(); },
         "Zelvane FAILURE!!!\n  The user profile @D/persistence/profile.txt cannot "
         "be read: line 2 \"UserName\" has no value.\n"},
        {"a log of another user",
         [](zeltest::ScriptedRun& run) {
             // The three fields have the form of a log's header, but the key in front is not the
             // profile's.
             run.writeData("log.txt", enciphered("SOMEONEELSE00001,12345,other@example.org"));
         },
         "KeyManager::setLogFileName: user key mismatch.\n"},
        {"a malformed cipher table",
         [](zeltest::ScriptedRun& run) {
             run.ownResourceFolder();
             run.writeProgram("res/cipher.txt", "1,2,3\n");
         },
         "KeyManager::readCipherTable: invalid cipher table: @P/res/cipher.txt\n"},
    };
    // Every row gets a run of its own, so nothing arranged for one case reaches the next. The
    // checks are EXPECTs because a failed ASSERT would leave the test and skip the remaining rows.
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        c.arrange(run);
        const std::string kept = (run.dataFolder() / c.kept).string();
        // Read after arrange and before play, so it holds the spoiled file as the run finds it.
        // With kept empty the path is just the data folder, which is why both reads are guarded.
        const std::string before = c.kept.empty() ? "" : zeltest::readFile(kept);
        const zeltest::RunOutcome outcome = run.play(100);
        EXPECT_TRUE(outcome.endedWith(1));
        EXPECT_EQ(outcome.frames, 0) << "no frame after load complete";
        std::string message = c.message;
        // The folders belong to the run made in this loop, so the table can only hold marks for
        // them. "@D/persistence/main.zvp" has its two-character mark replaced by the resolved path
        // of the data folder. Only the first occurrence of each mark is replaced.
        for (const auto& [mark, folder] :
             {std::pair{"@D", run.dataFolder()}, std::pair{"@P", run.programFolder()}}) {
            if (const std::size_t at = message.find(mark); at != std::string::npos) {
                message.replace(at, 2, std::filesystem::canonical(folder).string());
            }
        }
        EXPECT_NE(outcome.console.find(message), std::string::npos) << outcome.tail();
        if (!c.kept.empty()) {
            EXPECT_EQ(zeltest::readFile(kept), before);
        }
    }
}

TEST(Ending, ClosingTheWindowMidWorldWritesEveryPendingEntry) {
    WithTestWorld world;
    zeltest::ScriptedRun& run = world.run;
    run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    run.enterWorld(kEnter, testworld::kIndex);
    run.tapKey(kPressT, SDLK_t, 't');
    run.closeWindow(kPressT + 20);
    const zeltest::RunOutcome outcome = run.play(kBudget);
    // Closing the window is an ordinary end with code 0, unlike the fatal paths above.
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(outcome.lastWorld, testworld::kIndex);
    // The key's event, pending when the window closed, then the run's exit entry.
    const zeltest::ResearchLog log = run.researchLog();
    // This has to be an ASSERT: with fewer than two entries, the unsigned size() - 2 below would
    // wrap around to a huge index.
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_EQ(log.entries.back().kind(), 'X') << log.kinds();
    const zeltest::LogEntry event = log.entries[log.entries.size() - 2];
    EXPECT_EQ(event.kind(), 'E') << event.text;
    EXPECT_EQ(event.rest().at(0), std::to_string(testworld::kKeyEventCode));
    // The counts belong to the new parse file, the T key and the goal, in that order. The craft is
    // never flown here, so the goal stays at 0.
    EXPECT_EQ(run.persistence(testworld::kWorldFile).values("locNAchieved"),
              (std::vector<std::string>{"1", "1", "0"}));
}

} // namespace
