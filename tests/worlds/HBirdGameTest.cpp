// The humming-bird world in the game: the bird it builds, its channels with the pilot module, its
// entry and tear-down, and flights by the autopilot's hover law (tests/pilots/HBirdHover.c)
// standing in for the module.
#include "MissionGame.h"
#include "physics/TinkerToy.h"
#include "support/ScopedCalendar.h"
#include "tests/pilots/HBirdHover.h"
#include "toolkit/DataPlot.h"
#include "worlds/wHBird.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace hbird;

// The game the hover law flies, as a module would: at every control tick from the sensor half.
Zelvane* flown = nullptr;
HBirdHover hover;
double wantedX = kStartX;
bool chase = false; // toward the current flower's x rather than wantedX

void flyHover() {
    PilotItfBlock& b = flown->pilotItf.blocks[0];
    const HBirdSensed s{b.sensors[HBIRD_CG_X],  b.sensors[HBIRD_CG_Y], b.sensors[HBIRD_CG_VX],
                        b.sensors[HBIRD_CG_VY], b.sensors[HBIRD_ROLL], b.sensors[HBIRD_ROLL_RATE]};
    HBirdThrust t{};
    const double x = chase ? b.sensors[HBIRD_FLOWER_X] : wantedX;
    hbirdHoverStep(&hover, &s, x, HBIRD_HOVER_HEIGHT, 0.02, &t);
    b.commands[HBIRD_MAIN_REQUEST] = t.main;
    b.commands[HBIRD_RIGHT_UP] = t.rightUp;
    b.commands[HBIRD_LEFT_UP] = t.leftUp;
    b.commands[HBIRD_RIGHT_DOWN] = t.rightDown;
    b.commands[HBIRD_LEFT_DOWN] = t.leftDown;
}

class HBirdGame : public zeltest::MissionGame {
protected:
    // The game and its sound tables seed their generators from the calendar, and every
    // generator shares one shuffle table that a generator's first draw refills from its seed:
    // the sound tables' first draw (a groan at a miss) would make the later flowers depend on
    // the second the test started in. A fixed calendar makes every draw the same in every run.
    zeltest::ScopedCalendar calendar{2017, 3, 15, 9, 30, 0};

    // Enters the world from the hub; the test is the pilot (the shipped module is not asked).
    Zelvane& enterHBird(int level = 1) {
        Zelvane& game = loadGame();
        zeltest::StdoutCapture out;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        game.pilotItf.updateItf = nullptr;
        game.pilotItf.blocks[0].commandInts[HBIRD_LEVEL] = level;
        console += out.text();
        return game;
    }
    // From here on the hover law flies the bird toward x.
    void flyByHoverLaw(double x = kStartX, bool chaseFlowers = false) {
        flown = game_.get();
        hbirdHoverStart(&hover);
        wantedX = x;
        chase = chaseFlowers;
        game_->pilotItf.updateItf = &flyHover;
    }
    PilotItfBlock& block() { return game_->pilotItf.blocks[0]; }
    TinkerToy& craft() { return *game_->crafts[0]; }
    double cgY() {
        double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
        craft().getCGDat(0, x, y, vx, vy, ax, ay);
        return y;
    }
};

