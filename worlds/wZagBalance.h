#pragma once

// The cart-balance world (world 20, "ZagBalance"): the cart world (worlds/wCarts.h) with the
// driver raised on a 4 m pole above the cart's pivot, under the Earth's gravity. The pilot module
// keeps the inverted pendulum upright while the cart follows a target that moves along the track
// on a fixed schedule; the blade sits at the pole's tip, out only while the pole stands nearly
// upright, and the flowers fall on their own schedule at the target's coming positions. Level 1
// repeats the 72 s lap; level 2 asks for ten pops. The room, the images, the anchors, the strip
// chart, the pop and the milestones' shape are the cart world's.
//
// The game object keeps one BalanceMission record for the entry. The schedules, the target's
// interpolation, the pole's tilt and tilt rate and the craft's construction are free functions
// here that tests call without the game object.

#include "physics/TTMass.h"
#include "worlds/wCarts.h"

#include <array>

class TinkerToy;

namespace balance {

constexpr int kWorld = 20;
constexpr const char* kGroup = "Carts";
constexpr const char* kMilestoneFile = "zagBalance.zvp";
constexpr const char* kPassCodeFile = "passcodes/passZagBalance.txt";

// ---- The cart and its pole ----

constexpr double kGravity = 9.81;
constexpr double kTotalMass = 15.2;
constexpr int kDriver = 0; // at the pole's tip
constexpr int kLeftWheel = 1;
constexpr int kRightWheel = 2;
constexpr int kLeftHitch = 3;
constexpr int kRightHitch = 4;
constexpr int kPivot = 5;
constexpr int kPole = 9;         // the rod from the pivot to the driver
constexpr double kTrackX = 30.0; // the sensors' and the schedules' x offset

// Builds the cart with its pole on a fresh craft: six masses in one body with the driver at
// (30, 2) and the pivot 4 m below it, seven rods of the cart, its wheels on fixed slots and the
// pole, gravity -9.81, the cart world's two anchors following command real 4, and two springs of
// 40 N/m from them to the hitches.
void buildCraft(TinkerToy& craft);

// ---- The pole ----

// The tilt from upright (rad), positive while the driver leans left of the pivot.
double tilt(const MassMotion& pivot, const MassMotion& driver);
// The tilt's rate (rad/s): (dvx dy - dvy dx) / L^2 with dx, dvx the pivot minus the driver and
// dy, dvy the driver minus the pivot; 0 for a pole of no length.
double tiltRate(const MassMotion& pivot, const MassMotion& driver);
double poleLength(const MassMotion& pivot, const MassMotion& driver);

// ---- The blade ----

constexpr double kBladeTilt = 0.35;  // rad: the blade is out below this tilt
constexpr double kBladeBeyond = 1.4; // m beyond the driver along the pole
constexpr double kOnTarget = 1.0;    // m: the score runs while the pivot is this near the target
// Whether the blade is out: usable and the pole's tilt below 0.35 rad either way.
bool bladeOut(bool usable, double tilt);
// Where the blade is: 1.4 m beyond the driver along the pole.
void bladePlace(const MassMotion& pivot, const MassMotion& driver, double& x, double& y);
// Whether the pivot (its x - 30) is within 1 m of the target.
bool onTarget(double target, double pivotOffset);

// ---- The schedules ----

constexpr double kLapLength = 72.0; // s, level 1's lap
constexpr int kGoal = 10;
constexpr double kFlowerStartY = 38.0;
constexpr double kGroundY = -5.0;
constexpr int kLastTargetPoint = 20;
constexpr int kFlowersPerLap = 10;

struct TargetPoint {
    double time; // s of the lap
    double x;    // m, relative to 30
};
const std::array<TargetPoint, kLastTargetPoint + 1>& targetSchedule();

struct ScheduledFlower {
    double time;      // s of the lap when it drops
    double x;         // m, relative to 30
    double fallSpeed; // m/s
};
const std::array<ScheduledFlower, kFlowersPerLap>& flowerSchedule();

// The target at the lap time: the index (1 at the lap's start) advances by one each time the lap
// time passes its point's time, up to 20; the target is the straight line between the previous
// point and the index's; from index 20 on it stays at the last point.
double advanceTarget(int& index, double lapTime);

// The scheduled flower `index` as it drops: x = its offset + 30, 38 m high, its fall speed, with
// a random spin (2 to 6 rad/s either way) and image slot (18 to 23).
carts::Flower dropFlower(Random& random, int index);

// The world's billboard, pop and completed mission: the cart world's with "Yowee!".
constexpr carts::PopRules kPop{kPassCodeFile, "Yowee!", carts::kZagBoard, 0.1, true};

} // namespace balance

// The world's state for one entry, reset at every Init: the cart world's run variables, the lap,
// the target and the pole.
struct BalanceMission {
    CartMission cart;
    double lapStart = 0.0;
    int targetIndex = 1;
    int flowerIndex = 0;
    double target = 0.0;
    double tilt = 0.0;
    double poleLength = 0.0;
};
