#include "framework/Game.h"
#include "framework/Keyboard.h"
#include "framework/PersistenceLayer.h"
#include "framework/SoundPlayer.h"
#include "framework/windows/WinEnvironment.h"
#include "platform/Clock.h"
#include "support/Capture.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Tarn::winEnv;

// Records the framework's calls, each tagged with whether it came on the main thread.
class RecordingGame : public Tarn::Game {
public:
    void init() override { record("init"); }
    void drawFirstFrame(Tarn::Graphics&) override { record("drawFirstFrame"); }
    void preLoad() override { record("preLoad"); }
    void load() override {
        record("load");
        // Hold the load until the main loop has run a few passes, so the test sees the
        // loop running while the load is in progress, however the machine runs the threads.
        while (updates.load() < passesDuringLoad) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void loadComplete() override {
        record("loadComplete");
        if (updatesAtLoadComplete < 0) {
            updatesAtLoadComplete = updates.load();
        }
    }
    void update(float seconds) override {
        if (recordFrames) {
            record("update");
        }
        steps.push_back(seconds);
        ++updates;
        if (onUpdate) {
            onUpdate(*this);
        }
        if (updatesAtLoadComplete >= 0 && updates.load() >= updatesAtLoadComplete + 2) {
            Tarn::env().stop();
        }
    }
    void draw(Tarn::Graphics&) override {
        ++draws;
        if (recordFrames) {
            record("draw");
        }
    }
    void shutdown() override { record("shutdown"); }
    void mouseConnected(int mouse) override {
        record("mouseConnected(" + std::to_string(mouse) + ")");
    }

    void record(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        const bool main = mainThread == std::this_thread::get_id();
        calls.push_back(call + (main ? "" : "@loader"));
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> updates{0};
    int passesDuringLoad = 3;
    int updatesAtLoadComplete = -1;
    int draws = 0;
    bool recordFrames = false; // updates and draws join the calls too
    std::vector<float> steps;
    std::function<void(RecordingGame&)> onUpdate;
};

class EnvironmentTest : public testing::Test {
protected:
    EnvironmentTest() { platform::setClock(&clock); }
    ~EnvironmentTest() override {
        if (initialised) {
            winEnv().destroy();
        }
        platform::setClock(nullptr);
    }

    void init(Tarn::Game& game) {
        winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"), nullptr);
        initialised = true;
    }

    zeltest::TempDir folder{true};
    zeltest::ScopedEnv home{"HOME", folder.path().c_str()};
    zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", nullptr};
    platform::ManualClock clock;
    bool initialised = false;
};

TEST_F(EnvironmentTest, CallsTheGameInItsOrder) {
    RecordingGame game;
    init(game);
    winEnv().setTargetFps(200);
    winEnv().start();

    const std::vector<std::string> expected = {"mouseConnected(0)", "init",        "drawFirstFrame",
                                               "preLoad",           "load@loader", "loadComplete",
                                               "shutdown"};
    EXPECT_EQ(game.calls, expected);
    // The loop ran full passes while the load was in progress.
    EXPECT_GE(game.updatesAtLoadComplete, game.passesDuringLoad);
    EXPECT_EQ(game.draws, game.updates.load());
}

// The test's clock, telling the game where each pass ends (its closing sleep).
class PassClock : public platform::ManualClock {
public:
    explicit PassClock(RecordingGame& game) : game_(game) {}
    void sleep(std::uint32_t milliseconds) override {
        game_.record("sleep");
        ManualClock::sleep(milliseconds);
    }

private:
    RecordingGame& game_;
};

TEST_F(EnvironmentTest, EachPassCompletesTheLoadBeforeItsUpdateThenDraws) {
    RecordingGame game;
    game.recordFrames = true;
    PassClock passClock(game);
    platform::setClock(&passClock);
    init(game);
    winEnv().setTargetFps(200);
    winEnv().start();
    platform::setClock(&clock);

    // The main thread's calls after preLoad, cut into passes at their closing sleeps.
    std::vector<std::vector<std::string>> passes(1);
    bool looping = false;
    for (const std::string& call : game.calls) {
        if (call == "preLoad") {
            looping = true;
        } else if (!looping || call == "load@loader") {
            continue;
        } else if (call == "sleep") {
            passes.emplace_back();
        } else if (call != "shutdown") {
            passes.back().push_back(call);
        }
    }
    ASSERT_TRUE(passes.back().empty()); // the last pass ended with its sleep
    passes.pop_back();
    const std::vector<std::string> plain = {"update", "draw"};
    const std::vector<std::string> completing = {"loadComplete", "update", "draw"};
    int completions = 0;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        if (passes[i] == completing) {
            ++completions;
            EXPECT_GE(i, static_cast<std::size_t>(game.passesDuringLoad));
        } else {
            EXPECT_EQ(passes[i], plain);
        }
    }
    EXPECT_EQ(completions, 1);
}

TEST_F(EnvironmentTest, FramePeriodIsTheIntegerPartOfTheRate) {
    RecordingGame game;
    init(game);
    EXPECT_EQ(winEnv().framePeriod(), 0);
    winEnv().setTargetFps(200);
    EXPECT_EQ(winEnv().framePeriod(), 5);
    EXPECT_EQ(winEnv().getTargetFps(), 200);
    winEnv().setTargetFps(60);
    EXPECT_EQ(winEnv().framePeriod(), 16);
}

TEST_F(EnvironmentTest, FirstUpdateGetsTheTimeSinceInitAndPassesSleepOffThePeriod) {
    RecordingGame game;
    game.passesDuringLoad = 0;
    init(game);
    winEnv().setTargetFps(200);
    clock.advance(40); // time spent between init and start
    winEnv().start();
    ASSERT_GE(game.steps.size(), 2u);
    EXPECT_FLOAT_EQ(game.steps[0], 0.040f);
    EXPECT_FLOAT_EQ(game.steps[1], 0.005f);
}

TEST_F(EnvironmentTest, LogsTheFrameRateOnceASecond) {
    RecordingGame game;
    game.passesDuringLoad = 0;
    game.updatesAtLoadComplete = 1 << 20; // never stop on load completion
    game.onUpdate = [](RecordingGame& g) {
        if (g.updates == 410) {
            Tarn::env().stop();
        }
    };
    init(game);
    winEnv().setTargetFps(200);
    zeltest::StdoutCapture capture;
    winEnv().start();
    const std::string out = zeltest::withoutTimePrefixes(capture.text());
    // Passes of 5 ms: the first report comes at the pass that finds more than 1000 ms gone
    // (202 passes in 1005 ms), the second 201 passes later.
    EXPECT_EQ(out, "fps=201\nfps=200\n");
}

// Holds each frame as long as its script says: the test's clock moves on in the draw, so a pass
// lasts its hold, or the 5 ms frame period when that is longer. Stops when the script ends. The
// start's load has returned before the first frame, so every frame of the script is a frame of
// play but for the few before the loop sees the load complete.
class HoldingGame : public Tarn::Game {
public:
    explicit HoldingGame(platform::ManualClock& c) : clock(c) {}

