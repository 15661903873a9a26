// A data folder on a drive that goes away while the game runs, as a lab's flash drives and
// network homes do: the folder is on a small disk of the run's own (tests/support/SmallDisk.h),
// pulled and put back, yanked so that every access fails, or unmounted lazily.
#include "game/Entry.h"
#include "game/EntryReads.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "support/FatStick.h"
#include "support/ScriptedRun.h"
#include "support/SlowDisk.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kDiskBytes = 256 << 10;
// A drive that holds the program folder too: its pilot module, a few megabytes.
constexpr std::size_t kStickBytes = std::size_t{128} << 20;

namespace fs = std::filesystem;

// The hub entered again while the drive is away: the entry waits, the world standing still and
// nothing counted, until the drive is back; then the hub's file is read from the drive, its plays
// counted on from there. (Made from nothing while the drive was away, the file would have taken
// the place of the student's own when it came back.)
TEST(PulledDataFolder, AWorldEntryWaitsUntilTheFolderIsBackAndCountsOnFromItsFiles) {
    constexpr const char* kPlugIn = " Plug its drive in again to go on: the game waits for it.";
    struct Case {
        const char* name;
        std::function<void(zeltest::SmallDisk&)> away;
        std::string said;
        std::string back;
    };
    const Case cases[] = {
        {"pulled, its mount point left", [](zeltest::SmallDisk& disk) { disk.pull(); },
         std::string(" is gone.") + kPlugIn, " is back: the game goes on."},
        {"yanked, every access failing", [](zeltest::SmallDisk& disk) { disk.failEveryAccess(); },
         std::string(" cannot be read (Transport endpoint is not connected).") + kPlugIn,
         " is back: the game goes on."},
        // A network home whose server stops answering (mounted hard, so every access blocks): the
        // entry's reads are never waited for on the frame loop, so the game goes on drawing
        // frames while the strip says the folder is slow to answer, and goes on once it answers.
        {"answering no more", [](zeltest::SmallDisk& disk) { disk.stopAnswering(); },
         " is slow to answer. The game goes on as soon as it answers.",
         " answers: the game goes on."},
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
            // The harness's frames take none of the computer's time: the entry's reads have run
            // past their deadline at the next frame.
            std::this_thread::sleep_for(EntryReads::kSlowAfter);
        });
        run.at(70, [&](Zelvane& game) {
            disk->putBack();
            // A look the drive left hanging ends once the drive is back, in the computer's time,
            // while the harness's frames take none of it: the run waits for that look here, as
            // a game waits half a second of the computer's time between looks.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (game.dataFolderPresence.look().reason == "it does not answer" &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        run.endWhen = [](Zelvane& game) { return game.mileStone.getLocNPlay() == 2; };
        run.afterRun = [&disk] { disk->keepWhatItHolds(); };
        const zeltest::RunOutcome outcome = run.play(600);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(run.kept("waiting"), "4 plays 1");
        const std::string folder = "The data folder " + fs::canonical(data).string() + "/";
        EXPECT_NE(outcome.console.find(folder + c.said + "\n"), std::string::npos)
            << outcome.tail(30);
        // A drive that answered no more may fail the calls it held once it is back, and is then
        // found back at a later look.
        EXPECT_TRUE(outcome.console.find(folder + c.back + "\n") != std::string::npos ||
                    outcome.console.find(folder + " is back: the game goes on.\n") !=
                        std::string::npos)
            << outcome.tail(30);
        EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "2");
    }
}

// The game started from its program folder on the drive that holds its data folder as well, as a
// stick is laid out, and the drive unplugged mid-run and plugged in again at its mount point. The
// process's working folder stays on the mount that went away, so only folders named by absolute
// paths find the drive again: the entry waits, then goes on, and the hub's milestone file and the
// working folder's pass code are written on the drive plugged in again.
TEST(PulledDataFolder, AGameStartedFromItsDriveGoesOnWhenTheDriveIsPluggedInAgain) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    const fs::path stick = run.tree.path() / "stick";
    std::unique_ptr<zeltest::SmallDisk> disk;
    // Both folders move onto the drive; their old places lead there, so the harness starts the
    // game in the program folder on the drive and reads what the run left.
    run.beforeRun = [&run, &disk, stick] {
        fs::create_directory(stick);
        disk = std::make_unique<zeltest::SmallDisk>(stick, kStickBytes);
        for (const char* folder : {"zelvane101", "zelNoDelete"}) {
            const fs::path was = run.tree.path() / folder;
            fs::copy(was, stick / folder,
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            fs::remove_all(was);
            fs::create_directory_symlink(stick / folder, was);
        }
    };
    run.at(10, [&disk](Zelvane&) { disk->unplug(); });
    run.enterWorld(11, 0);
    run.at(60, [&run](Zelvane& game) {
        run.keep("waiting", std::to_string(game.worldState) + " plays " +
                                std::to_string(game.mileStone.getLocNPlay()));
    });
    run.at(70, [&disk](Zelvane&) { disk->plugIn(); });
    run.at(300, [](Zelvane& game) { game.keyManager.genPassCodeDefault("PassCode,Stick"); });
    run.closeWindow(301);
    run.afterRun = [&disk] { disk->keepWhatItHolds(); };
    const zeltest::RunOutcome outcome = run.play(400);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("waiting"), "4 plays 1");
    const std::string folder = fs::canonical(stick / "zelNoDelete").string() + "/";
    EXPECT_NE(outcome.console.find("The data folder " + folder +
                                   " is gone. Plug its drive in again to go on: the game waits "
                                   "for it.\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_NE(outcome.console.find("The data folder " + folder + " is back: the game goes on.\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "2");
    EXPECT_EQ(zeltest::readPassCode((stick / "zelvane101" / "passcode.txt").string()).text(),
              "PassCode,Stick");
}

