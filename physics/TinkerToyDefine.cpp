// Building a craft in code: masses and their kinds, bodies, constraints, gyros and carried pads,
// one call each. Every operation checks all it is given before it changes anything and says
// what was wrong in one line; the part classes then refuse what they cannot take with their own
// lines.
#include "physics/TinkerToy.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

double TinkerToy::snapThrustAngle(double angle) {
    // Each test works on what the one before left; angles are not reduced to a range first.
    constexpr double halfPi = std::numbers::pi / 2.0;
    constexpr double tolerance = 0.001;
    if (std::fabs(angle - 1.5708) < tolerance) {
        angle = halfPi;
    }
    if (std::fabs(angle + 1.5708) < tolerance) {
        angle = -halfPi;
    }
    if (std::fabs(angle - 3.1416) < tolerance) {
        angle = std::numbers::pi;
    }
    if (std::fabs(angle + 3.1416) < tolerance) {
        angle = -std::numbers::pi;
    }
    return angle;
}

// Creates the masses, once per craft. Zero passes the range test. A second call is refused because
// constraints and carried pads are handed addresses into this array, and a new array would leave
// those addresses pointing at nothing.
void TinkerToy::setNumberOfMasses(int n) {
    if (n < 0) {
        std::cout << "TinkerToy::setNumberOfMasses: number must be positive." << std::endl;
        return;
    }
    if (masses) {
        std::cout << "TinkerToy::setNumberOfMasses: masses already defined." << std::endl;
        return;
    }
    makeMasses(n);
}

// Sets up mass i at rest at (x, y), with its main picture in image slot 0. The kind of the mass is
// not touched here; the thruster, spring pad, balloon and indestructible calls choose it.
void TinkerToy::defineMass(int i, const std::string& imageId, bool eyes, double mass, double x,
                           double y, double radius, double pixels, double metres) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::defineMass: index out of range." << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(i)];
    // Nothing here looks at whether the mass accepted the value, so position, velocity and
    // pictures are set either way.
    m.setMass(mass);
    m.x = x;
    m.y = y;
    m.vx = 0.0;
    m.vy = 0.0;
    m.setRadius(radius);
    m.setImage(0, findImage(imageId), pixels, metres);
    if (eyes) {
        m.setPokey(findImage(TTMass::eyeOpenId), findImage(TTMass::eyeClosedId),
                   findImage(TTMass::pupilId));
    }
}

// Fills a second image slot beside slot 0 from defineMass; setMassImageIdx is the call that
// selects a slot.
void TinkerToy::setMassAuxImage(int i, const std::string& imageId, double pixels, double metres) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setMassAuxImage: index out of range." << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(i)].setImage(auxImageSlot, findImage(imageId), pixels, metres);
}

// Only the mass index is checked here; the slot number goes to the mass as given.
void TinkerToy::setMassImageIdx(int i, int slot) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setMassImageIdx: index out of range." << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(i)].setImageIdx(slot);
}

// Turns mass i into a thruster mass with n thrusters. The lists run in parallel: entry j of each
// one describes thruster j. All list lengths are compared with n before the mass is touched, so a
// short list leaves the mass as it was.
void TinkerToy::setThrusterParams(int i, int n, std::span<const double> angle,
                                  std::span<const int> absolute, std::span<const int> mapType,
                                  std::span<const double> maxThrust, std::span<const double> sign,
                                  std::span<const int> channel, const ThrusterFlames* flames) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setThrusterParams: index out of range." << std::endl;
        return;
    }
    // A negative n must not be converted directly, since -1 would become the largest size_t. With
    // a count of 0 each list is long enough and the loop does not run, while setTypeThruster still
    // receives the negative n itself.
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    // Lists longer than the count pass, and their extra entries are ignored.
    const auto holds = [count](auto list) { return list.size() >= count; };
    const bool listsHold = holds(angle) && holds(absolute) && holds(mapType) && holds(maxThrust) &&
                           holds(sign) && holds(channel);
    // A null flames pointer means thrusters without nozzle and flame pictures; when it is given,
    // its seven lists must meet the same length rule.
    const bool flamesHold =
        flames == nullptr ||
        (holds(flames->nozzleIds) && holds(flames->flameIds) && holds(flames->nozzlePixels) &&
         holds(flames->nozzleMetres) && holds(flames->flameWidthPixels) &&
         holds(flames->flameLengthPixels) && holds(flames->flameLengthMetres));
    if (!listsHold || !flamesHold) {
        std::cout << "TinkerToy::setThrusterParams: fewer thruster values than thrusters."
                  << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(i)];
    m.setTypeThruster(n);
    // Also when the count was refused: the mass then refuses each thruster with its own line.
    for (std::size_t j = 0; j < count; ++j) {
        const int t = static_cast<int>(j);
        m.setThrustDirection(t, snapThrustAngle(angle[j]), absolute[j] != 0);
        // Only the sign of the entry counts, not its size: 0.5 becomes 1, and both -3 and 0 become
        // -1.
        const double thrustSign = sign[j] > 0.0 ? 1.0 : -1.0;
        // Any map type other than twoWay is treated as one-way.
        if (mapType[j] == ThrustChannel::twoWay) {
            m.setThrust2WayLinMap(t, thrustSign, maxThrust[j], thrustFullScaleShare);
        } else {
            m.setThrust1WayLinMap(t, thrustSign, maxThrust[j], thrustFullScaleShare);
        }
        if (flames != nullptr) {
            m.setThrusterParams(t, findImage(flames->nozzleIds[j]), findImage(flames->flameIds[j]),
                                flames->nozzlePixels[j], flames->nozzleMetres[j],
                                flames->flameWidthPixels[j], flames->flameLengthPixels[j],
                                flames->flameLengthMetres[j]);
        }
        m.setThrustChannel(t, channel[j]);
    }
}

