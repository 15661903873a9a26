// The lift mission in the game object, driven with the pokey placed by the test: the gates of
// both legs by level, docking by level and script, the phase walk, the misses and the dumps.
#include "worlds/LiftGame.h"

#include "physics/BdyChainClosed.h"
#include "physics/TinkerToy.h"
#include "support/RunRecords.h"
#include "support/ScriptedRandom.h"
#include "support/Settled.h"
#include "toolkit/Explosion.h"
#include "toolkit/Random.h"
#include "worlds/wLift.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace lift;
using zeltest::LiftGame;

// The first leg: readings and texts at each gate, then the miss when the pokey climbs back.
TEST_F(LiftGame, FirstLegGatesByLevel) {
    Zelvane& game = enterLift();
    WorldValues& w = mission();
    const struct {
        Level level;
        std::string atA; // billboard 2 after the first gate
        std::string atB; // billboard 6 after the second (none for one gate)
        double missFrom; // a height above which the climbing pokey misses
    } rows[] = {
        {Rookie, "vA=-3.00 m/s|yA=108.00 m", "", 108.2},
        {Wily, "vA=-3.00 m/s|yA=108.00 m", "vB=-2.50 m/s|yB=97.00 m", 97.2},
        {Crony, "yA=108.00 m|tA=10.01 sec", "tB=10.01 sec|yB=97.00 m", 97.2},
        {Smarty, "", "", 108.2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(levelName(row.level));
        w.level = row.level;
        w.gateState = 0;
        w.readings = Readings{};
        game.playClock.phase = 2;
        game.playClock.playTime = 10.0;
        game.billboards[2].reset();
        game.billboards[6].reset();
        zeltest::StdoutCapture quiet;
        game.wLiftGatesFirst(0.005, 108.3, -3.0); // above every first gate: nothing yet
        EXPECT_EQ(w.gateState, 0);
        game.wLiftGatesFirst(0.005, 108.0, -3.0);
        EXPECT_EQ(w.gateState, 1);
        EXPECT_EQ(board(game, 2), row.atA);
        const bool two = row.level == Wily || row.level == Crony;
        if (two) {
            game.wLiftGatesFirst(0.005, 97.0, -2.5);
            EXPECT_EQ(w.gateState, 2);
            EXPECT_EQ(board(game, 6), row.atB);
        }
        EXPECT_EQ(game.playClock.phase, 2);
        game.wLiftGatesFirst(0.005, row.missFrom + 0.05, 1.0);
        EXPECT_EQ(game.playClock.phase, 16);
        EXPECT_EQ(board(game, 1), "Missing|something?");
        EXPECT_EQ(board(game, 2), "???");
        if (two) {
            EXPECT_EQ(board(game, 6), "???");
        }
    }
}

// The second leg: "Rookie" and "Wily" show their readings, "Smarty" none; climbing back past
// the last gate leads to phase 36.
TEST_F(LiftGame, SecondLegGatesByLevel) {
    Zelvane& game = enterLift();
    WorldValues& w = mission();
    const struct {
        Level level;
        double gateA;
        std::string atA;
        std::string missed; // billboard 4 after the miss
    } rows[] = {
        {Rookie, 103.1, "v=-3.00 m/s|y=103.00 m", "v=-3.00 m/s|y=103.00 m"},
        {Wily, 103.04, "v=-3.00 m/s|y=103.00 m", "???"},
        {Smarty, 103.1, "", "???"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(levelName(row.level));
        w.level = row.level;
        w.gateState = 0;
        game.playClock.phase = 21;
        game.billboards[4].reset();
        zeltest::StdoutCapture quiet;
        game.wLiftGatesSecond(103.0, -3.0);
        EXPECT_EQ(w.gateState, 1);
        EXPECT_EQ(board(game, 4), row.atA);
        double last = row.gateA;
        if (row.level == Wily) {
            game.wLiftGatesSecond(92.0, -2.0);
            EXPECT_EQ(w.gateState, 2);
            EXPECT_EQ(board(game, 7), "v=-2.00 m/s|y=92.00 m");
            last = 92.11;
        }
        game.wLiftGatesSecond(last + 0.05, 1.0);
        EXPECT_EQ(game.playClock.phase, 36);
        EXPECT_EQ(board(game, 4), row.missed);
    }
}

// Steps of the phase walk with the craft placed by the test: the grab, the hand-over of lift
// pad 1 ("Crony" ends the mission there and rides on to the rail's end) and the second leg.
TEST_F(LiftGame, PhaseWalkGrabHandOverAndSecondLeg) {
    Zelvane& game = enterLift();
    WorldValues& w = mission();
    TinkerToy& craft = *game.crafts[0];
    PilotItfBlock& block = game.pilotItf.blocks[0];
    zeltest::StdoutCapture quiet;

    // Armed near payload 1, then past it: the grab links and the pegs go.
    game.playClock.phase = 1;
    w.armed = true;
    craft.shiftMassTo(kPokey, kShaft1X, 110.0);
    game.wLiftPhaseStep(0.005);
    EXPECT_EQ(game.playClock.phase, 2);
    EXPECT_TRUE(craft.checkConstraint(kGrabLeft));
    EXPECT_TRUE(craft.checkConstraint(kGrabRight));
    EXPECT_FALSE(game.boundary.chains[kPeg1L].active);
    EXPECT_FALSE(game.boundary.chains[kPeg1R].active);
    EXPECT_FALSE(w.armed);

    const struct {
        Level level;
        int next;
        unsigned char stopByte;
        bool marker2;
    } handOvers[] = {{Rookie, 9, 1, true}, {Crony, 26, 0, false}};
    for (const auto& row : handOvers) {
        SCOPED_TRACE(levelName(row.level));
        w.level = row.level;
        w.carMarker[1] = true;
        block.commandFlags[kStopByte] = 1;
        craft.reassignConstraint(kLiftLink, kPokey, kLiftPad1);
        game.playClock.phase = 8;
        w.laserAtOnce = true;
        w.laserState = 0;
        w.swingAngle = -1.5708; // the pad hangs straight below
        game.wLiftPhaseStep(0.005);
        EXPECT_EQ(game.playClock.phase, row.next);
        EXPECT_FALSE(craft.checkConstraint(kLiftLink));
        EXPECT_EQ(block.commandFlags[kStopByte], row.stopByte);
        EXPECT_EQ(w.carMarker[1], row.marker2);
        EXPECT_FALSE(w.beam[2]);
    }

    // 3.9 s after the hand-over the pokey lets go of the car: the second leg's values.
    w.level = Rookie;
    game.playClock.phase = 9;
    w.handOverTime = game.playClock.playTime - 4.0;
    w.readings.yA = 108.0;
    game.wLiftPhaseStep(0.005);
    EXPECT_EQ(game.playClock.phase, 20);
    EXPECT_EQ(w.liftIndex, 1);
    EXPECT_FALSE(craft.checkConstraint(kGrabLeft));
    EXPECT_DOUBLE_EQ(w.readings.mC, static_cast<double>(w.draws.payload2));
    EXPECT_DOUBLE_EQ(w.readings.Fb, w.draws.buoyancy2);
    EXPECT_DOUBLE_EQ(w.readings.yA, 0.0);

    // Unlisted phases leave the mission idle.
    for (int phase : {10, 12, 17, 40}) {
        game.playClock.phase = phase;
        game.wLiftPhaseStep(0.005);
        EXPECT_EQ(game.playClock.phase, phase);
    }
}

// The masses a constraint joins, as "a-b" ("" while it is inactive).
std::string joins(const TinkerToy& craft, int c) {
    if (!craft.checkConstraint(c)) {
        return "";
    }
    const TTConstraint& k = craft.constraints[static_cast<std::size_t>(c)];
    return std::to_string(k.getIdMass(0)) + "-" + std::to_string(k.getIdMass(1));
}

bool achieved(const Zelvane& game, int event) {
    return game.mileStone.getMilestones()[static_cast<std::size_t>(event)].achieved != 0;
}

// The equation step through a student's file whose two scripts answer 5 and 100: the lift is
// driven to 4 and 86 m (the result held within 10 to 92, less 6), and to 55 m in phases 4 to 8
// whatever the result. "Wily" reads the buoyancy as 0.
TEST_F(LiftGame, TheEquationStepDrivesTheLiftWithinItsRange) {
    std::ifstream shipped(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/lift.txt");
    std::string file((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const auto replace = [&file](const std::string& from, const std::string& to) {
        const std::size_t at = file.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        file.replace(at, from.size(), to);
    };
    replace("inp0:61\n", "inp0:5\n");
    replace("inp0:61+25*(stickVR+1)+10*(arrowUp-arrowDown)\n", "inp0:100\n");
    Zelvane& game = enterLift(true, file);
    ASSERT_TRUE(game.parseOk) << console;
    WorldValues& w = mission();
    const struct {
        int script;
        int phase;
        double target;
    } rows[] = {{0, 2, 4.0}, {1, 2, 86.0}, {1, 4, 55.0}, {0, 8, 55.0}, {1, 9, 86.0}, {0, 21, 4.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.script) + " in phase " + std::to_string(row.phase));
        game.simpleItf.setScriptIdx(0, row.script);
        game.playClock.phase = row.phase;
        zeltest::StdoutCapture quiet;
        game.wLiftEvalItf();
        EXPECT_DOUBLE_EQ(w.liftTarget, row.target);
    }
    ASSERT_GT(w.readings.Fb, 0.0);
    const double buoyancy = w.readings.Fb;
    for (Level level : {Rookie, Wily, Smarty, Crony}) {
        w.level = level;
        zeltest::StdoutCapture quiet;
        game.wLiftEvalItf();
        EXPECT_DOUBLE_EQ(game.simpleItf.getDisplayVal(2), level == Wily ? 0.0 : buoyancy)
            << levelName(level);
    }
}

// The pokey placed over a lift pad at d^2 = 25 + e, falling dv faster than the pad: the docking
// tolerances of both legs by level and by input 0's active script, and the speed conditions.
TEST_F(LiftGame, DockingByTheCraftPerLevelScriptAndSpeed) {
    Zelvane& game = enterLift(true);
    ASSERT_TRUE(game.parseOk) << console;
    WorldValues& w = mission();
    TinkerToy& craft = *game.crafts[0];
    const struct {
        Level level;
        int phase;
        int script; // input 0's active script: 0 "Park", 1 "Stick"
        double e;   // d^2 - 25
        double dv;  // vy0 - vy of the pad
        bool docks;
    } rows[] = {
        {Rookie, 2, 1, 0.055, 0.0, true},    {Rookie, 2, 1, -0.065, 0.0, false},
        {Rookie, 2, 1, 0.0, 0.019, true},    {Rookie, 2, 1, 0.0, -0.021, false},
        {Rookie, 2, 0, -0.009, 0.0, true},   {Rookie, 2, 0, 0.02, 0.0, false},
        {Wily, 2, 1, 0.055, 0.0, true},      {Wily, 2, 1, 0.065, 0.0, false},
        {Smarty, 2, 1, -0.055, 0.0, true},   {Smarty, 2, 1, 0.065, 0.0, false},
        {Crony, 2, 1, 0.24, 0.0, true},      {Crony, 2, 1, -0.24, 0.015, true},
        {Crony, 2, 1, 0.26, 0.0, false},     {Crony, 2, 1, 0.0, 0.025, false},
        {Crony, 2, 0, 0.02, 0.0, false},     {Rookie, 21, 0, 0.075, 0.0, true},
        {Wily, 21, 1, -0.085, 0.0, false},   {Smarty, 21, 1, 0.0, 0.009, true},
        {Smarty, 21, 1, 0.0, -0.011, false}, {Crony, 21, 1, 0.1, 0.0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(levelName(row.level)) + " phase " + std::to_string(row.phase) +
                     " script " + std::to_string(row.script) + " e " + std::to_string(row.e) +
                     " dv " + std::to_string(row.dv));
        w.level = row.level;
        game.playClock.phase = row.phase;
        game.simpleItf.setScriptIdx(0, row.script);
        craft.deactivateConstraint(kLiftLink);
        w.liftLabel[0] = w.liftLabel[1] = "";
        const int pad = row.phase == 2 ? kLiftPad1 : kLiftPad2;
        const TTMass& at = craft.masses[static_cast<std::size_t>(pad)];
        craft.shiftMassTo(kPokey, at.x, at.y + std::sqrt(25.0 + row.e));
        craft.masses[static_cast<std::size_t>(pad)].vy = -0.5;
        craft.masses[kPokey].vy = -0.5 + row.dv;
        zeltest::StdoutCapture quiet;
        game.wLiftDocking(0.005, craft.masses[kPokey].vy);
        EXPECT_EQ(game.playClock.phase, row.docks ? row.phase + 1 : row.phase);
        EXPECT_EQ(joins(craft, kLiftLink), row.docks ? "0-" + std::to_string(pad) : "");
        const std::string label = row.phase == 2 ? "Bingo!" : "Bravo!";
        EXPECT_EQ(w.liftLabel[row.phase == 2 ? 0 : 1], row.docks ? label : "");
        EXPECT_TRUE(w.nearPad || row.docks); // within 6 m of the pad
        if (row.docks) {
            EXPECT_DOUBLE_EQ(w.smallestError, 99.9);
        }
    }
}

// The texts of a docking: the first leg's by level ("Crony" by its draw of five pairs), the
// second leg's random exclamations (a second one on billboard 7 for "Wily").
TEST_F(LiftGame, DockingTextsByLevelAndDraw) {
    Zelvane& game = enterLift(true);
    WorldValues& w = mission();
    TinkerToy& craft = *game.crafts[0];
    const auto dock = [&](Level level, int phase) {
        w.level = level;
        game.playClock.phase = phase;
        game.simpleItf.setScriptIdx(0, 1);
        for (int b = 1; b <= 7; ++b) {
            game.billboards[b].reset();
        }
        const TTMass& pad = craft.masses[phase == 2 ? kLiftPad1 : kLiftPad2];
        craft.shiftMassTo(kPokey, pad.x, pad.y + 5.0);
        craft.masses[kPokey].vy = pad.vy;
        zeltest::StdoutCapture quiet;
        game.wLiftDocking(0.005, pad.vy);
        EXPECT_EQ(game.playClock.phase, phase + 1);
    };
    const struct {
        Level level;
        int draw; // "Crony"'s pair
        std::string board2, board6;
        float size6; // billboard 6's first size
    } rows[] = {
        {Rookie, -1, "Good Job!", "", 0.0f},
        {Smarty, -1, "Good Job!", "", 0.0f},
        {Wily, -1, "Up, Up!", "Good Job!", 1.1f},
        {Crony, 0, "Up, Up!", "Good Job!", 1.1f},
        {Crony, 1, "Arriba!", "Bien Hecho!", 1.1f},
        {Crony, 2, "Montez!", "Bien Fait!", 1.1f},
        {Crony, 3, "Nostaa!", "Hyvin Tehty!", 1.0f},
        {Crony, 4, "Khuphuka!", "Kwenziwe|Kahle!", 1.1f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(levelName(row.level)) + " " + std::to_string(row.draw));
        if (row.draw >= 0) {
            const int k = row.draw;
            game.random = zeltest::scriptedRandom([k](Random& r) { return r.intRange(0, 4) == k; });
        }
        dock(row.level, 2);
        EXPECT_EQ(board(game, 1), "Go for|a ride!");
        EXPECT_EQ(board(game, 2), row.board2);
        EXPECT_EQ(board(game, 6), row.board6);
        if (!row.board6.empty()) {
            EXPECT_FLOAT_EQ(game.billboards[6].strings[0].size, row.size6);
        }
    }
    for (Level level : {Rookie, Wily, Smarty}) {
        SCOPED_TRACE(levelName(level));
        std::string first, second;
        game.random = zeltest::scriptedRandom([&](Random& r) {
            first = r.exclamation();
            second = r.exclamation();
            return first != second;
        });
        dock(level, 21);
        EXPECT_EQ(board(game, 4), first);
        EXPECT_EQ(board(game, 7), level == Wily ? second : "");
    }
}

// The whole of "Rookie" with the pokey placed by the test at each step: the grab, the dock on
// lift 1, the ride, the release, the rail, the hand-over, the second leg's grab and dock, the
// balloons cut, the hook onto the car, the end of the rail and the minder after completion.
TEST_F(LiftGame, PhaseWalkOfRookieFromTheStartToTheMinder) {
    Zelvane& game = enterLift(true);
    ASSERT_TRUE(game.parseOk) << console;
    WorldValues& w = mission();
    TinkerToy& craft = *game.crafts[0];
    PilotItfBlock& block = game.pilotItf.blocks[0];
    int& phase = game.playClock.phase;
    double& t = game.playClock.playTime;
    const auto at = [&](double x, double y) {
        craft.shiftMassTo(kPokey, x, y);
        zeltest::StdoutCapture quiet;
        game.wLiftPhaseStep(0.005);
        return phase;
    };
    const auto over = [&](int m, double dy) {
        const TTMass& mass = craft.masses[static_cast<std::size_t>(m)];
        return at(mass.x, mass.y + dy);
    };
    const auto beams = [&] {
        return std::to_string(w.beam[0]) + std::to_string(w.beam[1]) + std::to_string(w.beam[2]);
    };

    ASSERT_EQ(phase, 0);
    w.gateState = 2;
    EXPECT_EQ(at(15.0, 160.0), 1);
    EXPECT_EQ(w.gateState, 0);

    // Falling onto payload 1: armed within 5.5 m, the grab once past it.
    EXPECT_EQ(over(kPad1L, 5.0), 1);
    EXPECT_TRUE(w.armed);
    EXPECT_EQ(over(kPad1L, 5.6), 2);
    EXPECT_EQ(joins(craft, kGrabLeft), "0-1");
    EXPECT_EQ(joins(craft, kGrabRight), "0-2");
    EXPECT_FALSE(game.boundary.chains[kPeg1L].active);
    EXPECT_FALSE(game.boundary.chains[kPeg1R].active);

    // Docked 5 m over lift pad 1; the ride counts the grab once above 100 m and puts the lift's
    // input back on script 0; at 148.4 m the lasers 0 and 2 fire.
    game.simpleItf.setScriptIdx(0, 1);
    EXPECT_EQ(over(kLiftPad1, 5.0), 3);
    EXPECT_EQ(joins(craft, kLiftLink), "0-5");
    EXPECT_EQ(at(15.0, 99.0), 3);
    EXPECT_FALSE(achieved(game, GrabFirstPayload));
    EXPECT_EQ(game.simpleItf.getScriptIdx(0), 1);
    EXPECT_EQ(at(15.0, 101.0), 3);
    EXPECT_TRUE(achieved(game, GrabFirstPayload));
    EXPECT_EQ(game.simpleItf.getScriptIdx(0), 0);
    EXPECT_EQ(beams(), "000");
    EXPECT_EQ(at(15.0, 148.5), 4);
    EXPECT_EQ(beams(), "101");

    // The release: the grab links go, the payload hangs on spring 0 from (8.68, 154.7), both
    // fireworks start.
    EXPECT_EQ(at(15.0, 152.3), 4);
    EXPECT_EQ(at(15.0, 152.5), 5);
    EXPECT_EQ(joins(craft, kGrabLeft), "");
    EXPECT_EQ(joins(craft, kGrabRight), "");
    const TTSpringDamper& spring = craft.springs[0];
    EXPECT_TRUE(spring.attached);
    EXPECT_EQ(spring.type, TTSpringDamper::massToPoint);
    EXPECT_EQ(spring.massA, &craft.masses[kPad1L]);
    EXPECT_DOUBLE_EQ(spring.pointX, 8.68);
    EXPECT_DOUBLE_EQ(spring.pointY, 154.7);
    EXPECT_DOUBLE_EQ(spring.stiffness, 50.0);
    EXPECT_DOUBLE_EQ(spring.damping, 3.0);
    EXPECT_EQ(beams(), "000");
    EXPECT_TRUE(w.explosions[0]->running);
    EXPECT_TRUE(w.explosions[1]->running);

    // Up to the rail: the pokey hangs from the car, whose upright slot lets go; marker 1 goes.
    block.commandFlags[kStopByte] = 1;
    EXPECT_EQ(at(15.0, 170.5), 6);
    EXPECT_EQ(joins(craft, kGrabLeft), "0-6");
    EXPECT_EQ(joins(craft, kGrabRight), "0-7");
    EXPECT_EQ(block.commandFlags[kStopByte], 0);
    EXPECT_EQ(at(20.0, 170.0), 7);
    EXPECT_FALSE(w.carMarker[0]);
    EXPECT_TRUE(w.carMarker[1]);
    EXPECT_EQ(at(61.5, 157.0), 7);
    EXPECT_EQ(at(61.6, 157.0), 8);
    EXPECT_EQ(block.commandFlags[kStopByte], 1);
    EXPECT_FALSE(w.panelShown);
    EXPECT_EQ(w.laserState, 0);

    // Lift pad 1 dropped on the swing's way back (beam 2 after the swing), then the wait.
    w.laserAtOnce = false;
    w.swingAngle = -3.1;
    EXPECT_EQ(at(61.6, 157.0), 8);
    EXPECT_EQ(w.laserState, 1);
    w.swingAngle = -2.1;
    EXPECT_EQ(at(61.6, 157.0), 8);
    EXPECT_EQ(w.laserState, 2);
    EXPECT_EQ(beams(), "001");
    w.swingAngle = -1.8;
    t = 50.0;
    EXPECT_EQ(at(61.6, 157.0), 9);
    EXPECT_EQ(joins(craft, kLiftLink), "");
    EXPECT_EQ(beams(), "000");
    t = 53.9;
    EXPECT_EQ(at(61.6, 157.0), 9);
    t = 53.95;
    EXPECT_EQ(at(61.6, 157.0), 20);
    EXPECT_EQ(joins(craft, kGrabLeft), "");
    EXPECT_EQ(w.liftIndex, 1);

    // The second leg: the grab of payload 2, the dock on lift pad 2.
    EXPECT_EQ(over(kPad2L, 5.0), 20);
    EXPECT_EQ(over(kPad2L, 5.6), 21);
    EXPECT_EQ(joins(craft, kGrabLeft), "0-8");
    EXPECT_EQ(joins(craft, kGrabRight), "0-9");
    EXPECT_FALSE(game.boundary.chains[kPeg2L].active);
    EXPECT_FALSE(game.boundary.chains[kPeg2R].active);
    EXPECT_TRUE(game.boundary.chains[kPlatform2].active);
    EXPECT_EQ(over(kLiftPad2, 5.0), 22);
    EXPECT_EQ(joins(craft, kLiftLink), "0-12");

    // The ride: the second grab counted above 96 m, the panel hidden above 100 m, lasers 1 and
    // 2 at 140 m; the balloons cut at 144 m.
    w.panelShown = true;
    EXPECT_EQ(at(61.53, 97.0), 22);
    EXPECT_TRUE(achieved(game, GrabSecondPayload));
    EXPECT_TRUE(w.panelShown);
    EXPECT_EQ(at(61.53, 100.5), 22);
    EXPECT_FALSE(w.panelShown);
    EXPECT_EQ(at(61.53, 140.5), 23);
    EXPECT_EQ(beams(), "011");
    EXPECT_TRUE(craft.checkConstraint(12));
    EXPECT_EQ(at(61.53, 144.5), 24);
    EXPECT_EQ(beams(), "000");
    EXPECT_FALSE(craft.checkConstraint(12));
    EXPECT_FALSE(craft.checkConstraint(13));

    // Hooked onto the car at 150.75 m: payload 2 hangs from both of its masses.
    block.commandFlags[kStopByte] = 1;
    w.laserAngle[1] = -0.6;
    EXPECT_EQ(at(61.53, 150.8), 25);
    EXPECT_EQ(joins(craft, 10), "8-7");
    EXPECT_EQ(joins(craft, 12), "8-6");
    EXPECT_EQ(joins(craft, 13), "9-7");
    EXPECT_EQ(block.commandFlags[kStopByte], 0);
    EXPECT_FALSE(w.carMarker[1]);
    // Laser 1 sweeps from its angle to -4.1888 as the pokey slides from 61.6 to 65.6 m.
    EXPECT_EQ(at(63.6, 150.0), 25);
    EXPECT_NEAR(w.laserAngle[1], -0.6 + (-4.188786666666666 + 0.6) * 0.5, 1e-12);
    EXPECT_EQ(at(70.5, 148.0), 25);
    EXPECT_DOUBLE_EQ(w.laserAngle[1], -4.188786666666666);
    EXPECT_EQ(beams(), "001");
    EXPECT_EQ(at(71.6, 148.0), 26);
    EXPECT_EQ(joins(craft, kLiftLink), "");
    EXPECT_EQ(beams(), "000");

    // The end of the rail: the car stops, the mission is complete; the minder 4.5 s later.
    w.panelShown = true;
    EXPECT_EQ(at(95.0, 140.0), 26);
    EXPECT_EQ(at(95.1, 140.0), 27);
    EXPECT_EQ(block.commandFlags[kStopByte], 1);
    EXPECT_FALSE(w.panelShown);
    EXPECT_TRUE(achieved(game, CompleteNovice));
    t += 4.4;
    EXPECT_EQ(at(95.1, 140.0), 27);
    EXPECT_FALSE(w.minderCalled);
    t += 0.2;
    EXPECT_EQ(at(95.1, 140.0), 27);
    EXPECT_TRUE(w.minderCalled);
}

// The misses: once the pokey rises above 170 m (payload 1) or 160 m (payload 2), the miss is
// counted with its level's event, a C entry is written at once and the world fades out.
TEST_F(LiftGame, MissesCountTheirEventsAndFadeOut) {
    Zelvane& game = enterLift();
    WorldValues& w = mission();
    const struct {
        Level level;
        int phase;
        double below, above; // heights that do not end the miss and that do
        int code;
        std::vector<int> events;
    } rows[] = {
        {Rookie, 16, 169.9, 170.1, 2, {MissFirstPayload}},
        {Wily, 16, 169.9, 170.1, 2, {MissFirstPayload, CrashFirstSideIntermediate}},
        {Crony, 16, 169.9, 170.1, 2, {MissFirstPayload, CrashFirstSideCrony}},
        {Smarty, 36, 159.9, 160.1, 4, {MissSecondPayload}},
    };
    std::size_t codes = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(levelName(row.level)) + " " + std::to_string(row.phase));
        w.level = row.level;
        game.worldState = 2;
        game.playClock.phase = row.phase;
        zeltest::StdoutCapture quiet;
        game.crafts[0]->shiftMassTo(kPokey, 20.0, row.below);
        game.wLiftPhaseStep(0.005);
        EXPECT_EQ(game.worldState, 2);
        game.crafts[0]->shiftMassTo(kPokey, 20.0, row.above);
        game.wLiftPhaseStep(0.005);
        EXPECT_EQ(game.worldState, 3);
        for (int event : row.events) {
            EXPECT_TRUE(achieved(game, event)) << event;
        }
        zeltest::settled(game.keyManager.records());
        const auto entries = zeltest::readResearchLog(game.dataFolder + "log.txt").ofKind('C');
        ASSERT_EQ(entries.size(), ++codes);
        EXPECT_EQ(entries.back().rest()[0], std::to_string(row.code));
    }
}

// A craft that is gone (every mass inactive) crashes the mission: in phases 2 and 21 a C entry is
// written at once with the target, the moving lift's height and its new velocity, and the crash
// events of the leg and level are counted; in any phase the world fades out.
TEST_F(LiftGame, ACrashCountsOnlyOnTheWayToALift) {
    Zelvane& game = enterLift(true);
    ASSERT_TRUE(game.parseOk) << console;
    runUntilRunning();
    WorldValues& w = mission();
    TinkerToy& craft = *game.crafts[0];
    const struct {
        Level level;
        int phase;
        int code; // 0: no entry
        std::vector<int> events;
    } rows[] = {
        {Rookie, 2, 1, {CrashFirstPad}},
        {Smarty, 2, 1, {CrashFirstPad, CrashFirstSideExpert}},
        {Crony, 2, 1, {CrashFirstPad, CrashFirstSideCrony}},
        {Wily, 21, 3, {CrashSecondPad}},
        {Rookie, 3, 0, {}},
    };
    std::size_t entries = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(levelName(row.level)) + " " + std::to_string(row.phase));
        w.level = row.level;
        w.liftIndex = row.phase < 20 ? 0 : 1;
        game.worldState = 2;
        game.playClock.phase = row.phase;
        for (int m = 0; m < kMasses; ++m) {
            craft.deactivateMass(m);
        }
        frame();
        EXPECT_EQ(game.worldState, 3);
        for (int event : row.events) {
            EXPECT_TRUE(achieved(game, event)) << event;
        }
        zeltest::settled(game.keyManager.records());
        const auto crashes = zeltest::readResearchLog(game.dataFolder + "log.txt").ofKind('C');
        entries += row.code != 0 ? 1 : 0;
        ASSERT_EQ(crashes.size(), entries);
        if (row.code != 0) {
            const auto rest = crashes.back().rest();
            ASSERT_EQ(rest.size(), 4u);
            EXPECT_EQ(rest[0], std::to_string(row.code));
            EXPECT_NEAR(std::stod(rest[1]), w.liftTarget, 1e-4);
            EXPECT_NEAR(std::stod(rest[2]), row.phase < 20 ? w.lift1 : w.lift2, 1e-4);
            EXPECT_NEAR(std::stod(rest[3]), w.liftVelocity, 1e-4);
        }
        for (int m = 0; m < kMasses; ++m) {
            craft.activateMass(m);
        }
    }
    EXPECT_FALSE(achieved(game, CrashFirstSideIntermediate));
}

