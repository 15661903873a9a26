/*
 * Checks the function table carried by a PilotItf by calling its entries and then looking at the
 * block, names and plots they should have read or changed. Installing a world records one shared
 * context that points back into it, and the data entries reach the world through that context, so
 * later edits to the block or names show at once. Dropping the context cuts that path while the
 * table itself stays callable. The context outlives a single test, so whoever installs must drop
 * it before the world goes away. The stick entries are checked separately, through fake joysticks
 * and a started environment.
 */
#include "game/PilotCallbacks.h"

#include "framework/windows/WinEnvironment.h"
#include "pilots/PilotItfCallbacks.h"
#include "support/Capture.h"
#include "support/FakeJoysticks.h"
#include "support/HeadlessTest.h"
#include "toolkit/DataPlot.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The callback table as a pilot module sees it: every bound, the locks, the names, the flags,
// the plots, the display labels, the sticks' dead zone and the calls with no world attached.

namespace {

// Adding or removing an entry stops the build here, because modules find entries by position. The
// last index checked below, 37, agrees with a count of 38.
static_assert(sizeof(PilotItfCallbacks) == 38 * sizeof(void (*)()),
              "the table has 38 entries and nothing else");

TEST(PilotCallbacksHeader, EntriesSitInTheirPlaces) {
    // A few fixed points of the order a module relies on.
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotJoystickLeftX), 0 * sizeof(void*));
    // With 8-byte pointers this entry must start at byte 48. An entry inserted earlier in the
    // table would move it to 56 and fail the check.
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotJoystickRawButton), 6 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotJoystickRightStick), 20 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotGetDouble), 21 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotNameCount), 27 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotPlotInput), 34 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotReserved), 36 * sizeof(void*));
    EXPECT_EQ(offsetof(PilotItfCallbacks, pilotSetDisplayLabel), 37 * sizeof(void*));
    // The sandbox's camera fields close the state buffer, just past the last texture.
    EXPECT_EQ(PILOT_SIM_CAMERA_WIDTH, PILOT_SIM_STATE - 1);
    // Each texture takes three state slots, so the left side is the index of the last slot of the
    // last texture. It must stay below the first camera field or the two would overlap.
    EXPECT_LT(PILOT_SIM_TEXTURE_STATE + 3 * PILOT_SIM_MAX_TEXTURES - 1, PILOT_SIM_CAMERA_X);
}

// A one-craft world with two plots and eight names, its table installed.
class PilotCallbacksTest : public testing::Test {
protected:
    // The counts and pointers must be filled in before the install at the end, because the context
    // takes its copies of them at that moment.
    PilotCallbacksTest() {
        pilot.craftCount = 1;
        pilot.blocks = &block;
        pilot.plotCount = 2;
        pilot.plots = plots;
        pilot.names.nameCount = 8;
        for (int i = 0; i < 8; ++i) {
            pilot.names.names[i] = "name" + std::to_string(i);
        }
        // Each sensor gets a value that tells its index, so sensor 127 holds 1127.0 and a read
        // that is off by one is visible.
        for (int i = 0; i < PilotItfBlock::nSensors; ++i) {
            block.sensors[i] = 1000.0 + i;
        }
        // The integers count from 2000, so they can't be mistaken for the doubles, and the flags
        // are all 1 because a refused read answers 0.
        for (int i = 0; i < PilotItfBlock::nItems; ++i) {
            block.sensorInts[i] = 2000 + i;
            block.sensorFlags[i] = 1;
        }
        installPilotCallbacks(pilot);
    }
    // The context points into this fixture's members, so it is dropped here, before they are
    // destroyed. It also lets the next test's install take effect.
    ~PilotCallbacksTest() override { dropPilotCallbacks(); }

    // The command half as bytes, to see that a refused write changed nothing.
    std::vector<unsigned char> commandHalf() const {
        // The range runs from the doubles up to, but not including, the write lock. It relies on
        // the integer and flag commands lying between those two members, and leaving the lock out
        // lets a test set it without changing the bytes compared.
        const auto* first = reinterpret_cast<const unsigned char*>(&block.commands);
        const auto* end = reinterpret_cast<const unsigned char*>(&block.writeLock);
        return {first, end};
    }

    // The block and plots are declared before the pilot that points at them, so they are destroyed
    // after it.
    PilotItfBlock block{};
    DataPlot plots[2];
    PilotItf pilot;
    const PilotItfCallbacks& table = pilot.callbacks;
};

