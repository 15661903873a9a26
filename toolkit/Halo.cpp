/*
 * Animates a ring image that follows a moving centre, with optional wobble and rim twinkles.
 * initTools must come first, then init; setWobble and deployInTime depend on init, while
 * setTwinkles needs just the tools. Each update moves the centre, then the wobble, and then either
 * grows the ring or runs the twinkles. draw reads the resulting centre, current radius and wobble
 * offset.
 */
#include "toolkit/Halo.h"

#include "toolkit/ImageManager.h"
#include "toolkit/Random.h"

#include <cmath>
#include <iostream>

namespace {

constexpr double kTwoPi = 6.28318530717958;
constexpr double kMinPeriod = 0.05;
// Twinkles always light this size (metres) for this long (seconds).
constexpr double kTwinkleSize = 2.0;
constexpr double kTwinkleDuration = 0.5;

} // namespace

void Halo::initTools(ImageManager* newImages, Random* newRandom) {
    images = newImages;
    random = newRandom;
    for (int i = 0; i < kTwinklesUsed; ++i) {
        twinkles[static_cast<std::size_t>(i)].initTools(images, random);
    }
    toolsSet = images != nullptr && random != nullptr;
}

void Halo::init(double newRadius, int slot) {
    if (!toolsSet) {
        std::cout << "Halo::init: Must call initTools first." << std::endl;
        return;
    }
    if (!images->checkImageSet(slot)) {
        std::cout << "Halo::init: Halo image has not been set yet." << std::endl;
        return;
    }
    // A positive radius is required because update and rimPoint divide by it.
    if (!(newRadius > 0.0)) {
        std::cout << "Halo::init: Radius must be positive." << std::endl;
        return;
    }
    radius = newRadius;
    currentRadius = newRadius;
    imageSlot = slot;
    ready = true;
}

void Halo::setTwinkles(double size, double duration, double interval, int slot) {
    if (!toolsSet) {
        std::cout << "Halo::setTwinkles: must call initTools first." << std::endl;
        return;
    }
    // size and duration are checked but not stored; update lights each twinkle with the constants
    // above.
    if (!(size > 0.0) || !(duration > 0.0) || !(interval > 0.0)) {
        std::cout << "Halo::setTwinkles: parameter value(s) must be positive" << std::endl;
        return;
    }
    for (int i = 0; i < kTwinklesUsed; ++i) {
        twinkles[static_cast<std::size_t>(i)].init(slot);
    }
    twinkleInterval = interval;
    nextTwinkle = 0;
    sinceTwinkle = 0.0;
    twinklesOn = true;
}

void Halo::setWobble(double amplitude, double period) {
    if (!ready) {
        std::cout << "Halo::setWobble: need to initialize halo first." << std::endl;
        return;
    }
    // Tests the magnitude so that a negative period passes; it also keeps the division below away
    // from zero.
    if (std::fabs(period) < kMinPeriod) {
        std::cout << "Halo::setWobble: period must be bigger." << std::endl;
        return;
    }
    wobbleOn = true;
    wobbleAmplitude = amplitude;
    wobbleOmega = kTwoPi / period;
    wobblePhase = 0.0;
}

void Halo::deployInTime(double time) {
    if (!ready) {
        shown = false;
        return;
    }
    // update divides by this time. A refused call leaves the current deployment as it was.
    if (!(time > 0.0)) {
        std::cout << "Halo::deployInTime: Specified time must be positive." << std::endl;
        return;
    }
    deployElapsed = 0.0;
    deploying = true;
    currentRadius = 0.0;
    shown = true;
    deployTime = time;
}

void Halo::retract() {
    shown = false;
    deploying = false;
    if (twinklesOn) {
        sinceTwinkle = 0.0;
        // update does not age twinkles while the ring is hidden, so one left lit would show again
        // at the next deployment.
        for (int i = 0; i < kTwinklesUsed; ++i) {
            twinkles[static_cast<std::size_t>(i)].lit = false;
        }
    }
}

// Gives the same ellipse that draw uses for a fully deployed ring: with radius 10 and a wobble
// offset of 1 it reaches 11 sideways and 9 upwards.
void Halo::rimPoint(double angle, double& x, double& y) const {
    const double q = wobbleOffset / radius;
    x = centerX + std::cos(angle) * radius * (1.0 + q);
    y = centerY + std::sin(angle) * radius * (1.0 - q);
}

void Halo::update(double x, double y, double dt) {
    centerX = x;
    centerY = y;
    if (wobbleOn) {
        wobblePhase = std::fmod(wobblePhase + wobbleOmega * dt, kTwoPi);
        // fmod keeps the sign of its argument, so a negative period needs this to bring the phase
        // back to a positive angle.
        if (wobblePhase < 0.0) {
            wobblePhase += kTwoPi;
        }
        // Before init the radius is 0 and there is no ring to wobble.
        wobbleOffset =
            radius > 0.0 ? std::cos(wobblePhase) * wobbleAmplitude * currentRadius / radius : 0.0;
    }
    if (deploying) {
        deployElapsed += dt;
        if (deployElapsed > deployTime) {
            deploying = false;
            deployElapsed = deployTime;
        }
        // Growth is linear: with radius 10 and a deploy time of 2, half a second gives 2.5.
        // Clamping the elapsed time above keeps a long last step from overshooting.
        currentRadius = radius * deployElapsed / deployTime;
        return;
    }
    if (!shown || !twinklesOn) {
        return;
    }
    sinceTwinkle += dt;
    const bool lightOne = sinceTwinkle > twinkleInterval;
    if (lightOne) {
        const auto k = static_cast<std::size_t>(nextTwinkle);
        twinkleAngles[k] = random->floatRange(-3.14159f, 3.14159f);
        double rx = 0.0;
        double ry = 0.0;
        rimPoint(twinkleAngles[k], rx, ry);
        twinkles[k].light(rx, ry, kTwinkleSize, kTwinkleDuration);
    }
    for (int i = 0; i < kTwinklesUsed; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The twinkle just lit is already placed for this update, so it must not be aged by dt as
        // well.
        if ((lightOne && i == nextTwinkle) || !twinkles[k].lit) {
            continue;
        }
        double rx = 0.0;
        double ry = 0.0;
        rimPoint(twinkleAngles[k], rx, ry);
        twinkles[k].updateAt(rx, ry, dt);
    }
    if (lightOne) {
        // Waits until after the loop, which still compares against nextTwinkle. Any time beyond
        // the interval is dropped, so an update lights at most one twinkle.
        sinceTwinkle = 0.0;
        nextTwinkle = (nextTwinkle + 1) % kTwinklesUsed;
    }
}

void Halo::draw(Tarn::Graphics& g) const {
    if (!shown) {
        return;
    }
    const double offset = wobbleOn ? wobbleOffset : 0.0;
    // The radii multiply the slot's entry 0 scale, so that scale has to be the one that draws a
    // ring of radius 1.
    images->drawWithScale2(g, imageSlot, centerX, centerY, currentRadius + offset,
                           currentRadius - offset, 0.0);
    if (!twinklesOn) {
        return;
    }
    for (int i = 0; i < kTwinklesUsed; ++i) {
        const Twinkle& twinkle = twinkles[static_cast<std::size_t>(i)];
        if (twinkle.lit) {
            twinkle.draw(g);
        }
    }
}
