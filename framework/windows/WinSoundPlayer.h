#pragma once

#include "framework/SoundPlayer.h"
#include "platform/SoundEngine.h"

#include <memory>
#include <vector>

namespace Tarn {

class WinSound;

// The sound player over the platform's sound engine. Without an engine (no audio device) it
// is silent: nothing plays, the master volume is 0 and no sound is playing.
//
// Every instance the player starts is released again, when it is replaced, stopped, or found
// finished. A stop of a sound also drops the sequences still waiting to play it, and stopAll
// drops every sequence, so no sequence starts a sound again after its world has gone.
class WinSoundPlayer : public SoundPlayer {
public:
    // Plays through the platform's sound engine (platform::createSoundEngine).
    WinSoundPlayer();
    // Plays through the given engine; none makes a silent player.
    explicit WinSoundPlayer(std::unique_ptr<platform::SoundEngine> engine);
    ~WinSoundPlayer() override;

    void play(Sound* sound, float volume, bool loop) override;
    void playSequence(const std::vector<Sound*>& sounds, bool loop) override;
    void stop(Sound* sound) override;
    void stopAll() override;
    void setVolume(Sound* sound, float volume) override;
    void setMasterVolume(float volume) override;
    float getMasterVolume() override;
    void fadeIn(Sound* sound, float seconds, bool loop) override;
    void fadeOut(Sound* sound, float seconds) override;
    void update() override;
    bool isPlaying(Sound* sound) override;

    // The engine, or nullptr; the resource loader adds and removes sources through it.
    platform::SoundEngine* engine() { return engine_.get(); }

private:
    // Sounds still to play, the head being the one playing.
    struct Sequence {
        std::vector<WinSound*> sounds;
        bool loop;
    };

    void updateSequences();
    void updateFades();
    void dropSequencesHolding(WinSound* sound);

    std::unique_ptr<platform::SoundEngine> engine_;
    // A sound is listed once per fade started on it; all its entries share its fade values.
    std::vector<WinSound*> fades_;
    std::vector<Sequence> sequences_;
};

} // namespace Tarn
