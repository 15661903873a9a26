// One frame of every world of the registry in its running state, so that the busiest world is
// known and each can be held to its frame budget. Each world runs in the real game, headless, as
// the scripted runs of the tests run it (zeltest::ScriptedRun: its own temporary tree, a child
// process, the clock moved 5 ms a frame), flown by the tests' autopilot where it has a row for
// the world. From the first frame the world is running (state 2), a minute of game time is
// measured, frame by frame, in CPU time of the main thread: the update (from the last present to
// the next frame's clear: events, the world's update and the physics) and the draw (from the
// clear to the present). The draws go through the tests' recording device, which keeps every
// draw with its vertices; the time spent in it is the harness's, not the game's: it is measured
// apart (wall time inside its draws) and taken off the draw. The sound
// engine plays on SDL's disk audio driver writing to /dev/null, so the game's sounds are decoded
// and played as with a sound card (on the dummy driver, which sends the mix nowhere, the engine
// decodes none).
//
// Only the world's running frames count: a world whose run ends within the minute (its craft
// crashed, say) and that goes back to the hub is entered again, and the frames that leave and
// enter it are left out. The minute is played twice and each frame counts with the cheaper of
// its two times (see WorldFrame). Each world is one benchmark with one iteration whose time is
// the median frame; the counters give the median and the worst frame, the medians of the update
// and the draw, the recording device's median, the worst frame's halves and its place, the worst
// single time of either run, how many entries the minute took, and the sound engine's plays that
// found their sound not decoded yet and waited, the sounds a play of which was skipped (each
// named once on the console), and whether a sound was decoded on the main thread (the tests'
// probe over the engine counts them).
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/ScriptedRun.h"
#include "support/SoundProbe.h"
#include "support/SwingRecord.h"
#include "worlds/WorldNames.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// 5 ms a frame: a minute of game time.
constexpr int kMeasuredFrames = 12000;
// Frames a world may take from the hub's door to its running state.
constexpr int kEntryFrames = 3000;

double threadCpuMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The processor's time-stamp counter: a frame may draw hundreds of times, and the thread's CPU
// clock takes microseconds to read here (the monotonic clock tens of nanoseconds), which would
// weigh on the very draws it times.
std::uint64_t ticks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// The run's headless recording device, timing each frame's two halves while measuring is set,
// and, in ticks, the time its draws spend recording (copying the draw and its vertices): wall
// time, which is CPU time but for the rare draw the machine interrupts. Its other records (a
// state change, a transform) are a few stores each, left in the game's draw.
class TimedDevice : public zeltest::FrameCountingVideoDevice {
public:
    TimedDevice() : startTicks_(ticks()), start_(std::chrono::steady_clock::now()) {}

    platform::VideoResult clear(std::uint32_t argb, float depth) override {
        drawStart_ = threadCpuMicroseconds();
        recording_ = 0;
        return FrameCountingVideoDevice::clear(argb, depth);
    }
    platform::VideoResult present() override {
        const double end = threadCpuMicroseconds();
        if (measuring) {
            updates.push_back(drawStart_ - updateStart_);
            draws.push_back(end - drawStart_);
            recordingTicks.push_back(recording_);
        }
        const platform::VideoResult result = FrameCountingVideoDevice::present();
        // The harness's own work after the frame (its script, forgetting the recorded draws)
        // is not the game's.
        updateStart_ = threadCpuMicroseconds();
        return result;
    }
    platform::VideoResult draw(platform::Primitive primitive, int primitiveCount,
                               const platform::Vertex* vertices, int vertexCount,
                               platform::TextureId texture) override {
        const std::uint64_t start = ticks();
        const platform::VideoResult result = FrameCountingVideoDevice::draw(
            primitive, primitiveCount, vertices, vertexCount, texture);
        recording_ += ticks() - start;
        return result;
    }
    // Microseconds a tick, from the ticks and the time since the device was made.
    double microsecondsPerTick() const {
        const std::chrono::duration<double, std::micro> elapsed =
            std::chrono::steady_clock::now() - start_;
        const std::uint64_t counted = ticks() - startTicks_;
        return counted == 0 ? 0.0 : elapsed.count() / static_cast<double>(counted);
    }

