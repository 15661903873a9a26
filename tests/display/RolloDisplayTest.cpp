// The balloon hall (world 8) in the real window, saved for a person to look at:
// artefacts/rollo-hall.png, the whole hall drawn wide 4.5 s into the run, the roof door half
// open, the rows of orbs, both billboards, the craft on its ledge with its props, and the
// "ZelCraft Data" panel beside the hall.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "toolkit/Rotator.h"
#include "worlds/wRollo.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Pixels in the box (screen fractions, y from the bottom) that differ from the colour at the
// box's first corner.
int variedPixels(const zeltest::ScriptedRun::Shot& shot, double x0, double x1, double y0,
                 double y1) {
    const int top = static_cast<int>((1.0 - y1) * shot.height);
    const int bottom = static_cast<int>((1.0 - y0) * shot.height);
    const int left = static_cast<int>(x0 * shot.width);
    const int right = static_cast<int>(x1 * shot.width);
    const std::uint32_t first = shot.rgb(left, top);
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (shot.rgb(x, y) != first) {
                ++count;
            }
        }
    }
    return count;
}

// The hall's own entries, with the view widened to the whole hall just before each frame is
// drawn (the run step places it on the craft at zoom 4 at every update, so the game's rules are
// unchanged): the door, the orbs and both billboards fit in one picture. The hall fills the
// picture's left three quarters, so that the data panel (from 80 % of the width) stands beside
// it rather than over its right end (the last rail picture reaches 10 m past the hall's wall).
WorldRegistry::World wideHall(Zelvane& game) {
    WorldRegistry::World world;
    const int w = rollo::kWorld;
    world.init = game.registry.init[w];
    world.preUpdate = game.registry.preUpdate[w];
    world.preItf = game.registry.preItf[w];
    world.postItf = game.registry.postItf[w];
    world.update = game.registry.update[w];
    world.drawOverlay = game.registry.drawOverlay[w];
    world.destroy = game.registry.destroy[w];
    world.draw =
        WorldRegistry::DrawEntry(std::function<void(Tarn::Graphics&)>([&game](Tarn::Graphics& g) {
            if (game.worldState == 2) {
                constexpr double kHallShare = 0.75;
                game.view.topMax = rollo::kDomainHeight;
                game.view.clampLeft = game.view.clampRight = game.view.clampBottom = false;
                game.view.placeFOV(kHallShare, 0.0, rollo::kDomainHeight, 0.0, 1.0);
            }
            game.wRolloDraw(g);
        }));
    return world;
}

TEST(RolloDisplay, rollo_TheHallWithTheDoorHalfOpen) {
    // The fade-in ends near frame 400; the door turns at 0.2 rad/s, so 0.9 rad (half of its
    // 1.8) 4.5 s (900 frames) later.
    constexpr int kShot = 1300;
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.fileWorld(rollo::kWorld, wideHall);
    run.enterWorld(1, rollo::kWorld);
    run.drawFrom = kShot - 5;
    run.screenshot(
        kShot, "rollo-hall", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            std::ostringstream seen;
            seen << (game.currentWorld == rollo::kWorld) << (game.worldState == 2) << " "
                 << std::lround(10.0 * game.playClock.rotators[rollo::kDoorRotator].angle)
                 << " "
                 // The panel's lines on the right, text over the hall.
                 << (variedPixels(shot, 0.8, 0.98, 0.38, 0.92) > 2000)
                 << " "
                 // The hall itself across the rest of the picture.
                 << (variedPixels(shot, 0.0, 0.78, 0.0, 1.0) > 100000);
            run.keep("hall", seen.str());
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("hall"), "11 9 1 1");
    EXPECT_TRUE(fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / "rollo-hall.png"));
}

} // namespace
