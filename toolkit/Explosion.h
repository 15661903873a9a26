#pragma once

#include "toolkit/Particle.h"

#include <vector>

// A one-shot burst of ballistic particles. At init every particle gets a random direction, a
// radial fraction f = sqrt(u) (uniform over the disc) and a lifetime between 0.9 and 1.0 of the
// given one; it starts f x the start radius from the centre and moves out at
// f x (end radius - start radius) / lifetime on top of the centre's velocity, so that, gravity
// apart, it reaches f x the end radius when the lifetime has passed.
//
// Advanced with an absolute time (the world's running clock); it takes the step itself.
// Lifecycle: spent at construction -> init -> ready -> start -> running -> particles die by
// age -> spent, one update after the last one died. A spent explosion needs a new init
// before it can start again; init may be called at any time and rebuilds the burst.
class Explosion {
public:
    Explosion() = default;
    ~Explosion() = default;
    Explosion(const Explosion&) = delete;
    Explosion& operator=(const Explosion&) = delete;

    // Needs count >= 1, 0 < start radius < end radius, lifetime > 0 and a random source;
    // otherwise prints "Explosion::init: parameter(s) out of range" and changes nothing. The
    // particle radius (metres) and the image's pixel width give the drawing scale.
    void init(int count, Tarn::Image* image, ViewManager* view, Random* random, double startRadius,
              double endRadius, double lifetime, double particleRadius, double imagePixels,
              double centreX, double centreY, double centreVX, double centreVY, double gravity);
    // init with the centre at rest.
    void initAtRest(int count, Tarn::Image* image, ViewManager* view, Random* random,
                    double startRadius, double endRadius, double lifetime, double particleRadius,
                    double imagePixels, double centreX, double centreY, double gravity);
    // Every particle alive and the burst running from time t; nothing when spent.
    void start(double t);
    // Advances the burst to time t; a time not after the last update changes nothing.
    void update(double t);
    // While running, every particle (dead ones draw nothing).
    void draw(Tarn::Graphics& g) const;
    // Releases the particles; count 0.
    void clear();

    bool running = false;
    bool spent = true;
    int count = 0;
    std::vector<Particle> particles;
    std::vector<double> lifetimes; // seconds, per particle
    double startTime = 0.0;
    double lastUpdateTime = 0.0;
    Random* random = nullptr;
    ViewManager* view = nullptr;
};