TEST_F(HBirdGame, EntryBuildsTheBirdOnThePad) {
    Zelvane& game = enterHBird();
    EXPECT_EQ(zeltest::countOf(console, "Loading HumBird resources"), 1) << console;
    EXPECT_NE(console.find("NewWorld,HumBird"), std::string::npos) << console;
    EXPECT_TRUE(game.worldLive);
    EXPECT_EQ(game.pilotItf.names.nameCount, 6);
    EXPECT_EQ(game.pilotItf.names.names[0], "HumBird");
    EXPECT_EQ(game.pilotItf.names.names[5], "Humming_Bird");
    EXPECT_EQ(game.boundary.chains.size(), 1u);
    ASSERT_EQ(game.pilotItf.plotCount, 1);

    TinkerToy& c = craft();
    ASSERT_EQ(c.nMasses, kMassCount);
    // Every mass moved by (30, -7.28) from the drawing.
    struct Place {
        int mass;
        double x, y;
    };
    for (const Place& p :
         {Place{kHead, 30.0, -2.58}, Place{kBody, 30.0, -6.48}, Place{kRightSide, 32.0, -4.28},
          Place{kLeftSide, 28.0, -4.28}, Place{kLeftFoot, 26.5, -8.28},
          Place{kRightFoot, 33.5, -8.28}, Place{kLeftWeight, 26.0, -6.48113},
          Place{kRightWeight, 34.0, -6.48113}}) {
        const MassMotion m = c.getMassMotion(0, p.mass);
        EXPECT_NEAR(m.x, p.x, 1e-9) << p.mass;
        EXPECT_NEAR(m.y, p.y, 1e-9) << p.mass;
    }
    double total = 0.0;
    for (int i = 0; i < kMassCount; ++i) {
        total += c.getMassVal(i);
    }
    EXPECT_NEAR(total, 18.7, 1e-9);

    // 13 rods, the first nine with their gyros; the gyros each mass follows.
    ASSERT_EQ(c.nConstraints, kRodCount);
    ASSERT_EQ(c.nGyros, kGyroCount);
    for (int r = 0; r < kRodCount; ++r) {
        EXPECT_EQ(c.constraints[r].hasGyro, r < 9) << r;
    }
    EXPECT_TRUE(c.constraints[2].breakable);
    EXPECT_FALSE(c.constraints[0].breakable);
    const std::vector<std::vector<int>> gyrosOf = {
        {7, 8}, {0, 1, 2, 3}, {0, 4, 6, 7}, {1, 4, 5, 8}};
    for (int m = 0; m < 4; ++m) {
        const TTMass& mass = c.masses[m];
        ASSERT_EQ(mass.nGyros, static_cast<int>(gyrosOf[m].size())) << m;
        for (int k = 0; k < mass.nGyros; ++k) {
            EXPECT_EQ(mass.gyros[k], &c.gyros[gyrosOf[m][k]]) << m << " " << k;
        }
    }
    // Five thrusters on their channels, all turning with the bird.
    struct Jet {
        int mass, index, channel;
        double direction, max;
    };
    const double up = std::numbers::pi / 2;
    for (const Jet& j :
         {Jet{kBody, 0, HBIRD_MAIN_THRUST, up, 100.0}, Jet{kRightSide, 0, HBIRD_RIGHT_UP, up, 30.0},
          Jet{kRightSide, 1, HBIRD_RIGHT_DOWN, -up, 30.0},
          Jet{kLeftSide, 0, HBIRD_LEFT_UP, up, 30.0},
          Jet{kLeftSide, 1, HBIRD_LEFT_DOWN, -up, 30.0}}) {
        const TTMass& mass = c.masses[j.mass];
        ASSERT_GT(mass.nThrusters, j.index);
        EXPECT_TRUE(mass.relativeThrust);
        EXPECT_EQ(mass.thrusters[j.index].channel, j.channel);
        EXPECT_DOUBLE_EQ(mass.thrusters[j.index].direction, j.direction);
        EXPECT_DOUBLE_EQ(mass.thrusters[j.index].maxThrust, j.max);
    }
}

// With no thrust the bird stands on its feet on the rough floor and loses nothing; with the feet
// gone the main thrust alone still lifts it (its masses keep an active gyro each).
TEST_F(HBirdGame, StandsOnItsFeetAndLiftsWithoutThem) {
    enterHBird();
    TinkerToy& c = craft();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(c.step(0.005, i * 0.005));
    }
    for (int m = 0; m < kMassCount; ++m) {
        EXPECT_TRUE(c.checkMassActive(m)) << m;
    }
    EXPECT_EQ(c.nLandContacts, 2);
    EXPECT_NEAR(c.getMassMotion(0, kHead).y, -2.58, 0.1);

    c.deactivateMass(kLeftFoot);
    c.deactivateMass(kRightFoot);
    const double before = cgY();
    block().commands[HBIRD_MAIN_THRUST] = 1.0;
    for (int i = 0; i < 200; ++i) {
        c.step(0.005, 5.0 + i * 0.005);
    }
    EXPECT_GT(cgY(), before + 0.5);
}

