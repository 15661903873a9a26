#include "physics/TTConstraint.h"

#include "physics/BdyGrip.h"
#include "physics/TTMass.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <cmath>
#include <iostream>

namespace {

bool isLengthType(int type) {
    return type == TTConstraint::rod || type == TTConstraint::servo || type == TTConstraint::muscle;
}

double distance(const TTMass& a, const TTMass& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double imageWidthOf(const TTMass& a, const TTMass& b) {
    return physics::rodImageWidthShare * (a.radius + b.radius) / 2.0;
}

// Both masses exist and act; prints the message of the operation otherwise.
bool bothActive(const TTMass* a, const TTMass* b, const char* method) {
    if (a == nullptr || b == nullptr || !a->active || !b->active) {
        std::cout << "TTConstraint::" << method << ": both masses must be active" << std::endl;
        return false;
    }
    if (a->id < 0 || b->id < 0) {
        std::cout << "TTConstraint::" << method << ": both masses must have established IDs"
                  << std::endl;
        return false;
    }
    return true;
}

} // namespace

void TTConstraint::setTypeConstLength(TTMass* a, TTMass* b) {
    if (!bothActive(a, b, "setTypeConstLength")) {
        return;
    }
    if (type != unset) {
        std::cout << "TTConstraint::setTypeConstLength: Type has already been set... cannot "
                     "change it"
                  << std::endl;
        return;
    }
    type = rod;
    massA = a;
    massB = b;
    nMassIds = 2;
    switched = false;
    length = distance(*a, *b);
    lengthSq = length * length;
    std::cout << "###########   " << a->x << "  " << a->y << "  " << b->x << "  " << b->y
              << std::endl;
    imageWidth = imageWidthOf(*a, *b);
    active = true;
}

bool TTConstraint::varLengthSetUp(TTMass* a, TTMass* b, int newChannel, double newLMin,
                                  double newLMax, double newStiffness, double newDamping) {
    active = false;
    if (!bothActive(a, b, "setTypeVarLength")) {
        return false;
    }
    if (!(newLMin >= 0.0 && newLMax >= 0.0 && newLMax >= newLMin && newStiffness >= 0.0 &&
          newDamping >= 0.0)) {
        std::cout << "TTConstraint::setTypeVarLength: parameters out of range." << std::endl;
        return false;
    }
    // The coordinate q is the length's share of the half range: equal lengths leave no range.
    if (newLMax == newLMin) {
        std::cout << "TTConstraint::setTypeVarLength: minimum and maximum lengths must differ."
                  << std::endl;
        return false;
    }
    if (type != unset) {
        std::cout << "TTConstraint::setTypeVarLength: Type has already been set... cannot "
                     "change it"
                  << std::endl;
        return false;
    }
    type = servo;
    massA = a;
    massB = b;
    nMassIds = 2;
    switched = false;
    channel = newChannel;
    lMin = newLMin;
    lMax = newLMax;
    lMid = (newLMin + newLMax) / 2.0;
    stiffness = newStiffness;
    damping = newDamping;
    length = distance(*a, *b);
    lengthSq = length * length;
    if (length < lMin || length > lMax) {
        std::cout << "TTConstraint::setTypeVarLength: length out of range." << std::endl;
        return false;
    }
    commanded = true;
    dynamic = true;
    active = true;
    imageWidth = imageWidthOf(*a, *b);
    halfRange = (lMax - lMin) / 2.0;
    q = qStage = (length - lMid) / halfRange;
    qDot = qDotStage = 0.0;
    return true;
}

void TTConstraint::setTypeVarLength(TTMass* a, TTMass* b, int newChannel, double newLMin,
                                    double newLMax, double newStiffness, double newDamping) {
    varLengthSetUp(a, b, newChannel, newLMin, newLMax, newStiffness, newDamping);
}

void TTConstraint::setTypeMuscleLength(TTMass* a, TTMass* b, int newChannel, double newLMin,
                                       double newLMax, double newStiffness, double newDamping) {
    if (varLengthSetUp(a, b, newChannel, newLMin, newLMax, newStiffness, newDamping)) {
        // q keeps the servo's starting value; a muscle measures it from lMax over the full range.
        type = muscle;
        halfRange = lMax - lMin;
    }
}

void TTConstraint::setTypeFixedSlot(TTMass* m, double angle, int newSwitchChannel) {
    if (m == nullptr || !m->active) {
        std::cout << "TTConstraint::setTypeFixedSlot: mass must be active" << std::endl;
        return;
    }
    if (m->id < 0) {
        std::cout << "TTConstraint::setTypeFixedSlot: mass must have established ID" << std::endl;
        return;
    }
    if (type != unset) {
        std::cout << "TTConstraint::setTypeFixedSlot: Type has already been set... cannot change "
                     "it"
                  << std::endl;
        return;
    }
    massA = m;
    massB = nullptr;
    nMassIds = 1;
    slotCos = std::cos(angle);
    slotSin = std::sin(angle);
    jac[0] = {-slotSin, slotCos};
    jac[1] = {};
    if (newSwitchChannel >= 0) {
        type = switchedSlot;
        switched = true;
        switchState = false;
        switchChannel = newSwitchChannel;
        active = false;
    } else {
        type = fixedSlot;
        switched = false;
        fixedX = m->x;
        fixedY = m->y;
        active = true;
    }
}

void TTConstraint::setMaxForceAbsolute(double tension, double compression) {
    breakable = true;
    maxTension = std::fabs(tension);
    maxCompression = std::fabs(compression);
}

void TTConstraint::addGyroSensor(GyroSensor* newGyro) {
    if (type != rod) {
        std::cout
            << "TTConstraint::addGyroSensor: cannot add a gyro sensor to a constraint of type "
            << type << std::endl;
        return;
    }
    if (!isActive()) {
        std::cout << "TTConstraint::addGyroSensor: cannot add a gyro sensor to an inactive "
                     "constraint"
                  << std::endl;
        return;
    }
    if (newGyro == nullptr) {
        return;
    }
    hasGyro = true;
    gyro = newGyro;
    gyro->active = true;
    gyro->offset = std::atan2(massB->y - massA->y, massB->x - massA->x);
    gyro->angle = 0.0;
    gyro->rate = 0.0;
}

void TTConstraint::updateImageScales() {
    if (view == nullptr) {
        std::cout << "TTConstraint::setImage: View manager must be set first" << std::endl;
        return;
    }
    imageWidthScale = view->getNomObjScale(imageWidth, imageWidthPixels);
    imageLengthScale = view->getNomObjScale(length, imageLengthPixels);
}

void TTConstraint::setImage(Tarn::Image* newImage, int lengthPixels, int widthPixels) {
    if (type == unset) {
        return;
    }
    image = newImage;
    imageLengthPixels = lengthPixels;
    imageWidthPixels = widthPixels;
    updateImageScales();
}

void TTConstraint::reassign(TTMass* a, TTMass* b) {
    if (!isLengthType(type)) {
        std::cout << "TTConstraint::reassign: Cannot reassign this type (" << type << ")"
                  << std::endl;
        return;
    }
    const int oldType = type;
    type = unset;
    if (oldType == rod) {
        setTypeConstLength(a, b);
    } else if (oldType == servo) {
        setTypeVarLength(a, b, channel, lMin, lMax, stiffness, damping);
    } else {
        setTypeMuscleLength(a, b, channel, lMin, lMax, stiffness, damping);
    }
    // A refused set-up leaves the type unset: the constraint no longer acts (isActive) and
    // cannot be reassigned again.
    if (image != nullptr) {
        updateImageScales();
    }
    changed = true;
}

bool TTConstraint::isActive() const {
    // One without a type (a reassignment refused) has no row to give.
    if (!active || type == unset) {
        return false;
    }
    if (isLengthType(type)) {
        return massA != nullptr && massB != nullptr && massA->active && massB->active;
    }
    return true;
}

bool TTConstraint::setSwitch(unsigned char value) {
    const bool closed = value != 0;
    if (!switched || closed == switchState) {
        return false;
    }
    switchState = closed;
    if (closed) {
        BdyGrip* found = nullptr;
        if (massA != nullptr && massA->findGrip(id, found)) {
            grip = found;
            active = true;
        }
    } else {
        if (grip != nullptr) {
            grip->release(id);
        }
        grip = nullptr;
        active = false;
    }
    return true;
}

void TTConstraint::targetLength(int s, double& l, double& lDot, double& lDDot) const {
    const double qs = s == 0 ? q : qStage;
    const double qDots = s == 0 ? qDot : qDotStage;
    if (type == servo) {
        const double qDDot = -damping * qDots - stiffness * (qs - u);
        l = lMid + halfRange * qs;
        lDot = halfRange * qDots;
        lDDot = halfRange * qDDot;
    } else if (type == muscle) {
        const double qDDot = -damping * qDots - stiffness * (qs - std::fabs(u));
        l = lMax - halfRange * qs;
        lDot = -halfRange * qDots;
        lDDot = -halfRange * qDDot;
    } else {
        l = length;
        lDot = 0.0;
        lDDot = 0.0;
    }
}

void TTConstraint::calcActuatorRates(int s, int kIdx) {
    if (!dynamic || kIdx < 0 || kIdx > 3) {
        return;
    }
    const double qs = s == 0 ? q : qStage;
    const double qDots = s == 0 ? qDot : qDotStage;
    const double target = type == muscle ? std::fabs(u) : u;
    ActuatorRate& rate = k[static_cast<std::size_t>(kIdx)];
    rate.qDot = qDots;
    rate.qDDot = -damping * qDots - stiffness * (qs - target);
}

void TTConstraint::stopActing() {
    jac = {};
    quadTerm = 0.0;
    active = false;
    if (gyro != nullptr) {
        gyro->active = false;
    }
}

void TTConstraint::evalConstraint(int s) {
    if (isLengthType(type)) {
        if (!isActive()) {
            stopActing();
            return;
        }
        evalLengthConstraint(s);
    } else if (type == fixedSlot || type == switchedSlot) {
        evalSlotConstraint(s);
    }
}

// Rod, servo and muscle: the distance between the masses A and B held at a target length L.
// With d = p_B - p_A and dv = v_B - v_A:
//   C     = |d|^2 - L^2
//   C'    = 2 d . dv - 2 L L'
//   J_A   = -2 d,   J_B = 2 d
//   C''   = J_A . a_A + J_B . a_B + 2 |dv|^2 - 2 (L'^2 + L L'')
// A rod's L is its rest length (L' = L'' = 0). A servo's is L = lMid + R q and a muscle's
// L = lMax - R q, with q'' = -damping q' - stiffness (q - u) (a muscle follows |u|).
// A gyro on the rod reads the angle of d and its turn rate (d x dv) / |d|^2.
void TTConstraint::evalLengthConstraint(int s) {
    const MassState a = massA->stateAt(s);
    const MassState b = massB->stateAt(s);
    const Vec2 d{b.x - a.x, b.y - a.y};
    const Vec2 dv{b.vx - a.vx, b.vy - a.vy};
    jac[0] = -2.0 * d;
    jac[1] = 2.0 * d;

    double l = 0.0;
    double lDot = 0.0;
    double lDDot = 0.0;
    targetLength(s, l, lDot, lDDot);
    const double targetSq = type == rod ? lengthSq : l * l;
    c = normSq(d) - targetSq;
    cDot = 2.0 * dot(d, dv) - 2.0 * l * lDot;
    quadTerm = 2.0 * normSq(dv) - 2.0 * (lDot * lDot + l * lDDot);

    if (hasGyro && gyro != nullptr) {
        gyro->angle = std::atan2(d.y, d.x) - gyro->offset;
        gyro->rate = cross(d, dv) / normSq(d);
    }
    if (std::isnan(quadTerm)) {
        std::cout << "quadPartNAN  L=" << l << "  LDot=" << lDot << "  LDDot=" << lDDot
                  << "  dxBAdot=" << dv.x << "  dyBAdot=" << dv.y << std::endl;
        std::cout << "             xAdot = " << a.vx << "  yAdot = " << a.vy << "  xBdot = " << b.vx
                  << "  yBdot " << b.vy << std::endl;
    }
}

// Slot: the mass held on the line through P along (cos, sin), free to slide along it. P is the
// grip's contact point of a switched slot, or where a fixed slot's mass was when it was made.
// With the line's normal n = (-sin, cos):
//   C  = n . (p - P),   C' = n . v,   J = n,   C'' = J . a  (no velocity term)
void TTConstraint::evalSlotConstraint(int s) {
    if (!active || massA == nullptr || !massA->active) {
        active = false;
        return;
    }
    double px = fixedX;
    double py = fixedY;
    if (type == switchedSlot) {
        if (grip == nullptr) {
            active = false;
            return;
        }
        grip->getContactPt(id, px, py);
    }
    const MassState m = massA->stateAt(s);
    const Vec2 n{-slotSin, slotCos};
    c = dot(n, Vec2{m.x - px, m.y - py});
    cDot = dot(n, Vec2{m.vx, m.vy});
    quadTerm = 0.0;
    jac[0] = n;
}

TTMass* TTConstraint::getMass(int i) const {
    if (i == 0) {
        return massA;
    }
    if (i == 1) {
        return massB;
    }
    std::cout << "TTConstraint::getIdMass: index out of bounds" << std::endl;
    return nullptr;
}

int TTConstraint::getIdMass(int i) const {
    const TTMass* m = getMass(i);
    return m != nullptr ? m->id : -1;
}

// Stretched along the line A -> B by the masses' distance over the rest length, so that the
// picture always reaches from mass to mass. Slots have no second mass and draw nothing.
void TTConstraint::draw(Tarn::Graphics& g) const {
    if (image == nullptr || view == nullptr || massB == nullptr || !isActive() || !(length > 0.0)) {
        return;
    }
    const double dx = massB->x - massA->x;
    const double dy = massB->y - massA->y;
    const double stretch = std::hypot(dx, dy) / length;
    drawWorldImage(g, *view, image, imageLengthScale * stretch, imageWidthScale, std::atan2(dy, dx),
                   (massA->x + massB->x) / 2.0, (massA->y + massB->y) / 2.0);
}
