// The game's sound effects, voices and loops, each made from a few synthesis steps.
#include "Recipes.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

// Fills a buffer from a function of the time in seconds.
template <class F> Buffer render(double seconds, F sample) {
    // Calls sample once per output sample, in rising time order. The callers' lambdas depend on
    // this, because filters, oscillators and Noise objects captured by reference move on by one
    // step per call; skipping, repeating or reordering calls would change their sound.
    Buffer out = silence(seconds);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Time is worked out afresh from the index instead of being summed up, so rounding errors
        // do not build up over a long buffer.
        out[i] = static_cast<float>(sample(static_cast<double>(i) / kRate));
    }
    return out;
}

// A one-shot sound: no clicks at the ends, a common peak level.
Buffer finish(Buffer buffer, double peak = 0.8) {
    // The level is set last, so neither the edge treatment nor the limiter can shift the final
    // peak afterwards.
    softEdges(buffer);
    limit(buffer);
    // The cap makes 0.8 the loudest peak a one-shot can ask for: a request of 0.45 stays 0.45,
    // while 0.9 would become 0.8.
    level(buffer, std::min(peak, 0.8));
    return buffer;
}

// A loop of the given length from a rendering that runs a little longer.
Buffer finishLoop(const Buffer& rendered, double seconds, double peak = 0.7) {
    // The rendering has to be longer than the loop, as the surplus is what the seam is made from;
    // callers here render 0.1 or 0.15 s extra. The edges are not softened as in finish, since a
    // fade at the ends would be heard as a dip at every repeat.
    Buffer loop = seamlessLoop(rendered, samplesOf(seconds));
    level(loop, peak);
    return loop;
}

// Band-passed noise with a percussive envelope.
Buffer noiseHit(Noise& noise, double seconds, double centre, double q, double attack,
                double decay) {
    // The filter starts fresh for every hit, but the noise belongs to the caller and runs on.
    // Successive hits therefore differ, and changing the length of one hit shifts the random
    // numbers drawn by everything after it.
    Biquad band;
    band.bandpass(centre, q);
    return render(seconds, [&](double t) {
        return band.process(noise.white()) * percussive(t, attack, decay);
    });
}

// Decaying sine partials: bells, chimes, wood and metal.
struct Mode {
    // In hertz. It stays fixed for the whole sound, which is why modes can take the phase straight
    // from the time.
    double frequency;
    double amplitude;
    // Handed to percussive as this partial's own decay, so high partials can die away sooner than
    // low ones.
    double decay;
};
Buffer modes(double seconds, const std::vector<Mode>& list, double attack = 0.001) {
    // Partials are summed without scaling, so the result can go beyond 1; callers bring it back
    // with finish or level, or mix it in at a reduced gain.
    return render(seconds, [&](double t) {
        double sum = 0.0;
        for (const Mode& m : list) {
            sum +=
                m.amplitude * std::sin(kTwoPi * m.frequency * t) * percussive(t, attack, m.decay);
        }
        return sum;
    });
}

// A sine whose frequency follows a curve, with the phase carried along.
Buffer sweep(double seconds, const Curve& frequency, const Curve& loudness, double harmonics = 0) {
    // The oscillator adds up phase sample by sample. Computing sin(2 pi f t) with a moving f would
    // be wrong, because every change of f would also rescale the time already passed and bend the
    // pitch away from the curve.
    Oscillator osc;
    return render(seconds, [&](double t) {
        const double p = osc.step(frequency.at(t));
        // The phase is counted in cycles. Doubling it gives a partial one octave up that stays
        // locked to the fundamental through the whole sweep; harmonics is its amplitude, and 0
        // leaves a pure sine.
        const double s = std::sin(kTwoPi * p) + harmonics * std::sin(2.0 * kTwoPi * p);
        return s * loudness.at(t);
    });
}

// ---- Effects ----------------------------------------------------------------------------

Buffer anticipation() {
    Noise noise(11);
    const double length = 2.2;
    Buffer out = silence(length);
    // A snare roll that grows faster and louder.
    double t = 0.0;
    // Strokes stop starting at 1.9 s, which leaves 0.3 s of the buffer for the last 0.08 s stroke
    // and for the tone to fade.
    while (t < 1.9) {
        const double progress = t / 1.9;
        Buffer stroke = noiseHit(noise, 0.08, 2200.0, 0.9, 0.001, 0.025);
        mixInto(out, stroke, samplesOf(t), 0.25 + 0.75 * progress);
        // The gap shrinks from 70 ms towards 35 ms. Halfway, at t = 0.95, progress is 0.5, so the
        // stroke is mixed at 0.625 and the next one follows after 52.5 ms.
        t += 0.07 - 0.035 * progress;
    }
    // A rising tone underneath.
    Buffer tone = sweep(length, {{0.0, 196.0}, {1.9, 392.0}},
                        {{0.0, 0.0}, {0.3, 0.15}, {1.9, 0.5}, {2.1, 0.0}}, 0.3);
    // The tone climbs one octave, from 196 to 392 Hz, and its loudness is back at zero by 2.1 s,
    // just inside the 2.2 s buffer.
    mixInto(out, tone, 0, 1.0);
    return finish(out);
}

Buffer cheer() {
    Noise noise(12);
    const double length = 2.8;
    Buffer out = silence(length);
    const char* shouts[] = {"ei", "ua", "ea", "ai", "uo"};
    for (int k = 0; k < 14; ++k) {
        // The latest start plus the longest voice is 0.4 + 2.2 = 2.6 s, so every shout ends within
        // the 2.8 s buffer. Raise length along with either range.
        const double start = noise.range(0.0, 0.4);
        const double seconds = noise.range(1.2, 2.2);
        const double pitch = noise.range(190.0, 420.0);
        // Each voice rises and then sags around its own pitch: 300 Hz gives 240, then 345 at 0.25
        // s, then 270 at the end. The vowel position moves from the first letter of the shout to
        // the second over the first 60 percent.
        VoiceLine line{seconds,
                       {{0.0, pitch * 0.8}, {0.25, pitch * 1.15}, {seconds, pitch * 0.9}},
                       {{0.0, 0.0}, {seconds * 0.6, 1.0}},
                       shouts[k % 5],
                       {{0.0, 0.0}, {0.08, 1.0}, {seconds * 0.6, 0.7}, {seconds, 0.0}},
                       0.25,
                       0.03,
                       noise.range(1.05, 1.35)};
        mixInto(out, voice(line, noise), samplesOf(start), noise.range(0.5, 1.0));
    }
    // Clapping.
    for (int k = 0; k < 260; ++k) {
        const double when = noise.range(0.05, length - 0.2);
        // Full strength up to 1.8 s, then falling in a straight line: a clap at 2.3 s has fade 0.5
        // and is mixed at 0.25. The latest clap, at 2.6 s, still has 0.2, so the factor does not
        // turn negative.
        const double fade = 1.0 - std::max(0.0, when - 1.8) / 1.0;
        Buffer clap = noiseHit(noise, 0.04, noise.range(900.0, 2600.0), 1.2, 0.0005, 0.008);
        mixInto(out, clap, samplesOf(when), 0.5 * fade);
    }
    return finish(out);
}

