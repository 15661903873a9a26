// The built program started from a stick, as a desktop launcher or a file manager starts it: by
// its full path, from another working folder. It plays on the stick it was started from, whatever
// else is plugged in, and a stick that stops answering while it runs takes none of its code away.
#include "game/KeyManager.h"
#include "support/ChildProcess.h"
#include "support/FatStick.h"
#include "support/GameRun.h"
#include "support/OwnXServer.h"
#include "support/ProgramRun.h"
#include "support/RunRecords.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"
#include "support/WindowKeys.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the program prints once the hub is entered and its play recorded, and once the pilot
// module, the last file of the start, is loaded.
constexpr const char* kPlaying = "===> Gamepad type";
constexpr const char* kModuleLoaded = "Pilot module (CPU) loaded";

// The hub's plays as its milestone file counts them ("locNPlay:N"), or an empty text.
std::string hubPlays(const fs::path& dataFolder) {
    KeyManager keys;
    std::ifstream in(dataFolder / "persistence" / "menu.zvp", std::ios::binary);
    for (std::string line; keys.readCodedLine(in, line);) {
        if (line.rfind("locNPlay:", 0) == 0) {
            return line;
        }
    }
    return {};
}

// Two students' sticks, each with the game's program folder (the build's program in it) and a
// data folder: the program of the second, started by its full path from a folder of neither,
// plays on the second; every file of the first stays as it was.
TEST(StickStart, TheProgramStartedFromAStickPlaysOnThatStickAlone) {
    zeltest::GameRun first;
    zeltest::GameRun second;
    zeltest::placeProgram(first.programFolder());
    const fs::path program = zeltest::placeProgram(second.programFolder());
    zeltest::TempDir home;
    const auto firstBefore = zeltest::fileContentsBelow(first.tree.path());

    zeltest::ProgramRun run(home.path(), home.path(), false, "", program);
    ASSERT_TRUE(run.waitFor(kPlaying)) << run.output;
    run.stop(SIGTERM);
    EXPECT_EQ(run.exitCode, 0) << run.output;

    EXPECT_NE(run.output.find("Program folder FOUND: " +
                              fs::canonical(second.programFolder()).string() + "/\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("slow to answer"), std::string::npos) << run.output;
    EXPECT_EQ(hubPlays(second.dataFolder()), "locNPlay:1");
    EXPECT_TRUE(fs::is_regular_file(second.dataFolder() / "log.txt"));
    EXPECT_EQ(zeltest::fileContentsBelow(first.tree.path()), firstBefore);
}

// The program folder on a disk that stops answering mid-play (the tests' FUSE disk, mounted
// afresh, so no page of the program is cached yet): the game, run from its copy in memory, needs
// no page of its file while the disk fails, and ends by its own exit at the player's close with
// its play saved in the data folder beside it (on the computer's own disk). Run from its file, it
// would die of SIGBUS at the first page of code it had not needed before.
TEST(StickStart, AProgramFolderOnADiskThatFailsMidPlayTakesNoCodeAway) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::GameRun tree;
    const fs::path program = zeltest::placeProgram(tree.programFolder());
    zeltest::TempDir home;
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::SlowDisk disk(tree.programFolder());
        zeltest::ProgramRun run(home.path(), home.path(), false, "", program);
        const bool playing = run.waitFor(kModuleLoaded) && run.waitFor(kPlaying);
        disk.failEveryCall(EIO);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (playing) {
            run.stop(SIGTERM);
        }
        disk.failEveryCall(0);
        std::printf("playing %d exited %d status %d signal %d\n%s", playing ? 1 : 0,
                    run.exited ? 1 : 0, run.exitCode, run.endSignal, run.output.c_str());
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.output.substr(0, child.output.find('\n')),
              "playing 1 exited 1 status 0 signal 0")
        << child.output;
    EXPECT_EQ(hubPlays(tree.dataFolder()), "locNPlay:1");
}

