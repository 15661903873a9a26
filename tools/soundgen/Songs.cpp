// The game's songs: short loops written as note patterns and played by small instruments.
//
// A pattern is a line of tokens, one per step of the track: a note ("C4", "F#5", "Bb3"), a
// chord ("C4+E4+G4"), "." to hold the note before for another step, or "-" for a rest.
// Percussion takes "x" (a hit), "X" (an accented hit) and "o" (a soft one). "|" marks bars
// for the reader and is skipped. A pattern shorter than the song repeats.
#include "Recipes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace soundgen {

namespace {

// One instrument's line in a song. The pattern starts again whenever it runs out, so a drum figure
// of a few tokens can fill the whole song.
struct Track {
    std::string instrument;
    double gain;
    double step; // beats per token
    std::string pattern;
};

// Filled by position in the recipes below: swapping bpm and beats here would still compile, but
// change the tunes.
struct Song {
    double bpm;
    double beats;
    std::vector<Track> tracks;
    // A looping song is exactly its beats long and its ringing tails wrap to the start. One that
    // doesn't loop gets extra time to ring out, and a fade.
    bool loop = true;
};

// One note of an instrument: its frequency, its held length, and a noise source for
// instruments that need one. The result may ring on past the held length.
using Instrument = Buffer (*)(double frequency, double seconds, Noise& noise);

// Calls the function once for each sample, in time order. Instruments rely on that, as their
// oscillators, filters and delay lines move on by one sample at each call.
template <class F> Buffer render(double seconds, F sample) {
    Buffer out = silence(seconds);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(sample(static_cast<double>(i) / kRate));
    }
    return out;
}

Buffer pluck(double f, double seconds, Noise& noise) {
    // A plucked string: a delay line of one period, filled with noise, losing its highs.
    const std::size_t period = std::max<std::size_t>(2, static_cast<std::size_t>(kRate / f));
    std::vector<double> line(period);
    Biquad soften;
    // The lowpass at six times the note takes the harshest edge off the noise, and so off the
    // attack.
    soften.lowpass(f * 6.0, 0.7);
    for (double& v : line) {
        v = soften.process(noise.white());
    }
    std::size_t at = 0;
    return render(seconds + 0.6, [&](double t) {
        const std::size_t next = (at + 1) % period;
        const double out = line[at];
        // Averaging two neighbours dulls the tone a little on each trip round the line, and 0.996
        // makes it fade. Both values come from the previous trip, because the next slot hasn't
        // been rewritten yet.
        line[at] = 0.996 * 0.5 * (line[at] + line[next]);
        at = next;
        // Past the held length the string is damped with a time constant of 0.08 s. By the end of
        // the 0.6 s tail the factor is exp(-7.5), about 0.0006.
        const double damp = t > seconds ? std::exp(-(t - seconds) / 0.08) : 1.0;
        return out * damp;
    });
}

Buffer lead(double f, double seconds, Noise&) {
    Oscillator osc;
    Oscillator vibe;
    Biquad soften;
    soften.lowpass(2800.0, 0.7);
    // The extra 0.1 s leaves room for the 0.08 s release, so the note reaches zero before the
    // buffer ends. A longer release needs a longer tail here.
    return render(seconds + 0.1, [&](double t) {
        // The vibrato waits 0.12 s, so short notes stay steady. A depth of 0.006 bends the pitch
        // by about 10 cents each way.
        const double depth = t > 0.12 ? 0.006 : 0.0;
        const double wobble = 1.0 + depth * std::sin(kTwoPi * vibe.step(5.5));
        return 0.5 * soften.process(osc.square(f * wobble)) *
               adsr(t, seconds, 0.01, 0.1, 0.7, 0.08);
    });
}

Buffer chip(double f, double seconds, Noise&) {
    Oscillator osc;
    return render(seconds + 0.03, [&](double t) {
        // The release starts at 90% of the held length, which keeps repeated notes apart: a 0.2 s
        // note lets go at 0.18 s and is silent at 0.2 s.
        return 0.4 * osc.square(f, 0.25) * adsr(t, seconds * 0.9, 0.002, 0.05, 0.6, 0.02);
    });
}

Buffer bass(double f, double seconds, Noise&) {
    Oscillator tri;
    Oscillator sub;
    return render(seconds + 0.06, [&](double t) {
        // The sine runs at the same pitch as the triangle, not an octave below it, so it adds
        // weight to the fundamental.
        return (0.8 * tri.triangle(f) + 0.4 * sub.sine(f)) *
               adsr(t, seconds * 0.95, 0.005, 0.1, 0.8, 0.05);
    });
}

