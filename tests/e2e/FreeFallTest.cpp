// The docking mission (world 1, "freeFall") played by the harness: the real game in a child
// process, headless, on a fresh data folder, the shipped pilot module flying the craft from the
// arrow keys and the left stick that a closed-loop player works while reading the world's
// inputs, as a student would read the data panel.
#include "e2e/FreeFallPlayer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using freefalltest::flyToTheEnd;
using freefalltest::Player;
using zeltest::linesOf;

constexpr int kBudget = 16000; // frames of 5 ms

TEST(FreeFallE2E, freeFall_DocksLandsOnBothPadsAndQuitsToTheHub) {
    zeltest::ScriptedRun run;
    std::ifstream sample(std::string(ZEL_SOURCE_DIR) + "/tests/worlds/data/parseFreeFall.txt");
    run.writeData("parseFreeFall.txt", std::string(std::istreambuf_iterator<char>(sample), {}));
    Player p(run);
    flyToTheEnd(run, p, false);
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));

    // Docked by holding: the port's own timer started and the arm closed.
    EXPECT_EQ(run.kept("docked"), "1 0.000000");
    const std::vector<std::string> seen = linesOf(run.kept("complete"));
    ASSERT_GE(seen.size(), 8u) << run.kept("complete");
    EXPECT_EQ(seen[0], "0") << "failed attempts";
    EXPECT_EQ(seen[3], "1") << "pass code written";
    // Standing on both feet on the pad, nothing lost.
    EXPECT_NEAR(std::stod(seen[4]), freefall::kPadLevel, 0.3);
    EXPECT_EQ(seen[5], "2");
    EXPECT_EQ(seen[6], "0");
    // The sample's two displays, under "Data from Pilot".
    ASSERT_EQ(seen[7], "2");
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[8].substr(0, seen[8].find(':')), "Height above pad");
    EXPECT_NEAR(std::stod(seen[8].substr(seen[8].find(':') + 1)), 0.0, 0.3);
    EXPECT_EQ(seen[9], "Fall speed: 0.00");

    const std::string& out = outcome.console;
    EXPECT_NE(out.find("Parse file found.\n"), std::string::npos);
    EXPECT_NE(out.find("*** NewWorld,FreeFall\n"), std::string::npos);
    const std::string complete = "*** Event,WorldComplete,maxLoading,";
    const std::size_t at = out.find(complete);
    ASSERT_NE(at, std::string::npos) << outcome.tail();
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find(",elapsedTime,"), std::string::npos) << line;
    EXPECT_NE(line.find(",failedZellaidAttempts,0"), std::string::npos) << line;
    // The loading the panel shows is the logged ratio in per cent.
    const double ratio = std::stod(line.substr(complete.size()));
    EXPECT_GT(ratio, 0.0);
    EXPECT_LT(ratio, 1.0);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", 100.0 * ratio);
    EXPECT_EQ(seen[1], percent);
    EXPECT_EQ(out.find("Event,UserShutdown"), std::string::npos);

    // Ten fields: the date and time, the user's name, then the mission's text.
    const std::string code = p.passCode();
    std::size_t field = 0;
    std::size_t comma = 0;
    for (int i = 0; i < 9 && comma != std::string::npos; ++i) {
        comma = code.find(',', field);
        field = comma + 1;
    }
    ASSERT_NE(comma, std::string::npos) << code;
    EXPECT_EQ(code.substr(field), "PassCode,FreeFall") << code;
}

// The same flight left by the pad's Back button; a new entry then resets the pass code to "None".
TEST(FreeFallE2E, freeFall_BackLeavesAndANewEntryResetsThePassCode) {
    zeltest::ScriptedRun run;
    Player p(run);
    flyToTheEnd(run, p, true);
    const auto leave = run.everyFrame;
    run.everyFrame = [&run, &p, leave](Zelvane& game, int frame) {
        if (p.step < 4) {
            leave(game, frame);
            if (p.step == 4) {
                p.mark = 0;
            }
            return;
        }
        if (p.step == 4 && game.currentWorld == 0 && game.worldLive && game.worldState == 2) {
            std::ifstream in(run.programFolder() / "passcode.txt");
            std::string first;
            std::getline(in, first);
            run.keep("before", first == "None" ? "None" : "a code");
            game.leaveWorld(game.firstFamilyFade(), Zelvane::Leave::HubDoor, freefall::kWorld);
            p.step = 5;
        } else if (p.step == 5 && p.running(game)) {
            std::ifstream in(run.programFolder() / "passcode.txt");
            std::string first;
            std::getline(in, first);
            run.keep("after", first);
            p.step = 6;
        }
    };
    run.endWhen = [&p](Zelvane&) { return p.step == 6; };
    const zeltest::RunOutcome outcome = run.play(kBudget + 2000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("before"), "a code");
    EXPECT_EQ(run.kept("after"), "None");
    // Back after the landing leaves without a shutdown entry.
    EXPECT_EQ(outcome.console.find("Event,UserShutdown"), std::string::npos);
    EXPECT_NE(outcome.console.find("*** Event,WorldComplete,maxLoading,"), std::string::npos);
}

// Sideways into the right wall before docking: the foot that touches first is lost while the
// craft flies on, and the mission never reaches the pads; the craft is lost and the run returns
// to the hub.
TEST(FreeFallE2E, freeFall_AWallBeforeDockingTakesTheTouchingMass) {
    zeltest::ScriptedRun run;
    Player p(run);
    int highest = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (p.step == 0 && p.running(game)) {
            p.step = 1;
        }
        if (p.step == 1) {
            if (!p.running(game)) {
                p.step = 2;
                return;
            }
            highest = std::max(highest, Player::stage(game));
            const TinkerToy& craft = *game.crafts[0];
            // Hold the height, push right.
            const double vy = game.pilotItf.blocks[0].sensors[67];
            p.vertical(vy < -0.05 ? SDLK_UP : SDLK_UNKNOWN);
            p.sideways(1.0);
            if (craft.nMassesLost == 1 && run.kept("first").empty()) {
                std::string lost;
                for (int i = 0; i < craft.nMasses; ++i) {
                    if (!craft.masses[static_cast<std::size_t>(i)].active) {
                        lost += std::to_string(i);
                    }
                }
                run.keep("first", lost + " " + std::to_string(p.running(game)));
            }
        }
        if (p.step == 2 && game.currentWorld == 0 && game.worldLive) {
            run.keep("highest", std::to_string(highest));
            p.step = 3;
        }
    };
    run.endWhen = [&p](Zelvane&) { return p.step == 3; };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("first"), "3 1") << "the right foot, the craft still flying";
    EXPECT_LT(std::stoi(run.kept("highest")), freefall::onPads);
    EXPECT_NE(outcome.console.find("*** Event,Crash,auxInts0,0"), std::string::npos)
        << outcome.tail();
}

} // namespace
