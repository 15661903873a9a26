/*
 * Turns pilot commands, gravity and terrain contact into forces on one point mass, and those
 * forces into derivatives for a Runge-Kutta step. Set-up chooses the kind of mass first, because
 * the force code branches on it and a thruster's settings need the thruster to exist. During a
 * step applyCommands stores thrust or buoyancy, calcExternalForces clears the accumulators and
 * fills fExt, and calcAccelerations divides the summed forces by the mass. Constraint and spring
 * forces therefore have to be added between those last two calls. The remaining methods prepare
 * images, arrows and blink timing for drawing, and save or restore the state.
 */
#include "physics/TTMass.h"

#include "framework/Environment.h"
#include "framework/TriStrip.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Guards indexing into the pilot block's commands, so -1 can serve as "no channel".
bool validChannel(int channel) {
    return channel >= 0 && channel < physics::commandChannels;
}

} // namespace

// Leaves the map one-way; a caller wanting another type sets it afterwards. For a maximum of 50 N
// and a share of 0.8 the full scale is 40 N. The stored thrust stays as it was until the next
// update.
void ThrustChannel::setLinMap(double newMaxThrust, double fullScaleShare, double newSign) {
    mapType = oneWay;
    sign = newSign >= 0.0 ? 1.0 : -1.0;
    if (newSign != 0.0 && newMaxThrust > 0.0) {
        maxThrust = newMaxThrust;
        fullScale = newMaxThrust * fullScaleShare;
    } else {
        // With no usable thrust the zero maximum silences the channel, while the full scale stays
        // at a nonzero 1.
        maxThrust = 0.0;
        fullScale = 1.0;
    }
}

void ThrustChannel::update(double u) {
    input = std::clamp(u, -1.0, 1.0);
    // The sign decides which half of the command range fires a one-way thruster. With sign -1 and
    // a maximum of 20 N, a command of -0.5 gives a = 0.5 and 10 N, and +0.5 gives 0 N. A two-way
    // map turns the same +0.5 into -10 N, a push against the thruster's direction.
    const double a = input * sign;
    if (mapType == oneWay) {
        thrust = a > 0.0 ? a * maxThrust : 0.0;
    } else if (mapType == twoWay) {
        thrust = a * maxThrust;
    } else {
        thrust = 0.0;
    }
}

// The array's own initializer would leave the scales at 0, so unset slots get a neutral 1 here.
TTMass::TTMass() {
    imageScales.fill(1.0f);
}

// Defined here and not in the header because the unique_ptr members can delete a TriStrip only
// where its type is complete.
TTMass::~TTMass() = default;

void TTMass::setMass(double m) {
    // Written as a negated test so that NaN is refused too. calcAccelerations divides by the mass,
    // so it must never become 0 through here.
    if (!(m > 0.0)) {
        std::cout << "TTMass::setMass: mass (" << m << ") must be positive." << std::endl;
        return;
    }
    mass = m;
}

void TTMass::setRadius(double r) {
    if (r >= 0.0) {
        radius = r;
    }
}

// Must precede the per-thruster setters: nThrusters is 0 until then and they refuse their index.
// Calling it again discards directions, maps, channels and images set before.
void TTMass::setTypeThruster(int n) {
    if (n < 1 || n > maxThrusters) {
        std::cout << "TTMass::setTypeThruster: Number of thrusters (" << n << ") out of bounds."
                  << std::endl;
        return;
    }
    type = physics::massType::thruster;
    nThrusters = n;
    thrusters.assign(static_cast<std::size_t>(n), ThrustChannel{});
    // The flag describes the thrusters, and these are all new.
    relativeThrust = false;
}

// Takes the caller's name so that the message points at the public operation that was refused.
// Relies on nThrusters matching the size of the thrusters vector, which setTypeThruster sets
// together.
bool TTMass::thrusterIndexOk(int i, const char* method) const {
    if (i < 0 || i >= nThrusters) {
        std::cout << "TTMass::" << method << ": index (" << i << ") out of bounds." << std::endl;
        return false;
    }
    return true;
}

