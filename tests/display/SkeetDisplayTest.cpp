// The Skeet range (world 2) in the real window, saved for a person to look at:
// artefacts/skeet-flight.png, the shipped module in clean tracking with the first target in
// flight, a pellet on its way and the heads-up rows of the mode; artefacts/skeet-winner.png,
// the tests' autopilot after its fourth hit, the last burst and "Winner!".
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "worlds/wSkeet.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zeltest::PilotChoice;

// Near-white pixels in the box (screen fractions, y from the bottom).
int whitePixels(const zeltest::ScriptedRun::Shot& shot, double x0, double x1, double y0,
                double y1) {
    int count = 0;
    for (int y = static_cast<int>((1.0 - y1) * shot.height);
         y < static_cast<int>((1.0 - y0) * shot.height); ++y) {
        for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width);
             ++x) {
            const std::uint32_t c = shot.rgb(x, y);
            if ((c >> 16 & 0xFF) > 0xD0 && (c >> 8 & 0xFF) > 0xD0 && (c & 0xFF) > 0xD0) {
                ++count;
            }
        }
    }
    return count;
}

bool artefact(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

TEST(SkeetDisplay, Skeet_ATargetInFlightWithAPelletInCleanTracking) {
    constexpr int kShot = 760;
    zeltest::ScriptedRun run;
    run.usePilot(PilotChoice::Shipped);
    run.writePilotLevels("Skeet:1\n");
    run.enterWorld(1, skeet::kWorld);
    // The first target leaves its trap house about 3 s after the entry: turn the barrel a
    // little to the left, capture with Up, fire with Space.
    run.holdKey(610, 50, SDLK_LEFT);
    run.holdKey(640, 100, SDLK_UP);
    run.holdKey(700, 4, SDLK_SPACE, ' ');
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "skeet-flight",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       const skeet::State& w = skeet::state();
                       std::ostringstream seen;
                       seen << w.launchState << " " << w.pelletCount << " " << w.pellets[0].inFlight
                            << " " << (w.pellets[0].y > 3.0) << " " << (w.captures > 0) << " "
                            << game.hudLines[11].substr(0, 15) << "|"
                            << (whitePixels(shot, 0.02, 0.3, 0.7, 0.99) > 50);
                       run.keep("seen", seen.str());
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    // In flight, one pellet up and away, captures taken, and the mode's rows on the screen.
    EXPECT_EQ(run.kept("seen"), "1 1 1 1 1 Data Captures: |1");
    EXPECT_TRUE(artefact("skeet-flight"));
}

TEST(SkeetDisplay, Skeet_WinnerAfterTheFourthHit) {
    // The autopilot's fourth hit comes at frame 3146 of the headless run (the calendar, and so
    // the targets, are fixed); the shot follows a little later, the last burst still spreading.
    constexpr int kShot = 3200;
    zeltest::ScriptedRun run;
    run.usePilot(PilotChoice::Autopilot);
    run.writePilotLevels("Skeet:0\n");
    run.enterWorld(1, skeet::kWorld);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "skeet-winner",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       std::ostringstream seen;
                       seen << skeet::state().launchState << " " << game.hudLines[0] << " "
                            << (whitePixels(shot, 0.4, 0.6, 0.5, 0.6) > 50);
                       run.keep("seen", seen.str());
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("seen"), "5 Score: 4/4 1");
    EXPECT_TRUE(artefact("skeet-winner"));
}

} // namespace