Buffer gulp() {
    Buffer out = silence(0.45);
    // Two short sweeps back to back: the pitch drops from 320 to 120 Hz, then a second one
    // starting at 0.2 s rises from 140 to 360 Hz. Both are silent before their 0.2 s buffers end,
    // so the join makes no step.
    mixInto(out, sweep(0.2, {{0.0, 320.0}, {0.15, 120.0}}, {{0.0, 0.0}, {0.01, 1.0}, {0.18, 0.0}}),
            0, 1.0);
    mixInto(out, sweep(0.2, {{0.0, 140.0}, {0.12, 360.0}}, {{0.0, 0.0}, {0.01, 0.8}, {0.15, 0.0}}),
            samplesOf(0.2), 1.0);
    return finish(out);
}

Buffer bigDoor() {
    Noise noise(14);
    const double length = 2.0;
    Biquad low;
    low.lowpass(300.0, 0.7);
    // The filter lives outside the lambda because it needs its history from one sample to the
    // next; declared inside, it would start from rest on every sample.
    Buffer out = render(length, [&](double t) {
        const double thump = std::sin(kTwoPi * 55.0 * t) * percussive(t, 0.003, 0.35);
        const double rumble = low.process(noise.white()) * percussive(t, 0.005, 0.6);
        return thump + 1.5 * rumble;
    });
    // The upper partials are not whole multiples of 320 Hz (587 is about 1.83 times it), so the
    // ring sounds like struck metal and not like a note. It enters 20 ms after the thump.
    mixInto(out,
            modes(1.2, {{320, 0.4, 0.4}, {587, 0.3, 0.3}, {891, 0.25, 0.25}, {1290, 0.15, 0.2}}),
            samplesOf(0.02), 0.6);
    return finish(out);
}

Buffer zap() {
    Noise noise(15);
    Oscillator osc;
    Biquad jitter;
    jitter.lowpass(80.0, 0.7);
    return finish(render(0.55, [&](double t) {
        // The pitch dives from 1750 Hz at the start to about 285 Hz at the end; the added 150 Hz
        // is the floor it approaches.
        const double f = 1600.0 * std::exp(-t * 4.5) + 150.0;
        // The low-pass at 80 Hz turns white noise into a slow random drift, which bends the pitch.
        // Little of the noise gets through, hence the factor of 4.
        const double wobble = 1.0 + 4.0 * jitter.process(noise.white());
        // The threshold sets how often a click occurs. The second random number is drawn only when
        // one does, so changing the threshold also changes the whole noise sequence that follows.
        const double crackle = noise.uniform() < 0.02 ? noise.white() : 0.0;
        return (0.7 * osc.saw(f * wobble) + crackle) * percussive(t, 0.002, 0.18);
    }));
}

Buffer sparkler() {
    Noise noise(16);
    const double length = 2.0;
    Biquad hiss;
    hiss.highpass(3000.0, 0.7);
    // Runs 0.15 s past the loop length to give finishLoop its surplus.
    Buffer out = render(length + 0.15, [&](double) { return 0.12 * hiss.process(noise.white()); });
    // Crackles are also scattered over the surplus, starting as late as 2.1 s, so the stretch used
    // for the seam is as dense as the rest. The last one ends by 2.12 s, inside the 2.15 s
    // rendering.
    for (int k = 0; k < 150; ++k) {
        Buffer crackle = noiseHit(noise, 0.02, noise.range(2000.0, 8000.0), 2.0, 0.0002,
                                  noise.range(0.001, 0.004));
        mixInto(out, crackle, samplesOf(noise.range(0.0, length + 0.1)), noise.range(0.3, 1.0));
    }
    return finishLoop(out, length, 0.6);
}

Buffer boom() {
    Noise noise(17);
    Biquad low;
    Oscillator sub;
    return finish(render(2.4,
                         [&](double t) {
                             // The filter is retuned before every sample, closing from 3000 Hz
                             // towards 200 Hz; at 0.1 s it is near 1740 Hz. This needs lowpass to
                             // leave the filter's history alone, or the noise would lose its
                             // continuity.
                             low.lowpass(200.0 + 2800.0 * std::exp(-t * 6.0), 0.8);
                             const double body =
                                 low.process(noise.white()) * percussive(t, 0.004, 0.55);
                             // The thump slides from 65 Hz towards 35 Hz, so it goes through an
                             // oscillator that carries its phase instead of a sine of the time.
                             const double thump = sub.sine(35.0 + 30.0 * std::exp(-t * 5.0)) *
                                                  percussive(t, 0.004, 0.4);
                             return 1.2 * body + thump;
                         }),
                  0.8);
}

Buffer woodBlock(Noise& noise, double pitch) {
    // Both partials die within hundredths of a second, which makes a knock and not a tone. The
    // upper one lies at 2.7 times the pitch, so 2400 Hz adds 6480 Hz.
    Buffer click = modes(0.12, {{pitch, 1.0, 0.025}, {pitch * 2.7, 0.4, 0.012}});
    mixInto(click, noiseHit(noise, 0.02, pitch * 2.0, 2.0, 0.0003, 0.003), 0, 0.5);
    return click;
}

Buffer tickTock() {
    Noise noise(18);
    // The two clicks lie half a second apart in a buffer of one second, so the beat stays even
    // when the sound repeats.
    Buffer out = silence(1.0);
    mixInto(out, woodBlock(noise, 2400.0), 0, 1.0);
    mixInto(out, woodBlock(noise, 1500.0), samplesOf(0.5), 1.0);
    // Only the level is set here. The tick begins on the very first sample, where softened edges
    // would take off its attack, and the buffer is silent from 0.62 s on, so the loop needs no
    // seam.
    level(out, 0.7);
    return out;
}

