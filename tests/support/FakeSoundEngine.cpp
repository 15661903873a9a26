/*
 * Plays sounds as bookkeeping only. Files registered by the test become sources by name, each play
 * appends an instance, and later calls look it up by id and change its flags. Instances are never
 * erased, which keeps ids valid and lets finished and released ones still be counted. No instance
 * ends with time: it takes end, stop, stopAll or the removal of its source.
 */
#include "support/FakeSoundEngine.h"

namespace zeltest {

void FakeSoundEngine::addFile(const std::string& fileName, float seconds) {
    // A new length does not reach a source already made from this file, since addSource returns
    // the existing one.
    files_[fileName] = seconds;
}

platform::SoundSource* FakeSoundEngine::source(const std::string& fileName, float seconds) {
    addFile(fileName, seconds);
    std::string why;
    // The reason can be dropped because the file was registered just above.
    return addSource(fileName, why);
}

void FakeSoundEngine::end(platform::SoundSource* source) {
    for (Instance& instance : instances_) {
        if (instance.source == source) {
            instance.finished = true;
        }
    }
}

bool FakeSoundEngine::isSounding(platform::SoundSource* source) const {
    for (const Instance& instance : instances_) {
        if (instance.source == source && !instance.paused && !instance.finished) {
            return true;
        }
    }
    return false;
}

const FakeSoundEngine::Instance* FakeSoundEngine::latest(platform::SoundSource* source) const {
    // Instances lie in starting order, so the first match from the back is the newest. The pointer
    // returned leads into the vector, and a later play may move its elements.
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
        if (it->source == source) {
            return &*it;
        }
    }
    return nullptr;
}

int FakeSoundEngine::plays(platform::SoundSource* source) const {
    int count = 0;
    for (const Instance& instance : instances_) {
        count += instance.source == source ? 1 : 0;
    }
    return count;
}

int FakeSoundEngine::liveInstances() const {
    int count = 0;
    for (const Instance& instance : instances_) {
        count += instance.released ? 0 : 1;
    }
    return count;
}

platform::SoundSource* FakeSoundEngine::findSource(const std::string& fileName) {
    auto it = sources_.find(fileName);
    return it == sources_.end() ? nullptr : it->second.get();
}

platform::SoundSource* FakeSoundEngine::addSource(const std::string& fileName, std::string& why) {
    tried.push_back(fileName);
    if (platform::SoundSource* existing = findSource(fileName)) {
        return existing;
    }
    auto file = files_.find(fileName);
    if (file == files_.end()) {
        why = "No such file or directory";
        return nullptr;
    }
    auto& slot = sources_[fileName];
    slot = std::make_unique<platform::SoundSource>(fileName, file->second);
    return slot.get();
}

void FakeSoundEngine::removeSource(platform::SoundSource* source) {
    auto it = sources_.find(source->name());
    // The pointer must match as well as the name, so a different source stored under the same name
    // stays.
    if (it == sources_.end() || it->second.get() != source) {
        return;
    }
    events.push_back("remove " + source->name());
    for (Instance& instance : instances_) {
        if (instance.source == source) {
            instance.finished = true;
            // Cleared before the erase below destroys the source, so no instance keeps a dangling
            // pointer. Marking it finished also keeps stop from reading the null source's name.
            instance.source = nullptr;
        }
    }
    sources_.erase(it);
}

FakeSoundEngine::Instance* FakeSoundEngine::find(platform::SoundInstance instance) {
    const std::uint64_t id = instance.id();
    // Ids start at 1 and 0 means no instance: after three plays, id 3 is element 2 and id 4 is
    // unknown. A released instance counts as unknown too, so calls with its id change nothing.
    if (id == 0 || id > instances_.size() || instances_[id - 1].released) {
        return nullptr;
    }
    return &instances_[id - 1];
}

platform::SoundInstance FakeSoundEngine::play(platform::SoundSource* source, bool loop) {
    if (source == nullptr) {
        return {};
    }
    events.push_back("play " + source->name() + (loop ? " loop" : ""));
    instances_.push_back(Instance{source, loop});
    // The size after the push is the new id, so the first play returns 1. The instance stays
    // paused until unpause.
    return platform::SoundInstance(instances_.size());
}

void FakeSoundEngine::unpause(platform::SoundInstance instance) {
    if (Instance* found = find(instance)) {
        found->paused = false;
    }
}

void FakeSoundEngine::stop(platform::SoundInstance instance) {
    Instance* found = find(instance);
    // Stopping an instance that has already ended adds no event.
    if (found != nullptr && !found->finished) {
        events.push_back("stop " + found->source->name());
        found->finished = true;
    }
}

void FakeSoundEngine::setVolume(platform::SoundInstance instance, float volume) {
    if (Instance* found = find(instance)) {
        found->volume = volume;
    }
}

float FakeSoundEngine::getVolume(platform::SoundInstance instance) {
    Instance* found = find(instance);
    return found == nullptr ? 0.0f : found->volume;
}

bool FakeSoundEngine::isFinished(platform::SoundInstance instance) {
    Instance* found = find(instance);
    // Unknown and released ids report finished, so a caller waiting for the end does not wait
    // forever.
    return found == nullptr || found->finished;
}

void FakeSoundEngine::release(platform::SoundInstance instance) {
    if (Instance* found = find(instance)) {
        // Releasing does not finish the instance: if unpaused, it still counts in isSounding until
        // end, stopAll or the removal of its source.
        found->released = true;
    }
}

void FakeSoundEngine::stopAll() {
    // Logged once per call, even with nothing playing, and without a stop event for each instance.
    events.push_back("stopAll");
    for (Instance& instance : instances_) {
        instance.finished = true;
    }
}

} // namespace zeltest
