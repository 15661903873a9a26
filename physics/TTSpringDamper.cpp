/*
 * Turns the stretch of a spring into forces on its masses and into a picture drawn between its
 * ends. An attaching call comes first: it sets the type, the ends and the rest length, and both
 * evalForce and draw branch on that type. evalForce leaves behind the length by which draw scales
 * the picture. It also clears the attached flag once an end is gone, which keeps draw from using
 * that end.
 */
#include "physics/TTSpringDamper.h"

#include "physics/PhysicsConstants.h"
#include "physics/TTMass.h"
#include "physics/TrackedPosition.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <cmath>
#include <iostream>

// The present distance becomes the rest length, so the spring starts with no elastic force: masses
// at (0, 0) and (3, 4) give 5 m. A bumper or picture set earlier stays.
void TTSpringDamper::attach(TTMass* a, TTMass* b, double k, double c) {
    type = massToMass;
    massA = a;
    massB = b;
    stiffness = std::fabs(k);
    damping = std::fabs(c);
    restLength = length = std::hypot(a->x - b->x, a->y - b->y);
    attached = true;
}

void TTSpringDamper::attachToPoint(TTMass* a, double x, double y, double k, double c) {
    type = massToPoint;
    massA = a;
    massB = nullptr;
    pointX = x;
    pointY = y;
    stiffness = std::fabs(k);
    damping = std::fabs(c);
    restLength = length = std::hypot(a->x - x, a->y - y);
    attached = true;
}

void TTSpringDamper::attachToPositionTracker(TTMass* a, TrackedPosition* t, double k, double c) {
    type = massToTracker;
    massA = a;
    massB = nullptr;
    tracker = t;
    stiffness = std::fabs(k);
    damping = std::fabs(c);
    double tx = 0.0;
    double ty = 0.0;
    t->getPosition(tx, ty);
    restLength = length = std::hypot(a->x - tx, a->y - ty);
    attached = true;
}

void TTSpringDamper::attachFaux(double x1, double y1, double x2, double y2) {
    type = drawnOnly;
    massA = nullptr;
    massB = nullptr;
    fauxX = x1;
    fauxY = y1;
    pointX = x2;
    pointY = y2;
    // The length has to be set here, because evalForce returns early for an unattached spring and
    // draw still scales the picture by it.
    restLength = length = std::hypot(x2 - x1, y2 - y1);
    attached = false;
}

void TTSpringDamper::setCompressionBumper(double newLength, double newStiffness) {
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(newLength >= 0.0 && newStiffness >= 0.0)) {
        std::cout << "TTSpringDamper::setCompressionBumper: params out of range." << std::endl;
        std::cout << "Ignoring." << std::endl;
        return;
    }
    bumperLength = newLength;
    bumperStiffness = newStiffness;
    bumper = true;
}

void TTSpringDamper::setImage(Tarn::Image* newImage, int newPixelLength, int newPixelWidth,
                              bool newInFront, double widthMetres) {
    if (!(newPixelLength > 0 && newPixelWidth > 0 && widthMetres > 0.0) || view == nullptr) {
        return;
    }
    image = newImage;
    pixelLength = newPixelLength;
    pixelWidth = newPixelWidth;
    widthScale = view->getNomObjScale(widthMetres, newPixelWidth);
    hasImage = true;
    inFront = newInFront;
}

void TTSpringDamper::evalForce(int slot) {
    if (!attached) {
        return;
    }
    // Detaching lasts: a mass that becomes active again does not bring the spring back, only a new
    // attaching call does.
    if (massA == nullptr || !massA->active ||
        (type == massToMass && (massB == nullptr || !massB->active)) ||
        (type == massToTracker && (tracker == nullptr || !tracker->dynamic))) {
        attached = false;
        return;
    }
    const MassState a = massA->stateAt(slot);
    MassState b;
    switch (type) {
    case massToMass:
        b = massB->stateAt(slot);
        break;
    case massToPoint:
        b = {pointX, pointY, 0.0, 0.0};
        break;
    case massToTracker:
        // The tracked point moves with its own state: its slot 0 serves every stage.
        tracker->getState(b.x, b.y, b.vx, b.vy);
        break;
    default:
        std::cout << "TTSpringDamper::evalForce: invalid type" << std::endl;
        return;
    }

    const Vec2 d{a.x - b.x, a.y - b.y};
    const double l = norm(d);
    length = l;
    // Below the minimum length the division by l would blow up, so the rate counts as zero and no
    // force is applied, though length and energy are still updated.
    const bool hasDirection = l >= physics::springMinLength;
    const double lDot = hasDirection ? dot(Vec2{a.vx - b.vx, a.vy - b.vy}, d) / l : 0.0;
    double f = -stiffness * (l - restLength) - damping * lDot;
    if (slot == 0) {
        stretched = l > restLength;
        energy = 0.5 * stiffness * (l - restLength) * (l - restLength);
    }
    // With stiffness 100, rest length 2, damping 10, l = 1.5 and lDot = -1, f is 50 + 10 = 60; a
    // bumper of 1000 N/m below 1.6 m adds 100. On the rebound lDot is positive and the bumper adds
    // nothing.
    if (bumper && l < bumperLength && lDot < 0.0) {
        f += (bumperLength - l) * bumperStiffness;
    }
    if (!hasDirection) {
        return;
    }
    const Vec2 force = (f / l) * d;
    massA->fSpring += force;
    if (type == massToMass) {
        massB->fSpring -= force;
    }
}

void TTSpringDamper::draw(Tarn::Graphics& g) {
    if (!((attached || type == drawnOnly) && hasImage) || view == nullptr) {
        return;
    }
    Vec2 a;
    Vec2 b;
    switch (type) {
    case massToMass:
        a = {massA->x, massA->y};
        b = {massB->x, massB->y};
        break;
    case massToPoint:
        a = {massA->x, massA->y};
        b = {pointX, pointY};
        break;
    case massToTracker:
        a = {massA->x, massA->y};
        tracker->getPosition(b.x, b.y);
        break;
    case drawnOnly:
        a = {fauxX, fauxY};
        b = {pointX, pointY};
        break;
    default:
        std::cout << "TTSpringDamper::draw: invalid type" << std::endl;
        return;
    }
    // The scale uses the length of the last evaluation, while the centre and angle come from the
    // ends as they are now.
    lengthScale = view->getNomObjScale(length, pixelLength);
    drawWorldImage(g, *view, image, lengthScale, widthScale, std::atan2(b.y - a.y, b.x - a.x),
                   (a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}