void TTMass::setThrustDirection(int i, double angle, bool isAbsolute) {
    if (!thrusterIndexOk(i, "setThrustDirection")) {
        return;
    }
    ThrustChannel& t = thrusters[static_cast<std::size_t>(i)];
    t.direction = angle;
    t.absolute = isAbsolute;
    if (!isAbsolute) {
        relativeThrust = true;
    }
}

void TTMass::setThrustLinMap(int i, double sign, double maxThrust, double fullScaleShare,
                             int mapType, const char* method) {
    if (!thrusterIndexOk(i, method)) {
        return;
    }
    ThrustChannel& t = thrusters[static_cast<std::size_t>(i)];
    t.setLinMap(maxThrust, fullScaleShare, sign);
    // Has to follow setLinMap, which resets the type to one-way; in the other order a two-way map
    // would be lost.
    t.mapType = mapType;
}

void TTMass::setThrust1WayLinMap(int i, double sign, double maxThrust, double fullScaleShare) {
    setThrustLinMap(i, sign, maxThrust, fullScaleShare, ThrustChannel::oneWay,
                    "setThrust1WayLinMap");
}

void TTMass::setThrust2WayLinMap(int i, double sign, double maxThrust, double fullScaleShare) {
    setThrustLinMap(i, sign, maxThrust, fullScaleShare, ThrustChannel::twoWay,
                    "setThrust2WayLinMap");
}

void TTMass::setThrustChannel(int i, int channel) {
    if (!thrusterIndexOk(i, "setThrustChannel")) {
        return;
    }
    if (validChannel(channel)) {
        thrusters[static_cast<std::size_t>(i)].channel = channel;
    }
}

void TTMass::setTypeSpringPad(double stiffness, double damping) {
    // The negated form also refuses NaN. A refused call leaves the earlier type in place as well
    // as the earlier parameters.
    if (!(stiffness > 0.0 && damping >= 0.0)) {
        std::cout << "TTMass::setTypeSpringPad: Invalid parameters." << std::endl;
        return;
    }
    type = physics::massType::springPad;
    padStiffness = stiffness;
    padDamping = damping;
}

// Differs from the plain pad only in its type, which makes addPadContactForces leave out friction.
void TTMass::setTypeSpringPadRoller(double stiffness, double damping) {
    if (!(stiffness > 0.0 && damping >= 0.0)) {
        std::cout << "TTMass::setTypeSpringPadRoller: Invalid parameters." << std::endl;
        return;
    }
    type = physics::massType::springPadRoller;
    padStiffness = stiffness;
    padDamping = damping;
}

// Resets the maximum and the channel to defaults, so setMaxBuoyancy and setBuoyChannel take
// lasting effect only when called after this.
void TTMass::setTypeBalloon() {
    type = physics::massType::balloon;
    buoyancy = 0.0;
    buoyChannel = 0;
    maxBuoyancy = physics::balloonMaxBuoyancy;
}

// One level drives both lift and size, linearly: level 0.5 with a maximum of 200 N and a maximum
// radius of 2 m gives 100 N and 1 m.
void TTMass::setBuoyancyLevel(double level) {
    level = std::clamp(level, 0.0, 1.0);
    buoyancy = level * maxBuoyancy;
    balloonRadius = level * balloonMaxRadius;
}

// The current buoyancy is not rescaled; the new maximum counts from the next setBuoyancyLevel.
void TTMass::setMaxBuoyancy(double b) {
    maxBuoyancy = b >= 0.0 ? std::min(b, physics::buoyancyLimit) : 0.0;
}

void TTMass::setBuoyChannel(int channel) {
    if (!validChannel(channel)) {
        std::cout << "TTMass::setBuoyChannel: channel out of range. Setting to zero." << std::endl;
        channel = 0;
    }
    buoyChannel = channel;
}

void TTMass::setBalloonMaxRadius(double r) {
    if (r >= 0.0) {
        balloonMaxRadius = r;
    }
}

// A bad channel falls back to 0, and the amplitude and phase are still stored.
void TTMass::setBalloonWobbleDat(double amplitude, double phase, int channel) {
    if (!validChannel(channel)) {
        std::cout << "TTMass::setBalloonWobbleDat: channel out of range. Setting to zero."
                  << std::endl;
        channel = 0;
    }
    wobbleChannel = channel;
    wobbleAmplitude = std::clamp(amplitude, 0.0, 1.0);
    wobblePhase = phase;
}

