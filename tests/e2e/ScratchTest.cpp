// The sandbox (world 10, "scratch") played by the harness: the real game in a child process,
// headless. With the shipped module ("lib/cpuPilotF17.so", no "lib/dynPilot.so") the module's
// lander is flown by Left, Right and Up to a soft upright touchdown; with the recording module,
// which the game finds first and so asks for no simulation, the room stays empty. Q leaves both.
#include "e2e/ScratchPlayer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using scratchtest::Player;

TEST(ScratchE2E, scratch_LanderFlownToASoftUprightTouchdownThenQLeaves) {
    zeltest::ScriptedRun run;
    Player p(run);
    p.flyToTouchdownThenQuit();
    const zeltest::RunOutcome outcome = run.play(4000);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& out = outcome.console;
    EXPECT_NE(out.find("Pilot module (CPU) loaded!!!!\n"), std::string::npos);
    EXPECT_EQ(zeltest::countOf(out, "Loading Scratch resources\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(out, "Unloading Scratch resources\n"), 1) << outcome.tail();
    EXPECT_EQ(out.find("no simulation entry points"), std::string::npos);

    // The turn went left and came back; the lander came down under 2 m/s, upright, on the floor.
    double mostTilt = 0.0;
    std::istringstream(run.kept("turn")) >> mostTilt;
    EXPECT_GT(mostTilt, 0.1) << "Left turned the lander";
    int result = 0;
    double lowerY = 0.0;
    double tilt = 1.0;
    double speed = 99.0;
    std::istringstream(run.kept("down")) >> result >> lowerY >> tilt >> speed;
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(lowerY, 0.5, 1e-6) << "the lower mass rests on the floor";
    EXPECT_LT(std::abs(tilt), 0.1);
    EXPECT_LT(speed, 2.0);
    EXPECT_EQ(run.kept("downFrame"), std::to_string(scratchtest::kTouchdownFrame))
        << "the display suite's screenshot follows the touchdown";
}

TEST(ScratchE2E, scratch_WithoutTheSimulationTheRoomIsEmptyAndQLeaves) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Recording);
    run.enterWorld(1, scratchtest::kWorld);
    int step = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (step == 0 && game.currentWorld == scratchtest::kWorld && game.worldState == 2 &&
            game.worldLive) {
            std::ostringstream seen;
            const scratch::World& w = game.scratchWorld;
            seen << w.simulated << " " << w.masses + w.sticks + w.thrusters + w.textures << " "
                 << game.view.left << " " << game.view.fovWidth;
            run.keep("room", seen.str());
            run.sendKey(true, SDLK_q, 'q');
            step = 1;
        } else if (step == 1) {
            run.sendKey(false, SDLK_q);
            step = 2;
        }
    };
    run.endWhen = [&step](Zelvane& game) {
        return step == 2 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(2000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(zeltest::countOf(outcome.console,
                               "wScratchInit: pilot module has no simulation entry points.\n"),
              1)
        << outcome.tail();
    EXPECT_EQ(run.kept("room"), "0 0 0 80");
    EXPECT_EQ(run.moduleRecord().find("SimItf"), std::string::npos) << run.moduleRecord();
}

} // namespace
