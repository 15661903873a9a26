/*
 * The shipped module's flying of the cart worlds: the pilot steers the target u (-1 to 1) of the
 * anchors the cart hangs from, which the world reads from command real 4. The left stick's x sets
 * u while it is out of the dead zone (the game reports 0 inside it); otherwise Left and Right,
 * as the world publishes them, move u by 0.01 a control tick (0.5 per second) and Space puts it
 * back to 0.
 */
#include "pilots/CpuPilot.h"

enum { FLAG_SPACE = 59, FLAG_LEFT = 60, FLAG_RIGHT = 61 };
enum { CHANNEL_TARGET = 4 };
#define TARGET_STEP 0.01

static double target;

void cpuPilotStartCart(void) {
    target = 0.0;
}

void cpuPilotFlyCart(void) {
    const PilotItfCallbacks* table = cpuPilotTable();
    const double stick = table->pilotJoystickLeftX(0);
    if (stick != 0.0) {
        target = stick;
    } else if (table->pilotGetBool(0, FLAG_SPACE) != 0) {
        target = 0.0;
    } else {
        if (table->pilotGetBool(0, FLAG_RIGHT) != 0) {
            target += TARGET_STEP;
        }
        if (table->pilotGetBool(0, FLAG_LEFT) != 0) {
            target -= TARGET_STEP;
        }
    }
    target = cpuPilotClamp(target);
    table->pilotSetDouble(0, CHANNEL_TARGET, target);
}

/*
 * Zig's cart: two one-way thrusters, command real 0 pushing right and command real 1 pushing
 * left. The left stick's x plus Right minus Left, limited to -1..1, drives the one on its side.
 */
void cpuPilotFlyZig(void) {
    const PilotItfCallbacks* table = cpuPilotTable();
    double x = table->pilotJoystickLeftX(0);
    if (table->pilotGetBool(0, FLAG_RIGHT) != 0) {
        x += 1.0;
    }
    if (table->pilotGetBool(0, FLAG_LEFT) != 0) {
        x -= 1.0;
    }
    x = cpuPilotClamp(x);
    table->pilotSetDouble(0, 0, x > 0.0 ? x : 0.0);
    table->pilotSetDouble(0, 1, x < 0.0 ? -x : 0.0);
}
