// Espoo's frame in the game: the fade-in's song, the hand falling onto ring 1, a turning-point
// release placed by the release-time search, a crash with its cry and record, and a flight into
// the finish net with its score and mission record, all on event level 1 ("1. Ahchoo").
#include "framework/Keyboard.h"
#include "physics/Catcher.h"
#include "physics/TinkerToy.h"
#include "support/EspooPilot.h"
#include "support/FakeSoundEngine.h"
#include "toolkit/Badge.h"
#include "toolkit/Parabola.h"
#include "toolkit/Wave.h"
#include "worlds/MissionGame.h"
#include "worlds/wTarzan.h"
#include "worlds/wTarzanRun.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarzan;

constexpr double kFrame = 0.005;

class EspooFrame : public zeltest::MissionGame {
protected:
    // Event level 1 entered from the hub on a fresh record, running.
    Zelvane& enterLevel1() {
        Zelvane& game = loadGame();
        shippedParseFileAsOwn(kParseFile);
        zeltest::StdoutCapture out;
        game.selectOnEntry = false;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        console += out.text();
        EXPECT_EQ(game.currentWorld, kWorld);
        EXPECT_TRUE(game.parseOk) << console;
        return game;
    }
    const TTMass& hand() const { return game_->crafts[0]->masses[0]; }
    bool holding() const { return worldValues().handFlying[0] == 0; }
    // Runs until the hand holds ring 1.
    void fallOntoRing1() {
        runUntil([&] { return holding(); }, 1200);
    }
    static void keyDown(int code) { Tarn::env().getKeyboard(0)->keyDown(0, code, 0); }
    static void keyUp(int code) { Tarn::env().getKeyboard(0)->keyUp(0, code, 0); }
    static void spaceDown() { Tarn::env().getKeyboard(0)->keyDown(' ', -1, 0); }
    static void spaceUp() { Tarn::env().getKeyboard(0)->keyUp(' ', -1, 0); }
    static int played(const zeltest::FakeSoundEngine& sounds, const std::string& event) {
        return static_cast<int>(std::count(sounds.events.begin(), sounds.events.end(), event));
    }
    int eventCount(int event) const {
        return game_->mileStone.getMilestones()[static_cast<std::size_t>(event)].achieved;
    }
};

// The fade-in loops the level's song; running starts with the play clock at 0, which then
// advances by the whole frame step; the hand falls from (3, 25), is caught by ring 1 as it enters
// the catch circle (radius 5 about (7, 10)) and swings on the grip rod.
TEST_F(EspooFrame, TheHandFallsOntoRing1AndSwings) {
    Zelvane& game = enterLevel1();
    zeltest::FakeSoundEngine& sounds = recordSounds();
    runUntilRunning();
    EXPECT_GE(played(sounds, "play MUSIC_PIXIE_A loop"), 1);
    EXPECT_FALSE(game.selectOnEntry);
    const double before = game.playClock.playTime;
    frame();
    EXPECT_NEAR(game.playClock.playTime - before, kFrame, 1e-9);

    fallOntoRing1();
    const WorldValues& w = worldValues();
    EXPECT_EQ(w.handHold[0], 1);
    EXPECT_TRUE(w.energyOn);
    EXPECT_TRUE(w.catchOrRelease);
    const double dx = hand().x - 7.0, dy = hand().y - 10.0;
    EXPECT_LT(dx * dx + dy * dy, 25.0);
    EXPECT_NEAR(hand().x, 3.0, 1e-9); // it fell straight down
    // The grip rod now holds the hand at the distance of the catch while it swings.
    const double rod = std::hypot(dx, dy);
    frame(100);
    EXPECT_TRUE(holding());
    EXPECT_NEAR(std::hypot(hand().x - 7.0, hand().y - 10.0), rod, 0.01);
    EXPECT_TRUE(w.energyRefTaken);
    EXPECT_GT(std::fabs(hand().x - 3.0), 0.5); // swinging
}

