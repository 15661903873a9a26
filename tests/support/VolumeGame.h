#pragma once

#include "support/TempDir.h"

#include <memory>
#include <string>

class Zelvane;

namespace zeltest {

// A game object made by hand, for tests that drive the game's own update and draw inside an
// environment of their own (headless or a real window). It runs from a removable volume laid out
// in a new folder "volumeN" of the test's folder, which no earlier call (nor a child process the
// test ran) used: a program folder whose res/ links the build's resources entry by entry, with
// the shipped pilot module, and a data folder with its settings. res/menu/ holds the shipped
// room and craft unless the test gives stored files of its own, and its other shipped files.
struct VolumeGame {
    std::string room;  // "res/menu/boundary.bnd" as stored; empty: the shipped one
    std::string craft; // "res/menu/craft.ttm" as stored; empty: the shipped one
    // Whether to parse the manifest and load the group "common" (once per environment).
    bool loadResources = true;
    // Whether to link the tests' fixture folder into the program folder as "res/fixtures/".
    bool fixtures = false;
    // Whether to capture what the start prints (into console); a start that may end the
    // process (in a child) leaves the output alone.
    bool capture = true;
    std::string console;

    // Lays the volume out and makes the game up to the end of load complete, which enters the
    // hub, with a profile of a fixed key and name.
    std::unique_ptr<Zelvane> start(const TempDir& folder);
};

} // namespace zeltest
