#pragma once

#include "physics/CraftSounds.h"

#include <string>
#include <vector>

namespace zeltest {

// Records what a craft asks of the sound tables, one entry per call ("death 1", "thrust start",
// "thrust volume 0.5", ...), with switchable categories like the real tables.
class RecordingCraftSounds : public CraftSounds {
public:
    bool thrustEnabled() override { return thrustOn; }
    bool thrustLoopPlaying() override { return loopPlaying; }
    void startThrustLoop() override {
        loopPlaying = true;
        calls.push_back("thrust start");
    }
    void setThrustLoopVolume(float volume) override {
        lastVolume = volume;
        calls.push_back("thrust volume " + std::to_string(volume));
    }
    void stopThrustLoop() override {
        loopPlaying = false;
        calls.push_back("thrust stop");
    }
    void playRandomDeath(float volume) override { record("death", volume); }
    void playRandomBreak(float volume) override { record("break", volume); }
    void playRandomRollover(float volume) override { record("rollover", volume); }
    void playRandomGleeLong(float volume) override { record("glee long", volume); }
    void playRandomGroan(float volume) override { record("groan", volume); }

    // How many calls start with this word ("death", "break", ...).
    int count(const std::string& word) const {
        int n = 0;
        for (const std::string& call : calls) {
            n += call.rfind(word, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    bool thrustOn = true;
    bool loopPlaying = false;
    float lastVolume = -1.0f;
    std::vector<std::string> calls;

private:
    void record(const char* group, float volume) {
        calls.push_back(std::string(group) + " " + std::to_string(volume));
    }
};

} // namespace zeltest
