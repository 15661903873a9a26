#pragma once

// Swingline's levels Stride (3) and Glide (4): the rules of the belt course as functions over
// plain values, so that they run without the game. The craft swings along the course above the
// three belts; drops fall from the sky over three stretches and break the masses they hit unless
// the halo shield is up; Stride ends past x 450, Glide adds the hanging target, the reversal of
// the belts and the way back past x -28. worlds/wSwing2Stride.cpp ties the rules to the game in
// Zelvane::wSwing2UpdateStrideGlide.

#include "worlds/wSwing2.h"

#include <array>
#include <optional>
#include <vector>

class Random;

struct PlayClock;

namespace swing2::stride {

// ---- Powder gusts ----

// The gust's volume for a powder event at x with mass 0 at mass0X: 0.4 x (1 - d / 20) within
// 20 m, none beyond.
std::optional<double> gustVolume(double eventX, double mass0X);

// ---- The view ----

// The zoom of the hanging view: 6.84 below y 20, else 9.14 - (130 - y) x 2.3 / 110.
double hangZoom(double cgY);
constexpr double kCourseZoom = 6.84;
constexpr double kCourseViewY = 20.0;

// The view's x along the course. While the grab is held it stays; on the frames right after a
// release (the grab clear, held at the previous tick) the release is stamped; otherwise it
// glides from the x of the release to the centre of mass over half a second.
struct Follow {
    double x = 0.0;
    double fromX = 0.0;
    double releaseTime = -1.0;
};
void followStep(Follow& follow, bool grabHeld, bool grabHeldBefore, double runTime, double cgX);

// ---- The course ----

// The hanging target of Glide: touched below the squared distance 1.4, re-armed beyond 5.
constexpr Point kTarget{416.46, 25.65};
constexpr double kTouchDistance2 = 1.4;
constexpr double kRearmDistance2 = 5.0;
constexpr int kTargetTouches = 5;
// The reversal's ramp of belt 3.
constexpr double kRampLength = 5.2;
// The x of the stage changes.
constexpr double kBelt3ReachX = 272.5;     // belt 2's end - 15
constexpr double kLastStretchX = 400.4;    // belt 3's end - 15
constexpr double kStrideGoalX = 450.0;     // Stride's end
constexpr double kBackOverBelt2X = 316.9;  // belt 3's start + 15
constexpr double kBackOverBelt1X = 169.48; // belt 2's start + 15
constexpr double kBackLastX = 42.5;        // belt 1's start + 15
constexpr double kKeepGoingX = 32.5;       // belt 1's start + 5
constexpr double kGlideGoalX = -28.0;      // Glide's end

// The course's state, stages 3 and on (the hanging start's stages 1 and 2 are the shared run
// rules').
struct Course {
    int stage = 3;
    int targetCount = kTargetTouches;
    bool targetArmed = false;
    double reversalStart = 0.0;
    std::array<Belt, 3> belts{};
};
struct CourseFacts {
    int level = Stride;
    double runTime = 0.0;
    double cgX = 0.0;
    bool allIntact = true;
    Point mass2;
};
// What one frame of the course asks of the game; at most one stage change per frame.
struct CourseStep {
    int event = 0;              // research-log E entry 1 to 6 (0 none)
    bool targetLines = false;   // billboard 7: "Hit the", "hanging target.", "Countdown: %i"
    bool beep = false;          // "ElectricBeep" at 1.0
    bool reversing = false;     // "Reversing...", music 0, "DownAndUp"
    bool belt3Ramp = false;     // belt 3 changed: its rotators and billboard 5
    bool reversed = false;      // belts 1 and 2 reversed: rotators, belt texts, music 0.25
    bool keepGoing = false;     // "tm.localState = 25", billboard 8 "Keep Going!"
    bool goal = false;          // the goal (Glide also prints "Winner")
    bool destroy = false;       // the craft reached the end with a mass lost
    bool recordSuccess = false; // stages 300 and 400
};
CourseStep courseStep(Course& course, const CourseFacts& facts);

// The goal's billboard and its place: Stride's 7, Glide's 8.
struct GoalBoard {
    int billboard;
    double x, y, scale;
};
GoalBoard goalBoard(int level);

// The six belt texts for the belts' current speeds.
std::vector<BeltText> currentBeltTexts(const std::array<Belt, 3>& belts);
// The rotators of one belt (0, 1 or 2) at the belts' current speeds.
std::vector<RotatorRate> beltRotators(const std::array<Belt, 3>& belts, int belt);
// Switches on every rotator of one belt at the rate of its current speed (beltRotators).
void showBeltRotators(PlayClock& clock, const std::array<Belt, 3>& belts, int belt);

// ---- Drops ----

// The random draws the drops take, in the order they take them; the game's generator gives
// them in play (RandomDraws), a script in the tests.
struct DrawSource {
    virtual ~DrawSource() = default;
    virtual float uniform() = 0;
    virtual int intRange(int a, int b) = 0;
    virtual float floatRange(float a, float b) = 0;
};
struct RandomDraws final : DrawSource {
    explicit RandomDraws(Random& r) : random(r) {}
    float uniform() override;
    int intRange(int a, int b) override;
    float floatRange(float a, float b) override;
    Random& random;
};

constexpr double kDropStartY = 55.0;
constexpr double kDropGoneY = 1.0;
constexpr double kDropFallSpeed = 15.0;
constexpr double kDropWindow = 147.2;
constexpr double kLookAhead = 11.0 / 3.0;
constexpr double kDropInterval = 0.12;
constexpr double kFastDropInterval = 0.06;
constexpr double kHitBandLow = 12.0;
constexpr double kHitBandHigh = 40.0;
constexpr double kHitReachX = 10.0;
constexpr double kHitDistance2 = 1.4;

using Drops = std::array<Drop, kDrops>;
// The record the next drop uses and the run time of the next drop.
struct DropSchedule {
    int nextSlot = 0;
    double nextTime = -1.0;
};
struct SpawnFacts {
    double runTime = 0.0;
    double cgX = 0.0;
    double cgVx = 0.0;
    int stage = 3;
};
// The stretch (0, 1, 2) an x lies in, or -1.
int stretchOf(double x);
// The powder kind of an image slot: 2 for 31 and 32, 3 for 34 and 36, else 0.
int powderKind(int slot);
// Once the run time has passed the next drop's time: draws an x in the window ahead of the
// craft; in a stretch a drop is made (in the middle stretch during stages 3 and 4 a third are
// cancelled) and the next time set. Answers the record of the new drop, or -1.
int spawnDrop(Drops& drops, DropSchedule& schedule, const SpawnFacts& facts, DrawSource& draws);
// Every active drop falls and turns by dt; below y 1 it is gone.
void moveDrops(Drops& drops, double dt);
// The shield: every active drop inside the circle disappears; answers their positions, in
// record order (each starts a powder set).
struct Circle {
    double x = 0.0, y = 0.0, r = 0.0;
};
std::vector<Point> shieldDrops(Drops& drops, const Circle& halo);
// The drops with the shield down: a drop between y 12 and 40 within 10 m of the centre of mass's
// x hits every active mass of 0 to 4 within the squared distance 1.4 and disappears. Answers the
// masses hit, in order; a hit on mass 0 makes every mass inactive (the craft is destroyed), a
// hit on another one that mass.
std::vector<int> hitDrops(Drops& drops, double cgX, const std::array<Point, 5>& masses,
                          std::array<bool, 5>& active);

} // namespace swing2::stride
