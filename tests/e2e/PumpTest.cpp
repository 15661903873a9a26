// Pump (world 17) end to end, entered through the registry with the default parse file: a player
// with a game pad pumps every bob up, lets it go into the catcher and sees the next one hang on
// the arm, ramps the arm's length with button 2, reads the stick in "Data from Pilot" and quits
// to the hub; with a broken parse file the quit waits for a fixed file and the window closes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/PumpPlayer.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "worlds/wPump.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using zeltest::PumpPlayer;

constexpr int kBudget = 80000; // frames of 5 ms

// A point as "x,y" with two decimals.
std::string point(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f,%.2f", x, y);
    return text;
}

TEST(PumpE2E, Pump_EveryBobIsPumpedLetGoAndCaughtThenTheRampAndTheQuit) {
    zeltest::ScriptedRun run;
    PumpPlayer player(run);
    int caught = 0;
    int stage = 0;
    int mark = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        const PumpPlayer::Event event = player.play(game, frame);
        if (!PumpPlayer::running(game)) {
            return;
        }
        const pump::WorldValues& world = game.pumpWorld;
        double* commands = game.pilotItf.blocks[0].commands;
        if (event == PumpPlayer::Event::Released) {
            run.keep("release" + std::to_string(player.releases),
                     std::to_string(PumpPlayer::look(game).angle * 180.0 / M_PI));
        }
        if (event == PumpPlayer::Event::Released) {
            run.keep("releases", std::to_string(player.releases));
        }
        if (event == PumpPlayer::Event::NewBob) {
            ++caught;
            mark = frame;
            const TTMass& bob = game.crafts[0]->masses[world.cycle.currentBob];
            run.keep("bob" + std::to_string(caught),
                     point(bob.x, bob.y) + "," + std::to_string(world.cycle.currentBob));
        }
        // Half a second of control ticks after a new bob hangs, the panel reads its rod.
        if (caught > 0 && frame == mark + 100 && world.cycle.bobOnArm) {
            run.keep("length" + std::to_string(caught), world.textLines[0]);
        }
        if (event == PumpPlayer::Event::AllCaught) {
            stage = 1;
            mark = frame;
        }
        switch (stage) {
        case 1: // all five caught: the panel's dashes, then button 2 ramps the arm out
            if (frame == mark + 100) {
                run.keep("catchers", std::to_string(world.cycle.catcherCount));
                run.keep("panel", world.textLines[0] + "|" + world.textLines[1]);
                run.keep("mL", std::to_string(world.variables[0]));
                player.tap(2);
                // A click in the room: the point recorder's point, less 10, is xClick, yClick.
                run.sendMouseMove(game.screenWidth / 2, game.screenHeight / 2);
                run.sendMouseLeft(true);
                stage = 2;
                mark = frame;
            }
            break;
        case 2:
            player.releaseButtons();
            if (frame == mark + 1) {
                run.sendMouseLeft(false);
            }
            if (frame == mark + 81) { // 0.4 s after the press reached the world
                run.keep("rampHalf", std::to_string(commands[100]));
            }
            if (frame == mark + 200) {
                run.keep("rampUp", std::to_string(commands[100]));
                player.tap(2);
                stage = 3;
                mark = frame;
            }
            break;
        case 3:
            player.releaseButtons();
            if (frame == mark + 81) {
                run.keep("rampFalling", std::to_string(commands[100]));
            }
            if (frame == mark + 200) {
                run.keep("rampDown", std::to_string(commands[100]));
                player.setStick(0.5);
                stage = 4;
                mark = frame;
            }
            break;
        case 4: // the stick shows in "Data from Pilot"
            if (frame == mark + 20) {
                run.keep("display", game.hudLines[0]);
                run.keep("pumpCommand", std::to_string(commands[1]));
                const LocRecorder& recorder = world.recorder;
                run.keep("click", point(world.variables[13] - (recorder.lastX - 10.0),
                                        world.variables[14] - (recorder.lastY - 10.0)) +
                                      "," + point(recorder.lastX, recorder.lastY));
                player.setStick(0.0);
                run.sendKey(true, SDLK_q, 'q');
                stage = 5;
            }
            break;
        case 5:
            run.sendKey(false, SDLK_q);
            stage = 6;
            break;
        default:
            break;
        }
    };
    run.endWhen = [&stage](Zelvane& game) {
        return stage == 6 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& out = outcome.console;

    EXPECT_EQ(zeltest::countOf(out, "Loading Pump resources\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(out, "Event Type = -1;  Craft Type = 1\n"), 1);
    EXPECT_EQ(zeltest::countOf(out, "Unloading Pump resources\n"), 1);
    EXPECT_EQ(out.find("simpleItf did not parse"), std::string::npos);
    EXPECT_EQ(out.find("Unable to load interface."), std::string::npos);
    EXPECT_EQ(run.kept("releases"), "5");
    // Each catch brings the next bob, hanging 10 m below the arm's end at (6, 10).
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(run.kept("bob" + std::to_string(i)), "6.00,10.00," + std::to_string(4 + i)) << i;
        EXPECT_EQ(run.kept("length" + std::to_string(i)), "length: 10.000 m") << i;
    }
    for (int i = 1; i <= 5; ++i) {
        const double angle = std::stod(run.kept("release" + std::to_string(i)));
        EXPECT_GT(angle, 25.0) << i; // let go on the way up to the right
        EXPECT_LT(angle, 70.0) << i;
    }
    EXPECT_EQ(run.kept("catchers"), "6");
    EXPECT_EQ(run.kept("panel"), "r: -----|thetaDot: -----");
    EXPECT_EQ(std::stod(run.kept("mL")), 0.0);
    EXPECT_NEAR(std::stod(run.kept("rampHalf")), 0.5, 0.01);
    EXPECT_EQ(std::stod(run.kept("rampUp")), 1.0);
    EXPECT_NEAR(std::stod(run.kept("rampFalling")), 0.5, 0.01);
    EXPECT_EQ(std::stod(run.kept("rampDown")), 0.0);
    const double stick = std::stod(run.kept("pumpCommand"));
    EXPECT_NEAR(stick, 0.5, 0.01);
    char expected[32];
    std::snprintf(expected, sizeof expected, "pump: %.2f", stick);
    EXPECT_EQ(run.kept("display"), expected);
    // The click at the window's centre: the view shows x 0 to 50 m and y 0 to 37.5 m.
    EXPECT_EQ(run.kept("click"), "0.00,0.00,25.00,18.75");
    EXPECT_NE(out.find("Point selected: "), std::string::npos);

    // The world keeps nothing: no research-log entry of its own, no milestones, pass codes or
    // dumps.
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), PumpPlayer::kPump) << entry.text;
    }
    for (const auto& file : fs::directory_iterator(run.dataFolder() / "persistence")) {
        EXPECT_EQ(file.path().filename().string().find("ump"), std::string::npos) << file.path();
    }
    EXPECT_EQ(zeltest::filesBelow(run.dataFolder() / "passcodes"), 0);
    EXPECT_EQ(zeltest::filesBelow(run.dataFolder() / "data"), 0);
}

