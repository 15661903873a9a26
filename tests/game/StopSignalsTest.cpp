// The stop signals' two modes, each in a child process of its own: before the frame loop a stop
// ends the process at once with status 0, removing the start's write probe; once the loop runs it
// asks the loop to stop and ends a console prompt that waits for a key, as the end of the input.
#include "game/StopSignals.h"

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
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

} // namespace
