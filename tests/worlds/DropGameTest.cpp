// The drop mission's rules in the game object: the flowers (spawned by zone, caught by the halo,
// touching the craft, bursting below their floor), the equation step (main thrust held off while
// the bridge blows, a trigger re-tuning a belt, Dandy's pending belts), the Prodigy clock's
// marks, the completion by level, the looping sounds and the dump's last letter.
#include "worlds/DropGame.h"

#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ScriptedRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace drop;
using DropRun = zeltest::DropGame;

constexpr double kDt = 0.005;

// Moves the whole craft rigidly so that its body (mass 1) stands at (x, y), at rest.
void placeCraft(Zelvane& game, double x, double y, double vy = 0.0) {
    TinkerToy& craft = *game.crafts[0];
    craft.shiftMassRangeTo(1, 0, craft.nMasses - 1, x, y);
    for (int m = 0; m < craft.nMasses; ++m) {
        craft.masses[static_cast<std::size_t>(m)].vx = 0.0;
        craft.masses[static_cast<std::size_t>(m)].vy = vy;
    }
}

// No flower, no spawn due, the halo in.
void quietFlowers(DropMission& w) {
    w.flowers = {};
    w.flowerNext = 0;
    w.spawnClock = 0.0;
    w.spawnInterval = 100.0;
    w.halo.shown = false;
}

std::string board(const Zelvane& game, int b) {
    std::string text;
    const Billboard& bb = game.billboards[b];
    for (int i = 0; i < bb.stringCount; ++i) {
        text += (i > 0 ? "|" : "") + bb.strings[static_cast<std::size_t>(i)].text;
    }
    return text;
}

int count(const zeltest::FakeSoundEngine& engine, const std::string& event) {
    return static_cast<int>(std::count(engine.events.begin(), engine.events.end(), event));
}

// A flower is launched from its zone's point at the zone's speed, at the angle drawn first; a
// pokey above the lowest zone launches a second flower from the zone below.
TEST_F(DropRun, FlowersSpawnByZoneFromTheirLaunchPoints) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    const struct {
        double y;  // the body's height
        int zones; // how many flowers
        int first; // the first flower's zone
    } rows[] = {{200.0, 2, 0}, {60.0, 2, 1}, {-60.0, 1, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        quietFlowers(w);
        w.spawnClock = 1.0;
        w.spawnInterval = 0.1;
        placeCraft(game, 0.0, row.y);
        ASSERT_EQ(zoneOf(game.crafts[0]->getMassMotion(0, 0).y), row.first);
        // The generator scripted so that the first flower's angle, its first draw, is the lowest
        // of its zone's range (the upper rows) or the highest (the lowest row).
        const bool low = row.first < 2;
        game.random = zeltest::scriptedRandom(
            [low](Random& r) { return low ? r.uniform() < 0.01f : r.uniform() > 0.99f; });
        const Zone& z = kZones[static_cast<std::size_t>(row.first)];
        const double angle = low ? z.angleLow : z.angleHigh;
        game.wDropCrash(kDt);
        int live = 0;
        for (const Flower& f : w.flowers) {
            live += f.state != 0 ? 1 : 0;
        }
        ASSERT_EQ(live, row.zones);
        for (int i = 0; i < row.zones; ++i) {
            const Flower& f = w.flowers[static_cast<std::size_t>(i)];
            EXPECT_EQ(f.zone, row.first + i);
            EXPECT_EQ(f.state, 1);
            EXPECT_EQ(f.flyingSlot, 25);
            EXPECT_GE(f.fallingSlot, 26);
            EXPECT_LE(f.fallingSlot, 31);
            // One step of flight under g = 2 from the launch point at the zone's speed.
            const Zone& zone = kZones[static_cast<std::size_t>(f.zone)];
            const double vy0 = f.vy + 2.0 * kDt;
            EXPECT_NEAR(std::hypot(f.vx, vy0), zone.speed, 1e-9);
            EXPECT_NEAR(f.x - kDt * f.vx, zone.x, 1e-9);
            EXPECT_NEAR(f.y - kDt * vy0, zone.y, 1e-9);
            const double launched = std::atan2(vy0, f.vx);
            EXPECT_GE(launched, zone.angleLow - 1e-6);
            EXPECT_LE(launched, zone.angleHigh + 1e-6);
            if (i == 0) {
                EXPECT_NEAR(launched, angle, 0.01 * (zone.angleHigh - zone.angleLow));
            }
        }
    }
}

