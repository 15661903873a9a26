/*
 * Steps one sprite of a particle effect by its type and draws it through the view; owners fill in
 * the public fields before calling update and draw.
 */
#include "toolkit/Particle.h"

#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <cmath>

void Particle::update(double dt) {
    if (!alive) {
        return;
    }
    switch (type) {
    case kBallistic:
        x += vx * dt;
        y += vy * dt;
        vy += gravity * dt;
        break;
    case kStraight:
        x += vx * dt;
        y += vy * dt;
        break;
    case kHoming: {
        double rx = homingGain * (targetX - x);
        double ry = homingGain * (targetY - y);
        const double rateSq = rx * rx + ry * ry;
        if (rateSq > maxSpeedSq) {
            const double cut = maxSpeed / std::sqrt(rateSq);
            rx *= cut;
            ry *= cut;
        }
        double jx = 0.0;
        double jy = 0.0;
        if (jitter > 0.0 && random != nullptr) {
            // The spread grows with the square root of dt so that the walk doesn't depend on the
            // step size: four steps of 0.01 s scatter as much as one of 0.04 s.
            const auto sd = static_cast<float>(jitter * std::sqrt(dt));
            jx = random->gaussian(0.0f, sd);
            jy = random->gaussian(0.0f, sd);
        }
        x += rx * dt + jx;
        y += ry * dt + jy;
        break;
    }
    default:
        break;
    }
}

void Particle::draw(Tarn::Graphics& g) const {
    if (!alive || view == nullptr) {
        return;
    }
    drawWorldImage(g, *view, image, scale, scale, 0.0, x, y);
}
