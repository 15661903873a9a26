// The humming-bird world (world 22, "HBird") played by the harness: the real game in a child
// process, headless, on a fresh data folder, flown by the tests' autopilot module (its level from
// the level file; tests/support/HBirdAutopilot.h) or by the shipped module from the keyboard,
// and checked against the files the run writes.
#include "support/HBirdAutopilot.h"
#include "support/HubPlayer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using zeltest::inHBird;

// The humming-bird door's centre (door 4 of the hub's room).
constexpr double kDoorX = 15.8;
constexpr double kDoorY = 9.6;

int occurrences(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos;
         at = text.find(line, at + line.size())) {
        ++n;
    }
    return n;
}

bool hubRunning(const Zelvane& game) {
    return game.currentWorld == 0 && game.worldLive && game.worldState == 2;
}

// Entered through the registry, the autopilot climbs off the pad and, from 20 s into the run,
// holds the centre of mass within the whirl's 0.03 m of 5 m for 10 s; Q then takes it back to
// the hub.
TEST(HBirdE2e, HBird_AutopilotHoversAtTheWhirlHeightAndQReturnsToTheHub) {
    zeltest::ScriptedRun run;
    zeltest::flyHBird(run, 1);
    double worst = 0.0;
    int held = 0;
    bool quit = false;
    int quitAt = -1;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (quit) {
            if (frame == quitAt + 2) {
                run.sendKey(false, SDLK_q);
            }
            return;
        }
        if (!inHBird(game) || game.worldState != 2 || game.playClock.playTime < 20.0) {
            return;
        }
        worst = std::max(worst, std::fabs(zeltest::hbirdHeight(game) - 5.0));
        if (++held == 2000) {
            run.keep("worst", std::to_string(worst));
            run.keep("lifted", std::to_string(game.crafts[0]->nLandContacts));
            run.sendKey(true, SDLK_q, 'q');
            quit = true;
            quitAt = frame;
        }
    };
    run.endWhen = [&quit](Zelvane& game) { return quit && hubRunning(game); };
    const zeltest::RunOutcome outcome = run.play(10000);
    ASSERT_TRUE(outcome.endedWith(0));
    ASSERT_FALSE(run.kept("worst").empty());
    EXPECT_LT(std::stod(run.kept("worst")), 0.03);
    EXPECT_EQ(run.kept("lifted"), "0");
    EXPECT_EQ(occurrences(outcome.console, "Loading HumBird resources"), 1);
    EXPECT_NE(outcome.console.find("NewWorld,HumBird"), std::string::npos);
    EXPECT_NE(outcome.console.find("EventType,Level1Practice"), std::string::npos);
    const zeltest::KeyValueFile milestones = run.persistence("humBird.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 4u);
    EXPECT_EQ(achieved[hbird::RunLevel1], "1");
    EXPECT_EQ(outcome.lastWorld, 0);
}

// Through the hub's door 4 with the shipped module: Up and Left held tilt the bird over into the
// left wall, where its head's contact ends the run; the world starts again without loading its
// group a second time; Q then returns to the hub.
TEST(HBirdE2e, HBird_ThroughDoorFourIntoTheWallAndBack) {
    zeltest::ScriptedRun run;
    zeltest::HubPlayer player;
    player.run = &run;
    int phase = 0;
    int since = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        ++since;
        const auto next = [&] {
            ++phase;
            since = 0;
        };
        switch (phase) {
        case 0: // the hub: fly into door 4
            if (hubRunning(game)) {
                player.steer(game.crafts[0]->masses[0], kDoorX, kDoorY);
            } else if (game.currentWorld == hbird::kWorld) {
                player.releaseAll();
                next();
            }
            break;
        case 1: // running: Up and Left until the crash
            if (inHBird(game) && game.worldState == 2 && since > 10) {
                player.press(0, SDLK_LEFT);
                player.press(1, SDLK_UP);
                run.keep("headX", std::to_string(game.crafts[0]->masses[0].x));
            } else if (inHBird(game) && game.worldState == 3) {
                player.releaseAll();
                run.keep("restart", std::to_string(game.restartWorld));
                next();
            }
            break;
        case 2: // the second entry: Q once running
            if (inHBird(game) && game.worldState == 2 && game.mileStone.getLocNPlay() == 2) {
                run.sendKey(true, SDLK_q, 'q');
                next();
            }
            break;
        case 3:
            if (since == 2) {
                run.sendKey(false, SDLK_q);
            }
            break;
        default:
            break;
        }
    };
    run.endWhen = [&phase](Zelvane& game) { return phase == 3 && hubRunning(game); };
    const zeltest::RunOutcome outcome = run.play(20000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("restart"), "1");
    EXPECT_LT(std::stod(run.kept("headX")), 5.0); // at the left wall (x 2.5)
    EXPECT_EQ(occurrences(outcome.console, "Loading HumBird resources"), 1);
    const zeltest::KeyValueFile milestones = run.persistence("humBird.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    EXPECT_EQ(milestones.values("locNAchieved").at(hbird::RunLevel1), "2");
}

} // namespace