// Keeps the pointer without owning it, so the sensor must outlive its use by this mass. The order
// of adding matters, since activeGyro takes the first active one.
void TTMass::addGyroSensor(GyroSensor* gyro) {
    if (nGyros >= physics::maxMassGyros) {
        std::cout << "TTMass::addGyroSensor: Maximum amount of sensors reached. Cannot add more."
                  << std::endl;
        return;
    }
    gyros[static_cast<std::size_t>(nGyros++)] = gyro;
}

// On success grip points into the boundary's own list; on failure it keeps whatever value it had.
// The test uses state slot 0, not the stage state.
bool TTMass::findGrip(int constraintId, BdyGrip*& grip) {
    if (boundary == nullptr) {
        return false;
    }
    for (BdyGrip& candidate : boundary->grips) {
        if (candidate.check(constraintId, x, y)) {
            grip = &candidate;
            return true;
        }
    }
    return false;
}

void TTMass::setImage(int slot, Tarn::Image* image, double pixels, double metres) {
    if (slot < 0 || slot >= nImages) {
        std::cout << "TTMass::setImage: image index (" << slot << ") out of bounds." << std::endl;
        return;
    }
    // The view turns a size in metres and pixels into a drawing scale, so it must be assigned
    // before images are set.
    if (view == nullptr) {
        std::cout << "TTMass::setImage: View manager must be set first" << std::endl;
        return;
    }
    const auto s = static_cast<std::size_t>(slot);
    imageIds[s] = image;
    imageScales[s] = view->getNomObjScale(metres, pixels);
    imageSet[s] = true;
    // Slot 0 takes over the display whenever it is set; other slots show only while slot 0 is
    // empty. Setting slots 1, 0, 2 in turn shows 1, then 0, and then still 0.
    if (slot == 0 || !imageSet[0]) {
        imageIdx = slot;
    }
}

void TTMass::setImageIdx(int slot) {
    if (slot < 0 || slot >= nImages) {
        std::cout << "TTMass::setImageIdx: image index (" << slot << ") out of bounds."
                  << std::endl;
        return;
    }
    if (!imageSet[static_cast<std::size_t>(slot)]) {
        std::cout << "TTMass::setImageIdx: invalid index." << std::endl;
        return;
    }
    imageIdx = slot;
}

void TTMass::setPokey(Tarn::Image* eyeOpen, Tarn::Image* eyeClosed, Tarn::Image* pupil) {
    rotateWithToy = true;
    hasEyes = true;
    eyeOpenImage = eyeOpen;
    eyeClosedImage = eyeClosed;
    pupilImage = pupil;
    blinking = false;
    look = 0;
    // A time before the start makes the first blink due at once for a flight that begins at time
    // 0.
    nextBlink = -1.0;
    blinkLength = physics::blinkLength;
    pupilSpeed = physics::pupilSpeed;
}

void TTMass::setThrusterParams(int i, Tarn::Image* nozzle, Tarn::Image* flame, double nozzlePixels,
                               double nozzleMetres, double flameWidthPixels,
                               double flameLengthPixels, double flameLengthMetres) {
    if (!thrusterIndexOk(i, "setThrusterParams")) {
        return;
    }
    if (view == nullptr) {
        std::cout << "TTMass::setThrusterParams: View manager must be set first" << std::endl;
        return;
    }
    ThrustChannel& t = thrusters[static_cast<std::size_t>(i)];
    t.nozzleImage = nozzle;
    t.flameImage = flame;
    t.nozzleScale = view->getNomObjScale(nozzleMetres, nozzlePixels);
    // The flame's width is scaled to the nozzle's size in metres, so the two match on screen even
    // if their images differ in pixels.
    t.flameWidthScale = view->getNomObjScale(nozzleMetres, flameWidthPixels);
    t.flameLengthScale = view->getNomObjScale(flameLengthMetres, flameLengthPixels);
    t.flameLength = flameLengthMetres;
    t.flameOffset = nozzleMetres / 4.0;
    t.hasFlame = true;
}

