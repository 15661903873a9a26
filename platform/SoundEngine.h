#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The rate the mixer plays at. The game's sound files are made at this rate, so no rate
// conversion happens when they are loaded.
constexpr int kMixerRate = 44100;

// One sound file added to an engine, known by its length from the moment it is added; the
// engine decodes it (or streams it) in time for its plays. It belongs to the engine until the
// engine removes it.
class SoundSource {
public:
    SoundSource(std::string name, float seconds) : name_(std::move(name)), seconds_(seconds) {}
    virtual ~SoundSource() = default;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    // The file name the source was added under.
    const std::string& name() const { return name_; }
    // The play length of one pass.
    float seconds() const { return seconds_; }

private:
    std::string name_;
    float seconds_;
};

// One playing of a source: a number the engine hands out and never hands out again, so an
// instance that has ended can't reach a later sound. The empty instance is no playing at all.
class SoundInstance {
public:
    constexpr SoundInstance() = default;
    explicit constexpr SoundInstance(std::uint64_t id) : id_(id) {}
    constexpr std::uint64_t id() const { return id_; }
    explicit constexpr operator bool() const { return id_ != 0; }
    friend constexpr bool operator==(SoundInstance, SoundInstance) = default;

private:
    std::uint64_t id_ = 0;
};

// A sound engine: sources of sound files, instances started paused with a loop flag, linear
// volumes from 0 (silent) to 1 (full) and a master volume over all of them.
//
// Sources may be found and added on any thread (the loader thread adds them during the first
// load while the main thread plays); removing one ends its instances, so it belongs to the main
// thread, as everything about instances, the master volume and update does. Operations on an
// empty, released or unknown instance do nothing; such an instance counts as finished.
//
// A play never waits for its source to be ready (an engine may decode sources off the main
// thread). An instance whose source is not ready yet is waiting: it is not finished, it takes
// volume, unpause, stop and release as a sounding one does, and it starts (paused or not, at its
// volume) at the first update after its source is ready, or it is skipped, finished without a
// sound, when it is a single pass that would start more than kLatestStart seconds after its
// play (by the platform's clock). The first skip of each sound file is said in a line on
// standard output. A waiting instance that is released still starts and plays to its end.
class SoundEngine {
public:
    virtual ~SoundEngine() = default;

    // The source added under that file name, or nullptr.
    virtual SoundSource* findSource(const std::string& fileName) = 0;
    // Adds the file's source; nullptr when it can't be read as sound, with why set to the reason
    // (the system's for a file that does not open).
    virtual SoundSource* addSource(const std::string& fileName, std::string& why) = 0;
    // Stops every instance of the source and frees it.
    virtual void removeSource(SoundSource* source) = 0;

    // The latest a single pass may start after its play, in seconds (see above).
    static constexpr float kLatestStart = 0.25f;

    // Starts a paused instance of the source, looping forever when asked, at volume 1 (or makes
    // it wait for its source). The empty instance when it can't start.
    virtual SoundInstance play(SoundSource* source, bool loop) = 0;
    virtual void unpause(SoundInstance instance) = 0;
    // Ends the instance; it is finished from then on.
    virtual void stop(SoundInstance instance) = 0;
    virtual void setVolume(SoundInstance instance, float volume) = 0;
    // The volume last set (0 for an unknown instance).
    virtual float getVolume(SoundInstance instance) = 0;
    // True after the instance ended by itself or was stopped.
    virtual bool isFinished(SoundInstance instance) = 0;
    // Forgets the instance. A release does not stop it: a released instance plays to its end.
    virtual void release(SoundInstance instance) = 0;

    // Stops every instance; each counts as finished from then on.
    virtual void stopAll() = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual float getMasterVolume() = 0;
    // Once per frame: starts the waiting instances whose sources are ready.
    virtual void update() = 0;
};

// The one place where the sound engine is chosen: a test's factory wins; otherwise the engine
// over SDL_mixer on the system's audio device, or nullptr, after a line on standard output, when
// no audio device opens. One at a time.
std::unique_ptr<SoundEngine> createSoundEngine();
using SoundEngineFactory = std::function<std::unique_ptr<SoundEngine>()>;
// Installs the factory createSoundEngine uses; an empty one restores the mixer's engine.
void setSoundEngineFactory(SoundEngineFactory factory);

} // namespace platform
