// The frame loop over a data folder on a slow drive: the real game, headless, as the scripted runs
// of the tests run it (zeltest::ScriptedRun), its data folder served through the tests' FUSE
// folder that answers every call late (tests/support/SlowDisk.h), as a slow stick or a network
// home far away does, from the start on. Four worlds are entered for the first time in the run,
// each left for the hub, each entry once the one before has counted its play and its records have
// been written: the entry reads what it needs from the drive (a look at the folder, the world's
// milestone file and its parse file, the student's own or the default) and the leaving writes
// the world's file and the research log's lines.
//
// A frame is paced at 5 ms of the computer's time (the harness's clock moves 5 ms a frame), so
// that the drive's answers come in the frames' time; the gap between a frame and the next is
// what a student sees as a window standing still. Each delay is one benchmark with one
// iteration whose time is the longest gap after the first frame; the counters give it, the time
// from the start to the first frame, the calls the start made to the drive before it, the
// entries made and the plays the milestone files count, and the gaps over 0.25 s.
//
// SlowStartNotice runs the built program, as a player starts it, on a data folder whose drive
// answers every call in 2 s: the time from its start to the console's line that the data folder
// is slow to answer (the window that says so opens with it), and, the delay then taken away, the
// time from there to the hub.
#include "game/StartReads.h"
#include "game/Zelvane.h"
#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "support/ScriptedRun.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"
#include "worlds/wDrop.h"
#include "worlds/wFFallS11.h"
#include "worlds/wLift.h"
#include "worlds/wSpiro.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The worlds entered, in order (0 the hub), and the milestone files they keep.
constexpr int kRoute[] = {drop::kWorld, 0, lift::kWorld, 0, landing::kWorld, 0, spiro::kWorld, 0};
constexpr const char* kFiles[] = {kHubFile, drop::kMilestoneFile, lift::kMilestoneFile,
                                  landing::kMilestoneFile, spiro::kMilestoneFile};
constexpr int kEntries = static_cast<int>(std::size(kRoute));
// The plays the milestone files count at the end: the hub's start and its entries, and one for
// each world entered.
constexpr int kPlays = 1 + kEntries;
constexpr std::chrono::milliseconds kFrame{5};
// The frames of a world between an entry that has counted and the next.
constexpr int kFramesBetween = 40;
constexpr double kLongGap = 0.25; // seconds

// The plays the file of the route's entry counts once the entries before it and it have
// counted: the hub's grow by one at each of its entries.
int playsAt(int entry) {
    if (kRoute[entry] != 0) {
        return 1;
    }
    int plays = 1;
    for (int i = 0; i <= entry; ++i) {
        plays += kRoute[i] == 0 ? 1 : 0;
    }
    return plays;
}