void TTMass::setThrusterArrow(int i, Tarn::Image* head, Tarn::Image* shaft, double headPixels,
                              double headMetres, double shaftPixels, unsigned char* flag) {
    if (!thrusterIndexOk(i, "setThrusterArrow")) {
        return;
    }
    if (view == nullptr) {
        std::cout << "TTMass::setThrusterArrow: View manager must be set first" << std::endl;
        return;
    }
    ThrustChannel& t = thrusters[static_cast<std::size_t>(i)];
    t.arrowHeadImage = head;
    t.arrowShaftImage = shaft;
    t.arrowHeadScale = view->getNomObjScale(headMetres, headPixels);
    t.arrowShaftWidthScale = view->getNomObjScale(0.333 * headMetres, shaftPixels);
    // Reads the radius at this moment, so setRadius has to come first; a later change of radius
    // does not resize the arrow.
    t.arrowShaftLength = 4.0 * radius;
    t.arrowShaftLengthScale = view->getNomObjScale(4.0 * radius, shaftPixels);
    t.arrowOffset = headMetres / 4.0;
    t.hasArrow = true;
    t.arrowFlag = flag;
    if (flag != nullptr) {
        *flag = 1;
    }
}

// Shared by both vector displays. It checks its input before touching anything, so a refused call
// leaves the earlier display intact.
bool TTMass::setUpVector(const char* method, unsigned char* flag, int red, int green, int blue,
                         float scale, bool components,
                         std::array<std::unique_ptr<Tarn::TriStrip>, 2>& head,
                         std::array<std::unique_ptr<Tarn::TriStrip>, 2>& shaft,
                         std::uint32_t& colour) {
    const auto inByte = [](int c) { return c >= 0 && c <= 255; };
    if (!(inByte(red) && inByte(green) && inByte(blue) && scale > 0.0f)) {
        std::cout << "TTMass::" << method << ": unable to initialize." << std::endl;
        return false;
    }
    // There is one flag for both displays, so the latest successful set-up decides which switch
    // governs them.
    vectorFlag = flag;
    // Packs opaque alpha, red, green and blue from the top byte down: 255, 128, 0 becomes
    // 0xFFFF8000.
    colour = 0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
             static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
    const int arrows = components ? 2 : 1;
    for (int a = 0; a < 2; ++a) {
        const auto i = static_cast<std::size_t>(a);
        if (a < arrows) {
            // Resetting also frees the strips of an earlier set-up, so the display can be set up
            // again. The second pair exists only for a components display.
            head[i].reset(Tarn::env().createTriStrip(3));
            shaft[i].reset(Tarn::env().createTriStrip(2));
            head[i]->setColor(colour);
            shaft[i]->setColor(colour);
        } else {
            head[i].reset();
            shaft[i].reset();
        }
    }
    if (flag != nullptr) {
        *flag = 1;
    }
    return true;
}

void TTMass::displayVelocityVector(unsigned char* flag, int red, int green, int blue, float scale,
                                   bool components) {
    if (setUpVector("displayVelocityVector", flag, red, green, blue, scale, components, velHead,
                    velShaft, velColour)) {
        velScale = scale;
        velComponents = components;
        velShown = true;
    }
}

void TTMass::displayAccelerationVector(unsigned char* flag, int red, int green, int blue,
                                       float scale, bool components) {
    if (setUpVector("displayAccelerationVector", flag, red, green, blue, scale, components, accHead,
                    accShaft, accColour)) {
        accScale = scale;
        accComponents = components;
        accShown = true;
    }
}

// Searched afresh on each call, so a mass moves on to its next gyro when the first becomes
// inactive.
const GyroSensor* TTMass::activeGyro() const {
    for (int g = 0; g < nGyros; ++g) {
        const GyroSensor* gyro = gyros[static_cast<std::size_t>(g)];
        if (gyro != nullptr && gyro->active) {
            return gyro;
        }
    }
    return nullptr;
}

double TTMass::getMaxThrustSum() const {
    double sum = 0.0;
    // The type is tested because the thrusters vector survives a change to another kind of mass.
    if (type == physics::massType::thruster) {
        for (const ThrustChannel& t : thrusters) {
            sum += t.maxThrust;
        }
    }
    return sum;
}

