// How a mass looks: its thrusters (thrust arrow, flame, nozzle), its body, a balloon's bubble,
// its eyes, and the velocity and acceleration arrows the craft model file gives it. Every
// position is a world point mapped through the view; images are centred on their point.
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "physics/TTMass.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The point d metres from p along the angle.
Vec2 along(Vec2 p, double angle, double d) {
    return {p.x + d * std::cos(angle), p.y + d * std::sin(angle)};
}

bool switchedOn(const unsigned char* flag) {
    return flag != nullptr && *flag != 0;
}

} // namespace

void TTMass::draw(Tarn::Graphics& g) const {
    if (!active || view == nullptr || !imageSet[0] || imageIds[0] == nullptr) {
        return;
    }
    const GyroSensor* gyro = activeGyro();
    const double craftAngle = gyro != nullptr ? gyro->angle : 0.0;
    if (type == physics::massType::thruster) {
        for (const ThrustChannel& t : thrusters) {
            drawThruster(g, t, craftAngle);
        }
    }
    // Whichever slot is shown, it is drawn at the size of the mass's own picture.
    const float bodyScale = imageScales[0];
    const double bodyAngle = rotateWithToy ? craftAngle : 0.0;
    if (imageIdx >= 0 && imageIdx < nImages) {
        drawWorldImage(g, *view, imageIds[static_cast<std::size_t>(imageIdx)], bodyScale, bodyScale,
                       bodyAngle, x, y);
    }
    if (type == physics::massType::balloon) {
        drawBalloon(g);
    }
    if (hasEyes) {
        drawEyes(g, bodyScale, bodyAngle);
    }
    if (switchedOn(vectorFlag)) {
        if (velShown) {
            drawVectorDisplay(g, velScale, velComponents, {vx, vy}, velHead, velShaft);
        }
        if (accShown) {
            drawVectorDisplay(g, accScale, accComponents, {k[0].ax, k[0].ay}, accHead, accShaft);
        }
    }
}

// With r the thrust as a share of its full scale: the arrow, |r| four radii long, lies on the
// exhaust side with its head at the rim, pointing along the thrust (a reverse thrust flips it);
// it keeps the thruster's own direction whatever the gyro. The flame leaves the nozzle's mouth
// along the exhaust, r flame lengths long, and turns with the craft like the thrust itself.
void TTMass::drawThruster(Tarn::Graphics& g, const ThrustChannel& t, double craftAngle) const {
    const Vec2 centre{x, y};
    const double r = t.fullScale != 0.0 ? t.thrust / t.fullScale : 0.0;
    if (t.hasArrow && switchedOn(t.arrowFlag) &&
        std::fabs(r) > physics::drawing::thrustArrowMinShare) {
        const double pointing = r < 0.0 ? t.direction + kPi : t.direction;
        const double tail = pointing + kPi;
        const double size = std::fabs(r);
        const Vec2 head = along(centre, tail, radius + t.arrowOffset);
        drawWorldImage(g, *view, t.arrowHeadImage, t.arrowHeadScale, t.arrowHeadScale, pointing,
                       head.x, head.y);
        const Vec2 shaft =
            along(centre, tail, radius + t.arrowOffset + size * t.arrowShaftLength / 2.0);
        drawWorldImage(g, *view, t.arrowShaftImage, size * t.arrowShaftLengthScale,
                       t.arrowShaftWidthScale, pointing, shaft.x, shaft.y);
    }
    if (t.hasFlame) {
        const double exhaust = t.direction + kPi + (relativeThrust ? craftAngle : 0.0);
        const Vec2 flame = along(centre, exhaust, radius + t.flameOffset + r * t.flameLength / 2.0);
        drawWorldImage(g, *view, t.flameImage, r * t.flameLengthScale, t.flameWidthScale, exhaust,
                       flame.x, flame.y);
        const Vec2 nozzle = along(centre, exhaust, radius);
        drawWorldImage(g, *view, t.nozzleImage, t.nozzleScale, t.nozzleScale, exhaust, nozzle.x,
                       nozzle.y);
    }
}

