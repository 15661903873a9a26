/*
 * Steps a world's fade by the clock and paints the veil over it. Updates move state 1 to 2 and 3
 * to 4, beginFadeOut enters 3, and nothing here leaves 4. The fields are reached through pointers,
 * so the const methods still change the world's own timing.
 */
#include "game/Fade.h"

#include "framework/Graphics.h"

#include <algorithm>

namespace {

constexpr float kVeilDepth = 1.0f;
constexpr std::uint32_t kVeilColour = 0x58;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

} // namespace

void Fade::setState(int value) const {
    *state = value;
    if (stateCopy != nullptr) {
        *stateCopy = value;
    }
}

void Fade::run(float clock) const {
    if (*state == 1) {
        if (*introStart < 0.0f) {
            *introStart = clock;
        }
        if (clock - *introStart >= *introLength) {
            setState(2);
            *runTime = 0.0;
        }
    } else if (*state == 3) {
        if (*outroStart < 0.0f) {
            *outroStart = clock;
        }
        if (clock - *outroStart >= *outroLength) {
            setState(4);
        }
    }
}

void Fade::beginFadeOut() const {
    *outroStart = -1.0f;
    setState(3);
}

std::uint32_t Fade::veilAlpha(float clock) const {
    if (*state == 1) {
        return ::veilAlpha(true, clock, *introStart, *introLength);
    }
    // State 4 keeps the outro's timing, so the clamped fraction holds the veil at 255 until the
    // switch.
    if (*state == 3 || *state == 4) {
        return ::veilAlpha(false, clock, *outroStart, *outroLength);
    }
    return 0;
}

std::uint32_t veilAlpha(bool fadingIn, float clock, float start, float length) {
    // Negated so that a NaN length also returns here, before the division.
    if (!(length > 0.0f)) {
        return 255;
    }
    const float elapsed = start < 0.0f ? 0.0f : clock - start;
    float fraction = elapsed / length;
    fraction = fraction >= 0.0f ? std::min(fraction, 1.0f) : 0.0f; // NaN counts as 0
    const float opacity = fadingIn ? 1.0f - fraction : fraction;
    return std::min<std::uint32_t>(255, static_cast<std::uint32_t>(opacity * 255.0f + 0.5f));
}

void drawFadeVeil(Tarn::Graphics& graphics, std::uint32_t alpha) {
    const float depth = graphics.getZ();
    graphics.setZ(kVeilDepth);
    // Clamped before the shift: an alpha of 256 would wrap to 0 and leave no veil.
    graphics.setColor((std::min<std::uint32_t>(alpha, 255) << 24) | kVeilColour);
    graphics.fillRect(0, 0, graphics.getWidth(), graphics.getHeight());
    graphics.setColor(kOpaqueWhite);
    graphics.setZ(depth);
}
