#include "game/DataFolderPresence.h"

#include "game/DataFolder.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/FatStick.h"
#include "support/RefusedCalls.h"
#include "support/SlowDisk.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "toolkit/RecordFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Another copy of the game on the folder: a process of its own that holds the folder's lock
// until this object goes.
class AnotherCopy {
public:
    explicit AnotherCopy(const std::string& folder) {
        int ready[2];
        int done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            const platform::FileLock lock = platform::FileLock::take(folder + kDataFolderLockFile);
            const char held = lock.state() == platform::FileLock::State::Held ? 'y' : 'n';
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &held, 1);
            char end = 0;
            [[maybe_unused]] const ssize_t waited = ::read(done[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char held = 0;
        EXPECT_EQ(::read(ready[0], &held, 1), 1);
        EXPECT_EQ(held, 'y') << "the other copy holds the lock";
        ::close(ready[0]);
    }
    ~AnotherCopy() {
        ::close(done_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    AnotherCopy(const AnotherCopy&) = delete;
    AnotherCopy& operator=(const AnotherCopy&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int done_ = -1;
};

// A data folder as a start leaves it: its label, its user's profile and research log (the
// log's first line stands in for its enciphered header: it is compared as bytes).
void layOut(const zeltest::TempDir& dir, const std::string& folder, const std::string& userKey,
            const std::string& logHeader) {
    dir.write(folder + "dirLabel.txt", "directory:zelNoDelete\n");
    dir.write(folder + "persistence/profile.txt", "UserKey:" + userKey + "\nUserName:student\n");
    dir.write(folder + "log.txt", logHeader + "\nentry\n");
}

constexpr const char* kKey = "A1b2C3d4E5f6G7h8";
constexpr const char* kHeader = "header of the run's log";

// Every file below the folder, with its content.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files[entry.path().string()] =
            entry.is_regular_file() ? zeltest::readFile(entry.path().string()) : "(folder)";
    }
    return files;
}

// Waits until every record handed over has had its try (the writes are made on the records' own
// thread).
void settle(RecordFiles& records) {
    records.settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
}

// The folder the run holds is its own while the path leads to it, whatever is done inside it (its
// label removed); moved away, nothing or an empty folder (a drive's mount point) at the path is a
// folder gone, and the held folder back at the path is there again. The run takes the folder's
// lock where it holds none and keeps other copies off it. A folder another copy has locked
// meanwhile is there, but the run's records are not written in it: said once, and every write
// refused and kept.
TEST(DataFolderPresence, TellsAFolderGoneFromOneThereAndFindsAnotherCopysLock) {
    zeltest::TempDir dir;
    const std::string folder = dir.file("zelNoDelete") + "/";
    layOut(dir, "zelNoDelete/", kKey, kHeader);
    {
        RecordFiles records;
        DataFolderPresence presence;
        presence.watch(folder, kKey, &records);
        std::filesystem::remove(folder + "dirLabel.txt");
        EXPECT_EQ(presence.look().state, DataFolderPresence::State::There);
        std::filesystem::rename(folder, dir.file("away"));
        EXPECT_EQ(presence.look().state, DataFolderPresence::State::Gone);
        EXPECT_EQ(presence.notThere(presence.look()), "The data folder " + folder + " is gone.");
        std::filesystem::create_directory(folder);
        EXPECT_EQ(presence.look().state, DataFolderPresence::State::Gone);
        std::filesystem::remove(folder);
        std::filesystem::rename(dir.file("away"), folder);
        EXPECT_EQ(presence.look().state, DataFolderPresence::State::There);
        const zeltest::ChildRun other = zeltest::runInChild([&] {
            const platform::FileLock lock = platform::FileLock::take(folder + kDataFolderLockFile);
            std::_Exit(lock.state() == platform::FileLock::State::Taken ? 0 : 1);
        });
        EXPECT_EQ(other.status, 0) << "the run holds the folder's lock";
        EXPECT_EQ(presence.look().state, DataFolderPresence::State::There);
    }

    const AnotherCopy copy(folder);
    RecordFiles records;
    DataFolderPresence presence;
    presence.watch(folder, kKey, &records);
    const std::string reason = "another copy of the game is using " + folder + " (process " +
                               std::to_string(copy.pid()) + ")";
    zeltest::StdoutCapture out;
    const DataFolderPresence::Seen seen = presence.look();
    EXPECT_EQ(seen.state, DataFolderPresence::State::OtherCopy);
    EXPECT_EQ(seen.reason, reason);
    EXPECT_EQ(presence.look().state, DataFolderPresence::State::OtherCopy);
    EXPECT_FALSE(records.replace(folder + "record.txt", "kept\n", "Test::write"));
    settle(records);
    EXPECT_EQ(out.text(), "The data folder " + folder + ": " + reason +
                              ". This run's records are not written there from now on, but for its "
                              "research log's entries.\n"
                              "Test::write: cannot write " +
                              folder + "record.txt: " + reason + "\n");
    EXPECT_EQ(records.waitingFiles(), std::vector<std::string>{folder + "record.txt"});
}

// The research log's entries are still appended to the run's own log once another copy is found:
// only whole records wait, and the log's first-line check keeps entries out of any other log.
TEST(DataFolderPresence, AnotherCopyStopsWholeRecordsButNotTheRunsOwnLog) {
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    layOut(dir, "", kKey, kHeader);
    RecordFiles records;
    records.appendOnlyTo(dir.file("log.txt"), kHeader);
    const AnotherCopy copy(folder);
    DataFolderPresence presence;
    presence.watch(folder, kKey, &records);
    DataFolderPresence::State state{};
    bool appended = false;
    bool replaced = false;
    {
        const zeltest::StdoutCapture out;
        state = presence.look().state;
        appended = records.append(dir.file("log.txt"), {"after"}, "Test::log");
        replaced = records.replace(dir.file("record.txt"), "kept\n", "Test::write");
        settle(records);
    }
    EXPECT_EQ(state, DataFolderPresence::State::OtherCopy);
    EXPECT_TRUE(appended);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(zeltest::readFile(dir.file("log.txt")), std::string(kHeader) + "\nentry\nafter\n");
    EXPECT_EQ(records.waitingFiles(), std::vector<std::string>{dir.file("record.txt")});
    EXPECT_FALSE(std::filesystem::exists(dir.file("record.txt")));
}

// Another data folder at the run's folder's place (the same label; another student's, the same
// student's other one, or an older copy of the run's own) is not the run's: nothing is written
// there, not even the lock file, and every record waits, written once the run's own folder is back.
TEST(DataFolderPresence, AnotherDataFolderAtItsPlaceTakesNothingAndTheRecordsWaitForTheRunsOwn) {
    zeltest::TempDir dir;
    const std::string folder = dir.file("zelNoDelete") + "/";
    layOut(dir, "zelNoDelete/", kKey, kHeader);
    RecordFiles records;
    const std::string log = folder + "log.txt";
    const std::string record = folder + "persistence/main.zvp";
    records.appendOnlyTo(log, kHeader);
    DataFolderPresence presence;
    presence.watch(folder, kKey, &records);
    std::string refusal;
    presence.hold(lockDataFolder(folder, refusal));
    ASSERT_EQ(presence.look().state, DataFolderPresence::State::There);
    std::filesystem::copy(folder, dir.file("older"), std::filesystem::copy_options::recursive);

    struct Case {
        const char* what;
        std::function<void(const std::string& other)> layOutOther;
        std::string reason;
    };
    const Case cases[] = {
        {"another student's",
         [&](const std::string& other) {
             layOut(dir, other, "Z9y8X7w6V5u4T3s2", "another student's header");
         },
         "its profile holds another UserKey"},
        {"the student's other one",
         [&](const std::string& other) {
             layOut(dir, other, kKey, "header of another log of the student");
         },
         "its research log is another"},
        {"a fresh one, only its label",
         [&](const std::string& other) {
             dir.write(other + "dirLabel.txt", "directory:zelNoDelete\n");
         },
         "it holds no research log"},
        {"an older copy of the run's own",
         [&](const std::string&) {
             std::filesystem::copy(dir.file("older"), folder,
                                   std::filesystem::copy_options::recursive);
         },
         "its research log lacks this run's latest entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::rename(folder, dir.file("pulled"));
        c.layOutOther("zelNoDelete/");
        const auto before = filesBelow(folder);
        DataFolderPresence::Seen seen;
        {
            const zeltest::StdoutCapture out;
            seen = presence.look();
            records.append(log, {"entry while away"}, "Test::log");
            records.replace(record, "mine\n", "Test::write");
            settle(records);
        }
        EXPECT_EQ(seen.state, DataFolderPresence::State::NotOwn);
        EXPECT_EQ(presence.notThere(seen),
                  "The data folder " + folder + " is not this run's: " + c.reason + ".");
        EXPECT_TRUE(records.failing(log));
        EXPECT_TRUE(records.failing(record));
        EXPECT_EQ(filesBelow(folder), before) << "nothing of the other folder changed";
        EXPECT_EQ(records.waitingFiles(), (std::vector<std::string>{log + " (1 line)", record}));

        std::filesystem::rename(folder, dir.file("other"));
        std::filesystem::rename(dir.file("pulled"), folder);
        EXPECT_EQ(presence.look().state, DataFolderPresence::State::There);
        {
            const zeltest::StdoutCapture out;
            records.writeWaiting();
            settle(records);
        }
        EXPECT_FALSE(records.anyWaiting());
        EXPECT_EQ(zeltest::readFile(record), "mine\n");
        std::filesystem::remove_all(dir.file("other"));
    }
    // The run's own folder without its profile (its "persistence/" removed) is still its own:
    // the log speaks for it.
    std::filesystem::remove(folder + "persistence/profile.txt");
    EXPECT_EQ(presence.look().state, DataFolderPresence::State::There);
    EXPECT_EQ(zeltest::readFile(log), std::string(kHeader) +
                                          "\nentry\nentry while away\nentry while away\n"
                                          "entry while away\nentry while away\n");
}

// The run's folder is its own by the lock it holds, the same file, whatever number the lock
// file holds (a run that could open it only for reading writes none; a number left there may
// name a process that runs now): it neither waits for a number nor takes the folder for another
// copy's. A look takes far less than the holder's number was once waited for (a second).
TEST(DataFolderPresence, TheRunsOwnLockIsKnownByItsFileNotByTheNumberInIt) {
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    layOut(dir, "", kKey, kHeader);
    const std::string lockFile = folder + kDataFolderLockFile;
    const std::string numbers[] = {"", std::to_string(::getppid()) + "\n"};
    for (const std::string& number : numbers) {
        SCOPED_TRACE("the lock file holds \"" + number + "\"");
        RecordFiles records;
        DataFolderPresence presence;
        presence.watch(folder, kKey, &records);
        std::string refusal;
        presence.hold(lockDataFolder(folder, refusal));
        ASSERT_TRUE(refusal.empty()) << refusal;
        dir.write(kDataFolderLockFile, number);
        for (int look = 0; look < 3; ++look) {
            const auto start = std::chrono::steady_clock::now();
            const DataFolderPresence::Seen seen = presence.look();
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(seen.state, DataFolderPresence::State::There) << seen.reason;
            EXPECT_LT(took, std::chrono::milliseconds(250));
        }
        EXPECT_TRUE(records.replace(dir.file("record.txt"), "written\n", "Test::write"));
        settle(records);
        EXPECT_EQ(zeltest::readFile(dir.file("record.txt")), "written\n");
        EXPECT_EQ(zeltest::readFile(lockFile), number) << "the run's lock file is left as it is";
    }
}

// Every file below the folder with its content, by its path below the folder.
std::map<std::string, std::string> relativeFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& [path, content] : filesBelow(folder)) {
        files[std::filesystem::relative(path, folder).string()] = content;
    }
    return files;
}

// The run writes in the folder it holds, never by its path: another folder put at the path
// between the writer's look and its write (here at the first open after the look, the run's own
// moved away) gets nothing, not a byte; the run's own folder, wherever it went, gets the records.
TEST(DataFolderPresence, AFolderPutAtItsPathBetweenTheLookAndTheWriteGetsNothing) {
    zeltest::TempDir dir;
    const std::string folder = dir.file("zelNoDelete") + "/";
    layOut(dir, "zelNoDelete/", kKey, kHeader);
    layOut(dir, "other/", "Z9y8X7w6V5u4T3s2", "another student's header");
    const auto others = relativeFiles(dir.file("other"));
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        RecordFiles records;
        records.appendOnlyTo(folder + "log.txt", kHeader);
        DataFolderPresence presence;
        presence.watch(folder, kKey, &records);
        std::string refusal;
        presence.hold(lockDataFolder(folder, refusal));
        if (presence.look().state != DataFolderPresence::State::There) {
            std::_Exit(2);
        }
        zeltest::beforeNextOpen([&] {
            std::filesystem::rename(dir.file("zelNoDelete"), dir.file("held"));
            std::filesystem::rename(dir.file("other"), dir.file("zelNoDelete"));
        });
        records.replace(folder + "persistence/main.zvp", "mine\n", "Test::write");
        records.append(folder + "log.txt", {"after"}, "Test::log");
        settle(records);
        std::_Exit(records.anyWaiting() ? 3 : 0);
    });
    ASSERT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(relativeFiles(folder), others) << "nothing of the other folder changed";
    EXPECT_EQ(zeltest::readFile(dir.file("held/persistence/main.zvp")), "mine\n");
    EXPECT_EQ(zeltest::readFile(dir.file("held/log.txt")),
              std::string(kHeader) + "\nentry\nafter\n");
}