    // Appends count frames held for hold milliseconds.
    HoldingGame& frames(int count, std::uint32_t hold) {
        for (int i = 0; i < count; ++i) {
            holds.push_back(hold);
        }
        return *this;
    }

    void load() override { loaded = true; }
    void update(float) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!loaded && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void draw(Tarn::Graphics&) override {
        if (next == holds.size()) {
            Tarn::env().stop();
            return;
        }
        clock.advance(holds[next++]);
    }

    platform::ManualClock& clock;
    std::vector<std::uint32_t> holds;
    std::size_t next = 0;
    std::atomic<bool> loaded{false};
};

// The lines of a run's console other than the once-a-second frame rates.
std::vector<std::string> linesBesideTheFrameRate(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start);
        if (line.rfind("fps=", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// With a longest step of 0.015 s, play keeps real time down to 1 / 0.015 = 66.7 frames a second.
// At 50 (20 ms frames) each frame plays 15 ms of 20: 0.75 of real time.
TEST_F(EnvironmentTest, SaysOnceWhenTheFrameRateStaysTooLowForPlayToKeepRealTime) {
    HoldingGame game(clock);
    game.frames(200, 15) // 3 s at exactly 66.7 frames a second: real time kept
        .frames(1, 1500) // one long frame (a world's pictures loading) ...
        .frames(600, 0)  // ... among quick ones: not a lasting frame rate
        .frames(200, 20) // 4 s at 50: said once
        .frames(600, 0)  // 3 s at 200: recovered
        .frames(200, 20) // 4 s at 50: said again
        .frames(50, 0);
    init(game);
    winEnv().setTargetFps(200);
    winEnv().setMaxStep(0.015);
    zeltest::StdoutCapture capture;
    winEnv().start();
    const std::string slow = "The frame rate (50 a second) stays below 67, the rate at which play "
                             "keeps real time: play runs at 0.75 of real time.";
    EXPECT_EQ(linesBesideTheFrameRate(zeltest::withoutTimePrefixes(capture.text())),
              (std::vector<std::string>{slow, slow}));
}

// Frames of 5 and 45 ms: 40 a second, whose rate alone would say 40 x 0.015 = 0.60 of real time;
// but each pair plays 5 + 15 ms of 50, 0.40. A second's edges cut the pairs, so the measured
// share may differ by a frame's worth.
TEST_F(EnvironmentTest, TheShareOfRealTimeIsWhatTheFramesPlayed) {
    HoldingGame game(clock);
    for (int i = 0; i < 100; ++i) {
        game.frames(1, 5).frames(1, 45);
    }
    init(game);
    winEnv().setTargetFps(200);
    winEnv().setMaxStep(0.015);
    zeltest::StdoutCapture capture;
    winEnv().start();
    const std::vector<std::string> lines =
        linesBesideTheFrameRate(zeltest::withoutTimePrefixes(capture.text()));
    ASSERT_EQ(lines.size(), 1u);
    int rate = 0;
    double share = 0.0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(),
                          "The frame rate (%d a second) stays below 67, the rate at which play "
                          "keeps real time: play runs at %lf of real time.",
                          &rate, &share),
              2)
        << lines[0];
    EXPECT_NEAR(rate, 40, 1);
    EXPECT_NEAR(share, 0.40, 0.015);
}

// Pauses at the third update, resumes in the third draw of the pause, stops after one more
// update.
class PausingGame : public Tarn::Game {
public:
    explicit PausingGame(platform::ManualClock& c) : clock(c) {}

