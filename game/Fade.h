#pragma once

#include <cstdint>

namespace Tarn {
class Graphics;
} // namespace Tarn

// The fade of a world: 1 fading in, 2 running, 3 fading out, 4 ready for the switch. The two
// families of worlds keep their fade timing in different places (the first in the game object,
// the second in the play clock, with a copy of the state there); a Fade points at one family's
// fields, and every routine here runs on either.
struct Fade {
    int* state;
    int* stateCopy; // null for the first family
    float* introStart;
    float* introLength;
    float* outroStart;
    float* outroLength;
    double* runTime; // set to 0 when the world starts running

    // Writes the state, and its copy where the family keeps one.
    void setState(int value) const;
    // The fade steps of a world's update, timed on the clock (seconds): state 1 starts timing
    // on its first update and enters 2 once the fade-in length has passed (at once for a length
    // of 0), setting the run time to 0; state 3 likewise enters 4 after the fade-out length.
    void run(float clock) const;
    // Starts the fade-out: the start to be taken at the next update, state 3.
    void beginFadeOut() const;
    // The veil's opacity now: falling from 255 to 0 over the fade-in, rising from 0 to 255 over
    // the fade-out, 0 while running. A start below 0 counts as no time elapsed; a length of 0 or
    // less gives full opacity.
    std::uint32_t veilAlpha(float clock) const;
};

// The opacity of a veil that fades in (falling) or out (rising), clamped to 0..255.
std::uint32_t veilAlpha(bool fadingIn, float clock, float start, float length);

// Covers the whole window (its size taken from the graphics) at depth 1.0 with the colour
// (alpha << 24) | 0x58, then leaves the colour opaque white and the depth as it was.
void drawFadeVeil(Tarn::Graphics& graphics, std::uint32_t alpha);