Buffer sawBass(double f, double seconds, Noise&) {
    Oscillator osc;
    Biquad low;
    return render(seconds + 0.06, [&](double t) {
        // The cutoff falls from 1500 Hz towards 300 Hz, reaching about 741 Hz after 0.1 s, which
        // gives the note a bright start. Retuning at each sample works because the filter keeps
        // its past inputs and outputs when its coefficients change.
        low.lowpass(300.0 + 1200.0 * std::exp(-t * 10.0), 1.5);
        return 0.6 * low.process(osc.saw(f)) * adsr(t, seconds * 0.9, 0.004, 0.1, 0.7, 0.05);
    });
}

Buffer wobbleBass(double f, double seconds, Noise&) {
    Oscillator osc;
    Biquad low;
    return render(seconds + 0.06, [&](double t) {
        // The cutoff swings between 250 and 1450 Hz three times a second. It follows the note's
        // own time, so a note starts dull and is first at its brightest after 1/6 s.
        low.lowpass(250.0 + 1200.0 * (0.5 - 0.5 * std::cos(kTwoPi * 3.0 * t)), 3.0);
        return 0.6 * low.process(osc.saw(f)) * adsr(t, seconds * 0.95, 0.005, 0.05, 0.9, 0.05);
    });
}

// A small bell (celesta): frequency modulation with a falling index.
Buffer bell(double f, double seconds, Noise&) {
    Oscillator carrier;
    Oscillator modulator;
    // The held length decides only how long the buffer is; the envelope decays from the strike at
    // its own pace. Even the shortest note gets a full second.
    return render(std::max(seconds, 0.2) + 0.8, [&](double t) {
        // At 3.5 times the note the modulator is not a whole multiple, so the overtones are out of
        // tune, as a bell's are. The index starts at 2 and is down to about 0.74 after 0.125 s,
        // which leaves a purer tone as the note rings.
        const double m = 2.0 * std::exp(-t * 8.0) * std::sin(kTwoPi * modulator.step(f * 3.5));
        carrier.step(f);
        return 0.5 * std::sin(kTwoPi * carrier.phase() + m) * percussive(t, 0.002, 0.45);
    });
}

Buffer steel(double f, double seconds, Noise&) {
    Oscillator carrier;
    Oscillator modulator;
    return render(std::max(seconds, 0.2) + 0.5, [&](double t) {
        // The modulator is at exactly twice the note, so these overtones stay in tune. The falling
        // index makes the strike brighter than the ring.
        const double m = 1.5 * std::exp(-t * 6.0) * std::sin(kTwoPi * modulator.step(f * 2.0));
        carrier.step(f);
        // The plain sine an octave up keeps some colour in the tone once the modulation has died
        // away.
        const double tone =
            std::sin(kTwoPi * carrier.phase() + m) + 0.3 * std::sin(kTwoPi * 2.0 * carrier.phase());
        return 0.45 * tone * percussive(t, 0.003, 0.35);
    });
}

Buffer organ(double f, double seconds, Noise& noise) {
    Oscillator osc;
    Oscillator vibe;
    return render(seconds + 0.06, [&](double t) {
        // The four harmonics below come from this one phase, so they stay locked together through
        // the vibrato. The phase wraps by whole turns, which whole multiples of it don't notice.
        const double p = kTwoPi * osc.step(f * (1.0 + 0.004 * std::sin(kTwoPi * vibe.step(6.0))));
        const double tone =
            std::sin(p) + 0.5 * std::sin(2 * p) + 0.3 * std::sin(3 * p) + 0.15 * std::sin(4 * p);
        return 0.3 * (tone + 0.05 * noise.white()) * adsr(t, seconds * 0.95, 0.02, 0.05, 0.9, 0.05);
    });
}

Buffer accordion(double f, double seconds, Noise&) {
    Oscillator a;
    Oscillator b;
    Biquad soften;
    soften.lowpass(2500.0, 0.7);
    return render(seconds + 0.06, [&](double t) {
        // The second saw is 0.4% sharp, so the two beat against each other: 1.76 times a second at
        // A4 (440 Hz), and faster for higher notes.
        return 0.3 * soften.process(a.saw(f) + b.saw(f * 1.004)) *
               adsr(t, seconds * 0.95, 0.02, 0.05, 0.85, 0.05);
    });
}

