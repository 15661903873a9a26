#pragma once

#include "physics/BdyPatch.h"

#include <string>
#include <vector>

namespace zeltest {

// Records the sounds the boundary's patches ask for, in order: "rollover" (the craft enters a
// patch), "mumble" (it leaves) and "glee" (it stayed long enough), with their volumes.
class RecordingBoundarySounds : public BoundarySounds {
public:
    void playRandomRollover(float volume) override { record("rollover", volume); }
    void playRandomMumble(float volume) override { record("mumble", volume); }
    void playRandomGleeShort(float volume) override { record("glee", volume); }

    std::vector<std::string> played;
    std::vector<float> volumes;

private:
    void record(const char* name, float volume) {
        played.push_back(name);
        volumes.push_back(volume);
    }
};

} // namespace zeltest