    void update(float seconds) override {
        ++updates;
        if (updates == 3) {
            timeBeforePause = Tarn::env().getTime();
            Tarn::env().pause();
            Tarn::env().pause(); // pauses nest
            Tarn::env().resume();
            clock.advance(2000);
        } else if (updates == 4) {
            stepAfterPause = seconds;
            timeAfterPause = Tarn::env().getTime();
            Tarn::env().stop();
        }
    }
    void draw(Tarn::Graphics&) override {
        if (updates == 3 && ++pausedDraws == 3) {
            Tarn::env().resume();
            timeInResumingPass = Tarn::env().getTime();
        }
    }

    platform::ManualClock& clock;
    int updates = 0;
    int pausedDraws = 0;
    float timeBeforePause = 0;
    float timeInResumingPass = 0;
    float timeAfterPause = 0;
    float stepAfterPause = 0;
};

TEST_F(EnvironmentTest, PausedTimeIsExcludedFromTheClockOnceThePassEnds) {
    PausingGame game(clock);
    init(game);
    winEnv().setTargetFps(200);
    winEnv().start();

    EXPECT_EQ(game.pausedDraws, 3); // draws go on while paused, updates don't
    // getTime keeps running during the pause, up to the end of the resuming pass ...
    EXPECT_GE(game.timeInResumingPass - game.timeBeforePause, 2.0f);
    // ... and falls back by the paused interval afterwards.
    EXPECT_LT(game.timeAfterPause - game.timeBeforePause, 0.05f);
    // The first update after the pause receives the whole time, pause included.
    EXPECT_GE(game.stepAfterPause, 2.0f);
}

TEST_F(EnvironmentTest, StopBeforeStartStillRunsTheFirstStepsAndShutdown) {
    RecordingGame game;
    game.passesDuringLoad = 0;
    init(game);
    winEnv().stop();
    winEnv().start();
    const std::vector<std::string> expected = {"mouseConnected(0)", "init",        "drawFirstFrame",
                                               "preLoad",           "load@loader", "shutdown"};
    EXPECT_EQ(game.calls, expected);
    EXPECT_EQ(game.updates.load(), 0);
}

// Stops the loop at its first update while the load is still running: the load lasts until the
// stop has been asked for.
class SlowLoadGame : public Tarn::Game {
public:
    void load() override {
        while (!Tarn::env().isStopping()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        loadFinished = true;
    }
    void loadComplete() override { loadCompleted = true; }
    void update(float) override { Tarn::env().stop(); }
    void draw(Tarn::Graphics&) override {}
    void shutdown() override { loadFinishedAtShutdown = loadFinished.load(); }

    std::atomic<bool> loadFinished{false};
    bool loadFinishedAtShutdown = false;
    bool loadCompleted = false;
};

TEST_F(EnvironmentTest, StoppingDuringTheLoadWaitsForTheLoaderThread) {
    SlowLoadGame game;
    init(game);
    winEnv().start();
    EXPECT_TRUE(game.loadFinishedAtShutdown);
    EXPECT_FALSE(game.loadCompleted);
}

TEST_F(EnvironmentTest, QueuedMainThreadWorkRunsBeforeLoadComplete) {
    struct UploadingGame : Tarn::Game {
        void load() override {
            winEnv().runOnMainThread(
                [this] { uploadedOnMain = std::this_thread::get_id() == main; });
        }
        void loadComplete() override {
            uploadedBeforeLoadComplete = uploadedOnMain;
            Tarn::env().stop();
        }
        void update(float) override {}
        void draw(Tarn::Graphics&) override {}
        std::thread::id main = std::this_thread::get_id();
        bool uploadedOnMain = false;
        bool uploadedBeforeLoadComplete = false;
    } game;
    init(game);
    winEnv().start();
    EXPECT_TRUE(game.uploadedBeforeLoadComplete);
}

TEST_F(EnvironmentTest, LogPrefixesTheTimeSinceStart) {
    RecordingGame game;
    init(game);
    clock.advance(1234);
    zeltest::StdoutCapture capture;
    winEnv().log("value %d\n", 7);
    // A long line is logged whole, in one piece.
    const std::string longLine(10000, 'x');
    winEnv().log("%s|%d\n", longLine.c_str(), 8);
    EXPECT_EQ(capture.text(), "[t=1.23] value 7\n[t=1.23] " + longLine + "|8\n");
}

TEST_F(EnvironmentTest, ReadsTheConfigurationFile) {
    folder.write("config.txt", R"(<?xml version="1.0"?>
<config>
  <setting name="screen_width" value="1024"/>
  <setting name="screen_height" value="768"/>
  <other name="refreshrate" value="60"/>
  <other name="refreshrate" value="75"/>
  <setting name="language" value="fr, en"/>
  <setting name="ui_inset" value=" 12px"/>
  <setting name="novalue"/>
</config>
)");
    RecordingGame game;
    init(game);
    EXPECT_EQ(winEnv().configuration().at("refreshrate"), "75");
    EXPECT_EQ(winEnv().configuration().count("novalue"), 0u);
    EXPECT_EQ(winEnv().language(), "fr");
    EXPECT_EQ(winEnv().fallbackLanguage(), "en");
    EXPECT_EQ(winEnv().getUiInset(), 12);
    int width = 968, height = 726;
    winEnv().getConfiguredScreenSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    // Reading again replaces the configuration with what the file holds now.
    folder.write("config.txt", R"(<config><s name="ui_inset" value="3"/></config>)");
    winEnv().readConfig();
    EXPECT_EQ(winEnv().configuration().size(), 1u);
    EXPECT_EQ(winEnv().getUiInset(), 3);
}

// A student may put a config.txt into the program folder: one of 40,000 nested elements
// overflowed the XML parser's stack at the start. Such a file (320 KB) is now refused for its
// size, far larger than a few settings need, with a line naming the size; one nested deeper than
// the files need within that size is refused with a line naming it, and one that is a named
// pipe does not hold the start; the game goes on with its own settings.
TEST_F(EnvironmentTest, AConfigurationNestedTooDeepOrNoFileIsPassedOver) {
    std::string deep = R"(<config><s name="screen_width" value="1024"/>)";
    for (int i = 0; i < 20000; ++i) {
        deep += "<c>";
    }
    ASSERT_LE(deep.size(), Tarn::kRecordFileLimit);
    folder.write("config.txt", deep);
    RecordingGame game;
    {
        zeltest::StdoutCapture capture;
        init(game);
        EXPECT_NE(capture.text().find(
                      "] config.txt nests its elements deeper than 64 levels; not read.\n"),
                  std::string::npos)
            << capture.text();
    }
    EXPECT_TRUE(winEnv().configuration().empty());

    std::string deeper = R"(<config><s name="screen_width" value="1024"/>)";
    for (int i = 0; i < 40000; ++i) {
        deeper += "<config>";
    }
    folder.write("config.txt", deeper);
    {
        zeltest::StdoutCapture capture;
        winEnv().readConfig();
        EXPECT_NE(capture.text().find("] config.txt not read: it holds " +
                                      std::to_string(deeper.size()) +
                                      " bytes, more than the 65536 such a file may hold.\n"),
                  std::string::npos)
            << capture.text();
    }
    EXPECT_TRUE(winEnv().configuration().empty());

    std::filesystem::remove(folder.file("config.txt"));
    const zeltest::Fifo pipe(folder.path() / "config.txt");
    ASSERT_TRUE(pipe.made());
    zeltest::StdoutCapture capture;
    winEnv().readConfig();
    EXPECT_TRUE(winEnv().configuration().empty());
}

TEST_F(EnvironmentTest, ScreenSizeNeedsBothKeysAndLanguagesDefaultToEnglish) {
    struct Case {
        const char* settings;
        int width;
        const char* language;
        const char* fallback;
    };
    const Case cases[] = {
        {R"(<s name="screen_width" value="1024"/><s name="language" value="de"/>)", 968, "de", ""},
        {R"(<s name="language" value=",,"/>)", 968, "en", ""},
        {"", 968, "en", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        folder.write("config.txt", std::string("<config>") + c.settings + "</config>");
        RecordingGame game;
        init(game);
        int width = 968, height = 726;
        winEnv().getConfiguredScreenSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, 726);
        EXPECT_EQ(winEnv().language(), c.language);
        EXPECT_EQ(winEnv().fallbackLanguage(), c.fallback);
        winEnv().destroy();
        initialised = false;
    }
}

TEST_F(EnvironmentTest, DevicesAndTheirIndices) {
    RecordingGame game;
    init(game);
    EXPECT_EQ(winEnv().getNumMice(), 4);
    EXPECT_EQ(winEnv().getPrimaryMouse(), winEnv().getMouse(0));
    EXPECT_EQ(winEnv().getMouse(4), nullptr);
    EXPECT_EQ(winEnv().getGamePad(-1), nullptr);
    EXPECT_NE(winEnv().getJoystick(3), nullptr);
    EXPECT_EQ(winEnv().getJoystick(4), nullptr);
    EXPECT_TRUE(winEnv().getKeyboard(0)->isActive());
    EXPECT_EQ(winEnv().getJoystickMode(winEnv().getNumJoysticks()), -99);
    EXPECT_EQ(winEnv().getJoystickLeftX(-1), 0.0f);
    EXPECT_FALSE(winEnv().isJoystickButtonA(0));
}

TEST_F(EnvironmentTest, MuteKeepsTheMasterVolume) {
    RecordingGame game;
    init(game);
    winEnv().setMuted(false); // unmuting without an earlier mute
    EXPECT_FLOAT_EQ(winEnv().getSoundPlayer()->getMasterVolume(), 1.0f);
    winEnv().getSoundPlayer()->setMasterVolume(0.4f);
    winEnv().setMuted(true);
    EXPECT_TRUE(winEnv().isMuted());
    winEnv().setMuted(false);
    EXPECT_FLOAT_EQ(winEnv().getSoundPlayer()->getMasterVolume(), 0.4f);
}

TEST_F(EnvironmentTest, TextHelpers) {
    RecordingGame game;
    init(game);
    char buffer[8];
    EXPECT_EQ(winEnv().formatString(buffer, sizeof buffer, "%d", 1234), 4);
    EXPECT_STREQ(buffer, "1234");
    EXPECT_EQ(winEnv().formatString(buffer, sizeof buffer, "%s", "too long text"), -1);
    EXPECT_STREQ(buffer, "too lon");
    EXPECT_EQ(winEnv().compareNoCase("Hello", "hELLO"), 0);
    EXPECT_LT(winEnv().compareNoCase("abc", "ABD"), 0);
    EXPECT_GT(winEnv().compareNoCase("abcd", "ABC"), 0);
    EXPECT_EQ(winEnv().getMachineId().size(), 32u);
}

} // namespace
