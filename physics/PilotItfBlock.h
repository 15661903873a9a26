#pragma once

#include <cstdint>

// The pilot-interface block: one per craft, made anew at every world entry and handed to the
// craft. Its command half is written by the pilot (keyboard mappings, the worlds from the
// student's equations, or a pilot module through the game's callbacks) and read by the craft:
// the command reals drive thrusters, actuators, balloons and tracked positions, and the command
// bytes switch slots on (non-zero) and off (zero). Its sensor half is written by the world for
// the pilot and the plots. Each half has a lock byte that only the pilot callbacks look at.
//
// Plain data with a fixed layout, because pilot modules reach it through the callbacks; a
// value-initialised block (PilotItfBlock block{}) is all zero with every flag pointer null.
struct PilotItfBlock {
    static constexpr int nCommands = 128;
    static constexpr int nSensors = 256;
    static constexpr int nItems = 128; // integers and bytes of each half

    double commands[nCommands];
    std::int32_t commandInts[nItems];
    unsigned char commandFlags[nItems];
    unsigned char writeLock; // while set, the callbacks ignore writes to the command half

    double sensors[nSensors]; // sensor 255 is the time of the plot samples
    std::int32_t sensorInts[nItems];
    unsigned char sensorFlags[nItems];
    unsigned char readLock; // while set, the callbacks read the sensor half as 0

    // The pilot's display switches: thruster arrows, and the velocity and acceleration arrows of
    // masses and of the centre of mass. A craft switches them on when its model asks for such
    // displays; the pilot switches them off and on again.
    unsigned char* thrustArrowsFlag;
    unsigned char* vectorsFlag;

    // The pilot's requests, pointing into the pilot record's names part: pause, leave for the
    // hub, and open the world's selection menu. Set at every world entry.
    unsigned char* pausedFlag;
    unsigned char* quitFlag;
    unsigned char* selectFlag;
};
