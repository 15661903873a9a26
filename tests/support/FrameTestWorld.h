#pragma once

#include "game/WorldRegistry.h"
#include "worlds/missionServices.h"

#include <string>
#include <vector>

class Zelvane;

namespace zeltest {

// A mission world for tests, on the mission frame: the fixture lander over the fixture arena
// (the program folder's "res/fixtures/", as zeltest::VolumeGame::fixtures links it), its own
// resource group "frameTest" with one image (the fixture manifest's; addFixtureGroups adds it),
// the held Up key into command real 0 (main thrust) and Left and Right into command real 1 (side
// thrust) at every control tick, and the mission veil in its overlay. It records the frame's
// hooks and endings; the settings below are read at every Init.
//
// With rules.submenu it keeps its level in a one-category submenu ("Level:": "Easy" 0, "Hard" 1,
// "Locked" 2 disabled; integer score 0 of "frameTest.zvp"), shown when entered with
// selectOnEntry. With loadsInterface it reads "frameTest.txt" (one input, the main thrust; two
// displays) and flies on its equations while the parse holds, showing the parse-error overlay
// when it fails. Its strip chart (drawn in Draw) dumps to "data/frameTest%i%c.txt" on the right
// shoulder, its PreItf publishes the key flags, and a hull above passHeight writes the pass code
// "passcodes/passFrameTest.txt". Its names are "frameTest" and "FrameTest"; the tests' autopilot
// has a row for it that writes the level file's value into command integer 127, which the first
// Update reads (moduleLevel).
struct FrameTestWorld {
    static constexpr int kIndex = 48;
    static constexpr const char* kGroup = "frameTest";
    static constexpr const char* kImage = "IMAGE_FRAMETEST_FLAG";
    static constexpr const char* kArena = "res/fixtures/arena.bnd";
    static constexpr const char* kLander = "res/fixtures/lander.ttm";
    static constexpr double kGravity = -7.5; // m/s^2, upwards positive
    static constexpr const char* kParseFile = "frameTest.txt";
    static constexpr const char* kDumpPattern = "data/frameTest%i%c.txt";
    static constexpr const char* kPassCodeFile = "passcodes/passFrameTest.txt";
    static constexpr const char* kMilestoneFile = "frameTest.zvp";

    static mission::LevelMenu levelMenu();
    // A "frameTest.txt" for the data folder's "parseFiles/": the main thrust 0.9 while the up
    // arrow is held (the hull climbs at about 10 m/s^2), nothing otherwise; displays "Height"
    // (y) and "Climb" (vy). The broken one stops at an expression that does not parse.
    static std::string parseFileText();
    static std::string brokenParseFileText();

    // Settings.
    mission::FrameLengths lengths;
    mission::FrameRules rules;
    bool moduleFlown = false;   // PreItf lets the pilot module's update run while running
    bool crashNextStep = false; // the next craft step counts as a crash (then clears)
    bool loadsInterface = false;
    double passHeight = 1e9; // metres of the hull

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
    int secondStages = 0;
    int level = -1;
    int moduleLevel = -1; // command integer 127 at the first Update, as a module wrote it
    std::string passLine; // the overlay's pass-code line once written (or not)
    double equationResult = 0.0;
    mission::LevelMenuState menu;
    mission::DumpRecord dump;

    // The world's eight entries, bound to the game and this record.
    WorldRegistry::World entries(Zelvane& game);
    // Files the entries under kIndex.
    void file(Zelvane& game);
};

} // namespace zeltest
