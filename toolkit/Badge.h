#pragma once

#include "toolkit/Twinkle.h"

#include <array>

// Up to eight collectable tokens placed in the world. Each active token spins in place until
// a point passes strictly inside it; it is then earned: counted, flagged and recorded in the
// earned mask (token i is bit 1 << i). Now and then a sparkle flashes on a random token still
// to be collected: the fewer remain, the longer the pauses between sparkles.
class Badge {
public:
    static constexpr int kTokens = 8;
    // The sparkle's image slot.
    static constexpr int kSparkleSlot = 46;

    struct Token {
        bool active = false; // shown and collectable
        bool earned = false;
        double x = 0.0;
        double y = 0.0;
        double radiusSq = 0.0;
        double size = 0.0; // twice the radius: the drawing scale
        double angle = 0.0;
        double spinRate = 0.0; // radians per second
        int imageSlot = 0;
        int earnedImageSlot = 0; // for the owner's own panel of earned tokens
        int bit = 0;
    };

    Badge();

    // The image slots the tokens are drawn from, and for each token its own slot and the slot
    // of its earned image; marks the badge initialised.
    void initTools(ImageManager* images, const std::array<int, kTokens>& tokenSlots,
                   const std::array<int, kTokens>& earnedSlots);
    // Token i (0 to 7) at (x, y) with its radius and spin rate, active; the token count grows
    // by one, also when a token is defined again.
    void setToken(int i, double x, double y, double radius, double spinRate);
    // Token i becomes active again unless it has been earned.
    void activateToken(int i);
    // Earns every active token that (x, y) lies strictly inside; true when any was earned.
    bool checkTokens(double x, double y);
    void setEarned(int i);
    bool checkEarned(int i) const;
    // Starts the sparkle, with its first pause of 0.5 to 2 s; needs initTools.
    void initTwinkle(Random* random);
    // Spins the active tokens and runs the sparkle.
    void update(double dt);
    // Every active token, then the sparkle while it is lit.
    void drawTokens(Tarn::Graphics& g) const;

    bool initialized = false;
    ImageManager* images = nullptr;
    int tokenCount = 0;
    int earnedCount = 0;
    int earnedMask = 0;
    std::array<Token, kTokens> tokens{};

    Twinkle sparkle;
    bool sparkleOn = false;
    int phase = 0; // 0 waiting, 1 lit
    double waited = 0.0;
    double wait = 0.0;
    float waitMin = 0.5f; // the range the next pause is drawn from
    float waitMax = 2.0f;
    Random* random = nullptr;

private:
    void runSparkle(double dt);
};