// The halo catches a flower inside it: counted, gone, and its zone's powder blown through the
// pipe.
TEST_F(DropRun, TheHaloCatchesAFlowerAndBlowsItsPowder) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    quietFlowers(w);
    placeCraft(game, 0.0, 60.0);
    w.halo.shown = true;
    w.halo.centerX = 0.0;
    w.halo.centerY = 20.0;
    w.halo.currentRadius = 6.5;
    Flower& f = w.flowers[0];
    f.state = 2;
    f.zone = 1;
    f.x = 3.0;
    f.y = 22.0;
    f.vy = -3.0;
    f.atTerminal = true;
    f.floor = -500.0;
    const int before = w.flowerCount;
    ASSERT_TRUE(w.powderLoaded[1]);
    game.wDropCrash(kDt);
    EXPECT_EQ(w.flowerCount, before + 1);
    EXPECT_EQ(f.state, 0);
    EXPECT_TRUE(std::any_of(w.powder[1].sets.begin(), w.powder[1].sets.end(),
                            [](const PowderPath::Set& s) { return s.state != PowderPath::kIdle; }));
    // Outside the halo a flower falls on.
    Flower& outside = w.flowers[1];
    outside = f;
    outside.state = 2;
    outside.y = 30.0;
    game.wDropCrash(kDt);
    EXPECT_EQ(outside.state, 2);
    EXPECT_EQ(w.flowerCount, before + 1);
}

// A flower touching the pokey destroys the craft; touching mass 2 prunes that mass alone, and
// the hints say "Uh Oh!".
TEST_F(DropRun, AFlowerTouchingTheCraft) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    TinkerToy& craft = *game.crafts[0];

    quietFlowers(w);
    placeCraft(game, 0.0, 60.0);
    const MassMotion side = craft.getMassMotion(0, 2);
    Flower& f = w.flowers[0];
    f = Flower{};
    f.state = 2;
    f.x = side.x + 0.5;
    f.y = side.y;
    f.atTerminal = true;
    f.floor = -500.0;
    game.wDropCrash(kDt);
    EXPECT_EQ(f.state, 0);
    EXPECT_FALSE(craft.checkMassActive(2));
    for (int m : {0, 1, 3, 4, 5}) {
        EXPECT_TRUE(craft.checkMassActive(m)) << m;
    }
    EXPECT_TRUE(craft.intact);
    w.spawnClock = 0.0;
    frame();
    EXPECT_FALSE(w.whole);
    EXPECT_EQ(board(game, 8), "Uh Oh!");
    EXPECT_EQ(board(game, 9), "Uh Oh!");

    const MassMotion pokey = craft.getMassMotion(0, 0);
    quietFlowers(w);
    f = Flower{};
    f.state = 1;
    f.x = pokey.x;
    f.y = pokey.y + 1.5;
    f.vx = 1.0;
    f.xLimit = 100.0;
    f.floor = -500.0;
    game.wDropCrash(kDt);
    EXPECT_EQ(f.state, 0);
    EXPECT_FALSE(craft.intact);
    EXPECT_FALSE(craft.checkMassActive(0));
}

