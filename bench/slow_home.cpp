// The frame loop over a data folder on a slow drive: the real game, headless, as the scripted runs
// of the tests run it (zeltest::ScriptedRun), its data folder served through the tests' FUSE
// folder that answers every call late (tests/support/SlowDisk.h), as a slow stick or a network
// home far away does, from the start on. The hub is entered again and again, each entry once the
// one before has counted its play and its records have been written: the entry reads what it
// needs from the drive (a look at the folder, the hub's file) and the hub's leaving writes its
// file and the research log's lines.
//
// A frame is paced at 5 ms of the computer's time (the harness's clock moves 5 ms a frame), so
// that the drive's answers come in the frames' time; the gap between a frame and the next is
// what a student sees as a window standing still. Each delay is one benchmark with one
// iteration whose time is the longest gap after the first frame; the counters give it, the time
// from the start to the first frame, the calls the start made to the drive before it, the
// entries made and the plays the hub's file counts, and the gaps over 0.25 s.
//
// SlowStartNotice runs the built program, as a player starts it, on a data folder whose drive
// answers every call in 2 s: the time from its start to the console's line that the data folder
// is slow to answer (the window that says so opens with it), and, the delay then taken away, the
// time from there to the hub.
#include "game/Zelvane.h"
#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "support/ScriptedRun.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kEntries = 8;
constexpr std::chrono::milliseconds kFrame{5};
// The frames of the hub between an entry that has counted and the next.
constexpr int kFramesBetween = 40;
constexpr double kLongGap = 0.25; // seconds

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
        int counted = 1;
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
            const int plays = game.mileStone.getLocNPlay();
            if (game.currentWorld == 0 && game.worldLive && game.worldState != 4 &&
                plays > counted) {
                counted = plays;
                since = 0;
            }
            if (game.currentWorld == 0 && game.worldLive && game.worldState != 4 &&
                plays == counted && entries < kEntries && ++since > kFramesBetween &&
                !game.keyManager.records().anyWaiting()) {
                game.restartWorld = false;
                game.nextWorld = 0;
                game.worldState = 4;
                ++entries;
            }
            std::ostringstream text;
            text << firstFrame << " " << worst << " " << longGaps << " " << startCalls << " "
                 << entries << " " << plays;
            run.keep("frames", text.str());
            std::this_thread::sleep_for(kFrame);
            last = Clock::now();
        };
        run.endWhen = [&](Zelvane& game) {
            return entries == kEntries && game.mileStone.getLocNPlay() == kEntries + 1 &&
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
        int plays = 0;
        in >> measuredFirst >> measuredWorst >> measuredLong >> calls >> made >> plays;
        if (!outcome.endedWith(0) || plays != kEntries + 1) {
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