TEST_F(PilotCallbacksTest, InstallSnapshotsTheWorldAndClearsTheRequests) {
    const PilotItfContext* context = pilotCallbackContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->deadZone, 0.08);
    EXPECT_EQ(context->itemsPerKind, 128);
    EXPECT_EQ(context->craftCount, 1);
    EXPECT_EQ(context->plotCraftCount, 1);
    EXPECT_EQ(context->blocks, &block);
    EXPECT_EQ(context->plotBlocks, &block);
    EXPECT_EQ(context->namesPart, &pilot.names);
    EXPECT_EQ(context->plotCount, 2);
    EXPECT_EQ(context->plotArray, plots);

    // A second install while one is in place changes nothing, not even the requests.
    pilot.names.paused = pilot.names.quitRequest = pilot.names.selectRequest = 1;
    // Neither another world nor the same one replaces an installed context: the first install
    // holds until a drop.
    PilotItf other;
    installPilotCallbacks(other);
    installPilotCallbacks(pilot);
    EXPECT_EQ(pilotCallbackContext(), context);
    // All three flags were set to 1, so a sum of 3 shows that none was cleared.
    EXPECT_EQ(pilot.names.paused + pilot.names.quitRequest + pilot.names.selectRequest, 3);

    // After a drop, installing again clears all three.
    dropPilotCallbacks();
    EXPECT_EQ(pilotCallbackContext(), nullptr);
    installPilotCallbacks(pilot);
    EXPECT_EQ(pilot.names.paused + pilot.names.quitRequest + pilot.names.selectRequest, 0);
}

TEST_F(PilotCallbacksTest, InstalledWithoutCraftsReachesNothing) {
    // The fixture has already installed this world, and a second install would be ignored, so the
    // drop must come first for the zero craft count to be seen.
    dropPilotCallbacks();
    pilot.craftCount = 0;
    pilot.names.paused = 1;
    installPilotCallbacks(pilot);
    const PilotItfContext* context = pilotCallbackContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->blocks, nullptr);
    EXPECT_EQ(context->namesPart, nullptr);
    EXPECT_EQ(context->plotArray, nullptr);
    EXPECT_EQ(context->plotCount, 0);
    EXPECT_EQ(pilot.names.paused, 0); // the requests are cleared all the same
    EXPECT_EQ(table.pilotNameCount(), 0);
    // A missing name is answered with the four-letter text "NULL", not with a null pointer.
    EXPECT_STREQ(table.pilotGetName(0), "NULL");
    table.pilotRequestQuit();
    table.pilotSetDisplayLabel(0, 1, "x");
    EXPECT_EQ(pilot.names.quitRequest, 0);
    EXPECT_EQ(pilot.names.displays[0].label, "");
}

TEST_F(PilotCallbacksTest, ReadsKeepToTheirBounds) {
    struct Case {
        int craft, index;
        double real;
        int integer;
        unsigned char flag;
    };
    // With one craft, craft 1 is already one past the end. Doubles reach index 255 but integers
    // and flags stop at 127, so index 128 gives 1128.0, 0 and 0.
    const Case cases[] = {
        {0, 0, 1000.0, 2000, 1}, {0, 127, 1127.0, 2127, 1}, {0, 128, 1128.0, 0, 0},
        {0, 255, 1255.0, 0, 0},  {0, 256, 0.0, 0, 0},       {0, -1, 0.0, 0, 0},
        {1, 0, 0.0, 0, 0},       {-1, 0, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "craft " << c.craft << ", index " << c.index);
        EXPECT_EQ(table.pilotGetDouble(c.craft, c.index), c.real);
        EXPECT_EQ(table.pilotGetInt(c.craft, c.index), c.integer);
        EXPECT_EQ(table.pilotGetBool(c.craft, c.index), c.flag);
    }
    // Index 0 of craft 0 was readable just above, so the zeros that follow come from the lock
    // alone.
    block.readLock = 1;
    EXPECT_EQ(table.pilotGetDouble(0, 0), 0.0);
    EXPECT_EQ(table.pilotGetInt(0, 0), 0);
    EXPECT_EQ(table.pilotGetBool(0, 0), 0);
}

