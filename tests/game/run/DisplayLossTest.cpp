// The X server killed under the built program while it draws and shows the hub's frames, as a
// dropped remote session or a killed server ends it: the program started from a prepared tree
// with its OpenGL window on an X server of the test's own, and the server killed with SIGKILL
// once the hub has been shown for a second (its first frame-rate line), a fraction of a frame
// later in each run, so that the kill lands at different points of a frame.
// Every run must end as a stop signal ends it: the loss said, the research log's exit entry
// written, status 0; never by a fault of the OpenGL driver drawing for a window that is gone.
//
// A smoke test: the kill lands within a frame or two of the line read, apart by less than a
// loaded machine's scheduling jitter, so where in a frame it lands is chance, and the fault it
// guards against lies in the OpenGL driver, which the sanitizers do not see: it can pass
// without the device's check for the loss. That check is tested deterministically with the
// connection hung up at a chosen point of a frame (DisplayLossDisplay, tests/display).
#include "support/GameRun.h"
#include "support/OwnXServer.h"
#include "support/ProgramRun.h"
#include "support/RunRecords.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

TEST(DisplayLoss, AServerKilledWhileFramesAreShownEndsEveryRunWithItsRecords) {
    // After the first second of frames (its frame rate said), apart by fractions of a frame at
    // the game's 200 a second.
    for (const int afterMicros : {0, 1700, 3300}) {
        SCOPED_TRACE("killed " + std::to_string(afterMicros) + " us after a second of frames");
        const zeltest::GameRun tree;
        const zeltest::OwnXServer server;
        ASSERT_NE(server.display(), "") << "Xvfb did not start";
        zeltest::ProgramRun program(tree.programFolder(), tree.tree.path(), false,
                                    server.display());
        ASSERT_TRUE(program.waitFor("fps=")) << program.output;
        std::this_thread::sleep_for(std::chrono::microseconds(afterMicros));
        ::kill(server.pid(), SIGKILL);
        ASSERT_TRUE(program.waitForEnd(zeltest::ProgramRun::kGiveUp)) << program.output;
        EXPECT_TRUE(program.exited) << "ended by signal " << program.endSignal << "\n"
                                    << program.output;
        EXPECT_EQ(program.exitCode, 0) << program.output;
        EXPECT_NE(program.output.find("The connection to the display was lost: the run ends.\n"),
                  std::string::npos)
            << program.output;
        const std::string kinds =
            zeltest::readResearchLog((tree.dataFolder() / "log.txt").string()).kinds();
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.back(), 'X') << kinds;
    }
}

} // namespace
