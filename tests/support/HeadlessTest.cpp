/*
 * Starts and stops the environment for a test and remembers the arguments of the last start, so
 * that a child process can start it again in the same way.
 */
#include "support/HeadlessTest.h"

#include "framework/WideString.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"

namespace zeltest {

void HeadlessTest::startEnvironment(int width, int height, const char* caption, Tarn::Game* game) {
    width_ = width;
    height_ = height;
    caption_ = caption;
    startedGame_ = game;
    Tarn::winEnv().init(game != nullptr ? game : &idle_, width, height, false, caption,
                        Tarn::WideString("zelvane.dat"), nullptr);
    started_ = true;
}

ChildRun HeadlessTest::inFreshChild(const std::function<void()>& body) {
    stopEnvironment();
    return runInChild([&] {
        startEnvironment(width_, height_, caption_.c_str(), startedGame_);
        body();
    });
}

void HeadlessTest::limitTextures(std::optional<Tarn::TextureLimits> limits) {
    RecordingVideoDevice& device = video.device();
    // Earlier limits are dropped first, so that the copy below starts from the device's own caps
    // and successive calls do not add up.
    device.reportedCaps.reset();
    if (limits) {
        platform::VideoCaps caps = device.caps();
        caps.maxTextureWidth = limits->maxWidth;
        caps.maxTextureHeight = limits->maxHeight;
        caps.powerOfTwoTexturesOnly = limits->powerOfTwoOnly;
        device.reportedCaps = caps;
    }
    Tarn::winEnv().d3d()->setupDevice();
}

void HeadlessTest::stopEnvironment() {
    // The flag lets TearDown follow an earlier stop, such as the one in inFreshChild, without
    // destroying the environment twice.
    if (started_) {
        Tarn::winEnv().destroy();
        started_ = false;
    }
}

} // namespace zeltest
