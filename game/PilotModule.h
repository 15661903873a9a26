#pragma once

#include "game/PilotItf.h"

#include <functional>
#include <string>

// The pilot module: a shared library in "lib/" of the program folder that flies the craft
// through the callback table. The first of "lib/dynPilot.so", "lib/cpuPilotF17.so" and
// "lib/cdsPilotF17.so" that loads is used and never closed. The game runs a private copy of the
// file (platform::openLibrary), so a student may rebuild or replace the module while the game
// runs: the new build flies from the next start. The copy is a memory file, which goes with the
// game; where none loads it is a file, and the file copies that killed games left behind are
// removed first (the game holds its data folder by then).

// A module finds the files beside it through the environment variable PILOT_ITF_FOLDER_VARIABLE
// (pilots/PilotItfCallbacks.h), which names the program folder's "lib/" as an absolute path: the
// loader's name for the module names its copy. Setting a variable while other threads may read
// the environment is unsafe, so the entry sets it once the folders are known, before the
// framework starts a thread; loadPilotModule sets it only where it names another folder (a
// program that loads modules without the game's entry).
void setModuleFolderVariable(const std::string& programFolder);

// Where the game looks, in order, and what it prints when the file is used.
struct PilotModuleFile {
    const char* name;
    const char* loadedLine;
    bool simulation; // the sandbox's entry points are asked of this file only
};
extern const PilotModuleFile pilotModuleFiles[3];

// Loads the module from the program folder (the working folder when empty), with the module
// folder's variable set, and calls its initItf with the pilot record's table, after removing the
// copies of the three files that earlier runs left behind (platform::removeCopiesLeftBehind);
// stores the handle and the entry points in the pilot record. A file counts as loaded only when it
// exports initItf, updateItf and destroyItf; a file that is not there is passed over in silence,
// one that fails to load or lacks an export gets a console line saying why. When none loads, calls
// fatalError with "Pilot module failed to load." and, should that return, answers false.
bool loadPilotModule(PilotItf& pilot, const std::string& programFolder,
                     const std::function<void(const std::string&)>& fatalError);
