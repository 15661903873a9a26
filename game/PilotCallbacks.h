#pragma once

#include "game/PilotItf.h"

#include <cstdint>

// What the callback table's entries reach: a snapshot of the pilot record taken after a world's
// Init and dropped at the next world switch, so it always describes the current world. One
// exists at a time. Made without crafts (no live world) it reaches no blocks, no names part and
// no plots, and the data entries then answer 0 and ignore writes.
struct PilotItfContext {
    double deadZone = 0.08; // stick axes below this magnitude read 0
    std::int32_t craftCount = 0;
    PilotItfBlock* blocks = nullptr;
    std::int32_t itemsPerKind = PilotItfBlock::nItems; // sensor reals: twice as many
    std::int32_t plotCraftCount = 0;
    PilotItfBlock* plotBlocks = nullptr; // craft 0's sensor 255 is every plot sample's time
    PilotItfNames* namesPart = nullptr;
    std::int32_t plotCount = 0;
    DataPlot* plotArray = nullptr;
};

// Makes the context of the pilot record's current world and fills its table; clears the pause,
// quit and selection-menu requests. Does nothing while a context is installed: the world switch
// drops the old one first.
void installPilotCallbacks(PilotItf& pilot);

// Frees the installed context (if any). Until the next install the data entries of the table
// answer 0, false or "NULL" and ignore writes; the controller entries keep working.
void dropPilotCallbacks();

// The installed context, or null.
const PilotItfContext* pilotCallbackContext();