// The coefficients are not tested here, unlike those of setConstraintVarLength; they go to the
// mass as given.
void TinkerToy::setSpringPadParams(int i, double stiffness, double damping) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setSpringPadParams: mass index out of range." << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(i)].setTypeSpringPad(stiffness, damping);
}

void TinkerToy::setSpringPadRollerParams(int i, double stiffness, double damping) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setSpringPadRollerParams: mass index out of range." << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(i)].setTypeSpringPadRoller(stiffness, damping);
}

// Makes mass i a balloon that starts at buoyancy level 0, whatever its maximum. The balloon
// picture has a slot of its own, so the picture from defineMass stays in slot 0.
void TinkerToy::setBalloonParams(int i, const std::string& imageId, int channel, double maxBuoyancy,
                                 double maxRadius, double pixels) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setBalloonParams: mass index out of range." << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(i)];
    m.setTypeBalloon();
    m.setBuoyChannel(channel);
    // The sign is dropped, so -50 gives a maximum of 50. The later change through
    // setBalloonMaxBuoyancy differs: there -50 gives 0.
    m.setMaxBuoyancy(std::fabs(maxBuoyancy));
    m.setBalloonMaxRadius(maxRadius);
    m.setBuoyancyLevel(0.0);
    m.setImage(balloonImageSlot, findImage(imageId), pixels, balloonImageMetres);
}

// Assigns the whole type instead of adding a bit, so a kind set earlier is replaced. A former
// balloon, for instance, no longer passes the type test in setBalloonMaxBuoyancy.
void TinkerToy::setMassIndestructible(int i) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setMassIndestructible: mass index out of range." << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(i)].type = physics::massType::indestructible;
}

// Divides the masses into n bodies, each an inclusive index range. With first {0, 4} and last {3,
// 6}, body 0 holds masses 0 to 3 and body 1 holds masses 4 to 6. A body may be a single mass, and
// n may be 0. Overlaps and gaps between ranges are not tested. The masses must exist first, as the
// ranges are checked against them.
void TinkerToy::defineBodies(int n, std::span<const int> first, std::span<const int> last) {
    if (n < 0 || n > physics::maxBodies) {
        std::cout << "TinkerToy::defineBodies: number of bodies out of range (0 to "
                  << physics::maxBodies << ")." << std::endl;
        return;
    }
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t b = 0; b < count; ++b) {
        // The length test has to come first: it stops the evaluation before an entry beyond the
        // end of the list is read.
        if (b >= first.size() || !validMass(first[b])) {
            std::cout << "TinkerToy::defineBodies: problem with beginning indices" << std::endl;
            return;
        }
        if (b >= last.size() || !validMass(last[b])) {
            std::cout << "TinkerToy::defineBodies: problem with ending indices" << std::endl;
            return;
        }
        if (first[b] > last[b]) {
            std::cout << "TinkerToy::defineBodies: problem with order of boundary indices."
                      << std::endl;
            return;
        }
    }
    // Reached only when each range has passed, so a refused call leaves the former bodies
    // complete.
    nBodies = n;
    for (std::size_t b = 0; b < count; ++b) {
        bodyFirst[b] = first[b];
        bodyLast[b] = last[b];
    }
}

