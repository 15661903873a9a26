#include "platform/MixerSoundEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// Music, the thrust and hydraulic loops, alarms and a burst of effects play together; the
// mixer's default of 8 channels is far too few. More are added when all are busy.
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;

// SDL_mixer has one global state and a completion callback without a user pointer.
std::atomic<MixerSoundEngine*> openEngine{nullptr};

class MixerSource : public SoundSource {
public:
    MixerSource(std::string name, float seconds, Mix_Chunk* chunk)
        : SoundSource(std::move(name), seconds), chunk_(chunk) {}
    // Freeing a chunk halts every channel that plays it.
    ~MixerSource() override { Mix_FreeChunk(chunk_); }
    Mix_Chunk* chunk() const { return chunk_; }

private:
    Mix_Chunk* chunk_;
};

int toMixerVolume(float volume) {
    if (!(volume > 0.0f)) {
        return 0;
    }
    if (volume >= 1.0f) {
        return MIX_MAX_VOLUME;
    }
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// Holds the audio thread off while a channel's state changes in several steps.
class AudioLock {
public:
    AudioLock() { SDL_LockAudio(); }
    ~AudioLock() { SDL_UnlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

} // namespace

std::unique_ptr<SoundEngine> createMixerSoundEngine() {
    return MixerSoundEngine::open();
}

MixerSoundEngine::MixerSoundEngine() : ended_(new std::atomic<bool>[kMaxChannels]) {
    for (int i = 0; i < kMaxChannels; ++i) {
        ended_[static_cast<std::size_t>(i)] = true;
    }
}

std::unique_ptr<MixerSoundEngine> MixerSoundEngine::open() {
    if (openEngine.load() != nullptr) {
        std::printf("MixerSoundEngine::open: the mixer is already in use\n");
        std::fflush(stdout);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        std::printf("MixerSoundEngine::open: unable to start audio: %s\n", SDL_GetError());
        std::fflush(stdout);
        return nullptr;
    }
    if (Mix_OpenAudio(kMixerRate, AUDIO_S16SYS, kOutputChannels, kBufferSamples) < 0) {
        std::printf("MixerSoundEngine::open: unable to open the audio device: %s\n",
                    Mix_GetError());
        std::fflush(stdout);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerSoundEngine> engine(new MixerSoundEngine());
    engine->channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)));
    openEngine = engine.get();
    Mix_ChannelFinished(&MixerSoundEngine::channelDone);
    return engine;
}

MixerSoundEngine::~MixerSoundEngine() {
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    sources_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    openEngine = nullptr;
}

void MixerSoundEngine::channelDone(int channel) {
    MixerSoundEngine* engine = openEngine.load();
    if (engine != nullptr && channel >= 0 && channel < kMaxChannels) {
        engine->ended_[static_cast<std::size_t>(channel)] = true;
    }
}

SoundSource* MixerSoundEngine::findSource(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    auto it = sources_.find(fileName);
    return it == sources_.end() ? nullptr : it->second.get();
}

