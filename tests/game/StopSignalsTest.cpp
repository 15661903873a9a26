// The stop signals' two modes, each in a child process of its own: before the frame loop a stop
// ends the process at once with status 0, removing the start's write probe; once the loop runs it
// asks the loop to stop and ends a console prompt that waits for a key, as the end of the input.
#include "game/StopSignals.h"

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

TEST(StopSignals, BeforeTheLoopAStopEndsWithStatusZeroAndTakesTheProbeAlong) {
    for (const int signal : kStopSignals) {
        SCOPED_TRACE(signal);
        zeltest::TempDir dir;
        const std::string probe = dir.write(".zelvane-write-check-7", "records\n");
        const std::string other = dir.write("kept.txt", "kept\n");
        const zeltest::ChildRun run = zeltest::runInChild([&] {
            installStopSignals();
            removeOnStop(other);
            removeNothingOnStop();
            removeOnStop(probe);
            ::kill(::getpid(), signal);
            std::puts("not stopped");
        });
        EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_FALSE(std::filesystem::exists(probe));
        EXPECT_TRUE(std::filesystem::exists(other));
    }
}

// The prompt reads a console nobody types into (a pipe whose writing end stays open); the
// signal comes from another thread, as from outside. A prompt that went on waiting would be
// ended by the alarm.
TEST(StopSignals, OnceTheLoopRunsAStopEndsAWaitingPromptAsTheEndOfTheInput) {
    for (const int signal : kStopSignals) {
        SCOPED_TRACE(signal);
        const zeltest::ChildRun run = zeltest::runInChild([signal] {
            int console[2];
            if (::pipe(console) != 0 || ::dup2(console[0], STDIN_FILENO) < 0) {
                ::_exit(99);
            }
            std::clearerr(stdin);
            ::alarm(10);
            installStopSignals();
            stopSignalsStopTheLoop();
            std::thread([signal] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ::kill(::getpid(), signal);
            }).detach();
            const int key = std::getchar();
            std::printf("key %d, stop asked %d\n", key, stopSignalled() ? 1 : 0);
            // A prompt reached after the signal ends at once too.
            char next = 0;
            std::printf("next read %d\n", static_cast<int>(::read(STDIN_FILENO, &next, 1)));
            std::fflush(stdout);
            ::_exit(3);
        });
        EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.output, "key -1, stop asked 1\nnext read 0\n");
    }
}

// The signals a program started from the process ignores, as its /proc/self/status gives them
// (SigIgn, a hexadecimal mask: signal N is bit N - 1).
unsigned long long ignoredInStarted(bool spawned) {
    const char* command = "grep '^SigIgn:' /proc/self/status";
    std::string line;
    if (spawned) {
        // popen starts the shell without a fork handler running (posix_spawn).
        FILE* started = ::popen(command, "r");
        char text[128] = {};
        if (started != nullptr && std::fgets(text, sizeof text, started) != nullptr) {
            line = text;
        }
        if (started != nullptr) {
            ::pclose(started);
        }
    } else {
        int ends[2];
        if (::pipe(ends) != 0) {
            return ~0ULL;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        char text[128] = {};
        const ssize_t n = ::read(ends[0], text, sizeof text - 1);
        ::close(ends[0]);
        ::waitpid(child, nullptr, 0);
        line = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
    }
    if (line.rfind("SigIgn:", 0) != 0) {
        return ~0ULL;
    }
    return std::stoull(line.substr(7), nullptr, 16);
}

// The console's reader gone ends no run: a write to it fails with EPIPE and the process goes on.
// A program started from the game's process (by a library, or a module's popen) has SIGPIPE at
// its default all the same, so a filter it writes to ends when its reader goes: an ignored
// SIGPIPE would be inherited through exec.
TEST(StopSignals, ABrokenConsoleEndsNoRunAndAProgramStartedGetsSigpipesDefault) {
    const zeltest::ChildRun run = zeltest::runInChild([] {
        installStopSignals();
        int ends[2];
        if (::pipe(ends) != 0) {
            ::_exit(99);
        }
        ::close(ends[0]);
        const ssize_t written = ::write(ends[1], "x", 1);
        std::printf("write %zd %s\n", written, errno == EPIPE ? "EPIPE" : "other");
        const unsigned long long pipeBit = 1ULL << (SIGPIPE - 1);
        std::printf("spawned ignores SIGPIPE %d\n", (ignoredInStarted(true) & pipeBit) != 0);
        std::printf("forked ignores SIGPIPE %d\n", (ignoredInStarted(false) & pipeBit) != 0);
        std::fflush(stdout);
        restoreStopSignals();
    });
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "write -1 EPIPE\nspawned ignores SIGPIPE 0\nforked ignores SIGPIPE 0\n");
}

} // namespace