Buffer pad(double f, double seconds, Noise&) {
    Oscillator a;
    Oscillator b;
    Oscillator c;
    Biquad soften;
    soften.lowpass(1100.0, 0.7);
    return render(seconds + 0.6, [&](double t) {
        // One saw is 0.6% sharp and one 0.5% flat. They drift against the first at unequal rates,
        // so the sound moves without one plain pulse.
        const double s = a.saw(f) + b.saw(f * 1.006) + c.saw(f * 0.995);
        // A note held for less than the 0.35 s attack doesn't reach full level; its release then
        // starts from the level it got to.
        return 0.2 * soften.process(s) * adsr(t, seconds, 0.35, 0.2, 0.8, 0.5);
    });
}

Buffer marimba(double f, double seconds, Noise&) {
    (void)seconds;
    // A struck bar rings the same however long the note is held, so the buffer has a fixed length.
    // The overtones at 4 and 10 times the note die away much sooner and leave the fundamental.
    return render(0.6, [&](double t) {
        return 0.6 * (std::sin(kTwoPi * f * t) * percussive(t, 0.001, 0.25) +
                      0.3 * std::sin(kTwoPi * 4.0 * f * t) * percussive(t, 0.001, 0.05) +
                      0.1 * std::sin(kTwoPi * 10.0 * f * t) * percussive(t, 0.001, 0.015));
    });
}

Buffer kick(double, double, Noise&) {
    Oscillator osc;
    return render(0.3, [&](double t) {
        // The pitch drops from 125 Hz towards 45 Hz. The oscillator adds up its phase step by
        // step, so the sweep follows these frequencies; a sine of t times the changing frequency
        // would not.
        return osc.sine(45.0 + 80.0 * std::exp(-t * 30.0)) * percussive(t, 0.001, 0.12);
    });
}

Buffer snare(double, double, Noise& noise) {
    Biquad band;
    band.bandpass(1800.0, 0.8);
    return render(0.25, [&](double t) {
        // Filtered noise makes the rattle, and a shorter tone at 190 Hz gives the drum its body.
        return 0.8 * band.process(noise.white()) * percussive(t, 0.001, 0.07) +
               0.4 * std::sin(kTwoPi * 190.0 * t) * percussive(t, 0.001, 0.04);
    });
}

Buffer hat(double, double, Noise& noise) {
    Biquad high;
    high.highpass(7000.0, 0.7);
    return render(0.08, [&](double t) {
        // The buffer lasts over four decay times, so the level is down to about 1% when it ends.
        return 0.5 * high.process(noise.white()) * percussive(t, 0.0005, 0.018);
    });
}

Buffer shaker(double, double, Noise& noise) {
    Biquad band;
    band.bandpass(6000.0, 1.0);
    return render(0.12, [&](double t) {
        // The 10 ms attack lets the noise swell, where the hat's half a millisecond snaps.
        return 0.6 * band.process(noise.white()) * percussive(t, 0.01, 0.03);
    });
}

Buffer clap(double, double, Noise& noise) {
    Biquad band;
    band.bandpass(1500.0, 1.0);
    return render(0.25, [&](double t) {
        // Three bursts 12 ms apart sound like several hands, and the last decays ten times more
        // slowly to form the tail. percussive() gives 0 for negative times, so a later burst stays
        // silent until its own start.
        const double bursts = percussive(t, 0.0005, 0.006) + percussive(t - 0.012, 0.0005, 0.006) +
                              percussive(t - 0.024, 0.0005, 0.06);
        return 0.8 * band.process(noise.white()) * bursts;
    });
}

// A raindrop: a tiny high blip at a random pitch.
Buffer drop(double, double, Noise& noise) {
    // One draw per drop from the song's shared noise source, so the pitches vary from drop to drop
    // but come out the same for the same seed.
    const double f = noise.range(1200.0, 3200.0);
    return render(0.06, [&](double t) {
        // The phase grows with t + 2t², so the pitch rises as f(1 + 4t): a drop of 2000 Hz is at
        // 2400 Hz after 0.05 s.
        return 0.3 * std::sin(kTwoPi * f * t * (1.0 + 2.0 * t)) * percussive(t, 0.001, 0.012);
    });
}

