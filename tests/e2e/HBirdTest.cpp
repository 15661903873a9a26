// The humming-bird world (world 22, "HBird") played by the harness: the real game in a child
// process, headless, on a fresh data folder, flown by the tests' autopilot module (its level from
// the level file; tests/support/HBirdAutopilot.h) or by the shipped module from the keyboard,
// and checked against the files the run writes.
#include "support/Capture.h"
#include "support/HBirdAutopilot.h"
#include "support/HubPlayer.h"
#include "support/StreamText.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using zeltest::inHBird;

// The humming-bird door's centre (door 4 of the hub's room).
constexpr double kDoorX = 15.8;
constexpr double kDoorY = 9.6;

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
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading HumBird resources"), 1);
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
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading HumBird resources"), 1);
    const zeltest::KeyValueFile milestones = run.persistence("humBird.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    EXPECT_EQ(milestones.values("locNAchieved").at(hbird::RunLevel1), "2");
}

// A level-3 flight to the mission's end by the autopilot chasing the flowers: fails inside the
// run at a third miss, and keeps the overlay's texts and the score once the completed mission has
// shown for half a second, with the bird frozen.
struct CompetitionFlight {
    explicit CompetitionFlight(zeltest::ScriptedRun& r) : run(r) {
        zeltest::flyHBird(run, 3);
        run.everyFrame = [this](Zelvane& game, int frame) {
            if (!inHBird(game)) {
                return;
            }
            const HBirdMission& w = game.hbirdMission;
            if (!failed && w.misses > 2) {
                failed = true;
                run.failInRun("a third flower missed after " + std::to_string(w.popped) + " pops");
            }
            if (w.complete && shownFor == 0) {
                headY = game.crafts[0]->masses[0].y;
                run.keep("completeFrame", std::to_string(frame));
            }
            if (w.complete && ++shownFor == 100) {
                std::string texts;
                for (const mission::ScreenText& t : hbird::completeTexts(w)) {
                    texts += t.text + "\n";
                }
                run.keep("texts", texts);
                run.keep("score", zeltest::streamedReal(w.score));
                run.keep("shownScore", zeltest::wholeNumber(w.score));
                run.keep("popped", std::to_string(w.popped));
                run.keep("board", game.billboards[1].strings[0].text);
                run.keep("frozen", std::to_string(game.crafts[0]->masses[0].y == headY));
            }
        };
        run.endWhen = [this](Zelvane&) { return shownFor >= 100 || failed; };
    }

    zeltest::ScriptedRun& run;
    bool failed = false;
    int shownFor = 0;
    double headY = 0.0;
};

TEST(HBirdE2e, HBird_CompetitionAutopilotPopsTenFlowersAndWritesItsRecords) {
    zeltest::ScriptedRun run;
    CompetitionFlight flight(run);
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_NE(outcome.console.find("*** EventType,Level3Challenge"), std::string::npos);
    EXPECT_EQ(run.kept("popped"), "10") << "completed at frame " << run.kept("completeFrame");
    EXPECT_EQ(run.kept("board"), "Yowee!");
    EXPECT_EQ(run.kept("frozen"), "1");
    EXPECT_EQ(run.kept("texts"), "Mission Complete.\nPass Code File: passHumBird.txt\n");

    const zeltest::KeyValueFile milestones = run.persistence("humBird.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 4u);
    EXPECT_EQ(achieved[hbird::RunLevel3], "1");
    EXPECT_EQ(achieved[hbird::MissionAccomplished], "1");
    const std::string score = run.kept("score");
    ASSERT_FALSE(score.empty());
    ASSERT_GT(std::stod(score), 0.0);
    EXPECT_EQ(milestones.value("nLocDScore"), "1");
    EXPECT_NEAR(std::stod(milestones.value("val")), std::stod(score), 0.5);

    const zeltest::PassCode code = run.passCode("passcodes/passHumBird.txt");
    ASSERT_TRUE(code.read);
    EXPECT_EQ(code.text(), "Event,Success,Score," + score + ",ShowPerf,No");
    EXPECT_NE(outcome.console.find("*** Event,Success,Score," + score + ",ShowPerf,No"),
              std::string::npos);
    // The world keeps no research-log entry of its own.
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), hbird::kWorld) << entry.text;
    }
}

// With the profile's feedback code 6 the performance shows, and the pass code says so.
TEST(HBirdE2e, HBird_CompetitionShowsThePerformanceForFeedbackCodeSix) {
    zeltest::ScriptedRun run;
    run.profile.feedbackCode = 6;
    CompetitionFlight flight(run);
    ASSERT_TRUE(run.play(60000).endedWith(0));
    const std::string score = run.kept("score");
    ASSERT_FALSE(score.empty());
    EXPECT_EQ(run.kept("texts"),
              "Mission Complete.\nPerformance Score = " + run.kept("shownScore") +
                  "\nA New Personal Best!!\nPass Code File: passHumBird.txt\n");
    EXPECT_EQ(run.passCode("passcodes/passHumBird.txt").text(),
              "Event,Success,Score," + score + ",ShowPerf,Yes");
}

// A practice run: the first flower, straight above the pad, pops, and the billboards count it.
TEST(HBirdE2e, HBird_PracticeCountsThePopsOnTheBillboards) {
    zeltest::ScriptedRun run;
    zeltest::flyHBird(run, 1);
    run.everyFrame = [&run](Zelvane& game, int) {
        if (inHBird(game) && game.hbirdMission.popped == 1 && run.kept("board").empty()) {
            std::string lines;
            for (int b = 0; b < 2; ++b) {
                const Billboard& board = game.billboards[b];
                for (int i = 0; i < board.stringCount; ++i) {
                    lines += board.strings[static_cast<std::size_t>(i)].text + "\n";
                }
            }
            run.keep("board", lines);
        }
    };
    run.endWhen = [](Zelvane& game) { return inHBird(game) && game.hbirdMission.popped == 1; };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("board"), "Flowers:\n1 of 1\nFlowers:\n1 of 1\n");
}

} // namespace