Buffer motorIdle() {
    // Every part repeats after exactly one loop, so the loop's end runs on into its start: the
    // hum's partials and the firing make whole cycles in it, and the noise is one loop of
    // white noise played twice through the filter, keeping the second pass (the filter has
    // settled into the same periodic state by then).
    Noise noise(19);
    // Every rate below must fit a whole number of times: in 2 s the hum makes 80, 160 and 240
    // cycles and the engine fires 24 times. A length of 2.04 s would cut the firing at 24.48 and
    // click at the seam.
    const double length = 2.0;
    const std::size_t samples = samplesOf(length);
    std::vector<double> white(samples);
    for (double& value : white) {
        value = noise.white();
    }
    Biquad low;
    low.lowpass(250.0, 1.0);
    // The first pass only settles the filter; its output is dropped. It has to cover exactly the
    // same samples in the same order as the second pass inside render.
    for (double value : white) {
        low.process(value);
    }
    // Steps through white once per rendered sample with no bounds check, so the buffer made by
    // render must not have more samples than white; both sizes come from the same length.
    std::size_t index = 0;
    Buffer out = render(length, [&](double t) {
        const double hum = std::sin(kTwoPi * 40.0 * t) + 0.5 * std::sin(kTwoPi * 80.0 * t) +
                           0.25 * std::sin(kTwoPi * 120.0 * t);
        // A firing every twelfth of a second: a 2 ms rise, then a decay.
        const double phase = std::fmod(t * 12.0, 1.0);
        // Phase counts twelfths of a second, so 2 ms is 0.024 of it. The rise starts from zero,
        // which avoids a jump when the phase wraps; the decay is down to about 0.05 halfway
        // through.
        const double firing = std::exp(-phase * 6.0) * std::min(1.0, phase / (12.0 * 0.002));
        return 0.4 * hum * (0.6 + 0.4 * firing) + 1.5 * low.process(white[index++]) * firing;
    });
    level(out, 0.7);
    return out;
}

Buffer warning() {
    Biquad soften;
    soften.lowpass(3000.0, 0.7);
    Oscillator osc;
    return finish(
        render(1.6,
               [&](double t) {
                   // Eight steps of 0.2 s, with even ones at 880 Hz and odd ones at 660 Hz.
                   const int step = static_cast<int>(t / 0.2);
                   const double f = step % 2 == 0 ? 880.0 : 660.0;
                   const double local = std::fmod(t, 0.2);
                   // Opens and closes each step over 5 ms: 2.5 ms after a step begins, the gate is
                   // 0.5. It reaches zero where the pitch changes, and it is applied after the
                   // filter, so the filter's ringing is muted there as well.
                   const double gate = std::min({1.0, local / 0.005, (0.2 - local) / 0.005});
                   return soften.process(osc.square(f)) * gate;
               }),
        0.6);
}

Buffer splat(unsigned seed, double squelchFrom, double squelchTo, int hits) {
    Noise noise(seed);
    // Hits start 0.12 s apart and last 0.45 s, so this leaves 0.05 s after the last one: two hits
    // give 0.62 s and end at 0.57 s. At least one hit is expected.
    const double length = 0.5 + 0.12 * (hits - 1);
    Buffer out = silence(length);
    for (int h = 0; h < hits; ++h) {
        // New filters for every hit, so none starts with the ringing of the one before; the noise
        // runs on, so the hits still differ.
        Biquad wet;
        Biquad low;
        low.lowpass(1500.0, 0.7);
        Buffer one = render(0.45, [&](double t) {
            // The resonance slides down from squelchFrom to squelchTo. With 1400 and 300 it is
            // near 631 Hz after 0.1 s.
            wet.bandpass(squelchTo + (squelchFrom - squelchTo) * std::exp(-t * 12.0), 3.0);
            const double body = low.process(noise.white()) * percussive(t, 0.001, 0.05);
            const double squelch = wet.process(noise.white()) * percussive(t, 0.004, 0.09);
            const double thud = std::sin(kTwoPi * 90.0 * t) * percussive(t, 0.002, 0.06);
            return body + 2.5 * squelch + thud;
        });
        mixInto(out, one, samplesOf(0.12 * h), h == 0 ? 1.0 : 0.6);
    }
    return finish(out);
}

Buffer downAndUp() {
    Noise noise(20);
    Oscillator osc;
    Oscillator wobble;
    Biquad breath;
    breath.bandpass(1200.0, 1.0);
    const Curve pitch{{0.0, 1400.0}, {0.55, 480.0}, {1.1, 1500.0}};
    return finish(render(1.2,
                         [&](double t) {
                             // A vibrato of one percent, six times a second, on top of the pitch
                             // curve. The oscillator and the breath filter below share this
                             // frequency, so the breath follows the tone.
                             const double f =
                                 pitch.at(t) * (1.0 + 0.01 * std::sin(kTwoPi * wobble.step(6.0)));
                             breath.bandpass(f, 4.0);
                             return (osc.sine(f) + 0.3 * breath.process(noise.white())) *
                                    adsr(t, 1.1, 0.03, 0.1, 0.8, 0.08);
                         }),
                  0.6);
}

// Beeps of a square tone at fixed times, as a loop of the given length.
Buffer beeps(double length, double frequency, double beep, const std::vector<double>& starts) {
    Biquad soften;
    soften.lowpass(4000.0, 0.7);
    Oscillator osc;
    Buffer out = render(length, [&](double t) {
        double gate = 0.0;
        for (double s : starts) {
            // A beep should end before the loop does, so that both ends of the loop are silent.
            // Where beeps overlap, the later one in the list sets the gate; they do not add up. A
            // beep under 6 ms never opens fully: 4 ms reaches only two thirds.
            const double local = t - s;
            if (local >= 0.0 && local < beep) {
                gate = std::min({1.0, local / 0.003, (beep - local) / 0.003});
            }
        }
        // The oscillator and the filter keep running while the gate is shut, so a beep picks up a
        // running tone and not the filter's start-up.
        return soften.process(osc.square(frequency)) * gate;
    });
    // No softened edges here: a beep may start at time 0, and its 3 ms ramps already remove the
    // clicks.
    level(out, 0.55);
    return out;
}

Buffer whistle() {
    Noise noise(21);
    Oscillator osc;
    Biquad air;
    air.bandpass(2800.0, 6.0);
    return finish(render(0.9,
                         [&](double t) {
                             // One 32 Hz wave moves loudness and pitch together: at its crest the
                             // tone has full strength and is 1.5 percent sharp, in its trough it
                             // has 0.3 of the strength and is as much flat.
                             const double trill = 0.65 + 0.35 * std::sin(kTwoPi * 32.0 * t);
                             const double f = 2800.0 * (1.0 + 0.015 * std::sin(kTwoPi * 32.0 * t));
                             return (osc.sine(f) * trill + 0.4 * air.process(noise.white())) *
                                    adsr(t, 0.8, 0.02, 0.05, 0.85, 0.08);
                         }),
                  0.55);
}