void SlowHomeFrames(benchmark::State& state, int delayMs) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        zeltest::ScriptedRun run;
        const std::filesystem::path data = run.dataFolder();
        std::unique_ptr<zeltest::SlowDisk> disk;
        using Clock = std::chrono::steady_clock;
        Clock::time_point started;
        run.beforeRun = [&] {
            disk = std::make_unique<zeltest::SlowDisk>(data, std::chrono::milliseconds(delayMs));
            started = Clock::now();
        };
        Clock::time_point last;
        double firstFrame = 0.0;
        double worst = 0.0;
        int longGaps = 0;
        std::uint64_t startCalls = 0;
        int entries = 0;
        int since = 0;
        run.everyFrame = [&](Zelvane& game, int frame) {
            const Clock::time_point now = Clock::now();
            if (frame == 1) {
                firstFrame = std::chrono::duration<double>(now - started).count();
                startCalls = disk->calls();
            } else {
                const double gap = std::chrono::duration<double>(now - last).count();
                worst = std::max(worst, gap);
                longGaps += gap > kLongGap ? 1 : 0;
            }
            // The world the last entry asked for (the hub, at the start), entered and counted.
            const int world = entries == 0 ? 0 : kRoute[entries - 1];
            const int plays = entries == 0 ? 1 : playsAt(entries - 1);
            const bool counted = game.currentWorld == world && game.worldLive &&
                                 game.worldState != 4 && game.mileStone.getLocNPlay() == plays;
            since = counted ? since + 1 : 0;
            if (counted && entries < kEntries && since > kFramesBetween &&
                !game.keyManager.records().anyWaiting()) {
                game.restartWorld = false;
                game.nextWorld = kRoute[entries];
                game.worldState = 4;
                ++entries;
                since = 0;
            }
            std::ostringstream text;
            text << firstFrame << " " << worst << " " << longGaps << " " << startCalls << " "
                 << entries;
            run.keep("frames", text.str());
            std::this_thread::sleep_for(kFrame);
            last = Clock::now();
        };
        run.endWhen = [&](Zelvane& game) {
            return entries == kEntries && game.currentWorld == kRoute[kEntries - 1] &&
                   game.mileStone.getLocNPlay() == playsAt(kEntries - 1) &&
                   !game.keyManager.records().anyWaiting();
        };
        run.afterRun = [&] { disk.reset(); };
        const zeltest::RunOutcome outcome = run.play(40000);
        std::istringstream in(run.kept("frames"));
        double measuredFirst = 0.0;
        double measuredWorst = 0.0;
        int measuredLong = 0;
        double calls = 0.0;
        int made = 0;
        in >> measuredFirst >> measuredWorst >> measuredLong >> calls >> made;
        // What the milestone files the run entered count, as the drive holds them.
        int plays = 0;
        for (const char* file : kFiles) {
            plays += std::atoi(run.persistence(file).value("locNPlay").c_str());
        }
        if (!outcome.endedWith(0) || plays != kPlays) {
            state.SkipWithError(
                ("the run did not count every entry:\n" + outcome.tail(20)).c_str());
            return;
        }
        state.SetIterationTime(measuredWorst);
        state.counters["worst_gap_s"] = measuredWorst;
        state.counters["gaps_over_0.25s"] = measuredLong;
        state.counters["first_frame_s"] = measuredFirst;
        state.counters["start_calls"] = calls;
        state.counters["entries"] = made;
        state.counters["plays"] = plays;
    }
}

void SlowStartNotice(benchmark::State& state) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    constexpr auto kWithin = std::chrono::seconds(120);
    for (auto _ : state) {
        zeltest::GameRun tree;
        const std::filesystem::path program = zeltest::placeProgram(tree.programFolder());
        zeltest::TempDir home;
        const zeltest::ChildRun child = zeltest::runInChild([&] {
            using Clock = std::chrono::steady_clock;
            zeltest::SlowDisk disk(tree.dataFolder(), std::chrono::seconds(2));
            const Clock::time_point started = Clock::now();
            zeltest::ProgramRun run(home.path(), home.path(), false, "", program);
            const bool said = run.waitFor(" is slow to answer.", kWithin);
            const Clock::time_point saidAt = Clock::now();
            disk.setDelay(std::chrono::milliseconds(0));
            const bool playing = said && run.waitFor("===> Gamepad type", kWithin);
            const Clock::time_point playingAt = Clock::now();
            run.stop(SIGTERM);
            std::printf("%d %f %f\n", said && playing ? 1 : 0,
                        std::chrono::duration<double>(saidAt - started).count(),
                        std::chrono::duration<double>(playingAt - saidAt).count());
        });
        std::istringstream in(child.output);
        int ran = 0;
        double saidAfter = 0.0;
        double hubAfter = 0.0;
        in >> ran >> saidAfter >> hubAfter;
        if (ran != 1) {
            state.SkipWithError(("the start did not say it waits:\n" + child.output).c_str());
            return;
        }
        state.SetIterationTime(saidAfter);
        state.counters["slow_said_s"] = saidAfter;
        state.counters["hub_after_s"] = hubAfter;
    }
}

} // namespace

BENCHMARK(SlowStartNotice)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SlowHomeFrames, 50ms, 50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SlowHomeFrames, 100ms, 100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SlowHomeFrames, 300ms, 300)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
