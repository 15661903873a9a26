// The cart world (world 18, "Carts") played by the harness: the real game in a child process,
// headless, on a fresh data folder, flown by the tests' autopilot module (its level from the level
// file; tests/support/CartAutopilot.h) or by the shipped module from the keyboard, and checked
// against the files the run writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/CartAutopilot.h"
#include "support/HubReturn.h"
#include "support/ScriptedRun.h"
#include "support/StreamText.h"
#include "worlds/wCarts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kCarts = carts::kWorld;

bool inCarts(const Zelvane& game) {
    return game.currentWorld == kCarts && game.worldLive;
}

// A level-2 flight to the mission's end: fails inside the run when a flower lands or a hitch
// breaks, and keeps the overlay's texts, the score and the pops once the completed mission has
// shown for half a second.
struct Level2Flight {
    explicit Level2Flight(zeltest::ScriptedRun& r) : run(r) {
        zeltest::flyCart(run, 2);
        run.everyFrame = [this](Zelvane& game, int frame) {
            if (!inCarts(game)) {
                return;
            }
            const CartMission& w = game.cartMission;
            if (!failed && !w.complete &&
                (!w.blade.usable || w.leftWheelLost || w.rightWheelLost)) {
                failed = true;
                run.failInRun("a flower landed or a hitch broke after " + std::to_string(w.popped) +
                              " pops");
            }
            if (w.complete && ++shownFor == 100) {
                std::string texts;
                for (const mission::ScreenText& t : carts::completeTexts(w)) {
                    texts += t.text + "\n";
                }
                run.keep("texts", texts);
                run.keep("score", zeltest::streamedReal(w.score));
                run.keep("shownScore", zeltest::wholeNumber(w.score));
                run.keep("popped", std::to_string(w.popped));
            }
            if (onFrame) {
                onFrame(game, frame);
            }
        };
        run.endWhen = [this](Zelvane&) { return shownFor >= 100 || failed; };
    }

    zeltest::ScriptedRun& run;
    std::function<void(Zelvane&, int)> onFrame;
    bool failed = false;
    int shownFor = 0;
};

TEST(CartsE2e, Carts_Level2AutopilotPopsTwentyFlowersAndWritesItsRecords) {
    zeltest::ScriptedRun run;
    Level2Flight flight(run);
    // The right shoulder once, after the third pop, held over a few control ticks: a dump of the
    // run so far.
    int dumpAt = -1;
    flight.onFrame = [&](Zelvane& game, int frame) {
        if (dumpAt < 0 && game.cartMission.popped == 3) {
            dumpAt = frame;
        }
        run.pad(0).buttons[5] = dumpAt >= 0 && frame < dumpAt + 20;
    };
    const zeltest::RunOutcome outcome = run.play(20000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Carts resources"), 1);
    EXPECT_NE(outcome.console.find("*** EventType,Level2Challenge"), std::string::npos);
    EXPECT_EQ(run.kept("popped"), "20");
    EXPECT_EQ(run.kept("texts"), "Mission Complete.\nPass Code File: passZag.txt\n");
    EXPECT_EQ(zeltest::countOf(outcome.console, "Dump Data: "), 1);

    const zeltest::KeyValueFile milestones = run.persistence("zag.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 3u);
    EXPECT_EQ(achieved[carts::RunLevel1], "0");
    EXPECT_EQ(achieved[carts::RunLevel2], "1");
    EXPECT_EQ(achieved[carts::MissionAccomplished], "1");
    const std::string score = run.kept("score");
    ASSERT_FALSE(score.empty());
    EXPECT_GT(std::stod(score), 0.0);
    EXPECT_EQ(milestones.value("nLocDScore"), "1");
    EXPECT_NEAR(std::stod(milestones.value("val")), std::stod(score), 0.5);

    const zeltest::PassCode code = run.passCode("passcodes/passZag.txt");
    ASSERT_TRUE(code.read);
    EXPECT_EQ(code.text(), "Event,Success,Score," + score + ",ShowPerf,No");
    EXPECT_NE(outcome.console.find("*** Event,Success,Score," + score + ",ShowPerf,No"),
              std::string::npos);

    // The strip chart's run so far: its header (the newest row, the trace names) and its rows of
    // the run time and traces 1, 2 and 5.
    const std::vector<std::string> dump = run.dataLines("data/zagdat2a.txt");
    ASSERT_GT(dump.size(), 100u);
    EXPECT_EQ(dump[1].rfind("time", 0), 0u) << dump[1];
    EXPECT_EQ(zeltest::splitFields(dump[2]).size(), 4u) << dump[2];

    // The world keeps no research-log entry of its own.
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), kCarts) << entry.text;
    }
}

// The milestone file of an earlier run with the given best score (one real score, no integer
// score), for the profile's user.
std::vector<std::string> earlierRun(const std::string& user, const std::string& best) {
    std::vector<std::string> lines = {user,
                                      "locNPlay:1",
                                      "locPlayTimeTag: 0",
                                      "locParseTimeTag:0",
                                      "locPrevParseTimeTag:0",
                                      "locLastSurvey:0",
                                      "nLocMS:3"};
    int i = 0;
    for (const char* name : {"RunLevel1", "RunLevel2", "MissionAccomplished"}) {
        lines.push_back("locDescr:" + std::to_string(i++) + ":" + name);
        lines.push_back(std::string("locNAchieved:") + (i == 1 ? "0" : "1"));
        lines.push_back("locNSvy:0");
        lines.push_back("locSvyTime:0");
    }
    lines.insert(lines.end(), {"nLocDScore:1", "val:" + best, "nLocIScore:0"});
    return lines;
}

