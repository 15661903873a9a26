// Swingline's levels flown on the real window by the closed-loop pilot: Slide's mission-complete
// panel with the completion time (artefacts/swing2-slide-complete.png) and Bona Fide's flower
// bed floating with the zapper off (artefacts/swing2-bonafide-flowers.png).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "support/SwingPilot.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace swing2;
using zeltest::SwingPilot;

bool artefactSaved(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (name + ".png"));
}

SwingPilot::Leg until(int direction, int stage, double brakeX = std::nan("")) {
    return {direction, [stage](const Zelvane&) { return state().stage == stage; }, brakeX};
}

void prepare(zeltest::ScriptedRun& run, int level, const std::vector<int>& achieved) {
    zeltest::shipSwingDefault(run);
    run.writeData("parseFiles/swing2.txt", zeltest::swingPilotParseFile());
    run.writeCodedData("persistence/swing2.zvp",
                       zeltest::swingRecord(run.profile.userName, level, achieved));
    run.enterWorld(1, kWorld);
    run.window = true;
    run.drawFrom = 1000000; // nothing drawn until the shot is near
}

TEST(SwinglineFlightDisplay, swing2_SlideCompleteShowsItsTime) {
    zeltest::ScriptedRun run;
    prepare(run, Slide, {});
    SwingPilot pilot(run, {until(+1, 3),
                           until(-1, 4, 178.0),
                           {+1, [](const Zelvane&) { return state().missionDone; }, 110.0}});
    bool asked = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (game.currentWorld != kWorld || game.crafts == nullptr) {
            return;
        }
        pilot.fly(game);
        const World& w = state();
        if (!asked && w.missionDone && game.playClock.playTime > w.completionTime + 1.0) {
            run.drawFrom = frame - 5;
            run.screenshot(frame + 3, "swing2-slide-complete",
                           [&run](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
                               run.keep("shot",
                                        std::to_string(shot.width > 0) + " " + state().timeText);
                           });
            run.closeWindow(frame + 5);
            asked = true;
        }
    };
    ASSERT_TRUE(run.play(20000).endedWith(0));
    const std::string shot = run.kept("shot");
    EXPECT_EQ(shot.rfind("1 ", 0), 0u) << shot;
    EXPECT_NE(shot.find(" sec"), std::string::npos) << shot;
    EXPECT_TRUE(artefactSaved("swing2-slide-complete"));
}

TEST(SwinglineFlightDisplay, swing2_BonaFidesFlowersFloatWithTheZapperOff) {
    zeltest::ScriptedRun run;
    prepare(run, BonaFide, {SuccessLvl3});
    // Right past 169.94, back left past 116.67, then held on the line left of the bed.
    SwingPilot pilot(run, {until(+1, 33),
                           until(-1, 4, 172.0),
                           {+1, [](const Zelvane&) { return false; }, 110.0,
                            [](const Zelvane&) { return false; }}});
    bool asked = false;
    double allOut = -1.0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (game.currentWorld != kWorld || game.crafts == nullptr) {
            return;
        }
        pilot.fly(game);
        const World& w = state();
        if (allOut < 0.0 && w.slide.releasedCount == kFlowers) {
            allOut = game.playClock.playTime;
        }
        if (asked) {
            game.view.placeFOV(2.8, 152.0, 26.0, 0.5, 0.5);
        }
        // Every head up (about 2 s after its release): the bed and the craft in one view.
        if (!asked && allOut > 0.0 && game.playClock.playTime > allOut + 2.5) {
            game.view.placeFOV(2.8, 152.0, 26.0, 0.5, 0.5);
            run.drawFrom = frame - 5;
            run.screenshot(frame + 3, "swing2-bonafide-flowers",
                           [&run](Zelvane& g, const zeltest::ScriptedRun::Shot&) {
                               const World& s = state();
                               run.keep("shot", std::to_string(s.waves[0]->shown) + " " +
                                                    std::to_string(s.slide.releasedCount) + " " +
                                                    std::to_string(g.worldState));
                           });
            run.closeWindow(frame + 5);
            asked = true;
        }
    };
    ASSERT_TRUE(run.play(30000).endedWith(0));
    EXPECT_EQ(run.kept("shot"), "0 13 2"); // zapper off, all flowers out, still running
    EXPECT_TRUE(artefactSaved("swing2-bonafide-flowers"));
}

} // namespace
