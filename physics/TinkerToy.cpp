/*
 * Builds, owns and answers for the parts of one craft: masses, constraints, gyros, springs, pads
 * and position trackers, each kind in one array with its count. The parts refer to each other by
 * plain pointers into these arrays, so masses and trackers must exist before springs are attached
 * to them, and remaking an array leaves older pointers to it stale. Worlds address parts by index;
 * the calls check the index and then pass the work to the part. Bodies are index ranges over the
 * mass array, and the sums for mass centre, energy and speed run over such a range.
 */
#include "physics/TinkerToy.h"

#include "framework/TriStrip.h"
#include "physics/CraftSounds.h"
#include "physics/PilotItfBlock.h"

#include <algorithm>
#include <cmath>
#include <iostream>

TinkerToy::TinkerToy(ViewManager* newView, PilotItfBlock* newPilot, BoundaryDef* newBoundary,
                     CraftSounds* newSound, Random* newRandom)
    : boundary(newBoundary), view(newView), sound(newSound), random(newRandom), pilot(newPilot) {
    // Only the flag pointers are taken over, so a switch changed later in the pilot block is seen
    // without another call.
    if (pilot != nullptr) {
        thrustArrowFlag = pilot->thrustArrowsFlag;
        vectorFlag = pilot->vectorsFlag;
    }
    auxTimes.fill(-1.0);
}

// clear releases the parts only when a model was read, so releaseParts is called again for parts
// built otherwise. A second release does no harm, since resetting an empty pointer does nothing.
TinkerToy::~TinkerToy() {
    clear();
    releaseParts();
}

void TinkerToy::clear() {
    if (modelRead) {
        releaseParts();
    }
    // A loop left playing would outlive the craft and its world.
    if (thrustSound && sound != nullptr && sound->thrustEnabled() && sound->thrustLoopPlaying()) {
        sound->stopThrustLoop();
        thrustSoundOn = false;
    }
}

// Each count drops to zero with its array, so loops bounded by it do nothing afterwards; with no
// masses bodyEnd gives at most -1 and body loops are empty too.
void TinkerToy::releaseParts() {
    // Constraints, springs and pads point at masses, and masses at gyros: let go of them first.
    constraints.reset();
    nConstraints = 0;
    springs.reset();
    nSprings = 0;
    portaPads.reset();
    nPortaPads = 0;
    trackers.reset();
    nTrackers = 0;
    masses.reset();
    nMasses = 0;
    gyros.reset();
    nGyros = 0;
}

// The new array replaces the old one and frees its masses, so constraints and springs that point
// at those must be made or attached again. Gravity is handed over as it stands now, so it should
// be set before this call. Zero is allowed and gives an empty array; a negative count changes
// nothing.
bool TinkerToy::makeMasses(int n) {
    if (n < 0) {
        return false;
    }
    masses = std::make_unique<TTMass[]>(static_cast<std::size_t>(n));
    nMasses = n;
    for (int i = 0; i < n; ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        m.active = true;
        m.inCG = true;
        m.view = view;
        m.boundary = boundary;
        m.random = random;
        m.gravity = gravity;
        m.id = i;
    }
    return true;
}

// Makes the gyros as well, because both counts arrive together; a gyro count of zero or less
// removes the gyros. Old gyros are freed here, so a mass that points at one must be given its new
// gyro afterwards.
bool TinkerToy::makeConstraints(int n, int gyroCount) {
    if (n < 0) {
        return false;
    }
    constraints = std::make_unique<TTConstraint[]>(static_cast<std::size_t>(n));
    nConstraints = n;
    for (int i = 0; i < n; ++i) {
        TTConstraint& c = constraints[static_cast<std::size_t>(i)];
        c.view = view;
        c.id = i;
    }
    // The solver is sized to one row per constraint. With no constraints it is left as it was.
    if (n > 0) {
        solver = LinAlgEq(n);
    }
    if (gyroCount > 0) {
        gyros = std::make_unique<GyroSensor[]>(static_cast<std::size_t>(gyroCount));
        nGyros = gyroCount;
    } else {
        gyros.reset();
        nGyros = 0;
    }
    return true;
}