Buffer firework(unsigned seed, double launch, int bangs, double crackleSeconds, bool whistling) {
    Noise noise(seed);
    // Bangs last 1.2 s and start 0.3 s apart, so the last one fits as long as crackleSeconds is at
    // least 0.3. With launch 0.3, five bangs and 0.6 s of crackle, the length is 3.0 s and the
    // last bang runs from 1.5 to 2.7 s.
    const double length = launch + 0.3 * bangs + crackleSeconds + 0.6;
    Buffer out = silence(length);
    // A launch of 0 leaves out the rise, and the first bang opens the sound.
    if (launch > 0.0) {
        Biquad whoosh;
        Oscillator tone;
        Buffer rise = render(launch, [&](double t) {
            const double progress = t / launch;
            whoosh.bandpass(400.0 + 2400.0 * progress, 2.0);
            const double air = whoosh.process(noise.white());
            // The oscillator is stepped only when whistling is set; otherwise the rise is noise
            // alone.
            const double sing = whistling ? 0.3 * tone.sine(900.0 + 1500.0 * progress) : 0.0;
            return (air + sing) * (0.2 + 0.8 * progress);
        });
        mixInto(out, rise, 0, 0.8);
    }
    for (int b = 0; b < bangs; ++b) {
        Biquad low;
        Buffer bang = render(1.2, [&](double t) {
            low.lowpass(300.0 + 4000.0 * std::exp(-t * 9.0), 0.7);
            return low.process(noise.white()) * percussive(t, 0.002, 0.25) +
                   0.6 * std::sin(kTwoPi * 60.0 * t) * percussive(t, 0.002, 0.15);
        });
        mixInto(out, bang, samplesOf(launch + 0.3 * b), b == 0 ? 1.0 : 0.8);
    }
    const double crackleStart = launch + 0.3 * bangs;
    // Seventy pops for each second of crackle, cut down to a whole number.
    for (int k = 0; k < static_cast<int>(crackleSeconds * 70); ++k) {
        const double when = crackleStart + noise.range(0.0, crackleSeconds);
        // Pops weaken the later they fall. The extra 0.1 keeps the last ones just audible: with 1
        // s of crackle the fade ends near 0.09 and not at 0.
        const double fade = 1.0 - (when - crackleStart) / (crackleSeconds + 0.1);
        Buffer pop = noiseHit(noise, 0.02, noise.range(1500.0, 6000.0), 1.5, 0.0003,
                              noise.range(0.002, 0.006));
        mixInto(out, pop, samplesOf(when), 0.35 * fade);
    }
    return finish(out, 0.75);
}

Buffer pop() {
    Noise noise(22);
    Biquad high;
    high.highpass(300.0, 0.7);
    Buffer out = render(0.25, [&](double t) {
        return high.process(noise.white()) * percussive(t, 0.0005, 0.035) +
               0.4 * std::sin(kTwoPi * 180.0 * t) * percussive(t, 0.001, 0.04);
    });
    return finish(out, 0.75);
}

Buffer corkPop() {
    Noise noise(23);
    Biquad body;
    Buffer out = render(0.22, [&](double t) {
        // The resonance climbs from 500 to 1400 Hz in the first 30 ms and then stays, passing 950
        // Hz at 15 ms. Without the min it would go on rising for the whole sound.
        body.bandpass(500.0 + 900.0 * std::min(1.0, t / 0.03), 8.0);
        return body.process(noise.white()) * percussive(t, 0.001, 0.04);
    });
    return finish(out, 0.8);
}

Buffer missileWhistle() {
    Noise noise(24);
    Oscillator osc;
    Biquad air;
    return finish(render(2.3,
                         [&](double t) {
                             // The pitch falls from 2200 Hz to about 890 Hz at the end, while the
                             // last factor below raises the loudness from 0.4 to 1.
                             const double f = 700.0 + 1500.0 * std::exp(-t * 0.9);
                             air.bandpass(f, 8.0);
                             return (osc.sine(f) + 0.5 * air.process(noise.white())) *
                                    adsr(t, 2.2, 0.2, 0.1, 1.0, 0.1) * (0.4 + 0.6 * t / 2.3);
                         }),
                  0.6);
}

Buffer deflate() {
    Noise noise(25);
    Oscillator reed;
    Biquad mouth;
    return finish(render(1.6,
                         [&](double t) {
                             const double f = 95.0 - 35.0 * t / 1.6;
                             const double flutter = 0.6 + 0.4 * std::sin(kTwoPi * 23.0 * t);
                             mouth.bandpass(900.0 - 300.0 * t / 1.6, 2.0);
                             // The noise is added before the filter, so the reed and the breath
                             // pass through the same sinking resonance and sound like one source.
                             const double source = reed.saw(f) * flutter + 0.3 * noise.white();
                             return mouth.process(source) * adsr(t, 1.45, 0.02, 0.2, 0.8, 0.15);
                         }),
                  0.7);
}

Buffer inflate(unsigned seed, int strokes) {
    Noise noise(seed);
    // A single stroke takes a full second; several are shortened to 0.38 s each, so three strokes
    // fill 1.24 s including the tail.
    const double stroke = strokes == 1 ? 1.0 : 0.38;
    Buffer out = silence(stroke * strokes + 0.1);
    for (int s = 0; s < strokes; ++s) {
        Biquad air;
        Buffer one = render(stroke, [&](double t) {
            const double progress = t / stroke;
            air.bandpass(700.0 + 1800.0 * progress + 200.0 * s, 2.5);
            // The half sine starts and ends every stroke at zero, so strokes laid end to end join
            // without a step. The filter above also starts each further stroke 200 Hz higher, as
            // if the pressure grew.
            return air.process(noise.white()) * std::sin(kPi * progress);
        });
        mixInto(out, one, samplesOf(stroke * s), 1.0);
    }
    return finish(out, 0.7);
}

Buffer chime() {
    // The other partials are set as ratios of this one, so changing it moves the whole chime. The
    // ratios are close to those of a freely vibrating bar, and the higher a partial, the sooner it
    // fades.
    const double f = 880.0;
    return finish(
        modes(2.6,
              {{f, 1.0, 1.4}, {f * 2.76, 0.5, 0.7}, {f * 5.40, 0.25, 0.35}, {f * 8.93, 0.12, 0.2}},
              0.002),
        0.6);
}

Buffer bell() {
    Oscillator carrier;
    Oscillator modulator;
    const double f = 523.25;
    return finish(render(3.0,
                         [&](double t) {
                             // The depth of the frequency modulation falls from 3 to about 0.4
                             // after one second, so the strike is bright and the tail becomes
                             // nearly a plain sine.
                             const double index = 3.0 * std::exp(-t * 2.0);
                             // A modulator at 1.4 times the carrier places the side tones off the
                             // harmonic series, which gives the clang. A whole ratio would sound
                             // like a steady musical tone.
                             const double m = std::sin(kTwoPi * modulator.step(f * 1.4)) * index;
                             // Moves the carrier on by one sample; its phase is read below so that
                             // the modulation can be added before the sine is taken.
                             carrier.step(f);
                             const double tone = std::sin(kTwoPi * carrier.phase() + m);
                             const double hum = 0.3 * std::sin(kTwoPi * f * 0.5 * t);
                             return (tone + hum) * percussive(t, 0.002, 0.9);
                         }),
                  0.65);
}

