// The gymnast world's run (world 27) end to end: the shipped module lets go on Space, a grip taken
// again after the release is dropped, Practice's gravity switch and its heads-up line; Hole in
// ONE's fall through the hole to "Mission Complete" with the figure frozen; the tests' autopilot
// pumping the swing and letting go toward the target.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wGymnast.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool flying(const Zelvane& game) {
    const gymnast::WorldValues& w = gymnast::worldValues();
    return game.currentWorld == gymnast::kWorld && game.worldLive && game.crafts != nullptr &&
           !(w.menu && w.menu->active);
}

TEST(GymnastE2E, Gymnast_ShippedModuleLetsGoOnSpaceAndGravitySwitchesOff) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.enterWorld(1, gymnast::kWorld);
    run.tapKey(12, SDLK_RETURN, '\r'); // Practice, the stored level of a fresh data folder
    int stage = 0;
    int mark = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!flying(game) || game.worldState != 2) {
            return;
        }
        PilotItfBlock& block = game.pilotItf.blocks[0];
        const gymnast::WorldValues& w = gymnast::worldValues();
        if (stage == 0 && game.playClock.playTime > 2.0) {
            run.keep("before", std::to_string(w.released) + " " + game.hudLines[6]);
            run.sendKey(true, SDLK_SPACE, ' ');
            stage = 1;
        } else if (stage == 1 && w.released) {
            // Space held reaches the module at its next control tick.
            run.sendKey(false, SDLK_SPACE, ' ');
            run.keep("released", std::to_string(w.released) + " " +
                                     std::to_string(block.commandFlags[gymnast::kGripByte]) + " " +
                                     game.hudLines[6]);
            // The grip cannot be taken again: the world clears the byte at its next Update.
            block.commandFlags[gymnast::kGripByte] = 1;
            stage = 2;
        } else if (stage == 2) {
            run.keep("regrip", std::to_string(block.commandFlags[gymnast::kGripByte]));
            block.commandFlags[gymnast::kGravityByte] = 0;
            mark = frame;
            stage = 3;
        } else if (stage == 3 && frame >= mark + 12) {
            // Two control ticks: the first switches gravity off, the second writes the line.
            run.keep("gravity", game.hudLines[6]);
            stage = 4;
        }
    };
    run.endWhen = [&](Zelvane&) { return stage == 4; };
    const zeltest::RunOutcome outcome = run.play(2000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("before"), "0 Gravity: ON");
    EXPECT_EQ(run.kept("released"), "1 0 Gravity: ON");
    EXPECT_EQ(run.kept("regrip"), "0");
    EXPECT_EQ(run.kept("gravity"), "Gravity: OFF");
    EXPECT_NE(outcome.console.find("NewWorld,Practice"), std::string::npos);
}

