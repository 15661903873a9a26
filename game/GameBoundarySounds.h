#pragma once

#include "physics/BdyPatch.h"

class SoundPlayer;

// The boundary's sounds from the game's sound tables: a patch's enter, leave and completion
// sounds play the tables' random groups of the same names.
class GameBoundarySounds : public BoundarySounds {
public:
    explicit GameBoundarySounds(SoundPlayer& tables) : tables_(tables) {}

    void playRandomRollover(float volume) override;
    void playRandomMumble(float volume) override;
    void playRandomGleeShort(float volume) override;

private:
    SoundPlayer& tables_;
};
