// The humming-bird world in the real window, flown by the tests' autopilot module: the bird
// hovering over the landing pad (artefacts/hbird-hover.png), its blade whirling under a falling
// flower (artefacts/hbird-whirl.png) and the completed competition
// (artefacts/hbird-complete.png), saved for a person to look at and checked where the game drew.
#include "support/HBirdAutopilot.h"

#include <algorithm>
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

// What the world shows at the shot: whirling, the flower shown, the pops, the completion, both
// billboards' first lines and places, and the colour at the flower's centre.
void keepShot(zeltest::ScriptedRun& run, Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
    const HBirdMission& w = game.hbirdMission;
    const auto px = static_cast<int>(std::lround(game.view.screenX(w.flowerX)));
    const auto py = static_cast<int>(std::lround(game.view.screenY(w.flowerY)));
    const bool inside = px >= 0 && py >= 0 && px < shot.width && py < shot.height;
    // The boards' lines with their spaces as underscores, one word each.
    const auto word = [](std::string text) {
        std::replace(text.begin(), text.end(), ' ', '_');
        return text;
    };
    std::ostringstream out;
    out << w.whirling << " " << w.flowerShown << " " << w.popped << " " << w.complete << " "
        << word(game.billboards[0].strings[0].text) << " "
        << word(game.billboards[1].strings[0].text) << " "
        << std::lround(game.billboards[0].strings[0].x * 100) << " "
        << std::lround(game.billboards[1].strings[0].x * 100) << " "
        << (inside ? shot.rgb(px, py) : 0u) << " " << shot.rgb(shot.width / 4, shot.height / 10);
    run.keep("shot", out.str());
}

struct Shown {
    int whirling = 0;
    int flowerShown = 0;
    int popped = 0;
    int complete = 0;
    std::string board0;
    std::string board1;
    long x0 = 0;
    long x1 = 0;
    std::uint32_t flower = 0;
    std::uint32_t backdrop = 0;
};

Shown shown(const zeltest::ScriptedRun& run) {
    Shown s;
    std::istringstream(run.kept("shot")) >> s.whirling >> s.flowerShown >> s.popped >> s.complete >>
        s.board0 >> s.board1 >> s.x0 >> s.x1 >> s.flower >> s.backdrop;
    return s;
}

TEST(HBirdDisplay, HBird_BladeWhirlsUnderTheSecondFlower) {
    // The competition flight is the same in every run: 27 s into it the bird, having popped the
    // first flower over the pad, hovers whirling under the second across the room.
    constexpr int kShot = 6000;
    zeltest::ScriptedRun run;
    zeltest::flyHBird(run, 3);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "hbird-whirl",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       keepShot(run, game, shot);
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    const Shown s = shown(run);
    EXPECT_EQ(s.whirling, 1);
    EXPECT_EQ(s.flowerShown, 1);
    EXPECT_EQ(s.popped, 1);
    EXPECT_EQ(s.board0, "Complete:");
    EXPECT_EQ(s.board1, "Complete:");
    EXPECT_EQ(s.x0, 849);
    EXPECT_EQ(s.x1, 9151);
    // The flower is drawn over the grey backdrop, in the window.
    EXPECT_NE(s.flower, 0u);
    EXPECT_NE(s.flower, s.backdrop) << std::hex << s.flower;
    EXPECT_TRUE(artefact("hbird-whirl"));
}

TEST(HBirdDisplay, HBird_MissionCompleteScreen) {
    // The competition flight is the same in every run: the tenth pop comes at frame 31243.
    constexpr int kShot = 31300;
    zeltest::ScriptedRun run;
    zeltest::flyHBird(run, 3);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "hbird-complete",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       keepShot(run, game, shot);
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    const Shown s = shown(run);
    EXPECT_EQ(s.complete, 1);
    EXPECT_EQ(s.popped, hbird::kGoal);
    EXPECT_EQ(s.board0, "Yowee!");
    EXPECT_TRUE(artefact("hbird-complete"));
}

} // namespace
