// The menu hub in a scripted run of the whole game on the real window: seeded badges on doors
// 1, 3 and 4, and a player's arrow keys flying the craft into the landing door and holding it
// there. The frame with the door enlarged, its label and its timer ring sweeping is kept as
// artefacts/hub.png in the build folder for a person to look at.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Frames from load complete: the player's craft enters the landing door near kEntered (the
// door's 3 s run out 600 frames later); the shot is taken well inside them.
constexpr int kEntered = 855;
constexpr int kShot = kEntered + 300;

TEST(wMenuInTheWindow, APlayerHoldsTheCraftInTheLandingDoor) {
    zeltest::ScriptedRun run;
    run.writeCodedData("persistence/main.zvp",
                       {run.profile.userName, "LastSurvey:0", "nComplete:3", "evComplete:16:3",
                        "evComplete:20:1", "evComplete:22:2"});
    SDLKey held[2] = {SDLK_UNKNOWN, SDLK_UNKNOWN};
    // Toward the door's centre, braking on where the craft will be in a second and a half.
    run.everyFrame = [&](Zelvane& game, int) {
        if (game.currentWorld != 0 || game.worldState != 2) {
            return;
        }
        const TTMass& m = game.crafts[0]->masses[0];
        const double ahead[2] = {3.8 - (m.x + 1.5 * m.vx), 3.4 - (m.y + 1.5 * m.vy)};
        const SDLKey plus[2] = {SDLK_RIGHT, SDLK_UP};
        const SDLKey minus[2] = {SDLK_LEFT, SDLK_DOWN};
        for (int axis = 0; axis < 2; ++axis) {
            const SDLKey key = ahead[axis] > 0.05    ? plus[axis]
                               : ahead[axis] < -0.05 ? minus[axis]
                                                     : SDLK_UNKNOWN;
            if (key != held[axis]) {
                if (held[axis] != SDLK_UNKNOWN) {
                    run.sendKey(false, held[axis]);
                }
                if (key != SDLK_UNKNOWN) {
                    run.sendKey(true, key);
                }
                held[axis] = key;
            }
        }
    };
    run.drawFrom = kShot;
    run.screenshot(kShot, "hub", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
        const BdyPatch& door = game.boundary.patches[0];
        // The lit hatch up and to the right of the craft.
        const int px = static_cast<int>(game.view.screenX(door.centerX + 0.85));
        const int py = static_cast<int>(game.view.screenY(door.centerY + 0.5));
        std::ostringstream seen;
        seen << (door.normalSize ? 0 : 1) << " " << door.ringSweep() << " "
             << game.boundary.patches[1].currentImage << game.boundary.patches[3].currentImage
             << game.boundary.patches[4].currentImage << " " << shot.rgb(px, py);
        run.keep("shot", seen.str());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    int entered = 0;
    double sweep = 0.0;
    std::string badges;
    std::uint32_t below = 0;
    std::istringstream(run.kept("shot")) >> entered >> sweep >> badges >> below;
    EXPECT_EQ(entered, 1) << "the craft is in the landing door";
    EXPECT_GT(sweep, 0.2);
    EXPECT_LT(sweep, 0.8);
    EXPECT_EQ(badges, "312");
    // The entered door's lit hatch: a light blue.
    EXPECT_GT(below & 0xFF, 0x80u) << std::hex << below;
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" / "hub.png"));
}

} // namespace
