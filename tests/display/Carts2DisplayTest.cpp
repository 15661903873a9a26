// The two-cart world and the cart-balance world in the real window, flown by the tests'
// autopilot module: both carts on their coupling under a falling flower
// (artefacts/zag2.png), and the pole upright with the blade at its tip and the strip chart's
// target trace (artefacts/zagbalance.png), saved for a person to look at.
#include "game/Zelvane.h"
#include "support/CartAutopilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wCarts2.h"
#include "worlds/wZagBalance.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

bool artefact(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (name + ".png"));
}

TEST(Carts2Display, Carts2_BothCartsUnderAFallingFlower) {
    constexpr int kShot = 1900;
    zeltest::ScriptedRun run;
    zeltest::flyZag2(run, 2);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "zag2", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
        const CartMission& w = game.carts2Mission.cart;
        run.keep("shot", std::to_string(w.flowerFalling) + " " +
                             std::to_string(game.carts2Mission.frontHitchLost ||
                                            game.carts2Mission.drivenHitchLost));
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("shot"), "1 0");
    EXPECT_TRUE(artefact("zag2"));
}

TEST(Carts2Display, ZagBalance_PoleUprightWithTheBladeAtItsTip) {
    constexpr int kShot = 2600;
    zeltest::ScriptedRun run;
    zeltest::flyZagBalance(run, 2);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "zagbalance", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
        const BalanceMission& m = game.balanceMission;
        run.keep("shot", std::to_string(m.cart.blade.out) + " " +
                             std::to_string(std::fabs(m.tilt) < balance::kBladeTilt));
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("shot"), "1 1");
    EXPECT_TRUE(artefact("zagbalance"));
}

} // namespace
