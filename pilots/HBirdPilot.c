/*
 * The shipped module's flying of the humming bird: the main thruster from the left stick pushed
 * up (0..1) or full while Up is held; the roll from the left stick's x plus Right minus Left
 * (-1..1). Rolling right lifts the left side and pushes the right side down; rolling left does
 * the mirror. Every thruster turns with the bird, so a roll also moves it sideways.
 */
#include "pilots/CpuPilot.h"
#include "pilots/HBirdChannels.h"

static double positive(double value) {
    return value > 0.0 ? value : 0.0;
}

void cpuPilotFlyHBird(void) {
    const PilotItfCallbacks* table = cpuPilotTable();
    double main = table->pilotJoystickLeftY(0);
    main = main < 0.0 ? 0.0 : main > 1.0 ? 1.0 : main;
    if (table->pilotGetBool(0, HBIRD_KEY_UP) != 0) {
        main = 1.0;
    }
    const double x = cpuPilotClamp(table->pilotJoystickLeftX(0) +
                                   (table->pilotGetBool(0, HBIRD_KEY_RIGHT) != 0 ? 1.0 : 0.0) -
                                   (table->pilotGetBool(0, HBIRD_KEY_LEFT) != 0 ? 1.0 : 0.0));
    table->pilotSetDouble(0, HBIRD_MAIN_REQUEST, main);
    table->pilotSetDouble(0, HBIRD_LEFT_UP, positive(x));
    table->pilotSetDouble(0, HBIRD_RIGHT_DOWN, positive(x));
    table->pilotSetDouble(0, HBIRD_RIGHT_UP, positive(-x));
    table->pilotSetDouble(0, HBIRD_LEFT_DOWN, positive(-x));
}
