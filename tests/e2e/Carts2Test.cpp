// The two-cart world (world 19, "Carts2", shown as Zag2) played by the harness: the real game in
// a child process, headless, on a fresh data folder, flown by the tests' autopilot module (its
// level from the level file; tests/support/CartAutopilot.h) or by the shipped module from the
// keyboard, and checked against the files the run writes.
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/CartAutopilot.h"
#include "support/HubReturn.h"
#include "support/ScriptedRun.h"
#include "support/Settled.h"
#include "support/StreamText.h"
#include "toolkit/DataPlot.h"
#include "worlds/wCarts2.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kCarts2 = carts2::kWorld;

bool inCarts2(const Zelvane& game) {
    return game.currentWorld == kCarts2 && game.worldLive;
}

// The files of the data folder's "persistence/" whose names start with "zag2".
int zag2Records(Zelvane& game) {
    zeltest::settled(game.keyManager.records());
    int count = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(game.dataFolder + "persistence", error)) {
        count += entry.path().filename().string().rfind("zag2", 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST(Carts2E2e, Carts2_Level2AutopilotPopsTwentyFlowersWritesItsFilesAndQuits) {
    zeltest::ScriptedRun run;
    zeltest::flyZag2(run, 2);
    // The right shoulder once, after the third pop, held over a few control ticks: a dump of the
    // run so far and the chart's own run file. Q once the completed mission has shown a second.
    int dumpAt = -1;
    int quitAt = -1;
    bool failed = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inCarts2(game)) {
            return;
        }
        const Carts2Mission& m = game.carts2Mission;
        const CartMission& w = m.cart;
        if (!failed && !w.complete && (!w.blade.usable || m.frontHitchLost || m.drivenHitchLost)) {
            failed = true;
            run.failInRun("a flower landed or a hitch broke after " + std::to_string(w.popped) +
                          " pops");
        }
        if (dumpAt < 0 && w.popped == 3) {
            dumpAt = frame;
        }
        run.pad(0).buttons[5] = dumpAt >= 0 && frame < dumpAt + 20;
        const DataPlot& plot = game.pilotItf.plots[0];
        if (plot.labelShown && run.kept("label").empty()) {
            run.keep("label", plot.labelText);
            run.keep("labelFor", std::to_string(plot.labelUntil - game.playClock.playTime));
        }
        if (w.complete && quitAt < 0) {
            quitAt = frame + 200;
            run.keep("board", game.billboards[0].strings[0].text);
            run.keep("score", zeltest::streamedReal(w.score));
            run.keep("popped", std::to_string(w.popped));
            run.keep("records", std::to_string(zag2Records(game)));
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
    const zeltest::RunOutcome outcome = run.play(30000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Carts2 resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Carts resources"), 1);
    EXPECT_NE(outcome.console.find("*** NewWorld,Carts2"), std::string::npos);
    EXPECT_NE(outcome.console.find("*** EventType,Level2Challenge"), std::string::npos);
    EXPECT_EQ(run.kept("popped"), "20");
    EXPECT_EQ(run.kept("board"), "Yippee!");
    EXPECT_EQ(run.kept("records"), "0"); // the world keeps no milestones of its own

    const std::string score = run.kept("score");
    ASSERT_FALSE(score.empty());
    EXPECT_GT(std::stod(score), 0.0);
    const zeltest::PassCode code = run.passCode("passcodes/passZag2.txt");
    ASSERT_TRUE(code.read);
    EXPECT_EQ(code.text(), "Event,Success,Score," + score + ",ShowPerf,No");
    EXPECT_NE(outcome.console.find("*** Event,Success,Score," + score + ",ShowPerf,No"),
              std::string::npos);

    // One press: the dump with its header, and the chart's run file without one, its label
    // shown for 4 s.
    EXPECT_EQ(zeltest::countOf(outcome.console, "Dump Data: "), 1);
    const std::vector<std::string> dump = run.dataLines("data/zag2dat2a.txt");
    ASSERT_GT(dump.size(), 100u);
    EXPECT_EQ(dump[1].rfind("time", 0), 0u) << dump[1];
    const std::vector<std::string> runFile = run.dataLines("data/zag2datA.txt");
    ASSERT_GT(runFile.size(), 100u);
    EXPECT_NE(runFile[0].rfind("time", 0), 0u) << runFile[0];
    EXPECT_EQ(run.kept("label"), "Data File: zelNoDelete/data/zag2datA.txt");
    EXPECT_NEAR(std::stod(run.kept("labelFor")), 4.0, 0.05);

    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), kCarts2) << entry.text;
    }
}

TEST(Carts2E2e, Carts2_Level1FlowersAreHarmlessAndCounted) {
    zeltest::ScriptedRun run;
    zeltest::flyZag2(run, 1);
    run.everyFrame = [&run](Zelvane& game, int) {
        if (inCarts2(game) && game.carts2Mission.cart.popped == 3 && run.kept("board").empty()) {
            const Billboard& board = game.billboards[0];
            std::string lines;
            for (int i = 0; i < board.stringCount; ++i) {
                lines += board.strings[static_cast<std::size_t>(i)].text + "\n";
            }
            run.keep("board", lines + std::to_string(game.carts2Mission.cart.counted));
        }
    };
    run.endWhen = [](Zelvane& game) {
        return inCarts2(game) && game.carts2Mission.cart.popped == 3;
    };
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("*** EventType,Level1Practice"), std::string::npos);
    EXPECT_EQ(run.kept("board"), "Flowers:\n3 of 3\n3");
}

// The shipped module's Right key moves the anchor and the driven cart pulls the front one after
// it; Q returns to the hub.
TEST(Carts2E2e, Carts2_ShippedModuleRightKeyMovesBothCartsAndQReturnsToTheHub) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.enterWorld(1, kCarts2);
    // Running from about frame 600 (the 3 s fade-in); Right held for half a second moves the
    // anchor's target by 0.25 (8.75 m), and both carts follow.
    run.holdKey(700, 100, SDLK_RIGHT);
    run.at(900, [&run](Zelvane& game) {
        const PilotItfBlock& block = game.pilotItf.blocks[0];
        run.keep("front", std::to_string(block.sensors[140]));
        run.keep("driven", std::to_string(block.sensors[134]));
    });
    run.tapKey(920, SDLK_q, 'q');
    run.endWhen = zeltest::backAtTheHubAfter(inCarts2);
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_GT(std::stod(run.kept("driven")), 1.0);
    EXPECT_GT(std::stod(run.kept("front")), 1.0);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Carts resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "BREAK"), 0);
}

} // namespace