// Records outside the data folder (a pass code in the working folder) are written while the
// folder is away; the folder's own wait for it.
TEST(DataFolderPresence, RecordsOutsideTheFolderNeverWaitForIt) {
    zeltest::TempDir dir;
    const std::string folder = dir.file("zelNoDelete") + "/";
    layOut(dir, "zelNoDelete/", kKey, kHeader);
    RecordFiles records;
    DataFolderPresence presence;
    presence.watch(folder, kKey, &records);
    std::filesystem::rename(dir.file("zelNoDelete"), dir.file("pulled"));
    const zeltest::StdoutCapture quiet;
    records.replace(folder + "passcodes/pass.txt", "in the folder\n", "Test::write");
    records.replace(dir.file("passcode.txt"), "beside it\n", "Test::write");
    settle(records);
    EXPECT_EQ(zeltest::readFile(dir.file("passcode.txt")), "beside it\n");
    EXPECT_EQ(records.waitingFiles(), std::vector<std::string>{folder + "passcodes/pass.txt"});
    EXPECT_EQ(records.lastReason(), "the data folder " + folder + " is gone");
}

// A drive that dies under a batch of the log: the batch's write is taken, its flush and its
// take-back fail. The drive is then pulled and plugged in again (another device, other inodes:
// a disk unplugged, a FAT stick whose driver was killed), holding the batch or not: the system's
// cache had served the batch's bytes the drive never got (a file system that kept the new length,
// zeros in its place). Either way the folder is the run's (the log's end it knows is one the
// drive confirmed, never what the cache served), the batch is in the log once, whole, and the
// run's later records are written.
TEST(DataFolderPresence, ABatchLeftOnADriveThatCameBackIsInTheLogOnceAndTheRunGoesOn) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why) ||
        !zeltest::sticksAllowed(zeltest::StickFormat::Fat, why)) {
        GTEST_SKIP() << why;
    }
    struct Case {
        const char* name;
        bool fatStick;
        bool driveHoldsTheBatch;
    };
    const Case cases[] = {{"a disk that holds the batch", false, true},
                          {"a disk that lacks it: zeros in its place", false, false},
                          {"a FAT stick that holds the batch", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::TempDir dir;
        const std::string folder = dir.file("zelNoDelete") + "/";
        const std::string log = folder + "log.txt";
        const std::string batch = "batch line\n";
        layOut(dir, "zelNoDelete/", kKey, kHeader);
        const zeltest::ChildRun child = zeltest::runInChild([&] {
            std::unique_ptr<zeltest::SmallDisk> disk;
            std::unique_ptr<zeltest::FatStick> stick;
            if (c.fatStick) {
                stick = std::make_unique<zeltest::FatStick>(dir.file("zelNoDelete"),
                                                            zeltest::StickFormat::Fat);
            } else {
                disk = std::make_unique<zeltest::SmallDisk>(dir.file("zelNoDelete"), 256 << 10);
            }
            RecordFiles records;
            records.appendOnlyTo(log, kHeader);
            DataFolderPresence presence;
            presence.watch(folder, kKey, &records);
            std::string refusal;
            presence.hold(lockDataFolder(folder, refusal));
            // Before the records' first write, which starts their writer's thread.
            const int fd = zeltest::nextDescriptor(); // the append's own
            zeltest::refuseCalls(fd,
                                 {{zeltest::Call::Fsync, EIO}, {zeltest::Call::Ftruncate, EIO}});
            records.append(log, {"batch line"}, "Test::log");
            settle(records);
            if (presence.look().state != DataFolderPresence::State::There) {
                std::_Exit(2);
            }
            if (c.fatStick) {
                stick->pull();
                stick->plugIn();
            } else {
                disk->unplug();
                if (!c.driveHoldsTheBatch) {
                    const std::string kept = dir.file("zelNoDelete.unplugged/log.txt");
                    const auto size = std::filesystem::file_size(kept);
                    std::filesystem::resize_file(kept, size - batch.size());
                    std::filesystem::resize_file(kept, size);
                }
                disk->plugIn();
            }
            // The refused descriptor's number stays taken, so the next try's calls go through.
            ::dup2(STDIN_FILENO, fd);
            records.append(log, {"later"}, "Test::log");
            records.replace(folder + "persistence/main.zvp", "mine\n", "Test::write");
            settle(records);
            const DataFolderPresence::Seen seen = presence.look();
            std::cout << "seen " << static_cast<int>(seen.state) << " " << seen.reason << std::endl;
            if (c.fatStick) {
                stick->keepWhatItHolds();
            } else {
                disk->keepWhatItHolds();
            }
            std::_Exit(records.anyWaiting() ? 3 : 0);
        });
        EXPECT_EQ(child.status, 0) << child.output;
        EXPECT_NE(child.output.find("seen 0 \n"), std::string::npos) << child.output;
        EXPECT_EQ(child.output.find("is not this run's"), std::string::npos) << child.output;
        EXPECT_EQ(zeltest::readFile(log), std::string(kHeader) + "\nentry\nbatch line\nlater\n");
        EXPECT_EQ(zeltest::readFile(folder + "persistence/main.zvp"), "mine\n");
    }
}

} // namespace

// A slow drive answers: a look at the folder the run holds asks only the held folder and its path
// (two calls), and a look that answered after its deadline counts where it found the folder
// there; the deadline only decides what is said meanwhile.
TEST(DataFolderPresence, ALookThatAnswersLateCountsAndAsksTheDriveLittle) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::TempDir dir;
    const std::string folder = dir.file("zelNoDelete") + "/";
    layOut(dir, "zelNoDelete/", kKey, kHeader);
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::SlowDisk disk(dir.file("zelNoDelete"));
        DataFolderPresence presence;
        presence.watch(folder, kKey, nullptr);
        std::string refusal;
        presence.hold(lockDataFolder(folder, refusal));
        const std::uint64_t before = disk.calls();
        const DataFolderPresence::State quick = presence.look().state;
        std::cout << static_cast<int>(quick) << " " << disk.calls() - before << " ";
        // A look of two calls or more answers past the deadline, every time.
        disk.setDelay(std::chrono::milliseconds(600));
        const DataFolderPresence::Seen late = presence.look();
        std::cout << late.reason << " ";
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::cout << static_cast<int>(presence.look().state) << std::endl;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "0 2 it does not answer 0\n");
}
