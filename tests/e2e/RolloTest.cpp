// The balloon hall (world 8, "rollo") played by the harness: the real game in a child process,
// headless, on a fresh data folder, flown by the shipped module from the keyboard or by the tests'
// autopilot, and checked against the files the run writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HubReturn.h"
#include "support/ScriptedRun.h"
#include "toolkit/Rotator.h"
#include "worlds/wRollo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kRollo = rollo::kWorld;

bool inRollo(const Zelvane& game) {
    return game.currentWorld == kRollo && game.worldLive && game.crafts != nullptr;
}

double massY(Zelvane& game, int m) {
    return game.crafts[0]->getMassMotion(0, m).y;
}

// Entered from the hub at frame 1; the fade-in runs 2 s (400 frames of 5 ms), so the run starts
// near frame 400 and the door (0.2 rad/s to 1.8 rad) is open 9 s later.
TEST(RolloE2e, rollo_ShippedModuleLiftsFillsAndEmptiesTheBalloonsAndQuits) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.enterWorld(1, kRollo);
    run.everyFrame = [&run](Zelvane& game, int) {
        if (!inRollo(game)) {
            return;
        }
        if (game.worldState == 1 && run.kept("zoomIn").empty() && game.playClock.introStart >= 0) {
            run.keep("zoomIn", std::to_string(game.view.zoom));
        }
        if (game.worldState == 2 && run.kept("zoomRun").empty()) {
            run.keep("zoomRun", std::to_string(game.view.zoom));
            run.keep("y0", std::to_string(massY(game, 1)));
        }
        if (game.worldState == 2 && game.playClock.playTime > 9.5 && run.kept("door").empty()) {
            run.keep("door", std::to_string(game.playClock.rotators[0].state));
        }
    };
    run.holdKey(2500, 300, SDLK_UP);
    run.at(2800, [&run](Zelvane& game) { run.keep("y1", std::to_string(massY(game, 1))); });
    run.tapKey(2900, SDLK_SPACE, ' ');
    run.at(2960, [&run](Zelvane& game) {
        run.keep("full", std::to_string(game.pilotItf.blocks[0].commands[100]));
    });
    run.tapKey(3000, SDLK_SPACE, ' ');
    run.at(3060, [&run](Zelvane& game) {
        run.keep("empty", std::to_string(game.pilotItf.blocks[0].commands[100]));
    });
    run.tapKey(3100, SDLK_q, 'q');
    run.endWhen = zeltest::backAtTheHubAfter(inRollo);
    const zeltest::RunOutcome outcome = run.play(5000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Rollo resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "===========> 1"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Rollo resources"), 1);
    EXPECT_NEAR(std::stod(run.kept("zoomIn")), 7.0, 0.1);
    EXPECT_NEAR(std::stod(run.kept("zoomRun")), 4.0, 0.1);
    EXPECT_EQ(run.kept("door"), std::to_string(Rotator::kOpen));
    EXPECT_GT(std::stod(run.kept("y1")), std::stod(run.kept("y0")) + 1.0);
    EXPECT_EQ(std::stod(run.kept("full")), 1.0);
    EXPECT_EQ(std::stod(run.kept("empty")), 0.0);

    const zeltest::KeyValueFile milestones = run.persistence("rollo.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    EXPECT_EQ(milestones.value("nLocMS"), "12");
    // The start entry: world 8, the craft number 0 as its level and the level number 1 as its
    // variant.
    int starts = 0;
    for (const zeltest::LogEntry& entry : run.researchLog().ofKind('S')) {
        if (entry.world() == kRollo) {
            ++starts;
            EXPECT_EQ(entry.level(), 0);
            ASSERT_FALSE(entry.rest().empty());
            EXPECT_EQ(entry.rest()[0], "1");
        }
    }
    EXPECT_EQ(starts, 1);
}

// A crash: once the run has started, body 0 is carried (as a flight would bring it) to the right
// wall with the pokey against it; the pokey's contact breaks the craft, and the world starts again
// without loading its group a second time. Q on the second run returns to the hub.
TEST(RolloE2e, rollo_APokeyIntoAWallReentersWithoutLoadingAgain) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.enterWorld(1, kRollo);
    int phase = 0;
    int since = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        ++since;
        const auto next = [&] {
            ++phase;
            since = 0;
        };
        switch (phase) {
        case 0: // running: the pokey to the wall
            if (inRollo(game) && game.worldState == 2 && since > 20) {
                game.crafts[0]->shiftMassRangeTo(0, 0, 7, rollo::kDomainWidth - 0.3, 120.0);
                next();
            }
            break;
        case 1: // the crash ends the run and the fade-out starts
            if (inRollo(game) && game.worldState == 3) {
                run.keep("intact", std::to_string(game.crafts[0]->intact));
                run.keep("restart", std::to_string(game.restartWorld));
                next();
            }
            break;
        case 2: // the second entry: Q once running
            if (inRollo(game) && game.worldState == 2 && game.mileStone.getLocNPlay() == 2) {
                run.keep("secondStart", std::to_string(massY(game, 1)));
                run.sendKey(true, SDLK_q, 'q');
                next();
            }
            break;
        case 3:
            if (since == 2) {
                run.sendKey(false, SDLK_q);
            }
            break;
        default:
            break;
        }
    };
    run.endWhen = [&phase](Zelvane& game) {
        return phase == 3 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("intact"), "0");
    EXPECT_EQ(run.kept("restart"), "1");
    // Back on the ledge for the second run.
    EXPECT_NEAR(std::stod(run.kept("secondStart")), rollo::kStartY, 0.5);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Rollo resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "===========> 1"), 2);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Rollo resources"), 1);
    EXPECT_EQ(run.persistence("rollo.zvp").value("locNPlay"), "2");
}

// The autopilot fills the balloons, lifts off the ledge and holds mass 1 within 1 m of a point
// 10 m above its start for 5 s.
TEST(RolloE2e, rollo_AutopilotHoldsTheCraftTenMetresAboveItsStart) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Autopilot);
    run.enterWorld(1, kRollo);
    int heldFrames = 0;
    run.everyFrame = [&run, &heldFrames](Zelvane& game, int) {
        if (!inRollo(game) || game.worldState != 2) {
            return;
        }
        const MassMotion m1 = game.crafts[0]->getMassMotion(0, 1);
        const bool near = std::hypot(m1.x - rollo::kStartX, m1.y - (rollo::kStartY + 10.0)) < 1.0;
        heldFrames = near ? heldFrames + 1 : 0;
        if (heldFrames == 1000) {
            run.keep("held", "yes");
        }
    };
    run.endWhen = [&run](Zelvane&) { return !run.kept("held").empty(); };
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("held"), "yes");
}

} // namespace