TEST_F(PilotCallbacksTest, WritesKeepToTheirBounds) {
    table.pilotSetDouble(0, 127, 1.5);
    table.pilotSetInt(0, 127, -7);
    table.pilotSetBool(0, 127, 1);
    EXPECT_EQ(block.commands[127], 1.5);
    EXPECT_EQ(block.commandInts[127], -7);
    EXPECT_EQ(block.commandFlags[127], 1);

    // Taken after the accepted writes, so the comparisons below cover only the refused ones.
    const std::vector<unsigned char> before = commandHalf();
    // Pairs of craft and index. Index 128 is refused for doubles too, although reading a double
    // there works: commands have 128 places, sensors 256.
    const int refused[][2] = {{0, 128}, {0, -1}, {1, 0}, {-1, 0}};
    for (const auto& at : refused) {
        table.pilotSetDouble(at[0], at[1], 9.0);
        table.pilotSetInt(at[0], at[1], 9);
        table.pilotSetBool(at[0], at[1], 1);
    }
    EXPECT_EQ(commandHalf(), before);

    // The writes below use a valid craft and index, so only the lock can stop them.
    block.writeLock = 1;
    table.pilotSetDouble(0, 0, 9.0);
    table.pilotSetInt(0, 0, 9);
    table.pilotSetBool(0, 0, 1);
    EXPECT_EQ(commandHalf(), before);
}

TEST_F(PilotCallbacksTest, Names) {
    EXPECT_EQ(table.pilotNameCount(), 8);
    EXPECT_STREQ(table.pilotGetName(7), "name7");
    EXPECT_STREQ(table.pilotGetName(8), "NULL");
    EXPECT_STREQ(table.pilotGetName(-1), "NULL");

    pilot.names.names[2] = "abcdefghijklmnopqrst"; // 20 characters
    // Four extra bytes filled with '#' show any write past the end of the name buffer.
    char buffer[PILOT_ITF_NAME_BUFFER + 4];
    std::memset(buffer, '#', sizeof buffer);
    table.pilotGetNameC(2, buffer);
    // The 20 letters are cut to 15 plus the terminator, filling bytes 0 to 15, so byte 16 must
    // still hold its '#'.
    EXPECT_STREQ(buffer, "abcdefghijklmno");
    EXPECT_EQ(buffer[16], '#'); // nothing past the 16 characters
    table.pilotGetNameC(9, buffer);
    EXPECT_STREQ(buffer, "NULL");
    table.pilotGetNameC(0, nullptr); // ignored

    // A world with 2 names answers index 2 with "NULL".
    pilot.names.nameCount = 2;
    // The 20-letter text is still stored at index 2, so it is the count that decides, read anew at
    // each call.
    EXPECT_STREQ(table.pilotGetName(2), "NULL");
    // A count past the eight names, or below 0, is held to the names there are.
    pilot.names.nameCount = 9;
    EXPECT_EQ(table.pilotNameCount(), 8);
    EXPECT_STREQ(table.pilotGetName(8), "NULL");
    pilot.names.nameCount = -1;
    EXPECT_EQ(table.pilotNameCount(), 0);
    EXPECT_STREQ(table.pilotGetName(0), "NULL");
}

TEST_F(PilotCallbacksTest, FlagsOfTheNamesPart) {
    PilotItfNames& n = pilot.names;
    table.pilotSetPause(1);
    table.pilotRequestQuit();
    // One call drives both the thrust arrows and the vectors; the spare flag has its own entry.
    table.pilotSetFlagPair(1);
    EXPECT_EQ(n.paused, 1);
    EXPECT_EQ(n.quitRequest, 1);
    EXPECT_EQ(n.showThrustArrows, 1);
    EXPECT_EQ(n.showVectors, 1);
    EXPECT_EQ(n.spareFlag, 0);
    table.pilotSetSpareFlag(1);
    table.pilotSetFlagPair(0);
    table.pilotSetPause(0);
    EXPECT_EQ(n.spareFlag, 1);
    EXPECT_EQ(n.showThrustArrows + n.showVectors + n.paused, 0);
    EXPECT_EQ(n.selectRequest, 0);
}

TEST_F(PilotCallbacksTest, DisplayLabels) {
    // Slot 15 and kind 8 are the highest values accepted.
    table.pilotSetDisplayLabel(15, 8, "last");
    table.pilotSetDisplayLabel(0, 0, nullptr);
    EXPECT_EQ(pilot.names.displays[15].kind, 8);
    EXPECT_EQ(pilot.names.displays[15].label, "last");
    EXPECT_EQ(pilot.names.displays[0].label, "");

    pilot.names.displays[3] = {2, "kept"};
    // Pairs of slot and kind. The first two miss the 16 slots; the last two aim at slot 3 with
    // kinds outside 0 to 8, where the kept label would show a change.
    const int refused[][2] = {{16, 1}, {-1, 1}, {3, 9}, {3, -1}};
    for (const auto& at : refused) {
        table.pilotSetDisplayLabel(at[0], at[1], "changed");
    }
    EXPECT_EQ(pilot.names.displays[3].kind, 2);
    EXPECT_EQ(pilot.names.displays[3].label, "kept");
    for (int slot = 4; slot < 15; ++slot) {
        EXPECT_EQ(pilot.names.displays[slot].label, "") << slot;
    }
}