// The sensor half after a control tick while running: the hover height, the picked point before
// any click, the roll and its rate of a bird turned by 0.2 rad and spinning at 0.3 rad/s about its
// centre, and the main thrust the world passes on.
TEST_F(HBirdGame, ChannelsWhileRunning) {
    Zelvane& game = enterHBird();
    runUntilRunning();
    frame(4);
    EXPECT_DOUBLE_EQ(block().sensors[HBIRD_FLOWER_Y], 5.0);
    EXPECT_DOUBLE_EQ(block().sensors[HBIRD_PICKED_X], 30.0);
    EXPECT_DOUBLE_EQ(block().sensors[HBIRD_PICKED_Y], 0.0);
    EXPECT_EQ(block().commandFlags[HBIRD_RUNNING], 1);

    TinkerToy& c = craft();
    double cx = 0, cy = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    c.getCGDat(0, cx, cy, vx, vy, ax, ay);
    c.rotateBody(0, 0.2);
    constexpr double kSpin = 0.3;
    for (int i = 0; i < kMassCount; ++i) {
        TTMass& m = c.masses[i];
        m.vx = -kSpin * (m.y - cy);
        m.vy = kSpin * (m.x - cx);
    }
    ASSERT_TRUE(game.wHBirdPreItf(0.005));
    EXPECT_NEAR(block().sensors[HBIRD_ROLL], 0.2, 1e-9);
    EXPECT_NEAR(block().sensors[HBIRD_ROLL_RATE], kSpin, 1e-9);
    EXPECT_NEAR(block().sensors[HBIRD_CG_X], cx, 1e-9);
    EXPECT_NEAR(block().sensors[HBIRD_CG_Y], cy, 1e-9);

    // The level-1 factor is 1; a level-3 factor scales the request.
    game.hbirdMission.thrustFactor = 0.9;
    block().commands[HBIRD_MAIN_REQUEST] = 0.5;
    frame();
    EXPECT_DOUBLE_EQ(block().commands[HBIRD_MAIN_THRUST], 0.45);
}

// During the fades the module is not asked and no pilot line is counted, whatever the slots say.
TEST_F(HBirdGame, FadesAskNothingOfThePilot) {
    Zelvane& game = enterHBird();
    game.pilotItf.names.displays[0].kind = 1;
    game.pilotItf.names.displays[2].kind = 1;
    frame();
    EXPECT_FALSE(game.wHBirdPreItf(0.005));
    game.wHBirdPostItf(0.005);
    EXPECT_EQ(game.hbirdMission.pilotLines, 0);
    runUntilRunning();
    frame(4);
    EXPECT_EQ(game.hbirdMission.pilotLines, 2);
    game.pilotItf.names.quitRequest = 1;
    frame();
    ASSERT_EQ(game.worldState, 3);
    game.wHBirdPostItf(0.005);
    EXPECT_EQ(game.hbirdMission.pilotLines, 0);
}

// The hover law climbs off the pad and holds the centre of mass at 5 m within the whirl's 0.03 m,
// at every level's weights and thrust factor.
TEST_F(HBirdGame, HoverLawHoldsTheHeight) {
    // Levels 2 and 3 draw the thrust factor and the weights: fixed seeds keep the draws the same
    // from run to run (the game seeds from the clock; a seed of 0 or below restarts the sequence).
    struct Case {
        int level;
        std::int32_t seed;
    };
    for (const Case c : {Case{1, -1}, Case{3, -1}, Case{3, -7}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", seed " << c.seed);
        Zelvane& game = enterHBird(c.level);
        game.random.reseed(c.seed);
        runUntilRunning();
        flyByHoverLaw();
        frame(60 * 200); // 60 s: with heavy weights the law takes the longest to settle
        double worst = 0.0;
        for (int i = 0; i < 10 * 200; ++i) {
            frame();
            worst = std::max(worst, std::fabs(cgY() - 5.0));
        }
        EXPECT_LT(worst, 0.03) << "factor " << game.hbirdMission.thrustFactor;
        EXPECT_NEAR(block().sensors[HBIRD_CG_X], 30.0, 0.5);
        game_.reset();
    }
}