Buffer poof() {
    Noise noise(26);
    Biquad low;
    return finish(render(0.6,
                         [&](double t) {
                             low.lowpass(900.0 - 500.0 * t / 0.6, 0.8);
                             // The 30 ms attack keeps this a soft puff; boom, built in much the
                             // same way, uses 4 ms and hits hard.
                             return low.process(noise.white()) * percussive(t, 0.03, 0.15);
                         }),
                  0.7);
}

Buffer whirl() {
    Noise noise(27);
    const double length = 2.0;
    Biquad band;
    Oscillator tone;
    Buffer out = render(length + 0.1, [&](double t) {
        // Two turns a second make four whole turns in the 2 s loop, so the sweep is at the same
        // point on both sides of the seam. Keep the rate times the length a whole number.
        const double turn = std::sin(kTwoPi * 2.0 * t);
        band.bandpass(700.0 + 400.0 * turn, 3.0);
        const double air = band.process(noise.white()) * (0.6 + 0.4 * turn);
        return air + 0.25 * tone.sine(300.0 + 30.0 * turn) * (0.6 + 0.4 * turn);
    });
    return finishLoop(out, length);
}

Buffer buzzer(double seconds) {
    Oscillator a;
    Oscillator b;
    Oscillator c;
    Biquad soften;
    soften.lowpass(2000.0, 0.7);
    return finish(render(seconds,
                         [&](double t) {
                             // The saws at 110 and 116.5 Hz beat against each other 6.5 times a
                             // second, which makes the rough rattle; equal pitches would give a
                             // smooth tone.
                             const double s = a.saw(110.0) + b.saw(116.5) + 0.5 * c.square(220.0);
                             return soften.process(s) *
                                    adsr(t, seconds - 0.03, 0.005, 0.05, 0.9, 0.03);
                         }),
                  0.6);
}

Buffer laser() {
    Oscillator osc;
    Oscillator vibe;
    return finish(render(0.35,
                         [&](double t) {
                             // Drops from 2200 Hz to nearly 300 Hz, most of it in the first tenth
                             // of a second.
                             const double f = 300.0 + 1900.0 * std::exp(-t * 14.0);
                             const double wobble = 1.0 + 0.05 * std::sin(kTwoPi * vibe.step(60.0));
                             return (osc.square(f * wobble, 0.3) * 0.4) *
                                    percussive(t, 0.002, 0.12);
                         }),
                  0.6);
}

Buffer arpeggio(const std::vector<std::string>& notes, double step, double duty, unsigned seed) {
    Noise noise(seed);
    // A note rings 0.15 s beyond its step and its echo comes 0.12 s later, so the sound ends 0.27
    // s after the last step, within the 0.4 s added here. Seven notes of 0.09 s give 1.03 s.
    Buffer out = silence(step * static_cast<double>(notes.size()) + 0.4);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        Oscillator osc;
        const double f = noteFrequency(notes[k]);
        Buffer blip = render(step + 0.15, [&](double t) {
            // Every note starts four percent sharp and settles within a few hundredths of a
            // second, which gives it a plucked start.
            const double slide = 1.0 + 0.04 * std::exp(-t * 60.0);
            return osc.square(f * slide, duty) * percussive(t, 0.002, step);
        });
        mixInto(out, blip, samplesOf(step * static_cast<double>(k)), 1.0);
    }
    // A short echo.
    Buffer echo = out;
    // The echo is mixed from a copy, because reading from the buffer being written could pick up
    // samples that already hold an echo.
    mixInto(out, echo, samplesOf(0.12), 0.3);
    Biquad soften;
    soften.lowpass(5000.0, 0.7);
    for (float& s : out) {
        s = static_cast<float>(soften.process(s));
    }
    return finish(out, 0.55);
}

// ---- Voices -------------------------------------------------------------------------------

// A spoken or shouted syllable line, built from syllables of (vowels, pitch from, pitch to,
// seconds, gap after).
struct Syllable {
    // Needs at least one letter, as speak takes the index of the last one.
    std::string vowels;
    double from;
    double to;
    double seconds;
    // Silence after the syllable, in seconds; it also counts towards the total length.
    double gap;
};

Buffer speak(const std::vector<Syllable>& syllables, double scale, double vibrato, double breath,
             unsigned seed) {
    Noise noise(seed);
    double total = 0.0;
    for (const Syllable& s : syllables) {
        // Sums what the second loop will walk through, so every syllable fits. Three syllables of
        // 0.35, 0.4 and 0.7 s with two gaps of 0.05 s make 1.55 s, and the buffer gets 1.65 s.
        total += s.seconds + s.gap;
    }
    Buffer out = silence(total + 0.1);
    double start = 0.0;
    for (const Syllable& s : syllables) {
        // The vowel curve counts in letters, so "iau" runs from 0 to 2. An empty string would make
        // the unsigned size wrap round to a huge position.
        const double last = static_cast<double>(s.vowels.size() - 1);
        // The last vowel is reached after 80 percent of the syllable, while the loudness falls to
        // zero exactly at its end. A single letter gives a curve from 0 to 0 and so holds one
        // vowel.
        VoiceLine line{s.seconds,
                       {{0.0, s.from}, {s.seconds, s.to}},
                       {{0.0, 0.0}, {s.seconds * 0.8, last}},
                       s.vowels,
                       {{0.0, 0.0}, {0.04, 1.0}, {s.seconds * 0.7, 0.8}, {s.seconds, 0.0}},
                       breath,
                       vibrato,
                       scale};
        mixInto(out, voice(line, noise), samplesOf(start), 1.0);
        start += s.seconds + s.gap;
    }
    return finish(out, 0.7);
}

Buffer mumble(unsigned seed, int syllables) {
    Noise noise(seed);
    const char* vowels = "aeiou";
    std::vector<Syllable> line;
    // One base pitch for the whole line, with small changes per syllable, keeps the mumble in a
    // single voice.
    const double base = noise.range(120.0, 170.0);
    for (int k = 0; k < syllables; ++k) {
        // The cast cuts 0 to 4.99 down to an index from 0 to 4. An upper bound of 5 or more could
        // reach past the five vowels.
        std::string v(1, vowels[static_cast<int>(noise.range(0.0, 4.99))]);
        v += vowels[static_cast<int>(noise.range(0.0, 4.99))];
        const double pitch = base * noise.range(0.9, 1.15);
        line.push_back({v, pitch, pitch * noise.range(0.85, 1.05), noise.range(0.1, 0.2),
                        noise.range(0.02, 0.07)});
    }
    // A different seed for the voice, so it does not draw again the same numbers that have just
    // chosen the syllables.
    return speak(line, 1.0, 0.0, 0.15, seed + 100);
}

