#pragma once

#include "toolkit/Particle.h"

#include <vector>

// A fountain of sparks from a fixed pool of 60 ballistic particles. One particle is emitted
// every lifetime / 60 seconds from the sparkler's position, with a Gaussian velocity of
// standard deviation reach / lifetime on each axis; it falls under the sparkler's gravity and
// lives until its ring slot is reused 60 emissions later (one lifetime at a steady frame rate)
// or until start or stop kills it. The sparkler's own image, three times a spark's size, sits
// at its position.
//
// Advanced with an absolute time (the world's running clock); it takes the step itself.
// Emission and motion go on whether or not it is running; only drawing depends on it.
class Sparkler {
public:
    static constexpr int kPoolSize = 60;
    // Sparks emitted (and random values drawn) in one update at most; see update.
    static constexpr double kMaxEmissions = 1.0e6;

    Sparkler() = default;
    ~Sparkler() = default;
    Sparkler(const Sparkler&) = delete;
    Sparkler& operator=(const Sparkler&) = delete;

    // Needs lifetime, reach and particle radius > 0 and a random source; otherwise prints
    // "Sparkler::init: invalid parameters." and changes nothing. Replaces any old pool; the
    // running state, the ring index and the position stay.
    void init(Tarn::Image* image, ViewManager* view, Random* random, double lifetime, double reach,
              double particleRadius, double imagePixels, double gravity);
    // Kills every spark and starts emitting from time t; nothing while running.
    void start(double t);
    // Kills every spark and stops; nothing unless running.
    void stop();
    // Emits the sparks due since the last emission (the remainder of an interval is dropped)
    // and moves the pool to time t. Nothing before a successful init or for a time not after
    // the last update.
    void update(double t);
    // While running: every spark, then the sparkler's own image at its position.
    void draw(Tarn::Graphics& g) const;
    // Releases the pool.
    void freePool();

    bool running = false;
    int poolSize = 0;
    std::vector<Particle> pool;
    int next = 0; // the ring index of the next spark
    double lifetime = 0.0;
    double interval = 0.0; // lifetime / 60
    double x = 0.0;        // the emitter, set by the owner at any time
    double y = 0.0;
    float speed = 0.0f; // reach / lifetime
    double lastUpdateTime = 0.0;
    double lastEmissionTime = 0.0;
    Random* random = nullptr;
    ViewManager* view = nullptr;
    Tarn::Image* image = nullptr;
    float ownScale = 1.0f; // the own image's scale at zoom 1
};