// Holding the right arrow lets the hand go in the frame after the bottom of the swing is passed
// moving right: the search ended the frame before within dt/512 of the instant vy changed sign,
// so the release sees vy just past 0 (at most the centripetal acceleration times dt/512).
TEST_F(EspooFrame, RightArrowReleasesAtTheBottomOfTheSwing) {
    enterLevel1();
    runUntilRunning();
    fallOntoRing1();
    const WorldValues& w = worldValues();
    keyDown(Tarn::Keyboard::kRight);
    int frames = 0;
    while (holding() && frames < 2000) {
        frame();
        ++frames;
    }
    keyUp(Tarn::Keyboard::kRight);
    ASSERT_FALSE(holding());
    EXPECT_GT(w.releaseVx[0], 0.0);
    EXPECT_NEAR(w.releaseX[0], 7.0, 0.3); // at the bottom, below the ring
    // The hand's velocity at the release (the equation step's, kept as the previous one).
    const double r = 5.0;
    const double centripetal = w.prevVx * w.prevVx / r;
    EXPECT_LE(std::fabs(w.prevVy), centripetal * kFrame / 512.0 * 1.5 + 1e-9);
    EXPECT_GT(w.prevVy, 0.0); // just past the sign change
    EXPECT_FALSE(game_->keyState.held(KeyState::Right));
    EXPECT_EQ(zeltest::countOf(console, "Root not found"), 0);
}

// The frame whose step the release search cut back goes on with the shortened step: the beam's
// dots move 6 per second of it, the tokens spin by their rate times it and the waves advance by
// it, while every other frame advances them by the whole frame step. A token far from the hand
// and a wave are added for the test; the beam phase and the token's angle start each frame at 0
// so that no wrap hides a step.
TEST_F(EspooFrame, TheSearchedFrameGoesOnWithTheShortenedStep) {
    Zelvane& game = enterLevel1();
    runUntilRunning();
    fallOntoRing1();
    WorldValues& w = worldValues();
    ASSERT_TRUE(w.tokenBadge);
    constexpr int kToken = 7;
    constexpr double kSpin = 2.5;
    w.tokenBadge->setToken(kToken, -50.0, -50.0, 0.5, kSpin);
    Badge::Token& token = w.tokenBadge->tokens[kToken];
    auto wave = std::make_unique<Wave>();
    wave->initTools(&game.view);
    {
        zeltest::StdoutCapture quiet;
        wave->setDomain(10.0, 20.0, 12.0, 24.0, 0.2);
    }
    const Wave& string = *wave;
    w.waves.push_back(std::move(wave));

    keyDown(Tarn::Keyboard::kRight);
    struct Steps {
        double beam, spin, wave;
    };
    std::vector<Steps> steps;
    int frames = 0;
    while (holding() && frames < 2000) {
        w.beamPhase = 0.0;
        token.angle = 0.0;
        const double before = string.time;
        frame();
        steps.push_back({w.beamPhase / 6.0, token.angle / kSpin, string.time - before});
        ++frames;
    }
    keyUp(Tarn::Keyboard::kRight);
    ASSERT_FALSE(holding());
    ASSERT_GE(steps.size(), 3u);
    // The release came at the start of the last frame; the frame before it was searched.
    const Steps& searched = steps[steps.size() - 2];
    EXPECT_GT(searched.beam, 0.0);
    EXPECT_LT(searched.beam, kFrame * (1.0 - 1.0 / 1024.0));
    EXPECT_NEAR(searched.spin, searched.beam, 1e-12);
    EXPECT_NEAR(searched.wave, searched.beam, 1e-12);
    // The game's frame step is a float: 0.005 to single precision.
    const double whole = static_cast<double>(0.005f);
    for (const std::size_t i : {std::size_t{0}, steps.size() - 3}) {
        EXPECT_NEAR(steps[i].beam, whole, 1e-12) << i;
        EXPECT_NEAR(steps[i].spin, whole, 1e-12) << i;
        EXPECT_NEAR(steps[i].wave, whole, 1e-12) << i;
    }
}