// How often the engine saw the event ("play SOUND_WHIRL loop").
int seen(const zeltest::FakeSoundEngine& engine, const std::string& event) {
    return static_cast<int>(std::count(engine.events.begin(), engine.events.end(), event));
}

// The first Update reads the level (held to 1..3) and sets the run up: practice or competition.
TEST_F(HBirdGame, TheLevelSetsTheRunUp) {
    struct Case {
        int command;
        int level;
        std::vector<std::string> board;
        const char* event;
    };
    for (const Case& c : {Case{0, 1, {"Practice Level"}, "EventType,Level1Practice"},
                          Case{2, 2, {"Practice Level"}, "EventType,Level2Practice"},
                          Case{9, 3, {"Competition", "Level 3"}, "EventType,Level3Challenge"}}) {
        SCOPED_TRACE(c.command);
        console.clear();
        Zelvane& game = enterHBird(c.command);
        frame();
        const HBirdMission& w = game.hbirdMission;
        EXPECT_EQ(w.level, c.level);
        EXPECT_EQ(w.competition, c.level == 3);
        if (c.level == 1) {
            EXPECT_EQ(w.thrustFactor, 1.0);
            EXPECT_EQ(craft().getMassVal(kLeftWeight), 0.5);
        } else {
            EXPECT_GE(w.thrustFactor, 0.85);
            EXPECT_LE(w.thrustFactor, 1.0);
            const double weight = craft().getMassVal(kLeftWeight);
            EXPECT_GE(weight, 0.1);
            EXPECT_LE(weight, 2.0);
            EXPECT_EQ(craft().getMassVal(kRightWeight), weight);
        }
        EXPECT_EQ(block().sensors[HBIRD_FLOWER_X], 30.0);
        EXPECT_NE(console.find(c.event), std::string::npos) << console;
        for (int b = 0; b < 2; ++b) {
            const Billboard& board = game.billboards[b];
            ASSERT_EQ(board.stringCount, static_cast<int>(c.board.size()));
            for (int i = 0; i < board.stringCount; ++i) {
                EXPECT_EQ(board.strings[i].text, c.board[i]);
                EXPECT_NEAR(board.strings[i].x, b == 0 ? 8.49 : 91.51, 1e-4);
            }
        }
        game_.reset();
    }
}