bool TinkerToy::makePortaPads(int n) {
    if (n < 0) {
        return false;
    }
    portaPads = std::make_unique<PortaPad[]>(static_cast<std::size_t>(n));
    nPortaPads = n;
    for (int p = 0; p < n; ++p) {
        portaPads[static_cast<std::size_t>(p)].view = view;
    }
    return true;
}

// Together with bodyEnd this clamps the stored range, both ends included, to masses that exist: a
// range of 2 to 9 in a craft of six masses gives 2 to 5. The body index is not checked here, so
// callers test validBody first.
int TinkerToy::bodyBegin(int b) const {
    return std::max(bodyFirst[static_cast<std::size_t>(b)], 0);
}

int TinkerToy::bodyEnd(int b) const {
    return std::min(bodyLast[static_cast<std::size_t>(b)], nMasses - 1);
}

void TinkerToy::computeBodyMasses() {
    std::cout << "nBodies  " << nBodies << std::endl;
    for (int b = 0; b < nBodies; ++b) {
        const auto bi = static_cast<std::size_t>(b);
        std::cout << "++++++ " << b << "  " << bodyFirst[bi] << "  " << bodyLast[bi] << std::endl;
        computeBodyCG(b);
    }
}

// Mass-weighted mean of the positions: 1 kg at x = 0 and 3 kg at x = 4 give 12 / 4 = 3. Inactive
// masses and those outside the CG count here, unlike in getCGDat, which writes the same body
// fields; these hold the result of whichever ran last.
void TinkerToy::computeBodyCG(int b) {
    if (!validBody(b)) {
        return;
    }
    double total = 0.0;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int i = bodyBegin(b); i <= bodyEnd(b); ++i) {
        const TTMass& m = masses[static_cast<std::size_t>(i)];
        total += m.mass;
        sumX += m.mass * m.x;
        sumY += m.mass * m.y;
    }
    const auto bi = static_cast<std::size_t>(b);
    bodyMass[bi] = total;
    // A body without mass gets its centre at the origin instead of a division by zero.
    bodyCGx[bi] = total > 0.0 ? sumX / total : 0.0;
    bodyCGy[bi] = total > 0.0 ? sumY / total : 0.0;
}

// Sums over the active masses only. For an invalid body both outputs keep the caller's values, so
// the caller should set them beforehand.
void TinkerToy::getBodyEnergy(int b, double& kinetic, double& potential) const {
    if (!validBody(b)) {
        return;
    }
    kinetic = 0.0;
    potential = 0.0;
    for (int i = bodyBegin(b); i <= bodyEnd(b); ++i) {
        const TTMass& m = masses[static_cast<std::size_t>(i)];
        if (!m.active) {
            continue;
        }
        kinetic += 0.5 * m.mass * (m.vx * m.vx + m.vy * m.vy);
        // Gravity carries its sign, negative for downwards, hence the subtraction: 2 kg at 3 m
        // above the reference height with gravity -10 adds 60 J.
        potential -= (m.y - energyRefHeight) * gravity * m.mass;
    }
}