// A release condition that only the frame's full step makes true cannot be placed: the hand falls
// onto ring 1 moving right, and the grip rod's impulse, given in the first step after the catch
// alone, turns it to the left, so that the down arrow's condition (vx changing sign while moving
// down) holds after the full step and at none of the search's steps. The console says so, and the
// frame goes on.
TEST_F(EspooFrame, AConditionOnlyTheFullStepMeetsIsReported) {
    Zelvane& game = enterLevel1();
    runUntilRunning();
    game_->crafts[0]->masses[0].vx = 1.0;
    keyDown(Tarn::Keyboard::kDown);
    console.clear();
    fallOntoRing1();
    EXPECT_EQ(zeltest::countOf(console, "Root not found ?!?!?!?"), 0);
    frame();
    keyUp(Tarn::Keyboard::kDown);
    EXPECT_EQ(zeltest::countOf(console, "Root not found ?!?!?!?"), 1) << console;
    EXPECT_EQ(game.worldState, 2);
}

// Holding R with the target set on the net's middle lets the hand go when the guide parabola (the
// shipped file's projectile path) passes through the target: the search ends the frame before
// within dt/512 of that instant, so at the release the path misses the target by little.
TEST_F(EspooFrame, TheAimReleaseLetsGoWhenThePathMeetsTheTarget) {
    Zelvane& game = enterLevel1();
    runUntilRunning();
    fallOntoRing1();
    WorldValues& w = worldValues();
    w.targetX = 29.25;
    w.targetY = 8.25;
    game.keyState.bytes[KeyState::R] = 1;
    int frames = 0;
    while (holding() && frames < 4000) {
        frame();
        ++frames;
    }
    ASSERT_FALSE(holding());
    EXPECT_FALSE(game.keyState.held(KeyState::R)); // consumed: R must be pressed again
    EXPECT_FALSE(game.crafts[0]->checkConstraint(0));
    EXPECT_GT(w.releaseVx[0], 0.0);
    bool ok = false;
    EXPECT_NEAR(w.parabola->evaluate(w.targetX, ok), w.targetY, 0.05);
    EXPECT_TRUE(ok);
    EXPECT_EQ(zeltest::countOf(console, "Root not found"), 0);
}

// The release test answers for the craft's present state and changes nothing the equation step
// keeps: arms, latches, the aim's previous value and the hand's state stay as they were, while the
// guide parabola follows the tested state (the shipped file's projectile path through the hand,
// with the hand's slope there).
TEST_F(EspooFrame, TheReleaseTestChangesNothingButTheParabola) {
    Zelvane& game = enterLevel1();
    runUntilRunning();
    fallOntoRing1();
    frame(60);
    WorldValues& w = worldValues();
    w.armRight = true;
    w.armUp = false;
    w.padLeftLatch = true;
    w.aimPrev = 1.25;
    w.aimDiff = 1.25;
    w.aimValid = true;
    w.prevVx = hand().vx;
    w.prevVy = -hand().vy; // vy "changed sign": the right arrow's condition holds when moving right
    game.keyState.bytes[KeyState::Right] = 1;
    game.keyState.bytes[KeyState::Up] = 1;
    const auto keys = game.keyState.bytes;
    const bool armUp = w.armUp, armRight = w.armRight, latch = w.padLeftLatch;
    const double prevVx = w.prevVx, prevVy = w.prevVy;
    const int hold = w.handHold[0];
    zeltest::StdoutCapture quiet;
    const bool answer = game.wTarzanTestRelease();
    EXPECT_EQ(answer, directionCondition(Right, hand().vx, hand().vy, prevVx, prevVy));
    EXPECT_EQ(w.armUp, armUp);
    EXPECT_EQ(w.armRight, armRight);
    EXPECT_EQ(w.padLeftLatch, latch);
    EXPECT_EQ(w.aimPrev, 1.25);
    EXPECT_EQ(w.aimDiff, 1.25);
    EXPECT_TRUE(w.aimValid);
    EXPECT_EQ(w.prevVx, prevVx);
    EXPECT_EQ(w.prevVy, prevVy);
    EXPECT_EQ(w.handHold[0], hold);
    EXPECT_EQ(w.handFlying[0], 0);
    EXPECT_EQ(game.keyState.bytes, keys);
    // y = a + b x + c x^2 through the hand with slope vy / vx and curvature -g / vx^2.
    const Parabola& p = *w.parabola;
    const TTMass& m = hand();
    EXPECT_NEAR(p.a() + p.b() * m.x + p.c() * m.x * m.x, m.y, 1e-9);
    EXPECT_NEAR(p.b() + 2.0 * p.c() * m.x, m.vy / m.vx, 1e-9);
    EXPECT_NEAR(p.c(), -kGravity / (2.0 * m.vx * m.vx), 1e-9);
}