// ---- Groups and loops ---------------------------------------------------------------------

Buffer blip(double from, double to, double seconds, double harmonic) {
    // The pitch glide takes 0.05 s whatever the length. seconds must be above 0.005 to keep the
    // points of the loudness curve in order.
    return finish(sweep(seconds, {{0.0, from}, {0.05, to}},
                        {{0.0, 0.0}, {0.005, 1.0}, {seconds, 0.0}}, harmonic),
                  0.45);
}

Buffer snap(unsigned seed, bool metal) {
    Noise noise(seed);
    Biquad high;
    high.highpass(1000.0, 0.7);
    Buffer out = render(
        0.6, [&](double t) { return high.process(noise.white()) * percussive(t, 0.0005, 0.02); });
    // Both kinds share the noise crack above. Metal adds partials that ring on for longer; wood
    // adds short, dull ones and a scatter of splinters that ends by 0.27 s.
    if (metal) {
        mixInto(out, modes(0.6, {{1300, 0.5, 0.3}, {2970, 0.35, 0.2}, {4200, 0.2, 0.12}}), 0, 0.8);
    } else {
        mixInto(out, modes(0.3, {{400, 0.6, 0.05}, {900, 0.4, 0.04}, {1800, 0.3, 0.03}}), 0, 0.8);
        for (int k = 0; k < 18; ++k) {
            Buffer splinter = noiseHit(noise, 0.02, noise.range(1500.0, 5000.0), 2.0, 0.0002,
                                       noise.range(0.001, 0.004));
            mixInto(out, splinter, samplesOf(noise.range(0.01, 0.25)), 0.4);
        }
    }
    return finish(out, 0.75);
}

// Stick-slip creaking: pulses at a changing rate ringing a few resonances.
Buffer creak(unsigned seed, double seconds, const Curve& rate, std::vector<double> resonances,
             double ring) {
    Noise noise(seed);
    // One band-pass per resonance, all fed the same pulses and summed, like several parts of one
    // body ringing together.
    std::vector<Biquad> body(resonances.size());
    for (std::size_t k = 0; k < resonances.size(); ++k) {
        body[k].bandpass(resonances[k], ring);
    }
    double phase = 0.0;
    return finish(render(seconds,
                         [&](double t) {
                             // Gathers the fraction of a pulse that falls in this sample. A rate
                             // of 35 gives a pulse about every 29 ms, and the noise jitters the
                             // steps so that the creak does not turn into a steady tone.
                             phase += rate.at(t) * (1.0 + 0.2 * noise.white()) / kRate;
                             double pulse = 0.0;
                             if (phase >= 1.0) {
                                 // Taking off 1 instead of resetting to 0 keeps the remainder, so
                                 // the pulses hold the asked rate on average.
                                 phase -= 1.0;
                                 pulse = 1.0;
                             }
                             // A trickle of noise keeps the resonances faintly alive between
                             // pulses.
                             const double excite = pulse + 0.02 * noise.white();
                             double sum = 0.0;
                             for (Biquad& b : body) {
                                 sum += b.process(excite);
                             }
                             const double swell = std::sin(kPi * std::min(1.0, t / seconds));
                             return sum * swell;
                         }),
                  0.7);
}

Buffer ooze(unsigned seed, double seconds, int bubbles) {
    Noise noise(seed);
    Biquad goo;
    goo.lowpass(350.0, 2.0);
    Buffer out = render(seconds, [&](double t) {
        const double swell = std::sin(kPi * t / seconds);
        return 0.6 * goo.process(noise.white()) * swell * (0.7 + 0.3 * std::sin(kTwoPi * 3.0 * t));
    });
    for (int k = 0; k < bubbles; ++k) {
        const double size = noise.range(0.7, 1.4);
        // A larger size divides the pitch, so big bubbles sound deeper: size 1.4 rises from about
        // 129 to 464 Hz, size 0.7 from about 257 to 929 Hz.
        Buffer bubble = sweep(0.08, {{0.0, 180.0 / size}, {0.05, 650.0 / size}},
                              {{0.0, 0.0}, {0.005, 1.0}, {0.06, 0.0}});
        // Bubbles last 0.08 s and start no later than 0.1 s before the end, so none is cut off;
        // seconds must therefore be above 0.1.
        mixInto(out, bubble, samplesOf(noise.range(0.0, seconds - 0.1)), noise.range(0.3, 0.8));
    }
    return finish(out, 0.7);
}

Buffer gust(unsigned seed, double seconds, double centre, double whistle) {
    Noise noise(seed);
    Biquad band;
    Biquad sing;
    Biquad low;
    low.lowpass(2500.0, 0.7);
    const double peak = noise.range(0.3, 0.45) * seconds;
    // This curve hides the function of the same name within gust; finish still calls the function.
    const Curve level{{0.0, 0.0}, {peak, 1.0}, {seconds, 0.0}};
    const double drift = noise.range(0.2, 0.6);
    return finish(
        render(seconds,
               [&](double t) {
                   const double l = level.at(t);
                   // The pitch of the wind rises with its strength: for a centre of 500 Hz it goes
                   // from 350 Hz when still to 650 Hz at the peak, with a slow drift of up to 50
                   // Hz either way.
                   const double f = centre * (0.7 + 0.6 * l + 0.1 * std::sin(kTwoPi * drift * t));
                   band.bandpass(f, 1.2);
                   // A very narrow band one octave above the wind gives the whistling; a whistle
                   // of 0 removes it.
                   sing.bandpass(f * 2.0, 25.0);
                   // Drawn once and shared by both filters, so wind and whistle come from the same
                   // noise and cost one random number per sample.
                   const double n = noise.white();
                   // Squaring the strength makes the gust swell late and die early: half strength
                   // gives a quarter of the loudness.
                   return (band.process(low.process(n)) + whistle * sing.process(n) * 4.0) * l * l;
               }),
        0.7);
}

Buffer hydraulicStart() {
    Noise noise(40);
    Oscillator whine;
    Biquad soften;
    soften.lowpass(1200.0, 0.7);
    Biquad hiss;
    hiss.bandpass(3000.0, 1.0);
    return finish(render(0.9,
                         [&](double t) {
                             // Stops at 1 after 0.8 s, which leaves a steady stretch at the end.
                             // There the whine is at 220 Hz and the weights are 0.6, 0.15 and 0.3,
                             // the same as in hydraulicLoop; change both together.
                             const double progress = std::min(1.0, t / 0.8);
                             const double f = 80.0 + 140.0 * progress;
                             return 0.6 * soften.process(whine.saw(f)) * progress +
                                    0.5 * hiss.process(noise.white()) * (1.0 - 0.7 * progress) +
                                    0.3 * std::sin(kTwoPi * 2.0 * f * t) * progress;
                         }),
                  0.6);
}