    bool measuring = false;
    std::vector<double> updates;
    std::vector<double> draws; // the whole draw, the recording device's part in it included
    std::vector<std::uint64_t> recordingTicks;

private:
    std::uint64_t startTicks_;
    std::chrono::steady_clock::time_point start_;
    double drawStart_ = 0.0;
    double updateStart_ = 0.0;
    std::uint64_t recording_ = 0;
};

// What the sound engine did during the run.
struct SoundCounts {
    bool opened = false; // the mixer's engine played (the disk driver opened)
    int waited = 0;      // plays that found their sound not decoded yet
    int skipped = 0;     // sounds a play of which was skipped as too late
    int elsewhere = 0;   // 1 when a sound was decoded on the main thread
};

SoundCounts soundCounts(const zeltest::UseProbedSound& sound) {
    SoundCounts counts;
    if (sound.engine != nullptr) {
        counts.opened = true;
        counts.waited = sound.engine->waited;
        counts.elsewhere = sound.decoder->decodedOn(std::this_thread::get_id()) ? 1 : 0;
    }
    return counts;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

using SetUp = std::function<void(zeltest::ScriptedRun& run)>;

// The frames of one run: a minute of the world's own frames, each its update, its draw and the
// recording device's part of the draw.
struct Minute {
    std::vector<double> updates;
    std::vector<double> draws;
    std::vector<double> devices;
    int entries = 0;
    SoundCounts sound;
    std::string tail; // the run's last console lines, for a run that measured too little
};

Minute measure(int world, const SetUp& setUp) {
    const zeltest::UseProbedSound probed;
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Autopilot);
    run.drawHeadless = true;
    if (setUp) {
        setUp(run);
    }
    std::shared_ptr<TimedDevice> timed;
    run.deviceFactory = [&timed](const zeltest::FrameCount& counting) {
        timed = std::make_shared<TimedDevice>();
        timed->keepTexturePixels = false;
        static_cast<zeltest::FrameCount&>(*timed) = counting;
        return timed;
    };
    if (world != 0) {
        run.enterWorld(1, world);
    }
    bool started = false;
    int entries = 1;
    SoundCounts sound;
    run.everyFrame = [&](Zelvane& game, int) {
        sound = soundCounts(probed);
        if (timed == nullptr) {
            return;
        }
        const bool here = game.currentWorld == world && game.worldLive;
        // Only the world's running frames count: the frame that leaves it (its tear-down and
        // the hub's entry) is not one of them, and a world that ends its run (a crash, say) and
        // goes back to the hub is entered again.
        if (timed->measuring && !here && !timed->updates.empty()) {
            timed->updates.pop_back();
            timed->draws.pop_back();
            timed->recordingTicks.pop_back();
        }
        started = started || (here && game.worldState == 2);
        timed->measuring = started && here;
        if (started && world != 0 && game.currentWorld == 0 && game.worldLive &&
            game.worldState == 2) {
            game.restartWorld = false;
            game.nextWorld = world;
            game.worldState = 4;
            ++entries;
        }
    };
    run.endWhen = [&](Zelvane&) {
        return timed != nullptr && static_cast<int>(timed->updates.size()) >= kMeasuredFrames;
    };
    run.afterRun = [&] {
        std::ostringstream text;
        text.precision(9);
        text << entries << " " << sound.opened << " " << sound.waited << " " << sound.skipped << " "
             << sound.elsewhere << "\n";
        if (timed != nullptr) {
            const double perTick = timed->microsecondsPerTick();
            for (std::size_t i = 0; i < timed->updates.size(); ++i) {
                text << timed->updates[i] << " " << timed->draws[i] << " "
                     << static_cast<double>(timed->recordingTicks[i]) * perTick << "\n";
            }
        }
        run.keep("frames", text.str());
    };
    const zeltest::RunOutcome outcome = run.play(kEntryFrames + 2 * kMeasuredFrames);

    Minute minute;
    std::istringstream in(run.kept("frames"));
    in >> minute.entries >> minute.sound.opened >> minute.sound.waited >> minute.sound.skipped >>
        minute.sound.elsewhere;
    for (double update = 0.0, draw = 0.0, device = 0.0; in >> update >> draw >> device;) {
        minute.updates.push_back(update);
        // The game's draw: the recording device's part is the harness's.
        minute.draws.push_back(std::max(0.0, draw - device));
        minute.devices.push_back(device);
    }
    minute.sound.skipped = zeltest::countOf(outcome.console, "the play is skipped");
    minute.tail = outcome.tail(10);
    return minute;
}