TEST_F(PilotCallbacksTest, PlotsTakeTheirTimeFromSensor255) {
    // The point's time is taken from the block of craft 0 when the value is plotted. 12.25 and 0.5
    // are exact in 32 bits, so plain equality holds.
    block.sensors[255] = 12.25;
    table.pilotPlotInput(1, 6, 0.5);
    const DataPlot::Row& row = plots[1].run(plots[1].currentRun()).rows[0];
    EXPECT_EQ(row.time, 12.25f);
    EXPECT_EQ(row.values[6], 0.5f);

    // Trace 7, a negative trace, the plot count and a negative plot are refused.
    zeltest::StdoutCapture quiet;
    table.pilotPlotInput(0, 7, 1.0);
    table.pilotPlotInput(0, -1, 1.0);
    table.pilotPlotInput(2, 0, 1.0);
    table.pilotPlotInput(-1, 0, 1.0);
    table.pilotPlotLimits(2, 0, -5.0, 5.0);
    table.pilotPlotLimits(0, 7, -5.0, 5.0);
    EXPECT_EQ(quiet.text(), "");
    // A newest index of -1 means the run has no points, so the refused calls added none.
    EXPECT_EQ(plots[0].run(plots[0].currentRun()).newest, -1);
    EXPECT_TRUE(plots[0].traces[0].autoLimits);

    // Fixed limits as 32-bit reals, with the trace's reference line as it was.
    plots[0].traces[3].refLineOn = false;
    table.pilotPlotLimits(0, 3, -0.1, 2.5);
    EXPECT_FALSE(plots[0].traces[3].autoLimits);
    // The double -0.1 is narrowed when stored, so it equals -0.1f but would not equal the double
    // -0.1.
    EXPECT_EQ(plots[0].traces[3].lo, -0.1f);
    EXPECT_EQ(plots[0].traces[3].hi, 2.5f);
    EXPECT_FALSE(plots[0].traces[3].refLineOn);
    table.pilotPlotLimits(0, 4, -1.0, 1.0);
    // Trace 4's line was never switched off here, so together with trace 3 this shows that setting
    // limits leaves either state alone.
    EXPECT_TRUE(plots[0].traces[4].refLineOn);
}

TEST_F(PilotCallbacksTest, WithNoContextTheDataEntriesAnswerNothing) {
    // The block, names and plots are still alive after this, so anything an entry managed to
    // change would be seen below.
    dropPilotCallbacks();
    const std::vector<unsigned char> before = commandHalf();
    // Written directly, since the label entry does nothing without a context; it gives the refused
    // call at the end something to spoil.
    pilot.names.displays[0] = {1, "kept"};

    EXPECT_EQ(table.pilotGetDouble(0, 0), 0.0);
    EXPECT_EQ(table.pilotGetInt(0, 0), 0);
    EXPECT_EQ(table.pilotGetBool(0, 0), 0);
    table.pilotSetDouble(0, 0, 1.0);
    table.pilotSetInt(0, 0, 1);
    table.pilotSetBool(0, 0, 1);
    EXPECT_EQ(commandHalf(), before);
    EXPECT_EQ(table.pilotNameCount(), 0);
    EXPECT_STREQ(table.pilotGetName(0), "NULL");
    char buffer[PILOT_ITF_NAME_BUFFER];
    table.pilotGetNameC(0, buffer);
    EXPECT_STREQ(buffer, "NULL");
    table.pilotSetPause(1);
    table.pilotRequestQuit();
    table.pilotSetFlagPair(1);
    table.pilotSetSpareFlag(1);
    const PilotItfNames& n = pilot.names;
    EXPECT_EQ(n.paused + n.quitRequest + n.showThrustArrows + n.showVectors + n.spareFlag, 0);
    table.pilotPlotInput(0, 0, 1.0);
    table.pilotPlotLimits(0, 0, -1.0, 1.0);
    EXPECT_EQ(plots[0].run(plots[0].currentRun()).newest, -1);
    EXPECT_TRUE(plots[0].traces[0].autoLimits);
    table.pilotReserved();
    table.pilotSetDisplayLabel(0, 2, "changed");
    EXPECT_EQ(n.displays[0].kind, 1);
    EXPECT_EQ(n.displays[0].label, "kept");
}