SoundSource* MixerSoundEngine::addSource(const std::string& fileName) {
    if (SoundSource* existing = findSource(fileName)) {
        return existing;
    }
    // Decoded outside the lock: the whole file is read and converted to the mixer's format.
    Mix_Chunk* chunk = Mix_LoadWAV(fileName.c_str());
    if (chunk == nullptr) {
        return nullptr;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const int bytesPerSample = (format & 0xFF) / 8;
    const double frameBytes = static_cast<double>(channels) * bytesPerSample;
    const float seconds =
        frameBytes > 0 && rate > 0 ? static_cast<float>(chunk->alen / frameBytes / rate) : 0.0f;

    auto source = std::make_unique<MixerSource>(fileName, seconds, chunk);
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    auto [it, inserted] = sources_.try_emplace(fileName, std::move(source));
    return it->second.get();
}

void MixerSoundEngine::removeSource(SoundSource* source) {
    if (source == nullptr) {
        return;
    }
    std::unique_ptr<SoundSource> removed;
    {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        auto it = sources_.find(source->name());
        if (it == sources_.end() || it->second.get() != source) {
            return;
        }
        removed = std::move(it->second);
        sources_.erase(it);
    }
    // Freeing a chunk silences its channels without reporting their end, so halt them first.
    Mix_Chunk* chunk = static_cast<MixerSource*>(removed.get())->chunk();
    AudioLock lock;
    const int channels = std::min(Mix_AllocateChannels(-1), kMaxChannels);
    for (int channel = 0; channel < channels; ++channel) {
        if (Mix_GetChunk(channel) == chunk) {
            Mix_HaltChannel(channel);
            ended_[static_cast<std::size_t>(channel)] = true;
        }
    }
    removed.reset();
}

bool MixerSoundEngine::growChannels() {
    const int count = channelCount();
    if (count >= kMaxChannels) {
        return false;
    }
    const int grown = Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
    channels_.resize(static_cast<std::size_t>(grown));
    return grown > count;
}

SoundInstance MixerSoundEngine::play(SoundSource* source, bool loop) {
    if (source == nullptr) {
        return {};
    }
    Mix_Chunk* chunk = static_cast<MixerSource*>(source)->chunk();
    int channel = -1;
    {
        // A mixer channel can't start paused: start and pause it before the audio thread
        // mixes a single sample of it.
        AudioLock lock;
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 && growChannels()) {
            channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        }
        if (channel < 0 || channel >= kMaxChannels) {
            if (channel >= 0) {
                Mix_HaltChannel(channel);
            }
            return {};
        }
        Mix_Pause(channel);
        ended_[static_cast<std::size_t>(channel)] = false;
    }
    const SoundInstance instance(++lastInstance_);
    Channel& state = channels_[static_cast<std::size_t>(channel)];
    state.owner = instance.id();
    state.volume = 1.0f;
    applyVolume(channel);
    instances_[instance.id()] = Instance{channel, 1.0f};
    return instance;
}

int MixerSoundEngine::channelOf(SoundInstance instance) const {
    auto it = instances_.find(instance.id());
    if (it == instances_.end()) {
        return -1;
    }
    const int channel = it->second.channel;
    return channels_[static_cast<std::size_t>(channel)].owner == instance.id() ? channel : -1;
}

int MixerSoundEngine::mixerVolume(SoundInstance instance) const {
    const int channel = channelOf(instance);
    return channel < 0 ? -1 : Mix_Volume(channel, -1);
}

void MixerSoundEngine::applyVolume(int channel) {
    Mix_Volume(channel,
               toMixerVolume(masterVolume_ * channels_[static_cast<std::size_t>(channel)].volume));
}

void MixerSoundEngine::unpause(SoundInstance instance) {
    const int channel = channelOf(instance);
    if (channel >= 0 && !ended_[static_cast<std::size_t>(channel)]) {
        Mix_Resume(channel);
    }
}

void MixerSoundEngine::stop(SoundInstance instance) {
    const int channel = channelOf(instance);
    if (channel < 0) {
        return;
    }
    AudioLock lock;
    if (!ended_[static_cast<std::size_t>(channel)]) {
        Mix_HaltChannel(channel);
    }
    ended_[static_cast<std::size_t>(channel)] = true;
}

void MixerSoundEngine::setVolume(SoundInstance instance, float volume) {
    auto it = instances_.find(instance.id());
    if (it == instances_.end()) {
        return;
    }
    it->second.volume = volume;
    const int channel = channelOf(instance);
    if (channel >= 0) {
        channels_[static_cast<std::size_t>(channel)].volume = volume;
        applyVolume(channel);
    }
}

float MixerSoundEngine::getVolume(SoundInstance instance) {
    auto it = instances_.find(instance.id());
    return it == instances_.end() ? 0.0f : it->second.volume;
}

bool MixerSoundEngine::isFinished(SoundInstance instance) {
    const int channel = channelOf(instance);
    return channel < 0 || ended_[static_cast<std::size_t>(channel)];
}

void MixerSoundEngine::release(SoundInstance instance) {
    instances_.erase(instance.id());
}

void MixerSoundEngine::stopAll() {
    AudioLock lock;
    Mix_HaltChannel(-1);
    for (int i = 0; i < kMaxChannels; ++i) {
        ended_[static_cast<std::size_t>(i)] = true;
    }
}

void MixerSoundEngine::setMasterVolume(float volume) {
    masterVolume_ = volume;
    for (int channel = 0; channel < channelCount(); ++channel) {
        applyVolume(channel);
    }
}

} // namespace platform
