// The humming-bird world in the real window, flown by the tests' autopilot module: the bird
// hovering over the landing pad (artefacts/hbird-hover.png), saved for a person to look at and
// checked where the game drew.
#include "support/HBirdAutopilot.h"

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

// A pixel's channels.
int red(std::uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF);
}
int green(std::uint32_t rgb) {
    return static_cast<int>((rgb >> 8) & 0xFF);
}
int blue(std::uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}

TEST(HBirdDisplay, HBird_HoversOverThePad) {
    // Three seconds of fade-in and twenty of flight: the bird has settled at its hover.
    constexpr int kShot = 4700;
    zeltest::ScriptedRun run;
    zeltest::flyHBird(run, 1);
    run.drawFrom = kShot - 5;
    run.screenshot(
        kShot, "hbird-hover", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            // The body (a red ball) and the grey backdrop high above the bird.
            const MassMotion body = game.crafts[0]->getMassMotion(0, hbird::kBody);
            const auto px = static_cast<int>(std::lround(game.view.screenX(body.x)));
            const auto py = static_cast<int>(std::lround(game.view.screenY(body.y)));
            const bool inside = px >= 0 && py >= 0 && px < shot.width && py < shot.height;
            std::ostringstream out;
            out << zeltest::hbirdHeight(game) << " " << (inside ? shot.rgb(px, py) : 0u) << " "
                << shot.rgb(shot.width / 2, shot.height / 10);
            run.keep("shot", out.str());
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    double height = 0.0;
    std::uint32_t body = 0;
    std::uint32_t sky = 0;
    std::istringstream(run.kept("shot")) >> height >> body >> sky;
    EXPECT_NEAR(height, 5.0, 0.03);
    EXPECT_GT(red(body), green(body) + 0x30) << std::hex << body;
    // The grey backdrop: channels close to each other.
    EXPECT_LT(std::abs(red(sky) - blue(sky)), 0x30) << std::hex << sky;
    EXPECT_TRUE(artefact("hbird-hover"));
}

} // namespace