// Wind held for the note's length, whistling faintly near the note.
Buffer wind(double f, double seconds, Noise& noise) {
    Biquad band;
    band.bandpass(f, 2.0);
    Biquad sing;
    // This band lies an octave above the note. A Q of 30 makes it only about a thirtieth of its
    // centre wide, narrow enough for the noise to sound like a whistle.
    sing.bandpass(f * 2.0, 30.0);
    return render(seconds + 0.5, [&](double t) {
        const double n = noise.white();
        // The swell takes 40% of the note, so a gust of 6 s is at its loudest after 2.4 s.
        return (0.6 * band.process(n) + 1.5 * sing.process(n)) *
               adsr(t, seconds, seconds * 0.4, 0.1, 0.9, 0.5);
    });
}

// Links the names used in tracks to their functions. A new instrument must be entered here, or
// perform() throws on a track that names it. The table is built once, at the first call.
const std::map<std::string, Instrument>& instruments() {
    static const std::map<std::string, Instrument> table = {
        {"pluck", pluck},     {"lead", lead},           {"chip", chip}, {"bass", bass},
        {"sawbass", sawBass}, {"wobble", wobbleBass},   {"bell", bell}, {"steel", steel},
        {"organ", organ},     {"accordion", accordion}, {"pad", pad},   {"marimba", marimba},
        {"kick", kick},       {"snare", snare},         {"hat", hat},   {"shaker", shaker},
        {"clap", clap},       {"drop", drop},           {"wind", wind},
    };
    return table;
}

// Splits a pattern at white space and drops the bar marks. A mark must stand alone: "|D6" would
// stay one token and fail later as a note. Neighbouring string literals join without a space, so a
// pattern broken over lines has to bring its own.
std::vector<std::string> tokens(const std::string& pattern) {
    std::vector<std::string> out;
    std::istringstream words(pattern);
    std::string word;
    while (words >> word) {
        if (word != "|") {
            out.push_back(word);
        }
    }
    return out;
}

std::vector<std::string> split(const std::string& chord, char separator) {
    std::vector<std::string> out;
    std::string part;
    // The added separator closes the last note like the ones before it: "C4+E4" is read as
    // "C4+E4+" and gives C4 and E4. A single note comes back as a list of one.
    for (char c : chord + separator) {
        if (c == separator) {
            out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return out;
}

// Expands each track into steps, renders the notes that start there and mixes them in at their
// time. The tracks share one noise source, so adding or moving a noisy note changes the random
// sounds after it, while the same song and seed give the same buffer. Throws std::invalid_argument
// for an unknown instrument, an empty track or a bad note.
Buffer perform(const Song& song, unsigned seed) {
    const double beat = 60.0 / song.bpm;
    const double length = song.beats * beat;
    // A loop must be exactly as long as its beats to repeat in time: 16 beats at 120 bpm make 8 s.
    Buffer out = silence(song.loop ? length : length + 3.0);
    Noise noise(seed);
    for (const Track& track : song.tracks) {
        const auto found = instruments().find(track.instrument);
        if (found == instruments().end()) {
            throw std::invalid_argument("no instrument " + track.instrument);
        }
        const std::vector<std::string> steps = tokens(track.pattern);
        // The code below divides by the step and takes remainders by the token count, so neither
        // may be zero.
        if (steps.empty() || track.step <= 0.0) {
            throw std::invalid_argument("empty track of " + track.instrument);
        }
        // The pattern is repeated or cut to this many steps. 16 beats at 0.25 beats a step make
        // 64, so a pattern of 32 tokens plays twice.
        const std::size_t count = static_cast<std::size_t>(std::lround(song.beats / track.step));
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& token = steps[i % steps.size()];
            // A rest needs no work, as the buffer starts silent, and a hold was already counted
            // with its note. A hold straight after a rest is therefore silent too.
            if (token == "." || token == "-") {
                continue;
            }
            std::size_t held = 1;
            // Counts the holds that follow, reading on into the pattern's repeat but not past the
            // song's end. "E6 . . -" at 0.25 beats a step holds E6 for three steps, or 0.75 beats.
            while (i + held < count && steps[(i + held) % steps.size()] == ".") {
                ++held;
            }
            const double start = static_cast<double>(i) * track.step * beat;
            const double seconds = static_cast<double>(held) * track.step * beat;
            double gain = track.gain;
            std::vector<std::string> notes;
            if (token == "x" || token == "X" || token == "o") {
                gain *= token == "X" ? 1.3 : token == "o" ? 0.5 : 1.0;
                // The drums ignore pitch, so A4 just lets a hit take the same path as a note. A
                // pitched instrument given an "x" would play A4.
                notes.push_back("A4");
            } else {
                notes = split(token, '+');
            }
            for (const std::string& note : notes) {
                // Each note of a chord is rendered by itself and mixed at the full track gain, so
                // a chord comes out louder than a single note.
                Buffer played = found->second(noteFrequency(note), seconds, noise);
                // In a loop, a note near the end rings on into the beginning, where it is heard
                // when the song repeats. Without the wrap its tail would be cut at the seam.
                mixInto(out, played, samplesOf(start), gain, song.loop);
            }
        }
    }
    // Limiting comes first because overlapping notes can add up far beyond 1. After level() the
    // peaks are at most 0.75, which would leave limit(), with its knee at 0.7, almost nothing to
    // do.
    limit(out);
    level(out, 0.75, 0.18);
    // Fading a loop would put a dip at its seam, so only a song that ends is faded.
    if (!song.loop) {
        softEdges(out, 0.003, 0.5);
    }
    return out;
}

void add(std::vector<Recipe>& list, const std::string& id, const std::string& file, Song song,
         unsigned seed) {
    // The song is copied into the function and not rendered until that is called, so a misspelt
    // note or instrument shows up only then, as an exception.
    list.push_back({id, "res/music/" + file, [song, seed] { return perform(song, seed); }});
}

} // namespace

