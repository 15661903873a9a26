#include "game/PilotItf.h"
#include "pilots/PilotItfCallbacks.h"
#include "toolkit/DataPlot.h"

#include <cstddef>
#include <gtest/gtest.h>

// The module authors' header agrees with the game's own records.

namespace {

static_assert(sizeof(PilotItfCallbacks) == 38 * sizeof(void (*)()),
              "the table has 38 entries and nothing else");
static_assert(PILOT_ITF_SENSORS == PilotItfBlock::nSensors);
static_assert(PILOT_ITF_COMMANDS == PilotItfBlock::nCommands);
static_assert(PILOT_ITF_SENSOR_INTS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_SENSOR_FLAGS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_COMMAND_INTS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_COMMAND_FLAGS == PilotItfBlock::nItems);
static_assert(PILOT_ITF_NAMES == PilotItfNames::maxNames);
static_assert(PILOT_ITF_DISPLAYS == PilotItfNames::nDisplays);
static_assert(PILOT_ITF_DISPLAY_KINDS == PilotItfNames::maxDisplayKind + 1);
static_assert(PILOT_ITF_PLOT_TRACES == DataPlot::kTraces);
static_assert(sizeof(int) == sizeof(std::int32_t), "the table's integers are the block's");

TEST(PilotCallbacksHeader, EntriesSitInTheirPlaces) {
    // A few fixed points of the order a module relies on.
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotJoystickLeftX), 0 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotJoystickRawButton), 6 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotJoystickRightStick), 20 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotGetDouble), 21 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotNameCount), 27 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotPlotInput), 34 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotReserved), 36 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotSetDisplayLabel), 37 * sizeof(void*));
    // The sandbox's camera fields close the state buffer, just past the last texture.
    EXPECT_EQ(PILOT_SIM_CAMERA_WIDTH, PILOT_SIM_STATE - 1);
    EXPECT_LT(PILOT_SIM_TEXTURE_STATE + 3 * PILOT_SIM_MAX_TEXTURES - 1, PILOT_SIM_CAMERA_X);
}

} // namespace
