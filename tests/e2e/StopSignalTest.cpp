// A stop signal (SIGTERM) ends the scripted game as closing the window does, whenever it comes:
// while the game loads, in the hub ("menu"), in the landing mission ("freeFallS11") and while
// that world loads its resources; a console whose reader has gone does not end it. The run ends
// with status 0 and the shut-down lines; once the research log is open its last entry is the exit
// entry. How long the game took from the signal to its end is printed (the aim is half a second),
// not asserted: a run that hangs is ended by the harness's alarm.
#include "framework/windows/WinEnvironment.h"
#include "game/Zelvane.h"
#include "support/HeldLoads.h"
#include "support/ScriptedRun.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kLanding = 13;
// The last line the game object prints as it goes.
const char* const kShutdownLine = "Leaving SimpleItf destructor";

using Clock = std::chrono::steady_clock;

// When the signal went, in the child, and whether a watched moment was missed.
std::atomic<Clock::rep> signalledAt{0};
std::atomic<bool> momentMissed{false};

void sendStopSignal() {
    signalledAt = Clock::now().time_since_epoch().count();
    ::kill(::getpid(), SIGTERM);
}

// Sends the signal from a thread of its own once the condition holds, for the moments no frame
// shows, and then lets the held image loads go: the tests' loader holds them from the run's
// start, so the load the signal is meant for lasts until the signal has gone, however slowly
// the watching thread is run. The thread is left to end with the process. A moment missed for
// 60 s is signalled all the same, so that the run ends and the test says what was missed.
void signalWhen(zeltest::UseHeldLoads& loads, std::function<bool()> condition) {
    std::thread([&loads, condition = std::move(condition)] {
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (Clock::now() > giveUp) {
                momentMissed = true;
                break;
            }
            std::this_thread::yield();
        }
        sendStopSignal();
        loads.hold(false);
    }).detach();
}

struct Moment {
    const char* name;
    std::function<void(zeltest::ScriptedRun& run, zeltest::UseHeldLoads& loads)> arrange;
    bool logOpen;  // the research log is open when the signal comes
    int lastWorld; // the world current at the end
};

TEST(StopSignalE2E, EndsTheRunWithItsRecordsWhileLoadingInTheMenuAndInFreeFallS11) {
    const Moment moments[] = {
        {"while the game loads",
         [](zeltest::ScriptedRun& run, zeltest::UseHeldLoads& loads) {
             // The test's own headless device, made as the window opens: its thread signals
             // once the loader thread runs, while the group "common" is held loading.
             loads.hold(true);
             run.deviceFactory = [&loads](const zeltest::FrameCount& counting) {
                 auto device = std::make_shared<zeltest::FrameCountingVideoDevice>();
                 static_cast<zeltest::FrameCount&>(*device) = counting;
                 signalWhen(loads, [] { return Tarn::winEnv().isInitialLoadRunning(); });
                 return device;
             };
         },
         false, -1},
        {"in the menu",
         [](zeltest::ScriptedRun& run, zeltest::UseHeldLoads&) {
             run.at(20, [](Zelvane&) { sendStopSignal(); });
         },
         true, 0},
        {"in freeFallS11",
         [](zeltest::ScriptedRun& run, zeltest::UseHeldLoads&) {
             run.enterWorld(1, kLanding);
             run.at(60, [](Zelvane&) { sendStopSignal(); });
         },
         true, kLanding},
        {"while freeFallS11 loads its resources",
         [](zeltest::ScriptedRun& run, zeltest::UseHeldLoads& loads) {
             run.at(1, [&loads](Zelvane& game) {
                 loads.hold(true);
                 game.restartWorld = false;
                 game.nextWorld = kLanding;
                 game.worldState = 4;
                 signalWhen(loads, [] { return Tarn::winEnv().isLoadingResources(); });
             });
         },
         true, kLanding},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        zeltest::UseHeldLoads loads;
        zeltest::ScriptedRun run;
        moment.arrange(run, loads);
        run.afterRun = [&run] {
            const auto took = Clock::now() - Clock::time_point(Clock::duration(signalledAt));
            run.keep("took", std::to_string(std::chrono::duration<double>(took).count() * 1000.0));
            run.keep("missed", momentMissed ? "missed" : "");
        };
        // A run that hangs is ended by the harness's alarm, and fails here.
        const zeltest::RunOutcome outcome = run.play(3000);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(run.kept("missed"), "") << "the signal did not come at its moment";
        std::cout << "[ stopped  ] " << moment.name << ": " << run.kept("took")
                  << " ms from the signal to the end of the game\n";
        EXPECT_NE(outcome.console.find(kShutdownLine), std::string::npos) << outcome.tail();

        const zeltest::ResearchLog log = run.researchLog();
        if (!moment.logOpen) {
            EXPECT_FALSE(outcome.loaded) << "the game was to be stopped before load complete";
            EXPECT_TRUE(log.entries.empty()) << "nothing was recorded before the log was open";
            continue;
        }
        EXPECT_EQ(outcome.lastWorld, moment.lastWorld);
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries.back().kind(), 'X') << log.entries.back().text;
        EXPECT_EQ(log.ofKind('X').size(), 1u);
    }
}

// The terminal closing (SIGHUP) is a stop signal too: it used to kill the game without the
// research log's exit entry.
TEST(StopSignalE2E, TheTerminalClosingInTheMenuEndsTheRunWithItsExitEntry) {
    zeltest::ScriptedRun run;
    run.at(20, [](Zelvane&) { ::kill(::getpid(), SIGHUP); });
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find(kShutdownLine), std::string::npos) << outcome.tail();
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().kind(), 'X') << log.entries.back().text;
}

// A console that can no longer be written (the game's output piped into a reader that has
// ended, as `zelvane | head` leaves it) is no reason to end: the run plays on, and a stop signal
// later ends it with the research log's exit entry. Every console line meets the closed pipe.
TEST(StopSignalE2E, AConsoleWhoseReaderHasEndedLeavesTheRunGoingWithItsExitEntry) {
    zeltest::ScriptedRun run;
    run.beforeRun = [&run] {
        int ends[2];
        if (::pipe(ends) != 0 || ::close(ends[0]) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) {
            run.failInRun("no pipe for the console");
        }
    };
    run.at(60, [](Zelvane&) { ::kill(::getpid(), SIGTERM); });
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_GE(outcome.frames, 60);
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().kind(), 'X') << log.entries.back().text;
}

// A second signal, which a stopping game gets when it does not end quickly enough, ends the
// process by the signal, as the signal's own action does, once the records are written or kept
// for recovery: the shut-down steps after them are not run.
TEST(StopSignalE2E, ASecondSignalInTheMenuEndsTheProcessAtOnce) {
    zeltest::ScriptedRun run;
    run.at(20, [](Zelvane&) {
        ::kill(::getpid(), SIGTERM);
        ::kill(::getpid(), SIGTERM);
    });
    const zeltest::RunOutcome outcome = run.play(3000);
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_EQ(outcome.console.find(kShutdownLine), std::string::npos) << outcome.tail();
}

} // namespace
