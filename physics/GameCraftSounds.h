#pragma once

#include "physics/CraftSounds.h"

class SoundPlayer;

// The craft's sounds from the game's sound tables: their random groups, and their thrust loop
// played through the framework's player, with the tables' playing mark kept up to date. The game
// holds one and hands it to every craft it makes. Until the tables have their player, the thrust
// loop stays silent.
class GameCraftSounds : public CraftSounds {
public:
    explicit GameCraftSounds(SoundPlayer& tables) : tables_(tables) {}

    bool thrustEnabled() override;
    bool thrustLoopPlaying() override;
    void startThrustLoop() override;
    void setThrustLoopVolume(float volume) override;
    void stopThrustLoop() override;

    void playRandomDeath(float volume) override;
    void playRandomBreak(float volume) override;
    void playRandomRollover(float volume) override;
    void playRandomGleeLong(float volume) override;
    void playRandomGroan(float volume) override;

private:
    SoundPlayer& tables_;
};