// Averages position, velocity and acceleration, weighted by mass, over the masses that are active
// and marked as part of the CG, and refreshes the stored mass and centre of the body on the way.
void TinkerToy::getCGDat(int b, double& x, double& y, double& vx, double& vy, double& ax,
                         double& ay) {
    double total = 0.0;
    Vec2 position;
    Vec2 velocity;
    Vec2 acceleration;
    if (validBody(b)) {
        for (int i = bodyBegin(b); i <= bodyEnd(b); ++i) {
            const TTMass& m = masses[static_cast<std::size_t>(i)];
            if (!m.active || !m.inCG) {
                continue;
            }
            total += m.mass;
            position += m.mass * Vec2{m.x, m.y};
            velocity += m.mass * Vec2{m.vx, m.vy};
            // The acceleration comes from derivative slot 0, so it is as old as the last pass that
            // filled that slot.
            acceleration += m.mass * Vec2{m.k[0].ax, m.k[0].ay};
        }
    }
    // Below the minimum mass the quotients would be meaningless, so all six outputs become zero.
    // An invalid body ends here too, with a total of zero, and its stored fields are not touched.
    const bool weighed = std::fabs(total) >= physics::minMass;
    if (validBody(b)) {
        const auto bi = static_cast<std::size_t>(b);
        bodyMass[bi] = total;
        bodyCGx[bi] = weighed ? position.x / total : 0.0;
        bodyCGy[bi] = weighed ? position.y / total : 0.0;
    }
    if (!weighed) {
        std::cout << "TinkerToy::getCGDat: Unable to calculate CG, no mass" << std::endl;
        x = y = vx = vy = ax = ay = 0.0;
        return;
    }
    x = position.x / total;
    y = position.y / total;
    vx = velocity.x / total;
    vy = velocity.y / total;
    ax = acceleration.x / total;
    ay = acceleration.y / total;
}

// Returns 0 for an invalid body as well as for one with no active mass.
double TinkerToy::getBodyMaxSpeed(int b) const {
    double fastest = 0.0;
    if (!validBody(b)) {
        return fastest;
    }
    for (int i = bodyBegin(b); i <= bodyEnd(b); ++i) {
        const TTMass& m = masses[static_cast<std::size_t>(i)];
        if (m.active) {
            fastest = std::max(fastest, std::hypot(m.vx, m.vy));
        }
    }
    return fastest;
}

// Turns the body rigidly about its mass centre, anticlockwise for a positive angle in radians with
// y upwards, so the distances within it are kept. Velocities are not turned.
void TinkerToy::rotateBody(int b, double angle) {
    if (!validBody(b)) {
        return;
    }
    // The stored centre may be out of date, or cover only the masses getCGDat counts, so it is
    // worked out afresh.
    computeBodyCG(b);
    const auto bi = static_cast<std::size_t>(b);
    const double cx = bodyCGx[bi];
    const double cy = bodyCGy[bi];
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    for (int i = bodyBegin(b); i <= bodyEnd(b); ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        // Both offsets are taken before x is overwritten, since the new y needs the old x. A
        // quarter turn takes the offset (1, 0) to (0, 1).
        const double dx = m.x - cx;
        const double dy = m.y - cy;
        m.x = cx + cosA * dx - sinA * dy;
        m.y = cy + sinA * dx + cosA * dy;
    }
}

// Every mass gets the call, active or not, so that restoreStateFromCopy can later treat the whole
// craft alike.
void TinkerToy::makeStateCopy() {
    for (int i = 0; i < nMasses; ++i) {
        masses[static_cast<std::size_t>(i)].makeStateCopy();
    }
}

void TinkerToy::restoreStateFromCopy() {
    for (int i = 0; i < nMasses; ++i) {
        masses[static_cast<std::size_t>(i)].restoreStateFromCopy();
    }
}

// A bad index gives false, the same answer as an inactive constraint; only the message tells them
// apart.
bool TinkerToy::checkConstraint(int i) const {
    if (!validConstraint(i)) {
        std::cout << "TinkerToy::checkConstraint: index (" << i << ") out of bounds." << std::endl;
        return false;
    }
    return constraints[static_cast<std::size_t>(i)].isActive();
}

double TinkerToy::getConstraintTravel(int i) const {
    if (!validConstraint(i)) {
        std::cout << "TinkerToy::getConstraintTravel: index (" << i << ") out of bounds."
                  << std::endl;
        return 0.0;
    }
    return constraints[static_cast<std::size_t>(i)].travel;
}

