// The turning wheel (world 15, "spiro") in scripted runs of the whole game on the real window:
// the craft at its start during the fade-in (artefacts/spiro-setup.png), the second pair of orbs
// with the instrument panel's needles and arrows while the craft dives into the hub
// (artefacts/spiro-run.png), and the completion with the pass code's file
// (artefacts/spiro-complete.png).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "support/SpiroPilot.h"
#include "worlds/wSpiro.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr int kSpiro = spiro::kWorld;

bool artefactSaved(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

TEST(SpiroDisplay, spiro_TheCraftAtItsStartDuringTheFadeIn) {
    zeltest::ScriptedRun run;
    run.window = true;      // the shot is asked for from inside the run
    run.drawFrom = 1 << 30; // and only it is drawn
    run.enterWorld(1, kSpiro);
    int shot = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (shot == 0 && game.currentWorld == kSpiro && game.worldLive &&
            game.playClock.introStart >= 0.0f) {
            shot = frame + 300; // 1.5 s into the fade-in: the veil gone, the view at zoom 2.5
            run.drawFrom = shot;
            run.screenshot(shot, "spiro-setup", [&run](Zelvane& g, const auto&) {
                const MassMotion hub = g.crafts[0]->getMassMotion(0, 0);
                run.keep("hub", std::to_string(hub.x) + "," + std::to_string(hub.y) + "," +
                                    std::to_string(g.worldState));
            });
        }
    };
    run.endWhen = [&](Zelvane&) { return shot > 0 && lastFrame > shot; };
    ASSERT_TRUE(run.play(1200).endedWith(0));
    EXPECT_EQ(run.kept("hub"), "79.000000,145.000000,1");
    EXPECT_TRUE(artefactSaved("spiro-setup"));
}

TEST(SpiroDisplay, spiro_TheSecondPairOfOrbsAndTheMissionComplete) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kSpiro);
    zeltest::SpiroPilot pilot;
    int runShot = 0;
    int completeShot = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (game.currentWorld != kSpiro || !game.worldLive) {
            return;
        }
        pilot.fly(game, run.pad(0));
        const spiro::Mission& m = spiro::worldValues().mission;
        if (runShot > 0 && frame == runShot + 1 && completeShot == 0) {
            run.drawFrom = 60001; // nothing drawn again until the last shot
        }
        if (runShot == 0 && pilot.phase == 5) { // diving in under thrust for the second pair
            runShot = frame + 300;
            run.drawFrom = runShot - 3;
            run.screenshot(runShot, "spiro-run", [&run](Zelvane&, const auto&) {
                const spiro::WorldValues& w = spiro::worldValues();
                run.keep("run", std::to_string(w.mission.stage) + std::to_string(w.mission.orbA) +
                                    std::to_string(w.mission.orbB));
            });
        }
        if (completeShot == 0 && m.stage == 7) {
            completeShot = frame + 40;
            run.drawFrom = completeShot - 3;
            run.screenshot(completeShot, "spiro-complete", [&run](Zelvane&, const auto&) {
                const spiro::WorldValues& w = spiro::worldValues();
                run.keep("complete",
                         std::to_string(w.mission.stage) + std::to_string(w.passCodeWritten));
            });
        }
    };
    run.screenshot(60001, "spiro-unused");
    run.drawFrom = 60001;
    run.endWhen = [&](Zelvane&) { return completeShot > 0 && lastFrame > completeShot; };
    ASSERT_TRUE(run.play(60000).endedWith(0));
    EXPECT_EQ(run.kept("run"), "211"); // stage 2, both orbs armed
    EXPECT_EQ(run.kept("complete"), "71");
    EXPECT_TRUE(artefactSaved("spiro-run"));
    EXPECT_TRUE(artefactSaved("spiro-complete"));
}

} // namespace
