// The balloon hall (world 8) in the game: its entry (the equation interface prepared but never
// parsed, the milestone record, the keys published for the module), the roof door's sweep against
// everything the craft file places, and ten quiet seconds of the set-up with no commands: the
// props settle where their springs and the floors hold them.
#include "framework/windows/WinEnvironment.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "toolkit/Rotator.h"
#include "worlds/MissionGame.h"
#include "worlds/wRollo.h"

#include <cmath>
#include <filesystem>
#include <fparser.hh>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class RolloGame : public zeltest::MissionGame {
protected:
    // Enters the hall from the hub; the test is the pilot (the shipped module is not asked).
    Zelvane& enterRollo() {
        Zelvane& game = loadGame();
        zeltest::StdoutCapture out;
        game.nextWorld = rollo::kWorld;
        game.restartWorld = false;
        game.switchWorld();
        game.pilotItf.updateItf = nullptr;
        console += out.text();
        EXPECT_EQ(game.currentWorld, rollo::kWorld);
        return game;
    }
    TinkerToy& craft() { return *game_->crafts[0]; }
};

TEST_F(RolloGame, EntryPreparesTheInterfaceWithoutParsingAndWritesTheMilestones) {
    Zelvane& game = enterRollo();
    EXPECT_EQ(zeltest::countOf(console, "Loading Rollo resources\n"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "===========> 1\n"), 1) << console;
    EXPECT_EQ(game.pilotItf.names.names[0], "Rollo");
    EXPECT_EQ(game.pilotItf.names.names[1], "rollo");

    // Nothing parsed, nothing logged: no parse log in the program folder.
    EXPECT_FALSE(game.parseOk);
    EXPECT_FALSE(game.simpleItf.isParsed());
    EXPECT_FALSE(std::filesystem::exists(game.programFolder + "parseLog.txt"));
    EXPECT_EQ(game.simpleItf.maxDisplays, 4);
    // Each of the four sections knows the twenty variables and the ten constants: an expression
    // over the first and last of each parses, and gives the constants' values.
    const std::string everything = "xG+yP+vRy+aLx+g+m+thMaxMain+thMaxAux+maxMainThrust+"
                                   "MaxMainThrust+maxmainthrust+maxAuxThrust+MaxAuxThrust+"
                                   "maxauxthrust";
    for (const SimpleItf::Kind kind : {SimpleItf::Kind::Input, SimpleItf::Kind::PilotFunction,
                                       SimpleItf::Kind::Trigger, SimpleItf::Kind::Display}) {
        SCOPED_TRACE(static_cast<int>(kind));
        FunctionParser parser;
        ASSERT_EQ(game.simpleItf.parseExpr(kind, parser, everything, 0), -1);
        std::vector<double> values(40, 0.0); // the variables, then the sticks and arrows
        EXPECT_DOUBLE_EQ(parser.Eval(values.data()),
                         2 + 20.2 + 100 + 10 + 3 * 100 + 3 * 10); // every variable 0
        FunctionParser unknown;
        EXPECT_NE(game.simpleItf.parseExpr(kind, unknown, "xG+zz", 0), -1);
    }

    // The record: twelve events in order, two integer scores at 0, no real score, played once.
    const std::vector<std::string> record = storedRecord("persistence/rollo.zvp");
    const auto at = [&](const std::string& line) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (record[i] == line) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_GE(at("locNPlay:1"), 0);
    const int count = at("nLocMS:12");
    ASSERT_GE(count, 0);
    int previous = count;
    for (std::size_t i = 0; i < rollo::eventNames().size(); ++i) {
        const int line = at("locDescr:" + std::to_string(i) + ":" + rollo::eventNames()[i]);
        EXPECT_GT(line, previous) << i;
        previous = line;
    }
    EXPECT_EQ(rollo::eventNames().back(), "SuccessAsymm");
    const int reals = at("nLocDScore:0");
    const int ints = at("nLocIScore:2");
    ASSERT_GT(reals, previous);
    ASSERT_GT(ints, reals);
    ASSERT_EQ(record.size(), static_cast<std::size_t>(ints + 3));
    EXPECT_EQ(record[static_cast<std::size_t>(ints + 1)], "val:0");
    EXPECT_EQ(record[static_cast<std::size_t>(ints + 2)], "val:0");
}

