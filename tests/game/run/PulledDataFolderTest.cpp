// A data folder on a drive that goes away while the game runs, as a lab's flash drives and
// network homes do: the folder is on a small disk of the run's own (tests/support/SmallDisk.h),
// pulled and put back, yanked so that every access fails, or unmounted lazily.
#include "game/Entry.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t kDiskBytes = 256 << 10;

// The hub entered again while the drive is away: the entry waits, the world standing still and
// nothing counted, until the drive is back; then the hub's file is read from the drive, its plays
// counted on from there. (Made from nothing while the drive was away, the file would have taken
// the place of the student's own when it came back.)
TEST(PulledDataFolder, AWorldEntryWaitsUntilTheFolderIsBackAndCountsOnFromItsFiles) {
    struct Case {
        const char* name;
        std::function<void(zeltest::SmallDisk&)> away;
        std::string said;
    };
    const Case cases[] = {
        {"pulled, its mount point left", [](zeltest::SmallDisk& disk) { disk.pull(); },
         "The data folder ../zelNoDelete/ is gone."},
        {"yanked, every access failing", [](zeltest::SmallDisk& disk) { disk.failEveryAccess(); },
         "The data folder ../zelNoDelete/ cannot be read (Transport endpoint is not connected)."},
    };
    std::string why;
    if (!zeltest::deadDrivesAllowed(why)) {
        GTEST_SKIP() << why;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        std::unique_ptr<zeltest::SmallDisk> disk;
        const std::filesystem::path data = run.dataFolder();
        run.beforeRun = [&disk, data] {
            disk = std::make_unique<zeltest::SmallDisk>(data, kDiskBytes);
        };
        run.at(10, [&](Zelvane&) { c.away(*disk); });
        run.enterWorld(11, 0);
        run.at(60, [&run](Zelvane& game) {
            run.keep("waiting", std::to_string(game.worldState) + " plays " +
                                    std::to_string(game.mileStone.getLocNPlay()));
        });
        run.at(70, [&](Zelvane&) { disk->putBack(); });
        run.endWhen = [](Zelvane& game) { return game.mileStone.getLocNPlay() == 2; };
        run.afterRun = [&disk] { disk->keepWhatItHolds(); };
        const zeltest::RunOutcome outcome = run.play(400);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(run.kept("waiting"), "4 plays 1");
        EXPECT_NE(outcome.console.find(
                      c.said + " Plug its drive in again to go on: the game waits for it.\n"),
                  std::string::npos)
            << outcome.tail(30);
        EXPECT_NE(
            outcome.console.find("The data folder ../zelNoDelete/ is back: the game goes on.\n"),
            std::string::npos)
            << outcome.tail(30);
        EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "2");
    }
}

// A drive unmounted lazily leaves its mount point, an empty folder, at the data folder's path: the
// research log's next entries are not begun as a new log there. They wait, and the exit names
// them with the status for records not saved.
TEST(PulledDataFolder, ALogUnmountedLazilyIsNotBegunAgainInItsMountPoint) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    std::unique_ptr<zeltest::SmallDisk> disk;
    const std::filesystem::path data = run.dataFolder();
    run.beforeRun = [&disk, data] {
        disk = std::make_unique<zeltest::SmallDisk>(data, kDiskBytes);
    };
    run.at(10, [&disk](Zelvane& game) {
        disk->unmountLazily();
        game.keyManager.createLogEntryEvent(5, true, 1.0);
    });
    run.closeWindow(11);
    const zeltest::RunOutcome outcome = run.play(100);
    ASSERT_TRUE(outcome.endedWith(kRecordsNotSavedStatus));
    EXPECT_NE(
        outcome.console.find("KeyManager::writeLogEntries: cannot write "
                             "../zelNoDelete/log.txt: the data folder ../zelNoDelete/ is gone\n"),
        std::string::npos)
        << outcome.tail(30);
    EXPECT_NE(outcome.console.find("  Not saved: ../zelNoDelete/log.txt (1 line)\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_FALSE(std::filesystem::exists(data / "log.txt"));
}

// Every file below the folder with its content, one after another ("path\ncontent\n...").
std::string filesBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files[std::filesystem::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? zeltest::readFile(entry.path().string()) : "(folder)";
    }
    std::string text;
    for (const auto& [path, content] : files) {
        text += path + "\n" + content + "\n";
    }
    return text;
}

