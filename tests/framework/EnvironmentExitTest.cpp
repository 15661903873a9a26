#include "framework/Game.h"
#include "framework/ResourceManager.h"
#include "framework/SoundPlayer.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/IdleGame.h"
#include "support/LeakCheck.h"
#include "support/OrdinaryUser.h"
#include "support/RecordingVideo.h"
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>

// Fatal paths of the game end the process with std::exit while the environment is still
// initialised. The global environment is then destroyed by the exit itself: each case below
// runs in a child process under the sanitizers, which must end with the status the path asked
// for and without any sanitizer report (use after free, leak, undefined behaviour).

namespace {

using Tarn::winEnv;

constexpr int kFatal = 3;

// Reads the game's own manifest and loads its group "common" (images, fonts, sounds), as the
// game does at its start.
void loadCommonGroup() {
    Tarn::ResourceManager& rm = *winEnv().getResourceManager();
    const std::string program = std::string(ZEL_PROGRAM_DIR) + "/";
    rm.parseResourceFile(program + "res/resources.xml", program, nullptr);
    rm.loadResourceGroup("common");
}

// Starts two sounds of the group: one playing once, one looping.
void playSounds() {
    Tarn::ResourceManager& rm = *winEnv().getResourceManager();
    Tarn::SoundPlayer& player = *winEnv().getSoundPlayer();
    player.play(rm.getSound("SOUND_ZAP"), 1.0f, false);
    player.play(rm.getSound("SOUND_CHEER"), 1.0f, true);
}

void init(Tarn::Game& game) {
    winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"), nullptr);
}

// No sanitizer said anything on the child's standard error.
testing::Matcher<const std::string&> cleanExit() {
    return testing::Not(testing::HasSubstr("Sanitizer"));
}

class EnvironmentExitTest : public testing::Test {
protected:
    EnvironmentExitTest() { testing::FLAGS_gtest_death_test_style = "threadsafe"; }

