// Rollo Practice (world 11) in the real window, saved for a person to look at:
// artefacts/rollo-practice.png, the craft flown off the small pad by a scripted game pad and set
// down on the big pad, "Bravo!" over it, the pads, the red lights, the box and the panel.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/FramePixels.h"
#include "support/RolloPilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wRolloP.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool inCourse(const Zelvane& game) {
    return game.currentWorld == rolloP::kWorld && game.worldLive && game.crafts != nullptr &&
           game.worldState == 2;
}

// Drawn from 40 frames after the cheer, the picture 60 frames after it.
TEST(RolloPracticeDisplay, rollPractice_BravoOverTheBigPad) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.window = true;
    run.drawFrom = 1 << 30;
    run.enterWorld(1, rolloP::kWorld);
    zeltest::RolloPilot pilot;
    run.everyFrame = [&run, &pilot, cheered = 0](Zelvane& game, int frame) mutable {
        if (!inCourse(game)) {
            return;
        }
        pilot.steer(run.pad(0), *game.crafts[0]);
        if (cheered == 0 && rolloP::worldValues().landingStage == 4) {
            cheered = frame;
            run.drawFrom = frame + 40;
            run.screenshot(frame + 60, "rollo-practice",
                           [&run](Zelvane& shown, const zeltest::ScriptedRun::Shot& shot) {
                               zeltest::FramePixels pixels(shot.width, shot.height);
                               pixels.pixels = shot.argb;
                               const MassMotion m = shown.crafts[0]->getMassMotion(0, 1);
                               std::ostringstream seen;
                               seen << rolloP::worldValues().landingStage << " "
                                    << shown.billboards[0].strings[0].text << " "
                                    << (std::fabs(m.x - rolloP::kBigPad.x) < 8.0)
                                    // "Data from Pilot" and the panel's lines on the right.
                                    << pixels.brightBetween(0.75, 0.95, 0.33);
                               run.keep("shot", seen.str());
                           });
            run.closeWindow(frame + 61);
        }
    };
    ASSERT_TRUE(run.play(12000).endedWith(0));
    EXPECT_EQ(run.kept("shot"), "4 Bravo! 11");
    EXPECT_TRUE(fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / "rollo-practice.png"));
}

} // namespace