void TinkerToy::setConstraintMaxTravel(int i, double limit) {
    if (!validConstraint(i)) {
        std::cout << "TinkerToy::setConstraintMaxTravel: index (" << i << ") out of bounds."
                  << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(i)].maxTravel = limit;
}

// The constraint keeps its place in the array, so the other indices and the size of the solver
// stay as they are.
void TinkerToy::deactivateConstraint(int i) {
    if (!validConstraint(i)) {
        std::cout << "TinkerToy::deactivateConstraint: index out of range" << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(i)].active = false;
}

void TinkerToy::reassignConstraint(int i, int m, int n) {
    // A constraint between a mass and itself has no direction and would make its row singular.
    if (!validConstraint(i) || !validMass(m) || !validMass(n) || m == n) {
        std::cout << "TinkerToy::reassignConstraint: index out of range" << std::endl;
        return;
    }
    constraints[static_cast<std::size_t>(i)].reassign(&masses[static_cast<std::size_t>(m)],
                                                      &masses[static_cast<std::size_t>(n)]);
}

// A new array discards the springs made before, with their attachments, bumpers and pictures, so
// this call comes ahead of the other spring calls. A count out of range keeps the old springs.
void TinkerToy::setNumberOfSprings(int n) {
    if (n < 1 || n > physics::maxSprings) {
        std::cout << "TinkerToy::setNumberOfSprings: out of range" << std::endl;
        return;
    }
    springs = std::make_unique<TTSpringDamper[]>(static_cast<std::size_t>(n));
    nSprings = n;
}

void TinkerToy::attachSpring(int s, int i, int j, double k, double c) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::attachSpring: spring index out of range." << std::endl;
        return;
    }
    if (!validMass(i) || !validMass(j)) {
        std::cout << "TinkerToy::attachSpring: mass index out of range." << std::endl;
        return;
    }
    TTMass& a = masses[static_cast<std::size_t>(i)];
    TTMass& b = masses[static_cast<std::size_t>(j)];
    // With an inactive mass the spring silently stays as it was; attached, it would only be
    // detached again by its next force evaluation.
    if (a.active && b.active) {
        springs[static_cast<std::size_t>(s)].attach(&a, &b, k, c);
    }
}

void TinkerToy::attachSpring(int s, int i, double x, double y, double k, double c) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::attachSpring: spring index out of range." << std::endl;
        return;
    }
    if (!validMass(i)) {
        std::cout << "TinkerToy::attachSpring: mass index out of range." << std::endl;
        return;
    }
    TTMass& a = masses[static_cast<std::size_t>(i)];
    if (a.active) {
        springs[static_cast<std::size_t>(s)].attachToPoint(&a, x, y, k, c);
    }
}

// The tracker should have been through initPositionTracker, since a spring on one that is not
// dynamic detaches at its next evaluation. The rest length is the distance to the tracked position
// at this moment.
void TinkerToy::attachSpringToPositionTracker(int s, int i, int t, double k, double c) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::attachSpringToPositionTracker: spring index out of range."
                  << std::endl;
        return;
    }
    if (!validMass(i)) {
        std::cout << "TinkerToy::attachSpringToPositionTracker: mass index out of range."
                  << std::endl;
        return;
    }
    if (!validTracker(t)) {
        std::cout << "TinkerToy::attachSpringToPositionTracker: tracker index out of range."
                  << std::endl;
        return;
    }
    springs[static_cast<std::size_t>(s)].attachToPositionTracker(
        &masses[static_cast<std::size_t>(i)], &trackers[static_cast<std::size_t>(t)], k, c);
}

void TinkerToy::attachSpringFaux(int s, double x1, double y1, double x2, double y2) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::attachSpringFaux: spring index out of range." << std::endl;
        return;
    }
    springs[static_cast<std::size_t>(s)].attachFaux(x1, y1, x2, y2);
}

// Stops the force, and the drawing of an ordinary spring. A drawn-only spring was never attached
// and goes on being drawn.
void TinkerToy::detachSpring(int s) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::detachSpring: spring index out of range." << std::endl;
        return;
    }
    springs[static_cast<std::size_t>(s)].attached = false;
}

