#include "game/DataFolderPresence.h"

#include "game/DataFolder.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "toolkit/RecordFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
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

// A folder without its label is gone; with it, the run takes its lock (a folder back on a new
// mount) and keeps other copies off it. A folder another copy has locked meanwhile is there, but
// the run's records are not written in it: said once, and every write refused and kept.
TEST(DataFolderPresence, TellsAFolderGoneFromOneThereAndFindsAnotherCopysLock) {
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    {
        RecordFiles records;
        DataFolderPresence presence;
        presence.watch(folder, &records);
        EXPECT_EQ(presence.look().state, DataFolderPresence::State::Gone);
        EXPECT_EQ(presence.notThere(presence.look()), "The data folder " + folder + " is gone.");
        dir.write("dirLabel.txt", "directory:zelNoDelete\n");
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
    presence.watch(folder, &records);
    const std::string reason = "another copy of the game is using " + folder + " (process " +
                               std::to_string(copy.pid()) + ")";
    zeltest::StdoutCapture out;
    const DataFolderPresence::Seen seen = presence.look();
    EXPECT_EQ(seen.state, DataFolderPresence::State::OtherCopy);
    EXPECT_EQ(seen.reason, reason);
    EXPECT_EQ(presence.look().state, DataFolderPresence::State::OtherCopy);
    EXPECT_FALSE(records.replace(dir.file("record.txt"), "kept\n", "Test::write"));
    EXPECT_EQ(out.text(), "The data folder " + folder + ": " + reason +
                              ". This run's records are not written there from now on.\n"
                              "Test::write: cannot write " +
                              dir.file("record.txt") + ": " + reason + "\n");
    EXPECT_EQ(records.waitingFiles(), std::vector<std::string>{dir.file("record.txt")});
}

} // namespace