// A lab's stick, exFAT through its FUSE driver, holding the program folder and the data folder
// beside it, plugged in afresh (no page of the program cached): the game started from it by its
// full path plays in its window, entering the hub again with Esc; the stick is pulled a few
// seconds into play and the hub entered again while it is away, then the stick is plugged in
// again (a new device at the same place). The game, run from its copy in memory, waits, goes on
// once the stick is back, and ends by its own exit at the player's Q, each entry's play counted on
// the stick and nothing left waiting. Run from its file, it would die of SIGBUS once the stick is
// pulled.
TEST(StickStart, AGameOnAnExfatStickPulledMidPlayGoesOnWhenTheStickIsBack) {
    constexpr auto kPulledAfter = std::chrono::seconds(3);
    constexpr auto kAwayFor = std::chrono::seconds(4);
    constexpr auto kStep = std::chrono::seconds(60); // the longest one step of the run may take
    // What the hub prints at each entry, once its play is counted.
    constexpr const char* kHubEntered = "-----> gamepadType = ";
    std::string why;
    if (!zeltest::sticksAllowed(zeltest::StickFormat::Exfat, why)) {
        GTEST_SKIP() << why;
    }
    const zeltest::OwnXServer server;
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    const std::string display = server.display();
    zeltest::GameRun tree;
    const fs::path stick = tree.tree.path() / "stick";
    fs::create_directory(stick);
    for (const fs::path& folder : {tree.programFolder(), tree.dataFolder()}) {
        fs::copy(folder, stick / folder.filename(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    const fs::path program = zeltest::placeProgram(stick / "zelvane101");
    // The program, its pilot module and the resources, with room for the run's records.
    const std::size_t bytes = fs::file_size(program) * 2 + (std::size_t{64} << 20);
    zeltest::TempDir home;
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::FatStick drive(stick, zeltest::StickFormat::Exfat, bytes);
        zeltest::ProgramRun run(home.path(), home.path(), false, display, program);
        bool played = run.waitFor(kModuleLoaded) && run.waitForTimes(kHubEntered, 1);
        const auto playStarted = std::chrono::steady_clock::now();
        played = played && zeltest::tapKeyAtWindows(display, "Escape") &&
                 run.waitForTimes(kHubEntered, 2, kStep);
        std::this_thread::sleep_until(playStarted + kPulledAfter);
        const auto pulled = std::chrono::steady_clock::now();
        drive.pull();
        const bool tapped = zeltest::tapKeyAtWindows(display, "Escape");
        const bool throughPull =
            !run.waitForEnd(pulled + kAwayFor - std::chrono::steady_clock::now());
        drive.plugIn();
        const bool back = run.waitFor(" is back: the game goes on.", kStep) &&
                          run.waitForTimes(kHubEntered, 3, kStep);
        if (zeltest::tapKeyAtWindows(display, "q")) {
            run.waitForEnd(kStep);
        }
        if (!run.exited) {
            run.stop(SIGKILL);
        }
        drive.keepWhatItHolds();
        std::printf("played %d entered away %d through the pull %d back %d exited %d status %d "
                    "signal %d\n%s",
                    played ? 1 : 0, tapped ? 1 : 0, throughPull ? 1 : 0, back ? 1 : 0,
                    run.exited ? 1 : 0, run.exitCode, run.endSignal, run.output.c_str());
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.output.substr(0, child.output.find('\n')),
              "played 1 entered away 1 through the pull 1 back 1 exited 1 status 0 signal 0")
        << child.output;
    EXPECT_EQ(hubPlays(stick / "zelNoDelete"), "locNPlay:3");
    // The log whole on the stick, the run's exit entry at its end.
    const zeltest::ResearchLog log =
        zeltest::readResearchLog((stick / "zelNoDelete" / "log.txt").string());
    EXPECT_EQ(log.damaged, 0);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().kind(), 'X');
    EXPECT_FALSE(fs::exists(home.path() / ".local/share/Tarn/recovery")) << child.output;
}

} // namespace