// Adds signed thrust values, not vectors: two-way thrusters at +10 N and -10 N sum to 0 whatever
// their directions. The values date from the last applyCommands and take no account of a missing
// gyro.
double TTMass::getThrustSum() const {
    double sum = 0.0;
    if (type == physics::massType::thruster) {
        for (const ThrustChannel& t : thrusters) {
            sum += t.thrust;
        }
    }
    return sum;
}

int TTMass::getThrustChannel(int i) const {
    if (i < 0 || i >= nThrusters) {
        std::cout << "TTMass::getThrustChannel: index (" << i << ") out of bounds." << std::endl;
        return -1;
    }
    return thrusters[static_cast<std::size_t>(i)].channel;
}

void TTMass::applyCommands(const PilotItfBlock& pilot) {
    // The setters keep channels inside the block; a channel a world wrote in directly is read
    // only when it lies there too.
    if (type == physics::massType::thruster) {
        for (ThrustChannel& t : thrusters) {
            if (validChannel(t.channel)) {
                // Only stores the thrust; it becomes a force in calcExternalForces, so commands
                // must be applied before the forces are computed.
                t.update(pilot.commands[t.channel]);
            }
        }
    } else if (type == physics::massType::balloon) {
        if (validChannel(buoyChannel)) {
            setBuoyancyLevel(pilot.commands[buoyChannel]);
        }
        if (validChannel(wobbleChannel)) {
            wobbleInput = pilot.commands[wobbleChannel];
        }
    }
}

// Clears before checking the slot or the active flag, so a bad slot or an inactive mass leaves
// zero forces and not those of an earlier stage.
void TTMass::calcExternalForces(int s) {
    fExt = {};
    fCon = {};
    fSpring = {};
    // The contact readings describe the real state, so evaluating the stage slot neither clears
    // nor changes them.
    if (s == 0) {
        frictionForce = 0.0;
        normalForce = 0.0;
    }
    if (s != 0 && s != 1) {
        std::cout << "TTMass::calcExternalForces: stIdx (" << s << ") out of range" << std::endl;
        return;
    }
    if (!active) {
        return;
    }
    // Gravity carries its own sign: -2 m/s^2 on 5 kg gives -10 N, which calcAccelerations turns
    // back into -2 m/s^2.
    fExt.y = gravity * mass;

    if (type == physics::massType::thruster) {
        // A relative thruster turns with the first active gyro; without one it cannot know
        // where it points, so the whole mass gives no thrust.
        const GyroSensor* gyro = relativeThrust ? activeGyro() : nullptr;
        const double turn = gyro != nullptr ? gyro->angle : 0.0;
        if (!relativeThrust || gyro != nullptr) {
            for (const ThrustChannel& t : thrusters) {
                fExt += t.thrust * Vec2{std::cos(t.direction + turn), std::sin(t.direction + turn)};
            }
        }
    } else if (type == physics::massType::springPad || type == physics::massType::springPadRoller) {
        addPadContactForces(s, stateAt(s));
    } else if (type == physics::massType::balloon) {
        fExt.y += buoyancy;
    }
}

