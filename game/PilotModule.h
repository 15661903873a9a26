#pragma once

#include "game/PilotItf.h"

#include <functional>
#include <string>

// The pilot module: a shared library in "lib/" of the program folder that flies the craft
// through the callback table. The first of "lib/dynPilot.so", "lib/cpuPilotF17.so" and
// "lib/cdsPilotF17.so" that loads is used and never closed.

// Where the game looks, in order, and what it prints when the file is used.
struct PilotModuleFile {
    const char* name;
    const char* loadedLine;
    bool simulation; // the sandbox's entry points are asked of this file only
};
extern const PilotModuleFile pilotModuleFiles[3];

// Loads the module from the program folder (the working folder when empty) and calls its
// initItf with the pilot record's table; stores the handle and the entry points in the pilot
// record. A file counts as loaded only when it exports initItf, updateItf and destroyItf; a
// file that is not there is passed over in silence, one that fails to load or lacks an export
// gets a console line saying why. When none loads, calls fatalError with "Pilot module failed
// to load." and, should that return, answers false.
bool loadPilotModule(PilotItf& pilot, const std::string& programFolder,
                     const std::function<void(const std::string&)>& fatalError);

// The module's part of a world switch, after the old world's Destroy: the callback context is
// dropped, then destroyItf runs. The context goes first because it still points at the blocks
// that Destroy has freed; destroyItf therefore sees no world (its reads answer 0).
void leavePilotWorld(PilotItf& pilot);
// The module's part of a world entry, after the new world's Init: the table installed again
// (clearing the pause, quit and selection requests), then initItf.
void enterPilotWorld(PilotItf& pilot);
// The module's update at a control tick whose world asked for it.
void updatePilotModule(PilotItf& pilot);
