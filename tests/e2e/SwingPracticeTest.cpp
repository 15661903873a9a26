// The swing practice course (world 14) played by the harness: the real game in a child process,
// headless, on a fresh data folder with the default parse file, flown from a generic game pad.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HubReturn.h"
#include "support/ScriptedRun.h"
#include "worlds/wSwingPractice.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

bool inCourse(const Zelvane& game) {
    return game.currentWorld == swingPractice::kWorld && game.worldLive && game.crafts != nullptr;
}

// Logical buttons 1 and 2 of the generic pad (buttons 0 and 1 of the fake pad).
constexpr int kButton1 = 0;
constexpr int kButton2 = 1;

// Entered through the registry from the hub at frame 1: the triangle falls from (30, 40) and
// hooks on at the line; button 1 closes the second gripper (its clamp on S), button 2 throws the
// pellet from the centre of mass; Q returns to the hub.
TEST(SwingPracticeE2e, swingPractice_FallsHooksOnGripsThrowsThePelletAndQuits) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, swingPractice::kWorld);
    int hookFrame = 0;
    run.everyFrame = [&run, &hookFrame](Zelvane& game, int frame) {
        if (!inCourse(game) || hookFrame != 0 || !swingPractice::worldValues().autoGrabbed) {
            return;
        }
        hookFrame = frame;
        const MassMotion s = game.crafts[0]->getMassMotion(0, 1);
        std::ostringstream seen;
        seen << frame << " " << s.x << " " << s.y;
        run.keep("hook", seen.str());
    };
    const auto keepState = [&run](const std::string& name) {
        return [&run, name](Zelvane& game) {
            if (!inCourse(game)) {
                return;
            }
            const swingPractice::WorldValues& w = swingPractice::worldValues();
            TinkerToy& craft = *game.crafts[0];
            double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
            craft.getCGDat(0, x, y, vx, vy, ax, ay);
            const MassMotion s = craft.getMassMotion(0, 1);
            std::ostringstream seen;
            seen.precision(17);
            seen << s.y << " " << w.gripState << " "
                 << int(game.pilotItf.blocks[0].commandFlags[swingPractice::kSecondGripByte]) << " "
                 << w.pellet.released << " " << w.pellet.x << " " << w.pellet.y << " "
                 << w.pellet.vx << " " << w.pellet.vy << " " << x << " " << y << " "
                 << game.playClock.playTime << " " << craft.intact;
            run.keep(name, seen.str());
        };
    };
    run.at(1500, keepState("hanging"));
    run.button(1510, 0, kButton1, true);
    run.button(1514, 0, kButton1, false);
    run.at(1600, keepState("gripped"));
    run.button(1700, 0, kButton2, true);
    run.at(1703, keepState("thrown"));
    run.button(1704, 0, kButton2, false);
    run.at(1800, keepState("flying"));
    run.tapKey(1900, SDLK_q, 'q');
    run.endWhen = zeltest::backAtTheHubAfter(inCourse);
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));

    int frame = 0;
    double x = 0, y = 0;
    std::istringstream(run.kept("hook")) >> frame >> x >> y;
    EXPECT_GT(frame, 0);
    EXPECT_LT(frame, 1500);
    EXPECT_NEAR(x, swingPractice::kStartX, 1e-6) << "a straight fall";
    EXPECT_LE(y, swingPractice::kLineY);
    EXPECT_GT(y, swingPractice::kLineY - 0.2);

    struct State {
        double yS = 0;
        int grip = -1, byte = -1, released = -1;
        double px = 0, py = 0, pvx = 0, pvy = 0, cx = 0, cy = 0, t = 0;
        int intact = 0;
    };
    const auto state = [&run](const std::string& name) {
        State s;
        std::istringstream(run.kept(name)) >> s.yS >> s.grip >> s.byte >> s.released >> s.px >>
            s.py >> s.pvx >> s.pvy >> s.cx >> s.cy >> s.t >> s.intact;
        return s;
    };
    const State hanging = state("hanging");
    EXPECT_NEAR(hanging.yS, swingPractice::kLineY, 0.2);
    EXPECT_EQ(hanging.grip, 0);
    EXPECT_EQ(hanging.released, 0);
    EXPECT_EQ(hanging.intact, 1);
    const State gripped = state("gripped");
    EXPECT_EQ(gripped.grip, 1);
    EXPECT_EQ(gripped.byte, 1);
    EXPECT_EQ(gripped.released, 0);
    const State thrown = state("thrown");
    EXPECT_EQ(thrown.released, 1);
    EXPECT_NEAR(thrown.px, thrown.cx, 0.2) << "thrown from the centre of mass";
    EXPECT_NEAR(thrown.py, thrown.cy, 0.2);
    // From there the pellet flies its parabola under g = 4.
    const State flying = state("flying");
    const double t = flying.t - thrown.t;
    const double g = swingPractice::kGravity;
    EXPECT_GT(t, 0.4);
    EXPECT_EQ(flying.released, 1);
    EXPECT_EQ(flying.intact, 1);
    EXPECT_DOUBLE_EQ(flying.pvx, thrown.pvx);
    EXPECT_NEAR(flying.pvy, thrown.pvy - g * t, 1e-6);
    EXPECT_NEAR(flying.px, thrown.px + thrown.pvx * t, 1e-6);
    EXPECT_NEAR(flying.py, thrown.py + thrown.pvy * t - g * t * t / 2.0, 1e-6);

    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Swingline resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "NewWorld,SwingPractice"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Swingline resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "catInpIdx out of range"), 0);
}

} // namespace
