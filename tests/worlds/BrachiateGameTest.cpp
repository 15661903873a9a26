// Sling played in the real game, headless, from a fresh data folder: a scripted game pad flies
// the mission, a trigger of the sample parse file lets go at its crossing, and a fall ends the
// run in the hub.
#include "framework/Environment.h"
#include "framework/Joystick.h"
#include "framework/Keyboard.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/FakeJoysticks.h"
#include "support/GameRun.h"
#include "support/TempDir.h"
#include "toolkit/MxCrypt2.h"
#include "worlds/wBrachiate.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using Kb = Tarn::Keyboard;

constexpr int kSling = 9;

// The game with one generic game pad, entering Sling through the registry once loaded; each
// frame after that goes to the test's script.
struct SlingRun : zeltest::GameRun {
    SlingRun() {
        // The scripts read the world's state and what it prints, never its drawing.
        drawFrames = false;
        joysticks.system().pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        ready = [] {
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
        onFrame = [this](int frame) {
            Zelvane& game = *Zelvane::current();
            for (int b = 1; b <= 12; ++b) {
                pad().buttons[static_cast<std::size_t>(b - 1)] = false; // taps last one frame
            }
            if (frame == 1) {
                game.leaveWorld(game.firstFamilyFade(), Zelvane::Leave::HubDoor, kSling);
                return;
            }
            if (!done) {
                script(game, frame);
            }
            if (done && stopAt == 0) {
                stopAt = frame + 1;
                device()->framesToShow = stopAt;
            }
        };
    }

    zeltest::FakePad& pad() { return joysticks.pad(0); }
    void tap(int logicalButton) {
        pad().buttons[static_cast<std::size_t>(logicalButton - 1)] = true;
    }
    static bool running(const Zelvane& game) {
        return game.currentWorld == kSling && game.worldState == 2 && game.worldLive;
    }
    static double handY(const Zelvane& game) { return game.crafts[0]->masses[1].y; }
    static int phase() { return brachiate::worldValues().phase; }

    // The pass code's line, deciphered.
    std::string passCode() const {
        std::ifstream in(programFolder() / "passcode.txt", std::ios::binary);
        std::string line;
        std::getline(in, line);
        MxCrypt2 cipher(1);
        return cipher.decode(line) ? cipher.getResult() : "<none>";
    }

    zeltest::UseFakeJoysticks joysticks;
    std::function<void(Zelvane&, int)> script;
    bool done = false;
    int stopAt = 0;
};

// Where a script is, and the frame it got there.
struct Steps {
    int stage = 0;
    int mark = 0;
};

TEST(BrachiateGame, brachiate_ScriptedPadFliesTheMissionAndQuitsToTheHub) {
    SlingRun run;
    Steps s;
    double startY = 0.0;
    double budgetOnLower = 0.0;
    bool panelTexts = false;
    int backInHub = 0;
    run.script = [&](Zelvane& game, int frame) {
        switch (s.stage) {
        case 0: // close H at once on the start rail
            if (SlingRun::running(game)) {
                run.tap(7);
                s = {1, frame};
            }
            break;
        case 1: // hang a second, then let go
            if (frame == s.mark + 200) {
                startY = SlingRun::handY(game);
                run.tap(7);
                s = {2, frame};
            }
            break;
        case 2: // close H again as the hand passes the lower rail
            if (SlingRun::handY(game) < 130.25) {
                run.tap(7);
                s = {3, frame};
            }
            break;
        case 3: // stay for the patch's time
            if (SlingRun::phase() == brachiate::granted) {
                budgetOnLower = brachiate::worldValues().budget;
                s = {4, frame};
            }
            break;
        case 4: // the panel shows the budget; let go again
            if (frame == s.mark + 20) {
                panelTexts = brachiate::worldValues().traveled == "0.0 m" &&
                             brachiate::worldValues().remaining == "55.0 m";
                run.tap(7);
                s = {5, frame};
            }
            break;
        case 5: // close H on the final rail
            if (SlingRun::handY(game) < 60.25) {
                run.tap(7);
                s = {6, frame};
            }
            break;
        case 6:
            if (SlingRun::phase() == brachiate::complete) {
                Tarn::env().getKeyboard(0)->keyDown('q', Kb::kOrdinaryKey, 0);
                s = {7, frame};
            }
            break;
        case 7:
            if (game.currentWorld == 0) {
                backInHub = frame;
                run.done = true;
            }
            break;
        }
    };
    ASSERT_EQ(run.run(9000), 0) << run.output;
    ASSERT_EQ(s.stage, 7) << run.output;
    EXPECT_NEAR(startY, 190.0, 0.1);
    EXPECT_EQ(budgetOnLower, 55.0);
    EXPECT_TRUE(panelTexts);
    EXPECT_NE(backInHub, 0);
    const std::string& out = run.output;
    EXPECT_NE(out.find("*** NewWorld,Sling\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Lower Patch Complete\n*** KeyManager::createLogEntry: Depricated. "
                       "Ignoring.\n*** Event,Milestone,LowerPatch\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("*** Event,WorldComplete,Energy,"), std::string::npos) << out;
    EXPECT_NE(out.find("Unloading Brachiate resources"), std::string::npos);
    const std::string code = run.passCode();
    EXPECT_EQ(code.substr(code.find("PassCode")), "PassCode,Sling,ActuatorTravel,0") << code;
    EXPECT_EQ(brachiate::worldValues().travelDone, "0.00 m");
}

// The sample parse file in the data folder: once the budget is granted, button 1 arms the "HR"
// trigger and the stick stretches the actuator; H lets go as the arm passes 5 m. Button 2 arms
// the "HG" trigger, which grips again as the hand passes the final rail.
TEST(BrachiateGame, brachiate_SampleTriggersReleaseAndGripAtTheirCrossings) {
    SlingRun run;
    std::filesystem::create_directories(run.dataFolder());
    std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/tests/worlds/data/parseSling.txt",
                               run.dataFolder() / "parseSling.txt");
    Steps s;
    double lengthAtRelease = 0.0;
    bool armedBeforeRelease = false;
    std::string displays;
    std::string triggerLine;
    run.script = [&](Zelvane& game, int frame) {
        const unsigned char gripH =
            game.pilotItf.blocks != nullptr ? game.pilotItf.blocks[0].commandFlags[0] : 0;
        switch (s.stage) {
        case 0:
            if (SlingRun::running(game)) {
                run.tap(7);
                s = {1, frame};
            }
            break;
        case 1:
            if (frame == s.mark + 100) {
                run.tap(7);
                s = {2, frame};
            }
            break;
        case 2:
            if (SlingRun::handY(game) < 130.25) {
                run.tap(7);
                s = {3, frame};
            }
            break;
        case 3:
            if (SlingRun::phase() == brachiate::granted) {
                run.tap(1);
                s = {4, frame};
            }
            break;
        case 4: // armed: stretch the arm (the right stick pushed up)
            armedBeforeRelease = brachiate::worldValues().file.triggers[0].armed;
            displays = game.pilotItf.names.displays[0].label + "|" +
                       game.pilotItf.names.displays[1].label.substr(0, 8);
            run.pad().axes[3] = -32767;
            s = {5, frame};
            break;
        case 5:
            if (brachiate::worldValues().triggerLineCount == 1 && triggerLine.empty()) {
                triggerLine = brachiate::worldValues().triggerLines[0];
            }
            if (gripH == 0) {
                const TTMass& body = game.crafts[0]->masses[0];
                const TTMass& hand = game.crafts[0]->masses[1];
                lengthAtRelease = std::hypot(hand.x - body.x, hand.y - body.y);
                run.pad().axes[3] = 0;
                run.tap(2);
                s = {6, frame};
            }
            break;
        case 6:
            if (SlingRun::phase() == brachiate::complete) {
                run.done = true;
            }
            break;
        }
    };
    ASSERT_EQ(run.run(9000), 0) << run.output;
    EXPECT_EQ(s.stage, 6) << run.output;
    EXPECT_NE(run.output.find("Parse file found.\n"), std::string::npos);
    EXPECT_TRUE(armedBeforeRelease);
    EXPECT_EQ(displays, "Arm length: 4.00|Height: ");
    EXPECT_EQ(triggerLine.substr(0, 9), "HR:B1:P: ") << triggerLine;
    // Let go on the first frame past 5 m, the arm moving a few centimetres a frame.
    EXPECT_GT(lengthAtRelease, 5.0);
    EXPECT_LT(lengthAtRelease, 5.1);
    const std::string code = run.passCode();
    const std::string prefix = "PassCode,Sling,ActuatorTravel,";
    ASSERT_NE(code.find(prefix), std::string::npos) << code;
    EXPECT_GT(std::stod(code.substr(code.find(prefix) + prefix.size())), 0.4) << code;
}

// Nothing closes H: the robot falls to the floor, and the run goes back to the hub.
TEST(BrachiateGame, brachiate_AFallToTheFloorReturnsToTheHub) {
    SlingRun run;
    int entered = 0;
    int lost = 0;
    int hub = 0;
    run.script = [&](Zelvane& game, int frame) {
        if (entered == 0 && SlingRun::running(game)) {
            entered = frame;
        } else if (entered != 0 && lost == 0 && game.worldState == 3) {
            lost = frame;
        } else if (lost != 0 && game.currentWorld == 0) {
            hub = frame;
            run.done = true;
        }
    };
    ASSERT_EQ(run.run(6000), 0) << run.output;
    ASSERT_NE(entered, 0);
    ASSERT_NE(lost, 0) << run.output;
    EXPECT_NE(hub, 0);
    // Free fall from the body's 186 m to the floor (its radius 1 m above y = 0) at 2.5 m/s^2,
    // 5 ms a frame.
    EXPECT_NEAR((lost - entered) * 0.005, std::sqrt(2.0 * 185.0 / 2.5), 0.05);
    EXPECT_FALSE(std::filesystem::exists(run.programFolder() / "passcode.txt"));
}

// Button 5 pauses: the robot stands still while the grippers still answer (H let go while
// paused), and falls once the pause ends; the Back button then leaves for the hub.
TEST(BrachiateGame, brachiate_PauseHoldsTheRobotAndBackLeaves) {
    SlingRun run;
    Steps s;
    bool pausedByButton = false;
    bool releasedWhilePaused = false;
    double heldY = 0.0;
    double yAfterPause = 0.0;
    double yAfterFall = 0.0;
    bool unpaused = false;
    int hub = 0;
    run.script = [&](Zelvane& game, int frame) {
        const unsigned char gripH =
            game.pilotItf.blocks != nullptr ? game.pilotItf.blocks[0].commandFlags[0] : 1;
        switch (s.stage) {
        case 0:
            if (SlingRun::running(game)) {
                run.tap(7);
                s = {1, frame};
            }
            break;
        case 1:
            if (frame == s.mark + 50) {
                run.tap(5);
                s = {2, frame};
            }
            break;
        case 2:
            if (frame == s.mark + 2) {
                pausedByButton = game.pilotItf.names.paused != 0;
                heldY = SlingRun::handY(game);
                run.tap(7);
                s = {3, frame};
            }
            break;
        case 3:
            if (frame == s.mark + 100) {
                releasedWhilePaused = gripH == 0;
                yAfterPause = SlingRun::handY(game);
                run.tap(5);
                s = {4, frame};
            }
            break;
        case 4:
            if (frame == s.mark + 100) {
                unpaused = game.pilotItf.names.paused == 0;
                yAfterFall = SlingRun::handY(game);
                run.tap(Tarn::Joystick::kBack);
                s = {5, frame};
            }
            break;
        case 5:
            if (game.currentWorld == 0) {
                hub = frame;
                run.done = true;
            }
            break;
        }
    };
    ASSERT_EQ(run.run(4000), 0) << run.output;
    ASSERT_EQ(s.stage, 5) << run.output;
    EXPECT_TRUE(pausedByButton);
    EXPECT_TRUE(releasedWhilePaused);
    EXPECT_NEAR(heldY, 190.0, 0.1);
    EXPECT_EQ(yAfterPause, heldY);
    EXPECT_TRUE(unpaused);
    // About half a second of free fall after the pause: g t^2 / 2 with t = 0.5 s.
    EXPECT_NEAR(heldY - yAfterFall, 0.5 * 2.5 * 0.25, 0.05);
    EXPECT_NE(hub, 0);
}

} // namespace