// The "Uh Oh!" rule by belt: before the third belt (index below 2) a lost foot or a broken rod
// makes the craft no longer whole; from the third belt on only the pokey, the body or a side
// mass counts, so the craft may lose its feet (or break a rod) there and stay whole.
TEST_F(DropRun, UhOhByBeltLostMassAndBrokenRod) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    TinkerToy& craft = *game.crafts[0];
    const struct {
        int beltIndex;
        int lost; // the mass gone, -1 none
        bool broken;
        bool uhOh;
    } rows[] = {
        {0, 4, false, true},  {1, 5, false, true},  {1, -1, true, true},
        {2, 4, false, false}, {2, 5, false, false}, {2, -1, true, false},
        {2, 3, false, true},  {2, 2, false, true},  {0, 2, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.beltIndex) + " " + std::to_string(row.lost) + " " +
                     std::to_string(row.broken));
        for (int m = 0; m < craft.nMasses; ++m) {
            craft.masses[static_cast<std::size_t>(m)].active = true;
        }
        quietFlowers(w);
        // Above the top of the belt the index names, so that none engages.
        placeCraft(game, 0.0, row.beltIndex == 0 ? 200.0 : row.beltIndex == 1 ? 100.0 : 60.0);
        w.beltIndex = row.beltIndex;
        w.whole = true;
        w.broken = row.broken;
        game.billboards[8].reset();
        game.billboards[9].reset();
        if (row.lost >= 0) {
            craft.deactivateMass(row.lost);
        }
        frame();
        ASSERT_EQ(w.beltIndex, row.beltIndex);
        EXPECT_EQ(w.whole, !row.uhOh);
        EXPECT_EQ(board(game, 8), row.uhOh ? "Uh Oh!" : "");
        EXPECT_EQ(board(game, 9), row.uhOh ? "Uh Oh!" : "");
    }
}

// A falling flower below its floor bursts: explosion 1 runs from its place, the next is 2.
TEST_F(DropRun, AFlowerBurstsBelowItsFloor) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    quietFlowers(w);
    placeCraft(game, 0.0, 150.0);
    ASSERT_EQ(w.nextExplosion, 1);
    ASSERT_FALSE(w.explosions[1].running);
    Flower& f = w.flowers[0];
    f.state = 2;
    f.x = 8.0;
    f.y = 40.0;
    f.vy = -4.0;
    f.atTerminal = true;
    f.floor = 40.1;
    game.wDropCrash(kDt);
    EXPECT_EQ(f.state, 0);
    EXPECT_TRUE(w.explosions[1].running);
    EXPECT_EQ(w.nextExplosion, 2);
    // Above its floor it falls on at its terminal speed.
    Flower& g = w.flowers[1];
    g = f;
    g.state = 2;
    g.y = 40.0;
    g.floor = 10.0;
    game.wDropCrash(kDt);
    EXPECT_EQ(g.state, 2);
    EXPECT_DOUBLE_EQ(g.y, 40.0 - 4.0 * kDt);
}

// The default file's hover thrust is m g with the stick at rest: the main thruster's share is
// m g / 120, held at 0 from the spark's fall (stage 8) until the blast (stage 11).
TEST_F(DropRun, MainThrustHeldOffWhileTheBridgeBlows) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    const double hover = w.masses.total * kGravity / kMaxThrust;
    ASSERT_GT(hover, 0.0);
    ASSERT_LT(hover, 1.0);
    for (const auto& [stage, expected] :
         {std::pair{7, hover}, std::pair{8, 0.0}, std::pair{9, 0.0}, std::pair{10, 0.0},
          std::pair{11, hover}, std::pair{12, hover}}) {
        w.stage = stage;
        game.wDropEvalItf();
        EXPECT_NEAR(game.pilotItf.blocks[0].commands[0], expected, 1e-9) << stage;
    }
}