// The controller entries through the environment, with fake joysticks.
class PilotCallbacksJoystickTest : public zeltest::HeadlessTest {
protected:
    // The pads are put in place before the environment starts, so that startup already finds them.
    // What startup prints is captured and thrown away.
    void start(const std::vector<zeltest::FakePad>& pads) {
        joysticks.system().pads = pads;
        zeltest::StdoutCapture quiet;
        startEnvironment(968, 726, "caption");
        quiet.text();
    }
    // Tests set the fake pads' state first and call this before reading the entries.
    void frame() { Tarn::winEnv().updateFrame(); }

    zeltest::UseFakeJoysticks joysticks;
    PilotItf pilot; // the table is valid without any world
    const PilotItfCallbacks& table = pilot.callbacks;
};

TEST_F(PilotCallbacksJoystickTest, SticksHaveTheDeadZone) {
    start({zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)});
    // Raw 1638 reads 0.04999 (inside the zone); -16384 reads -0.5; 3277 reads 0.1 (outside).
    // The y axes read negated: pushed up is positive.
    joysticks.pad(0).axes = {1638, 16384, 3277, -1638};
    frame();
    EXPECT_EQ(table.pilotJoystickLeftX(0), 0.0);
    EXPECT_EQ(table.pilotJoystickLeftY(0), -0.5);
    // 3277 / 32768 is about 0.100006, hence the tolerance; 16384 / 32768 is exactly 0.5 and needs
    // none.
    EXPECT_NEAR(table.pilotJoystickRightX(0), 0.1, 1e-4);
    EXPECT_EQ(table.pilotJoystickRightY(0), 0.0);
    // The auxiliary pair reads the left stick in this layout.
    EXPECT_EQ(table.pilotJoystickAuxX(0), 0.0);
    EXPECT_EQ(table.pilotJoystickAuxY(0), -0.5);
    // Installed or not, the dead zone is the same.
    PilotItfBlock block{};
    pilot.craftCount = 1;
    pilot.blocks = &block;
    installPilotCallbacks(pilot);
    EXPECT_EQ(table.pilotJoystickLeftX(0), 0.0);
    EXPECT_EQ(table.pilotJoystickLeftY(0), -0.5);
    // The context points at the local block, and this fixture has no drop of its own, so it must
    // go before the block leaves scope.
    dropPilotCallbacks();
}

TEST_F(PilotCallbacksJoystickTest, HatsModeAndButtons) {
    start({zeltest::FakePad::make("Generic USB Joystick", 4, 12, 2),
           zeltest::FakePad::make("Microsoft X-Box 360 pad", 6, 11, 1)});
    joysticks.pad(0).hats = {0, 0};
    joysticks.pad(0).hats[1] = 2 | 4;   // right and down
    joysticks.pad(0).buttons[0] = true; // logical 1: X in the default layout
    frame();
    // The second argument picks a hat, and the answer is its direction bits: 2 for right plus 4
    // for down gives 6.
    EXPECT_EQ(table.pilotJoystickRawButton(0, 1), 6);
    EXPECT_EQ(table.pilotJoystickRawButton(0, 0), 0);
    EXPECT_EQ(table.pilotJoystickRawButton(0, 2), 0); // no such hat
    // A joystick that isn't there reads 0, the same as a centred hat; the mode entry below tells
    // the two apart with -99.
    EXPECT_EQ(table.pilotJoystickRawButton(5, 0), 0);
    EXPECT_EQ(table.pilotJoystickMode(0), 0);
    EXPECT_EQ(table.pilotJoystickMode(1), 1);
    EXPECT_EQ(table.pilotJoystickMode(2), -99);
    EXPECT_EQ(table.pilotJoystickMode(-1), -99);
    // Button numbers start at 1 here, so the fake pad's buttons[0] answers as number 1.
    EXPECT_EQ(table.pilotJoystickButton(0, 1), 1);
    EXPECT_EQ(table.pilotJoystickButton(0, 2), 0);
    EXPECT_EQ(table.pilotJoystickButtonX(0), 1);
    EXPECT_EQ(table.pilotJoystickButtonA(0), 0);
    EXPECT_EQ(table.pilotJoystickButtonX(4), 0);
}

} // namespace