TEST(CartsE2e, Carts_ShownPerformanceAgainstABestItDoesNotBeat) {
    zeltest::ScriptedRun run;
    run.profile.feedbackCode = 6;
    run.writeCodedData("persistence/zag.zvp", earlierRun(run.profile.userName, "99999"));
    Level2Flight flight(run);
    ASSERT_TRUE(run.play(20000).endedWith(0));

    const std::string score = run.kept("score");
    ASSERT_FALSE(score.empty());
    EXPECT_EQ(run.kept("texts"),
              "Mission Complete.\nPerformance Score = " + run.kept("shownScore") +
                  "\nBest Performance Score = 99999\n"
                  "Pass Code File: passZag.txt\n");
    const zeltest::KeyValueFile milestones = run.persistence("zag.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    EXPECT_EQ(milestones.values("locNAchieved").at(carts::MissionAccomplished), "2");
    EXPECT_EQ(std::stod(milestones.value("val")), 99999.0); // not beaten: kept
    EXPECT_EQ(run.passCode("passcodes/passZag.txt").text(),
              "Event,Success,Score," + score + ",ShowPerf,Yes");
}

TEST(CartsE2e, Carts_Level1CountsThePopsOnTheBillboard) {
    zeltest::ScriptedRun run;
    zeltest::flyCart(run, 1);
    run.everyFrame = [&run](Zelvane& game, int) {
        if (inCarts(game) && game.cartMission.popped == 3 && run.kept("board").empty()) {
            const Billboard& board = game.billboards[0];
            std::string lines;
            for (int i = 0; i < board.stringCount; ++i) {
                lines += board.strings[static_cast<std::size_t>(i)].text + "\n";
            }
            run.keep("board", lines + std::to_string(game.cartMission.counted));
        }
    };
    run.endWhen = [](Zelvane& game) { return inCarts(game) && game.cartMission.popped == 3; };
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("*** EventType,Level1Practice"), std::string::npos);
    // Every flower so far popped: 3 of 3.
    EXPECT_EQ(run.kept("board"), "Flowers:\n3 of 3\n3");
    const zeltest::KeyValueFile milestones = run.persistence("zag.zvp");
    EXPECT_EQ(milestones.values("locNAchieved").at(carts::RunLevel1), "1");
    EXPECT_EQ(milestones.values("locNAchieved").at(carts::RunLevel2), "0");
}

TEST(CartsE2e, Carts_ShippedModuleRightKeyMovesTheCartAndQReturnsToTheHub) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.enterWorld(1, kCarts);
    // Running from about frame 600 (the 3 s fade-in); Right held for half a second moves the
    // anchors' target by 0.25 (30 + 6.25 m), and the cart swings after it.
    run.holdKey(700, 100, SDLK_RIGHT);
    run.at(900, [&run](Zelvane& game) {
        run.keep("x", std::to_string(game.pilotItf.blocks[0].sensors[128]));
        run.keep("u", std::to_string(game.pilotItf.blocks[0].commands[carts::kCommand]));
    });
    run.tapKey(920, SDLK_q, 'q');
    run.endWhen = zeltest::backAtTheHubAfter(inCarts);
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_GT(std::stod(run.kept("x")), 1.0);
    EXPECT_NEAR(std::stod(run.kept("u")), 0.25, 0.02);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Carts resources"), 1);
    EXPECT_NE(outcome.console.find("*** EventType,Level1Practice"), std::string::npos);
}

// The stick thrown hard left from rest: the anchors jump 25 m, the right tracker passes the
// driver and its hitch breaks, and the cart swings into the left wall. The crash restarts the
// world at the same level without loading its group again, its play counted a second time.
TEST(CartsE2e, Carts_ThrownIntoTheWallTheCartRestartsWithoutLoadingAgain) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.writePilotLevels("Zag:2\n");
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kCarts);
    run.axis(700, 0, 0, -32767);
    run.everyFrame = [&run](Zelvane& game, int) {
        if (!inCarts(game)) {
            return;
        }
        const CartMission& w = game.cartMission;
        if (game.mileStone.getLocNPlay() == 1 && !w.rightHitch && run.kept("hitch").empty()) {
            run.keep("hitch", std::to_string(w.leftHitch) + std::to_string(w.blade.usable));
        }
        if (game.mileStone.getLocNPlay() == 2) {
            run.pad(0).axes[0] = 0; // let go once restarted
            run.keep("level", std::to_string(w.level));
        }
    };
    run.endWhen = [](Zelvane& game) {
        return inCarts(game) && game.mileStone.getLocNPlay() == 2 && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(4000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("hitch"), "10"); // the right hitch lost, the blade unusable
    EXPECT_EQ(run.kept("level"), "2");
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Carts resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Carts resources"), 0);
    const zeltest::KeyValueFile milestones = run.persistence("zag.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    EXPECT_EQ(milestones.values("locNAchieved").at(carts::RunLevel2), "2");
}

} // namespace