Buffer hydraulicLoop() {
    Noise noise(41);
    const double length = 2.0;
    Oscillator whine;
    Biquad soften;
    soften.lowpass(1200.0, 0.7);
    Biquad hiss;
    hiss.bandpass(3000.0, 1.0);
    Buffer out = render(length + 0.1, [&](double t) {
        // Four wobbles a second make eight whole ones in the 2 s loop, and the tones at 220 and
        // 440 Hz also close after whole cycles.
        const double wobble = 1.0 + 0.08 * std::sin(kTwoPi * 4.0 * t);
        return (0.6 * soften.process(whine.saw(220.0)) + 0.3 * std::sin(kTwoPi * 440.0 * t)) *
                   wobble +
               0.15 * hiss.process(noise.white());
    });
    // Scaled like the start sound's steady end, so the sequence runs on without a jump.
    return finishLoop(out, length, 0.6);
}

Buffer thrust() {
    Noise noise(42);
    const double length = 2.0;
    Biquad rumble;
    rumble.lowpass(500.0, 0.8);
    Biquad roar;
    roar.bandpass(1400.0, 0.8);
    Buffer out = render(length + 0.1, [&](double) {
        // A rare single-sample click. It is added after the filters, so it stays sharp over the
        // dull rumble.
        const double crackle = noise.uniform() < 0.004 ? noise.white() : 0.0;
        return 1.4 * rumble.process(noise.white()) + 0.3 * roar.process(noise.white()) +
               0.6 * crackle;
    });
    return finishLoop(out, length, 0.6);
}

