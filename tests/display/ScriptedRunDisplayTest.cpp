// A scripted run of the whole game in the real window: the test world's craft in flight, saved
// for a person to look at (artefacts/test-world-flight.png) and checked where the craft is.
#include "e2e/TestWorld.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(ScriptedRunDisplay, TheTestWorldsCraftRisesInTheRealWindow) {
    constexpr int kShot = 330;
    zeltest::ScriptedRun run;
    run.fileWorld(testworld::kIndex, [](Zelvane& game) { return testworld::make(game); });
    run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    run.enterWorld(1, testworld::kIndex);
    run.holdKey(160, 200, SDLK_UP);
    run.drawFrom = kShot;
    // The centre of a foot's picture (mass 1: the hull carries eyes and markers, the foot
    // nothing over it), where the game maps it on the screen, and a corner of the window.
    run.screenshot(
        kShot, "test-world-flight", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            const MassMotion foot = game.crafts[0]->getMassMotion(0, 1);
            const double x = foot.x;
            const double y = foot.y;
            const int px = static_cast<int>(std::lround(game.view.screenX(x)));
            const int py = static_cast<int>(std::lround(game.view.screenY(y)));
            run.keep("pixels", std::to_string(y) + " " + std::to_string(shot.rgb(px, py)) + " " +
                                   std::to_string(shot.rgb(2, 2)));
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    double height = 0.0;
    std::uint32_t foot = 0;
    std::uint32_t corner = 0;
    std::istringstream(run.kept("pixels")) >> height >> foot >> corner;
    EXPECT_GT(height, 1.0) << "in flight";
    // The fixture mass's picture is blue; the window behind it is dark.
    const int red = static_cast<int>(foot >> 16);
    const int blue = static_cast<int>(foot & 0xFF);
    EXPECT_GT(blue, red + 0x30) << std::hex << foot;
    EXPECT_LT(corner & 0xFF, 0x40u) << std::hex << corner;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                        "test-world-flight.png"));
}

} // namespace
