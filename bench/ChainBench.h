#pragma once

#include <cmath>

// The chain both engines step: n point masses of 1 kg on n - 1 rigid links, the first held in
// place, released straight at an angle from straight down and swinging under gravity, stepped
// at the game's frame rate. (Released from the horizontal, a long chain's free end whips faster
// than a fixed step can follow for long; from this angle it swings steadily for hours.)
namespace chainbench {

inline constexpr double link = 0.5;      // m
inline constexpr double release = 0.5;   // rad from straight down
inline constexpr double gravity = -9.81; // m/s^2
inline constexpr double step = 0.005;    // s: 200 steps a second
inline constexpr int smallest = 2;       // masses
inline constexpr int largest = 64;

// How closely an engine keeps the chain's physics over a flight of accuracySeconds: the largest
// relative error of a link's length at the end of any step, and the change of the chain's
// energy at the end as a share of its free energy (what it has above hanging straight down).
inline constexpr double accuracySeconds = 10.0;
struct Accuracy {
    double linkError = NAN;
    double energyChange = NAN;
};

// The chain's free energy (J): mass i hangs i links down the line, released at the angle.
inline double freeEnergy(int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += -gravity * i * link * (1.0 - std::cos(release));
    }
    return sum;
}

// Box2D's chain flown for the accuracy (only when Box2D is built in).
Accuracy box2dAccuracy(int n);

} // namespace chainbench