TEST_F(RolloGame, HeldKeysArePublishedForTheModule) {
    Zelvane& game = enterRollo();
    runUntilRunning();
    // Space, Left, Right, Down and Up into sensor flags 59 to 63, one key at a time.
    const KeyState::Key keys[] = {KeyState::Space, KeyState::Left, KeyState::Right, KeyState::Down,
                                  KeyState::Up};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        game.keyState.bytes[keys[k]] = 1;
        frame(5); // a control tick at least
        for (int f = 0; f < 5; ++f) {
            EXPECT_EQ(game.pilotItf.blocks[0].sensorFlags[59 + f], f == k ? 1 : 0) << f;
        }
        game.keyState.bytes[keys[k]] = 0;
    }
    frame(5);
    for (int f = 59; f <= 63; ++f) {
        EXPECT_EQ(game.pilotItf.blocks[0].sensorFlags[f], 0) << f;
    }
}

// The hall's walls drawn from chain 0: the rock quads fill exactly the domain less the hall's
// inside (its area by the shoelace formula), and every segment has its face, green on the two
// landing floors (the start ledge and room 3's floor), grey on the sixteen others.
TEST_F(RolloGame, TheRockAndTheFacesAreDrawnFromTheHallsOutline) {
    Zelvane& game = enterRollo();
    const BdyChainClosed& hall = game.boundary.chains.at(0);
    double hallArea = 0.0;
    for (int i = 0; i < hall.nVertices; ++i) {
        const int j = (i + 1) % hall.nVertices;
        hallArea += hall.x[i] * hall.y[j] - hall.x[j] * hall.y[i];
    }
    hallArea = std::abs(hallArea) / 2.0;

    video.device().forget();
    game.wRolloDraw(*Tarn::winEnv().getGraphics());
    const ViewManager& view = game.view;
    const double pixelsPerSquareMetre =
        (view.screenWidth / view.fovWidth) * (view.screenHeight / view.fovHeight);
    double rockArea = 0.0;
    int green = 0;
    int grey = 0;
    for (const auto& draw : video.device().draws) {
        if (draw.vertices.size() != 4 || draw.primitive != platform::Primitive::TriangleStrip) {
            continue;
        }
        const auto& v = draw.vertices;
        switch (v[0].colour) {
        case 0xFF2C3036: {
            // Corners top-left, top-right, bottom-left, bottom-right: the outline is 0, 1, 3, 2.
            const int order[4] = {0, 1, 3, 2};
            double twice = 0.0;
            for (int k = 0; k < 4; ++k) {
                const auto& a = v[static_cast<std::size_t>(order[k])];
                const auto& b = v[static_cast<std::size_t>(order[(k + 1) % 4])];
                twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
            }
            rockArea += std::abs(twice) / 2.0 / pixelsPerSquareMetre;
            break;
        }
        case 0xFF4FC06A:
            ++green;
            break;
        case 0xFF9AA0AA:
            ++grey;
            break;
        default:
            break;
        }
    }
    EXPECT_NEAR(rockArea, rollo::kDomainWidth * rollo::kDomainHeight - hallArea, 1.0);
    EXPECT_EQ(green, 2);
    EXPECT_EQ(grey, 16);
}

// The door (chain 1) turned from shut to open in small steps touches no mass the craft file
// placed: neither the craft on its ledge nor any prop.
TEST_F(RolloGame, TheDoorsSweepTouchesNoMass) {
    Zelvane& game = enterRollo();
    BdyChainClosed& door = game.boundary.chains.at(rollo::kDoorChain);
    TinkerToy& c = craft();
    for (double angle = 0.0; angle <= rollo::kDoorOpen + 1e-9; angle += 0.005) {
        door.setDynamicRef(rollo::kDoorPivotX, rollo::kDoorPivotY, angle);
        for (int i = 0; i < c.nMasses; ++i) {
            const TTMass& m = c.masses[static_cast<std::size_t>(i)];
            int flags = 0;
            EXPECT_TRUE(door.checkCircle(m.x, m.y, m.radius, flags))
                << "mass " << i << " at " << angle << " rad";
        }
    }
    door.setDynamicRef(rollo::kDoorPivotX, rollo::kDoorPivotY, 0.0);
}