// Event level 10's slide bar from (66, 12) to (120, 12): a hand flying down across it within its
// span is held by the bar's switched slot and slides along it; Space lets it go by opening the
// slot again, and it falls.
TEST_F(EspooFrame, TheSlideBarCatchesAndReleasesTheHand) {
    Zelvane& game = loadGame();
    shippedParseFileAsOwn(kParseFile);
    {
        zeltest::StdoutCapture out;
        game.selectOnEntry = true;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        game.mileStone.setLocIScore(kLevelScore, 10);
        game.mileStone.writeLocData();
        game.selectOnEntry = false;
        game.switchWorld();
    }
    ASSERT_EQ(worldValues().tarzanLevel, 10);
    runUntilRunning();
    WorldValues& w = worldValues();
    TinkerToy& craft = *game.crafts[0];
    PilotItfBlock& block = game.pilotItf.blocks[0];
    craft.shiftMassTo(0, 80.0, 13.0);
    craft.masses[0].vx = 2.0;
    craft.masses[0].vy = -3.0;
    runUntil([&] { return holding(); }, 200);
    EXPECT_EQ(w.handHold[0], -1); // bar 0
    EXPECT_EQ(block.commandFlags[kBarByte], 1);
    EXPECT_NEAR(hand().y, 12.0, 0.5);
    frame(40);
    EXPECT_TRUE(holding());
    EXPECT_NEAR(hand().y, 12.0, 0.05);
    EXPECT_GT(hand().x, 80.0);
    spaceDown();
    frame();
    spaceUp();
    EXPECT_FALSE(holding());
    EXPECT_EQ(block.commandFlags[kBarByte], 0);
    // Free of the slot it falls under gravity 4: y = y0 + vy0 t - 2 t^2.
    const double y0 = hand().y, vy0 = hand().vy, t = 60 * kFrame;
    frame(60);
    EXPECT_NEAR(hand().y, y0 + vy0 * t - 2.0 * t * t, 1e-3);
}

