// The craft's picture: its parts layered at fixed depths, the centre-of-mass marker with its
// velocity and acceleration arrows, and the arrows of single masses.
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "physics/TinkerToy.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <algorithm>
#include <cmath>

void TinkerToy::draw(Tarn::Graphics& g) {
    if (view == nullptr) {
        return;
    }
    using namespace physics::drawing;
    const float before = g.getZ();
    g.setZ(backDepth);
    for (int c = 0; c < nConstraints; ++c) {
        constraints[static_cast<std::size_t>(c)].draw(g);
    }
    for (int s = 0; s < nSprings; ++s) {
        TTSpringDamper& spring = springs[static_cast<std::size_t>(s)];
        if (!spring.inFront) {
            spring.draw(g);
        }
    }
    g.setZ(padDepth);
    for (int p = 0; p < nPortaPads; ++p) {
        portaPads[static_cast<std::size_t>(p)].draw(g);
    }
    g.setZ(massDepth);
    for (int i = 0; i < nMasses; ++i) {
        masses[static_cast<std::size_t>(i)].draw(g);
    }
    g.setZ(frontDepth);
    for (int s = 0; s < nSprings; ++s) {
        TTSpringDamper& spring = springs[static_cast<std::size_t>(s)];
        if (spring.inFront) {
            spring.draw(g);
        }
    }
    if (cgShown) {
        drawCentreOfMass(g);
    }
    drawMassArrows(g);
    g.setZ(before);
}

// The marker of body 0 (at the origin, with the no-mass message, while the body has no mass
// that counts) and, behind the pilot's switch, its arrows from 0.5 m out; the lone acceleration
// arrow starts at 0.25 m.
void TinkerToy::drawCentreOfMass(Tarn::Graphics& g) {
    using namespace physics::drawing;
    g.setZ(frontDepth);
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    getCGDat(0, x, y, vx, vy, ax, ay);
    drawWorldImage(g, *view, cgImage, cgImageScale, cgImageScale, 0.0, x, y);
    if (cgVectorSwitch == nullptr || *cgVectorSwitch == 0) {
        return;
    }
    if (cgVelShown) {
        drawVectorPair(g, cgVelScale, cgVelComponents, {vx, vy}, {x, y}, cgArrowOffset, cgVelHead,
                       cgVelShaft);
    }
    if (cgAccShown) {
        drawVectorPair(g, cgAccScale, cgAccComponents, {ax, ay}, {x, y},
                       cgAccComponents ? cgArrowOffset : cgAccArrowOffset, cgAccHead, cgAccShaft);
    }
}

void TinkerToy::drawVectorPair(Tarn::Graphics& g, double scale, bool components, Vec2 v,
                               Vec2 origin, double offset,
                               const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& head,
                               const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& shaft) const {
    const float depth = physics::drawing::vectorDepth;
    if (components) {
        drawArrow(g, scale, depth, {v.x, 0.0}, origin, offset, head[0].get(), shaft[0].get());
        drawArrow(g, scale, depth, {0.0, v.y}, origin, offset, head[1].get(), shaft[1].get());
    } else {
        drawArrow(g, scale, depth, v, origin, offset, head[0].get(), shaft[0].get());
    }
}

// The arrows of masses 0..15 that the world switched on, from each mass's rim. A lost mass keeps
// its arrows, drawn where it was lost with its last velocity and acceleration, until the world
// switches them off.
void TinkerToy::drawMassArrows(Tarn::Graphics& g) const {
    const float depth = physics::drawing::vectorDepth;
    const int shown = std::min(nMasses, physics::vectorDisplayMasses);
    for (int i = 0; i < shown; ++i) {
        const auto mi = static_cast<std::size_t>(i);
        const TTMass& m = masses[mi];
        if (!(massVelShown[mi] || massAccShown[mi])) {
            continue;
        }
        if (massVelShown[mi]) {
            drawArrow(g, massVelScale[mi], depth, {m.vx, m.vy}, {m.x, m.y}, m.radius,
                      massVelHead[mi].get(), massVelShaft[mi].get());
        }
        if (massAccShown[mi]) {
            drawArrow(g, massAccScale[mi], depth, {m.k[0].ax, m.k[0].ay}, {m.x, m.y}, m.radius,
                      massAccHead[mi].get(), massAccShaft[mi].get());
        }
    }
}

// In the arrow's own frame, `along` v from the origin and `across` a quarter turn anticlockwise,
// with the tip T = offset + |v| scale, the chevron's arm reach w = 0.8 offset, the band's half
// width t = 0.09 m, b = t sqrt(2)/2 and e = t / (sqrt(2)/2):
//   head  (T - w - b, w - b), (T - w + b, w + b), (T - e, 0), (T + e, 0),
//         (T - w - b, b - w), (T - w + b, -w - b): two 45-degree arms meeting at the tip;
//   shaft (offset, -t), (offset, t), (T, -t), (T, t).
void TinkerToy::drawArrow(Tarn::Graphics& g, double scale, float depth, Vec2 v, Vec2 origin,
                          double offset, Tarn::TriStrip* head, Tarn::TriStrip* shaft) const {
    using namespace physics::drawing;
    const double length = norm(v) * scale;
    if (head == nullptr || shaft == nullptr || view == nullptr ||
        vectorMinShare * offset > length) {
        return;
    }
    const double angle = std::atan2(v.y, v.x);
    const Vec2 u{std::cos(angle), std::sin(angle)};
    const Vec2 p{-u.y, u.x};
    const auto place = [&](Tarn::TriStrip* strip, int i, double alongU, double across) {
        const Vec2 point = origin + alongU * u + across * p;
        strip->setPosition(i, static_cast<float>(view->screenX(point.x)),
                           static_cast<float>(view->screenY(point.y)), depth);
    };
    const double t = arrowHalfWidth;
    const double tip = offset + length;
    const double w = arrowHeadShare * offset;
    const double b = t * std::sqrt(2.0) / 2.0;
    const double e = t / (std::sqrt(2.0) / 2.0);
    place(head, 0, tip - w - b, w - b);
    place(head, 1, tip - w + b, w + b);
    place(head, 2, tip - e, 0.0);
    place(head, 3, tip + e, 0.0);
    place(head, 4, tip - w - b, b - w);
    place(head, 5, tip - w + b, -w - b);
    place(shaft, 0, offset, -t);
    place(shaft, 1, offset, t);
    place(shaft, 2, tip, -t);
    place(shaft, 3, tip, t);
    g.drawTriStrip(head, 1.0);
    g.drawTriStrip(shaft, 1.0);
}
