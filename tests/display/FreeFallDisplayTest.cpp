// The docking mission (world 1) in scripted runs of the whole game on the real window, flown by
// the end-to-end suite's player: the frame with the craft docked and the port's ring sweeping is
// kept as artefacts/freefall-dock.png, and the results panel after the landing as
// artefacts/freefall-complete.png, in the build folder for a person to look at; the free flight
// of world 7 in the same scene as artefacts/freeflight-303b.png.
#include "e2e/FreeFallPlayer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Frames from load complete at which the player has docked and has landed (the flight is the
// same in every run: the clock moves 5 ms a frame and the player reads only the game).
constexpr int kDocked = 4867;
constexpr int kComplete = 9427;

bool artefactSaved(const char* name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (std::string(name) + ".png"));
}

// Bright, nearly white pixels inside a box of screen fractions (x from the left, y from the top).
int whiteIn(const zeltest::ScriptedRun::Shot& shot, double x0, double y0, double x1, double y1) {
    int white = 0;
    for (int y = static_cast<int>(y0 * shot.height); y < static_cast<int>(y1 * shot.height); ++y) {
        for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width);
             ++x) {
            const std::uint32_t c = shot.rgb(x, y);
            white += (c >> 16 & 0xff) > 200 && (c >> 8 & 0xff) > 200 && (c & 0xff) > 200;
        }
    }
    return white;
}

TEST(FreeFallDisplay, freeFall_DockedWithThePortsRingSweeping) {
    zeltest::ScriptedRun run;
    freefalltest::Player p(run);
    freefalltest::flyToTheEnd(run, p, false);
    constexpr int kShot = kDocked + 400;
    run.drawFrom = kShot;
    run.screenshot(kShot, "freefall-dock", [&run](Zelvane& game, const auto& shot) {
        const BdyPatch& port = game.boundary.patches[0];
        std::ostringstream seen;
        seen << game.freeFall.stages.stage << " " << port.ringSweep() << " "
             << whiteIn(shot, 0.78, 0.0, 1.0, 0.6);
        run.keep("shot", seen.str());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    int stage = 0;
    double sweep = 0.0;
    int panel = 0;
    std::istringstream(run.kept("shot")) >> stage >> sweep >> panel;
    EXPECT_EQ(stage, freefall::docked);
    EXPECT_GT(sweep, 0.2);
    EXPECT_LT(sweep, 0.8);
    EXPECT_GT(panel, 200) << "the data panel's text";
    EXPECT_TRUE(artefactSaved("freefall-dock"));
}

TEST(FreeFallDisplay, freeFall_TheResultsPanelAfterTheLanding) {
    zeltest::ScriptedRun run;
    freefalltest::Player p(run);
    freefalltest::flyToTheEnd(run, p, false);
    constexpr int kShot = kComplete + 30;
    run.drawFrom = kShot;
    run.screenshot(kShot, "freefall-complete", [&run](Zelvane& game, const auto& shot) {
        std::ostringstream seen;
        seen << game.freeFall.stages.stage << " " << whiteIn(shot, 0.2, 0.0, 0.8, 0.3);
        run.keep("shot", seen.str());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    int stage = 0;
    int results = 0;
    std::istringstream(run.kept("shot")) >> stage >> results;
    EXPECT_EQ(stage, freefall::complete);
    EXPECT_GT(results, 500) << "\"Mission Complete\" and the results";
    EXPECT_TRUE(artefactSaved("freefall-complete"));
}

// World 7 in flight, the pilot descending toward the pad: artefacts/freeflight-303b.png.
TEST(FreeFallDisplay, freeFall303B_InFlightWithItsPanel) {
    zeltest::ScriptedRun run;
    freefalltest::Player p(run, 7);
    run.everyFrame = [&p](Zelvane& game, int) {
        if (p.running(game)) {
            p.fly(game);
        }
    };
    constexpr int kShot = 2000;
    run.drawFrom = kShot;
    run.screenshot(kShot, "freeflight-303b", [&run](Zelvane& game, const auto& shot) {
        std::ostringstream seen;
        seen << game.currentWorld << " " << game.worldState << " "
             << whiteIn(shot, 0.78, 0.0, 1.0, 0.6);
        run.keep("shot", seen.str());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    int world = 0;
    int state = 0;
    int panel = 0;
    std::istringstream(run.kept("shot")) >> world >> state >> panel;
    EXPECT_EQ(world, 7);
    EXPECT_EQ(state, 2);
    EXPECT_GT(panel, 200) << "the data panel's text";
    EXPECT_TRUE(artefactSaved("freeflight-303b"));
}

} // namespace
