// Pump2 (world 21) end to end, entered through the registry with the default parse file and a
// game pad: the body swings under its pivot at (10, 10) (nothing the pad does changes that: the
// world evaluates nothing), Q returns to the hub, and the world writes nothing. With a broken
// parse file Q waits and the window closes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/PumpPlayer.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zeltest::PumpPlayer;

constexpr int kPump2 = 21;

// The frame callback gathers values while the game runs, `keep` stores them as text under a name,
// and the checks after `play` read them back with `kept`.
TEST(Pump2E2E, Pump2_TheBodySwingsUnderItsPivotAndQReturnsToTheHub) {
    zeltest::ScriptedRun run;
    PumpPlayer player(run, kPump2);
    int runningFrames = 0;
    double pivotDrift = 0.0;
    // Both extremes start outside the heights expected here, so the first sample replaces them,
    // and a swing never sampled fails its check.
    double lowest = 99.0;
    double highestAfter = -99.0;
    bool quit = false;
    run.everyFrame = [&](Zelvane& game, int) {
        player.releaseButtons();
        // Frames outside the running world don't count, and the craft is read only past this
        // point.
        if (!PumpPlayer::running(game, kPump2)) {
            return;
        }
        ++runningFrames;
        const TinkerToy& craft = *game.crafts[0];
        const TTMass& bob = craft.masses[0];
        const TTMass& pivot = craft.masses[1];
        // Keeping the largest distance catches a brief excursion that the final position would
        // hide.
        pivotDrift = std::max(pivotDrift, std::hypot(pivot.x - 10.0, pivot.y - 10.0));
        lowest = std::min(lowest, bob.y);
        // Sampling from the first frame would let the height the bob starts from pass for the
        // upswing.
        if (runningFrames > 400) { // past the lowest point: back up the other side
            highestAfter = std::max(highestAfter, bob.y);
        }
        if (runningFrames == 100) {
            player.setStick(1.0); // read by no equation in this world
            player.tap(1);
        }
        if (runningFrames == 1200 && !quit) {
            // In world 17 the stick shows in command 1 and the button ramp in command 100, so
            // zeros here, 1100 frames after the input, show that neither was driven.
            run.keep("commands", std::to_string(game.pilotItf.blocks[0].commands[1]) + "," +
                                     std::to_string(game.pilotItf.blocks[0].commands[100]));
            run.keep("loose", std::to_string(craft.masses[4].y));
            run.keep("swing", std::to_string(pivotDrift) + "," + std::to_string(lowest) + "," +
                                  std::to_string(highestAfter));
            run.sendKey(true, SDLK_q, 'q');
            quit = true;
        } else if (quit) {
            // Q goes up one running frame after it went down, so the game sees a full key press.
            run.sendKey(false, SDLK_q);
        }
    };
    // The run also begins at the hub, so without `quit` this would hold before the world was
    // entered.
    run.endWhen = [&quit](Zelvane& game) {
        return quit && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(4000);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& out = outcome.console;
    EXPECT_EQ(zeltest::countOf(out, "Loading Pump resources\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(out, "Unloading Pump resources\n"), 1);
    EXPECT_EQ(zeltest::countOf(out, "Event Type = -1;  Craft Type = 1\n"), 1);
    // One message per running update up to the Q at frame 1200; updates after it may add more,
    // hence a lower bound.
    EXPECT_GE(zeltest::countOf(
                  out, "Outdated use of SimpleItf::eval: must update to SimpleVarVals version.\n"),
              1200);
    EXPECT_EQ(out.find("simpleItf did not parse"), std::string::npos);
    EXPECT_EQ(run.kept("commands"), "0.000000,0.000000");
    EXPECT_NEAR(std::stod(run.kept("loose")), 35.0, 1e-6);
    double drift = 0.0, low = 0.0, high = 0.0;
    char comma = 0;
    // `comma` swallows the separators: "0.000000,5.000001,9.900000" gives 0, 5.000001 and 9.9.
    std::istringstream(run.kept("swing")) >> drift >> comma >> low >> comma >> high;
    // The text has six decimals, so only a drift printed as 0.000000 passes; 0.000001 already
    // fails.
    EXPECT_LT(drift, 1e-6) << "the pivot stays on its grip";
    // The lowest point is 10 - 5 = 5 m, with 0.1 m to spare.
    EXPECT_LT(low, 5.1) << "the bob, 5 m out, swings down below the pivot";
    EXPECT_GT(high, 9.0) << "and up the other side, near the pivot's height";

    // Other worlds may log entries, so each one's world is checked instead of expecting an empty
    // log.
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), kPump2) << entry.text;
    }
    EXPECT_EQ(zeltest::filesBelow(run.dataFolder() / "passcodes"), 0);
    EXPECT_EQ(zeltest::filesBelow(run.dataFolder() / "data"), 0);
}

TEST(Pump2E2E, Pump2_BrokenParseFileHoldsTheQuitUntilTheWindowCloses) {
    zeltest::ScriptedRun run;
    // The file must be in place before `play` starts the game; "oops" stands where a count
    // belongs.
    run.writeData("parseFiles/pump.txt", "timeTag:0\nctxFirst:Y\nnFunctionContexts:oops\n");
    PumpPlayer player(run, kPump2);
    int runningFrames = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (!PumpPlayer::running(game, kPump2)) {
            return;
        }
        ++runningFrames;
        if (runningFrames == 50) {
            run.keep("parseOk", game.parseOk ? "yes" : "no");
            run.sendKey(true, SDLK_q, 'q');
        }
        if (runningFrames == 52) {
            run.sendKey(false, SDLK_q);
        }
        // 250 frames after Q went down, the world and its state show whether the quit was held.
        if (runningFrames == 300) {
            run.keep("stillThere",
                     std::to_string(game.currentWorld) + "," + std::to_string(game.worldState));
        }
    };
    // The world is never left here, so a frame count has to end the run.
    run.endWhen = [&runningFrames](Zelvane&) { return runningFrames >= 300; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("parseOk"), "no");
    EXPECT_EQ(run.kept("stillThere"), "21,2");
    // One below the 300 counted frames, leaving room for a single frame without its message.
    EXPECT_GE(zeltest::countOf(outcome.console, "simpleItf did not parse\n"), 299);
    EXPECT_EQ(outcome.console.find("Outdated use"), std::string::npos);
    EXPECT_EQ(outcome.console.find("Unloading Pump resources"), std::string::npos);
}

} // namespace