// Ten seconds of the run with no commands. The springs attach (spring 8 only drawn); the bell (1
// kg on 15 N/m) and the bungee's weight (1 kg on 15 N/m) settle m g / k = 2/15 m below where they
// were placed, at the spring's rest length; the runners and the loose pads rest on their floors;
// the bubble floats up against its tethers; the door has opened; nothing is lost.
TEST_F(RolloGame, TenQuietSecondsSettleThePropsOnTheirSpringsAndFloors) {
    Zelvane& game = enterRollo();
    TinkerToy& c = craft();
    for (int s = 0; s < 8; ++s) {
        EXPECT_TRUE(c.springs[static_cast<std::size_t>(s)].attached) << s;
        EXPECT_TRUE(c.springs[static_cast<std::size_t>(s)].hasImage) << s;
    }
    ASSERT_EQ(c.nSprings, 9);
    EXPECT_FALSE(c.springs[8].attached);
    EXPECT_TRUE(c.springs[8].hasImage);
    const MassMotion start1 = c.getMassMotion(0, 1);
    std::vector<MassMotion> pads;
    for (const int m : {9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20}) {
        pads.push_back(c.getMassMotion(0, m));
    }
    const double bubbleStartY = c.getMassMotion(0, 22).y;

    runUntilRunning();
    runUntil([&] { return game.playClock.playTime >= 10.0; }, 2100);
    EXPECT_TRUE(c.intact);
    EXPECT_EQ(c.nMassesLost, 0);
    EXPECT_EQ(rollo::worldValues().doorState, 2);
    EXPECT_EQ(game.worldState, 2);

    const double sag = 1.0 * -rollo::kGravity / 15.0;
    struct Hanging {
        int mass;
        double x, y; // where the craft file placed it
    };
    for (const Hanging h : {Hanging{8, 269.14, 42.85}, Hanging{21, 225.0, 94.0}}) {
        SCOPED_TRACE(h.mass);
        const MassMotion m = c.getMassMotion(0, h.mass);
        EXPECT_NEAR(m.x, h.x, 0.01);
        EXPECT_NEAR(m.y, h.y - sag, 0.01);
        EXPECT_NEAR(std::hypot(m.vx, m.vy), 0.0, 0.01);
    }
    // The bungee's upper end stays pinned.
    EXPECT_NEAR(c.getMassMotion(0, 13).x, 225.0, 1e-6);
    EXPECT_NEAR(c.getMassMotion(0, 13).y, 100.0, 1e-6);

    const MassMotion now1 = c.getMassMotion(0, 1);
    EXPECT_NEAR(now1.x, start1.x, 0.2);
    EXPECT_NEAR(now1.y, start1.y, 0.2);
    EXPECT_GT(c.nLandContacts, 0);
    for (const int runner : {4, 5}) {
        const MassMotion m = c.getMassMotion(0, runner);
        EXPECT_NEAR(std::hypot(m.vx, m.vy), 0.0, 0.01) << runner;
        EXPECT_NEAR(m.y, 48.0 + 0.4, 0.1) << runner; // on the ledge, the radius above it
    }
    int p = 0;
    for (const int m : {9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20}) {
        const MassMotion now = c.getMassMotion(0, m);
        const MassMotion& was = pads[static_cast<std::size_t>(p++)];
        EXPECT_NEAR(now.x, was.x, 0.1) << m;
        EXPECT_NEAR(now.y, 10.0 + 0.5, 0.1) << m;
        EXPECT_NEAR(std::hypot(now.vx, now.vy), 0.0, 0.01) << m;
    }

    // The bubble above where it started, its anchoring tethers pulled.
    const MassMotion bubble = c.getMassMotion(0, 22);
    EXPECT_GT(bubble.y, bubbleStartY);
    EXPECT_LT(std::hypot(bubble.vx, bubble.vy), 0.5);
    EXPECT_TRUE(c.springs[6].stretched);
    EXPECT_TRUE(c.springs[7].stretched);
}

} // namespace