// Letting go at once drops the hand to the floor: the crash counts its event, feeds the minder
// (1001 added to the tally), logs its C entry, cries, and the same level starts again without the
// menu.
TEST_F(EspooFrame, ACrashCriesAndRestartsTheLevel) {
    Zelvane& game = enterLevel1();
    runUntilRunning();
    fallOntoRing1();
    const int tally = game.mileStone.getLocIScore(kCrashTallyScore);
    spaceDown();
    frame();
    spaceUp();
    EXPECT_FALSE(holding());
    runUntil([&] { return game.worldState == 3; }, 2000);
    EXPECT_EQ(zeltest::countOf(console, "craft destroyed"), 1);
    EXPECT_EQ(eventCount(kCrashEvent), 1);
    EXPECT_EQ(game.mileStone.getLocIScore(kCrashTallyScore), tally + 1001);
    const Billboard& board = game.billboards[1];
    ASSERT_GE(board.stringCount, 1);
    const std::string cry = board.strings[static_cast<std::size_t>(board.stringCount - 1)].text;
    const std::vector<std::string> cries{"Ouch!", "Ooof!", "Yeow!", "Yikes!"};
    EXPECT_NE(std::find(cries.begin(), cries.end(), cry), cries.end()) << cry;
    EXPECT_TRUE(game.restartWorld);
    console.clear();
    runUntil([&] { return game.currentWorld == kWorld && game.worldState == 1; }, 400);
    EXPECT_EQ(zeltest::countOf(console, "Entering wTarzanInit"), 1);
    EXPECT_FALSE(worldValues().tarzanMenuActive);
    EXPECT_EQ(worldValues().tarzanLevel, 1);
    bool cEntry = false;
    for (const std::string& line : storedRecord("log.txt")) {
        cEntry = cEntry || line.find(",C,") != std::string::npos;
    }
    EXPECT_TRUE(cEntry);
}

// A closed-loop pilot lets go when the projectile path from the hand's state crosses the net: the
// net catches the hand, the score grows for 4 s, the cheer plays, and 3 s later the record counts
// the level's success once, with the token mask and the score; ESC then re-enters with the menu.
TEST_F(EspooFrame, TheNetCatchesTheHandAndTheMissionIsRecorded) {
    Zelvane& game = enterLevel1();
    zeltest::FakeSoundEngine& sounds = recordSounds();
    runUntilRunning();
    fallOntoRing1();
    const WorldValues& w = worldValues();
    const Catcher& net = *w.nets[0];
    int frames = 0;
    while (holding() && frames < 4000) {
        const TTMass& m = hand();
        if (m.vx > 0.0 && zeltest::espooPathReachesTheNet(m.x, m.y, m.vx, m.vy, net)) {
            spaceDown();
            frame();
            spaceUp();
        } else {
            frame();
        }
        ++frames;
    }
    ASSERT_FALSE(holding());
    runUntil([&] { return w.goalReached; }, 1500);
    EXPECT_GE(played(sounds, "play SOUND_ANTICIPATION"), 1);
    const double goal = w.goalTime;
    runUntil([&] { return w.missionFinished; }, 1000);
    EXPECT_NEAR(game.playClock.playTime - goal, 4.0, 2 * kFrame);
    EXPECT_GT(w.tarzanScore, 0.0);
    EXPECT_TRUE(w.tarzanNewBest);
    EXPECT_GE(played(sounds, "play SOUND_CHEER"), 1);
    EXPECT_EQ(w.scoreText, [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", w.tarzanScore);
        return std::string(text);
    }());
    EXPECT_EQ(w.levelHint.rfind("To choose a new Espoo challenge, press ESC", 0), 0u);
    runUntil([&] { return w.missionLogged; }, 1000);
    EXPECT_EQ(eventCount(successEvent(1)), 1);
    EXPECT_EQ(game.mileStone.getLocIScore(tokenMaskScore(1)), w.tokenMask);
    EXPECT_DOUBLE_EQ(game.mileStone.getLocDScore(1), w.tarzanScore);
    frame(400);
    EXPECT_EQ(eventCount(successEvent(1)), 1); // once
    EXPECT_EQ(game.worldState, 2);             // the world keeps running

    console.clear();
    keyDown(Tarn::Keyboard::kEscape);
    frame(2);
    keyUp(Tarn::Keyboard::kEscape);
    runUntil([&] { return worldValues().tarzanMenuActive; }, 600);
    EXPECT_EQ(game.currentWorld, kWorld);
    bool mEntry = false;
    for (const std::string& line : storedRecord("log.txt")) {
        mEntry = mEntry || line.find(",M,3,") != std::string::npos;
    }
    EXPECT_TRUE(mEntry);
}

} // namespace