// The lift law moves the lift of the lift index and its platform chain with it; "Crony", whose
// index stays at lift 1 after its hand-over, leaves lift 2's platform where it was drawn.
TEST_F(LiftGame, ThePlatformChainFollowsTheLiftThatMoves) {
    Zelvane& game = enterLift(true);
    ASSERT_TRUE(game.parseOk) << console;
    runUntilRunning();
    WorldValues& w = mission();
    const auto reference = [&](int chain) {
        const BdyChainClosed& c = game.boundary.chains[chain];
        return std::to_string(c.x[0] - c.localX[0]) + "," + std::to_string(c.y[0] - c.localY[0]);
    };
    const struct {
        Level level;
        int phase;
        int liftIndex;
        std::string platform1, platform2; // the chains' places after the frame
    } rows[] = {
        {Rookie, 3, 0, "15.000000,70.000000", "61.530000,55.000000"},
        {Rookie, 22, 1, "15.000000,55.000000", "61.530000,70.000000"},
        {Crony, 26, 0, "15.000000,70.000000", "61.530000,55.000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(levelName(row.level)) + " " + std::to_string(row.phase));
        w.level = row.level;
        game.playClock.phase = row.phase;
        w.liftIndex = row.liftIndex;
        w.liftVelocity = 0.0; // the first frame's step keeps the height
        w.lift1 = row.liftIndex == 0 ? 70.0 : kLiftStart;
        w.lift2 = row.liftIndex == 1 ? 70.0 : kLiftStart;
        game.boundary.chains[kPlatform1].setDynamicRef(kShaft1X, kLiftStart, 0.0);
        game.boundary.chains[kPlatform2].setDynamicRef(kShaft2X, kLiftStart, 0.0);
        frame();
        EXPECT_EQ(reference(kPlatform1), row.platform1);
        EXPECT_EQ(reference(kPlatform2), row.platform2);
    }
}

// Button 6 on the control tick: with "liftDatA.txt" already there the first dump is
// "liftDatB.txt", held it writes no second, pressed again "liftDatC.txt"; with A to Z taken no
// dump is written and the console says so.
unsigned char dumpDown = 0;
unsigned char dumpButton(int joystick, int button) {
    return joystick == 0 && button == mission::kDumpButton ? dumpDown : 0;
}

TEST_F(LiftGame, DumpsSkipTakenLettersAndStopAfterZ) {
    Zelvane& game = enterLift();
    WorldValues& w = mission();
    game.pilotItf.callbacks.pilotJoystickButton = dumpButton;
    const std::string dumps = game.dataFolder + "data/";
    std::ofstream(dumps + "liftDatA.txt") << "an earlier run\n";
    const auto tick = [&](bool down) {
        dumpDown = down ? 1 : 0;
        zeltest::StdoutCapture out;
        game.wLiftPreItf(0.02);
        zeltest::settled(game.keyManager.records());
        return out.text();
    };
    EXPECT_NE(tick(true).find("Dump Data: " + dumps + "liftDatB.txt"), std::string::npos);
    EXPECT_EQ(w.dumpNote, "Data file: liftDatB.txt");
    EXPECT_DOUBLE_EQ(w.sinceDump, 0.0);
    EXPECT_EQ(tick(true), ""); // held
    tick(false);
    EXPECT_NE(tick(true).find("liftDatC.txt"), std::string::npos);
    std::ifstream kept(dumps + "liftDatA.txt");
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "an earlier run");
    EXPECT_TRUE(std::filesystem::exists(dumps + "liftDatB.txt"));
    EXPECT_TRUE(std::filesystem::exists(dumps + "liftDatC.txt"));

    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        std::ofstream(dumps + "liftDat" + letter + ".txt") << "taken\n";
    }
    tick(false);
    w.sinceDump = 7.0;
    EXPECT_EQ(tick(true),
              "Dump Data: no free file name (liftDatA.txt to liftDatZ.txt are taken).\n");
    EXPECT_EQ(w.dumpNote, "Data file: liftDatC.txt");
    EXPECT_DOUBLE_EQ(w.sinceDump, 7.0);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dumps)) {
        ++files;
    }
    EXPECT_EQ(files, 26);
}

} // namespace