    // The store lives in memory only, so a child that never returns leaves no files behind.
    zeltest::ScopedEnv home{"HOME", nullptr};
    zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", nullptr};
};

TEST_F(EnvironmentExitTest, AfterTheCommonGroupLoadedWithSoundsPlaying) {
    EXPECT_EXIT(
        {
            zeltest::UseRecordingVideo video;
            zeltest::IdleGame game;
            init(game);
            loadCommonGroup();
            playSounds();
            std::exit(kFatal);
        },
        testing::ExitedWithCode(kFatal), cleanExit());
}

// Ends the process from the frame loop while the loader thread is loading the group "common".
class ExitDuringLoadGame : public zeltest::IdleGame {
public:
    void load() override {
        loading = true;
        loadCommonGroup();
        // Keep the load running until the main thread has asked for the exit.
        while (!exiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void loadComplete() override { std::_Exit(99); } // the load must not have completed
    void update(float) override {
        if (loading) {
            exiting = true;
            std::exit(kFatal);
        }
    }

    std::atomic<bool> loading{false};
    std::atomic<bool> exiting{false};
};

TEST_F(EnvironmentExitTest, WhileTheLoaderThreadIsLoading) {
    EXPECT_EXIT(
        {
            zeltest::UseRecordingVideo video;
            ExitDuringLoadGame game;
            init(game);
            winEnv().start();
        },
        testing::ExitedWithCode(kFatal), cleanExit());
}

TEST_F(EnvironmentExitTest, AfterDestroy) {
    EXPECT_EXIT(
        {
            zeltest::UseRecordingVideo video;
            zeltest::IdleGame game;
            init(game);
            loadCommonGroup();
            playSounds();
            winEnv().destroy();
            std::exit(kFatal);
        },
        testing::ExitedWithCode(kFatal), cleanExit());
}

// A leak of our own on the loader thread: the block is dropped before the function returns.
[[gnu::noinline]] void leakOnTheLoaderThread() {
    void* volatile block = std::malloc(1234);
    static_cast<char*>(block)[0] = 1;
    block = nullptr;
}

class LeakingLoadGame : public zeltest::IdleGame {
public:
    void load() override { leakOnTheLoaderThread(); }
    void loadComplete() override { Tarn::env().stop(); }
};

// The leak checker's suppressions pass over what the system's libraries leak, never over a
// leak of ours, whichever thread made it.
TEST_F(EnvironmentExitTest, ALeakOnTheLoaderThreadFailsTheRun) {
#ifndef ZEL_LEAK_CHECK
    GTEST_SKIP() << "the leak checker is built in only with the sanitizers";
#endif
    EXPECT_EXIT(
        {
            zeltest::UseRecordingVideo video;
            LeakingLoadGame game;
            init(game);
            winEnv().start();
            winEnv().destroy();
            std::exit(0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        testing::AllOf(testing::HasSubstr("LeakSanitizer"), testing::HasSubstr("1234 byte"),
                       testing::HasSubstr("leakOnTheLoaderThread")));
}

} // namespace

namespace {

using Tarn::winEnv;

// Where the window cannot open the program says why and ends, unless running without a window
// was asked for; a size from config.txt that no screen takes falls back to the game's own.
TEST(WindowThatCannotOpen, EndsTheProgramWithTheReason) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    zeltest::ScopedEnv home("HOME", nullptr);
    zeltest::ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    EXPECT_EXIT(
        {
            zeltest::UseRecordingVideo video;
            video.setUp = [](zeltest::RecordingVideoDevice& device) { device.largestWidth = 100; };
            zeltest::IdleGame game;
            winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"),
                          nullptr);
        },
        testing::ExitedWithCode(1),
        testing::AllOf(
            testing::HasSubstr("The game window cannot open (NOT_AVAILABLE: no screen takes "
                               "this size). To run without a window, set ZEL_VIDEO=null.\n"),
            testing::Not(testing::HasSubstr("Sanitizer"))));
}

TEST(WindowThatCannotOpen, WithoutADisplayTheOpenGlWindowEndsTheProgram) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    zeltest::ScopedEnv home("HOME", nullptr);
    zeltest::ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    zeltest::ScopedEnv video("ZEL_VIDEO", "gl");
    zeltest::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    zeltest::ScopedEnv display("DISPLAY", nullptr);
    EXPECT_EXIT(
        {
            zeltest::IdleGame game;
            winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"),
                          nullptr);
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr("The game window cannot open ("),
                       testing::Not(testing::HasSubstr("Sanitizer"))));
}

TEST(WindowThatCannotOpen, AFailedLoaderThreadEndsTheProgram) {
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    zeltest::ScopedEnv home("HOME", nullptr);
    zeltest::ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    EXPECT_EXIT(
        {
            zeltest::UseRecordingVideo video;
            zeltest::IdleGame game;
            winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"),
                          nullptr);
            zeltest::refuseNewThreads();
            winEnv().start();
        },
        testing::ExitedWithCode(1),
        testing::AllOf(
            testing::HasSubstr("WinEnvironment::start: the loader thread cannot start.\n"),
            testing::Not(testing::HasSubstr("Sanitizer"))));
}

class ConfiguredWindowSize : public zeltest::HeadlessTest {};

TEST_F(ConfiguredWindowSize, ASizeNoScreenTakesFallsBackToTheGamesOwn) {
    folder.write("config.txt", R"(<config><s name="screen_width" value="5000"/>)"
                               R"(<s name="screen_height" value="4000"/></config>)");
    video.setUp = [](zeltest::RecordingVideoDevice& device) {
        device.largestWidth = 2560;
        device.largestHeight = 1600;
    };
    zeltest::StdoutCapture capture;
    startEnvironment(968, 726, "caption");
    EXPECT_THAT(zeltest::withoutTimePrefixes(capture.text()),
                testing::HasSubstr("config.txt: the window cannot open at 5000 x 4000; using "
                                   "the game's own size, 968 x 726\n"));
    ASSERT_NE(winEnv().d3d(), nullptr);
    EXPECT_TRUE(winEnv().d3d()->isOpen());
    EXPECT_EQ(winEnv().d3d()->width(), 968);
    EXPECT_EQ(winEnv().d3d()->height(), 726);
}

} // namespace
