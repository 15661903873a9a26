// The tests' own drives that other tests run the game on: a folder served late through FUSE
// (SlowDisk) and FAT32 and exFAT sticks through the system's own FUSE drivers (FatStick).
#include "support/ChildProcess.h"
#include "support/FatStick.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A line for what a call answered: "ok" or the system's text for its error.
void say(const char* what, int result) {
    std::printf("%s: %s\n", what, result < 0 ? std::strerror(errno) : "ok");
}

// A folder holding a file, where the system allows a slow disk.
class SlowDiskTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!zeltest::slowDisksAllowed(why)) {
            GTEST_SKIP() << why;
        }
        dir.write("disk/kept.txt", "kept\n");
    }

    zeltest::TempDir dir;
    const fs::path folder = dir.path() / "disk";
};

// Each operation makes at least one call to the server, and every call waits its whole delay:
// seven operations on a disk of 100 ms a call take at least 0.7 s. The kernel keeps no
// attribute: a file looked at twice is asked for twice. What is written lands in the folder.
TEST_F(SlowDiskTest, EveryCallTheKernelMakesWaitsItsDelay) {
    const zeltest::ChildRun run = zeltest::runInChild([this] {
        zeltest::SlowDisk disk(folder);
        std::printf("%s", zeltest::readFile((folder / "kept.txt").string()).c_str());
        // The operations' calls, and the calls of a second look at the file they wrote.
        const auto operations = [&](const std::string& name) {
            const std::string path = (folder / name).string();
            const std::uint64_t before = disk.calls();
            const int file = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            const bool written = ::write(file, "x\n", 2) == 2 && ::fsync(file) == 0;
            const bool closed = ::close(file) == 0;
            struct stat status {};
            const bool looked = ::stat(path.c_str(), &status) == 0;
            const std::uint64_t beforeSecondLook = disk.calls();
            const bool lookedAgain = ::stat(path.c_str(), &status) == 0;
            const std::uint64_t secondLook = disk.calls() - beforeSecondLook;
            const bool moved = ::rename(path.c_str(), (path + ".moved").c_str()) == 0;
            std::printf("%s %d%d%d%d%d calls %d second look %d\n", name.c_str(), written, closed,
                        looked, lookedAgain, moved, disk.calls() - before >= 7, secondLook >= 1);
        };
        operations("quick");
        disk.setDelay(100ms);
        const auto start = std::chrono::steady_clock::now();
        operations("slow");
        const auto taken = std::chrono::steady_clock::now() - start;
        std::printf("at least 0.7 s: %d\n", taken >= 700ms);
    });
    EXPECT_EQ(run.output, "kept\n"
                          "quick 11111 calls 1 second look 1\n"
                          "slow 11111 calls 1 second look 1\n"
                          "at least 0.7 s: 1\n");
    EXPECT_EQ(zeltest::readFile(dir.file("disk/slow.moved")), "x\n");
}

