// The cart-balance world (world 20, "ZagBalance") played by the harness: the real game in a child
// process, headless, on a fresh data folder, flown by the tests' autopilot module, which balances
// the pole on the cart and waits under each scheduled flower (tests/support/CartAutopilot.h), and
// checked against the files the run writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/CartAutopilot.h"
#include "support/HubPlayer.h"
#include "support/ScriptedRun.h"
#include "support/StreamText.h"
#include "worlds/wZagBalance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kBalance = balance::kWorld;

bool inBalance(const Zelvane& game) {
    return game.currentWorld == kBalance && game.worldLive;
}

// A level-1 lap: the pole kept up (the blade never retracts for good) while the flowers pop.
TEST(ZagBalanceE2e, ZagBalance_Level1AutopilotKeepsThePoleUpAndPopsFlowers) {
    zeltest::ScriptedRun run;
    zeltest::flyZagBalance(run, 1);
    double worstTilt = 0.0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (!inBalance(game) || game.worldState != 2) {
            return;
        }
        const BalanceMission& m = game.balanceMission;
        worstTilt = std::max(worstTilt, std::fabs(m.tilt));
        if (game.playClock.playTime > 40.0 && run.kept("popped").empty()) {
            run.keep("popped", std::to_string(m.cart.popped));
            run.keep("counted", std::to_string(m.cart.counted));
            run.keep("tilt", std::to_string(worstTilt));
        }
    };
    run.endWhen = [&run](Zelvane&) { return !run.kept("popped").empty(); };
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("*** NewWorld,ZagBalance"), std::string::npos);
    EXPECT_NE(outcome.console.find("*** EventType,Level1Practice"), std::string::npos);
    ASSERT_FALSE(run.kept("popped").empty());
    EXPECT_GE(std::stoi(run.kept("popped")), 3) << "of " << run.kept("counted");
    EXPECT_LT(std::stod(run.kept("tilt")), 1.0);
}

// Level 2 to the mission's end: all ten flowers popped, the records and the pass code written,
// a dump beside an earlier one of the cart world, and Q back to the hub.
TEST(ZagBalanceE2e, ZagBalance_Level2AutopilotPopsAllTenAndWritesItsRecords) {
    zeltest::ScriptedRun run;
    zeltest::flyZagBalance(run, 2);
    run.writeData("data/zagdat2a.txt", "an earlier dump of the cart world\n");
    int dumpAt = -1;
    int quitAt = -1;
    bool failed = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inBalance(game)) {
            return;
        }
        const CartMission& w = game.balanceMission.cart;
        if (!failed && !w.complete && !w.blade.usable) {
            failed = true;
            run.failInRun("a flower landed or a hitch broke after " + std::to_string(w.popped) +
                          " pops");
        }
        if (dumpAt < 0 && w.popped == 2) {
            dumpAt = frame;
        }
        run.pad(0).buttons[5] = dumpAt >= 0 && frame < dumpAt + 20;
        if (w.complete && quitAt < 0) {
            quitAt = frame + 200;
            std::string texts;
            for (const mission::ScreenText& t : carts::completeTexts(w)) {
                texts += t.text + "\n";
            }
            run.keep("texts", texts);
            run.keep("board", game.billboards[0].strings[0].text);
            run.keep("score", zeltest::streamedReal(w.score));
            run.keep("popped", std::to_string(w.popped));
        }
        if (frame == quitAt) {
            run.sendKey(true, SDLK_q, 'q');
        }
        if (frame == quitAt + 2) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [&](Zelvane& game) {
        return failed || (quitAt >= 0 && game.currentWorld == 0 && game.worldLive);
    };
    const zeltest::RunOutcome outcome = run.play(25000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(run.kept("popped"), "10");
    EXPECT_EQ(run.kept("board"), "Yowee!");
    EXPECT_EQ(run.kept("texts"), "Mission Complete.\nPass Code File: passZagBalance.txt\n");
    const zeltest::KeyValueFile milestones = run.persistence("zagBalance.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 3u);
    EXPECT_EQ(achieved[carts::RunLevel2], "1");
    EXPECT_EQ(achieved[carts::MissionAccomplished], "1");
    const std::string score = run.kept("score");
    ASSERT_FALSE(score.empty());
    EXPECT_NEAR(std::stod(milestones.value("val")), std::stod(score), 0.5);
    const zeltest::PassCode code = run.passCode("passcodes/passZagBalance.txt");
    ASSERT_TRUE(code.read);
    EXPECT_EQ(code.text(), "Event,Success,Score," + score + ",ShowPerf,No");

    // The cart world's dump of the same name is kept; this one takes the next letter.
    EXPECT_EQ(run.dataLines("data/zagdat2a.txt").size(), 1u);
    EXPECT_GT(run.dataLines("data/zagdat2b.txt").size(), 100u);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Carts resources"), 1);
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), kBalance) << entry.text;
    }
}

// Through the hub's door 3 (its centre at (15.8, 3.4)), flown there by the arrow keys through the
// shipped module (the tests' autopilot flies no hub); once the world runs, Q returns to the hub.
TEST(ZagBalanceE2e, ZagBalance_ThroughDoorThreeAndBackWithQ) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    zeltest::HubPlayer player;
    player.run = &run;
    int phase = 0;
    int since = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        ++since;
        const bool hub = game.currentWorld == 0 && game.worldLive && game.worldState == 2;
        if (phase == 0 && hub) {
            player.steer(game.crafts[0]->masses[0], 15.8, 3.4);
        } else if (phase == 0 && game.currentWorld == kBalance) {
            player.releaseAll();
            phase = 1;
        } else if (phase == 1 && inBalance(game) && game.worldState == 2 &&
                   game.playClock.playTime > 0.5) {
            run.sendKey(true, SDLK_q, 'q');
            phase = 2;
            since = 0;
        } else if (phase == 2 && since == 2) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [&phase](Zelvane& game) {
        return phase == 2 && game.currentWorld == 0 && game.worldLive && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Carts resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Carts resources"), 1);
    EXPECT_EQ(run.persistence("zagBalance.zvp").values("locNAchieved").at(carts::RunLevel1), "1");
}

} // namespace