// Q or Esc while the entry waits ends the run as the hub's quit does, once the strip has said so
// and what it does with the records. What waits then (the log's entries, the exit entry among
// them, and a pass code) is kept on the local disk, beside the framework's store, in a folder of
// the run's own: the pass code byte for byte as the run held it for the drive, the log's lines
// such that, appended as restore.txt says, the log reads whole with the run's exit at its end.
TEST(PulledDataFolder, QOrEscWhileTheEntryWaitsEndsTheRunAndKeepsItsRecordsForRecovery) {
    struct Case {
        const char* name;
        SDLKey key;
        char typed;
    };
    const Case cases[] = {{"Q", SDLK_q, 'q'}, {"Esc", SDLK_ESCAPE, 27}};
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        std::unique_ptr<zeltest::SmallDisk> disk;
        const fs::path data = run.dataFolder();
        const std::string pass = fs::canonical(data).string() + "/passcodes/passTest.txt";
        run.beforeRun = [&disk, data] {
            disk = std::make_unique<zeltest::SmallDisk>(data, kDiskBytes);
        };
        run.at(10, [&disk](Zelvane&) { disk->pull(); });
        run.enterWorld(11, 0);
        run.at(20, [pass](Zelvane& game) {
            game.keyManager.genPassCode(pass, "PassCode,Test", "x = 1\n");
        });
        run.at(40, [&run, pass](Zelvane& game) {
            const std::optional<std::string> waiting =
                game.keyManager.records().waitingContent(pass);
            run.keep("pass", waiting.value_or("not waiting"));
        });
        run.tapKey(40, c.key, c.typed);
        run.afterRun = [&disk] {
            disk->putBack();
            disk->keepWhatItHolds();
        };
        const zeltest::RunOutcome outcome = run.play(200);
        ASSERT_TRUE(outcome.endedWith(kRecordsNotSavedStatus));
        EXPECT_LE(outcome.frames, 43) << "ended by the key";
        const std::string folder = fs::canonical(data).string() + "/";
        for (const std::string& line :
             {std::string("Q or Esc ends the game instead: what it could not save then stays on "
                          "this computer, not in your data folder, until your course staff put it "
                          "back.\n"),
              "The game ends while it waits for the data folder " + folder + ".\n"}) {
            EXPECT_NE(outcome.console.find(line), std::string::npos) << line << outcome.tail(30);
        }

        // One folder for the run, named on the console.
        const fs::path recovery = run.tree.path() / ".local/share/Tarn/recovery";
        ASSERT_TRUE(fs::is_directory(recovery)) << outcome.tail(30);
        std::vector<fs::path> runs;
        for (const auto& entry : fs::directory_iterator(recovery)) {
            runs.push_back(entry.path());
        }
        ASSERT_EQ(runs.size(), 1u);
        const fs::path kept = runs.front();
        EXPECT_NE(outcome.console.find("The records not saved are kept on this computer in " +
                                       kept.string() + "/ (restore.txt says where each goes).\n"),
                  std::string::npos)
            << outcome.tail(30);
        const std::vector<std::string> restore =
            zeltest::textLines((kept / "restore.txt").string());
        std::string logFile;
        std::string passFile;
        for (const std::string& line : restore) {
            const std::size_t colon = line.find(": ");
            ASSERT_NE(colon, std::string::npos) << line;
            const std::string how = line.substr(colon + 2);
            if (how == "append to " + folder + "log.txt") {
                logFile = line.substr(0, colon);
            } else if (how == "replace " + pass) {
                passFile = line.substr(0, colon);
            } else {
                ADD_FAILURE() << "kept besides: " << line;
            }
        }
        ASSERT_FALSE(logFile.empty());
        ASSERT_FALSE(passFile.empty());
        EXPECT_EQ(zeltest::readFile((kept / passFile).string()), run.kept("pass"));
        EXPECT_EQ(zeltest::readPassCode((kept / passFile).string()).text(), "PassCode,Test");

        // The log put back as restore.txt says: its lines follow the drive's, and read whole.
        const std::string restored =
            run.tree.write("restored.txt", zeltest::readFile((data / "log.txt").string()) +
                                               zeltest::readFile((kept / logFile).string()));
        const zeltest::ResearchLog log = zeltest::readResearchLog(restored);
        EXPECT_EQ(log.damaged, 0);
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries.back().kind(), 'X');
        EXPECT_EQ(log.ofKind('X').size(), 1u);
        EXPECT_EQ(log.header, zeltest::readResearchLog((data / "log.txt").string()).header);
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
    const std::string folder = fs::canonical(data).string() + "/";
    const std::string log = folder + "log.txt";
    EXPECT_NE(outcome.console.find("KeyManager::writeLogEntries: cannot write " + log +
                                   ": the data folder " + folder + " is gone\n"),
              std::string::npos)
        << outcome.tail(30);
    // The event and the run's exit entry.
    EXPECT_NE(outcome.console.find("  Not saved: " + log + " (2 lines)\n"), std::string::npos)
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
    const std::string folder = "The data folder " + fs::canonical(data).string() + "/";
    EXPECT_NE(outcome.console.find(folder +
                                   " is not this run's: its profile holds another UserKey. This "
                                   "is not the drive the game started with: put that one back\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_NE(outcome.console.find(folder + " is back: the game goes on.\n"), std::string::npos)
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

// The program folder's drive away while the hub is entered again (every call to it failing, as a
// stick pulled from under a mount does): the hub's room file and resources are read from it, so
// the entry waits with the strip as for the data folder, nothing read half, and goes on once the
// drive answers again.
TEST(PulledDataFolder, AWorldEntryWaitsWhileTheProgramFolderCannotBeRead) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    std::unique_ptr<zeltest::SlowDisk> disk;
    const fs::path program = run.programFolder();
    run.beforeRun = [&disk, program] { disk = std::make_unique<zeltest::SlowDisk>(program); };
    run.at(10, [&disk](Zelvane&) { disk->failEveryCall(EIO); });
    run.enterWorld(11, 0);
    run.at(60, [&run](Zelvane& game) {
        run.keep("waiting", std::to_string(game.worldState) + " plays " +
                                std::to_string(game.mileStone.getLocNPlay()));
    });
    run.at(70, [&disk](Zelvane&) { disk->failEveryCall(0); });
    run.endWhen = [](Zelvane& game) { return game.mileStone.getLocNPlay() == 2; };
    run.afterRun = [&disk] { disk.reset(); };
    const zeltest::RunOutcome outcome = run.play(600);
    ASSERT_TRUE(outcome.endedWith(0)) << outcome.tail(30);
    EXPECT_EQ(run.kept("waiting"), "4 plays 1");
    EXPECT_NE(outcome.console.find("The program folder " + fs::canonical(program).string() +
                                   "/ cannot be read (Input/output error). Plug its drive in "
                                   "again to go on: the game waits for it.\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_NE(outcome.console.find("The program folder " + fs::canonical(program).string() +
                                   "/ is back: the game goes on.\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "2");
}

// The drives labs use: a FAT32 stick through the system's FUSE driver (it keeps no modes: fchmod
// answers ENOSYS; it lets a file grow only in an open that has read it), an exFAT one, and a disk
// of the tests' own that refuses every change of mode. Every save of the run lands: the hub's
// milestone file counts each of its three entries, the log holds the run's events and its exit.
TEST(PulledDataFolder, OnTheDrivesLabsUseEverySaveLands) {
    struct Case {
        const char* name;
        std::function<std::function<void()>(const fs::path& data)> mount; // answers what keeps
    };
    const Case cases[] = {
        {"a FAT32 stick",
         [](const fs::path& data) -> std::function<void()> {
             auto stick = std::make_shared<zeltest::FatStick>(data, zeltest::StickFormat::Fat);
             return [stick] { stick->keepWhatItHolds(); };
         }},
        {"an exFAT stick",
         [](const fs::path& data) -> std::function<void()> {
             auto stick = std::make_shared<zeltest::FatStick>(data, zeltest::StickFormat::Exfat);
             return [stick] { stick->keepWhatItHolds(); };
         }},
        {"a disk that keeps no modes",
         [](const fs::path& data) -> std::function<void()> {
             auto disk =
                 std::make_shared<zeltest::SlowDisk>(data, std::chrono::milliseconds(0), true);
             return [disk]() mutable { disk.reset(); };
         }},
    };
    std::string why;
    if (!zeltest::sticksAllowed(zeltest::StickFormat::Fat, why) ||
        !zeltest::sticksAllowed(zeltest::StickFormat::Exfat, why) ||
        !zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        const fs::path data = run.dataFolder();
        std::function<void()> keep;
        run.beforeRun = [&keep, &c, data] { keep = c.mount(data); };
        for (const int frame : {5, 40}) {
            run.at(frame, [frame](Zelvane& game) {
                game.keyManager.createLogEntryEvent(frame, true, 1.0);
            });
        }
        run.enterWorld(11, 0);
        run.enterWorld(60, 0);
        run.closeWindow(120);
        run.afterRun = [&keep] { keep(); };
        const zeltest::RunOutcome outcome = run.play(400);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(outcome.console.find("cannot write"), std::string::npos) << outcome.tail(30);
        EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "3");
        const zeltest::ResearchLog log = run.researchLog();
        std::string events;
        for (const zeltest::LogEntry& entry : log.ofKind('E')) {
            events += entry.fields.at(7) + " ";
        }
        EXPECT_EQ(events, "5 40 ");
        EXPECT_EQ(log.ofKind('X').size(), 1u);
    }
}

} // namespace

namespace {

// A data folder on a drive that answers every call late, as a slow stick or a network home far
// away does: the run starts at the drive's own speed, the delay set from the fifth frame. The
// harness's frames take none of the computer's time but this one's: a frame every 5 ms.
struct SlowHome {
    explicit SlowHome(zeltest::ScriptedRun& run, std::chrono::milliseconds delay) {
        const fs::path data = run.dataFolder();
        run.beforeRun = [this, data] { disk = std::make_unique<zeltest::SlowDisk>(data); };
        run.at(5, [this, delay](Zelvane&) { disk->setDelay(delay); });
        run.everyFrame = [](Zelvane&, int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        run.afterRun = [this] { disk.reset(); };
    }
    std::unique_ptr<zeltest::SlowDisk> disk;
};

} // namespace

// A slow drive is a drive that answers: at 50, 100 and 300 ms a call the hub entered again counts
// its play, the run's records are all written, and the window never says the drive is slow or
// gone.
TEST(SlowDataFolder, EveryPlayIsSavedWithoutAStrip) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    for (const int delay : {50, 100, 300}) {
        SCOPED_TRACE(std::to_string(delay) + " ms a call");
        zeltest::ScriptedRun run;
        SlowHome home(run, std::chrono::milliseconds(delay));
        run.enterWorld(11, 0);
        run.at(12, [](Zelvane& game) { game.keyManager.createLogEntryEvent(12, true, 1.0); });
        run.endWhen = [](Zelvane& game) {
            return game.mileStone.getLocNPlay() == 2 && !game.keyManager.records().anyWaiting();
        };
        const zeltest::RunOutcome outcome = run.play(3000);
        ASSERT_TRUE(outcome.endedWith(0)) << outcome.tail(30);
        for (const char* never :
             {"is slow to answer", "cannot be read", "is gone", "cannot write"}) {
            EXPECT_EQ(outcome.console.find(never), std::string::npos) << never;
        }
        EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "2");
        EXPECT_EQ(run.researchLog().ofKind('E').size(), 1u);
    }
}