// Spring pad on landing terrain, per contact with depth d, outward normal n and tangent t:
//   N = k d - c (n . v), along n (a pad may pull while it leaves the ground fast),
//   and on rough landing terrain, for a pad with friction, with v_t = t . v:
//   F = -sign(v_t) mu N while sliding (|v_t| > slide speed), else F = -viscosity v_t, along t.
void TTMass::addPadContactForces(int s, const MassState& st) {
    if (boundary == nullptr) {
        return;
    }
    const Vec2 v{st.vx, st.vy};
    for (BdyChainClosed& chain : boundary->chains) {
        if (!chain.active) {
            continue;
        }
        // Contacts are found with the position of the requested slot, and the data is then read
        // back by index, so both calls must go to the same chain with no other search in between.
        const int contacts = chain.findContacts(st.x, st.y, radius);
        for (int c = 0; c < contacts; ++c) {
            int flags = 0;
            double depth = 0.0;
            Vec2 n;
            Vec2 t;
            chain.retreiveCollisionDat(c, flags, depth, n.x, n.y, t.x, t.y);
            if ((flags & physics::terrain::landing) == 0) {
                continue;
            }
            // Moving into the ground makes n . v negative, so damping adds to the push. With k =
            // 1000, d = 0.01, c = 50 and n . v = -0.1, N is 10 + 5 = 15 N; leaving at 0.3 m/s
            // gives 10 - 15 = -5 N, a pull.
            const double normal = padStiffness * depth - padDamping * dot(n, v);
            fExt += normal * n;
            if (s == 0) {
                normalForce += normal;
            }
            // The flags must equal landRough exactly, so a contact carrying further flags gets the
            // normal force but no friction.
            if (type == physics::massType::springPad && flags == physics::terrain::landRough) {
                const double vt = dot(t, v);
                // Above the slide speed friction has a size set by N alone: mu = 0.5, N = 15 and
                // v_t = 2 give -7.5 N. Below it the viscous form goes smoothly to 0 with v_t,
                // where a bare sign would flip the force back and forth around rest.
                const double friction = std::fabs(vt) > padSlideSpeed
                                            ? -(vt > 0.0 ? 1.0 : -1.0) * padFriction * normal
                                            : -padViscosity * vt;
                fExt += friction * t;
                if (s == 0) {
                    // Overwritten per contact, whereas normalForce adds up over them.
                    frictionForce = friction;
                }
            }
        }
    }
}

// Slot s should be the one last given to calcExternalForces, since the accumulators hold forces
// for that slot only. An inactive mass gets zero acceleration from them unless constraint or
// spring forces were added, but its velocity is still passed on.
void TTMass::calcAccelerations(int s, int kIdx) {
    if (kIdx < 0 || kIdx > 3) {
        std::cout << "TTMass::calcAccelerations: accIdx(" << kIdx << ") out of range." << std::endl;
        return;
    }
    if (s != 0 && s != 1) {
        std::cout << "TTMass::calcAccelerations: stIdx (" << s << ") out of range" << std::endl;
        return;
    }
    const MassState st = stateAt(s);
    const Vec2 f = fExt + fCon + fSpring;
    MassRate& rate = k[static_cast<std::size_t>(kIdx)];
    rate.vx = st.vx;
    rate.vy = st.vy;
    rate.ax = f.x / mass;
    rate.ay = f.y / mass;
}

// Changes state at most once per call, so a blink lasts for at least one call even when its end
// has already passed.
void TTMass::updateEyes() {
    if (!blinking) {
        blinking = time > nextBlink;
        return;
    }
    // The end is counted from the scheduled time, not from the call that noticed it, so a long
    // time step does not lengthen the blink.
    if (time <= nextBlink + blinkLength) {
        return;
    }
    blinking = false;
    const float g = random != nullptr ? random->gaussDev() : 0.0f;
    // A draw of g = -1 gives |-3 + 8| = 5 s. The absolute value keeps the next blink from being
    // scheduled in the past for draws below -8/3. Without a generator the wait is 8 s.
    nextBlink = time + static_cast<double>(std::fabs(3.0f * g + 8.0f));
    const float u = random != nullptr ? random->uniform() : 0.5f;
    // Chosen as one blink ends, for use in the next one.
    if (u < physics::winkFirstBelow) {
        look = 1;
    } else if (u > physics::winkSecondAbove) {
        look = 2;
    } else {
        look = 0;
    }
}

// Copies slot 0 only; the stage state, derivatives, forces and time are not part of it.
void TTMass::makeStateCopy() {
    saved = {x, y, vx, vy};
    savedValid = true;
}

// The copy stays valid after a restore, so the same state can be restored repeatedly. Derivatives
// and forces still belong to the abandoned state until they are computed again.
bool TTMass::restoreStateFromCopy() {
    if (!savedValid) {
        std::cout << "TTMass:restoreStateFromCopy: Need to make copy before it is restored."
                  << std::endl;
        return false;
    }
    x = saved.x;
    y = saved.y;
    vx = saved.vx;
    vy = saved.vy;
    return true;
}
