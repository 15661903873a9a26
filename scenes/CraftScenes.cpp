/*
 * Sets up small mechanical crafts of point masses, rods and slots by writing a craft's arrays
 * directly. A scene makes and places its masses first, because rods, slots and grips are then set
 * from those masses by index. Constraints follow, with rods numbered before the slots that pin a
 * mass. Every scene ends in oneBody, which needs the final mass count and values. Grips, ground
 * and switch bytes go into the boundary and pilot block that the craft points to.
 */
#include "scenes/CraftScenes.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace scenes {

namespace {

// Slot directions of a pivot: one holds the mass on a line along x, the other along y.
constexpr double alongX = 0.0;
constexpr double alongY = std::numbers::pi / 2.0;

// The grip around a grip-held mass.
constexpr double gripRadius = 0.5;

// The anchor of the pad scenes, well clear of the ground.
constexpr double anchorX = -20.0;
constexpr double anchorY = 50.0;

// The index must lie below the count given to makeMasses; nothing checks it here.
TTMass& mass(TinkerToy& craft, int i) {
    return craft.masses[static_cast<std::size_t>(i)];
}

TTConstraint& constraint(TinkerToy& craft, int i) {
    return craft.constraints[static_cast<std::size_t>(i)];
}

void place(TinkerToy& craft, int i, double x, double y, double vx, double vy, double m) {
    TTMass& made = mass(craft, i);
    made.x = x;
    made.y = y;
    made.vx = vx;
    made.vy = vy;
    made.setMass(m);
    made.setRadius(massRadius);
}

// Only the two masses are passed, no length, so every scene places both ends before calling this.
void rod(TinkerToy& craft, int c, int a, int b) {
    constraint(craft, c).setTypeConstLength(&mass(craft, a), &mass(craft, b));
}

// Constraints c and c + 1 hold mass i where it is: fixed slots.
void pinFixed(TinkerToy& craft, int c, int i) {
    // The two slots lie at right angles, so together they leave the mass no free direction. The -1
    // stands where pinOnGrip passes a switch index.
    constraint(craft, c).setTypeFixedSlot(&mass(craft, i), alongX, -1);
    constraint(craft, c + 1).setTypeFixedSlot(&mass(craft, i), alongY, -1);
}

// Constraints c and c + 1 hold mass i where it is through a grip, closed by their switch bytes.
void pinOnGrip(TinkerToy& craft, int c, int i) {
    // The grip is centred on the mass's present position, so the mass must be placed first.
    const TTMass& m = mass(craft, i);
    craft.boundary->grips.emplace_back();
    craft.boundary->grips.back().initCircle(m.x, m.y, gripRadius);
    // The grip is appended to those already there, and the separate count must follow the vector's
    // size.
    craft.boundary->nGrips = static_cast<int>(craft.boundary->grips.size());
    constraint(craft, c).setTypeFixedSlot(&mass(craft, i), alongX, pivotSwitchAlongX);
    constraint(craft, c + 1).setTypeFixedSlot(&mass(craft, i), alongY, pivotSwitchAlongY);
    craft.pilot->commandFlags[pivotSwitchAlongX] = 1;
    craft.pilot->commandFlags[pivotSwitchAlongY] = 1;
}

void oneBody(TinkerToy& craft) {
    craft.nBodies = 1;
    craft.bodyFirst[0] = 0;
    // The last index is inclusive: three masses give the range 0 to 2.
    craft.bodyLast[0] = craft.nMasses - 1;
    craft.computeBodyCG(0);
    craft.bodyMassInitial[0] = craft.bodyMass[0];
}

} // namespace

// The pilot block points at this object's own flags, so a copied World would still refer to the
// original's.
World::World() {
    pilot.thrustArrowsFlag = &thrustArrows;
    pilot.vectorsFlag = &vectors;
}

std::unique_ptr<TinkerToy> World::craft(double gravity) {
    auto made = std::make_unique<TinkerToy>(&view, &pilot, &boundary, nullptr, &random);
    made->gravity = gravity;
    return made;
}

void freeMass(TinkerToy& craft, double x, double y, double vx, double vy) {
    craft.makeMasses(1);
    place(craft, 0, x, y, vx, vy, 1.0);
    oneBody(craft);
}

void spinningRod(TinkerToy& craft, double m0, double m1, double length, double omega) {
    // Each arm is proportional to the other mass, which puts the centre of mass at the origin and
    // makes the total momentum zero. With m0 = 1, m1 = 3, length = 4 and omega = 2, the arms are 3
    // and 1, the speeds -6 and 2, and the momentum 1 * -6 + 3 * 2 = 0.
    const double r0 = length * m1 / (m0 + m1);
    const double r1 = length * m0 / (m0 + m1);
    craft.makeMasses(2);
    place(craft, 0, -r0, 0.0, 0.0, -omega * r0, m0);
    place(craft, 1, r1, 0.0, 0.0, omega * r1, m1);
    craft.makeConstraints(1, 0);
    rod(craft, 0, 0, 1);
    oneBody(craft);
}

