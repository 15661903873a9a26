// The Skeet range in the game: its entry, the fire and capture latches of its post-tick step, and
// whole runs fired by the firing solution (four hits win and write the pass code; three hits end
// the run and the world starts a new one; a quit leaves for the hub).
#include "MissionGame.h"
#include "game/KeyManager.h"
#include "physics/TinkerToy.h"
#include "pilots/SkeetAim.h"
#include "toolkit/Explosion.h"
#include "worlds/wSkeet.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace skeet;

class SkeetGame : public zeltest::MissionGame {
protected:
    Zelvane& enterSkeet() {
        Zelvane& game = loadGame();
        zeltest::StdoutCapture out;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        // The test is the pilot: the shipped module is not asked.
        game.pilotItf.updateItf = nullptr;
        console += out.text();
        return game;
    }
    PilotItfBlock& block() { return game_->pilotItf.blocks[0]; }

    // Before every frame: aims at the target in flight for a pellet fired now and holds the fire
    // byte until a pellet leaves, for the targets the plan says to shoot.
    void pilotFrame(const std::vector<bool>& shoot) {
        State& w = state();
        PilotItfBlock& b = block();
        b.commandFlags[0] = 0;
        const int index = w.targetNumber - 1;
        if (w.launchState != kInFlight || w.pelletCount > 0 ||
            index >= static_cast<int>(shoot.size()) || !shoot[static_cast<std::size_t>(index)]) {
            return;
        }
        const Launch& l = w.launch;
        const SkeetTarget target{l.v * l.cosTheta, l.x0, l.a, l.v * l.sinTheta, l.y0};
        const SkeetGun gun{w.pelletSpeed, w.pelletGravity, kAimLow, kAimHigh};
        SkeetShot shot{};
        const double now = game_->playClock.playTime - w.launchStamp;
        if (skeetSolveAt(&target, &gun, now, 1.0, 74.0, &shot) != 0) {
            b.commands[0] = shot.angle;
            b.commandFlags[0] = 1;
        }
    }
    template <class Condition>
    bool fly(const std::vector<bool>& shoot, Condition done, int most = 6000) {
        for (int i = 0; i < most && !done(); ++i) {
            pilotFrame(shoot);
            frame();
        }
        return done();
    }
};

TEST_F(SkeetGame, EntryLoadsTheRangeAndResetsTheBlock) {
    Zelvane& game = enterSkeet();
    EXPECT_EQ(zeltest::countOf(console, "Loading Skeet resources"), 1) << console;
    EXPECT_EQ(game.currentWorld, kWorld);
    EXPECT_TRUE(game.worldLive);
    EXPECT_EQ(game.pilotItf.names.names[0], "Skeet");
    EXPECT_EQ(game.pilotItf.names.names[1], "skeet");
    EXPECT_EQ(game.boundary.chains.size(), 0u);
    EXPECT_EQ(game.boundary.patches.size(), 0u);
    ASSERT_NE(game.crafts, nullptr);
    EXPECT_EQ(game.crafts[0]->nMasses, 1);
    const MassMotion m = game.crafts[0]->getMassMotion(0, 0);
    EXPECT_DOUBLE_EQ(m.x, -10.0);
    EXPECT_DOUBLE_EQ(m.y, 1.2);
    EXPECT_EQ(block().commandFlags[10], 1);
    EXPECT_EQ(block().sensorFlags[50], 1);
    EXPECT_EQ(game.playClock.introLength, 1.0f);
    EXPECT_EQ(game.playClock.outroLength, 1.0f);
    EXPECT_TRUE(game.restartWorld);
    EXPECT_TRUE(game.locRecorder.initialised);
    for (const auto& burst : state().explosions) {
        EXPECT_NE(burst, nullptr);
    }

    // The craft is scenery: a second of running leaves it where it stands.
    runUntil([&] { return game.worldState == 2; });
    frame(200);
    EXPECT_DOUBLE_EQ(game.crafts[0]->getMassMotion(0, 0).y, 1.2);
    EXPECT_NE(console.find("mode: 0"), std::string::npos) << console;
}

TEST_F(SkeetGame, ModeIsReadOnceWhenTheRunBeginsAndClamped) {
    for (const auto& row : {std::pair{7, 0}, std::pair{-1, -1}, std::pair{2, 2}}) {
        Zelvane& game = enterSkeet();
        block().commandInts[0] = row.first;
        runUntil([&] { return game.worldState == 2; });
        EXPECT_NE(console.find("mode: " + std::to_string(row.first)), std::string::npos);
        EXPECT_EQ(state().mode, row.second);
        block().commandInts[0] = 3;
        frame(10);
        EXPECT_EQ(state().mode, row.second);
        console.clear();
    }
}

