#pragma once

#include "platform/SoundEngine.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zeltest {

// A sound engine without sound for tests: it records what is played and lets the test end
// instances as if they had played to their end.
class FakeSoundEngine : public platform::SoundEngine {
public:
    struct Instance {
        platform::SoundSource* source;
        bool loop;
        bool paused = true;
        bool finished = false;
        bool released = false;
        float volume = 1.0f;
    };

    // Makes a file readable for addSource, with a play length.
    void addFile(const std::string& fileName, float seconds = 1.0f);
    // A readable file added as a source at once.
    platform::SoundSource* source(const std::string& fileName, float seconds = 1.0f);

    // Ends every instance of the source that is still going, as if it had played out.
    void end(platform::SoundSource* source);
    // Whether an instance of the source is going (started, unpaused and not finished).
    bool isSounding(platform::SoundSource* source) const;
    // The instance started last for the source, or nullptr.
    const Instance* latest(platform::SoundSource* source) const;
    // How many instances of the source were started.
    int plays(platform::SoundSource* source) const;
    // Instances started and not released yet.
    int liveInstances() const;

    // Every operation that changes what sounds, in order: "play NAME", "play NAME loop",
    // "stop NAME", "stopAll", "remove NAME".
    std::vector<std::string> events;
    // Every file name addSource was asked for, in order.
    std::vector<std::string> tried;

    platform::SoundSource* findSource(const std::string& fileName) override;
    // A file not made readable is missing: "No such file or directory".
    platform::SoundSource* addSource(const std::string& fileName, std::string& why) override;
    void removeSource(platform::SoundSource* source) override;
    platform::SoundInstance play(platform::SoundSource* source, bool loop) override;
    void unpause(platform::SoundInstance instance) override;
    void stop(platform::SoundInstance instance) override;
    void setVolume(platform::SoundInstance instance, float volume) override;
    float getVolume(platform::SoundInstance instance) override;
    bool isFinished(platform::SoundInstance instance) override;
    void release(platform::SoundInstance instance) override;
    void stopAll() override;
    void setMasterVolume(float volume) override { masterVolume_ = volume; }
    float getMasterVolume() override { return masterVolume_; }
    void update() override { ++updates; }

    int updates = 0;

private:
    Instance* find(platform::SoundInstance instance);

    std::map<std::string, float> files_;
    std::map<std::string, std::unique_ptr<platform::SoundSource>> sources_;
    std::vector<Instance> instances_; // instance n has id n + 1
    float masterVolume_ = 1.0f;
};

} // namespace zeltest
