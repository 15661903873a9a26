/*
 * Turns tables of rows into a TinkerToy craft. defineMasses creates the masses from the caller's
 * rows, and buildLander calls it first, then adds thrusters, foot pads, the body, rods and gyros
 * before placing the craft and setting gravity. The constant tables refer to masses by their
 * position in the caller's rows, so a lander needs at least masses 0 to 5 in the expected order.
 */
#include "worlds/missionCraft.h"

#include "physics/TinkerToy.h"

#include <array>
#include <numbers>
#include <string>

namespace mission {

namespace {

constexpr int kLanderBody = 1;
constexpr int kLanderLeftFoot = 4;
constexpr int kLanderRightFoot = 5;
constexpr double kLanderPadStiffness = 500.0;
constexpr double kLanderPadDamping = 30.0;

// One thruster pointing up on each of masses 1, 2 and 3.
struct ThrusterRow {
    int mass;
    double maxThrust;
    int channel;
    double nozzleMetres;
    double flameMetres;
};
constexpr ThrusterRow kLanderThrusters[] = {
    {1, 100.0, 0, 1.2, 2.0},
    {2, 10.0, 1, 0.8, 1.0},
    {3, 10.0, 2, 0.8, 1.0},
};

// The nine rods; rod i carries gyro i. A limit of 0 means none.
struct RodRow {
    int a;
    int b;
    double limit;
};
// A row's position is both its constraint number and its gyro number: {1, 4, 80.0} is rod 2 with
// gyro 2. Inserting a row renumbers those after it, and kLanderGyros must follow.
constexpr RodRow kLanderRods[] = {
    {1, 2, 0.0},  {1, 3, 0.0},  {1, 4, 80.0}, {1, 5, 80.0}, {2, 3, 0.0},
    {3, 4, 80.0}, {2, 5, 80.0}, {0, 2, 0.0},  {0, 3, 0.0},
};
// Each mass's gyros, in the order they are associated.
struct GyroRow {
    int mass;
    std::array<int, 4> gyros;
    int count;
};
// Each mass lists the rods that end on it: mass 2 is in rods 0, 4, 6 and 7. The feet, 4 and 5,
// have none. Only the first count entries are used; the zeros after them are padding, not gyro 0.
constexpr GyroRow kLanderGyros[] = {
    {0, {7, 8, 0, 0}, 2},
    {1, {0, 1, 2, 3}, 4},
    {2, {0, 4, 6, 7}, 4},
    {3, {1, 4, 5, 8}, 4},
};

} // namespace

void defineMasses(TinkerToy& craft, std::span<const MassRow> rows) {
    craft.setNumberOfMasses(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MassRow& row = rows[i];
        craft.defineMass(static_cast<int>(i), row.image, row.eyes, row.mass, row.x, row.y,
                         row.radius, kMassPixels, row.metres);
    }
}

void buildLander(TinkerToy& craft, const LanderBuild& build) {
    defineMasses(craft, build.masses);
    // An absolute thruster pushes straight up whatever the craft's tilt; a relative one turns
    // with its mass's first active gyro, so it points up while the craft is level.
    for (const ThrusterRow& row : kLanderThrusters) {
        // The thruster call takes arrays with one entry per thruster; each mass has one, hence the
        // single-element arrays.
        const double angle[] = {std::numbers::pi / 2.0};
        const int absolute[] = {build.absoluteThrust ? 1 : 0};
        const int oneWay[] = {1};
        const double maxThrust[] = {row.maxThrust};
        const double sign[] = {1.0};
        const int channel[] = {row.channel};
        const std::string nozzle[] = {"IMAGE_NOZZLE"};
        const std::string flame[] = {"IMAGE_FLAMEG"};
        const double nozzlePixels[] = {64.0};
        const double nozzleMetres[] = {row.nozzleMetres};
        const double flameWidth[] = {32.0};
        const double flameLength[] = {64.0};
        const double flameMetres[] = {row.flameMetres};
        const TinkerToy::ThrusterFlames flames{nozzle,     flame,       nozzlePixels, nozzleMetres,
                                               flameWidth, flameLength, flameMetres};
        craft.setThrusterParams(row.mass, 1, angle, absolute, oneWay, maxThrust, sign, channel,
                                &flames);
    }
    craft.setSpringPadParams(kLanderLeftFoot, kLanderPadStiffness, kLanderPadDamping);
    craft.setSpringPadRollerParams(kLanderRightFoot, kLanderPadStiffness, kLanderPadDamping);

    const int last = static_cast<int>(build.masses.size()) - 1;
    const int firsts[] = {0};
    const int lasts[] = {last};
    // One body, number 0, spans masses 0 to last inclusive.
    craft.defineBodies(1, firsts, lasts);
    craft.shiftBodyPointTo(0, kLanderBody, 0.0, build.defineY);
    const int arrows = build.centreOfMassArrows ? 1 : 0; // mode 1: one arrow each; 0: none
    craft.showCG("IMAGE_CG_SYMBOLGW", arrows, 0, 255, 255, arrows, 255, 0, 255, 48.0, 0.8, 1.5,
                 1.5);
    craft.finishDefinition();
    craft.enableThrustSound();

    const int rods = static_cast<int>(std::size(kLanderRods));
    craft.setNumberOfConstraints(rods, rods);
    for (int i = 0; i < rods; ++i) {
        const RodRow& rod = kLanderRods[i];
        craft.setConstraintConstLength(i, rod.a, rod.b);
        craft.setConstraintImage(i, "IMAGE_RODB", 64, 28);
        // Only the four rods that reach a foot pass this test; the others get no force limit.
        if (rod.limit > 0.0) {
            craft.setConstraintMaxForceAbsolute(i, rod.limit, rod.limit);
        }
        craft.addGyroToConstraint(i, i);
    }
    for (const GyroRow& row : kLanderGyros) {
        for (int k = 0; k < row.count; ++k) {
            craft.associateMassWithGyro(row.mass, row.gyros[static_cast<std::size_t>(k)]);
        }
    }
    // Moves all the masses together, so the rods keep their lengths. Mass 1 ends at x 0 and height
    // startY, having been at defineY during definition.
    craft.shiftMassRangeTo(kLanderBody, 0, last, 0.0, build.startY);
    // build.gravity is a positive strength; the minus sign makes it pull down.
    craft.setGravity(-build.gravity);
}

} // namespace mission
