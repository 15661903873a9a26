#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Messages are checked line by line; keep the console unbuffered so nothing is lost
    // when a test dies.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
