// Sling (world 9) end to end: a player with a game pad, watching the robot, flies the mission
// and quits to the hub; the sample parse file's triggers let go and grip; a fall ends in the hub.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "toolkit/MxCrypt2.h"
#include "worlds/wBrachiate.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

constexpr int kSling = 9;
constexpr int kBudget = 9000; // frames of 5 ms

// A player's game pad, and what the player sees: whether the robot runs, its hand's height,
// the mission's phase and the gripper H's byte.
struct Player {
    explicit Player(zeltest::ScriptedRun& r) : run(r) {
        run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.enterWorld(1, kSling);
    }
    // Taps last one frame: every button is let go at the start of the next.
    void releaseAll() {
        std::vector<bool>& buttons = run.pad(0).buttons;
        buttons.assign(buttons.size(), false);
    }
    void tap(int logical) { run.pad(0).buttons[static_cast<std::size_t>(logical - 1)] = true; }
    static bool running(const Zelvane& game) {
        return game.currentWorld == kSling && game.worldState == 2 && game.worldLive;
    }
    static double handY(const Zelvane& game) { return game.crafts[0]->masses[1].y; }
    static int phase() { return brachiate::worldValues().phase; }
    static unsigned char gripH(const Zelvane& game) {
        return game.pilotItf.blocks != nullptr ? game.pilotItf.blocks[0].commandFlags[0] : 0;
    }

    // "passcode.txt" of the working folder (the program folder), deciphered.
    std::string passCode() const {
        std::ifstream in(run.programFolder() / "passcode.txt", std::ios::binary);
        std::string line;
        std::getline(in, line);
        MxCrypt2 cipher(1);
        return cipher.decode(line) ? cipher.getResult() : "";
    }

    zeltest::ScriptedRun& run;
    int stage = 0;
    int mark = 0;
};

TEST(BrachiateE2E, brachiate_PadFliesLowerThenFinalPatchAndQuitsToTheHub) {
    zeltest::ScriptedRun run;
    Player p(run);
    run.everyFrame = [&](Zelvane& game, int frame) {
        p.releaseAll();
        switch (p.stage) {
        case 0: // close H on the start rail as soon as the robot runs
            if (Player::running(game)) {
                p.tap(7);
                p.stage = 1;
                p.mark = frame;
            }
            break;
        case 1: // let go after a second
            if (frame == p.mark + 200) {
                run.keep("start", std::to_string(Player::handY(game)));
                p.tap(7);
                p.stage = 2;
            }
            break;
        case 2: // grip the lower patch's rail as the hand passes it
            if (Player::handY(game) < 130.25) {
                p.tap(7);
                p.stage = 3;
            }
            break;
        case 3:
            if (Player::phase() == brachiate::granted) {
                run.keep("budget", std::to_string(brachiate::worldValues().budget));
                p.tap(7);
                p.stage = 4;
            }
            break;
        case 4: // grip the final patch's rail
            if (Player::handY(game) < 60.25) {
                p.tap(7);
                p.stage = 5;
            }
            break;
        case 5:
            if (Player::phase() == brachiate::complete) {
                run.sendKey(true, SDLK_q, 'q');
                p.stage = 6;
            }
            break;
        case 6:
            run.sendKey(false, SDLK_q);
            p.stage = 7;
            break;
        }
    };
    run.endWhen = [&p](Zelvane& game) {
        return p.stage == 7 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NEAR(std::stod(run.kept("start")), 190.0, 0.1);
    EXPECT_EQ(std::stod(run.kept("budget")), 55.0);
    const std::string& out = outcome.console;
    EXPECT_NE(out.find("*** NewWorld,Sling\n"), std::string::npos) << outcome.tail();
    EXPECT_NE(out.find("Lower Patch Complete\n"), std::string::npos) << outcome.tail();
    EXPECT_NE(out.find("*** Event,Milestone,LowerPatch\n"), std::string::npos);
    EXPECT_NE(out.find("*** Event,WorldComplete,Energy,"), std::string::npos);
    EXPECT_NE(out.find("Unloading Brachiate resources\n"), std::string::npos);
    const std::string code = p.passCode();
    ASSERT_NE(code.find("PassCode"), std::string::npos) << code;
    EXPECT_EQ(code.substr(code.find("PassCode")), "PassCode,Sling,ActuatorTravel,0");
}

// The sample parse file: after the lower patch, button 1 arms "HR" and the right stick
// stretches the arm; H lets go as the arm passes 5 m; button 2 arms "HG", which grips the final
// patch's rail as the hand passes it. The pass code then counts the actuator's travel.
TEST(BrachiateE2E, brachiate_SampleTriggersLetGoAndGrip) {
    zeltest::ScriptedRun run;
    std::ifstream sample(std::string(ZEL_SOURCE_DIR) + "/tests/worlds/data/parseSling.txt");
    run.writeData("parseSling.txt", std::string(std::istreambuf_iterator<char>(sample), {}));
    Player p(run);
    run.everyFrame = [&](Zelvane& game, int frame) {
        p.releaseAll();
        switch (p.stage) {
        case 0:
            if (Player::running(game)) {
                p.tap(7);
                p.stage = 1;
                p.mark = frame;
            }
            break;
        case 1:
            if (frame == p.mark + 100) {
                p.tap(7);
                p.stage = 2;
            }
            break;
        case 2:
            if (Player::handY(game) < 130.25) {
                p.tap(7);
                p.stage = 3;
            }
            break;
        case 3:
            if (Player::phase() == brachiate::granted) {
                p.tap(1);
                p.stage = 4;
            }
            break;
        case 4:
            run.pad(0).axes[3] = -32767; // the right stick up: the arm stretches
            p.stage = 5;
            break;
        case 5:
            if (Player::gripH(game) == 0) {
                const TTMass& body = game.crafts[0]->masses[0];
                const TTMass& hand = game.crafts[0]->masses[1];
                run.keep("length", std::to_string(std::hypot(hand.x - body.x, hand.y - body.y)));
                run.pad(0).axes[3] = 0;
                p.tap(2);
                p.stage = 6;
            }
            break;
        case 6:
            if (Player::phase() == brachiate::complete) {
                p.stage = 7;
            }
            break;
        }
    };
    run.endWhen = [&p](Zelvane&) { return p.stage == 7; };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("Parse file found.\n"), std::string::npos);
    const double length = std::stod(run.kept("length"));
    EXPECT_GT(length, 5.0);
    EXPECT_LT(length, 5.1);
    const std::string code = p.passCode();
    const std::string prefix = "PassCode,Sling,ActuatorTravel,";
    ASSERT_NE(code.find(prefix), std::string::npos) << code;
    EXPECT_GT(std::stod(code.substr(code.find(prefix) + prefix.size())), 0.4) << code;
}

// Nobody grips: the robot falls onto the floor, and the run goes back to the hub, not to Sling.
TEST(BrachiateE2E, brachiate_AFallToTheFloorReturnsToTheHub) {
    zeltest::ScriptedRun run;
    Player p(run);
    run.everyFrame = [&](Zelvane& game, int) {
        if (p.stage == 0 && Player::running(game)) {
            p.stage = 1;
        } else if (p.stage == 1 && game.currentWorld == 0) {
            p.stage = 2;
        }
    };
    run.endWhen = [&p](Zelvane& game) {
        return p.stage == 2 && game.worldLive && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(outcome.lastWorld, 0);
    EXPECT_NE(outcome.console.find("craft destroyed"), std::string::npos) << outcome.tail();
    EXPECT_FALSE(std::filesystem::exists(run.programFolder() / "passcode.txt"));
}

} // namespace