// The last argument of each add() is the song's noise seed; a new one changes only the sounds made
// from noise. Track gains mainly set the balance within a song, as perform() levels the finished
// mix.
std::vector<Recipe> songRecipes() {
    std::vector<Recipe> list;

    // A calypso on steel pans: F, C, Bb, C.
    add(list, "MUSIC_ISLANDAM", "islandam",
        {112,
         16,
         {{"steel", 1.0, 0.5,
           "C5 . A4 C5 . F5 . . | E5 . C5 D5 . E5 . . | D5 . Bb4 D5 . G5 . F5 | E5 . C5 . G4 . . "
           "."},
          {"bass", 0.9, 0.5,
           "F2 . . F2 . . C3 . | C3 . . C3 . . G2 . | Bb2 . . Bb2 . . F2 . | C3 . . C3 . . C2 ."},
          {"pluck", 0.35, 0.5,
           "- F3+A3+C4 - F3+A3+C4 - F3+A3+C4 - F3+A3+C4 | - E3+G3+C4 - E3+G3+C4 - E3+G3+C4 - "
           "E3+G3+C4 |"
           " - F3+Bb3+D4 - F3+Bb3+D4 - F3+Bb3+D4 - F3+Bb3+D4 | - E3+G3+C4 - E3+G3+C4 - E3+G3+C4 - "
           "E3+G3+C4"},
          {"shaker", 0.5, 0.5, "x o x o x o x o"},
          {"kick", 0.8, 0.5, "x - - x x - - -"}}},
        1);

    // A tiny chip tune in A minor.
    add(list, "MUSIC_MINIOTTBB", "miniottbb",
        {140,
         16,
         {{"chip", 0.9, 0.25,
           "A5 E5 C5 E5 A5 E5 C5 E5 | B5 E5 G#5 E5 B5 E5 G#5 E5 | C6 A5 E5 A5 C6 A5 E5 A5 |"
           " D6 B5 G#5 B5 E6 . . -"},
          {"chip", 0.6, 0.5,
           "A3 - A3 - A3 - A3 - | G#3 - G#3 - G#3 - E3 - | A3 - A3 - C4 - A3 - | E3 - E3 - E3 . . "
           "-"},
          {"kick", 0.8, 1.0, "x x x x"},
          {"hat", 0.6, 0.5, "- x - x - x - x"}}},
        2);

    // Plucked power chords over a back beat in E.
    add(list, "MUSIC_STRATLOOP", "stratloop",
        {100,
         16,
         {{"pluck", 0.6, 0.5,
           "E2+B2+E3 E2+B2+E3 E2+B2+E3 E2+B2+E3 G2+D3+G3 . A2+E3+A3 . |"
           " E2+B2+E3 E2+B2+E3 E2+B2+E3 E2+B2+E3 D3+A3+D4 . C3+G3+C4 . |"
           " E2+B2+E3 E2+B2+E3 E2+B2+E3 E2+B2+E3 G2+D3+G3 . A2+E3+A3 . |"
           " B2+F#3+B3 . . . A2+E3+A3 . G2+D3+G3 ."},
          {"bass", 0.8, 0.5,
           "E2 E2 E2 E2 G2 . A2 . | E2 E2 E2 E2 D2 . C2 . | E2 E2 E2 E2 G2 . A2 . | B1 . . . A1 . "
           "G1 ."},
          {"kick", 0.9, 1.0, "x - x -"},
          {"snare", 0.8, 1.0, "- x - x"},
          {"hat", 0.4, 0.5, "x x x x x x x x"}}},
        3);

    // Wobbling, syncopated bass with claps.
    add(list, "MUSIC_JELLY", "jelly",
        {96,
         16,
         {{"wobble", 1.0, 0.25,
           "D2 . . D2 . . F2 . . . D2 . C2 . . . | D2 . . D2 . . A2 . G2 . . F2 . . C2 . |"
           " D2 . . D2 . . F2 . . . D2 . C2 . . . | Bb1 . . Bb1 . . C2 . . . C2 . A1 . . ."},
          {"clap", 0.7, 1.0, "- x - x"},
          {"kick", 0.8, 0.5, "x - - x - - x -"},
          {"hat", 0.35, 0.25, "x o x o x o x x"},
          {"lead", 0.35, 0.5,
           "- - A4 . - - C5 D5 | - - A4 . G4 . F4 . | - - A4 . - - C5 D5 | F5 . E5 . D5 . . ."}}},
        4);

    // Robot arpeggios in C minor over a steady pulse.
    add(list, "MUSIC_BOTEXCERPT1", "botexcerpt1",
        {120,
         16,
         {{"chip", 0.8, 0.25,
           "C5 Eb5 G5 C6 G5 Eb5 C5 Eb5 | Ab4 C5 Eb5 Ab5 Eb5 C5 Ab4 C5 | Bb4 D5 F5 Bb5 F5 D5 Bb4 D5 "
           "| G4 B4 D5 G5 D5 B4 G4 B4"},
          {"sawbass", 0.8, 0.5,
           "C2 C2 C3 C2 C2 C3 C2 C3 | Ab1 Ab1 Ab2 Ab1 Ab1 Ab2 Ab1 Ab2 | Bb1 Bb1 Bb2 Bb1 Bb1 Bb2 "
           "Bb1 Bb2 | G1 G1 G2 G1 G1 G2 G1 G2"},
          {"kick", 0.9, 1.0, "x x x x"},
          {"hat", 0.5, 0.5, "- x - x"},
          {"snare", 0.5, 2.0, "- x"}}},
        5);

    // Slow pads with a few bells.
    add(list, "MUSIC_N2", "n2",
        {70,
         16,
         {{"pad", 0.8, 4.0, "D3+F3+A3+E4 Bb2+D3+F3+C4 F2+C3+A3+E4 C3+E3+G3+D4"},
          {"bell", 0.5, 1.0, "A5 - - E5 | - D5 - - | C5 - - E5 | - G5 . -"},
          {"bass", 0.4, 4.0, "D2 Bb1 F2 C2"}}},
        6);

    // Bleeps of a busy computer.
    add(list, "MUSIC_BIGCOMPUTER2", "bigcomputer2",
        {128,
         16,
         {{"chip", 0.7, 0.25,
           "E6 - B5 - G6 E6 - D6 | - B5 F#6 - E6 - - B5 | E6 - B5 - G6 E6 - A6 | - G6 F#6 - D6 - "
           "B5 -"},
          {"chip", 0.5, 0.5,
           "E3 E3 - E3 G3 - E3 - | D3 D3 - D3 F#3 - D3 - | C3 C3 - C3 E3 - C3 - | B2 B2 - B2 D#3 - "
           "B2 -"},
          {"kick", 0.8, 1.0, "x - x x"},
          {"hat", 0.5, 0.25, "x - x x"}}},
        7);

    // A polka: oom-pah under an accordion tune in G.
    add(list, "MUSIC_KAPTAINPOLKA", "kaptainpolka",
        {132,
         16,
         {{"accordion", 0.9, 0.5,
           "D5 B4 G4 B4 D5 . B5 . | A5 G5 F#5 E5 D5 . . - | C5 A4 F#4 A4 C5 . A5 . | G5 F#5 E5 F#5 "
           "G5 . . -"},
          {"bass", 0.9, 1.0, "G2 D2 G2 D2 | G2 D2 G2 D2 | D2 A1 D2 A1 | G2 D2 G2 -"},
          {"accordion", 0.35, 0.5,
           "- G3+B3+D4 - G3+B3+D4 - G3+B3+D4 - G3+B3+D4 | - G3+B3+D4 - G3+B3+D4 - G3+B3+D4 - "
           "G3+B3+D4 |"
           " - F#3+A3+D4 - F#3+A3+D4 - F#3+A3+D4 - F#3+A3+D4 | - G3+B3+D4 - G3+B3+D4 - G3+B3+D4 - "
           "-"},
          {"snare", 0.4, 0.5, "- x - x - x - x"}}},
        8);

    // A calliope waltz in C.
    add(list, "MUSIC_CARNIVAL", "carnival",
        {150,
         24,
         {{"organ", 0.9, 1.0,
           "E5 . G5 | C6 . . | B5 A5 G5 | A5 . . | F5 . A5 | D6 . . | C6 B5 A5 | G5 . ."},
          {"organ", 0.5, 1.0,
           "C3 E4+G4 E4+G4 | C3 E4+G4 E4+G4 | G2 D4+F4 D4+F4 | A2 C4+E4 C4+E4 |"
           " F2 C4+F4 C4+F4 | D3 D4+F4 D4+F4 | G2 D4+F4 D4+F4 | C3 E4+G4 E4+G4"},
          {"snare", 0.3, 1.0, "- o o"}}},
        9);

    // Gentle tune in rain and wind.
    add(list, "MUSIC_RAINWINDY", "rainwindy",
        {80,
         16,
         {{"marimba", 0.9, 0.5,
           "G4 - B4 D5 - B4 G4 - | A4 - C5 E5 - C5 A4 - | F#4 - A4 D5 - C5 B4 A4 | G4 . . - - - - "
           "-"},
          {"pad", 0.5, 4.0, "G2+D3+B3 A2+E3+C4 D3+F#3+A3 G2+D3+B3"},
          {"drop", 0.5, 0.25,
           "x - - x - x - - x - - - x - x - | - x - - x - - x - x - - - x - - |"
           " x - x - - - x - - x - x - - x - | - - x - x - - - x - - x - x - -"},
          {"wind", 0.4, 8.0, "C5 G4"}}},
        10);

    // A theme in D minor, then its livelier turn.
    const std::string theme =
        "D5 . F5 . A5 . G5 F5 | E5 . . . C5 . D5 E5 | F5 . E5 . D5 . C5 . | D5 . . . - - - -";
    // The theme has 32 tokens, so at half a beat each it fills the 16 beats once, in about 10.7 s.
    add(list, "MUSIC_DWTD1", "dwtd1",
        {90,
         16,
         {{"lead", 0.6, 0.5, theme},
          {"pluck", 0.5, 0.5,
           "D3 A3 F4 A3 D3 A3 F4 A3 | C3 G3 E4 G3 C3 G3 E4 G3 | Bb2 F3 D4 F3 Bb2 F3 D4 F3 | A2 E3 "
           "C#4 E3 A2 E3 C#4 E3"},
          {"bass", 0.6, 2.0, "D2 . C2 . Bb1 . A1 ."}}},
        11);
    // The same theme as above, so an edit to it changes both songs. At this tempo it lasts about
    // 8.7 s.
    add(list, "MUSIC_DWTD2", "dwtd2",
        {110,
         16,
         {{"accordion", 0.6, 0.5, theme},
          {"sawbass", 0.7, 0.5,
           "D2 D3 D2 D3 D2 D3 D2 D3 | C2 C3 C2 C3 C2 C3 C2 C3 | Bb1 Bb2 Bb1 Bb2 Bb1 Bb2 Bb1 Bb2 | "
           "A1 A2 A1 A2 A1 A2 C#2 E2"},
          {"kick", 0.8, 1.0, "x - x -"},
          {"snare", 0.6, 1.0, "- x - x"},
          {"hat", 0.4, 0.5, "x x x x x x x x"}}},
        12);

    // The pixie suite: one celesta theme in E, four settings and an ending.
    const std::string pixie = "E5 G#5 B5 . G#5 E5 C#6 . | B5 A5 G#5 F#5 E5 . . - | A5 C#6 E6 . C#6 "
                              "A5 B5 . | G#5 F#5 E5 D#5 E5 . . -";
    // The pad moves to a new token every four beats, or 2.4 s, while the bell plays eight steps of
    // the theme.
    add(list, "MUSIC_PIXIE_A", "pixiea",
        {100,
         16,
         {{"bell", 0.9, 0.5, pixie},
          {"pad", 0.5, 4.0, "E3+G#3+B3 E3+G#3+B3 A2+C#3+E3 B2+D#3+F#3"}}},
        13);
    add(list, "MUSIC_PIXIE_B", "pixieb",
        {100,
         16,
         {{"bell", 0.8, 0.5, pixie},
          {"marimba", 0.7, 1.0, "E3 B3 E3 B3 | E3 B3 G#3 B3 | A2 E3 A2 E3 | B2 F#3 B2 F#3"},
          {"shaker", 0.4, 0.5, "x o x o"}}},
        14);
    // The theme is written out again here, an octave lower and in E minor, so a change to the
    // shared pattern doesn't reach this setting.
    add(list, "MUSIC_PIXIE_C", "pixiec",
        {88,
         16,
         {{"pluck", 0.7, 0.5,
           "E4 G4 B4 . G4 E4 C5 . | B4 A4 G4 F#4 E4 . . - | A4 C5 E5 . C5 A4 B4 . | G4 F#4 E4 D#4 "
           "E4 . . -"},
          {"bell", 0.4, 1.0, "- B5 - G5 | - E5 - - | - C6 - A5 | - B5 . -"},
          {"pad", 0.4, 4.0, "E3+G3+B3 E3+G3+B3 A2+C3+E3 B2+D#3+F#3"}}},
        15);
    // The chip has 16 steps of a quarter beat in each bar, which keeps its chord changes together
    // with the bass's four one-beat notes.
    add(list, "MUSIC_PIXIE_D", "pixied",
        {126,
         16,
         {{"bell", 0.8, 0.5, pixie},
          {"chip", 0.4, 0.25,
           "E4 B4 E5 B4 E4 B4 E5 B4 E4 B4 E5 B4 E4 B4 E5 B4 | E4 B4 E5 B4 E4 B4 E5 B4 E4 B4 E5 B4 "
           "E4 B4 E5 B4 |"
           " A3 E4 A4 E4 A3 E4 A4 E4 A3 E4 A4 E4 A3 E4 A4 E4 | B3 F#4 B4 F#4 B3 F#4 B4 F#4 B3 F#4 "
           "B4 F#4 B3 F#4 B4 F#4"},
          {"bass", 0.7, 1.0, "E2 E2 E2 E2 | E2 E2 E2 E2 | A1 A1 A1 A1 | B1 B1 B1 B1"},
          {"kick", 0.7, 1.0, "x - x -"},
          {"hat", 0.4, 0.5, "- x - x"}}},
        16);
    // The 8 beats last 4.8 s, and perform() adds 3 s because the song doesn't loop. Its closing
    // half-second fade falls within that added time.
    Song ending{100,
                8,
                {{"bell", 0.9, 0.5, "E5 G#5 B5 E6 G#6 B6 . . | E6+G#6+B6 . . . . . . -"},
                 {"pad", 0.6, 4.0, "E3+G#3+B3 E3+B3+E4"},
                 {"bass", 0.6, 4.0, "E2 E1"}},
                false};
    add(list, "MUSIC_PIXIE_END", "pixieend", ending, 17);

    // A playful little tune in C with pizzicato bass.
    add(list, "MUSIC_CUCCIOLO", "cucciolo",
        {132,
         16,
         {{"lead", 0.6, 0.5,
           "C5 - E5 - G5 G5 A5 - | G5 - E5 - C5 - D5 - | E5 - G5 - A5 A5 C6 - | B5 - G5 - C6 . . "
           "-"},
          {"pluck", 0.7, 1.0, "C3 G2 C3 G2 | C3 G2 G2 B2 | F2 C3 F2 A2 | G2 D3 C3 -"},
          {"marimba", 0.5, 0.5,
           "- E4+G4 - E4+G4 - E4+G4 - E4+G4 | - E4+G4 - E4+G4 - D4+F4 - D4+F4 | - F4+A4 - F4+A4 - "
           "F4+A4 - F4+A4 | - D4+G4 - D4+G4 - E4+G4 - -"},
          {"shaker", 0.3, 0.5, "x o x o"}}},
        18);
    return list;
}

} // namespace soundgen
