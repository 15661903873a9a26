#pragma once

#include "platform/SoundEngine.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

// The sound engine over SDL_mixer 1.2.
//
// Each instance plays on one mixing channel. Channels are reused once their sound has ended,
// so an instance is its channel plus the number it was started under: a channel remembers
// the instance that last started on it, and an instance whose channel has moved on is
// finished. The mixer reports a channel's end on its audio thread; that report only sets a
// flag. The mixer keeps volumes as integers from 0 to 128 per channel and has no master
// volume for chunks, so the engine keeps master and instance volumes as floats and sends their
// product.
class MixerSoundEngine : public SoundEngine {
public:
    // Opens the audio device; nullptr when it does not open.
    static std::unique_ptr<MixerSoundEngine> open();
    ~MixerSoundEngine() override;

    SoundSource* findSource(const std::string& fileName) override;
    SoundSource* addSource(const std::string& fileName) override;
    void removeSource(SoundSource* source) override;

    SoundInstance play(SoundSource* source, bool loop) override;
    void unpause(SoundInstance instance) override;
    void stop(SoundInstance instance) override;
    void setVolume(SoundInstance instance, float volume) override;
    float getVolume(SoundInstance instance) override;
    bool isFinished(SoundInstance instance) override;
    void release(SoundInstance instance) override;

    void stopAll() override;
    void setMasterVolume(float volume) override;
    float getMasterVolume() override { return masterVolume_; }
    void update() override {}

    // Channels allocated so far.
    int channelCount() const { return static_cast<int>(channels_.size()); }
    // The mixer's volume (0 to 128) of the channel the instance plays on; -1 when the
    // instance no longer owns a channel.
    int mixerVolume(SoundInstance instance) const;

private:
    struct Instance {
        int channel;
        float volume;
    };
    struct Channel {
        std::uint64_t owner = 0; // the instance last started on the channel
        float volume = 1.0f;     // that instance's volume
    };

    MixerSoundEngine();
    static void channelDone(int channel);
    // The channel the instance still owns, or -1.
    int channelOf(SoundInstance instance) const;
    void applyVolume(int channel);
    bool growChannels();

    std::mutex sourcesMutex_;
    std::map<std::string, std::unique_ptr<SoundSource>> sources_;

    std::vector<Channel> channels_;
    // Set on the audio thread when a channel's sound ends; cleared when a new one starts.
    std::unique_ptr<std::atomic<bool>[]> ended_;
    std::unordered_map<std::uint64_t, Instance> instances_;
    std::uint64_t lastInstance_ = 0;
    float masterVolume_ = 1.0f;
};

} // namespace platform
