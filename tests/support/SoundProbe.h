#pragma once

#include "platform/MixerSoundEngine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zeltest {

// A decoder of the tests' own for the mixer's engine (MixerSoundEngine::open takes it): it
// decodes through another decoder (the file decoder unless given one) and lets a test hold the
// decoder thread back, see what each file decoded to, and see on which threads decodes ran.
class ProbeDecoder : public platform::MixerDecoder {
public:
    explicit ProbeDecoder(std::unique_ptr<platform::MixerDecoder> inner = platform::fileDecoder());

    Mix_Chunk* decode(const platform::SoundSource& source, std::int64_t frames,
                      const std::atomic<bool>& cancel) override;

    // While held, a decode that begins waits until the hold ends or its source is removed (the
    // decode under way when the hold begins ends first): the sources added meanwhile stay
    // undecoded.
    void hold(bool held);
    // Waits until the file has been decoded (once at least); a copy of what it decoded to, in the
    // mixer's format, empty when nothing decoded. Only for a file the decoder gets (one that
    // decodes straight), and not while held.
    std::vector<std::uint8_t> samples(const std::string& fileName);
    // Whether a decode ran on the thread; whether the file was decoded.
    bool decodedOn(std::thread::id thread) const;
    bool hasDecoded(const std::string& fileName) const;

private:
    std::unique_ptr<platform::MixerDecoder> inner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::map<std::string, std::vector<std::uint8_t>> decoded_;
    std::set<std::thread::id> threads_;
};

// The mixer's engine opened with a ProbeDecoder (over the given decoder), which the engine owns;
// a null engine when the audio device does not open.
struct ProbedMixer {
    std::unique_ptr<platform::MixerSoundEngine> engine;
    ProbeDecoder* decoder = nullptr;
};
ProbedMixer
openProbedMixer(std::unique_ptr<platform::MixerDecoder> inner = platform::fileDecoder());

// Waits until the engine has the source ready (decoded, or read whole by the mixer's own loader
// when it was added; a streamed one at once), so that a play of it starts at once. Not while the
// decoder is held.
void waitUntilDecoded(platform::MixerSoundEngine& engine, platform::SoundSource* source);

// A sound engine of the tests' own over the mixer's: it passes every call on, and counts the
// plays and those that found their source not decoded yet and wait (no channel at once). Main
// thread, as plays are.
class CountingSoundEngine : public platform::SoundEngine {
public:
    explicit CountingSoundEngine(std::unique_ptr<platform::MixerSoundEngine> mixer)
        : mixer_(std::move(mixer)) {}

    platform::MixerSoundEngine& mixer() { return *mixer_; }
    int plays = 0;
    int waited = 0;

    platform::SoundSource* findSource(const std::string& fileName) override {
        return mixer_->findSource(fileName);
    }
    platform::SoundSource* addSource(const std::string& fileName, std::string& why) override {
        return mixer_->addSource(fileName, why);
    }
    void removeSource(platform::SoundSource* source) override { mixer_->removeSource(source); }
    platform::SoundInstance play(platform::SoundSource* source, bool loop) override;
    void unpause(platform::SoundInstance instance) override { mixer_->unpause(instance); }
    void stop(platform::SoundInstance instance) override { mixer_->stop(instance); }
    void setVolume(platform::SoundInstance instance, float volume) override {
        mixer_->setVolume(instance, volume);
    }
    float getVolume(platform::SoundInstance instance) override {
        return mixer_->getVolume(instance);
    }
    bool isFinished(platform::SoundInstance instance) override {
        return mixer_->isFinished(instance);
    }
    void release(platform::SoundInstance instance) override { mixer_->release(instance); }
    void stopAll() override { mixer_->stopAll(); }
    void setMasterVolume(float volume) override { mixer_->setMasterVolume(volume); }
    float getMasterVolume() override { return mixer_->getMasterVolume(); }
    void update() override { mixer_->update(); }

private:
    std::unique_ptr<platform::MixerSoundEngine> mixer_;
};

// For its life, the game's sound engine (platform::createSoundEngine) is the mixer's, opened with
// a ProbeDecoder over the decoder it would have had, under a CountingSoundEngine. A game run in a
// child process makes its engine there: the pointers below are the child's.
class UseProbedSound {
public:
    UseProbedSound();
    ~UseProbedSound();
    UseProbedSound(const UseProbedSound&) = delete;
    UseProbedSound& operator=(const UseProbedSound&) = delete;

    // The engine made last and its decoder; null before one is made or when the device did not
    // open.
    CountingSoundEngine* engine = nullptr;
    ProbeDecoder* decoder = nullptr;
};

} // namespace zeltest
