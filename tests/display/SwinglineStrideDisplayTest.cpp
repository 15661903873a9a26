// Swingline's Stride and Glide on the real window, with the craft placed along the course by the
// script: Stride's halo shield up over the riding pellet under the drops of the last stretch, with
// the powder streaming along the belts to the pipe (artefacts/swing2-stride-shield.png), and
// Glide's belt reversal at the hanging target with "Reversing..." and the belts
// (artefacts/swing2-glide-reversing.png).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace swing2;

bool artefactSaved(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

// Moves the craft rigidly along the line so that its centre of mass is at x.
void placeAt(TinkerToy& craft, double x) {
    double sx = 0, sy = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getMassDat(0, 1, sx, sy, vx, vy, ax, ay);
    double cx = 0, cy = 0;
    craft.getCGDat(0, cx, cy, vx, vy, ax, ay);
    craft.shiftMassRangeTo(1, 0, 4, sx + (x - cx), sy);
}

struct Shots {
    zeltest::ScriptedRun run;
    int phase = 0;
    int mark = 0;
    explicit Shots(int level) {
        zeltest::shipSwingDefault(run);
        run.writeCodedData("persistence/swing2.zvp",
                           zeltest::swingRecord(run.profile.userName, level, {}));
        run.enterWorld(1, kWorld);
        run.window = true;
        run.drawFrom = 1 << 30; // only the shot is drawn
        run.endWhen = [this](Zelvane&) { return phase == 3; };
    }
};

TEST(SwinglineStrideDisplay, swing2_StrideShieldOverTheRidingPelletTurnsDropsToPowder) {
    Shots shots(Stride);
    zeltest::ScriptedRun& run = shots.run;
    run.everyFrame = [&shots, &run](Zelvane& game, int frame) {
        if (game.currentWorld != kWorld || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        World& w = state();
        TinkerToy& craft = *game.crafts[0];
        if (w.stage == 3) {
            placeAt(craft, 285.0);
        } else if (w.stage == 4 && shots.phase < 2) {
            placeAt(craft, 385.0); // under the drops of the last stretch
            // The pellet rides the belt under the sensor.
            double hx = 0, hy = 0, vx = 0, vy = 0, ax = 0, ay = 0;
            craft.getMassDat(0, 4, hx, hy, vx, vy, ax, ay);
            w.pelletState = 2;
            w.pellet = {hx, w.beltTop};
            w.pelletVelocity = {0.0, 0.0};
            if (shots.phase == 0) {
                shots.phase = 1;
                shots.mark = frame;
            }
            if (shots.phase == 1 && frame == shots.mark + 1200) {
                run.drawFrom = frame + 1;
                run.screenshot(frame + 1, "swing2-stride-shield",
                               [&run](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
                                   const World& sw = state();
                                   int streaming = 0;
                                   for (const PowderPath::Set& set : sw.powder->sets) {
                                       streaming += set.state != PowderPath::kIdle;
                                   }
                                   run.keep("shown", std::to_string(sw.shieldOn) + " " +
                                                         std::to_string(sw.haloShown) + " " +
                                                         std::to_string(streaming > 0) + " " +
                                                         std::to_string(sw.allIntact) + " " +
                                                         std::to_string(shot.width > 0));
                               });
                shots.phase = 2;
            }
        } else if (shots.phase == 2 && frame > shots.mark + 1205) {
            shots.phase = 3;
        }
    };
    ASSERT_TRUE(run.play(6000).endedWith(0));
    EXPECT_EQ(run.kept("shown"), "1 1 1 1 1");
    EXPECT_TRUE(artefactSaved("swing2-stride-shield"));
}

TEST(SwinglineStrideDisplay, swing2_GlideReversingAtTheHangingTarget) {
    Shots shots(Glide);
    zeltest::ScriptedRun& run = shots.run;
    run.everyFrame = [&shots, &run](Zelvane& game, int frame) {
        if (game.currentWorld != kWorld || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        World& w = state();
        TinkerToy& craft = *game.crafts[0];
        if (w.stage == 3) {
            placeAt(craft, 285.0);
        } else if (w.stage == 4) {
            placeAt(craft, 405.0);
        } else if (w.stage == 5) {
            w.targetCount = 0; // the touches run out: the reversal starts
        } else if (w.stage == 20 && shots.phase == 0) {
            shots.phase = 1;
            shots.mark = frame;
        } else if (shots.phase == 1 && frame == shots.mark + 400) {
            run.drawFrom = frame + 1;
            run.screenshot(frame + 1, "swing2-glide-reversing",
                           [&run, &game](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
                               run.keep("shown", std::to_string(state().stage) + " " +
                                                     game.billboards[7].strings[0].text + " " +
                                                     std::to_string(shot.width > 0));
                           });
            shots.phase = 2;
        } else if (shots.phase == 2 && frame > shots.mark + 405) {
            shots.phase = 3;
        }
    };
    ASSERT_TRUE(run.play(6000).endedWith(0));
    EXPECT_EQ(run.kept("shown"), "20 Reversing... 1");
    EXPECT_TRUE(artefactSaved("swing2-glide-reversing"));
}

} // namespace