void rodPendulum(TinkerToy& craft, double length, double bobMass) {
    craft.makeMasses(2);
    place(craft, 0, 0.0, 0.0, 0.0, 0.0, 1.0);
    place(craft, 1, length, 0.0, 0.0, 0.0, bobMass);
    craft.makeConstraints(3, 0);
    rod(craft, 0, 0, 1);
    pinOnGrip(craft, 1, 0);
    oneBody(craft);
}

void doublePendulum(TinkerToy& craft, double length1, double mass1, double theta1, double length2,
                    double mass2, double theta2) {
    const double x1 = length1 * std::sin(theta1);
    const double y1 = -length1 * std::cos(theta1);
    craft.makeMasses(3);
    place(craft, 0, 0.0, 0.0, 0.0, 0.0, 1.0);
    place(craft, 1, x1, y1, 0.0, 0.0, mass1);
    // theta2 is measured from straight down, not from the first rod, so equal angles give a
    // straight line.
    place(craft, 2, x1 + length2 * std::sin(theta2), y1 - length2 * std::cos(theta2), 0.0, 0.0,
          mass2);
    craft.makeConstraints(4, 0);
    rod(craft, 0, 0, 1);
    rod(craft, 1, 1, 2);
    pinOnGrip(craft, 2, 0);
    oneBody(craft);
}

void chain(TinkerToy& craft, int n, double link, double angle) {
    craft.makeMasses(n);
    for (int i = 0; i < n; ++i) {
        place(craft, i, i * link * std::sin(angle), -i * link * std::cos(angle), 0.0, 0.0, 1.0);
    }
    // For n = 3, rods take constraints 0 and 1 and the pins 2 and 3, four in all.
    craft.makeConstraints(n + 1, 0);
    for (int i = 0; i + 1 < n; ++i) {
        rod(craft, i, i, i + 1);
    }
    pinFixed(craft, n - 1, 0);
    oneBody(craft);
}

namespace {

void padOnGround(TinkerToy& craft, int groundFlags, double k, double c, double m, double y,
                 double vx) {
    setGround(*craft.boundary, groundFlags, 0.0);
    craft.makeMasses(2);
    place(craft, 0, anchorX, anchorY, 0.0, 0.0, 1.0);
    place(craft, 1, 0.0, y, vx, 0.0, m);
    mass(craft, 1).setTypeSpringPad(k, c);
    craft.makeConstraints(2, 0);
    pinFixed(craft, 0, 0);
    oneBody(craft);
}

} // namespace

void padDrop(TinkerToy& craft, int groundFlags, double k, double c, double m, double height) {
    padOnGround(craft, groundFlags, k, c, m, massRadius + height, 0.0);
}

void padSlide(TinkerToy& craft, int groundFlags, double k, double c, double m, double speed) {
    // Under gravity -10, a pad with m = 2 and k = 1000 weighs 20 and sinks 0.02, so its centre
    // starts at 0.08. Zero or upward gravity gives no sinking; k must not be zero.
    const double weight = craft.gravity < 0.0 ? -craft.gravity * m : 0.0;
    padOnGround(craft, groundFlags, k, c, m, massRadius - weight / k, speed);
}

void slotGrab(TinkerToy& craft, double m0, double m1, double length, double rodAngle, Vec2 v0,
              Vec2 v1) {
    craft.makeMasses(2);
    place(craft, 0, -length * std::cos(rodAngle), -length * std::sin(rodAngle), v0.x, v0.y, m0);
    place(craft, 1, 0.0, 0.0, v1.x, v1.y, m1);
    craft.makeConstraints(2, 0);
    rod(craft, 0, 0, 1);
    // Unlike pinOnGrip, this leaves the switch byte alone, so the caller decides when to set it.
    constraint(craft, 1).setTypeFixedSlot(&mass(craft, 1), alongX, grabSwitch);
    craft.boundary->grips.emplace_back();
    craft.boundary->grips.back().initCircle(0.0, 0.0, gripRadius);
    craft.boundary->nGrips = static_cast<int>(craft.boundary->grips.size());
    oneBody(craft);
}

void setGround(BoundaryDef& boundary, int surfaceFlags, double top) {
    // The corners run anticlockwise from the bottom left around a slab 10 deep. Only the top edge,
    // from vertex 2 to vertex 3, and its two ends carry the surface flags.
    const double xs[] = {-1000.0, 1000.0, 1000.0, -1000.0};
    const double ys[] = {top - 10.0, top - 10.0, top, top};
    const int vertexFlags[] = {0, 0, surfaceFlags, surfaceFlags};
    const int segmentFlags[] = {0, 0, surfaceFlags, 0};
    const bool lines[] = {false, false, false, false};
    std::vector<BdyChainClosed> chains(1);
    chains[0].setVertices(4, xs, ys, vertexFlags, segmentFlags, lines);
    chains[0].active = true;
    // The former chains end up in the local vector and are destroyed on return, so pointers to
    // them must not be kept.
    boundary.chains.swap(chains);
    boundary.nChains = 1;
}

} // namespace scenes
