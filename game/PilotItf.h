#pragma once

#include "physics/PilotItfBlock.h"
#include "pilots/PilotItfCallbacks.h"

#include <cstdint>
#include <string>

class DataPlot;

// The world's names and the pilot's display slots and flags: the part of the pilot record that
// lives as long as the game object. Every world's Init sets its names (the variants a pilot
// module may look for, such as "Drop" and "drop"); the flags are switched by the play clock,
// the pilot module's callbacks and the worlds.
struct PilotItfNames {
    static constexpr int maxNames = 8;
    static constexpr int nDisplays = 16;
    static constexpr int maxDisplayKind = 8;

    struct Display {
        std::int32_t kind = 0; // 0 to maxDisplayKind
        std::string label;
    };

    std::int32_t nameCount = 0; // 0 to maxNames
    std::string names[maxNames];
    Display displays[nDisplays];
    unsigned char showThrustArrows = 0;
    unsigned char showVectors = 0;
    unsigned char spareFlag = 0; // set by the pilot module; the game does not read it
    unsigned char paused = 0;
    unsigned char quitRequest = 0;
    unsigned char selectRequest = 0;
};

// The game's 38 callback functions, in the table's order (game/PilotCallbacks.cpp). Valid at any
// time; with no world attached the data entries answer 0 and ignore writes.
PilotItfCallbacks pilotCallbackTable();

// The pilot record: what the pilot (the student's equations, the keyboard or a pilot module)
// and the current world exchange. Plain data reached through the game object; the pilot module
// reaches it only through the callback table. The blocks and plots belong to the current world:
// made by its Init, freed by its Destroy.
struct PilotItf {
    std::int32_t craftCount = 0;
    PilotItfBlock* blocks = nullptr; // craftCount consecutive blocks
    PilotItfNames names;
    // The game's functions handed to the pilot module; the equation interface, the play clock
    // and load complete read the controller through them too.
    PilotItfCallbacks callbacks = pilotCallbackTable();
    std::int32_t plotCount = 0;
    DataPlot* plots = nullptr; // plotCount consecutive strip charts

    // The loaded pilot module, never closed, and its entry points (null when it lacks one;
    // the two simulation entry points are looked up in the second module only).
    void* module = nullptr;
    PilotInitItfFn initItf = nullptr;
    PilotUpdateItfFn updateItf = nullptr;
    PilotDestroyItfFn destroyItf = nullptr;
    PilotInitSimItfFn initSimItf = nullptr;
    PilotUpdateSimItfFn updateSimItf = nullptr;
};