std::string lower(const std::string& id) {
    std::string out;
    for (char c : id) {
        // Changes only A to Z and leaves digits and underscores alone, whatever the locale.
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

// Adding a recipe renders nothing; make runs when the recipe is used. The first six characters of
// the id are cut off unchecked, so every id must start with "SOUND_", and one shorter than six
// characters would make substr throw.
void add(std::vector<Recipe>& list, const std::string& id, std::function<Buffer()> make) {
    // "SOUND_CHEER" is "res/sounds/cheer".
    list.push_back({id, "res/sounds/" + lower(id.substr(6)), std::move(make)});
}

} // namespace

// Builds the list in a fixed order, with the functions above as recipes, either directly or
// through lambdas that fix their seed and settings. The lambdas run after this function has
// returned, so whatever they use from it must be captured by value.
std::vector<Recipe> effectRecipes() {
    std::vector<Recipe> list;

    // Named effects.
    add(list, "SOUND_ANTICIPATION", anticipation);
    add(list, "SOUND_CHEER", cheer);
    add(list, "SOUND_GULP", gulp);
    add(list, "SOUND_BIGDOOR1", bigDoor);
    add(list, "SOUND_ZAP", zap);
    add(list, "SOUND_SPARKLER", sparkler);
    add(list, "SOUND_BOOM1", boom);
    add(list, "SOUND_TICKTOCK", tickTock);
    add(list, "SOUND_TRAINMOTORIDLE", motorIdle);
    add(list, "SOUND_WARNING3", warning);
    add(list, "SOUND_SPLAT1", [] { return splat(50, 1400.0, 300.0, 1); });
    add(list, "SOUND_SPLAT2", [] { return splat(51, 900.0, 200.0, 2); });
    add(list, "SOUND_DOWNANDUP", downAndUp);
    // Two beeps of 0.25 s, half a second apart, make an even on and off when looped.
    add(list, "SOUND_ELECBEEP", [] { return beeps(1.0, 1000.0, 0.25, {0.0, 0.5}); });
    add(list, "SOUND_WHISTLE", whistle);
    add(list, "SOUND_DIGITALALARM", [] {
        // Four quick beeps end at 0.42 s; the remaining 0.58 s of silence separates the groups
        // when the sound repeats.
        return beeps(1.0, 2000.0, 0.06, {0.0, 0.12, 0.24, 0.36});
    });
    add(list, "SOUND_FIREWORKA", [] { return firework(60, 0.8, 1, 1.0, false); });
    add(list, "SOUND_FIREWORKB", [] { return firework(61, 0.0, 1, 1.8, false); });
    add(list, "SOUND_FIREWORKC", [] { return firework(62, 1.1, 1, 0.4, true); });
    add(list, "SOUND_FIREWORKD", [] { return firework(63, 0.3, 5, 0.6, false); });
    add(list, "SOUND_POP", pop);
    add(list, "SOUND_POP1", corkPop);
    add(list, "SOUND_MISSLEWHISTLE", missileWhistle);
    add(list, "SOUND_DEFLATE", deflate);
    add(list, "SOUND_INFLATE1", [] { return inflate(70, 1); });
    add(list, "SOUND_INFLATE2", [] { return inflate(71, 2); });
    add(list, "SOUND_INFLATE3", [] { return inflate(72, 3); });
    add(list, "SOUND_CHIME1", chime);
    add(list, "SOUND_BELL1", bell);
    add(list, "SOUND_POOF", poof);
    add(list, "SOUND_WHIRL", whirl);
    add(list, "SOUND_BUZZER", [] { return buzzer(1.0); });
    add(list, "SOUND_BUZZERSHORT", [] { return buzzer(0.3); });
    add(list, "SOUND_LASER", laser);
    add(list, "SOUND_POWERUP", [] {
        return arpeggio({"C5", "E5", "G5", "C6", "E6", "G6", "C7"}, 0.09, 0.5, 80);
    });
    add(list, "SOUND_HAPPYROBOTPING4", [] {
        return arpeggio({"G5", "C6", "E6", "C6", "G6"}, 0.1, 0.25, 81);
    });

    // Death cries: falling lines.
    add(list, "SOUND_DEATH1", [] { return speak({{"ou", 220, 110, 1.3, 0}}, 1.0, 0.02, 0.2, 1); });
    add(list, "SOUND_DEATH2", [] { return speak({{"a", 300, 150, 1.2, 0}}, 1.05, 0.04, 0.2, 2); });
    add(list, "SOUND_DEATH3", [] {
        return speak({{"u", 260, 250, 0.25, 0.08}, {"o", 210, 170, 0.5, 0}}, 1.0, 0.0, 0.15, 3);
    });
    add(list, "SOUND_DEATH4", [] { return speak({{"uo", 250, 170, 1.6, 0}}, 0.95, 0.05, 0.2, 4); });
    add(list, "SOUND_DEATH5", [] {
        return speak({{"iau", 420, 180, 1.0, 0}}, 1.1, 0.02, 0.25, 5);
    });

    // Glee: rising, bright lines; 1, 3 and 8 long, the others short.
    add(list, "SOUND_GLEE1", [] {
        return speak({{"i", 350, 450, 0.3, 0.08}, {"ei", 500, 680, 0.7, 0}}, 1.25, 0.03, 0.15, 11);
    });
    add(list, "SOUND_GLEE2", [] { return speak({{"ei", 320, 480, 0.45, 0}}, 1.2, 0.0, 0.15, 12); });
    add(list, "SOUND_GLEE3", [] {
        return speak({{"u", 300, 450, 0.45, 0.1}, {"u", 400, 620, 0.8, 0}}, 1.2, 0.04, 0.2, 13);
    });
    add(list, "SOUND_GLEE4", [] {
        return speak({{"auo", 280, 420, 0.5, 0}}, 1.15, 0.0, 0.15, 14);
    });
    add(list, "SOUND_GLEE5", [] { return speak({{"ua", 330, 520, 0.4, 0}}, 1.3, 0.0, 0.2, 15); });
    add(list, "SOUND_GLEE6", [] { return speak({{"e", 380, 460, 0.3, 0}}, 1.25, 0.0, 0.3, 16); });
    add(list, "SOUND_GLEE7", [] {
        return speak({{"a", 300, 330, 0.12, 0.05}, {"a", 340, 400, 0.15, 0}}, 1.1, 0.0, 0.35, 17);
    });
    add(list, "SOUND_GLEE8", [] {
        return speak(
            {{"ia", 300, 380, 0.35, 0.05}, {"u", 420, 520, 0.4, 0.05}, {"u", 500, 700, 0.7, 0}},
            1.2, 0.04, 0.15, 18);
    });
    add(list, "SOUND_GLEE9", [] { return speak({{"i", 450, 700, 0.45, 0}}, 1.3, 0.02, 0.15, 19); });
    add(list, "SOUND_GLEE10", [] {
        return speak({{"a", 280, 300, 0.15, 0.05}, {"a", 330, 450, 0.35, 0}}, 1.15, 0.0, 0.15, 20);
    });
    add(list, "SOUND_GLEE11", [] {
        return speak({{"ue", 360, 560, 0.5, 0}}, 1.25, 0.02, 0.15, 21);
    });

    // Mumbles: babbled syllables; 5 and 7 short.
    const int syllables[] = {7, 6, 8, 5, 2, 6, 3};
    // Ids count from 1 but seeds and the table from 0: SOUND_MUMBLE5 takes syllables[4], which is
    // 2, and seed 34. The count is copied into the lambda because the table is gone by the time it
    // runs.
    for (int k = 0; k < 7; ++k) {
        add(list, "SOUND_MUMBLE" + std::to_string(k + 1),
            [k, count = syllables[k]] { return mumble(30 + static_cast<unsigned>(k), count); });
    }

    // Rollover blips.
    add(list, "SOUND_ROLLOVERBC1", [] { return blip(880, 1320, 0.15, 0.2); });
    add(list, "SOUND_ROLLOVERBC2", [] { return blip(660, 990, 0.15, 0.2); });
    add(list, "SOUND_ROLLOVERBC3", [] { return blip(1047, 1047, 0.18, 0.5); });
    add(list, "SOUND_ROLLOVERBC4", [] { return blip(784, 700, 0.12, 0.0); });

    // Breaks: a wooden crack and a metal snap.
    add(list, "SOUND_BREAK1", [] { return snap(90, false); });
    add(list, "SOUND_BREAK2", [] { return snap(91, true); });

    // Groans: straining wood and metal.
    struct Groan {
        double seconds;
        // Pulses per second over time; its last point lies at the groan's own length, so the two
        // must be changed together.
        Curve rate;
        std::vector<double> body;
        // The sharpness of the resonances: a higher value rings longer and more like metal, a
        // lower one sounds drier.
        double ring;
    };
    const std::vector<Groan> groans = {
        {1.2, {{0.0, 35.0}, {1.2, 22.0}}, {300, 750, 1500}, 12.0},
        {0.9, {{0.0, 18.0}, {0.9, 30.0}}, {250, 620, 1300}, 15.0},
        {1.5, {{0.0, 25.0}, {0.7, 45.0}, {1.5, 20.0}}, {350, 900}, 10.0},
        {1.0, {{0.0, 60.0}, {1.0, 40.0}}, {180, 470, 1100}, 20.0},
        {1.4, {{0.0, 15.0}, {1.4, 12.0}}, {120, 310, 820}, 30.0},
        {0.8, {{0.0, 40.0}, {0.8, 70.0}}, {420, 1000, 2100}, 12.0},
        {1.6, {{0.0, 28.0}, {0.8, 20.0}, {1.6, 32.0}}, {200, 530, 1250}, 25.0},
        {1.1, {{0.0, 50.0}, {1.1, 25.0}}, {280, 680, 1600}, 18.0},
    };
    for (std::size_t k = 0; k < groans.size(); ++k) {
        // Every lambda holds its own copy of the table. Capturing it by reference would leave the
        // recipe pointing at a vector that no longer exists when the sound is made.
        add(list, "SOUND_GROAN" + std::to_string(k + 1), [k, groans] {
            const Groan& g = groans[k];
            return creak(100 + static_cast<unsigned>(k), g.seconds, g.rate, g.body, g.ring);
        });
    }

    // Ooze: gooey squelches.
    add(list, "SOUND_OOZE1", [] { return ooze(120, 1.0, 6); });
    add(list, "SOUND_OOZE2", [] { return ooze(121, 1.4, 10); });
    add(list, "SOUND_OOZE3", [] { return ooze(122, 0.8, 4); });
    add(list, "SOUND_OOZE4", [] { return ooze(123, 1.6, 14); });

    // Gusts of wind.
    add(list, "SOUND_GUST1", [] { return gust(130, 2.5, 500.0, 0.0); });
    add(list, "SOUND_GUST2", [] { return gust(131, 3.0, 400.0, 0.3); });
    add(list, "SOUND_GUST3", [] { return gust(132, 2.0, 700.0, 0.0); });
    add(list, "SOUND_GUST4", [] { return gust(133, 3.5, 350.0, 0.5); });
    add(list, "SOUND_GUST5", [] { return gust(134, 2.2, 600.0, 0.2); });
    add(list, "SOUND_GUST6", [] { return gust(135, 2.8, 450.0, 0.0); });

    // Hydraulics and the thrust loop.
    add(list, "SOUND_HYDRAULICSTART", hydraulicStart);
    add(list, "SOUND_HYDRAULICLOOP", hydraulicLoop);
    add(list, "SOUND_THRUST", thrust);
    return list;
}

} // namespace soundgen
