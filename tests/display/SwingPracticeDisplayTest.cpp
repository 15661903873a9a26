// The swing practice course (world 14) on the real window (artefacts/swing-practice.png): the zip
// line, the triangle hanging from it with the second gripper's clamp on S, the pellet in flight,
// the data panel with the pilot's displays and the strip chart; and the triangle at its start.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wSwingPractice.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SwingPracticeDisplay, swingPractice_TheTriangleOnTheLineAndThePelletInFlight) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, swingPractice::kWorld);
    run.drawFrom = 1755;
    // Buttons 1 and 2 of the generic pad: the gripper once the triangle hangs, then the pellet.
    run.button(1500, 0, 0, true);
    run.button(1504, 0, 0, false);
    run.button(1640, 0, 1, true);
    run.button(1644, 0, 1, false);
    run.screenshot(
        1760, "swing-practice", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
            const swingPractice::WorldValues& w = swingPractice::worldValues();
            run.keep("scene", std::to_string(game.worldState) + " " + std::to_string(w.gripState) +
                                  " " + std::to_string(w.pellet.flying));
        });
    run.closeWindow(1762);
    ASSERT_TRUE(run.play(2000).endedWith(0));
    EXPECT_EQ(run.kept("scene"), "2 1 1");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                        "swing-practice.png"));
}

// The course as the fade-in ends (artefacts/swing-practice-start.png): the triangle waits below
// the strip chart, over the zip line it is about to fall onto.
TEST(SwingPracticeDisplay, swingPractice_TheTriangleStartsBelowTheChart) {
    zeltest::ScriptedRun run;
    run.enterWorld(1, swingPractice::kWorld);
    constexpr int kShot = 300; // 1.5 s of fade-in from the entry
    run.drawFrom = kShot - 2;
    run.screenshot(kShot, "swing-practice-start", [&run](Zelvane& game, const auto&) {
        run.keep("start", std::to_string(game.crafts[0]->getMassMotion(0, 1).y));
    });
    run.closeWindow(kShot + 2);
    ASSERT_TRUE(run.play(kShot + 100).endedWith(0));
    EXPECT_GT(std::stod(run.kept("start")), swingPractice::kStartY - 1.0) << "still at the start";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                        "swing-practice-start.png"));
}

} // namespace
