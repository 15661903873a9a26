/*
 * Gives a pilot module plain functions through which it reads the controller and the sensors,
 * writes commands and feeds displays and plots. The function pointers carry no object, so the data
 * functions go through one file-wide context, which installPilotCallbacks makes from the pilot
 * record and dropPilotCallbacks frees. They check that context and the indices, and the craft's
 * locks where they use its block, and fall back to a neutral answer or an ignored write. The stick
 * and button functions ask the environment and work without a context. The context copies pointers
 * and counts, so it must be dropped before the world behind them is freed.
 */
#include "game/PilotCallbacks.h"

#include "framework/Environment.h"
#include "toolkit/DataPlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// The module authors' header and the game's records must agree on every size.
static_assert(PILOT_ITF_SENSORS == PilotItfBlock::nSensors);
static_assert(PILOT_ITF_COMMANDS == PilotItfBlock::nCommands);
static_assert(PILOT_ITF_SENSOR_INTS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_COMMAND_INTS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_SENSOR_FLAGS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_COMMAND_FLAGS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_NAMES == PilotItfNames::maxNames);
static_assert(PILOT_ITF_DISPLAYS == PilotItfNames::nDisplays);
// Kinds run from 0 to maxDisplayKind inclusive, so there is one more kind than the largest number.
static_assert(PILOT_ITF_DISPLAY_KINDS == PilotItfNames::maxDisplayKind + 1);
static_assert(PILOT_ITF_PLOT_TRACES == DataPlot::kTraces);
static_assert(sizeof(int) == sizeof(std::int32_t), "the table's integers are the block's");

