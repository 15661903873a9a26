// A stop signal (SIGTERM) ends the scripted game as closing the window does, whenever it comes:
// while the game loads, in the hub ("menu"), in the landing mission ("freeFallS11") and while
// that world loads its resources. The run ends with status 0 and the shut-down lines; once the
// research log is open its last entry is the exit entry. How long the game took from the signal
// to its end is printed (the aim is half a second), not asserted: the bound that is asserted only
// catches a hang.
#include "framework/windows/WinEnvironment.h"
#include "game/Zelvane.h"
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
// shows; the thread watches closely (a load lasts tens of milliseconds at least) and is left to
// end with the process. A moment missed for 10 s is signalled all the same, so that the run
// ends and the test says what was missed.
void signalWhen(std::function<bool()> condition) {
    std::thread([condition = std::move(condition)] {
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (Clock::now() > giveUp) {
                momentMissed = true;
                break;
            }
            std::this_thread::yield();
        }
        sendStopSignal();
    }).detach();
}

struct Moment {
    const char* name;
    std::function<void(zeltest::ScriptedRun& run)> arrange;
    bool logOpen;  // the research log is open when the signal comes
    int lastWorld; // the world current at the end
};

TEST(StopSignalE2E, EndsTheRunWithItsRecordsWhileLoadingInTheMenuAndInFreeFallS11) {
    const Moment moments[] = {
        {"while the game loads",
         [](zeltest::ScriptedRun& run) {
             // The test's own headless device, made as the window opens: its thread signals
             // once the loader thread runs, long before the group "common" is loaded.
             run.deviceFactory = [](const zeltest::FrameCount& counting) {
                 auto device = std::make_shared<zeltest::FrameCountingVideoDevice>();
                 static_cast<zeltest::FrameCount&>(*device) = counting;
                 signalWhen([] { return Tarn::winEnv().isInitialLoadRunning(); });
                 return device;
             };
         },
         false, -1},
        {"in the menu",
         [](zeltest::ScriptedRun& run) { run.at(20, [](Zelvane&) { sendStopSignal(); }); }, true,
         0},
        {"in freeFallS11",
         [](zeltest::ScriptedRun& run) {
             run.enterWorld(1, kLanding);
             run.at(60, [](Zelvane&) { sendStopSignal(); });
         },
         true, kLanding},
        {"while freeFallS11 loads its resources",
         [](zeltest::ScriptedRun& run) {
             run.at(1, [](Zelvane& game) {
                 game.restartWorld = false;
                 game.nextWorld = kLanding;
                 game.worldState = 4;
                 signalWhen([] { return Tarn::winEnv().isLoadingResources(); });
             });
         },
         true, kLanding},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        zeltest::ScriptedRun run;
        moment.arrange(run);
        run.afterRun = [&run] {
            const auto took = Clock::now() - Clock::time_point(Clock::duration(signalledAt));
            run.keep("took", std::to_string(std::chrono::duration<double>(took).count() * 1000.0));
            run.keep("missed", momentMissed ? "missed" : "");
        };
        const auto started = Clock::now();
        const zeltest::RunOutcome outcome = run.play(3000);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(60)) << "the run hung";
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

// A second signal, which a stopping game gets when it does not end quickly enough, ends the
// process at once, as the signal's own action does.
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
