// The gymnast world (world 27) in the real window, saved for a person to look at:
// artefacts/gymnast-menu.png, the level submenu with its cursor beside "Practice";
// artefacts/gymnast-practice.png, Practice chosen, the figure hanging by its hand from the pin
// above both platforms.
#include "game/Zelvane.h"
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

} // namespace
