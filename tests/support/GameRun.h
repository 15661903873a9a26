#pragma once

#include "platform/Clock.h"
#include "support/RecordingVideo.h"
#include "support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zeltest {

// Puts a copy of the shipped pilot module (the build's "lib/cpuPilotF17.so") into the program
// folder's "lib/", without which the game does not finish loading. A copy, so the test may put
// other modules beside it or remove it.
void copyShippedPilotModule(const std::filesystem::path& programFolder);

// The run's clock: a ManualClock whose sleep can be held still, so that the frames a run shows
// while the loader thread works (on real time, a varying number of them) move no time.
class RunClock : public platform::ManualClock {
public:
    void sleep(std::uint32_t milliseconds) override {
        if (!held) {
            ManualClock::sleep(milliseconds);
        }
    }
    std::atomic<bool> held{false};
};

// The frame counting of a run's drawing device, done at each present. Frames count only while
// ready answers true (always, when it is empty); until then the present yields the processor a
// moment, so a loop waiting for the loader thread does not spin. Once framesToShow frames have
// been shown it posts the window's close event (SDL_QUIT), so the frame loop ends as when a
// player closes the window.
struct FrameCount {
    int framesToShow = 1;
    int framesShown = 0;
    std::function<bool()> ready;
    // Called after each counted frame, with its number from 1.
    std::function<void(int frame)> onFrame;

    // Whether the frame being presented will count (ready holds).
    bool counts() const { return !ready || ready(); }
    // At a present: counts the frame, calls onFrame and posts the close event when it is due.
    void presented(const std::function<void(const SDL_Event&)>& post);
};

// A headless drawing device that counts the frames it shows (see FrameCount).
class FrameCountingVideoDevice : public RecordingVideoDevice, public FrameCount {
public:
    platform::VideoResult present() override;
    bool framesRead() const override { return drawFrames; }

    // Whether the game draws its frames on the device; without, the frame loop leaves the
    // game's drawing out and only clears and presents.
    bool drawFrames = true;
};

// The game run headless from the program entry's steps (zelvaneMain), as a player starts it from
// its program folder, in a temporary tree of its own:
//   tree/zelvane101/  the program folder: its label, res/ linked to the staged program
//                     folder's (the build's resources), and lib/ with a copy of the shipped
//                     pilot module;
//   tree/zelNoDelete/ the data folder, laid out by the game's own routine (label, default
//                     settings, empty subfolders);
//   tree/media/       an empty root of removable volumes: the search finds no volume but the
//                     test's own.
// HOME lies in the tree and XDG_DATA_HOME is unset, so the framework's own store stays there; the
// clock is the run's ManualClock (the frame loop's sleep moves it, so each frame takes 5 ms
// without waiting); standard input is at its end during the run (no prompt waits); every drawing
// device made is a FrameCountingVideoDevice.
class GameRun {
public:
    GameRun();
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    std::filesystem::path programFolder() const { return tree.path() / "zelvane101"; }
    std::filesystem::path dataFolder() const { return tree.path() / "zelNoDelete"; }
    std::filesystem::path volumeRoot() const { return tree.path() / "media"; }
    // Writes the data folder's settings file.
    void writeSettings(const std::string& content) const;

    // Runs the entry with the arguments from the program folder until the device has shown the
    // frames (counted from the first frame that ready allows); answers the entry's result.
    // output then holds what the run printed, the framework's time prefixes removed.
    int run(int frames, const std::vector<std::string>& arguments = {});

    // A drawing device of the test's own for the next runs (a window, say), which must count
    // its frames with the given FrameCount's fields; empty: a FrameCountingVideoDevice.
    std::function<std::shared_ptr<platform::VideoDevice>(const FrameCount& counting)> deviceFactory;

    // When frames start to count; empty counts from the first frame.
    std::function<bool()> ready;
    // Called after each counted frame, with its number from 1.
    std::function<void(int frame)> onFrame;

    std::string output;
    // Whether the headless device keeps a copy of every texture's pixels.
    bool keepTexturePixels = false;
    // Whether the headless device records what is drawn (see RecordingVideoDevice::recording).
    bool recording = true;
    // Whether the game draws its frames on the headless device (see
    // FrameCountingVideoDevice::drawFrames).
    bool drawFrames = true;
    // Whether run captures what the game prints into output. A run inside zeltest::runInChild
    // that may end the process leaves it to the child's own capture.
    bool captureOutput = true;
    // The headless device of the last run (a deviceFactory's too, when it makes one); null
    // before the first and with a factory's window.
    FrameCountingVideoDevice* device() const { return device_.get(); }

    TempDir tree;
    RunClock clock;

private:
    ScopedEnv home_;
    ScopedEnv dataHome_{"XDG_DATA_HOME", nullptr};
    std::shared_ptr<FrameCountingVideoDevice> device_;
};

} // namespace zeltest