// The autopilot's throw toward the hole leaves the figure turning and drifting right at about
// 7 m/s, and a limb meets the shaft's deadly wall near -10 m: the law the module is given (no
// thrust after the release) cannot bring it down the shaft. So the Hole in ONE rules are played
// with the figure placed: let go, moved over the hole at rest, and dropped; the autopilot's own
// flight is shown in Practice, where it pumps, lets go toward the target and flies off the pin.
TEST(GymnastE2E, Gymnast_HoleInOneDroppedIntactCompletesAndFreezes) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.enterWorld(1, gymnast::kWorld);
    run.tapKey(6, SDLK_DOWN);
    run.tapKey(12, SDLK_RETURN, '\r');
    int stage = 0;
    int mark = 0;
    double frozenY = 0.0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!flying(game)) {
            return;
        }
        const gymnast::WorldValues& w = gymnast::worldValues();
        TinkerToy& craft = *game.crafts[0];
        if (stage == 0 && game.worldState == 2) {
            game.pilotItf.blocks[0].commandFlags[gymnast::kGripByte] = 0;
            stage = 1;
        } else if (stage == 1 && w.released) {
            // Over the hole at rest: the centre of mass at (45, 5).
            double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
            craft.getCGDat(0, x, y, vx, vy, ax, ay);
            const TTMass& head = craft.masses[0];
            craft.shiftMassRangeTo(0, 0, gymnast::kFigureMasses - 1, head.x + 45.0 - x,
                                   head.y + 5.0 - y);
            for (int m = 0; m < gymnast::kFigureMasses; ++m) {
                craft.masses[static_cast<std::size_t>(m)].vx = 0.0;
                craft.masses[static_cast<std::size_t>(m)].vy = 0.0;
            }
            stage = 2;
        } else if (stage == 2 && w.hole.anticipated) {
            double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
            craft.getCGDat(0, x, y, vx, vy, ax, ay);
            run.keep("anticipated",
                     std::to_string(y < -10.0 && y > -11.0) + std::to_string(w.hole.cheered));
            stage = 3;
        } else if (stage == 3 && w.hole.cheered) {
            double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
            craft.getCGDat(0, x, y, vx, vy, ax, ay);
            run.keep("cheered", std::to_string(y < -80.0 && y > -82.0));
            frozenY = craft.masses[0].y;
            mark = frame;
            stage = 4;
        } else if (stage == 4 && frame == mark + 100) {
            std::ostringstream seen;
            seen << w.hole.failed << (craft.masses[0].y == frozenY) << craft.nMassesLost
                 << game.worldState;
            run.keep("frozen", seen.str());
            run.sendKey(true, SDLK_q, 'q');
            stage = 5;
        } else if (stage == 5) {
            run.sendKey(false, SDLK_q, 'q');
            stage = 6;
        }
    };
    run.endWhen = [&](Zelvane& game) {
        return stage == 6 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("anticipated"), "10");
    EXPECT_EQ(run.kept("cheered"), "1");
    EXPECT_EQ(run.kept("frozen"), "0102");
    EXPECT_NE(outcome.console.find("Unloading Gymnast resources"), std::string::npos);
    EXPECT_EQ(run.persistence("gymnast.zvp").values("val"), std::vector<std::string>{"1"});
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), gymnast::kWorld) << entry.text;
    }
}

TEST(GymnastE2E, Gymnast_AutopilotPumpsAndLetsGoTowardTheTargetInPractice) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Autopilot);
    run.enterWorld(1, gymnast::kWorld);
    run.tapKey(12, SDLK_RETURN, '\r');
    int stage = 0;
    int mark = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!flying(game) || game.worldState != 2) {
            return;
        }
        const gymnast::WorldValues& w = gymnast::worldValues();
        TinkerToy& craft = *game.crafts[0];
        double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
        craft.getCGDat(0, x, y, vx, vy, ax, ay);
        if (stage == 0 && w.released) {
            // Thrown under gravity 6 from here, the centre of mass comes down to y 2 near x 40.
            const double t = (vy + std::sqrt(vy * vy + 12.0 * (y - 2.0))) / 6.0;
            std::ostringstream seen;
            seen << (std::fabs(x + vx * t - 40.0) < 1.5) << (vx > 0.0)
                 << (game.playClock.playTime < 20.0);
            run.keep("release", seen.str());
            mark = frame;
            stage = 1;
        } else if (stage == 1 && frame == mark + 200) {
            const TTMass& hand = craft.masses[gymnast::kHand];
            std::ostringstream seen;
            seen << (std::hypot(hand.x - w.pin.x, hand.y - w.pin.y) > 5.0) << (x > w.pin.x + 5.0)
                 << static_cast<int>(game.pilotItf.blocks[0].commandFlags[gymnast::kGripByte]);
            run.keep("flying", seen.str());
            run.sendKey(true, SDLK_q, 'q');
            stage = 2;
        }
    };
    run.endWhen = [&](Zelvane& game) { return stage == 2 || game.worldState == 3; };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("release"), "111") << outcome.tail(20);
    EXPECT_EQ(run.kept("flying"), "110");
}

} // namespace