namespace {

// The one context and its installed mark (a context exists exactly while it is installed).
std::unique_ptr<PilotItfContext> current;

constexpr double kDeadZone = 0.08; // the context's dead zone, also while none is installed
// This is a text of four letters and not a null pointer, so getNameC can measure and copy it like
// any other name.
const char* const kNoName = "NULL";

unsigned char flag(bool value) {
    return value ? 1 : 0;
}

// The stick axes: the environment's raw readings with the dead zone cut out.
double cut(float reading) {
    const double deadZone = current ? current->deadZone : kDeadZone;
    const double value = reading;
    return std::fabs(value) < deadZone ? 0.0 : value;
}

double leftX(int j) {
    return cut(Tarn::env().getJoystickLeftX(j));
}
double leftY(int j) {
    return cut(Tarn::env().getJoystickLeftY(j));
}
double auxX(int j) {
    return cut(Tarn::env().getJoystickAuxX(j));
}
double auxY(int j) {
    return cut(Tarn::env().getJoystickAuxY(j));
}
double rightX(int j) {
    return cut(Tarn::env().getJoystickRightX(j));
}
double rightY(int j) {
    return cut(Tarn::env().getJoystickRightY(j));
}
// Answers the position bits of hat `index`; the entry keeps its older name.
unsigned char hatBits(int j, int index) {
    return Tarn::env().getJoystickHat(j, index);
}
int mode(int j) {
    return Tarn::env().getJoystickMode(j);
}
unsigned char button(int j, int logical) {
    return flag(Tarn::env().getJoystickButton(j, logical));
}
unsigned char buttonA(int j) {
    return flag(Tarn::env().isJoystickButtonA(j));
}
unsigned char buttonB(int j) {
    return flag(Tarn::env().isJoystickButtonB(j));
}
unsigned char buttonX(int j) {
    return flag(Tarn::env().isJoystickButtonX(j));
}
unsigned char buttonY(int j) {
    return flag(Tarn::env().isJoystickButtonY(j));
}
unsigned char leftShoulder(int j) {
    return flag(Tarn::env().isJoystickLeftShoulder(j));
}
unsigned char rightShoulder(int j) {
    return flag(Tarn::env().isJoystickRightShoulder(j));
}
unsigned char leftTrigger(int j) {
    return flag(Tarn::env().isJoystickLeftTrigger(j));
}
unsigned char rightTrigger(int j) {
    return flag(Tarn::env().isJoystickRightTrigger(j));
}
unsigned char back(int j) {
    return flag(Tarn::env().isJoystickBack(j));
}
unsigned char start(int j) {
    return flag(Tarn::env().isJoystickStart(j));
}
unsigned char leftStick(int j) {
    return flag(Tarn::env().isJoystickLeftStick(j));
}
unsigned char rightStick(int j) {
    return flag(Tarn::env().isJoystickRightStick(j));
}

// Refuses negative indices as well as those past the end; a count of 0 refuses all.
bool within(int index, int count) {
    return index >= 0 && index < count;
}

// The block of the craft when the sensor half may be read, else null.
const PilotItfBlock* readable(int craft) {
    // The context is tested first, because the other tests look inside it. A locked block gives
    // null just like a wrong craft, so the getters answer 0 and the module cannot tell these cases
    // from a true 0.
    if (!current || current->blocks == nullptr || !within(craft, current->craftCount)) {
        return nullptr;
    }
    const PilotItfBlock& block = current->blocks[craft];
    return block.readLock != 0 ? nullptr : &block;
}

// The block of the craft when the command half may be written, else null.
PilotItfBlock* writable(int craft) {
    if (!current || current->blocks == nullptr || !within(craft, current->craftCount)) {
        return nullptr;
    }
    PilotItfBlock& block = current->blocks[craft];
    return block.writeLock != 0 ? nullptr : &block;
}

double getDouble(int craft, int index) {
    const PilotItfBlock* block = readable(craft);
    // The block is tested before the index, since a block that was found proves that current
    // exists. Sensor reals have twice the room of the other kinds, so the limit is doubled.
    return block != nullptr && within(index, 2 * current->itemsPerKind) ? block->sensors[index]
                                                                        : 0.0;
}
int getInt(int craft, int index) {
    const PilotItfBlock* block = readable(craft);
    return block != nullptr && within(index, current->itemsPerKind) ? block->sensorInts[index] : 0;
}
unsigned char getBool(int craft, int index) {
    const PilotItfBlock* block = readable(craft);
    return block != nullptr && within(index, current->itemsPerKind)
               ? flag(block->sensorFlags[index] != 0)
               : 0;
}
void setDouble(int craft, int index, double value) {
    PilotItfBlock* block = writable(craft);
    if (block != nullptr && within(index, current->itemsPerKind)) {
        block->commands[index] = value;
    }
}
void setInt(int craft, int index, int value) {
    PilotItfBlock* block = writable(craft);
    if (block != nullptr && within(index, current->itemsPerKind)) {
        block->commandInts[index] = value;
    }
}
void setBool(int craft, int index, unsigned char value) {
    PilotItfBlock* block = writable(craft);
    if (block != nullptr && within(index, current->itemsPerKind)) {
        block->commandFlags[index] = flag(value != 0);
    }
}

// Null also for a context made without crafts, so the pause, quit and display writes are ignored
// then too.
PilotItfNames* names() {
    return current ? current->namesPart : nullptr;
}

// The world's name count, held to the names there are room for.
int nameCount() {
    PilotItfNames* part = names();
    // A stored count of 12 gives 8 and -1 gives 0, so getName cannot index past the array.
    return part != nullptr ? std::clamp(part->nameCount, 0, PilotItfNames::maxNames) : 0;
}
// The stored name lives until the world's names change, at the next world entry.
const char* getName(int index) {
    PilotItfNames* part = names();
    return part != nullptr && within(index, nameCount()) ? part->names[index].c_str() : kNoName;
}
void getNameC(int index, char* buffer) {
    if (buffer == nullptr) {
        return;
    }
    const char* name = getName(index);
    // One byte is kept back for the ending zero, so a longer name is cut. The caller's buffer
    // needs room for PILOT_ITF_NAME_BUFFER bytes; a wrong index copies the text "NULL".
    const std::size_t length = std::min<std::size_t>(std::strlen(name), PILOT_ITF_NAME_BUFFER - 1);
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
}

void setPause(unsigned char paused) {
    if (PilotItfNames* part = names()) {
        part->paused = flag(paused != 0);
    }
}
void requestQuit() {
    if (PilotItfNames* part = names()) {
        part->quitRequest = 1;
    }
}
void setFlagPair(unsigned char shown) {
    if (PilotItfNames* part = names()) {
        part->showThrustArrows = flag(shown != 0);
        part->showVectors = flag(shown != 0);
    }
}
void setSpareFlag(unsigned char value) {
    if (PilotItfNames* part = names()) {
        part->spareFlag = flag(value != 0);
    }
}

// The plot when both indices are in range, else null.
DataPlot* plotOf(int plot, int trace) {
    if (!current || current->plotArray == nullptr || !within(plot, current->plotCount) ||
        !within(trace, DataPlot::kTraces)) {
        return nullptr;
    }
    return &current->plotArray[plot];
}
void plotInput(int plot, int trace, double value) {
    if (DataPlot* p = plotOf(plot, trace)) {
        // The caller gives no time: it is read from craft 0's last sensor, whichever craft the
        // value belongs to. The read does not go through readable, so a read lock does not turn
        // the time into 0.
        const double time = current->plotBlocks != nullptr && current->plotCraftCount > 0
                                ? current->plotBlocks[0].sensors[PilotItfBlock::nSensors - 1]
                                : 0.0;
        p->input(trace, static_cast<float>(time), static_cast<float>(value));
    }
}
void plotLimits(int plot, int trace, double minimum, double maximum) {
    if (DataPlot* p = plotOf(plot, trace)) {
        p->setFixedLimits(trace, static_cast<float>(minimum), static_cast<float>(maximum),
                          p->traces[static_cast<std::size_t>(trace)].refLineOn);
    }
}

void reserved() {}

void setDisplayLabel(int slot, int kind, const char* text) {
    PilotItfNames* part = names();
    // Both numbers are checked before anything is stored, so a wrong kind leaves the slot's old
    // kind and label.
    if (part == nullptr || !within(slot, PilotItfNames::nDisplays) ||
        !within(kind, PilotItfNames::maxDisplayKind + 1)) {
        return;
    }
    PilotItfNames::Display& display = part->displays[slot];
    display.kind = kind;
    // A std::string may not be built from a null pointer, so null becomes the empty label. The
    // text is copied, and the module may free its own.
    display.label = text != nullptr ? text : "";
}

} // namespace

