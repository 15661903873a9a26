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
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SlowDisk.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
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

} // namespace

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
