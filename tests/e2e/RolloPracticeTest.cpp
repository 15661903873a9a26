// Rollo Practice (world 11) played by the harness: the real game in a child process, headless,
// on a fresh data folder with the default parse file, flown by the student's equations from the
// keyboard and a generic game pad.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HubReturn.h"
#include "support/RolloPilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wRolloP.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

bool inCourse(const Zelvane& game) {
    return game.currentWorld == rolloP::kWorld && game.worldLive && game.crafts != nullptr;
}

// Logical buttons 1 and 2 of the generic pad (buttons 0 and 1 of the fake pad).
constexpr int kButton1 = 0;
constexpr int kButton2 = 1;

// Entered from the hub at frame 1, running near frame 400: the up arrow lifts the craft off the
// small pad; button 2 switches gravity off and on again; button 1 moves the centre-of-mass
// arrows to their next mode; Q returns to the hub.
TEST(RolloPracticeE2e, rollPractice_ArrowsLiftButtonsSwitchGravityAndArrowsQuit) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, rolloP::kWorld);
    const auto keepState = [&run](const std::string& name) {
        return [&run, name](Zelvane& game) {
            if (!inCourse(game)) {
                return;
            }
            const TinkerToy& craft = *game.crafts[0];
            std::ostringstream seen;
            seen << craft.getMassMotion(0, 1).y << " " << craft.gravity << " " << craft.cgVelShown
                 << craft.cgAccShown;
            run.keep(name, seen.str());
        };
    };
    run.at(550, keepState("start"));
    run.holdKey(560, 200, SDLK_UP);
    run.at(760, keepState("lifted"));
    run.button(1000, 0, kButton2, true);
    run.button(1004, 0, kButton2, false);
    run.at(1100, keepState("off"));
    run.button(1200, 0, kButton2, true);
    run.button(1204, 0, kButton2, false);
    run.at(1300, keepState("on"));
    run.button(1400, 0, kButton1, true);
    run.button(1404, 0, kButton1, false);
    run.at(1500, keepState("arrows"));
    run.tapKey(1600, SDLK_q, 'q');
    run.endWhen = zeltest::backAtTheHubAfter(inCourse);
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));

    double y0 = 0, y1 = 0, g = 0;
    std::string arrows;
    std::istringstream(run.kept("start")) >> y0 >> g >> arrows;
    EXPECT_NEAR(y0, rolloP::kStartY, 0.1);
    EXPECT_EQ(g, -2.0);
    EXPECT_EQ(arrows, "11");
    std::istringstream(run.kept("lifted")) >> y1;
    EXPECT_GT(y1, y0 + 1.0);
    std::istringstream(run.kept("off")) >> y1 >> g;
    EXPECT_EQ(g, 0.0);
    std::istringstream(run.kept("on")) >> y1 >> g;
    EXPECT_EQ(g, -2.0);
    std::istringstream(run.kept("arrows")) >> y1 >> g >> arrows;
    EXPECT_NE(arrows, "11");

    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Rollo resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Event,GravityOff"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Event,GravityOn"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Rollo resources"), 1);
    EXPECT_GT(zeltest::countOf(outcome.console,
                               "Outdated use of SimpleItf::eval: must update to SimpleVarVals "
                               "version."),
              0);
}

// A closed-loop flight on the right stick (tests/support/RolloPilot.h): off the small pad, high
// over the tiny pad, down onto the big pad. The pad stages count it from 1 (up high) through the
// touchdown (2), the settling with "Anticipation" (3) to the cheer (4): "Bravo!" over the craft
// and "Event,LandBigPad" once. The right stick's y reaches command real 0 as the lift. Q then
// returns to the hub.
TEST(RolloPracticeE2e, rollPractice_FlownOffTheSmallPadAndLandedOnTheBigPad) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, rolloP::kWorld);
    zeltest::RolloPilot pilot;
    int landedAt = 0;
    run.everyFrame = [&run, &pilot, &landedAt, stages = std::string(), lift = false,
                      last = -1](Zelvane& game, int frame) mutable {
        if (!inCourse(game) || game.worldState != 2) {
            return;
        }
        const TinkerToy& craft = *game.crafts[0];
        // The stick set at the frame before reached the lift through the equations.
        const double stick = -run.pad(0).axes[zeltest::FakePad::kRightY] / 32768.0;
        if (!lift && stick > 0.3 && stick < 0.9) {
            lift = true;
            char seen[64];
            std::snprintf(seen, sizeof seen, "%.4f %.4f", stick,
                          game.pilotItf.blocks[0].commands[0]);
            run.keep("lift", seen);
        }
        pilot.steer(run.pad(0), craft);
        const int stage = rolloP::worldValues().landingStage;
        if (stage != last) {
            last = stage;
            stages += std::to_string(stage) + " ";
            run.keep("stages", stages);
        }
        if (stage == 4 && landedAt == 0) {
            landedAt = frame;
            const MassMotion m = craft.getMassMotion(0, 1);
            std::ostringstream seen;
            seen << game.billboards[0].stringCount << " " << game.billboards[0].strings[0].text
                 << " " << std::lround(game.billboards[0].strings[0].y - m.y) << " "
                 << (std::fabs(m.x - rolloP::kBigPad.x) < 8.0) << craft.intact;
            run.keep("cheer", seen.str());
            run.tapKey(frame + 20, SDLK_q, 'q');
        }
    };
    run.endWhen = zeltest::backAtTheHubAfter(inCourse);
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0));
    double stick = 0.0;
    double command = 0.0;
    std::istringstream(run.kept("lift")) >> stick >> command;
    EXPECT_NEAR(command, stick, 1e-3) << run.kept("lift");
    EXPECT_EQ(run.kept("stages"), "0 1 2 3 4 ");
    EXPECT_EQ(run.kept("cheer"), "1 Bravo! 15 11");
    EXPECT_EQ(zeltest::countOf(outcome.console, "Event,LandBigPad"), 1) << outcome.tail(40);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Event,LandSmallPad"), 0);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Rollo resources"), 1);
}

} // namespace
