// RotaTool (world 25) end to end, entered through the registry with a game pad: the start entry
// is in the research log at once; the auxiliary stick turns the ring and the right stick moves
// slider 1 out; A shows slider 2; the left trigger shows the acceleration arrows; Q writes the
// exit entry and returns to the hub.
#include "game/Zelvane.h"
#include "support/PumpPlayer.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "worlds/wRotaTool.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using zeltest::PumpPlayer;

constexpr int kRotaTool = 25;

std::string kindsOfWorld(const zeltest::ResearchLog& log, int world) {
    std::string kinds;
    for (const zeltest::LogEntry& entry : log.entries) {
        if (entry.isEntry() && entry.world() == world) {
            kinds += entry.kind();
        }
    }
    return kinds;
}

TEST(RotaToolE2E, RotaTool_TheSticksTurnTheRingAndMoveTheSlidersThenQReturnsToTheHub) {
    zeltest::ScriptedRun run;
    PumpPlayer player(run, kRotaTool);
    int runningFrames = 0;
    int stage = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (!PumpPlayer::running(game, kRotaTool)) {
            if (stage == 4) {
                run.sendKey(false, SDLK_q);
            }
            return;
        }
        ++runningFrames;
        const rotatool::ToolState& tool = rotatool::worldValues().tool;
        if (runningFrames == 1) {
            run.keep("startLog", kindsOfWorld(run.researchLog(), kRotaTool));
            run.keep("start", std::to_string(tool.one.pos) + "," + std::to_string(tool.theta));
            player.setAuxX(-1.0); // alpha +0.12
            player.setStick(1.0); // slider 1 outward at 0.8 m/s^2
        }
        if (runningFrames == 201) { // one second of both sticks
            run.keep("oneSecond", std::to_string(tool.omega) + "," + std::to_string(tool.one.vel) +
                                      "," + std::to_string(tool.one.pos));
            player.setAuxX(0.0);
            player.setStick(0.0);
            player.tap(2); // A
            stage = 1;
        }
        if (runningFrames == 203) {
            player.releaseButtons();
            run.keep("two", std::string(tool.twoShown ? "shown" : "hidden") + "," +
                                std::to_string(tool.selected) + "," + std::to_string(tool.two.pos));
            player.tap(7); // the left trigger, held
            stage = 2;
        }
        if (runningFrames == 210) {
            run.keep("arrows", std::string(tool.accelerationArrows ? "acc" : "-") +
                                   (tool.velocityArrows ? "vel" : "-"));
            player.releaseButtons();
        }
        if (runningFrames == 215) {
            run.keep("released", tool.accelerationArrows ? "acc" : "-");
            run.keep("log", kindsOfWorld(run.researchLog(), kRotaTool));
            run.sendKey(true, SDLK_q, 'q');
            stage = 3;
        }
        if (stage == 3 && runningFrames == 216) {
            run.sendKey(false, SDLK_q);
            stage = 4;
        }
    };
    run.endWhen = [&stage](Zelvane& game) {
        return stage == 4 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(2000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("startLog"), "S") << "written at Init";
    EXPECT_EQ(run.kept("start"), "4.000000,0.000000");
    // One second at alpha 0.12 and 0.8 m/s^2: omega 0.12, vel 0.8, pos 4.4 (one step of lag).
    double omega = 0.0, vel = 0.0, pos = 0.0;
    char comma = 0;
    std::istringstream(run.kept("oneSecond")) >> omega >> comma >> vel >> comma >> pos;
    EXPECT_NEAR(omega, 0.12, 0.002);
    EXPECT_NEAR(vel, 0.8, 0.01);
    EXPECT_NEAR(pos, 4.4, 0.01);
    EXPECT_EQ(run.kept("two"), "shown,2,-3.000000");
    EXPECT_EQ(run.kept("arrows"), "accvel");
    EXPECT_EQ(run.kept("released"), "-");
    EXPECT_EQ(run.kept("log"), "S");
    const zeltest::ResearchLog log = run.researchLog();
    // The quit's exit entry, then the run's when the window closes in the hub, which carries the
    // last world started (the hub writes no start entry).
    EXPECT_EQ(kindsOfWorld(log, kRotaTool), "SXX");
    const std::string& out = outcome.console;
    EXPECT_NE(out.find("Loading RotaTool resources\n"), std::string::npos) << outcome.tail();
    EXPECT_NE(out.find("Unloading RotaTool resources\n"), std::string::npos);
}

} // namespace

namespace {

// Without its room the tool cannot be set up: the set-up's fatal path with the tool's reason.
TEST(RotaToolE2E, RotaTool_WithoutItsBoundaryTheGameEndsWithTheReason) {
    zeltest::ScriptedRun run;
    run.ownResourceFolder();
    std::filesystem::remove(run.programFolder() / "res" / "spiro"); // the link to the build's
    PumpPlayer player(run, kRotaTool);
    const zeltest::RunOutcome outcome = run.play(200);
    EXPECT_TRUE(outcome.endedWith(1));
    EXPECT_NE(outcome.console.find("Zelvane FAILURE!!!\n  wRotaToolInit: Unable to load boundary "
                                   "init file.\n"),
              std::string::npos)
        << outcome.tail();
}

} // namespace