// The world's minute is played twice (the run is the same frame by frame: a fixed clock, a
// fixed calendar, seeded generators) and each frame counts with the cheaper of its two times,
// so that a moment the shared machine took from the run does not pass for the world's own
// cost; a frame that is costly every time stays so.
void WorldFrame(benchmark::State& state, int world, const SetUp& setUp) {
    for (auto _ : state) {
        const Minute first = measure(world, setUp);
        const Minute second = measure(world, setUp);
        const std::size_t count = std::min(first.updates.size(), second.updates.size());
        if (count < static_cast<std::size_t>(kMeasuredFrames)) {
            state.SkipWithError(("the world did not run a minute: " + std::to_string(count) +
                                 " frames measured\n" + first.tail)
                                    .c_str());
            return;
        }
        if (!first.sound.opened || !second.sound.opened) {
            state.SkipWithError(
                ("the sound engine did not open on the disk audio driver\n" + first.tail).c_str());
            return;
        }
        std::vector<double> updates;
        std::vector<double> draws;
        std::vector<double> devices;
        std::vector<double> frames;
        double worstOnce = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(kMeasuredFrames); ++i) {
            const double a = first.updates[i] + first.draws[i];
            const double b = second.updates[i] + second.draws[i];
            const Minute& cheaper = a <= b ? first : second;
            updates.push_back(cheaper.updates[i]);
            draws.push_back(cheaper.draws[i]);
            devices.push_back(cheaper.devices[i]);
            frames.push_back(std::min(a, b));
            worstOnce = std::max({worstOnce, a, b});
        }
        const double middle = median(frames);
        state.SetIterationTime(middle / 1e6);
        const auto worst = std::max_element(frames.begin(), frames.end());
        const auto at = static_cast<std::size_t>(worst - frames.begin());
        state.counters["median_us"] = middle;
        state.counters["worst_us"] = *worst;
        state.counters["update_us"] = median(updates);
        state.counters["draw_us"] = median(draws);
        state.counters["device_us"] = median(devices);
        // The worst frame's halves and its place among the measured frames; the worst single
        // time either run took for a frame.
        state.counters["worst_update_us"] = updates[at];
        state.counters["worst_draw_us"] = draws[at];
        state.counters["worst_at"] = static_cast<double>(at);
        state.counters["worst_once_us"] = worstOnce;
        state.counters["worst_device_us"] = devices[at];
        state.counters["entries"] = first.entries;
        // The sound engine, over both runs (the start-up's and the hub's sounds included).
        state.counters["waited"] = first.sound.waited + second.sound.waited;
        state.counters["skipped"] = first.sound.skipped + second.sound.skipped;
        state.counters["elsewhere"] = first.sound.elsewhere + second.sound.elsewhere;
    }
}

void add(const std::string& name, int world, const SetUp& setUp = {}) {
    benchmark::RegisterBenchmark(("WorldFrame/" + name).c_str(), WorldFrame, world, setUp)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

// Every filed world as a first entry finds it (indices 0 to 27 and 29; 28 holds none), and the
// largest craft the worlds fly: Swingline's Bona Fide, 44 masses, its level stored.
const bool registered = [] {
    // The game's sounds are decoded and played as with a sound card, on SDL's driver that writes
    // the mix to a file (nowhere), a mixing buffer (23 ms) at a time as in real time.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::setenv("SDL_DISKAUDIODELAY", "23", 1);
    for (int world = 0; world < 64; ++world) {
        const std::string name = worldRegistryName(world);
        if (name.empty() || name == "LimboBox") {
            continue;
        }
        add(std::to_string(world) + ":" + name, world);
    }
    add("12:swing2/BonaFide", swing2::kWorld, [](zeltest::ScriptedRun& run) {
        zeltest::shipSwingDefault(run);
        run.writeCodedData("persistence/swing2.zvp",
                           zeltest::swingRecord(run.profile.userName, 5, {}));
    });
    return true;
}();

} // namespace

BENCHMARK_MAIN();