// A change of mode refused as the FAT driver refuses it, everything else answering; every call
// failing with an error of choice, and answering again; calls left unanswered until the disk
// answers again.
TEST_F(SlowDiskTest, RefusesModesFailsAndStopsAnsweringOnRequest) {
    const zeltest::ChildRun run = zeltest::runInChild([this] {
        zeltest::SlowDisk disk(folder, 0ms, true);
        const std::string kept = (folder / "kept.txt").string();
        const int file = ::open(kept.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        say("fchmod", ::fchmod(file, 0600));
        say("chmod", ::chmod(kept.c_str(), 0600));
        say("write", ::write(file, "more\n", 5) == 5 ? 0 : -1);
        say("fsync", ::fsync(file));
        disk.refuseModes(false);
        say("fchmod allowed", ::fchmod(file, 0600));
        ::close(file);
        struct stat status {};
        for (const int error : {EIO, ENOTCONN, 0}) {
            disk.failEveryCall(error);
            say("stat", ::stat(kept.c_str(), &status));
        }
        disk.stopAnswering();
        std::atomic<bool> answered{false};
        std::thread look([&] {
            struct stat seen {};
            say("stat once answering again", ::stat(kept.c_str(), &seen));
            answered = true;
        });
        std::this_thread::sleep_for(200ms);
        std::printf("answered while stopped: %d\n", answered.load());
        disk.answerAgain();
        look.join();
    });
    EXPECT_EQ(run.output, "fchmod: Function not implemented\n"
                          "chmod: Function not implemented\n"
                          "write: ok\n"
                          "fsync: ok\n"
                          "fchmod allowed: ok\n"
                          "stat: Input/output error\n"
                          "stat: Transport endpoint is not connected\n"
                          "stat: ok\n"
                          "answered while stopped: 0\n"
                          "stat once answering again: ok\n");
    EXPECT_EQ(zeltest::readFile(dir.file("disk/kept.txt")), "kept\nmore\n");
}

// The calls of one thread on the paths that hold a text are counted, from the watch on: a look at
// the file from that thread counts, one from another thread or at another file does not.
TEST_F(SlowDiskTest, CountsTheCallsOfTheThreadWatchedOnThePathsWatched) {
    const zeltest::ChildRun run = zeltest::runInChild([this] {
        zeltest::SlowDisk disk(folder);
        const std::string kept = (folder / "kept.txt").string();
        struct stat status {};
        ::stat(kept.c_str(), &status);
        disk.watchCalls(::gettid(), "kept.");
        std::thread([&] { ::stat(kept.c_str(), &status); }).join();
        ::stat(folder.c_str(), &status);
        std::printf("others %d", static_cast<int>(disk.watchedCalls()));
        ::stat(kept.c_str(), &status);
        std::printf(", its own %d\n", disk.watchedCalls() > 0);
    });
    EXPECT_EQ(run.output, "others 0, its own 1\n");
}

// A stick pulled mid-play: every call below its folder that reaches the driver fails with
// ENOTCONN (what the kernel still keeps of a file looked at within the second, a stat answers);
// plugged in again,
// it holds what was written before the pull, on another device. What it holds afterwards is
// the test's to read. Only the FAT driver refuses a change of mode.
TEST(FatStick, PulledItFailsEveryCallPluggedInAgainItHoldsItsFilesOnAnotherDevice) {
    struct Case {
        zeltest::StickFormat format;
        const char* name;
        const char* fchmod;
    };
    const Case cases[] = {
        {zeltest::StickFormat::Fat, "FAT32", "fchmod: Function not implemented\n"},
        {zeltest::StickFormat::Exfat, "exFAT", "fchmod: ok\n"},
    };
    std::string why;
    for (const Case& c : cases) {
        if (!zeltest::sticksAllowed(c.format, why)) {
            GTEST_SKIP() << why;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::TempDir dir;
        dir.write("stick/kept/kept.txt", "kept\n");
        const fs::path folder = dir.path() / "stick";
        const std::string note = (folder / "note.txt").string();
        const zeltest::ChildRun run = zeltest::runInChild([&] {
            zeltest::FatStick stick(folder, c.format);
            const int file = ::open(note.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            say("write", ::write(file, "before the pull\n", 16) == 16 ? 0 : -1);
            say("fchmod", ::fchmod(file, 0600));
            ::close(file);
            struct stat before {};
            ::stat(note.c_str(), &before);
            stick.pull();
            say("open pulled", ::open(note.c_str(), O_RDONLY | O_CLOEXEC));
            say("create pulled", ::open((folder / "new.txt").c_str(), O_CREAT | O_WRONLY, 0644));
            stick.plugIn();
            struct stat status {};
            ::stat(note.c_str(), &status);
            std::printf("another device: %d\n", status.st_dev != before.st_dev);
            std::printf("%s", zeltest::readFile(note).c_str());
            std::printf("%s", zeltest::readFile((folder / "kept/kept.txt").string()).c_str());
            std::ofstream(folder / "after.txt") << "after the plug\n";
            stick.keepWhatItHolds();
        });
        EXPECT_EQ(run.output, std::string("write: ok\n") + c.fchmod +
                                  "open pulled: Transport endpoint is not connected\n"
                                  "create pulled: Transport endpoint is not connected\n"
                                  "another device: 1\n"
                                  "before the pull\n"
                                  "kept\n");
        EXPECT_EQ(zeltest::readFile(note), "before the pull\n");
        EXPECT_EQ(zeltest::readFile(dir.file("stick/after.txt")), "after the plug\n");
    }
}

} // namespace