// The default file's trigger (armed by button 1, firing once vy < vb1) as the body's speed
// passes belt 1's: belt 1 takes the body's speed, its label, its wheel's rate and its travel
// time; the other belts keep theirs.
TEST_F(DropRun, ATriggerReTunesTheBeltWhoseSpeedTheBodyCrossed) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    const std::array<float, 3> before = w.beltSpeed;
    game.simpleItf.setScriptIdx(0, 1);
    game.simpleItf.armTriggers(1);
    ASSERT_TRUE(game.simpleItf.anyTriggersArmed());
    const double vy = before[0] - 0.2;
    placeCraft(game, 0.0, 200.0, vy);
    w.previousVy = before[0] + 0.5;
    game.wDropEvalItf();
    EXPECT_FLOAT_EQ(w.beltSpeed[0], static_cast<float>(vy));
    EXPECT_FLOAT_EQ(w.beltSpeed[1], before[1]);
    EXPECT_FLOAT_EQ(w.beltSpeed[2], before[2]);
    char label[32];
    std::snprintf(label, sizeof label, "%.2f m/s", vy);
    EXPECT_EQ(board(game, 2), label);
    EXPECT_NEAR(game.playClock.rotators[4].rate, vy / 3.0, 1e-9);
    EXPECT_NEAR(w.beltTime[0], kBeltLength[0] / std::fabs(vy), 1e-9);
    EXPECT_FALSE(game.simpleItf.anyTriggersArmed());
    EXPECT_DOUBLE_EQ(w.previousVy, vy);
}

// Dandy: the trigger marks the belt whose speed plus 2 m / c the body crossed as pending; the
// thrust climbs to the command by dt c a frame, and when it gets there the pending belt within
// 0.015 m/s of the body's speed takes it.
TEST_F(DropRun, DandyPendingBeltTakesTheBodySpeedWhenTheThrustArrives) {
    Zelvane& game = enterDrop(Dandy, Bridge, {LandOnBridge});
    runUntilRunning();
    DropMission& w = mission();
    const float B1 = w.beltSpeed[0];
    const double offset = 2.0 * w.masses.total / w.masses.damping;
    game.simpleItf.setScriptIdx(0, 1);
    game.simpleItf.armTriggers(1);
    // Past vb1 (the trigger fires) from above B1 + 2 m / c.
    placeCraft(game, 0.0, 200.0, B1 - 0.001);
    w.previousVy = B1 + offset + 0.5;
    w.lastStep = kDt;
    game.wDropEvalItf();
    EXPECT_TRUE(w.beltPending[0]);
    EXPECT_FALSE(w.beltPending[1]);
    EXPECT_FALSE(w.beltPending[2]);
    EXPECT_FLOAT_EQ(w.beltSpeed[0], B1);
    // The body at the belt's speed; the trigger put the hover script back: C = m g.
    const double C = w.masses.total * kGravity;
    w.thrust = 0.0;
    placeCraft(game, 0.0, 200.0, B1 + 0.01);
    const int frames = static_cast<int>(std::ceil(C / (kDt * w.masses.damping)));
    ASSERT_GT(frames, 2);
    int taken = 0;
    for (int i = 1; i <= frames + 2 && w.beltSpeed[0] == B1; ++i) {
        game.wDropEvalItf();
        taken = i;
    }
    EXPECT_EQ(taken, frames);
    EXPECT_NEAR(w.thrust, C, 1e-9);
    EXPECT_FLOAT_EQ(w.beltSpeed[0], static_cast<float>(B1 + 0.01));
    EXPECT_FALSE(w.beltPending[0]);
}

// The Prodigy clock: a beep at each mark it passes (25 %, 20 %, ... 1 % left), one a frame, and
// once D has passed the short buzzer, once; the run is then out of time.
TEST_F(DropRun, ProdigyClockBeepsAtItsMarksAndBuzzesAtTheEnd) {
    Zelvane& game = enterDrop(Prodigy, Bridge, {LandOnBridge});
    zeltest::FakeSoundEngine& engine = recordSounds();
    runUntilRunning();
    DropMission& w = mission();
    ASSERT_EQ(w.stage, 12);
    quietFlowers(w);
    const double D = w.clockD;
    ASSERT_GT(D, 0.0);
    // Per cent left before each frame.
    const auto at = [&](double percent) {
        w.courseStart = game.playClock.playTime - D * (100.0 - percent) / 100.0;
        placeCraft(game, 0.0, 200.0);
        frame();
    };
    at(30.0);
    EXPECT_EQ(count(engine, "play SOUND_ELECBEEP"), 0);
    at(24.0);
    EXPECT_EQ(count(engine, "play SOUND_ELECBEEP"), 1);
    at(24.0); // the same mark beeps once
    EXPECT_EQ(count(engine, "play SOUND_ELECBEEP"), 1);
    for (int i = 0; i < 14; ++i) {
        at(0.5); // past every mark: one mark a frame
    }
    EXPECT_EQ(count(engine, "play SOUND_ELECBEEP"), 13);
    EXPECT_EQ(count(engine, "play SOUND_BUZZERSHORT"), 0);
    EXPECT_TRUE(w.inTime);
    at(-1.0);
    at(-2.0);
    EXPECT_EQ(count(engine, "play SOUND_BUZZERSHORT"), 1);
    EXPECT_FALSE(w.inTime);
}

