// One copy of the game per data folder: the built program started a second time on a folder
// while the first copy uses it, on a fresh folder (the first copy asking for the user name) and
// on one in use (the first copy playing), also once its lock file has been removed by hand. The
// second copy ends at once with status 1, saying whose the folder is, and changes nothing in it;
// a start after the first copy has ended, even killed, finds no lock left. The records then
// agree: the research log's key is the profile's, and every run's play of the hub is counted.
#include "game/KeyManager.h"
#include "game/UserProfile.h"
#include "support/GameRun.h"
#include "support/ProgramRun.h"
#include "support/RunRecords.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the program prints once the hub is entered and its play recorded.
constexpr const char* kPlaying = "===> Gamepad type";

// The files below the folder once the copy playing there has written what it had to: its
// records are written on a thread of their own, a little after the program says it plays, so
// they are read until two looks a moment apart find the same and no replacement under way.
std::map<std::string, std::string> settledFilesBelow(const fs::path& folder) {
    auto files = zeltest::fileContentsBelow(folder);
    for (int look = 0; look < 100; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto again = zeltest::fileContentsBelow(folder);
        const bool underWay = std::any_of(again.begin(), again.end(), [](const auto& file) {
            return file.first.ends_with(".tmp");
        });
        if (again == files && !underWay) {
            break;
        }
        files = std::move(again);
    }
    return files;
}

// The lines of a stored record, deciphered.
std::vector<std::string> deciphered(const fs::path& file) {
    KeyManager keys;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (keys.readCodedLine(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Ends the copy with the signal: SIGTERM as a player's close does (status 0), SIGKILL at once.
void end(zeltest::ProgramRun& copy, int signal) {
    copy.stop(signal);
    if (signal == SIGKILL) {
        EXPECT_EQ(copy.endSignal, SIGKILL) << copy.output;
    } else {
        EXPECT_EQ(copy.exitCode, 0) << copy.output;
    }
}

// A copy started on the tree's data folder that has reached the hub, then closed.
void playOnce(const zeltest::GameRun& tree) {
    zeltest::ProgramRun copy(tree.programFolder(), tree.tree.path());
    ASSERT_TRUE(copy.waitFor(kPlaying)) << copy.output;
    end(copy, SIGTERM);
}

struct SecondStart {
    const char* what;
    bool inUse;    // the folder holds the records of an earlier run
    bool terminal; // the first copy has a console and waits at its "User name: " prompt
    int endFirst;  // the signal that ends the first copy
};

TEST(OneCopyPerDataFolder, ASecondCopyIsRefusedAtOnceAndTheRecordsAgree) {
    const SecondStart starts[] = {
        {"a fresh folder, the first copy asking for the user name", false, true, SIGTERM},
        {"a folder in use, the first copy playing and then killed", true, false, SIGKILL},
    };
    for (const SecondStart& s : starts) {
        SCOPED_TRACE(s.what);
        zeltest::GameRun tree;
        int plays = 0;
        if (s.inUse) {
            playOnce(tree);
            ++plays;
        }
        zeltest::ProgramRun first(tree.programFolder(), tree.tree.path(), s.terminal);
        ASSERT_TRUE(first.waitFor(s.terminal ? "User name: " : kPlaying)) << first.output;
        const auto before = settledFilesBelow(tree.dataFolder());

        zeltest::ProgramRun second(tree.programFolder(), tree.tree.path(), s.terminal);
        ASSERT_TRUE(second.waitForEnd(zeltest::ProgramRun::kReach)) << second.output;
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(second.output, "local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n"
                                 "Another copy of the game is using " +
                                     fs::canonical(tree.dataFolder()).string() + "/ (process " +
                                     std::to_string(first.pid()) + "). Close it first.\n");
        EXPECT_EQ(zeltest::fileContentsBelow(tree.dataFolder().string()), before);

        if (s.terminal) {
            first.type("Ann Lee\nann@example.org\n");
            ASSERT_TRUE(first.waitFor(kPlaying)) << first.output;
        }
        end(first, s.endFirst);
        ++plays;
        playOnce(tree);
        ++plays;

        std::string failure;
        const UserProfile profile =
            loadUserProfile(tree.dataFolder().string() + "/", nullptr, failure);
        ASSERT_EQ(failure, "");
        if (s.terminal) {
            EXPECT_EQ(profile.userName, "Ann Lee");
            EXPECT_EQ(profile.email, "ann@example.org");
        }
        const std::vector<std::string> log = deciphered(tree.dataFolder() / "log.txt");
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().substr(0, log.front().find(',')), profile.userKey);
        const std::vector<std::string> hub =
            deciphered(tree.dataFolder() / "persistence" / "menu.zvp");
        EXPECT_NE(std::find(hub.begin(), hub.end(), "locNPlay:" + std::to_string(plays)),
                  hub.end());
    }
}

// The lock file removed by hand while a copy plays: a second copy, which makes the file anew,
// still finds the data folder taken, ends at once and changes nothing but that new, empty file.
// Once the first copy has ended, a start plays.
TEST(OneCopyPerDataFolder, TheLockHoldsWhenItsFileIsRemoved) {
    zeltest::GameRun tree;
    zeltest::ProgramRun first(tree.programFolder(), tree.tree.path());
    ASSERT_TRUE(first.waitFor(kPlaying)) << first.output;
    const fs::path lockFile = tree.dataFolder() / "inUse.lock";
    ASSERT_TRUE(fs::remove(lockFile));
    const auto before = settledFilesBelow(tree.dataFolder());

    zeltest::ProgramRun second(tree.programFolder(), tree.tree.path());
    ASSERT_TRUE(second.waitForEnd(zeltest::ProgramRun::kReach)) << second.output;
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.output, "local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n"
                             "Another copy of the game is using " +
                                 fs::canonical(tree.dataFolder()).string() +
                                 "/. Close it first.\n");
    auto after = zeltest::fileContentsBelow(tree.dataFolder().string());
    EXPECT_EQ(after[lockFile.string()], "");
    after.erase(lockFile.string());
    EXPECT_EQ(after, before);

    end(first, SIGTERM);
    playOnce(tree);
}

} // namespace
