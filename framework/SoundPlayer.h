#pragma once

#include <vector>

namespace Tarn {

class Sound;

// Plays sound resources: one playing instance per sound, with volume, looping, timed fades,
// play sequences, and a master volume that the environment's mute uses. Volumes are linear,
// 0.0 silent and 1.0 full. Used on the main thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the sound at that volume; a sound that is still playing starts again.
    virtual void play(Sound* sound, float volume, bool loop) = 0;
    // Plays the sounds one after another at full volume; with loop, the last one loops on.
    virtual void playSequence(const std::vector<Sound*>& sounds, bool loop) = 0;
    // Stops the sound and drops the sequences still waiting to play it.
    virtual void stop(Sound* sound) = 0;
    // Stops every sound and drops every sequence.
    virtual void stopAll() = 0;
    virtual void setVolume(Sound* sound, float volume) = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual float getMasterVolume() = 0;
    // Starts the sound silent and raises it to full volume over the time.
    virtual void fadeIn(Sound* sound, float seconds, bool loop) = 0;
    // Lowers a playing sound to silence over the time, then stops it.
    virtual void fadeOut(Sound* sound, float seconds) = 0;
    // Once per unpaused frame: moves sequences and fades on.
    virtual void update() = 0;
    virtual bool isPlaying(Sound* sound) = 0;
};

} // namespace Tarn
