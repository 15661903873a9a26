#pragma once

#include "toolkit/Twinkle.h"

#include <array>

// A ring image round a moving point. Deployed, it grows from nothing to its radius over the
// deploy time; it can wobble between a wide and a tall ellipse,
//   x radius = r (1 + q), y radius = r (1 - q),  q = A cos(phase) x r / R,
// with r the current and R the nominal radius; and once in place it sparkles with two
// twinkles lit in turn at random points of its rim, each following the rim as the halo moves.
// The owner reads the centre and the current radius to test whether a point is inside.
class Halo {
public:
    static constexpr int kTwinkleRoom = 4;
    static constexpr int kTwinklesUsed = 2;

    // The image slots and the random source, for the halo and its twinkles.
    void initTools(ImageManager* images, Random* random);
    // The nominal radius (> 0, metres) and the ring's image slot (set); needs the tools.
    void init(double radius, int imageSlot);
    // Twinkles of the slot, one lit every interval seconds (all three values > 0; they
    // always light 2 m across for 0.5 s).
    void setTwinkles(double size, double duration, double interval, int imageSlot);
    // The wobble's amplitude (a fraction of the radius) and period (|period| >= 0.05 s; a
    // negative one turns the other way); needs init.
    void setWobble(double amplitude, double period);
    // Shows the ring growing from nothing over the time (> 0). A halo that is not ready is
    // hidden instead, silently.
    void deployInTime(double time);
    // Hides the ring and puts its twinkles out.
    void retract();
    // Moves the centre to (x, y) and advances the wobble, the deployment or the twinkles.
    void update(double x, double y, double dt);
    // While shown: the ring, then every lit twinkle.
    void draw(Tarn::Graphics& g) const;

    bool toolsSet = false;
    bool ready = false;
    bool shown = false;
    int imageSlot = 0;
    double radius = 0.0;        // nominal, metres
    double currentRadius = 0.0; // grows while deploying
    double centerX = 0.0;
    double centerY = 0.0;
    bool wobbleOn = false;
    double wobbleAmplitude = 0.0;
    double wobbleOmega = 0.0;
    double wobblePhase = 0.0;
    double wobbleOffset = 0.0;
    bool twinklesOn = false;
    std::array<Twinkle, kTwinkleRoom> twinkles{};
    std::array<double, kTwinkleRoom> twinkleAngles{}; // the rim angle each was lit at
    double twinkleInterval = 0.0;
    double sinceTwinkle = 0.0;
    int nextTwinkle = 0;
    bool deploying = false;
    double deployElapsed = 0.0;
    double deployTime = 0.0;
    ImageManager* images = nullptr;
    Random* random = nullptr;

private:
    void rimPoint(double angle, double& x, double& y) const;
};
