// Start-up and world entry of the real game, headless, as a player meets them.
//
// StartUp times the program entry (zelvaneMain) to load complete, the hub's first live frame:
// the loader thread's manifest and group "common", load complete and the hub's entry and first
// frame. It runs with the sound engine on SDL's dummy audio driver (sound) and with no audio
// device at all (silent). Every start is a fresh process (a fork of this one, so without the
// program's own start by the system), in a tree of its own laid out as the build ships it, with
// the page cache warm after a first start that is not timed.
//
// EnterWorld/<index> times the frame in which a world is entered from the hub: the hub's
// Destroy, the world's Init (its resource group loaded, with the veil frames the window shows
// meanwhile) and the world's first frame. One process per world starts the game, then enters
// the world from the hub and leaves it again (its group unloaded) a few times.
//
// Each timing is the wall time the game took; the counters give the CPU time of the whole
// process over it (every thread, the audio driver's mixing included) and, over the iterations,
// the median and the worst. The summary gives the medians of the starts and their ratio, sound
// over silent.

#include "framework/Environment.h"
#include "game/DataFolder.h"
#include "game/Entry.h"
#include "game/Zelvane.h"
#include "platform/Clock.h"
#include "platform/NullVideoDevice.h"
#include "platform/Video.h"
#include "worlds/WorldNames.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A start or an entry that takes longer than this is stuck.
constexpr int kStuckMilliseconds = 120000;
// Starts timed per variant, and entries per world.
constexpr int kStarts = 10;
constexpr int kEntries = 7;
// Frames shown in the hub before each entry and in the world before leaving it.
constexpr int kSettleFrames = 3;
// The worlds that load a resource group of their own when entered.
const std::vector<int> kWorldsWithGroups = {2,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                            18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29};

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double cpuSeconds(clockid_t which) {
    timespec now{};
    clock_gettime(which, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// The game's tree in a temporary folder: the program folder with its label, the build's
// resources, parse defaults and pilot module (linked), the data folder laid out as shipped with
// a profile, and an empty root of removable volumes. Removed with the object.
class GameTree {
public:
    GameTree() {
        std::string pattern = (fs::temp_directory_path() / "zelbench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root = pattern;
        const fs::path shipped(ZEL_PROGRAM_DIR);
        fs::create_directories(program() / "lib");
        fs::create_directories(volumes());
        std::ofstream(program() / "dirLabel.txt") << "directory:zelvaneXXX\n";
        fs::create_directory_symlink(shipped / "res", program() / "res");
        fs::create_directory_symlink(shipped / "parseDefaults", program() / "parseDefaults");
        fs::create_symlink(shipped / "lib" / "cpuPilotF17.so",
                           program() / "lib" / "cpuPilotF17.so");
        std::string error;
        if (!layOutDataFolder(data().string() + "/", error)) {
            std::fprintf(stderr, "the data folder cannot be laid out: %s\n", error.c_str());
            std::exit(1);
        }
        std::ofstream(data() / "persistence" / "profile.txt")
            << "UserKey:BENCHKEY00000001\nUserName:Bench Pilot\nEmail:bench@example.org\n"
               "UserId:1\nFeedbackCode:0\n";
    }
    ~GameTree() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    GameTree(const GameTree&) = delete;
    GameTree& operator=(const GameTree&) = delete;

    fs::path program() const { return root / "zelvane101"; }
    fs::path data() const { return root / "zelNoDelete"; }
    fs::path volumes() const { return root / "media"; }

    fs::path root;
};

// The system's time, remembering when the frame loop's last sleep ended (wall and process CPU
// time), so that a frame's own work can be told from the loop's pacing.
class PacingClock : public platform::Clock {
public:
    std::uint32_t ticks() override {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start_)
                                              .count());
    }
    void sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        woke = std::chrono::steady_clock::now();
        wokeCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    }

    std::chrono::steady_clock::time_point woke = std::chrono::steady_clock::now();
    double wokeCpu = 0.0;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The headless device, calling the hook at every frame shown.
class HookedDevice : public platform::NullVideoDevice {
public:
    explicit HookedDevice(std::function<void()> hook) : hook_(std::move(hook)) {}
    platform::VideoResult present() override {
        hook_();
        return platform::VideoResult::Ok;
    }

private:
    std::function<void()> hook_;
};

// One timing sent from the child: wall and CPU seconds; a negative wall time is a failure.
struct Timing {
    double wall = -1.0;
    double cpu = 0.0;
};

void send(int fd, const Timing& timing) {
    if (::write(fd, &timing, sizeof timing) != static_cast<ssize_t>(sizeof timing)) {
        ::_exit(3);
    }
}

// The game in a child process of its own, started in the tree by the program entry with the
// audio driver given; the body's hook runs at every frame shown and sends timings through the
// pipe. The child never returns.
class GameProcess {
public:
    using Hook = std::function<void(Zelvane* game, PacingClock& clock, int out)>;

    GameProcess(const GameTree& tree, const char* audioDriver, Hook hook) {
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            runChild(tree, audioDriver, std::move(hook), fds[1]);
        }
        ::close(fds[1]);
        in_ = fds[0];
    }
    ~GameProcess() {
        ::close(in_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The next timing, or a failure when the child ended or is stuck.
    Timing next() {
        Timing timing;
        pollfd ready{in_, POLLIN, 0};
        if (::poll(&ready, 1, kStuckMilliseconds) != 1 ||
            ::read(in_, &timing, sizeof timing) != static_cast<ssize_t>(sizeof timing)) {
            return Timing{};
        }
        return timing;
    }

private:
    [[noreturn]] static void runChild(const GameTree& tree, const char* audioDriver, Hook hook,
                                      int out) {
        ::setenv("SDL_AUDIODRIVER", audioDriver, 1);
        ::setenv("HOME", tree.root.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("ZEL_VIDEO");
        // What the game prints goes to a file of the tree; standard input is at its end.
        const int console =
            ::open((tree.root / "console.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(console, STDOUT_FILENO);
        ::dup2(console, STDERR_FILENO);
        if (::chdir(tree.program().c_str()) != 0) {
            ::_exit(2);
        }
        static PacingClock clock;
        platform::setClock(&clock);
        platform::setVideoDeviceFactory([hook, out] {
            return std::make_shared<HookedDevice>(
                [hook, out] { hook(Zelvane::current(), clock, out); });
        });
        std::string name = "zelvane";
        char* argv[] = {name.data(), nullptr};
        zelvaneMain(1, argv, {tree.volumes().string() + "/"});
        // The game ended before the hook was done with it.
        send(out, Timing{});
        std::fflush(stdout);
        ::_exit(1);
    }

    pid_t pid_ = -1;
    int in_ = -1;
};

bool hubLive(const Zelvane* game) {
    return game != nullptr && game->isLoadComplete() && game->worldLive && game->currentWorld == 0;
}

std::map<std::string, double> startMedians;

void StartUp(benchmark::State& state, const char* audioDriver) {
    GameTree tree;
    std::vector<double> walls;
    std::vector<double> cpus;
    const auto hook = [](Zelvane* game, PacingClock&, int out) {
        if (hubLive(game)) {
            // The start's own time, taken in the child from its fork.
            send(out, Timing{0.0, cpuSeconds(CLOCK_PROCESS_CPUTIME_ID)});
            ::_exit(0);
        }
    };
    // The first start lays out the records and warms the page cache; it is not timed.
    {
        GameProcess warm(tree, audioDriver, hook);
        if (warm.next().wall < 0.0) {
            state.SkipWithError("the game does not reach the hub (see console.txt)");
            return;
        }
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GameProcess game(tree, audioDriver, hook);
        const Timing timing = game.next();
        const double wall = seconds(std::chrono::steady_clock::now() - start);
        if (timing.wall < 0.0) {
            state.SkipWithError("the game does not reach the hub");
            return;
        }
        state.SetIterationTime(wall);
        walls.push_back(wall);
        cpus.push_back(timing.cpu);
    }
    state.counters["median_s"] = median(walls);
    state.counters["worst_s"] = *std::max_element(walls.begin(), walls.end());
    state.counters["cpu_median_s"] = median(cpus);
    startMedians[audioDriver] = median(walls);
}

BENCHMARK_CAPTURE(StartUp, sound, "dummy")
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// No audio driver of that name exists: the sound engine does not open, as without a device.
BENCHMARK_CAPTURE(StartUp, silent, "no-audio-device")
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void EnterWorld(benchmark::State& state) {
    const int world = static_cast<int>(state.range(0));
    state.SetLabel(worldRegistryName(world));
    GameTree tree;
    // The child's steps, frame by frame: settle in the hub, ask for the world (the switch runs
    // in the next frame's update), time that frame from the end of the loop's sleep before it,
    // settle in the world, leave it for the hub.
    enum class Step { Hub, Entering, InWorld, Leaving };
    const auto hook = [world, step = Step::Hub, frames = 0](Zelvane* game, PacingClock& clock,
                                                            int out) mutable {
        if (game == nullptr || !game->isLoadComplete()) {
            return;
        }
        ++frames;
        switch (step) {
        case Step::Hub:
            if (hubLive(game) && frames >= kSettleFrames) {
                game->selectOnEntry = false;
                game->restartWorld = false;
                game->nextWorld = world;
                game->worldState = 4;
                step = Step::Entering;
            }
            break;
        case Step::Entering:
            // Frames shown while the world's group loads (the veil) come before its first one.
            if (game->currentWorld == world && game->worldLive) {
                send(out, Timing{seconds(std::chrono::steady_clock::now() - clock.woke),
                                 cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - clock.wokeCpu});
                step = Step::InWorld;
                frames = 0;
            } else if (hubLive(game)) {
                send(out, Timing{});
            }
            break;
        case Step::InWorld:
            if (frames >= kSettleFrames) {
                game->restartWorld = false;
                game->nextWorld = 0;
                game->worldState = 4;
                step = Step::Leaving;
            }
            break;
        case Step::Leaving:
            if (hubLive(game)) {
                step = Step::Hub;
                frames = 0;
            } else if (frames > 50) {
                // The world took the state back: ask again.
                game->worldState = 4;
                frames = 0;
            }
            break;
        }
    };
    GameProcess game(tree, "dummy", hook);
    std::vector<double> walls;
    std::vector<double> cpus;
    for (auto _ : state) {
        const Timing timing = game.next();
        if (timing.wall < 0.0) {
            state.SkipWithError("the world is not entered (see the bench tree's console.txt)");
            return;
        }
        state.SetIterationTime(timing.wall);
        walls.push_back(timing.wall);
        cpus.push_back(timing.cpu);
    }
    state.counters["median_ms"] = median(walls) * 1e3;
    state.counters["worst_ms"] = *std::max_element(walls.begin(), walls.end()) * 1e3;
    state.counters["cpu_median_ms"] = median(cpus) * 1e3;
}

void worldArguments(benchmark::internal::Benchmark* benchmark) {
    for (int world : kWorldsWithGroups) {
        benchmark->Arg(world);
    }
}

BENCHMARK(EnterWorld)
    ->Apply(worldArguments)
    ->Iterations(kEntries)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printSummary() {
    const auto sound = startMedians.find("dummy");
    const auto silent = startMedians.find("no-audio-device");
    if (sound == startMedians.end() || silent == startMedians.end()) {
        return;
    }
    std::printf("\nStart-up to the hub's first live frame, median of %d starts: %.3f s with the "
                "sound engine on the dummy driver, %.3f s without an audio device; ratio %.2f.\n",
                kStarts, sound->second, silent->second, sound->second / silent->second);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
