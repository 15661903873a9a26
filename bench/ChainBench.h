#pragma once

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

} // namespace chainbench
