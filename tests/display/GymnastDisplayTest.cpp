// The gymnast world (world 27) in the real window, saved for a person to look at:
// artefacts/gymnast-menu.png, the level submenu with its cursor beside "Practice";
// artefacts/gymnast-practice.png, Practice chosen, the figure hanging by its hand from the pin
// above both platforms; artefacts/gymnast-swing.png, the tests' autopilot pumping the swing with
// the data panel; artefacts/gymnast-complete.png, Hole in ONE after the figure, let go over the
// hole, has fallen past -80 m intact: "Mission Complete".
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wGymnast.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool artefact(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

// Pixels in the box (screen fractions, y from the bottom) that differ from the frame's corner.
int drawnPixels(const zeltest::ScriptedRun::Shot& shot, double x0, double x1, double y0,
                double y1) {
    const std::uint32_t background = shot.rgb(0, shot.height - 1);
    int count = 0;
    for (int y = static_cast<int>((1.0 - y1) * shot.height);
         y < static_cast<int>((1.0 - y0) * shot.height); ++y) {
        for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width);
             ++x) {
            if (shot.rgb(x, y) != background) {
                ++count;
            }
        }
    }
    return count;
}

TEST(GymnastDisplay, Gymnast_TheSubmenuAndTheFigureHangingInPractice) {
    constexpr int kMenuShot = 120;
    constexpr int kFlightShot = 900;
    zeltest::ScriptedRun run;
    run.enterWorld(1, gymnast::kWorld);
    // Only the frames just before each shot are drawn.
    run.drawFrom = kMenuShot - 5;
    run.at(kMenuShot + 1, [&run](Zelvane&) { run.drawFrom = kFlightShot - 5; });
    run.screenshot(
        kMenuShot, "gymnast-menu", [&run](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
            // The cursor to the right of the rows, clear of the heading.
            run.keep("menu", std::to_string(drawnPixels(shot, 0.26, 0.32, 0.6, 0.7) > 50));
        });
    run.tapKey(kMenuShot + 5, SDLK_RETURN, '\r');
    run.screenshot(kFlightShot, "gymnast-practice",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       const gymnast::WorldValues& w = gymnast::worldValues();
                       std::ostringstream seen;
                       seen << w.level << " " << (game.crafts != nullptr) << " "
                            << (drawnPixels(shot, 0.0, 1.0, 0.0, 1.0) > 1000);
                       run.keep("flight", seen.str());
                   });
    run.closeWindow(kFlightShot);
    ASSERT_TRUE(run.play(kFlightShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("menu"), "1");
    EXPECT_EQ(run.kept("flight"), "0 1 1");
    EXPECT_TRUE(artefact("gymnast-menu"));
    EXPECT_TRUE(artefact("gymnast-practice"));
}

TEST(GymnastDisplay, Gymnast_TheAutopilotSwingingInPractice) {
    constexpr int kShot = 1500;
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Autopilot);
    run.enterWorld(1, gymnast::kWorld);
    run.tapKey(12, SDLK_RETURN, '\r');
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "gymnast-swing",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
                       const gymnast::WorldValues& w = gymnast::worldValues();
                       const PilotItfBlock& block = game.pilotItf.blocks[0];
                       std::ostringstream seen;
                       seen << w.level << (game.worldState == 2)
                            << (block.commands[3] != 0.0 || block.commands[4] != 0.0);
                       run.keep("swing", seen.str());
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("swing"), "011");
    EXPECT_TRUE(artefact("gymnast-swing"));
}

TEST(GymnastDisplay, Gymnast_MissionCompleteInHoleInOne) {
    constexpr int kShot = 2000;
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.enterWorld(1, gymnast::kWorld);
    run.tapKey(6, SDLK_DOWN);
    run.tapKey(12, SDLK_RETURN, '\r');
    int stage = 0;
    run.everyFrame = [&stage](Zelvane& game, int) {
        if (game.currentWorld != gymnast::kWorld || game.crafts == nullptr ||
            game.worldState != 2) {
            return;
        }
        TinkerToy& craft = *game.crafts[0];
        if (stage == 0) {
            game.pilotItf.blocks[0].commandFlags[gymnast::kGripByte] = 0;
            stage = 1;
        } else if (stage == 1 && gymnast::worldValues().released) {
            // Let go, then placed over the hole at rest, the centre of mass at (45, 5).
            double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
            craft.getCGDat(0, x, y, vx, vy, ax, ay);
            const TTMass& head = craft.masses[0];
            craft.shiftMassRangeTo(0, 0, gymnast::kFigureMasses - 1, head.x + 45.0 - x,
                                   head.y + 5.0 - y);
            for (int m = 0; m < gymnast::kFigureMasses; ++m) {
                craft.masses[static_cast<std::size_t>(m)].vx = 0.0;
                craft.masses[static_cast<std::size_t>(m)].vy = 0.0;
            }
            stage = 2;
        }
    };
    run.drawFrom = kShot - 5;
    run.screenshot(
        kShot, "gymnast-complete", [&run](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
            // "Mission Complete" across the middle of the screen.
            run.keep("complete",
                     std::to_string(gymnast::worldValues().hole.cheered) +
                         std::to_string(drawnPixels(shot, 0.25, 0.75, 0.45, 0.55) > 200));
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("complete"), "11");
    EXPECT_TRUE(artefact("gymnast-complete"));
}

} // namespace
