// The cart world in the real window, flown by the tests' autopilot module: the blade out under a
// falling flower in level 2 (artefacts/zag-level2.png) and the completed mission
// (artefacts/zag-complete.png), saved for a person to look at and checked where the game drew.
#include "game/Zelvane.h"
#include "support/CartAutopilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wCarts.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

bool artefact(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (name + ".png"));
}

// What the world shows at the shot: the blade, the flower, the billboard and the pops, and the
// colour the window holds at the flower's centre and high in the sky.
void keepShot(zeltest::ScriptedRun& run, Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
    const CartMission& w = game.cartMission;
    const auto px = static_cast<int>(std::lround(game.view.screenX(w.flower.x)));
    const auto py = static_cast<int>(std::lround(game.view.screenY(w.flower.y)));
    const bool inside = px >= 0 && py >= 0 && px < shot.width && py < shot.height;
    std::ostringstream out;
    out << w.blade.out << " " << w.flowerFalling << " " << w.popped << " " << w.complete << " "
        << game.billboards[0].strings[0].text << " " << (inside ? shot.rgb(px, py) : 0u) << " "
        << shot.rgb(shot.width / 2, shot.height / 8);
    run.keep("shot", out.str());
}

struct Shown {
    int bladeOut = 0;
    int falling = 0;
    int popped = 0;
    int complete = 0;
    std::string heading;
    std::uint32_t flower = 0;
    std::uint32_t sky = 0;
};

Shown shown(const zeltest::ScriptedRun& run) {
    Shown s;
    std::istringstream(run.kept("shot")) >> s.bladeOut >> s.falling >> s.popped >> s.complete >>
        s.heading >> s.flower >> s.sky;
    return s;
}

// The sky of the track scene is a light blue.
bool skyBlue(std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return b > 0x90 && b > r + 0x20;
}

TEST(CartsDisplay, Carts_BladeOutUnderAFallingFlowerInLevel2) {
    // The autopilot's flight is the same in every run: by this frame the cart waits still under
    // the third flower with its blade out, two flowers popped.
    constexpr int kShot = 1900;
    zeltest::ScriptedRun run;
    zeltest::flyCart(run, 2);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "zag-level2",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       keepShot(run, game, shot);
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    const Shown s = shown(run);
    EXPECT_EQ(s.bladeOut, 1);
    EXPECT_EQ(s.falling, 1);
    EXPECT_EQ(s.popped, 2);
    EXPECT_EQ(s.heading, "Complete:");
    EXPECT_TRUE(skyBlue(s.sky)) << std::hex << s.sky;
    EXPECT_FALSE(skyBlue(s.flower)) << "the flower is drawn over the sky: " << std::hex << s.flower;
    EXPECT_TRUE(artefact("zag-level2"));
}

TEST(CartsDisplay, Carts_MissionCompleteScreen) {
    constexpr int kShot = 9700;
    zeltest::ScriptedRun run;
    zeltest::flyCart(run, 2);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "zag-complete",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       keepShot(run, game, shot);
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    const Shown s = shown(run);
    EXPECT_EQ(s.complete, 1);
    EXPECT_EQ(s.popped, carts::kGoal);
    EXPECT_EQ(s.heading, "Yippee!");
    EXPECT_TRUE(skyBlue(s.sky)) << std::hex << s.sky;
    EXPECT_TRUE(artefact("zag-complete"));
}

} // namespace
