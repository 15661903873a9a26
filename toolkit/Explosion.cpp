/*
 * Throws a burst of particles outward from a centre and follows them until the last one dies. init
 * fills two parallel vectors, particles and lifetimes, that share an index; start stamps the clock
 * and wakes the particles; update then steps each live particle or kills it by age. Two flags gate
 * the calls: start does nothing once the burst is spent, and update and draw do nothing unless it
 * is running.
 */
#include "toolkit/Explosion.h"

#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <iostream>

namespace {

constexpr double kTwoPi = 6.28318530718;
// A start an instant after the given time, so that an update at that time is no step.
constexpr double kStartDelay = 1e-10;

} // namespace

void Explosion::init(int n, Tarn::Image* image, ViewManager* newView, Random* newRandom,
                     double startRadius, double endRadius, double lifetime, double particleRadius,
                     double imagePixels, double centreX, double centreY, double centreVX,
                     double centreVY, double gravity) {
    // The negated comparisons also refuse NaN, which a plain <= test would let through.
    if (n < 1 || !(startRadius > 0.0) || !(endRadius > 0.0) || !(lifetime > 0.0) ||
        !(startRadius < endRadius) || newRandom == nullptr) {
        std::cout << "Explosion::init: parameter(s) out of range" << std::endl;
        return;
    }
    clear();
    random = newRandom;
    view = newView;
    count = n;
    // With radii 1 and 5 and a lifetime of 2 the rate is 2. A particle with f = 0.5 then starts
    // 0.5 out, moves at 1 and is 2.5 out after 2 seconds, which is 0.5 x 5.
    const double expansion = (endRadius - startRadius) / lifetime;
    particles.assign(static_cast<std::size_t>(n), Particle{});
    lifetimes.assign(static_cast<std::size_t>(n), 0.0);
    const float scale =
        view != nullptr ? view->getNomObjScale(2.0 * particleRadius, imagePixels) : 1.0f;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const double theta = static_cast<double>(random->uniform()) * kTwoPi;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        const float f = std::sqrt(random->uniform());
        const float u3 = random->uniform();
        lifetimes[i] = lifetime * (1.0 - 0.1 * static_cast<double>(u3));

        Particle& p = particles[i];
        p.view = view;
        p.image = image;
        p.scale = scale;
        p.gravity = gravity;
        p.alive = false;
        p.x = centreX + f * startRadius * c;
        p.y = centreY + f * startRadius * s;
        p.vx = centreVX + f * expansion * c;
        p.vy = centreVY + f * expansion * s;
    }
    spent = false;
    running = false;
}

void Explosion::initAtRest(int n, Tarn::Image* image, ViewManager* newView, Random* newRandom,
                           double startRadius, double endRadius, double lifetime,
                           double particleRadius, double imagePixels, double centreX,
                           double centreY, double gravity) {
    init(n, image, newView, newRandom, startRadius, endRadius, lifetime, particleRadius,
         imagePixels, centreX, centreY, 0.0, 0.0, gravity);
}

void Explosion::start(double t) {
    if (spent) {
        return;
    }
    startTime = t + kStartDelay;
    // The first step is measured from here, so time that passed before the start moves nothing.
    lastUpdateTime = startTime;
    for (Particle& p : particles) {
        p.alive = true;
    }
    running = true;
}

void Explosion::update(double t) {
    if (!running) {
        return;
    }
    const double dt = t - lastUpdateTime;
    if (!(dt > 0.0)) {
        return;
    }
    const double age = t - startTime;
    // Assumes the burst is over until a particle alive on entry proves otherwise. One that dies in
    // this pass still counts, so it takes a further pass with none alive to mark the burst spent.
    running = false;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        if (!p.alive) {
            continue;
        }
        running = true;
        if (lifetimes[i] > age) {
            p.update(dt);
        } else {
            p.alive = false;
        }
    }
    lastUpdateTime = t;
    if (!running) {
        spent = true;
    }
}

void Explosion::draw(Tarn::Graphics& g) const {
    if (!running) {
        return;
    }
    for (const Particle& p : particles) {
        p.draw(g);
    }
}

// Leaves running and spent alone; a burst cleared while running becomes spent at its next later
// update.
void Explosion::clear() {
    particles.clear();
    particles.shrink_to_fit();
    lifetimes.clear();
    lifetimes.shrink_to_fit();
    count = 0;
}
