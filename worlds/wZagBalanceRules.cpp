// World 20, the cart-balance world: the cart with its pole built in code, the pole's tilt and
// tilt rate, the blade at its tip, and the target's and the flowers' schedules.
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"
#include "worlds/missionCraft.h"
#include "worlds/missionFrame.h"
#include "worlds/wZagBalance.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace balance {

namespace {

// The masses before the body is shifted. The driver stands a centimetre right of the pivot, so
// the pole leans right from the start.
constexpr mission::MassRow kMasses[] = {
    {"IMAGE_POKEY", true, 8.2, 0.01, 6.0, 0.9, 1.8}, // driver
    {"IMAGE_WRB", false, 2.0, -3.0, 0.0, 0.7, 1.4},  // left wheel
    {"IMAGE_WRB", false, 2.0, 3.0, 0.0, 0.7, 1.4},   // right wheel
    {"IMAGE_WRB", false, 1.0, -2.0, -2.0, 0.5, 1.0}, // left hitch
    {"IMAGE_WRB", false, 1.0, 2.0, -2.0, 0.5, 1.0},  // right hitch
    {"IMAGE_WRB", false, 1.0, 0.0, 2.0, 0.5, 1.0},   // pivot
};
// Taken from the table's size, so that the body's last mass index in buildCraft follows when a row
// is added.
constexpr int kMassCount = static_cast<int>(std::size(kMasses));

// Pairs of mass indices, as in kMasses: pivot to each wheel, each wheel to the opposite hitch,
// each wheel to its own hitch, and hitch to hitch. The order of the mass rows must therefore not
// change.
constexpr carts::Rod kRods[] = {{5, 1}, {5, 2}, {1, 4}, {2, 3}, {1, 3}, {2, 4}, {3, 4}};

constexpr double kSpringStiffness = 40.0;
constexpr double kSpringDamping = 0.0;

// Moves alternate with rests, which are two neighbouring points with the same x: the target goes
// to 8 by 4 s and waits there until 7 s. The times must rise, as advanceTarget searches forward.
// The last point equals the first, so the target does not jump when a lap restarts.
constexpr std::array<TargetPoint, kLastTargetPoint + 1> kTargets = {{
    {0.0, 0.0},    {4.0, 8.0},    {7.0, 8.0},    {14.0, -10.0}, {16.5, -10.0}, {20.5, -21.0},
    {23.0, -21.0}, {26.0, -12.0}, {28.5, -12.0}, {32.5, 2.0},   {35.0, 2.0},   {38.5, -8.0},
    {41.0, -8.0},  {46.0, 10.0},  {48.5, 10.0},  {51.0, 5.0},   {53.5, 5.0},   {58.0, 20.0},
    {60.5, 20.0},  {66.0, 0.0},   {68.5, 0.0},
}};

// Each x is a resting place of the target. The first flower, falling steadily at 5.1 m/s, needs
// 34.6 / 5.1 = 6.8 s from 38 m to the upright blade at 3.4 m, and the target rests at 8 from 4 to
// 7 s.
constexpr std::array<ScheduledFlower, kFlowersPerLap> kFlowers = {{
    {0.0, 8.0, 5.1},
    {8.5, -10.0, 4.08},
    {19.5, -21.0, 10.2},
    {24.0, -12.0, 7.65},
    {30.0, 2.0, 6.8},
    {37.0, -8.0, 8.743},
    {42.0, 10.0, 5.1},
    {51.0, 5.0, 15.3},
    {54.0, 20.0, 5.1},
    {63.0, 0.0, 6.12},
}};

} // namespace

void buildCraft(TinkerToy& craft) {
    mission::defineMasses(craft, kMasses);
    const int first[] = {0};
    const int last[] = {kMassCount - 1};
    craft.defineBodies(1, first, last);
    // Moves the whole body by (29.99, -4), so that the driver goes from (0.01, 6) to (30, 2) and
    // the pivot from (0, 2) to (29.99, -2).
    craft.shiftBodyPointTo(0, kDriver, kTrackX, 2.0);
    craft.finishDefinition();

    // Slots 0 to 8 are the cart's, seven rods and two wheels; the pole takes slot 9, which makes
    // ten.
    craft.setNumberOfConstraints(kPole + 1, 0);
    carts::defineCart(craft, 0, kRods, 0);
    craft.setConstraintConstLength(kPole, kPivot, kDriver);
    craft.setConstraintImage(kPole, "IMAGE_RODB", 64, 28);
    craft.setGravity(-kGravity);
    carts::trackHitches(craft, kSpringStiffness, kSpringDamping);
}