// Moves body b as a rigid whole so that its mass p lands on (x, y). Distances between its masses
// are kept and velocities are not changed. With p at (2, 1) and a target of (5, 1), each mass of
// the body moves by 3 in x and 0 in y. Inactive masses move too.
void TinkerToy::shiftBodyPointTo(int b, int p, double x, double y) {
    if (!validBody(b)) {
        std::cout << "TinkerToy::shiftBodyPointTo: body index out of range" << std::endl;
        return;
    }
    const auto bi = static_cast<std::size_t>(b);
    if (!validMass(p) || p < bodyFirst[bi] || p > bodyLast[bi]) {
        std::cout << "TinkerToy::shiftBodyPointTo: point index out of range" << std::endl;
        return;
    }
    // The offset is taken once, before anything moves.
    const TTMass& point = masses[static_cast<std::size_t>(p)];
    // The reference point is itself one of the masses moved below. Were the offset worked out
    // inside the loop, it would drop to about zero once p had moved, and the later masses would
    // stay behind.
    const double dx = x - point.x;
    const double dy = y - point.y;
    for (int i = bodyBegin(b); i <= bodyEnd(b); ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        m.x += dx;
        m.y += dy;
    }
}

// Sets up the centre-of-mass marker and, on request, its arrows. A mode of 0 or less leaves that
// arrow as it is, 2 asks for separate x and y arrows, and any other positive mode asks for one
// arrow along the vector. The view must be set beforehand, or setCGImage refuses the marker.
void TinkerToy::showCG(const std::string& imageId, int velMode, int velRed, int velGreen,
                       int velBlue, int accMode, int accRed, int accGreen, int accBlue,
                       double pixels, double metres, double velScale, double accScale) {
    setCGImage(findImage(imageId), pixels, metres);
    if (velMode > 0) {
        // Velocity and acceleration arrows are given the same flag, so one switch shows or hides
        // both.
        displayCGVel(vectorFlag, velRed, velGreen, velBlue, velMode == 2, velScale);
    }
    if (accMode > 0) {
        displayCGAcc(vectorFlag, accRed, accGreen, accBlue, accMode == 2, accScale);
    }
}

// Closes the building of the craft. It must follow the definition of masses, thrusters and bodies,
// because the starting mass of each body and the sum of maximum thrusts are taken here from what
// exists at this moment.
void TinkerToy::finishDefinition() {
    computeBodyMasses();
    for (int b = 0; b < nBodies; ++b) {
        const auto bi = static_cast<std::size_t>(b);
        // Copies the totals just computed, so the order of these two steps matters: taken earlier,
        // the copy would hold old totals.
        bodyMassInitial[bi] = bodyMass[bi];
    }
    enableThrustSound();
}

// Creates constraints and gyros together, once, so the number of gyros must be known at this call.
// Only n is tested here; gyroCount is passed on as it is.
void TinkerToy::setNumberOfConstraints(int n, int gyroCount) {
    if (n < 0) {
        std::cout << "TinkerToy::setNumberOfConstraints: number must be positive." << std::endl;
        return;
    }
    if (constraints) {
        std::cout << "TinkerToy::setNumberOfConstraints: constraints already defined." << std::endl;
        return;
    }
    makeConstraints(n, gyroCount);
}

// Links two different masses. There is no length argument; the constraint receives only the
// addresses of its two ends.
void TinkerToy::setConstraintConstLength(int c, int iA, int iB) {
    if (!validConstraint(c)) {
        std::cout << "TinkerToy::setConstraintConstLength: constraint index out of bounds."
                  << std::endl;
        return;
    }
    // A link from a mass to itself would have no direction, hence the test for equal indices.
    if (!validMass(iA) || !validMass(iB) || iA == iB) {
        std::cout << "TinkerToy::setConstraintConstLength: invalid mass indices." << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(c)].setTypeConstLength(
        &masses[static_cast<std::size_t>(iA)], &masses[static_cast<std::size_t>(iB)]);
}

