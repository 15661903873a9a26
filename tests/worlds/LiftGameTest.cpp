// The lift mission in the game object: the gates of both legs by level, driven with a pokey
// reading placed by the test.
#include "physics/TinkerToy.h"
#include "worlds/MissionGame.h"
#include "worlds/wLift.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace lift;

class LiftGame : public zeltest::MissionGame {
protected:
    Zelvane& enterLift() {
        Zelvane& game = loadGame();
        zeltest::StdoutCapture quiet;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        EXPECT_EQ(game.currentWorld, kWorld);
        return game;
    }
    static std::string board(const Zelvane& game, int b) {
        std::string text;
        const Billboard& bb = game.billboards[b];
        for (int i = 0; i < bb.stringCount; ++i) {
            text += (i > 0 ? "|" : "") + bb.strings[static_cast<std::size_t>(i)].text;
        }
        return text;
    }
};

// The first leg: readings and texts at each gate, then the miss when the pokey climbs back.
TEST_F(LiftGame, FirstLegGatesByLevel) {
    Zelvane& game = enterLift();
    WorldValues& w = worldValues();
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
    WorldValues& w = worldValues();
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
    WorldValues& w = worldValues();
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

} // namespace
