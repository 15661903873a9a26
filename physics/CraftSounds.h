#pragma once

// The sounds a craft makes, from the game's sound tables: the thrust loop that follows the
// craft's thrust, a death cry for each lost mass, a break for each broken constraint, and the
// impact sounds of a sudden change of its shape. In the game the sound tables stand behind it;
// tests put a recorder there. A craft given none is silent.
//
// Each random group plays one of its members when its category is switched on, and nothing
// otherwise; the thrust loop likewise plays only while the thrust category is on.
class CraftSounds {
public:
    virtual ~CraftSounds() = default;

    // The thrust category is switched on.
    virtual bool thrustEnabled() = 0;
    // The thrust loop was started and has not been stopped.
    virtual bool thrustLoopPlaying() = 0;
    // Starts the thrust loop, looping at full volume.
    virtual void startThrustLoop() = 0;
    virtual void setThrustLoopVolume(float volume) = 0;
    virtual void stopThrustLoop() = 0;

    virtual void playRandomDeath(float volume) = 0;
    virtual void playRandomBreak(float volume) = 0;
    virtual void playRandomRollover(float volume) = 0;
    virtual void playRandomGleeLong(float volume) = 0;
    virtual void playRandomGroan(float volume) = 0;
};
