#pragma once

#include "framework/windows/WinTexture.h"
#include "platform/Clock.h"
#include "support/ChildProcess.h"
#include "support/IdleGame.h"
#include "support/RecordingVideo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>

namespace zeltest {

// The fixture of tests that run the environment without a window: every drawing device made is
// a recording one (video), the clock is the test's own (clock, in place for the test's life),
// and the home folder is a temporary folder of the test's own (folder), entered as the working
// folder. startEnvironment starts the environment; TearDown destroys it if it is still started,
// before the fixture's own members go.
class HeadlessTest : public testing::Test {
protected:
    HeadlessTest() { platform::setClock(&clock); }
    ~HeadlessTest() override { platform::setClock(nullptr); }
    void TearDown() override { stopEnvironment(); }

    // Starts the environment for the game (by default one that does nothing).
    void startEnvironment(int width, int height, const char* caption, Tarn::Game* game = nullptr);
    // Destroys the environment if it is started.
    void stopEnvironment();
    // Runs the body in a child process (runInChild) that starts the environment afresh, as
    // startEnvironment last started it, before the body: the environment here is stopped first,
    // so that the child is forked before any of its engines' threads exists. The body may end
    // the process; the environment here stays stopped.
    ChildRun inFreshChild(const std::function<void()>& body);
    // The started environment's device reports these texture limits from now on (its own
    // when none), and the environment sets the device up again, as after a reset, to take them.
    void limitTextures(std::optional<Tarn::TextureLimits> limits);

    TempDir folder{true};
    ScopedEnv home{"HOME", folder.path().c_str()};
    ScopedEnv dataHome{"XDG_DATA_HOME", nullptr};
    platform::ManualClock clock;
    UseRecordingVideo video;

private:
    IdleGame idle_;
    bool started_ = false;
    int width_ = 968;
    int height_ = 726;
    std::string caption_ = "caption";
    Tarn::Game* startedGame_ = nullptr;
};

} // namespace zeltest