// A bob let go hanging still falls to the floor and is lost: no bob comes after it. Q takes the
// player to the hub; entering again starts the world afresh with its first bob on the arm.
TEST(PumpE2E, Pump_ALostBobLeavesNoBobAndAReentryStartsAfresh) {
    zeltest::ScriptedRun run;
    PumpPlayer player(run);
    int stage = 0;
    int mark = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        player.releaseButtons();
        const pump::WorldValues& world = game.pumpWorld;
        switch (stage) {
        case 0:
            if (PumpPlayer::running(game)) {
                player.tap(1);
                stage = 1;
                mark = frame;
            }
            break;
        case 1: // four seconds later the bob has fallen 9.4 m onto the Kill floor
            if (frame == mark + 800) {
                run.keep("lost", std::to_string(game.crafts[0]->nMassesLost) + "," +
                                     (world.cycle.bobOnArm ? "on" : "off") + "," +
                                     std::to_string(world.cycle.currentBob) + "," +
                                     world.textLines[0]);
                run.sendKey(true, SDLK_q, 'q');
                stage = 2;
            }
            break;
        case 2:
            run.sendKey(false, SDLK_q);
            stage = 3;
            break;
        case 3:
            if (game.currentWorld == 0 && game.worldLive && game.worldState == 2) {
                run.enterWorld(frame + 1, PumpPlayer::kPump);
                stage = 4;
            }
            break;
        case 4:
            if (PumpPlayer::running(game)) {
                const TTMass& bob = game.crafts[0]->masses[pump::kFirstBob];
                run.keep("again", std::string(world.cycle.bobOnArm ? "on" : "off") + "," +
                                      std::to_string(world.cycle.catcherCount) + "," +
                                      std::to_string(game.crafts[0]->nMassesLost) + "," +
                                      point(bob.x, bob.y));
                stage = 5;
            }
            break;
        default:
            break;
        }
    };
    run.endWhen = [&stage](Zelvane&) { return stage == 5; };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("lost"), "1,off,4,r: -----");
    EXPECT_EQ(run.kept("again"), "on,1,0,6.00,10.00");
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Pump resources\n"), 2);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Pump resources\n"), 1);
}

// A student's parse file that does not parse: the overlay shows, every running update says so,
// Q does nothing, and closing the window ends the run.
TEST(PumpE2E, Pump_BrokenParseFileHoldsTheQuitUntilTheWindowCloses) {
    zeltest::ScriptedRun run;
    run.writeData("parseFiles/pump.txt", "timeTag:0\nctxFirst:Y\nnFunctionContexts:oops\n");
    PumpPlayer player(run);
    int runningFrames = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!PumpPlayer::running(game)) {
            return;
        }
        ++runningFrames;
        if (runningFrames == 50) {
            run.keep("parseOk", game.parseOk ? "yes" : "no");
            run.sendKey(true, SDLK_q, 'q');
        }
        if (runningFrames == 52) {
            run.sendKey(false, SDLK_q);
        }
        if (runningFrames == 400) {
            run.keep("stillThere", std::to_string(game.currentWorld) + "," +
                                       std::to_string(game.worldState) + "," +
                                       std::to_string(frame));
        }
    };
    // The window closes once the world has run 400 updates.
    run.endWhen = [&runningFrames](Zelvane&) { return runningFrames >= 400; };
    const zeltest::RunOutcome outcome = run.play(5000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("parseOk"), "no");
    EXPECT_EQ(run.kept("stillThere").substr(0, 5), "17,2,");
    EXPECT_GE(zeltest::countOf(outcome.console, "simpleItf did not parse\n"), 399);
    EXPECT_EQ(outcome.console.find("Unable to load interface."), std::string::npos);
    EXPECT_EQ(outcome.console.find("Unloading Pump resources"), std::string::npos);
    bool logged = false;
    for (const std::string& line : run.parseLog()) {
        logged = logged || line.find("PARSE FILE PROCESSED SUCCESSFULLY") != std::string::npos;
    }
    EXPECT_FALSE(logged);
}

} // namespace
