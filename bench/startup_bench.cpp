// Start-up and world entry of the real game, headless, as a player meets them.
//
// StartUp times the real program (the build's zelvane binary, started by fork and exec as a
// shell starts it, so the system's loading of the program and its shared libraries counts) from
// the exec to its console line "Entering loadComplete": the loader thread's manifest and the
// pictures of group "common" that the hub and the shell draw (the others are decoded in the
// background once the hub is up), the sounds' headers and the textures made. It runs with the
// sound engine on SDL's disk audio driver writing to /dev/null, which decodes and plays the
// game's sounds as with a sound card (sound), and with no audio device at all (silent),
// headless (ZEL_VIDEO=null). HubShown times the silent start on to the hub's first update, the
// frame in which the hub is first shown (after load complete, the pilot module's load and the
// hub's entry, which writes its milestone file). Help times the same binary answering --help from
// its exec to its end: the floor of any start on this machine. Every start is a fresh process in a
// tree of its own laid out as the build ships it, with the page cache warm after a first start that
// is not timed.
//
// EnterWorld/<index> times the frame in which a world (every world but the hub) is entered from
// the hub, a few frames after the start: the hub's Destroy, the world's Init (the common
// group's pictures the start left for later, when the background has not finished them, and
// the world's own resource group, with the veil frames the window shows meanwhile) and the
// world's first frame. One process per world (a fork of this one) starts the game, then enters
// the world from the hub and leaves it again (its group unloaded) a few times.
//
// Each timing is the wall time; the counters give the median and the worst over the
// iterations, and the CPU time of the process (for a start, of the whole process until it is
// stopped just after the line; for an entry, of the entry's frame). The summary gives the
// medians of the starts, their ratio to --help, and sound over silent.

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
#include <spawn.h>
#include <string>
#include <sys/resource.h>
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
// Every world of the registry but the hub (28 holds none). Those without a resource group of
// their own wait at their first entry only for the common group's pictures the start left for
// the background.
const std::vector<int> kWorlds = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                  15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29};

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

// The game's binary, as the build places it in the program folder.
const char* const kGameBinary = ZEL_PROGRAM_DIR "/zelvane";

// The game's tree in a temporary folder: the program folder with its label, the build's
// program, resources, parse defaults and pilot module (linked: the program by a hard link where
// the system allows one, else a copy, so that it knows the tree's program folder as its own), the
// data folder laid out as shipped with a profile, and an empty root of removable volumes.
// Removed with the object.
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
        std::error_code linkError;
        fs::create_hard_link(kGameBinary, binary(), linkError);
        if (linkError) {
            fs::copy_file(kGameBinary, binary());
        }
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
    fs::path binary() const { return program() / "zelvane"; }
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
        ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        ::setenv("SDL_DISKAUDIODELAY", "23", 1);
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

// The last lines the game printed in the tree, shown when a start or an entry fails: the tree
// goes with the benchmark.
void showConsole(const GameTree& tree) {
    std::ifstream console(tree.root / "console.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(console, line);) {
        lines.push_back(line);
    }
    const std::size_t from = lines.size() > 20 ? lines.size() - 20 : 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::fprintf(stderr, "  %s\n", lines[i].c_str());
    }
}

bool hubLive(const Zelvane* game) {
    return game != nullptr && game->isLoadComplete() && game->worldLive && game->currentWorld == 0;
}

std::map<std::string, double> startMedians;

// The real binary started by fork and exec in the tree's program folder, headless, with the
// audio driver given and the arguments; its standard output (and error) comes through a pipe.
class ExecProcess {
public:
    ExecProcess(const GameTree& tree, const char* audioDriver,
                const std::vector<std::string>& arguments) {
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        std::vector<std::string> environment = {
            "SDL_AUDIODRIVER=" + std::string(audioDriver), "SDL_DISKAUDIOFILE=/dev/null",
            "SDL_DISKAUDIODELAY=23", "HOME=" + tree.root.string(), "ZEL_VIDEO=null"};
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const std::string binary = tree.binary().string();
        std::vector<std::string> args = {binary};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const std::string folder = tree.program().string();
        std::fflush(stdout);
        std::fflush(stderr);
        start_ = std::chrono::steady_clock::now();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int nothing = ::open("/dev/null", O_RDONLY);
            ::dup2(nothing, STDIN_FILENO);
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            if (::chdir(folder.c_str()) != 0) {
                ::_exit(126);
            }
            ::execve(binary.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~ExecProcess() {
        stop();
        ::close(out_);
    }
    ExecProcess(const ExecProcess&) = delete;
    ExecProcess& operator=(const ExecProcess&) = delete;

    // The seconds from the exec to the first output line holding the text (an empty text: to
    // the end of the output); negative when the output ends before it or the process is stuck.
    double until(const std::string& text) {
        const auto deadline = start_ + std::chrono::milliseconds(kStuckMilliseconds);
        char buffer[4096];
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                return -1.0;
            }
            pollfd ready{out_, POLLIN, 0};
            const int wait = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
            if (::poll(&ready, 1, wait) != 1) {
                return -1.0;
            }
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0) {
                return text.empty() ? seconds(std::chrono::steady_clock::now() - start_) : -1.0;
            }
            output.append(buffer, static_cast<std::size_t>(got));
            if (!text.empty() && output.find(text) != std::string::npos) {
                return seconds(std::chrono::steady_clock::now() - start_);
            }
        }
    }
    // Ends the process (when it has not ended) and answers its CPU seconds, every thread's.
    double stop() {
        if (pid_ <= 0) {
            return cpu_;
        }
        ::kill(pid_, SIGKILL);
        rusage usage{};
        ::wait4(pid_, nullptr, 0, &usage);
        pid_ = -1;
        cpu_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        return cpu_;
    }

    // What it printed so far.
    std::string output;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::chrono::steady_clock::time_point start_;
    double cpu_ = 0.0;
};

