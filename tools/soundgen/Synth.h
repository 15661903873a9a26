#pragma once

// Small synthesis kit for the game's sounds: oscillators, noise, filters, envelopes, a formant
// voice and helpers for mixing, looping and levels. Everything is mono at kRate.

#include "platform/SoundEngine.h"

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace soundgen {

constexpr double kRate = platform::kMixerRate;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>;

std::size_t samplesOf(double seconds);
Buffer silence(double seconds);

// Equal-tempered frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3".
double noteFrequency(const std::string& name);

// A seeded source of noise, so every build makes the same files.
class Noise {
public:
    explicit Noise(unsigned seed) : engine_(seed) {}
    double white() { return uniform_(engine_) * 2.0 - 1.0; }
    double uniform() { return uniform_(engine_); }
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    std::mt19937 engine_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

// A second-order filter (the usual audio cookbook forms); set again to move it.
class Biquad {
public:
    void lowpass(double frequency, double q);
    void highpass(double frequency, double q);
    // Peak gain 1 at the centre.
    void bandpass(double frequency, double q);
    double process(double x);

private:
    void set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Band-limited oscillators driven by a phase in cycles.
class Oscillator {
public:
    // Advances by one sample at the frequency and answers the phase before the step.
    double step(double frequency);
    double sine(double frequency);
    double saw(double frequency);
    double square(double frequency, double duty = 0.5);
    double triangle(double frequency);
    double phase() const { return phase_; }
    void setPhase(double phase) { phase_ = phase; }

private:
    double phase_ = 0.0;
};

// Piecewise-linear curve over time: (seconds, value) points, held flat outside them.
class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<std::pair<double, double>> points) : points_(points) {}
    void add(double time, double value) { points_.emplace_back(time, value); }
    double at(double time) const;

private:
    std::vector<std::pair<double, double>> points_;
};

// Attack, decay to a sustain level, then release after the note's length.
double adsr(double t, double length, double attack, double decay, double sustain, double release);
// A fast attack and an exponential decay with the given time constant.
double percussive(double t, double attack, double decay);

// Adds source into target from offset on; with wrap, what runs past the end comes in at the
// start again (for loops).
void mixInto(Buffer& target, const Buffer& source, std::size_t offset, double gain,
             bool wrap = false);
// Scales the buffer so its largest sample has the given magnitude.
void normalize(Buffer& buffer, double peak);
// Scales to the peak, then down further when the sound's mean power would stand out (steady
// tones are much louder than clicks of the same peak).
void level(Buffer& buffer, double peak, double maxRms = 0.2);
// Short fades at both ends, so no sound starts or ends with a click.
void softEdges(Buffer& buffer, double fadeIn = 0.003, double fadeOut = 0.01);
// A gentle limiter: tanh-shaped above the knee.
void limit(Buffer& buffer);
// Makes a buffer of length loopLength whose end runs seamlessly into its start: the part past
// loopLength is crossfaded into the beginning.
Buffer seamlessLoop(const Buffer& rendered, std::size_t loopLength);

// The five vowels of the voice: a, e, i, o, u.
struct Formants {
    double f1, f2, f3;
};
Formants vowelFormants(char vowel);

// A sung or spoken vowel line: pitch and vowel move along their curves. Vowel positions are
// indexes into the vowel string ("aeiou", with fractions blending neighbours).
struct VoiceLine {
    double seconds;
    Curve pitch;         // Hz
    Curve vowel;         // index into vowels
    std::string vowels;  // e.g. "ai" for a glide from a to i
    Curve loudness;      // 0..1
    double breath = 0.1; // share of noise in the source
    double vibrato = 0.0;
    double formantScale = 1.0; // above 1 for smaller, brighter voices
};
Buffer voice(const VoiceLine& line, Noise& noise);

} // namespace soundgen
