#include "toolkit/Sparkler.h"

#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <cmath>
#include <iostream>

namespace {

// A start an instant after the given time, so that an update at that time is no step.
constexpr double kStartDelay = 1e-8;

} // namespace

void Sparkler::init(Tarn::Image* newImage, ViewManager* newView, Random* newRandom,
                    double newLifetime, double reach, double particleRadius, double imagePixels,
                    double gravity) {
    if (!(newLifetime > 0.0) || !(reach > 0.0) || !(particleRadius > 0.0) || newRandom == nullptr) {
        std::cout << "Sparkler::init: invalid parameters." << std::endl;
        return;
    }
    freePool();
    pool.assign(kPoolSize, Particle{});
    poolSize = kPoolSize;
    lifetime = newLifetime;
    image = newImage;
    view = newView;
    random = newRandom;
    interval = lifetime / kPoolSize;
    speed = static_cast<float>(reach / lifetime);
    float sparkScale = 1.0f;
    if (view != nullptr) {
        ownScale = view->getNomObjScale(6.0 * particleRadius, imagePixels);
        sparkScale = view->getNomObjScale(2.0 * particleRadius, imagePixels);
    }
    for (Particle& p : pool) {
        p.view = view;
        p.gravity = gravity;
        p.image = image;
        p.scale = sparkScale;
    }
}

void Sparkler::freePool() {
    pool.clear();
    pool.shrink_to_fit();
    poolSize = 0;
}

void Sparkler::start(double t) {
    if (running) {
        return;
    }
    for (Particle& p : pool) {
        p.alive = false;
    }
    next = 0;
    lastUpdateTime = t + kStartDelay;
    lastEmissionTime = t;
    running = true;
}

void Sparkler::stop() {
    if (!running) {
        return;
    }
    for (Particle& p : pool) {
        p.alive = false;
    }
    running = false;
}

void Sparkler::update(double t) {
    if (poolSize == 0) {
        return;
    }
    const double dt = t - lastUpdateTime;
    if (!(dt > 0.0)) {
        return;
    }
    const double due = std::floor((t - lastEmissionTime) / interval);
    if (due > 0.0 && std::isfinite(due)) {
        // Every spark due is emitted and draws its two random values, as many as the gap
        // holds, so the shared generator moves on as it would in short steps; sparks of a long
        // gap overwrite each other in the ring. Only a gap of absurd length (beyond
        // kMaxEmissions sparks, hours of frames) skips the surplus without drawing, so that it
        // cannot loop for ever; the ring still ends where it would have.
        double emit = due;
        if (due > kMaxEmissions) {
            const double skipped = due - kMaxEmissions;
            next = static_cast<int>(std::fmod(next + skipped, static_cast<double>(kPoolSize)));
            emit = kMaxEmissions;
        }
        for (long k = 0; k < static_cast<long>(emit); ++k) {
            Particle& p = pool[static_cast<std::size_t>(next)];
            const float g1 = random->gaussDev();
            const float g2 = random->gaussDev();
            p.x = x;
            p.y = y;
            p.vx = static_cast<double>(speed * g2);
            p.vy = static_cast<double>(speed * g1);
            p.alive = true;
            next = (next + 1) % kPoolSize;
        }
        lastEmissionTime = t;
    }
    for (Particle& p : pool) {
        p.update(dt);
    }
    lastUpdateTime = t;
}

void Sparkler::draw(Tarn::Graphics& g) const {
    if (!running) {
        return;
    }
    for (const Particle& p : pool) {
        p.draw(g);
    }
    if (view != nullptr) {
        drawWorldImage(g, *view, image, ownScale, ownScale, 0.0, x, y);
    }
}
