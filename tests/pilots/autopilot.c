/*
 * The tests' autopilot: a pilot module that flies the worlds only a module flies, each from its
 * sensor half alone, so that a scripted run can watch a world flown as a course's module would
 * fly it. Written against the module authors' header and the modules' level-file reader alone.
 *
 * At every initItf it picks its row by the world's names, as the shipped module does, and hands
 * the world the level that "pilotLevels.txt" beside the module chooses; at every updateItf it
 * applies the row's control law. A world without a row gets no writes.
 *
 * Installed by the harness as "lib/dynPilot.so" of a run's own program folder, the first name the
 * game tries; never built into the program folder's "lib/", where it would win over the shipped
 * module.
 */
#include "pilots/PilotItfCallbacks.h"
#include "pilots/PilotLevels.h"

#include <stddef.h>
#include <string.h>

static const PilotItfCallbacks* table;

static double clamp(double value, double low, double high) {
    return value < low ? low : value > high ? high : value;
}

/*
 * The frame test world: the fixture lander (a hull of about 2 kg on two feet of about 0.5 kg,
 * 60 N of main thrust on command real 0, one-way) under 7.5 m/s^2, its hull's height in sensor
 * real 0 and its vertical speed in sensor real 1. The law holds the hull at HOVER_HEIGHT: about
 * the hover throttle m g / F, plus a proportional and a damping term. Near the hover the hull's
 * acceleration is F / m (u - u0) = 20 (u - u0), so the gains 0.2 and 0.2 give y'' = 4 e - 4 y':
 * critically damped at 2 rad/s.
 */
#define FRAME_TEST_HOVER_HEIGHT 20.0 /* m */
#define FRAME_TEST_HOVER_THROTTLE 0.375
#define FRAME_TEST_GAIN 0.2    /* per m */
#define FRAME_TEST_DAMPING 0.2 /* per m/s */

static void flyFrameTest(void) {
    const double height = table->pilotGetDouble(0, 0);
    const double speed = table->pilotGetDouble(0, 1);
    const double throttle = FRAME_TEST_HOVER_THROTTLE +
                            FRAME_TEST_GAIN * (FRAME_TEST_HOVER_HEIGHT - height) -
                            FRAME_TEST_DAMPING * speed;
    table->pilotSetDouble(0, 0, clamp(throttle, 0.0, 1.0));
}

/* A row that reads no level. */
enum { NO_LEVEL = -1 };

struct Row {
    const char* name;
    void (*fly)(void);
    /* The command integer the world reads its level or mode from; NO_LEVEL for none. */
    int levelInt;
};

static const struct Row rows[] = {
    {"frameTest", flyFrameTest, 127},
    {"FrameTest", flyFrameTest, 127},
};

static const struct Row* current;

/* The row of the first of the world's names that has one. */
static const struct Row* rowOfWorld(void) {
    const int count = table->pilotNameCount();
    for (int i = 0; i < count; ++i) {
        const char* name = table->pilotGetName(i);
        if (name == NULL || strcmp(name, "NULL") == 0) {
            continue;
        }
        for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
            if (strcmp(name, rows[r].name) == 0) {
                return &rows[r];
            }
        }
    }
    return NULL;
}

void initItf(PilotItfCallbacks* callbacks) {
    table = callbacks;
    current = table != NULL ? rowOfWorld() : NULL;
    if (current != NULL && current->levelInt != NO_LEVEL) {
        pilotLevelsApply(table, current->levelInt);
    }
}

void updateItf(void) {
    if (table != NULL && current != NULL) {
        current->fly();
    }
}

void destroyItf(void) {
    current = NULL;
}
