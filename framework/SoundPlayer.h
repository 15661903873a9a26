#pragma once

namespace Tarn {

// Plays sounds and music with volume, looping, fades, sequences and a master volume.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void update() {}
    virtual float getMasterVolume() { return masterVolume_; }
    virtual void setMasterVolume(float volume) { masterVolume_ = volume; }

private:
    float masterVolume_ = 1.0f;
};

} // namespace Tarn
