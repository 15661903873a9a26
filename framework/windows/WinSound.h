#pragma once

#include "framework/Sound.h"
#include "platform/SoundEngine.h"

namespace Tarn {

// A sound over the sound engine. Besides its source it keeps the state the sound player works
// with: the instance last started for it and the values of its fade.
class WinSound : public Sound {
public:
    using Sound::Sound;
    ~WinSound() override = default;

    // With all: the loader finds the file and gives the sound its source. Without (a device
    // reset): nothing, sounds survive it.
    bool load(bool all) override;
    // With all: stops the sound, gives its source back to the engine and forgets both.
    void unload(bool all) override;
    // Sounds are not reloaded.
    void reload() override {}

    platform::SoundSource* getSource() const { return source_; }
    platform::SoundEngine* getEngine() const { return engine_; }
    // Gives the sound a source of that engine.
    void setSource(platform::SoundEngine* engine, platform::SoundSource* source) {
        engine_ = engine;
        source_ = source;
    }

    platform::SoundInstance currentInstance;
    // Seconds of the environment's clock; all four are -1 until a fade starts.
    float fadeStart = -1.0f;
    float fadeDuration = -1.0f;
    float fadeStartVolume = -1.0f;
    float fadeEndVolume = -1.0f;

private:
    platform::SoundEngine* engine_ = nullptr;
    platform::SoundSource* source_ = nullptr;
};

} // namespace Tarn
