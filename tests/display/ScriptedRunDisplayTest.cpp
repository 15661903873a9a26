// Scripted runs of the whole game in the real window: the test world's craft in flight, saved
// for a person to look at (artefacts/test-world-flight.png) and checked where the craft is; the
// notice of records that cannot be saved over the world (artefacts/records-notice.png); and the
// X server lost under a running game.
#include "e2e/TestWorld.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/OwnXServer.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"
#include "support/UnsavedBand.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The test world filed under its index, its parse file in the data folder, and the world
// entered as a hub door enters it, after frame 1.
void enterTheTestWorld(zeltest::ScriptedRun& run) {
    run.fileWorld(testworld::kIndex, [](Zelvane& game) { return testworld::make(game); });
    run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    run.enterWorld(1, testworld::kIndex);
}

TEST(ScriptedRunDisplay, TheTestWorldsCraftRisesInTheRealWindow) {
    constexpr int kShot = 330;
    zeltest::ScriptedRun run;
    enterTheTestWorld(run);
    run.holdKey(160, 200, SDLK_UP);
    run.drawFrom = kShot;
    // The centre of a foot's picture (mass 1: the hull carries eyes and markers, the foot
    // nothing over it), where the game maps it on the screen, and a corner of the window.
    run.screenshot(
        kShot, "test-world-flight", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            const MassMotion foot = game.crafts[0]->getMassMotion(0, 1);
            const double x = foot.x;
            const double y = foot.y;
            const int px = static_cast<int>(std::lround(game.view.screenX(x)));
            const int py = static_cast<int>(std::lround(game.view.screenY(y)));
            run.keep("pixels", std::to_string(y) + " " + std::to_string(shot.rgb(px, py)) + " " +
                                   std::to_string(shot.rgb(2, 2)));
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    double height = 0.0;
    std::uint32_t foot = 0;
    std::uint32_t corner = 0;
    std::istringstream(run.kept("pixels")) >> height >> foot >> corner;
    EXPECT_GT(height, 1.0) << "in flight";
    // The fixture mass's picture is blue; the window behind it is dark.
    const int red = static_cast<int>(foot >> 16);
    const int blue = static_cast<int>(foot & 0xFF);
    EXPECT_GT(blue, red + 0x30) << std::hex << foot;
    EXPECT_LT(corner & 0xFF, 0x40u) << std::hex << corner;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                        "test-world-flight.png"));
}

// While a record cannot be written (here the data folder's "persistence/" is gone when the T
// key's milestone is written), a band across the top of the window tells the student, over the
// world; once the record is written at the next write, the band is gone.
TEST(ScriptedRunDisplay, TheNoticeOfUnsavedRecordsShowsOverTheWorldUntilTheyAreWritten) {
    constexpr int kShot = 160;
    zeltest::ScriptedRun run;
    enterTheTestWorld(run);
    const std::filesystem::path persistence = run.dataFolder() / "persistence";
    const std::filesystem::path away = run.dataFolder() / "away";
    run.at(120, [&](Zelvane&) { std::filesystem::rename(persistence, away); });
    run.tapKey(130, SDLK_t, 't');
    run.drawFrom = kShot;
    run.screenshot(kShot, "records-notice",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       run.keep("band", zeltest::unsavedBandSeen(game, shot));
                   });
    run.at(170, [&](Zelvane&) { std::filesystem::rename(away, persistence); });
    run.tapKey(180, SDLK_t, 't');
    run.at(200, [&run](Zelvane& game) {
        run.keep("after", game.keyManager.records().anyWaiting() ? "waiting" : "written");
    });
    run.closeWindow(200);
    ASSERT_TRUE(run.play(250).endedWith(0));

    zeltest::expectTheUnsavedBand(run.kept("band"));
    EXPECT_EQ(run.kept("after"), "written");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                        "records-notice.png"));
}

// The X server ends while the test world runs (a remote session dropped): the game ends its run
// as at a stop signal, the research log gets the entry left pending and the exit entry, and the
// status is 0.
TEST(ScriptedRunDisplay, LosingTheXServerEndsTheRunWithItsRecords) {
    const zeltest::OwnXServer server;
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    const zeltest::ScopedEnv display("DISPLAY", server.display().c_str());
    zeltest::ScriptedRun run;
    run.window = true;
    enterTheTestWorld(run);
    run.tapKey(130, SDLK_t, 't'); // its event entry waits for a flush
    const pid_t serverPid = server.pid();
    run.at(150, [serverPid](Zelvane&) { ::kill(serverPid, SIGKILL); });
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("The connection to the display was lost: the run ends.\n"),
              std::string::npos)
        << outcome.tail();
    const zeltest::ResearchLog log = run.researchLog();
    EXPECT_EQ(log.damaged, 0);
    const std::string kinds = log.kinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), 'X') << kinds;
    ASSERT_EQ(log.ofKind('E').size(), 1u) << kinds;
    EXPECT_EQ(log.ofKind('E')[0].rest().at(0), std::to_string(testworld::kKeyEventCode));
}

} // namespace
