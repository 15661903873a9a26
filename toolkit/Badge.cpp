/*
 * Keeps a fixed set of spinning tokens that are earned by touching them, and lights a sparkle near
 * one of the active tokens from time to time. Images and slots come first through initTools, since
 * both drawing and the twinkle refuse to run without them; setToken then places a token and makes
 * it active. A hit in checkTokens records the token as earned and takes it out of play, and the
 * active flag it clears also decides what spins, what is drawn and where the next sparkle may go.
 */
#include "toolkit/Badge.h"

#include "toolkit/ImageManager.h"
#include "toolkit/Random.h"

#include <cmath>
#include <iostream>

namespace {

constexpr double kTwoPi = 6.2831853072;
// A spin angle is kept within about half a turn of zero.
constexpr double kSpinLimit = 3.2;
// The sparkle lasts this long (seconds).
constexpr double kSparkleDuration = 0.6;

bool inRange(int i) {
    return i >= 0 && i < Badge::kTokens;
}

} // namespace

Badge::Badge() {
    for (int i = 0; i < kTokens; ++i) {
        // One bit per token, so that earnedMask can hold the earned set in one integer: token 3
        // has bit 8.
        tokens[static_cast<std::size_t>(i)].bit = 1 << i;
    }
}

void Badge::initTools(ImageManager* newImages, const std::array<int, kTokens>& tokenSlots,
                      const std::array<int, kTokens>& earnedSlots) {
    images = newImages;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        tokens[i].imageSlot = tokenSlots[i];
        tokens[i].earnedImageSlot = earnedSlots[i];
    }
    // A null image manager leaves the badge uninitialized, so initTwinkle and drawTokens print a
    // message and return before using the pointer.
    initialized = images != nullptr;
}

void Badge::setToken(int i, double x, double y, double radius, double spinRate) {
    if (!inRange(i)) {
        std::cout << "Badge::setToken: badge index out of range." << std::endl;
        return;
    }
    Token& token = tokens[static_cast<std::size_t>(i)];
    token.x = x;
    token.y = y;
    // Squared here so that checkTokens can compare squared distances without a square root.
    token.radiusSq = radius * radius;
    token.size = 2.0 * radius;
    token.spinRate = spinRate;
    token.active = true;
    ++tokenCount;
}

void Badge::activateToken(int i) {
    if (!inRange(i)) {
        std::cout << "Badge::activateToken: badge index out of range." << std::endl;
        return;
    }
    Token& token = tokens[static_cast<std::size_t>(i)];
    // An earned token stays out of play; only one not yet earned can be switched on here.
    if (!token.earned) {
        token.active = true;
    }
}

bool Badge::checkTokens(double x, double y) {
    bool any = false;
    for (int i = 0; i < kTokens; ++i) {
        Token& token = tokens[static_cast<std::size_t>(i)];
        if (!token.active) {
            continue;
        }
        const double dx = x - token.x;
        const double dy = y - token.y;
        if (dx * dx + dy * dy < token.radiusSq) {
            setEarned(i);
            // Without this, a point resting inside the circle would earn the token again at the
            // next call.
            token.active = false;
            any = true;
        }
    }
    return any;
}

void Badge::setEarned(int i) {
    if (!inRange(i)) {
        std::cout << "Badge::setEarned: badge index out of range." << std::endl;
        return;
    }
    Token& token = tokens[static_cast<std::size_t>(i)];
    ++earnedCount;
    token.earned = true;
    earnedMask |= token.bit;
}

bool Badge::checkEarned(int i) const {
    if (!inRange(i)) {
        std::cout << "Badge::checkEarned: badge index out of range." << std::endl;
        return false;
    }
    return tokens[static_cast<std::size_t>(i)].earned;
}

void Badge::initTwinkle(Random* newRandom) {
    if (!initialized) {
        std::cout << "Badge::initTwinkle: badge must be initialized before its twinkle"
                  << std::endl;
        return;
    }
    if (newRandom == nullptr) {
        std::cout << "Badge::initTwinkle: no random generator." << std::endl;
        return;
    }
    random = newRandom;
    sparkle.initTools(images, random);
    sparkle.init(kSparkleSlot);
    waited = 0.0;
    waitMin = 0.5f;
    waitMax = 2.0f;
    phase = 0;
    wait = 0.5f + 1.5f * random->uniform();
    sparkleOn = true;
}

void Badge::update(double dt) {
    for (Token& token : tokens) {
        if (!token.active) {
            continue;
        }
        token.angle += token.spinRate * dt;
        // The limit is a little over half a turn, so a wrapped angle lands inside the other bound
        // and doesn't flip straight back: 3.25 becomes about -3.03.
        if (token.angle > kSpinLimit) {
            token.angle -= kTwoPi;
        } else if (token.angle < -kSpinLimit) {
            token.angle += kTwoPi;
        }
    }
    if (sparkleOn) {
        runSparkle(dt);
    }
}

void Badge::runSparkle(double dt) {
    // Phase 0 waits for the next sparkle, phase 1 runs the one that is lit.
    if (phase == 0) {
        waited += dt;
        if (!(waited > wait)) {
            return;
        }
        int candidates[kTokens];
        int n = 0;
        for (int i = 0; i < kTokens; ++i) {
            if (tokens[static_cast<std::size_t>(i)].active) {
                candidates[n++] = i;
            }
        }
        if (n == 0) {
            return; // nothing to sparkle on: try again at the next update
        }
        // The fewer tokens remain, the rarer the sparkle.
        if (n == 1) {
            // These bounds shape the wait drawn after this sparkle ends, not the one that has just
            // run out.
            waitMin = 0.5f;
            waitMax = 2.0f;
        } else if (n == 2) {
            waitMin = 0.3f;
            waitMax = 1.2f;
        } else {
            waitMin = 0.0f;
            waitMax = 0.4f;
        }
        int pick = 0;
        if (n > 1) {
            pick = static_cast<int>(random->uniform() * static_cast<float>(n));
            // Keeps the index in range should the product reach n.
            pick = pick < n ? pick : n - 1;
        }
        const Token& token = tokens[static_cast<std::size_t>(candidates[pick])];
        const float r = std::sqrt(static_cast<float>(token.radiusSq));
        // The sparkle sits in the outer half of the token: with r = 1 and a draw of 0.5, rho is
        // 0.75.
        const float rho = r / 2.0f + random->uniform() * (r - r / 2.0f);
        const float phi = random->uniform() * 6.28f - 3.14f;
        sparkle.light(token.x + std::cos(phi) * rho, token.y + std::sin(phi) * rho, 2.0 * r,
                      kSparkleDuration);
        phase = 1;
        return;
    }
    if (sparkle.lit) {
        sparkle.update(dt);
    }
    // Tested again after the update, so the next wait is set up in the same call in which the
    // sparkle goes out.
    if (!sparkle.lit) {
        waited = 0.0;
        phase = 0;
        wait = waitMin + random->uniform() * (waitMax - waitMin);
    }
}

void Badge::drawTokens(Tarn::Graphics& g) const {
    if (!initialized) {
        std::cout << "Badge::drawTokens: not initialized." << std::endl;
        return;
    }
    for (const Token& token : tokens) {
        if (token.active) {
            images->drawWithScale2(g, token.imageSlot, token.x, token.y, token.size, token.size,
                                   token.angle);
        }
    }
    if (sparkleOn && phase == 1) {
        sparkle.draw(g);
    }
}
