// A data folder on a drive that goes away while the game runs, as a lab's flash drives and
// network homes do: the folder is on a small disk of the run's own (tests/support/SmallDisk.h),
// pulled and put back, yanked so that every access fails, or unmounted lazily.
#include "game/Entry.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SmallDisk.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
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
    EXPECT_NE(outcome.console.find("KeyManager::writeLogEntries: cannot write "
                                   "../zelNoDelete/log.txt: No such file or directory\n"),
              std::string::npos)
        << outcome.tail(30);
    // The event and the run's exit entry.
    EXPECT_NE(outcome.console.find("  Not saved: ../zelNoDelete/log.txt (2 lines)\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_FALSE(std::filesystem::exists(data / "log.txt"));
}

} // namespace
