// The sandbox (world 10) in a scripted run of the whole game on the real window, its lander
// flown by the end-to-end suite's player with the shipped module: the frame after the soft
// touchdown, "Success!" over the lander, is kept as artefacts/sandbox-success.png in the build
// folder for a person to look at.
#include "e2e/ScratchPlayer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

bool artefactSaved(const char* name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (std::string(name) + ".png"));
}

// Pixels inside a box of screen fractions (x from the left, y from the top) that are bright and
// nearly white, and those that are not near black (anything drawn over the empty room).
struct Counted {
    int white = 0;
    int drawn = 0;
};
Counted countIn(const zeltest::ScriptedRun::Shot& shot, double x0, double y0, double x1,
                double y1) {
    Counted n;
    for (int y = static_cast<int>(y0 * shot.height); y < static_cast<int>(y1 * shot.height); ++y) {
        for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width);
             ++x) {
            const std::uint32_t c = shot.rgb(x, y);
            const int r = c >> 16 & 0xff;
            const int g = c >> 8 & 0xff;
            const int b = c & 0xff;
            n.white += r > 200 && g > 200 && b > 200;
            n.drawn += r + g + b > 90;
        }
    }
    return n;
}

TEST(ScratchDisplay, scratch_SuccessOverTheLanderOnTheFloor) {
    zeltest::ScriptedRun run;
    scratchtest::Player p(run);
    p.flyToTouchdownThenQuit(200);
    constexpr int kShot = scratchtest::kTouchdownFrame + 60;
    run.drawFrom = kShot;
    run.screenshot(kShot, "sandbox-success", [&run](Zelvane& game, const auto& shot) {
        // The lander's box, in screen fractions of the module's view: from the top of the upper
        // mass to the bottom of the lower one.
        const double* s = game.scratchWorld.simState.data();
        const ViewManager& v = game.view;
        const double x = (s[0] - v.left) / v.fovWidth;
        const double top = (v.top - s[3]) / v.fovHeight;
        const double bottom = (v.top - s[1]) / v.fovHeight;
        const Counted text = countIn(shot, 0.4, 0.3, 0.6, 0.4);
        const Counted lander = countIn(shot, x - 0.03, top - 0.03, x + 0.03, bottom + 0.03);
        const Counted empty = countIn(shot, 0.05, 0.5, 0.3, 0.7);
        std::ostringstream seen;
        seen << game.currentWorld << " " << scratchtest::Player::result(game) << " " << text.white
             << " " << lander.drawn << " " << empty.drawn;
        run.keep("shot", seen.str());
    });
    ASSERT_TRUE(run.play(kShot + 400).endedWith(0));
    int world = 0;
    int result = 0;
    int text = 0;
    int lander = 0;
    int empty = -1;
    std::istringstream(run.kept("shot")) >> world >> result >> text >> lander >> empty;
    EXPECT_EQ(world, scratchtest::kWorld);
    EXPECT_EQ(result, 1);
    EXPECT_GT(text, 100) << "\"Success!\" in the middle of the screen";
    EXPECT_GT(lander, 100) << "the lander on the floor";
    EXPECT_EQ(empty, 0) << "nothing else in the room";
    EXPECT_TRUE(artefactSaved("sandbox-success"));
}

} // namespace
