#pragma once

// Skeet, world 2: a shooting range flown by the pilot module alone. A gun turns on a pivot at the
// origin; targets are launched one at a time across the range and the module aims (command
// real 0) and fires (command byte 0) at most two pellets a target. Four hits of a run of four
// targets win. The module's mode (command integer 0, read when the run begins) decides what it is
// told of the targets. The launch table, the target and pellet paths, the hit and loss tests and
// the capture noise are free functions here, so the rules can be checked without the game.

#include <array>
#include <memory>

class Explosion;
class Random;

namespace skeet {

constexpr int kWorld = 2;
constexpr const char* kGroup = "Skeet";
constexpr const char* kBoundaryPath = "res/skeet/boundarySkeet.bnd";
constexpr const char* kCraftPath = "res/skeet/craftSkeet.ttm";
constexpr const char* kPassCodeFile = "passcodes/skeet.txt";
constexpr const char* kPassCodeText = "Skeet Success";

constexpr double kLaunchInterval = 2.0;
constexpr double kTargetRadius = 0.5;
constexpr double kPelletRadius = 0.2;
constexpr double kPelletGravity = -9.81;
constexpr double kPelletSpeed = 35.0;
constexpr double kStartAim = 1.570796325;
constexpr double kAimLow = 0.1745;
constexpr double kAimHigh = 2.9671;
constexpr int kTargetsPerRun = 4;
constexpr int kPelletsPerTarget = 2;
constexpr int kPelletEntries = 4;
constexpr int kExplosions = 8;
constexpr double kCaptureGap = 0.1; // seconds of run time between captures
// The range: a pellet beyond these leaves flight, a target beyond them is lost.
constexpr double kPelletRangeX = 80.0;
constexpr double kTargetRangeX = 75.0;
constexpr double kStandingTopY = 53.0; // a standing target is placed no higher

// Launch states.
constexpr int kWaiting = 0;
constexpr int kInFlight = 1;
constexpr int kWon = 5;

// Modes: a standing target, the exact launch values, clean captures, noisy captures, challenge.
constexpr int kStanding = -1;
constexpr int kAiming = 0;
constexpr int kClean = 1;
constexpr int kNoisy = 2;
constexpr int kChallenge = 3;

// The mode as the world keeps it for a run: any value outside -1..3 is 0.
int clampMode(int read);

// The barrel angle limited to 10..170 degrees.
double clampAim(double angle);

// A target's launch: start point, speed and direction (kept as its cosine and sine), vertical
// acceleration, and the pellet speed it sets.
struct Launch {
    double a = 0.0;
    double v = 0.0;
    double cosTheta = 1.0;
    double sinTheta = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double pelletSpeed = kPelletSpeed;
};

// The launch of target 1 to 4 with the draws of its row, in the order of the row's columns (a,
// v, theta, y0; each random part rounded to a 32-bit float before its constant is added), or in
// the standing mode its position from a distance and an elevation (then y0 at most 53 and the
// pellet speed as given). A target number outside 1..4 draws nothing and gives the default.
Launch launchValues(int target, int mode, Random& random, double pelletSpeed = kPelletSpeed);

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// Where the target is t seconds after its launch: standing still in the standing mode, else
// (v cos theta t + x0, (a/2 t + v sin theta) t + y0).
Point targetAt(const Launch& launch, int mode, double t);

// One entry of the pellet table.
struct Pellet {
    bool inFlight = false;
    double cosAim = 0.0;
    double sinAim = 0.0;
    double fireTime = 0.0; // seconds since the launch
    double x = 0.0;
    double y = 0.0;
};

// Where a pellet is tau seconds after it was fired from the pivot.
Point pelletAt(const Pellet& pellet, double speed, double gravity, double tau);

// A pellet closer to the target than the two radii together.
bool hits(const Point& pellet, const Point& target);
// A pellet that has left the range (beyond |x| 80 or below the ground).
bool pelletLeaves(const Point& pellet);
// A target that is lost: out of the range (beyond |x| 75 or below the ground), or in the standing
// mode once both pellets are fired, the second no longer in flight, and no hit.
bool targetLost(const Point& target, int mode, const std::array<Pellet, kPelletEntries>& pellets,
                int pelletCount, bool hit);

// A captured coordinate with noise: value + 0.05 g - 0.05, g a fresh standard Gaussian deviate,
// in 32-bit arithmetic.
float withNoise(float value, Random& random);

// The world's state, set by the reset at every entry (the world's own values, beside the frame's
// fields in the game object).
struct State {
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    double launchInterval = kLaunchInterval;
    double targetRadius = kTargetRadius;
    double pelletRadius = kPelletRadius;
    double pelletGravity = kPelletGravity;
    double pelletSpeed = kPelletSpeed;
    double aim = kStartAim;
    int targetNumber = 1;
    int targetsPerRun = kTargetsPerRun;
    int pelletsPerTarget = kPelletsPerTarget;
    int hits = 0;
    int captures = 0;
    int launchState = kWaiting;
    bool triggerArmed = true;
    bool captureArmed = false;
    std::array<Pellet, kPelletEntries> pellets{};
    int pelletCount = 0;

    int mode = kAiming;
    Launch launch;
    Point target;
    double spinRate = 0.0;
    double spinAngle = 0.0;
    int targetSlot = 10;
    double launchStamp = 0.0;
    double sinceLaunch = 0.0;
    bool hit = false;
    double lastCapture = 0.0;
    bool lights = false;
    bool runEnded = false;

    std::array<std::unique_ptr<Explosion>, kExplosions> explosions;
};

// The state of the world's current entry.
State& state();

} // namespace skeet
