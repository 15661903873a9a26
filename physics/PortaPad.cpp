#include "physics/PortaPad.h"

#include "physics/PhysicsConstants.h"
#include "physics/TTMass.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <algorithm>
#include <cmath>
#include <iostream>

void PortaPad::init(int c, double padLength, double thickness, TTMass* a, TTMass* b) {
    if (a == nullptr || b == nullptr || !a->active || !b->active) {
        std::cout << "PortaPad::init: Error. Both masses must be active." << std::endl;
        return;
    }
    if (!(std::fabs(padLength) >= physics::padMinLength &&
          std::fabs(thickness) >= physics::padMinThickness)) {
        std::cout << "PortaPad::init: Error. Requested length or thickness is too small."
                  << std::endl;
        return;
    }
    massA = a;
    massB = b;
    length = std::fabs(padLength);
    halfThickness = std::fabs(thickness) / 2.0;
    const double d = std::hypot(b->x - a->x, b->y - a->y);
    if (d < physics::padMinMassDistance) {
        std::cout << "PortaPad::init: Error. Distance between masses is too small." << std::endl;
        return;
    }
    if (length < d) {
        spanStart = (d - length) / 2.0;
        spanEnd = spanStart + length;
    } else {
        spanStart = 0.0;
        spanEnd = d;
    }
    constraint = c;
    image = nullptr;
    active = true;
}

void PortaPad::setImage(Tarn::Image* newImage, int newPixelLength, int newPixelWidth) {
    if (length < 0.0 || view == nullptr) {
        return;
    }
    image = newImage;
    pixelLength = newPixelLength;
    pixelWidth = newPixelWidth;
    widthScale = view->getNomObjScale(2.0 * halfThickness, newPixelWidth);
    lengthScale = view->getNomObjScale(length, newPixelLength);
}

void PortaPad::updateFrame(int slot) {
    const MassState a = massA->stateAt(slot);
    const MassState b = massB->stateAt(slot);
    ax = a.x;
    ay = a.y;
    avx = a.vx;
    avy = a.vy;
    const Vec2 ab{b.x - a.x, b.y - a.y};
    distance = norm(ab);
    tangentX = ab.x / distance;
    tangentY = ab.y / distance;
    normalX = tangentY;
    normalY = -tangentX;
    normalOffset = (b.x * a.y - b.y * a.x) / distance;
    tangentOffset = -(tangentX * a.x + tangentY * a.y);
    spin = cross(ab, Vec2{b.vx - a.vx, b.vy - a.vy}) / (distance * distance);
}

// Contact of a spring-pad mass M (position p, velocity v, radius r) with a face of the pad, the
// face on side w = sign(g) at g = n . p + normalOffset, s = t . p + tangentOffset along it:
//   penetration e = halfThickness - (|g| - r),
//   the face's own velocity at s: v_A + spin x (s t + w halfThickness n), so relative to it
//   vn = n . v - (n . v_A - s spin),   vt = t . v - (t . v_A + w halfThickness spin),
//   N = w k e - c vn along n,   D = friction along t (none for a roller),
// and the carrying masses take the reaction that balances force and moment about A:
//   q = (s N - D w halfThickness) / |AB|,   F_B = -q n,   F_A = (q - N) n - D t.
void PortaPad::applyContact(TTMass& m, int slot) {
    if (!m.active || (m.type & physics::massType::padBit) == 0 || m.id == massA->id ||
        m.id == massB->id) {
        return;
    }
    const MassState st = m.stateAt(slot);
    const Vec2 n{normalX, normalY};
    const Vec2 t{tangentX, tangentY};
    const Vec2 p{st.x, st.y};
    const Vec2 v{st.vx, st.vy};
    const Vec2 va{avx, avy};
    const double g = dot(n, p) + normalOffset;
    const double gap = std::fabs(g) - m.radius;
    if (gap > halfThickness) {
        return;
    }
    const double s = dot(t, p) + tangentOffset;
    if (s < spanStart || s > spanEnd) {
        return;
    }
    const double w = g > 0.0 ? 1.0 : -1.0;
    const double penetration = halfThickness - gap;
    const double vn = dot(n, v) - (dot(n, va) - s * spin);
    const double normal = w * m.padStiffness * penetration - m.padDamping * vn;
    double friction = 0.0;
    if (m.type == physics::massType::springPad) {
        const double vt = dot(t, v) - (dot(t, va) + w * halfThickness * spin);
        friction = std::fabs(vt) > m.padSlideSpeed
                       ? -(vt > 0.0 ? 1.0 : -1.0) * std::fabs(normal) * m.padFriction
                       : -vt * m.padViscosity;
    }
    m.fExt += normal * n + friction * t;
    if (slot == 0) {
        m.normalForce = normal;
        m.frictionForce = friction;
    }
    const double q = (s * normal - friction * w * halfThickness) / distance;
    massB->fExt += -q * n;
    massA->fExt += (q - normal) * n - friction * t;
}

bool PortaPad::checkContact(const TTMass& m, bool& resting) const {
    resting = false;
    if (!m.active || (m.type & physics::massType::indestructibleBit) != 0 || m.id == massA->id ||
        m.id == massB->id) {
        return false;
    }
    const double r = m.radius;
    const double g = normalX * m.x + normalY * m.y + normalOffset;
    if (std::fabs(g) - r - halfThickness > 0.0) {
        return false;
    }
    const double s = tangentX * m.x + tangentY * m.y + tangentOffset;
    if (s < spanStart - r || s > spanEnd + r) {
        return false;
    }
    // Beyond an end the disc crashes when it covers a corner of the end. For a centre level with
    // the pad's thickness h is negative and |h| is the distance across to the nearer face, so
    // the disc crashes only once it covers that face's corner, not when it merely reaches the
    // end between the corners: masses a craft carries just beyond the ends of a pad that spans
    // the whole gap between its masses stay clear of it.
    const double h = std::fabs(g) - halfThickness;
    if (s < spanStart) {
        return r * r > h * h + (spanStart - s) * (spanStart - s);
    }
    if (s > spanEnd) {
        return r * r > h * h + (s - spanEnd) * (s - spanEnd);
    }
    if (s > spanStart && s < spanEnd) {
        if ((m.type & physics::massType::padBit) != 0) {
            resting = true;
            return false;
        }
        return true;
    }
    return false;
}

void PortaPad::draw(Tarn::Graphics& g) {
    if (!active || image == nullptr || view == nullptr) {
        return;
    }
    if (!massA->active || !massB->active) {
        active = false;
        return;
    }
    drawWorldImage(g, *view, image, lengthScale, widthScale,
                   std::atan2(massB->y - massA->y, massB->x - massA->x),
                   (massA->x + massB->x) / 2.0, (massA->y + massB->y) / 2.0);
}