void TinkerToy::getSpringEnergy(int s, bool& stretched, double& energy) const {
    if (!validSpring(s)) {
        return;
    }
    const TTSpringDamper& spring = springs[static_cast<std::size_t>(s)];
    // A detached spring still holds the values of its last evaluation, so they are masked here as
    // not stretched and zero energy. A bad index leaves both outputs alone.
    stretched = spring.attached && spring.stretched;
    energy = spring.attached ? spring.energy : 0.0;
}

void TinkerToy::setSpringCompressionBumper(int s, double length, double stiffness) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::setSpringCompressionBumper: spring index out of range."
                  << std::endl;
        return;
    }
    springs[static_cast<std::size_t>(s)].setCompressionBumper(length, stiffness);
}

void TinkerToy::setSpringImg(int s, Tarn::Image* image, int pixelLength, int pixelWidth,
                             bool inFront, double widthMetres) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::setSpringImg: spring index out of range." << std::endl;
        return;
    }
    TTSpringDamper& spring = springs[static_cast<std::size_t>(s)];
    // setImage refuses to work without a view, which it needs to turn metres into a scale, so the
    // view must be handed over first.
    spring.view = view;
    spring.setImage(image, pixelLength, pixelWidth, inFront, widthMetres);
}

void TinkerToy::setSpringImg(int s, const std::string& imageId, int pixelLength, int pixelWidth,
                             bool inFront, double widthMetres) {
    if (!validSpring(s)) {
        std::cout << "TinkerToy::setSpringImg: spring index out of range." << std::endl;
        return;
    }
    setSpringImg(s, findImage(imageId), pixelLength, pixelWidth, inFront, widthMetres);
}

// Springs keep pointers to the trackers, so those tied to an old tracker must be attached again
// after this call.
void TinkerToy::setNumberOfPositionTrackers(int n) {
    if (n < 0) {
        return;
    }
    trackers = std::make_unique<TrackedPosition[]>(static_cast<std::size_t>(n));
    nTrackers = n;
}

void TinkerToy::initPositionTracker(int t, double k, double c) {
    if (!validTracker(t)) {
        std::cout << "TinkerToy::initPositionTracker: index out of range." << std::endl;
        return;
    }
    TrackedPosition& tracker = trackers[static_cast<std::size_t>(t)];
    tracker.stiffness = std::fabs(k);
    tracker.damping = std::fabs(c);
    tracker.channel = physics::trackerChannel;
    tracker.oneSided = false;
    // evalForce demands this flag of a tracker, so without it a spring tied to the tracker lets
    // go.
    tracker.dynamic = true;
}

// The arguments go by axis, both x values and then both y values. The line is kept as a start and
// a span: x0 = 2 and x1 = 10 are stored as origin 2 and gain 8.
void TinkerToy::setPositionTrackerLinearTrajectory(int t, double x0, double x1, double y0,
                                                   double y1) {
    if (!validTracker(t)) {
        std::cout << "TinkerToy::setPositionTrackerLinearTrajectory: index out of range."
                  << std::endl;
        return;
    }
    TrackedPosition& tracker = trackers[static_cast<std::size_t>(t)];
    tracker.originX = x0;
    tracker.originY = y0;
    tracker.gainX = x1 - x0;
    tracker.gainY = y1 - y0;
    tracker.hasTrajectory = true;
}

void TinkerToy::getPositionTracked(int t, double& x, double& y) const {
    if (!validTracker(t)) {
        std::cout << "TinkerToy::getPositionTracked: index out of range." << std::endl;
        return;
    }
    trackers[static_cast<std::size_t>(t)].getPosition(x, y);
}

// Gives null when no lookup has been installed.
Tarn::Image* TinkerToy::findImage(const std::string& id) const {
    return imageLookup ? imageLookup(id) : nullptr;
}