// Designated initialisers must follow the order in which the struct declares its members. The
// entries are plain functions that look up current when they need it, so the table stays valid
// while contexts come and go.
PilotItfCallbacks pilotCallbackTable() {
    return PilotItfCallbacks{
        .pilotJoystickLeftX = leftX,
        .pilotJoystickLeftY = leftY,
        .pilotJoystickAuxX = auxX,
        .pilotJoystickAuxY = auxY,
        .pilotJoystickRightX = rightX,
        .pilotJoystickRightY = rightY,
        .pilotJoystickRawButton = hatBits,
        .pilotJoystickMode = mode,
        .pilotJoystickButton = button,
        .pilotJoystickButtonA = buttonA,
        .pilotJoystickButtonB = buttonB,
        .pilotJoystickButtonX = buttonX,
        .pilotJoystickButtonY = buttonY,
        .pilotJoystickLeftShoulder = leftShoulder,
        .pilotJoystickRightShoulder = rightShoulder,
        .pilotJoystickLeftTrigger = leftTrigger,
        .pilotJoystickRightTrigger = rightTrigger,
        .pilotJoystickBack = back,
        .pilotJoystickStart = start,
        .pilotJoystickLeftStick = leftStick,
        .pilotJoystickRightStick = rightStick,
        .pilotGetDouble = getDouble,
        .pilotGetInt = getInt,
        .pilotGetBool = getBool,
        .pilotSetDouble = setDouble,
        .pilotSetInt = setInt,
        .pilotSetBool = setBool,
        .pilotNameCount = nameCount,
        .pilotGetName = getName,
        .pilotGetNameC = getNameC,
        .pilotSetPause = setPause,
        .pilotRequestQuit = requestQuit,
        .pilotSetFlagPair = setFlagPair,
        .pilotSetSpareFlag = setSpareFlag,
        .pilotPlotInput = plotInput,
        .pilotPlotLimits = plotLimits,
        .pilotReserved = reserved,
        .pilotSetDisplayLabel = setDisplayLabel,
    };
}

void installPilotCallbacks(PilotItf& pilot) {
    // An installed context stays as it is, requests included, so a new world reaches the module
    // only after dropPilotCallbacks has run.
    if (current) {
        return;
    }
    auto context = std::make_unique<PilotItfContext>();
    // Without crafts the counts stay 0 and the pointers null, which is the state the data
    // functions refuse.
    if (pilot.craftCount > 0) {
        context->craftCount = pilot.craftCount;
        context->plotCraftCount = pilot.craftCount;
        context->blocks = pilot.blocks;
        context->plotBlocks = pilot.blocks;
        // This points into the pilot record itself, so the record must outlive the context.
        context->namesPart = &pilot.names;
        context->plotCount = pilot.plotCount;
        context->plotArray = pilot.plots;
    }
    current = std::move(context);
    pilot.callbacks = pilotCallbackTable();
    pilot.names.paused = 0;
    pilot.names.quitRequest = 0;
    pilot.names.selectRequest = 0;
}

void dropPilotCallbacks() {
    current.reset();
}

// The pointer is borrowed: it dies with the next dropPilotCallbacks.
const PilotItfContext* pilotCallbackContext() {
    return current.get();
}