// The bubble's picture spans 2 m at its slot's scale, so it is drawn balloonRadius times that:
// as wide as the balloon. A wobble squashes it, wider by the wobble share and lower by as much.
void TTMass::drawBalloon(Tarn::Graphics& g) const {
    const double s = imageScales[static_cast<std::size_t>(balloonSlot)] * balloonRadius;
    double sx = s;
    double sy = s;
    if (wobbleInput > physics::wobbleThreshold) {
        const double w = std::sin(wobbleInput + wobblePhase) * wobbleAmplitude;
        sx = s * (1.0 + w);
        sy = s * (1.0 - w);
    }
    drawWorldImage(g, *view, imageIds[static_cast<std::size_t>(balloonSlot)], sx, sy, 0.0, x, y);
}

// Eye 1 sits to the right of the centre and eye 2 to the left (as the body is turned). In a
// blink both are shut except the one `look` names; an open eye gets its pupil, moved towards
// where the mass goes, the further the faster up to pupilSpeed.
void TTMass::drawEyes(Tarn::Graphics& g, float bodyScale, double bodyAngle) const {
    using namespace physics::drawing;
    const double c = std::cos(bodyAngle);
    const double s = std::sin(bodyAngle);
    const double speed = std::hypot(vx, vy);
    Vec2 gaze{};
    if (speed >= pupilStillSpeed) {
        const double reach = pupilTravel * radius;
        const double shift = std::min(reach, speed * reach / pupilSpeed);
        gaze = {shift * vx / speed, shift * vy / speed};
    }
    for (int eye = 1; eye <= 2; ++eye) {
        const double across = (eye == 1 ? eyeAcross : -eyeAcross) * radius;
        const double above = eyeAbove * radius;
        const Vec2 at{x + c * across - s * above, y + s * across + c * above};
        const bool open = !blinking || look == eye;
        drawWorldImage(g, *view, open ? eyeOpenImage : eyeClosedImage, bodyScale, bodyScale,
                       bodyAngle, at.x, at.y);
        if (open) {
            const double pupil = pupilScale * bodyScale;
            drawWorldImage(g, *view, pupilImage, pupil, pupil, bodyAngle, at.x + gaze.x,
                           at.y + gaze.y);
        }
    }
}

void TTMass::drawVectorDisplay(Tarn::Graphics& g, float scale, bool components, Vec2 v,
                               const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& head,
                               const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& shaft) const {
    const float depth = physics::drawing::massVectorDepth;
    if (components) {
        drawVector(g, scale, depth, {v.x, 0.0}, head[0].get(), shaft[0].get());
        drawVector(g, scale, depth, {0.0, v.y}, head[1].get(), shaft[1].get());
    } else {
        drawVector(g, scale, depth, v, head[0].get(), shaft[0].get());
    }
}

// With u the direction of v, p = u turned a quarter anticlockwise, the tip T at g = radius +
// |v| scale from the centre and the head's size h = radius / 4: the head runs B + h p, T,
// B - h p with B = centre + (g - h) u; the shaft from T back to the rim.
void TTMass::drawVector(Tarn::Graphics& g, float scale, float depth, Vec2 v, Tarn::TriStrip* head,
                        Tarn::TriStrip* shaft) const {
    const double size = norm(v);
    const double length = size * scale;
    if (head == nullptr || shaft == nullptr || view == nullptr || !(size > 0.0) ||
        physics::drawing::vectorMinShare * radius > length) {
        return;
    }
    const Vec2 u{v.x / size, v.y / size};
    const Vec2 p{-u.y, u.x};
    const Vec2 centre{x, y};
    const double reach = radius + length;
    const double h = physics::drawing::massArrowHeadShare * radius;
    const Vec2 tip = centre + reach * u;
    const Vec2 base = centre + (reach - h) * u;
    const auto place = [&](Tarn::TriStrip* strip, int i, Vec2 point) {
        strip->setPosition(i, static_cast<float>(view->screenX(point.x)),
                           static_cast<float>(view->screenY(point.y)), depth);
    };
    place(head, 0, base + h * p);
    place(head, 1, tip);
    place(head, 2, base - h * p);
    place(shaft, 0, tip);
    place(shaft, 1, centre + radius * u);
    g.drawLineStrip(head, 3);
    g.drawLineStrip(shaft, 2);
}
