#pragma once

#include "game/WorldRegistry.h"
#include "worlds/missionFrame.h"

#include <vector>

class Zelvane;

namespace zeltest {

// A mission world for tests, on the mission frame: the fixture lander over the fixture arena
// (the program folder's "res/fixtures/", as zeltest::VolumeGame::fixtures links it), its own
// resource group "frameTest" with one image (the fixture manifest's; addFixtureGroups adds it),
// the held Up key into command real 0 (main thrust) and Left and Right into command real 1 (side
// thrust) at every control tick, and the mission veil in its overlay. It records the frame's
// hooks and endings; the settings below are read at every Init.
struct FrameTestWorld {
    static constexpr int kIndex = 48;
    static constexpr const char* kGroup = "frameTest";
    static constexpr const char* kImage = "IMAGE_FRAMETEST_FLAG";
    static constexpr const char* kArena = "res/fixtures/arena.bnd";
    static constexpr const char* kLander = "res/fixtures/lander.ttm";
    static constexpr double kGravity = -7.5; // m/s^2, upwards positive

    // Settings.
    mission::FrameLengths lengths;
    mission::FrameRules rules;
    bool moduleFlown = false;   // PreItf lets the pilot module's update run while running
    bool crashNextStep = false; // the next craft step counts as a crash (then clears)

    // What the world saw.
    int inits = 0;
    int destroys = 0;
    int firstUpdates = 0;
    int enterRunnings = 0;
    int quitWrites = 0;
    int pendingLogs = 0;
    int craftSteps = 0;
    double firstStepClock = -1.0; // worldClock of the first craft step since the last Init
    std::vector<mission::Ending> endings;

    // The world's eight entries, bound to the game and this record.
    WorldRegistry::World entries(Zelvane& game);
    // Files the entries under kIndex.
    void file(Zelvane& game);
};

} // namespace zeltest