// At 2 s a call the entry's reads run past their deadline: the window keeps drawing and says the
// drive is slow to answer, and the entry goes on once it has answered.
TEST(SlowDataFolder, ADriveSlowerThanTheDeadlineIsSaidToBeSlowWhileTheWindowDraws) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    SlowHome home(run, std::chrono::seconds(2));
    run.enterWorld(11, 0);
    // The frames drawn while the entry waits, counted in the run's process.
    auto waitingFrames = std::make_shared<int>(0);
    const auto slowFrames = run.everyFrame;
    run.everyFrame = [&run, waitingFrames, slowFrames](Zelvane& game, int frame) {
        slowFrames(game, frame);
        if (game.worldState == 4 && game.mileStone.getLocNPlay() == 1) {
            run.keep("waiting frames", std::to_string(++*waitingFrames));
        }
    };
    // Past the deadline: the drive answers in good time again (its calls under way end late).
    run.at(400, [&home](Zelvane&) { home.disk->setDelay(std::chrono::milliseconds(0)); });
    run.endWhen = [](Zelvane& game) { return game.mileStone.getLocNPlay() == 2; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0)) << outcome.tail(30);
    const std::string folder = "The data folder " + fs::canonical(run.dataFolder()).string() + "/";
    EXPECT_NE(outcome.console.find(folder +
                                   " is slow to answer. The game goes on as soon as it answers.\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_NE(outcome.console.find(folder + " answers: the game goes on.\n"), std::string::npos)
        << outcome.tail(30);
    EXPECT_GT(std::stoi(run.kept("waiting frames")), 200);
    EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), "2");
}