// The blade's hum loops silent from the start and follows the whirl level; a practice miss
// plays nothing, a competition miss a groan and costs 500 points; the third miss breaks rod 4
// (2-3) and stops the whirl for good, the fourth rod 0 (1-2), the fifth rod 1 (1-3).
TEST_F(HBirdGame, HumFollowsTheWhirlAndMissesCostPointsAndRods) {
    Zelvane& game = enterHBird(3);
    zeltest::FakeSoundEngine& engine = recordSounds();
    runUntilRunning();
    HBirdMission& w = game.hbirdMission;
    EXPECT_EQ(seen(engine, "play SOUND_WHIRL loop"), 1);
    platform::SoundSource* hum = engine.findSource("SOUND_WHIRL");
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(engine.latest(hum)->volume, 0.0f);

    // Held at the hover height: the whirl level grows by 2 per second, the hum a step behind.
    TinkerToy& c = craft();
    double cx = 0, cy = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    c.getCGDat(0, cx, cy, vx, vy, ax, ay);
    c.shiftMassRangeTo(kHead, 0, kMassCount - 1, 30.0, -2.58 + 5.0 - cy);
    c.setGravity(0.0);
    frame(40);
    EXPECT_TRUE(w.whirling);
    EXPECT_NEAR(w.whirlLevel, 0.4, 1e-6);
    EXPECT_NEAR(engine.latest(hum)->volume, 0.39f, 1e-4);

    const auto miss = [&] {
        w.flowerY = -13.99;
        frame();
    };
    const int groans = [&] {
        int n = 0;
        for (const std::string& e : engine.events) {
            n += e.rfind("play SOUND_GROAN", 0) == 0 ? 1 : 0;
        }
        return n;
    }();
    EXPECT_EQ(groans, 0);
    const struct {
        int rod;
        bool whirlAllowed;
    } after[] = {{-1, true}, {-1, true}, {4, false}, {0, false}, {1, false}};
    for (int m = 0; m < 5; ++m) {
        SCOPED_TRACE(m + 1);
        // While it whirls under the flower the bird earns 100 points a second besides.
        const double before = w.score;
        miss();
        EXPECT_EQ(w.misses, m + 1);
        EXPECT_NEAR(w.score - before, -500.0, 0.5 + 1e-9);
        EXPECT_EQ(w.whirlAllowed, after[m].whirlAllowed);
        for (int r = 0; r <= 4; ++r) {
            const bool broken = (r == 4 && m >= 2) || (r == 0 && m >= 3) || (r == 1 && m >= 4);
            EXPECT_EQ(c.constraints[r].active, !broken) << "rod " << r;
        }
    }
    int groaned = 0;
    for (const std::string& e : engine.events) {
        groaned += e.rfind("play SOUND_GROAN", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(groaned, 5);
    EXPECT_FALSE(w.whirling);
    EXPECT_EQ(engine.latest(hum)->volume, 0.0f);
    EXPECT_EQ(w.popped, 0);
}

TEST_F(HBirdGame, APracticeMissIsCountedSilently) {
    Zelvane& game = enterHBird(1);
    zeltest::FakeSoundEngine& engine = recordSounds();
    runUntilRunning();
    const std::size_t before = engine.events.size();
    game.hbirdMission.flowerY = -13.99;
    frame();
    for (std::size_t i = before; i < engine.events.size(); ++i) {
        EXPECT_EQ(engine.events[i].rfind("play", 0), std::string::npos) << engine.events[i];
    }
    EXPECT_EQ(game.hbirdMission.released, 1);
    EXPECT_EQ(game.billboards[1].strings[0].text, "Flowers:");
    EXPECT_EQ(game.billboards[1].strings[1].text, "0 of 1");
    EXPECT_EQ(game.hbirdMission.misses, 0);
    EXPECT_TRUE(craft().constraints[4].active);
}

// The hover law chasing each flower across the room pops ten in the competition with at most two
// misses: the mission completes, the bird freezes, the best score and the pass code are written.
TEST_F(HBirdGame, HoverLawChasingTheFlowersCompletesTheCompetition) {
    Zelvane& game = enterHBird(3);
    game.random.reseed(-20170315); // below 0: the generator starts afresh from this seed
    runUntilRunning();
    flyByHoverLaw(kStartX, true);
    HBirdMission& w = game.hbirdMission;
    int frames = 0;
    while (!w.complete && w.misses <= 2 && frames < 200 * 250) {
        frame();
        ++frames;
    }
    EXPECT_TRUE(w.complete) << w.popped << " popped, " << w.misses << " missed";
    EXPECT_LE(w.misses, 2);
    EXPECT_EQ(w.popped, 10);
    EXPECT_EQ(w.passLine, "Pass Code File: passHumBird.txt");
    EXPECT_EQ(game.mileStone.getLocDScore(0), w.score > 0.0 ? w.score : 0.0);
    const MassMotion head = craft().getMassMotion(0, kHead);
    frame(100);
    EXPECT_EQ(craft().getMassMotion(0, kHead).y, head.y); // frozen
}

} // namespace
