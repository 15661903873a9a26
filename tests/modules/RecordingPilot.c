/*
 * A pilot module for the tests: it records every call the game makes and what the callback
 * table answered, and the test reads the record back through recordingPilotRecord. Built twice:
 * as it is, and with RECORDING_PILOT_WITHOUT_UPDATE, a module the game must refuse. With
 * RECORDING_PILOT_KILLED_AT_LOAD in the environment it kills its process as the system's loader
 * loads it: a start killed after its copy of the module was made and before it was loaded.
 * Built a third time with RECORDING_PILOT_LEAKING_AT_LOAD: its constructor leaks a block of
 * RECORDING_PILOT_LEAK bytes, which the leak checker of the sanitizer build must report.
 */
#include "pilots/PilotItfCallbacks.h"

#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

__attribute__((constructor)) static void killedAtLoad(void) {
    if (getenv("RECORDING_PILOT_KILLED_AT_LOAD") != NULL) {
        raise(SIGKILL);
    }
}

#ifdef RECORDING_PILOT_LEAKING_AT_LOAD
/* Where the block is kept until it is dropped, so that no copy stays behind. */
static void* volatile leaked;

__attribute__((constructor)) static void leakAtLoad(void) {
    leaked = malloc(RECORDING_PILOT_LEAK);
    leaked = NULL;
}
#endif

static PilotItfCallbacks* table;
static char record[1 << 16];
static size_t used;

__attribute__((format(printf, 1, 2))) static void note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(record + used, sizeof record - used, format, args);
    va_end(args);
    if (written > 0) {
        used += (size_t)written;
        if (used >= sizeof record) {
            used = sizeof record - 1;
        }
    }
}

/* Everything recorded so far, one call a line. */
PILOT_ITF_EXPORT const char* recordingPilotRecord(void) {
    return record;
}

/* The table the module was last given. */
PILOT_ITF_EXPORT PilotItfCallbacks* recordingPilotTable(void) {
    return table;
}

/* "initItf names=N name... sensor255=S mode=M": the world's names, craft 0's sensor 255 and
 * joystick 0's mode as the table answered them. */
void initItf(PilotItfCallbacks* callbacks) {
    table = callbacks;
    const int count = table->pilotNameCount();
    note("initItf names=%d", count);
    for (int i = 0; i < count; ++i) {
        note(" %s", table->pilotGetName(i));
    }
    note(" sensor255=%g mode=%d\n", table->pilotGetDouble(0, 255), table->pilotJoystickMode(0));
}

#ifndef RECORDING_PILOT_WITHOUT_UPDATE
void updateItf(void) {
    note("updateItf\n");
}
#endif

void destroyItf(void) {
    note("destroyItf sensor255=%g\n", table != NULL ? table->pilotGetDouble(0, 255) : -1.0);
}

void initSimItf(int* simInts, double* simReals, double* simState, double* commands,
                int* commandInts, unsigned char* commandFlags, double* sensors) {
    const int all =
        simInts && simReals && simState && commands && commandInts && commandFlags && sensors;
    note("initSimItf buffers=%s\n", all ? "all" : "missing");
}

void updateSimItf(double step, double gameTime) {
    note("updateSimItf %g %g\n", step, gameTime);
}