TEST_F(SkeetGame, FireAndCaptureLatches) {
    Zelvane& game = enterSkeet();
    State& w = state();
    w.launchState = kInFlight;
    w.mode = kClean;
    w.target = {12.0, 30.0};
    w.captureArmed = true;
    PilotItfBlock& b = block();

    // Fire: a held byte fires once; the second pellet needs the byte cleared; never a third.
    const struct {
        int fire;
        int pellets;
    } fires[] = {{1, 1}, {1, 1}, {0, 1}, {1, 2}, {0, 2}, {1, 2}, {0, 2}, {1, 2}};
    b.commands[0] = 5.0; // clamped to 170 degrees
    for (const auto& tick : fires) {
        b.commandFlags[0] = static_cast<unsigned char>(tick.fire);
        game.wSkeetPostItf(0.02);
        EXPECT_EQ(w.pelletCount, tick.pellets);
    }
    EXPECT_EQ(w.aim, kAimHigh);
    EXPECT_DOUBLE_EQ(w.pellets[0].cosAim, std::cos(kAimHigh));
    EXPECT_TRUE(w.pellets[1].inFlight);
    EXPECT_FALSE(w.pellets[2].inFlight);

    // Capture held in mode 1: again only once more than 0.1 s of run time has passed (ticks
    // every 1/16 s: captures at 0, 3/16 and 6/16 s).
    b.commandFlags[1] = 1;
    const double t0 = game.playClock.playTime;
    int captures[7] = {};
    for (int i = 0; i < 7; ++i) {
        game.playClock.playTime = t0 + i / 16.0;
        game.wSkeetPostItf(0.02);
        captures[i] = b.sensorInts[45];
    }
    const int expected[7] = {1, 1, 1, 2, 2, 2, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(captures[i], expected[i]) << "tick " << i;
    }
    EXPECT_EQ(b.sensors[64], 12.0);
    EXPECT_EQ(b.sensors[65], 30.0);
    EXPECT_EQ(b.sensorFlags[50], 0);

    // Modes 0 and -1 never capture.
    for (int mode : {kAiming, kStanding}) {
        w.mode = mode;
        w.captures = 0;
        b.sensorInts[45] = 0;
        for (int i = 0; i < 6; ++i) {
            game.playClock.playTime += 0.25;
            game.wSkeetPostItf(0.02);
        }
        EXPECT_EQ(b.sensorInts[45], 0) << mode;
    }

    // Noisy modes: each coordinate moved by 0.05 g - 0.05, a fresh deviate for x then y (the
    // capture is armed: the loops above ran in flight with no capture).
    w.mode = kNoisy;
    game.playClock.playTime += 0.25;
    Random twin;
    twin.reseed(-5);
    const float gx = twin.gaussDev();
    const float gy = twin.gaussDev();
    game.random.reseed(-5);
    game.wSkeetPostItf(0.02);
    EXPECT_EQ(b.sensors[64], static_cast<double>(12.0f + (0.05f * gx - 0.05f)));
    EXPECT_EQ(b.sensors[65], static_cast<double>(30.0f + (0.05f * gy - 0.05f)));
}

TEST_F(SkeetGame, FourHitsWinWriteThePassCodeAndWaitForQuit) {
    Zelvane& game = enterSkeet();
    State& w = state();
    const std::vector<bool> all{true, true, true, true};
    ASSERT_TRUE(fly(all, [&] { return w.launchState == kWon; }))
        << "hits " << w.hits << " target " << w.targetNumber;
    EXPECT_EQ(w.hits, 4);
    EXPECT_EQ(w.targetNumber, 5);
    // Hit n bursts from widget n: the last one still running, each set up with 60 particles.
    EXPECT_TRUE(w.explosions[4]->running);
    for (std::size_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(w.explosions[n]->count, 60) << n;
    }
    EXPECT_EQ(w.explosions[5]->count, 0);
    const std::string pass = game.dataFolder + kPassCodeFile;
    EXPECT_TRUE(std::filesystem::exists(pass)) << pass;

    // The range waits, the score line full, until the quit request.
    frame(1000);
    EXPECT_EQ(game.worldState, 2);
    EXPECT_EQ(w.launchState, kWon);
    EXPECT_EQ(game.hudLines[0], "Score: 4/4");
    game.pilotItf.names.quitRequest = 1;
    frame();
    EXPECT_EQ(game.worldState, 3);
    EXPECT_FALSE(game.restartWorld);
    runUntil([&] { return game.currentWorld == 0; });
}

TEST_F(SkeetGame, ThreeHitsEndTheRunAndTheWorldStartsAgain) {
    // The fourth target lost: the run ends at once. The first lost and the fourth hit: the run
    // ends at the next launch time, 2 s after the hit.
    const std::vector<std::vector<bool>> plans{{true, true, true, false},
                                               {false, true, true, true}};
    for (const auto& plan : plans) {
        Zelvane& game = enterSkeet();
        State& w = state();
        ASSERT_TRUE(fly(plan, [&] { return w.targetNumber == 5; }));
        EXPECT_EQ(w.hits, 3);
        if (!plan[3]) {
            EXPECT_EQ(game.worldState, 3) << "a lost fourth target ends the run at once";
        } else {
            EXPECT_EQ(game.worldState, 2);
            const double hitAt = w.launchStamp;
            ASSERT_TRUE(fly(plan, [&] { return game.worldState == 3; }));
            EXPECT_NEAR(game.playClock.playTime - hitAt, kLaunchInterval, 0.011);
        }
        EXPECT_TRUE(game.restartWorld);
        EXPECT_FALSE(std::filesystem::exists(game.dataFolder + kPassCodeFile));
        console.clear();
        runUntil([&] { return game.worldState == 1 && state().hits == 0; });
        EXPECT_EQ(game.currentWorld, kWorld);
        EXPECT_EQ(zeltest::countOf(console, "Loading Skeet resources"), 0) << console;
    }
}

} // namespace