// The console line at the end of the start: the game's loadComplete begins.
const char* const kLoadComplete = "Entering loadComplete";

// Times the binary from its exec to the text in its output (an empty text: to its end).
void timeExec(benchmark::State& state, const char* audioDriver,
              const std::vector<std::string>& arguments, const std::string& text,
              const std::string& name) {
    GameTree tree;
    std::vector<double> walls;
    std::vector<double> cpus;
    // The first start lays out the records and warms the page cache; it is not timed.
    {
        ExecProcess warm(tree, audioDriver, arguments);
        if (warm.until(text) < 0.0) {
            std::fprintf(stderr, "%s\n", warm.output.c_str());
            state.SkipWithError("the game does not print the line (its output above)");
            return;
        }
    }
    for (auto _ : state) {
        ExecProcess game(tree, audioDriver, arguments);
        const double wall = game.until(text);
        const double cpu = game.stop();
        if (wall < 0.0) {
            state.SkipWithError("the game does not print the line");
            return;
        }
        state.SetIterationTime(wall);
        walls.push_back(wall);
        cpus.push_back(cpu);
    }
    state.counters["median_s"] = median(walls);
    state.counters["worst_s"] = *std::max_element(walls.begin(), walls.end());
    state.counters["cpu_median_s"] = median(cpus);
    startMedians[name] = median(walls);
}

void StartUp(benchmark::State& state, const char* audioDriver) {
    timeExec(state, audioDriver, {}, kLoadComplete, audioDriver);
}

// The console line of the hub's first update, in the frame that first shows it.
const char* const kHubShown = "-----> gamepadType";

void HubShown(benchmark::State& state) {
    timeExec(state, "no-audio-device", {}, kHubShown, "hub");
}

void Help(benchmark::State& state) {
    timeExec(state, "disk", {"--help"}, "", "help");
}

BENCHMARK_CAPTURE(StartUp, sound, "disk")
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// No audio driver of that name exists: the sound engine does not open, as without a device.
BENCHMARK_CAPTURE(StartUp, silent, "no-audio-device")
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HubShown)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Help)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    GameProcess game(tree, "disk", hook);
    std::vector<double> walls;
    std::vector<double> cpus;
    for (auto _ : state) {
        const Timing timing = game.next();
        if (timing.wall < 0.0) {
            showConsole(tree);
            state.SkipWithError("the world is not entered (the game's last lines above)");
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
    for (int world : kWorlds) {
        benchmark->Arg(world);
    }
}

BENCHMARK(EnterWorld)
    ->Apply(worldArguments)
    ->Iterations(kEntries)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printSummary() {
    const auto sound = startMedians.find("disk");
    const auto silent = startMedians.find("no-audio-device");
    const auto help = startMedians.find("help");
    const auto hub = startMedians.find("hub");
    if (hub != startMedians.end()) {
        std::printf(
            "\nFrom exec to the hub's first frame (\"%s\"), without an audio device, median "
            "of %d starts: %.3f s.\n",
            kHubShown, kStarts, hub->second);
    }
    if (sound == startMedians.end() || silent == startMedians.end()) {
        return;
    }
    std::printf("\nFrom exec to \"%s\", median of %d starts: %.3f s with the sound engine on "
                "the disk driver, %.3f s without an audio device; ratio %.2f.\n",
                kLoadComplete, kStarts, sound->second, silent->second,
                sound->second / silent->second);
    if (help != startMedians.end()) {
        std::printf("The same binary answers --help in %.3f s (median from exec to its end): the "
                    "start takes %.2f times that with sound, %.2f without.\n",
                    help->second, sound->second / help->second, silent->second / help->second);
    }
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