// Links two masses by a strut whose length a channel controls between lMin and lMax. Equal limits
// and a lower limit of 0 are accepted, while a range such as 2.5 to 1.0 is refused. Both servo
// coefficients must be above 0.
void TinkerToy::setConstraintVarLength(int c, int iA, int iB, int channel, double lMin, double lMax,
                                       double stiffness, double damping) {
    if (!validConstraint(c)) {
        std::cout << "TinkerToy::setConstraintVarLength: constraint index out of bounds."
                  << std::endl;
        return;
    }
    if (!validMass(iA) || !validMass(iB) || iA == iB) {
        std::cout << "TinkerToy::setConstraintVarLength: invalid mass indices." << std::endl;
        return;
    }
    if (lMin < 0.0 || lMax < 0.0 || lMax < lMin) {
        std::cout << "TinkerToy::setConstraintVarLength: lengths out of range." << std::endl;
        return;
    }
    if (stiffness <= 0.0 || damping <= 0.0) {
        std::cout << "TinkerToy::setConstraintVarLength:  servo coefficients out of bounds."
                  << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(c)].setTypeVarLength(
        &masses[static_cast<std::size_t>(iA)], &masses[static_cast<std::size_t>(iB)], channel, lMin,
        lMax, stiffness, damping);
}

void TinkerToy::setConstraintImage(int c, const std::string& imageId, int lengthPixels,
                                   int widthPixels) {
    if (!validConstraint(c)) {
        std::cout << "TinkerToy::setConstraintImage: constraint index out of bounds." << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(c)].setImage(findImage(imageId), lengthPixels,
                                                      widthPixels);
}

void TinkerToy::setConstraintMaxForceAbsolute(int c, double tension, double compression) {
    if (!validConstraint(c)) {
        std::cout << "TinkerToy::setConstraintMaxForceAbsolute: constraint index out of bounds."
                  << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(c)].setMaxForceAbsolute(tension, compression);
}

// The gyros are made by setNumberOfConstraints, so that call has to come first. The constraint is
// given the gyro's address, and one gyro may be handed to several constraints or masses.
void TinkerToy::addGyroToConstraint(int c, int g) {
    if (!validConstraint(c)) {
        std::cout << "TinkerToy::addGyroToConstraint: constraint index out of bounds." << std::endl;
        return;
    }
    if (g < 0 || g >= nGyros) {
        std::cout << "TinkerToy::addGyroToConstraint: gyro index out of bounds." << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(c)].addGyroSensor(&gyros[static_cast<std::size_t>(g)]);
}

void TinkerToy::associateMassWithGyro(int m, int g) {
    if (!validMass(m) || g < 0 || g >= nGyros) {
        std::cout << "TinkerToy::associateMassWithGyro: index out of bounds." << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(m)].addGyroSensor(&gyros[static_cast<std::size_t>(g)]);
}

// Ties a slot to one mass instead of two. The angle is passed on unchanged, without the snapping
// that thruster angles get.
void TinkerToy::setConstraintSlotSwitched(int c, int m, double angle, int channel) {
    if (!validMass(m) || !validConstraint(c)) {
        std::cout << "TinkerToy::setConstraintSlotSwitched: index out of range." << std::endl;
        return;
    }
    if (channel < 0) {
        std::cout << "TinkerToy::setConstraintSlotSwitched: channel cannot be negative."
                  << std::endl;
        return;
    }
    TTConstraint& slot = constraints[static_cast<std::size_t>(c)];
    slot.setTypeFixedSlot(&masses[static_cast<std::size_t>(m)], angle, channel);
    slot.id = c; // the key under which grips hold it
}

// Makes the two pads that connectPortaPad then fills in, so it must be called before that.
void TinkerToy::initPortaPads() {
    makePortaPads(2);
}

// Sets up pad p between two masses. The constraint is passed to the pad by index, the masses by
// address. The pixel sizes describe the picture; length and thickness describe the pad itself.
void TinkerToy::connectPortaPad(int p, int iA, int iB, int c, const std::string& imageId,
                                int lengthPixels, int thicknessPixels, double length,
                                double thickness) {
    if (p < 0 || p >= nPortaPads) {
        std::cout << "TinkerToy::connectPortaPad: portapad index out of range." << std::endl;
        return;
    }
    if (!validMass(iA) || !validMass(iB)) {
        std::cout << "TinkerToy::connectPortaPad: mass index out of range." << std::endl;
        return;
    }
    if (!validConstraint(c)) {
        std::cout << "TinkerToy::connectPortaPad: constraint index out of range." << std::endl;
        return;
    }
    PortaPad& pad = portaPads[static_cast<std::size_t>(p)];
    pad.init(c, length, thickness, &masses[static_cast<std::size_t>(iA)],
             &masses[static_cast<std::size_t>(iB)]);
    pad.setImage(findImage(imageId), lengthPixels, thicknessPixels);
}