// Another student's stick put in at the place of the run's, which was pulled mid-run: the same
// label, its own profile (another UserKey), research log and records. It is not the run's: the
// world entry waits, saying so, and nothing is written there (no record, none set aside, not the
// lock file), while the records made meanwhile wait; with the run's own stick back they are
// written there, and the entry goes on.
TEST(PulledDataFolder, AnotherStudentsStickAtItsPlaceTakesNothingAndTheRunWaitsForItsOwn) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    const std::filesystem::path data = run.dataFolder();
    const zeltest::TempDir other;
    {
        KeyManager keys;
        const auto coded = [&keys](const std::vector<std::string>& lines) {
            std::ostringstream out;
            for (const std::string& line : lines) {
                keys.writeCodedLine(line, out);
            }
            return out.str();
        };
        other.write("dirLabel.txt", "directory:zelNoDelete\n");
        other.write("persistence/profile.txt", "UserKey:OTHERKEY00000002\nUserName:Bea\n");
        other.write("log.txt", coded({"OTHERKEY00000002,123,bea@example.org",
                                      "OTHERKEY00000002,-1,123,4567,0,0,W,0"}));
        other.write("persistence/main.zvp", coded({"Bea", "nCompleted:0"}));
        other.write("persistence/menu.zvp", coded({"Bea", "locNPlay:7"}));
    }
    const std::string otherFiles = filesBelow(other.path());

    std::unique_ptr<zeltest::SmallDisk> own;
    std::unique_ptr<zeltest::SmallDisk> another;
    run.beforeRun = [&own, data] { own = std::make_unique<zeltest::SmallDisk>(data, kDiskBytes); };
    run.at(10, [&](Zelvane& game) {
        own->pull();
        // Records made while the folder is away wait: a whole one and the log's entries.
        game.mileStone.addLocPlay();
        game.keyManager.createLogEntryEvent(5, true, 1.0);
    });
    run.at(12, [&](Zelvane& game) {
        std::filesystem::copy(other.path(), data, std::filesystem::copy_options::recursive);
        another = std::make_unique<zeltest::SmallDisk>(data, kDiskBytes);
        // A write while it is in: what waits is not written there either.
        game.keyManager.createLogEntryEvent(6, true, 2.0);
    });
    run.enterWorld(13, 0);
    run.at(60, [&](Zelvane& game) {
        run.keep("waiting", std::to_string(game.worldState) + " " +
                                std::to_string(game.keyManager.records().waitingFiles().size()));
        run.keep("another", filesBelow(data));
        another->unmountLazily();
        own->putBack();
    });
    run.endWhen = [](Zelvane& game) {
        return game.worldState == 2 && !game.keyManager.records().anyWaiting();
    };
    run.afterRun = [&own] { own->keepWhatItHolds(); };
    const zeltest::RunOutcome outcome = run.play(400);
    EXPECT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("another"), otherFiles) << "every file of the other stick as it was";
    EXPECT_EQ(run.kept("waiting"), "4 2") << "the entry waits, the records wait";
    EXPECT_NE(outcome.console.find("The data folder ../zelNoDelete/ is not this run's: its "
                                   "profile holds another UserKey. This is not the drive the "
                                   "game started with: put that one back\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_NE(outcome.console.find("The data folder ../zelNoDelete/ is back: the game goes on.\n"),
              std::string::npos)
        << outcome.tail(30);
    // The run's own stick has them all: the plays counted (the start's, the one made while away,
    // the entry's) and the log's entries.
    EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "3");
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_TRUE(log.read);
    EXPECT_EQ(log.header.at(0), "HARNESSKEY000001");
    std::string events;
    for (const zeltest::LogEntry& entry : log.ofKind('E')) {
        events += entry.fields.at(7) + " ";
    }
    EXPECT_EQ(events, "5 6 ") << outcome.tail(30);
}

// A data folder on a network home whose server stops answering (mounted hard, so every access
// blocks): the world entry's look is not waited for beyond its deadline, so the game goes on
// drawing frames and the strip says the folder does not answer; with the server back the entry
// goes on from the folder's files.
TEST(PulledDataFolder, AFolderThatStopsAnsweringIsSaidWhileTheGameGoesOn) {
    std::string why;
    if (!zeltest::deadDrivesAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    std::unique_ptr<zeltest::SmallDisk> disk;
    const std::filesystem::path data = run.dataFolder();
    run.beforeRun = [&disk, data] {
        disk = std::make_unique<zeltest::SmallDisk>(data, kDiskBytes);
    };
    run.at(10, [&](Zelvane&) { disk->stopAnswering(); });
    run.enterWorld(11, 0);
    run.at(60, [&run](Zelvane& game) {
        run.keep("waiting", std::to_string(game.worldState) + " plays " +
                                std::to_string(game.mileStone.getLocNPlay()));
    });
    run.at(70, [&](Zelvane&) { disk->putBack(); });
    run.endWhen = [](Zelvane& game) { return game.mileStone.getLocNPlay() == 2; };
    run.afterRun = [&disk] { disk->keepWhatItHolds(); };
    const zeltest::RunOutcome outcome = run.play(600);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("waiting"), "4 plays 1");
    EXPECT_NE(outcome.console.find("The data folder ../zelNoDelete/ cannot be read (it does not "
                                   "answer). Plug its drive in again to go on: the game waits "
                                   "for it.\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "2");
}

} // namespace