// With x first, the angle is measured from the vertical. At the start the driver is 0.01 m right
// of the pivot and 4 m above it, which gives atan2(-0.01, 4), about -0.0025 rad. A pole fallen
// below the pivot still gets its proper angle, beyond a quarter turn.
double tilt(const MassMotion& pivot, const MassMotion& driver) {
    return std::atan2(pivot.x - driver.x, driver.y - pivot.y);
}

double poleLength(const MassMotion& pivot, const MassMotion& driver) {
    return std::hypot(driver.x - pivot.x, driver.y - pivot.y);
}

// The time derivative of the angle in tilt(). An upright 4 m pole whose driver moves left at 1 m/s
// past a resting pivot has dvx = 1 and dy = 4, so the rate is 4 / 16 = 0.25 rad/s.
double tiltRate(const MassMotion& pivot, const MassMotion& driver) {
    const double dx = pivot.x - driver.x;
    const double dvx = pivot.vx - driver.vx;
    const double dy = driver.y - pivot.y;
    const double dvy = driver.vy - pivot.vy;
    const double lengthSquared = dx * dx + dy * dy;
    return lengthSquared > 0.0 ? (dvx * dy - dvy * dx) / lengthSquared : 0.0;
}

bool bladeOut(bool usable, double tilt) {
    return usable && std::fabs(tilt) < kBladeTilt;
}

// Extends the line from pivot to driver. On a 4 m pole the factor is 1.4 / 4 = 0.35, so an upright
// pole with the driver at (30, 2) has its blade at (30, 3.4). With no length there is no direction
// and the blade stays at the driver.
void bladePlace(const MassMotion& pivot, const MassMotion& driver, double& x, double& y) {
    const double length = poleLength(pivot, driver);
    const double along = length > 0.0 ? kBladeBeyond / length : 0.0;
    x = driver.x + (driver.x - pivot.x) * along;
    y = driver.y + (driver.y - pivot.y) * along;
}

bool onTarget(double target, double pivotOffset) {
    return std::fabs(target - pivotOffset) < kOnTarget;
}

const std::array<TargetPoint, kLastTargetPoint + 1>& targetSchedule() {
    return kTargets;
}

const std::array<ScheduledFlower, kFlowersPerLap>& flowerSchedule() {
    return kFlowers;
}

// At 10.5 s the index has moved on to 3; halfway from (7 s, 8) to (14 s, -10) the target is -1.
// The index never goes back, so the caller must set it to 1 when the lap time restarts.
double advanceTarget(int& index, double lapTime) {
    if (index < 1) {
        index = 1;
    }
    while (index < kLastTargetPoint && lapTime > kTargets[static_cast<std::size_t>(index)].time) {
        ++index;
    }
    const TargetPoint& to = kTargets[static_cast<std::size_t>(index)];
    if (index >= kLastTargetPoint && lapTime >= to.time) {
        return to.x;
    }
    const TargetPoint& from = kTargets[static_cast<std::size_t>(index - 1)];
    const double span = to.time - from.time;
    const double f = span > 0.0 ? (lapTime - from.time) / span : 1.0;
    return from.x + (to.x - from.x) * std::clamp(f, 0.0, 1.0);
}

// The index must lie within the schedule; the running step tests it beforehand. The draws are made
// in a fixed order (spin, direction, slot), and changing it would change the flowers that a given
// random sequence yields.
carts::Flower dropFlower(Random& random, int index) {
    const ScheduledFlower& s = kFlowers[static_cast<std::size_t>(index)];
    carts::Flower flower;
    flower.x = s.x + kTrackX;
    flower.y = kFlowerStartY;
    flower.fallSpeed = s.fallSpeed;
    const double spin = random.floatRange(static_cast<float>(carts::kMinFlowerSpin),
                                          static_cast<float>(carts::kMaxFlowerSpin));
    flower.spin = random.uniform() < 0.5f ? -spin : spin;
    flower.angle = 0.0;
    flower.slot = random.intRange(carts::kFirstFlowerSlot, carts::kLastFlowerSlot);
    return flower;
}

} // namespace balance
