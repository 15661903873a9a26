#pragma once

#include <array>
#include <cstdint>

// The game's key-state record: 76 bytes, each 0 or 1. Bytes 0 to 39 are held flags: a key's
// held flag says it has been pressed and not yet released or consumed. Bytes 40 to 75 are
// armed flags: the armed flag of the key with held byte k (k below 36) is byte k + 40; it is
// set by the key's release and cleared by the press that sets the held flag, so a key that
// repeats while held down counts once. Bytes 36 to 39 follow the arrow keys directly and have
// no armed flag. The game's keyboard listener writes the record; readers that act on a press
// clear the held flag themselves to consume it.
//
// Letters have one flag for both cases, except d and l: lower-case d and l and upper-case D
// and L (typed with Shift or another modifier) each have their own.
struct KeyState {
    static constexpr int kSize = 76;
    static constexpr int kHeldCount = 40;
    static constexpr int kArmedOffset = 40;
    // Held bytes below this have an armed byte.
    static constexpr int kArmedCount = 36;

    // Held bytes by key.
    enum Key : int {
        Escape = 0,
        Left = 1,
        Right = 2,
        Down = 3,
        Up = 4,
        Space = 5,
        A = 16,
        B = 17,
        C = 18,
        LowerD = 19,
        LowerL = 20,
        P = 21,
        Q = 22,
        R = 23,
        S = 24,
        T = 25,
        U = 26,
        V = 27,
        W = 28,
        X = 29,
        Y = 30,
        Z = 31,
        UpperD = 32,
        UpperL = 33,
        Return = 34,
        LeftIsDown = 36,
        RightIsDown = 37,
        DownIsDown = 38,
        UpIsDown = 39,
    };

    KeyState() { reset(); }

    // Every held flag cleared and every armed flag set: the next press of any key counts.
    void reset() {
        bytes.fill(0);
        for (int k = 0; k < kArmedCount; ++k) {
            bytes[static_cast<std::size_t>(kArmedOffset + k)] = 1;
        }
    }

    bool held(Key key) const { return bytes[static_cast<std::size_t>(key)] != 0; }
    // Consumes a press: the key reads as not held until it is released and pressed again.
    void clearHeld(Key key) { bytes[static_cast<std::size_t>(key)] = 0; }

    std::array<std::uint8_t, kSize> bytes{};
};