// The end on both piers by level: the level's event, its record and the score stored only when
// higher; a Prodigy run past D ends "Too Slow" with a negative per cent.
TEST_F(DropRun, CompletionByLevel) {
    const struct {
        int level;
        bool late;
        int stored;  // the level's stored flower score
        int flowers; // flowers caught
        int event;
        int score;    // the stored integer score, or -1 for none
        int expected; // its value afterwards
    } rows[] = {
        {Practice, false, 0, 0, CompletePractice, -1, 0},
        {Newbie, false, 4, 6, CompleteNovice, 0, 6},
        {Newbie, false, 9, 6, CompleteNovice, 0, 9},
        {Trainee, false, 2, 3, CompleteIntermediate, 1, 3},
        {Dandy, false, 5, 5, CompleteRamp, 4, 5},
        {Prodigy, false, 0, 0, CompleteExpert, -1, 0},
        {Prodigy, true, 0, 0, TooSlowToBottom, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + (row.late ? " late" : ""));
        Zelvane& game = enterDrop(row.level, Bridge, {LandOnBridge});
        runUntilRunning();
        DropMission& w = mission();
        quietFlowers(w);
        if (row.score >= 0) {
            game.mileStone.setLocIScore(row.score, row.stored);
        }
        w.flowerCount = row.flowers;
        w.rightPier = true;
        w.leftPier = true;
        const double D = w.clockD;
        w.courseStart = game.playClock.playTime - (row.late ? 1.2 * D : 0.5 * D);
        w.inTime = !row.late;
        placeCraft(game, 0.0, 0.0);
        frame();
        EXPECT_EQ(w.stage, 99);
        EXPECT_EQ(w.tooLate, row.late);
        EXPECT_EQ(game.mileStone.getMilestones().at(static_cast<std::size_t>(row.event)).achieved,
                  1);
        if (row.score >= 0) {
            EXPECT_EQ(game.mileStone.getLocIScore(row.score), row.expected);
            EXPECT_EQ(w.newBest, row.flowers > row.stored);
        }
        if (row.level == Prodigy) {
            EXPECT_EQ(w.finalPercent < 0.0, row.late);
            EXPECT_NEAR(w.finalPercent, row.late ? -20.0 : 50.0, 0.1);
            // No earlier score: the result is the best now.
            EXPECT_NEAR(game.mileStone.getLocDScore(0), w.finalPercent, 1e-9);
        }
        if (row.late) {
            EXPECT_EQ(board(game, 9), "Too Slow");
            EXPECT_EQ(w.lateText.rfind("You are ", 0), 0u);
            EXPECT_EQ(console.find("Piers on Time"), std::string::npos);
        } else {
            EXPECT_NE(console.find("Piers on Time"), std::string::npos);
        }
        console.clear();
        freshEnvironment();
    }
}

