#include "platform/GlCheck.h"
#include "support/SkippedStatus.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// After the test framework's headers: Xlib's macros (None, Bool, Status) would clash with them.
#include <X11/Xlib.h>

namespace {

// Under CTest's resource allocation (scripts/xdisplays) a display test is given one virtual X
// display of a pool, as "id:<display number>,slots:1"; it draws there instead of on the one
// display the run started with.
void useAllocatedDisplay() {
    const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_X_DISPLAY");
    if (given == nullptr) {
        return;
    }
    std::string text = given;
    const auto start = text.find("id:");
    if (start == std::string::npos) {
        return;
    }
    const auto end = text.find(',', start);
    const std::string number =
        text.substr(start + 3, end == std::string::npos ? end : end - start - 3);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // An X server resets itself when its last client leaves and turns connections away until it
    // is done (the pool's servers are started with -noreset, a server started by hand may not
    // be): the test waits until its display takes a connection (at most ten seconds), then
    // keeps that connection open to its end, so that the server has a client all the while and
    // the windows the test opens and closes never leave it without one.
    static Display* held = nullptr;
    for (int tries = 0; tries < 100 && held == nullptr; ++tries) {
        held = XOpenDisplay(nullptr);
        if (held == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Messages are checked line by line; keep the console unbuffered so nothing is lost
    // when a test dies.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    useAllocatedDisplay();
    // A failed OpenGL call fails the test that made it.
    platform::setGlErrorHandler([](const char* message) { ADD_FAILURE() << message; });
    testing::InitGoogleTest(&argc, argv);
    return zeltest::programStatus(RUN_ALL_TESTS());
}
