// The built program started on a data folder whose drive answers every call late, as a stick or
// a network home far away may: the start never leaves the student without a window. Once the
// drive has left a call unanswered for a second and a half, a window says that the data folder is
// slow to answer, and the game goes on to its hub once the drive answers.
#include "support/ChildProcess.h"
#include "support/GameRun.h"
#include "support/OwnXServer.h"
#include "support/ProgramRun.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"
#include "support/WindowKeys.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSlow = " is slow to answer. The game goes on as soon as it answers.";

// A caption of a window on the display that holds the text, waited for up to the time given;
// empty when none came.
std::string captionWith(const std::string& display, const std::string& text,
                        std::chrono::steady_clock::duration within) {
    const auto until = std::chrono::steady_clock::now() + within;
    do {
        for (const std::string& caption : zeltest::windowCaptions(display)) {
            if (caption.find(text) != std::string::npos) {
                return caption;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

// At 2 s a call: within a few seconds a window is open whose caption says the data folder is slow
// to answer, and the console says so once; with the delay gone, the console says the folder
// answers and the game goes on to its hub.
TEST(SlowStart, AWindowSaysTheDataFolderIsSlowAndTheGameGoesOnOnceItAnswers) {
    constexpr auto kSaidWithin = std::chrono::seconds(20); // a sanitizer build starts slowly
    constexpr auto kStep = std::chrono::seconds(60);
    constexpr const char* kPlaying = "===> Gamepad type";
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    const zeltest::OwnXServer server;
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    const std::string display = server.display();
    zeltest::GameRun tree;
    const fs::path program = zeltest::placeProgram(tree.programFolder());
    const std::string folder = "The data folder " + fs::canonical(tree.dataFolder()).string() + "/";
    zeltest::TempDir home;
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::SlowDisk disk(tree.dataFolder(), std::chrono::seconds(2));
        zeltest::ProgramRun run(home.path(), home.path(), false, display, program);
        const bool said = run.waitFor(kSlow, kSaidWithin);
        const std::string caption = captionWith(display, kSlow, std::chrono::seconds(5));
        disk.setDelay(std::chrono::milliseconds(0));
        const bool playing = run.waitFor(kPlaying, kStep);
        run.stop(SIGTERM);
        std::printf("said %d playing %d status %d\n%s\n%s", said ? 1 : 0, playing ? 1 : 0,
                    run.exitCode, caption.c_str(), run.output.c_str());
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.output.substr(0, child.output.find('\n')), "said 1 playing 1 status 0")
        << child.output;
    const std::string caption = child.output.substr(child.output.find('\n') + 1);
    EXPECT_EQ(caption.substr(0, caption.find('\n')),
              std::string("Zelvane 101, Fall 2017, Ver. 1.41 - ") + folder + kSlow)
        << child.output;
    const std::string console = caption.substr(caption.find('\n') + 1);
    const std::size_t slow = console.find(folder + kSlow + "\n");
    EXPECT_NE(slow, std::string::npos) << console;
    EXPECT_EQ(console.find(kSlow, slow + folder.size() + 1), std::string::npos) << console;
    EXPECT_NE(console.find(folder + " answers: the game goes on.\n"), std::string::npos) << console;
}

// Closing the window that says the drive is slow ends the start at once, as a stop signal before
// play does: status 0, and the game never enters its hub.
TEST(SlowStart, ClosingTheWaitingWindowEndsTheStart) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    const zeltest::OwnXServer server;
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    const std::string display = server.display();
    zeltest::GameRun tree;
    const fs::path program = zeltest::placeProgram(tree.programFolder());
    zeltest::TempDir home;
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::SlowDisk disk(tree.dataFolder(), std::chrono::seconds(2));
        zeltest::ProgramRun run(home.path(), home.path(), false, display, program);
        const bool shown = run.waitFor(kSlow, std::chrono::seconds(20)) &&
                           !captionWith(display, kSlow, std::chrono::seconds(5)).empty();
        const bool closed = shown && zeltest::closeWindowsAt(display, kSlow);
        const bool ended = run.waitForEnd(std::chrono::seconds(10));
        disk.setDelay(std::chrono::milliseconds(0));
        if (!ended) {
            run.stop(SIGKILL);
        }
        std::printf("shown %d closed %d ended %d exited %d status %d\n%s", shown ? 1 : 0,
                    closed ? 1 : 0, ended ? 1 : 0, run.exited ? 1 : 0, run.exitCode,
                    run.output.c_str());
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.output.substr(0, child.output.find('\n')),
              "shown 1 closed 1 ended 1 exited 1 status 0")
        << child.output;
    EXPECT_EQ(child.output.find("Entering loadComplete"), std::string::npos) << child.output;
}

} // namespace
