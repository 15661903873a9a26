#include "platform/GlCheck.h"

#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Messages are checked line by line; keep the console unbuffered so nothing is lost
    // when a test dies.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A failed OpenGL call fails the test that made it.
    platform::setGlErrorHandler([](const char* message) { ADD_FAILURE() << message; });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