// "Whirl" loops from the course's start at the volume of the pokey's distance from the nearest
// blade; "TickTock" loops on Prodigy; "PowerUp" loops while the halo is out; "Sparkler" loops
// while the spark rides the arm.
TEST_F(DropRun, LastingSoundsLoopAndTheWhirlFollowsTheBlades) {
    Zelvane& game = enterDrop(Prodigy, Bridge, {LandOnBridge});
    zeltest::FakeSoundEngine& engine = recordSounds();
    runUntilRunning();
    DropMission& w = mission();
    EXPECT_EQ(count(engine, "play SOUND_WHIRL loop"), 1);
    EXPECT_EQ(count(engine, "play SOUND_TICKTOCK loop"), 1);
    platform::SoundSource* whirl = engine.findSource("SOUND_WHIRL");
    ASSERT_NE(whirl, nullptr);
    quietFlowers(w);
    w.beltIndex = 3; // past the belts: no halo while the craft is moved about
    for (const double fromBlade : {5.0, 25.0, 30.0, 45.0}) {
        SCOPED_TRACE(fromBlade);
        placeCraft(game, 0.0, 0.0);
        const double pokeyOverBody =
            game.crafts[0]->getMassMotion(0, 0).y - game.crafts[0]->getMassMotion(0, 1).y;
        placeCraft(game, 0.0, -16.06 + fromBlade - pokeyOverBody);
        frame();
        const double y0 = game.crafts[0]->getMassMotion(0, 0).y;
        const double d = std::fabs(y0 + 16.06);
        const double expected = d < 20.0 ? 1.0 : std::max(0.0, 1.0 - (d - 20.0) / 20.0);
        ASSERT_NE(engine.latest(whirl), nullptr);
        EXPECT_NEAR(engine.latest(whirl)->volume, expected, 1e-3);
    }
    // The hook just inside belt 1's top: the belt engages with the hook on it, the halo comes out.
    w.beltIndex = 0;
    w.beltEngaged = {};
    w.beltState = {};
    w.halo.shown = false;
    w.onCourse = true;
    placeCraft(game, 0.0, 190.0);
    const Point hook =
        hookPoint(game.crafts[0]->getMassMotion(0, 2).x, game.crafts[0]->getMassMotion(0, 2).y,
                  game.crafts[0]->getMassMotion(0, 3).x, game.crafts[0]->getMassMotion(0, 3).y);
    placeCraft(game, 0.0, 190.0 - (hook.y - (kBeltTop[0] - 0.05)), w.beltSpeed[0]);
    frame();
    EXPECT_TRUE(w.beltEngaged[0]);
    EXPECT_EQ(count(engine, "play SOUND_POWERUP loop"), 1);
}

// From the top the spark rides the arm with the sparkler's loop.
TEST_F(DropRun, TheSparklerLoopsWhileTheSparkRidesTheArm) {
    Zelvane& game = enterDrop(Newbie, Top);
    zeltest::FakeSoundEngine& engine = recordSounds();
    runUntilRunning();
    quietFlowers(mission());
    placeCraft(game, 0.0, 324.0);
    runUntil([&] { return mission().stage == 4; });
    EXPECT_EQ(count(engine, "play SOUND_SPARKLER loop"), 1);
}

// With dropDatA.txt to dropDatZ.txt all taken, a dump writes nothing and says so.
TEST_F(DropRun, ADumpWithEveryLetterTakenSaysSo) {
    Zelvane& game = enterDrop(Newbie, Bridge, {LandOnBridge});
    runUntilRunning();
    const std::string dumps = game.dataFolder + "data/";
    std::filesystem::create_directories(dumps);
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::ofstream(dumps + "dropDat" + c + ".txt") << "earlier\n";
    }
    game.pilotItf.callbacks.pilotJoystickButton = [](int, int) -> unsigned char { return 1; };
    zeltest::StdoutCapture out;
    game.wDropPreItf(kDt);
    const std::string printed = out.text();
    EXPECT_NE(
        printed.find("Dump Data: no free file name (dropDatA.txt to dropDatZ.txt are taken)."),
        std::string::npos)
        << printed;
    EXPECT_TRUE(mission().dumpNote.empty());
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::ifstream in(dumps + "dropDat" + c + ".txt");
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "earlier") << c;
    }
}

} // namespace
