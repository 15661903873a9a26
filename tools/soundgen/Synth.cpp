/*
 * Makes and shapes sound as buffers of float samples at one fixed rate. Oscillators and filters
 * move on by one sample per call and remember their state, so they must be run in time order,
 * while envelopes and curves depend only on the time passed in. Finished buffers can be mixed,
 * levelled, limited, faded or made into loops. The voice joins these pieces: a buzzing source, a
 * softening filter and three resonances that follow the vowels.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace soundgen {

// Rounds to the nearest sample; a negative time counts as zero, which keeps the unsigned result
// from wrapping.
std::size_t samplesOf(double seconds) {
    return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kRate));
}

Buffer silence(double seconds) {
    return Buffer(samplesOf(seconds), 0.0f);
}

double noteFrequency(const std::string& name) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        throw std::invalid_argument("not a note: " + name);
    }
    int semitone = semitones[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    if (at >= name.size()) {
        throw std::invalid_argument("not a note: " + name);
    }
    const int octave = std::stoi(name.substr(at));
    // Octave numbers change at C, so A is 9 semitones into its octave. "Bb3" has semitone 11 - 1 =
    // 10 and lies -12 + 10 - 9 = -11 from A4, which gives about 233.1 Hz.
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// Divides by a0 once here, so process() can leave it out. The stored history is untouched, which
// lets a caller retune the filter while it runs.
void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

namespace {

// At 0 Hz or from half the sample rate up, the filter formulas break down, so the frequency is
// held inside that range.
double clampFrequency(double frequency) {
    return std::clamp(frequency, 10.0, 0.45 * kRate);
}

} // namespace

// Passes the lowest frequencies at a gain of 1. Here and in the two filters below, q must be above
// zero, as it is a divisor.
void Biquad::lowpass(double frequency, double q) {
    const double w = kTwoPi * clampFrequency(frequency) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::highpass(double frequency, double q) {
    const double w = kTwoPi * clampFrequency(frequency) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The gain at the centre is 1 whatever the q; a higher q only narrows the band.
void Biquad::bandpass(double frequency, double q) {
    const double w = kTwoPi * clampFrequency(frequency) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values must be moved first, or both slots would end up holding the newest one.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

namespace {

// The band-limiting correction at a waveform's jump (polynomial approximation).
double polyBlep(double t, double dt) {
    if (dt <= 0.0) {
        return 0.0;
    }
    // Here t is the phase and dt the phase covered by one sample. Just after the jump the
    // correction goes from -1 at t = 0 to 0 at t = dt; just before the jump, below, it rises from
    // 0 towards 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

// Returns the phase before the advance, so the first sample is at 0. floor() keeps the phase
// between 0 and 1, even for a negative frequency.
double Oscillator::step(double frequency) {
    const double before = phase_;
    phase_ += frequency / kRate;
    phase_ -= std::floor(phase_);
    return before;
}

double Oscillator::sine(double frequency) {
    return std::sin(kTwoPi * step(frequency));
}

double Oscillator::saw(double frequency) {
    const double dt = frequency / kRate;
    const double p = step(frequency);
    // At p = 0 the bare saw is -1 and the correction -1, so the result is 0, halfway through the
    // jump.
    return 2.0 * p - 1.0 - polyBlep(p, dt);
}

double Oscillator::square(double frequency, double duty) {
    const double dt = frequency / kRate;
    const double p = step(frequency);
    double value = p < duty ? 1.0 : -1.0;
    value += polyBlep(p, dt);
    // Shifts the phase so that the falling edge at p = duty lands on 0, where polyBlep() expects a
    // jump. The correction is subtracted as this edge goes down.
    double shifted = p + 1.0 - duty;
    shifted -= std::floor(shifted);
    value -= polyBlep(shifted, dt);
    return value;
}

double Oscillator::triangle(double frequency) {
    const double p = step(frequency);
    return 4.0 * std::fabs(p - 0.5) - 1.0;
}

// Joins the points by straight lines and holds the first and last values outside them. The points
// must be in time order. Two at the same time make a jump.
double Curve::at(double time) const {
    if (points_.empty()) {
        return 0.0;
    }
    if (time <= points_.front().first) {
        return points_.front().second;
    }
    for (std::size_t i = 1; i < points_.size(); ++i) {
        if (time <= points_[i].first) {
            const auto& [t0, v0] = points_[i - 1];
            const auto& [t1, v1] = points_[i];
            const double span = t1 - t0;
            return span <= 0.0 ? v1 : v0 + (v1 - v0) * (time - t0) / span;
        }
    }
    return points_.back().second;
}

double adsr(double t, double length, double attack, double decay, double sustain, double release) {
    if (t < 0.0) {
        return 0.0;
    }
    double level;
    // The level freezes at the end of the held length, so a release starts from where the note got
    // to. With a length of 0.05 s and an attack of 0.1 s it starts from 0.5.
    const double held = std::min(t, length);
    if (held < attack) {
        level = held / attack;
    } else if (held < attack + decay) {
        level = 1.0 - (1.0 - sustain) * (held - attack) / decay;
    } else {
        level = sustain;
    }
    if (t > length) {
        const double after = t - length;
        level *= after >= release ? 0.0 : 1.0 - after / release;
    }
    return level;
}

double percussive(double t, double attack, double decay) {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < attack) {
        return t / attack;
    }
    // After each further decay time the level is down to about 37% of what it was.
    return std::exp(-(t - attack) / decay);
}

void mixInto(Buffer& target, const Buffer& source, std::size_t offset, double gain, bool wrap) {
    if (target.empty()) {
        return;
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        std::size_t at = offset + i;
        if (at >= target.size()) {
            if (!wrap) {
                break;
            }
            // The remainder lets a source longer than the target go round more than once.
            at %= target.size();
        }
        target[at] += static_cast<float>(source[i] * gain);
    }
}

void normalize(Buffer& buffer, double peak) {
    float largest = 0.0f;
    for (float sample : buffer) {
        largest = std::max(largest, std::fabs(sample));
    }
    // Silence can't be scaled up to a peak, and dividing by zero would spoil the buffer.
    if (largest <= 0.0f) {
        return;
    }
    const double scale = peak / largest;
    for (float& sample : buffer) {
        sample = static_cast<float>(sample * scale);
    }
}

void level(Buffer& buffer, double peak, double maxRms) {
    normalize(buffer, peak);
    if (buffer.empty()) {
        return;
    }
    double power = 0.0;
    for (float sample : buffer) {
        power += static_cast<double>(sample) * sample;
    }
    const double rms = std::sqrt(power / static_cast<double>(buffer.size()));
    // Only ever turns down, so the peak can end up below the one asked for. With a peak of 0.75
    // and a limit of 0.18, an RMS of 0.25 is scaled by 0.72 and the peak becomes 0.54.
    if (rms > maxRms) {
        const double scale = maxRms / rms;
        for (float& sample : buffer) {
            sample = static_cast<float>(sample * scale);
        }
    }
}

void softEdges(Buffer& buffer, double fadeIn, double fadeOut) {
    // Each fade is cut to the buffer's length. In a short buffer the two overlap and multiply.
    const std::size_t in = std::min(samplesOf(fadeIn), buffer.size());
    for (std::size_t i = 0; i < in; ++i) {
        buffer[i] *= static_cast<float>(static_cast<double>(i) / static_cast<double>(in));
    }
    const std::size_t out = std::min(samplesOf(fadeOut), buffer.size());
    for (std::size_t i = 0; i < out; ++i) {
        buffer[buffer.size() - 1 - i] *=
            static_cast<float>(static_cast<double>(i) / static_cast<double>(out));
    }
}

void limit(Buffer& buffer) {
    constexpr double knee = 0.7;
    for (float& sample : buffer) {
        const double magnitude = std::fabs(sample);
        if (magnitude > knee) {
            // The curve leaves the knee with a slope of 1, so there is no corner, and flattens out
            // towards 1. A sample of 1.0 becomes 0.7 + 0.3 * tanh(1), about 0.93.
            const double shaped =
                knee + (1.0 - knee) * std::tanh((magnitude - knee) / (1.0 - knee));
            sample = static_cast<float>(sample < 0 ? -shaped : shaped);
        }
    }
}

// Blends what was rendered past the loop's end into its start. The first sample is then the one
// that followed the loop's last, so the seam runs on without a click. A rendering that is too
// short is filled up with silence and not blended.
Buffer seamlessLoop(const Buffer& rendered, std::size_t loopLength) {
    Buffer loop(rendered.begin(), rendered.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(loopLength, rendered.size())));
    loop.resize(loopLength, 0.0f);
    const std::size_t overlap = rendered.size() > loopLength ? rendered.size() - loopLength : 0;
    const std::size_t fade = std::min(overlap, loopLength);
    for (std::size_t i = 0; i < fade; ++i) {
        // Equal power, as the two ends are mostly unrelated.
        const double w = 0.5 * kPi * static_cast<double>(i) / static_cast<double>(fade);
        loop[i] =
            static_cast<float>(rendered[i] * std::sin(w) + rendered[loopLength + i] * std::cos(w));
    }
    return loop;
}

Formants vowelFormants(char vowel) {
    switch (vowel) {
    case 'a':
        return {800, 1150, 2900};
    case 'e':
        return {450, 2000, 2800};
    case 'i':
        return {300, 2300, 3000};
    case 'o':
        return {450, 800, 2830};
    case 'u':
        return {325, 700, 2530};
    default:
        return {500, 1500, 2500}; // a neutral schwa
    }
}

// Renders one line of vowels. The vowel curve gives a position in the vowel string, so a fraction
// lies between two sounds, and an empty string gives the neutral vowel throughout.
Buffer voice(const VoiceLine& line, Noise& noise) {
    Buffer out = silence(line.seconds);
    Oscillator glottis;
    Oscillator wobble;
    Biquad tilt;
    tilt.lowpass(3500.0, 0.7);
    Biquad formant[3];
    const double gains[3] = {1.0, 0.6, 0.3};
    const double widths[3] = {90.0, 120.0, 160.0};
    const std::size_t last = line.vowels.empty() ? 0 : line.vowels.size() - 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The formants are retuned once every 64 samples to save work. Sample 0 is among them, so
        // the filters are set before their first use.
        if (i % 64 == 0) {
            const double position = std::clamp(line.vowel.at(t), 0.0, static_cast<double>(last));
            // With the vowels "aei", position 1.25 is a quarter of the way from e to i, so the
            // first formant is 450 - 150 * 0.25 = 412.5 Hz.
            const std::size_t lower = static_cast<std::size_t>(position);
            const std::size_t upper = std::min(lower + 1, last);
            const double blend = position - static_cast<double>(lower);
            const Formants a = vowelFormants(line.vowels.empty() ? ' ' : line.vowels[lower]);
            const Formants b = vowelFormants(line.vowels.empty() ? ' ' : line.vowels[upper]);
            const double f[3] = {a.f1 + (b.f1 - a.f1) * blend, a.f2 + (b.f2 - a.f2) * blend,
                                 a.f3 + (b.f3 - a.f3) * blend};
            for (int k = 0; k < 3; ++k) {
                const double centre = f[k] * line.formantScale;
                // Dividing the centre by the width gives the q that keeps the band's width in Hz
                // fixed as the centre moves.
                formant[k].bandpass(centre, centre / widths[k]);
            }
        }
        const double pitch =
            line.pitch.at(t) * (1.0 + line.vibrato * std::sin(kTwoPi * wobble.step(5.5)));
        const double source =
            (1.0 - line.breath) * glottis.saw(pitch) + line.breath * noise.white();
        const double tilted = tilt.process(source);
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            sum += gains[k] * formant[k].process(tilted);
        }
        out[i] = static_cast<float>(sum * line.loudness.at(t));
    }
    softEdges(out, 0.01, 0.03);
    return out;
}

} // namespace soundgen
