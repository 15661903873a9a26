// Rollo Practice (world 11) played by the harness: the real game in a child process, headless,
// on a fresh data folder with the default parse file, flown by the student's equations from the
// keyboard and a generic game pad.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ScriptedRun.h"
#include "worlds/wRolloP.h"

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
TEST(RolloPracticeE2e, RolloPractice_ArrowsLiftButtonsSwitchGravityAndArrowsQuit) {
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
    run.endWhen = [entered = false](Zelvane& game) mutable {
        entered = entered || inCourse(game);
        return entered && game.currentWorld == 0 && game.worldLive;
    };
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

} // namespace
