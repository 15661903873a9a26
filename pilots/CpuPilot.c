/*
 * The pilot module the game ships: it flies the worlds that leave flying to the module, by the
 * keys the world publishes and the sticks of joystick 0, and simulates the sandbox's lander
 * (SandboxLander.c).
 *
 * At every initItf the module picks its row for the world by the world's names and, for a row
 * that names a command integer, hands the world the level the level file beside the module
 * chooses (PilotLevels.h); at every updateItf it applies the row. A world without a row gets no
 * writes.
 */
#include "pilots/CpuPilot.h"

#include "pilots/PilotLevels.h"

#include <stddef.h>
#include <string.h>

/* Key flags that the hub (and the worlds that do as it does) publish in the sensor half. */
enum { FLAG_LEFT = 60, FLAG_RIGHT = 61, FLAG_DOWN = 62, FLAG_UP = 63 };

/* The crafts the project authors for such worlds take channel 0 as the two-way x thrust and
 * channel 1 as the two-way y thrust, in absolute directions. */
enum { CHANNEL_X = 0, CHANNEL_Y = 1 };

static const PilotItfCallbacks* table;

const PilotItfCallbacks* cpuPilotTable(void) {
    return table;
}

double cpuPilotClamp(double value) {
    return value < -1.0 ? -1.0 : value > 1.0 ? 1.0 : value;
}

static double held(int flag) {
    return table->pilotGetBool(0, flag) != 0 ? 1.0 : 0.0;
}

/* Arrow keys and the left stick, each axis clamped to -1..1. */
static void flyByArrowsAndLeftStick(void) {
    const double x = held(FLAG_RIGHT) - held(FLAG_LEFT) + table->pilotJoystickLeftX(0);
    const double y = held(FLAG_UP) - held(FLAG_DOWN) + table->pilotJoystickLeftY(0);
    table->pilotSetDouble(0, CHANNEL_X, cpuPilotClamp(x));
    table->pilotSetDouble(0, CHANNEL_Y, cpuPilotClamp(y));
}

/* The sandbox flies its own lander in updateSimItf. */
static void flyNothing(void) {}

/*
 * Skeet (world 2): the module turns the barrel and pulls the triggers. It keeps the barrel's
 * angle, upright at each initItf, and turns it at 1 rad/s while Left (to larger angles) or Right
 * is held, or by the left stick's x, within 10 to 170 degrees, writing it to command real 0 at
 * every tick; command byte 0 (fire) is set while Space or button A is held, command byte 1
 * (capture) while Up or button B is, and command byte 2 (the green lights) while it flies. The
 * world runs the module only while a target is in flight. The game's control tick comes every
 * 0.02 s, the step the turn takes.
 */
enum { FLAG_SPACE = 59 };
enum { SKEET_AIM = 0, SKEET_FIRE = 0, SKEET_CAPTURE = 1, SKEET_LIGHTS = 2, SKEET_MODE = 0 };
#define SKEET_START_AIM 1.5708
#define SKEET_LOWEST_AIM 0.1745
#define SKEET_HIGHEST_AIM 2.9671
#define SKEET_TURN_RATE 1.0 /* rad/s */
#define CONTROL_TICK 0.02   /* s */

static double skeetAim = SKEET_START_AIM;

static unsigned char pressed(unsigned char (*button)(int joystick)) {
    return button != NULL && button(0) != 0;
}

static void flySkeet(void) {
    const double turn =
        cpuPilotClamp(held(FLAG_LEFT) - held(FLAG_RIGHT) - table->pilotJoystickLeftX(0));
    skeetAim += SKEET_TURN_RATE * CONTROL_TICK * turn;
    skeetAim = skeetAim < SKEET_LOWEST_AIM    ? SKEET_LOWEST_AIM
               : skeetAim > SKEET_HIGHEST_AIM ? SKEET_HIGHEST_AIM
                                              : skeetAim;
    table->pilotSetDouble(0, SKEET_AIM, skeetAim);
    table->pilotSetBool(0, SKEET_FIRE,
                        held(FLAG_SPACE) != 0.0 || pressed(table->pilotJoystickButtonA));
    table->pilotSetBool(0, SKEET_CAPTURE,
                        held(FLAG_UP) != 0.0 || pressed(table->pilotJoystickButtonB));
    table->pilotSetBool(0, SKEET_LIGHTS, 1);
}

/*
 * Gymnast (world 27): the module drives the figure's three pairs of one-way thrusters, command
 * real 3 by Up and Down and the left stick's y, real 4 by Right and Left and the left stick's x,
 * real 5 by the right stick's x, each within -1..1; Space or button A held lets go of the pin
 * (clears command byte 0). The gravity switch (byte 1), the automatic release (byte 10) and the
 * platforms' byte 93 are left as the world set them.
 */
enum { GYMNAST_THRUST = 3, GYMNAST_GRIP = 0 };

static void flyGymnast(void) {
    table->pilotSetDouble(
        0, GYMNAST_THRUST,
        cpuPilotClamp(held(FLAG_UP) - held(FLAG_DOWN) + table->pilotJoystickLeftY(0)));
    table->pilotSetDouble(
        0, GYMNAST_THRUST + 1,
        cpuPilotClamp(held(FLAG_RIGHT) - held(FLAG_LEFT) + table->pilotJoystickLeftX(0)));
    table->pilotSetDouble(0, GYMNAST_THRUST + 2, cpuPilotClamp(table->pilotJoystickRightX(0)));
    if (held(FLAG_SPACE) != 0.0 || pressed(table->pilotJoystickButtonA)) {
        table->pilotSetBool(0, GYMNAST_GRIP, 0);
    }
}

/*
 * Rollo (world 8): the world clamps command reals 0 to 4 to 0..1, so its crafts take one-way
 * channels: 0 lifts (Up, or the left stick's y above 0), 1 pushes right (Right, or x above 0),
 * 2 pushes left (Left, or x below 0) and 3 pushes down (Down, or y below 0); 4 is left alone. A
 * press of Space flips the balloon switch, command byte 10; the module keeps the switch and the
 * key's last state, both cleared at each initItf.
 */
enum { ROLLO_LIFT = 0, ROLLO_RIGHT = 1, ROLLO_LEFT = 2, ROLLO_DOWN = 3, ROLLO_BALLOONS = 10 };

static unsigned char rolloBalloons;
static unsigned char rolloSpaceWas;

static double oneWay(double value) {
    return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

static void flyRollo(void) {
    const double x = table->pilotJoystickLeftX(0);
    const double y = table->pilotJoystickLeftY(0);
    table->pilotSetDouble(0, ROLLO_LIFT, oneWay(held(FLAG_UP) + y));
    table->pilotSetDouble(0, ROLLO_RIGHT, oneWay(held(FLAG_RIGHT) + x));
    table->pilotSetDouble(0, ROLLO_LEFT, oneWay(held(FLAG_LEFT) - x));
    table->pilotSetDouble(0, ROLLO_DOWN, oneWay(held(FLAG_DOWN) - y));
    const unsigned char space = held(FLAG_SPACE) != 0.0;
    if (space && !rolloSpaceWas) {
        rolloBalloons = !rolloBalloons;
    }
    rolloSpaceWas = space;
    table->pilotSetBool(0, ROLLO_BALLOONS, rolloBalloons);
}

/* A row that reads no level. */
enum { NO_LEVEL = -1 };

struct Row {
    const char* name;
    void (*fly)(void);
    /* The command integer the world reads its level or mode from, which initItf writes from the
     * level file; NO_LEVEL for none. */
    int levelInt;
};

static const struct Row rows[] = {
    {"menu", flyByArrowsAndLeftStick, NO_LEVEL},
    {"Menu", flyByArrowsAndLeftStick, NO_LEVEL},
    /* The docking mission: no hover assist, since a landing counts only with the engines idle. */
    {"free fall", flyByArrowsAndLeftStick, NO_LEVEL},
    {"Free Fall", flyByArrowsAndLeftStick, NO_LEVEL},
    {"Free-Fall", flyByArrowsAndLeftStick, NO_LEVEL},
    {"free-fall", flyByArrowsAndLeftStick, NO_LEVEL},
    {"FreeFall", flyByArrowsAndLeftStick, NO_LEVEL},
    {"freeFall", flyByArrowsAndLeftStick, NO_LEVEL},
    /* The free flights in the docking mission's scene, with the same craft. */
    {"free fall303", flyByArrowsAndLeftStick, NO_LEVEL},
    {"Free Fall303", flyByArrowsAndLeftStick, NO_LEVEL},
    {"Free-Fall303", flyByArrowsAndLeftStick, NO_LEVEL},
    {"free-fall303", flyByArrowsAndLeftStick, NO_LEVEL},
    {"FreeFall303", flyByArrowsAndLeftStick, NO_LEVEL},
    {"freeFall303", flyByArrowsAndLeftStick, NO_LEVEL},
    {"free fall303B", flyByArrowsAndLeftStick, NO_LEVEL},
    {"Free Fall303B", flyByArrowsAndLeftStick, NO_LEVEL},
    {"Free-Fall303B", flyByArrowsAndLeftStick, NO_LEVEL},
    {"free-fall303B", flyByArrowsAndLeftStick, NO_LEVEL},
    {"FreeFall303B", flyByArrowsAndLeftStick, NO_LEVEL},
    {"freeFall303B", flyByArrowsAndLeftStick, NO_LEVEL},
    {"scratch", flyNothing, NO_LEVEL},
    {"Scratch", flyNothing, NO_LEVEL},
    /* The cart world (CartPilot.c): its level in command integer 127. */
    {"Zag", cpuPilotFlyCart, 127},
    {"zag", cpuPilotFlyCart, 127},
    {"ZAG", cpuPilotFlyCart, 127},
    {"Zag1", cpuPilotFlyCart, 127},
    {"zag1", cpuPilotFlyCart, 127},
    /* The two-cart and the cart-balance worlds fly the same anchors (CartPilot.c). */
    {"zag2", cpuPilotFlyCart, 127},
    {"Zag2", cpuPilotFlyCart, 127},
    {"ZAG2", cpuPilotFlyCart, 127},
    {"ZagBalance", cpuPilotFlyCart, 127},
    {"zagBalance", cpuPilotFlyCart, 127},
    {"ZAGBALANCE", cpuPilotFlyCart, 127},
    /* Zig (CartPilot.c): its level in command integer 127. */
    {"Zig", cpuPilotFlyZig, 127},
    {"zig", cpuPilotFlyZig, 127},
    {"ZIG", cpuPilotFlyZig, 127},
    /* The humming bird (HBirdPilot.c): its level in command integer 127. */
    {"HumBird", cpuPilotFlyHBird, 127},
    {"humbird", cpuPilotFlyHBird, 127},
    {"HummingBird", cpuPilotFlyHBird, 127},
    {"HummBird", cpuPilotFlyHBird, 127},
    {"Hum_Bird", cpuPilotFlyHBird, 127},
    {"Humming_Bird", cpuPilotFlyHBird, 127},
    {"Skeet", flySkeet, SKEET_MODE},
    {"skeet", flySkeet, SKEET_MODE},
    /* The balloon hall: the world writes its own level and craft numbers. */
    {"Rollo", flyRollo, NO_LEVEL},
    {"rollo", flyRollo, NO_LEVEL},
    /* Gymnast: the level comes from the world's own submenu. */
    {"Gymnast", flyGymnast, NO_LEVEL},
    {"gymnast", flyGymnast, NO_LEVEL},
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
    skeetAim = SKEET_START_AIM;
    rolloBalloons = 0;
    rolloSpaceWas = 0;
    if (current != NULL && current->fly == flySkeet) {
        /* The barrel stands upright until the first target brings the module in. */
        table->pilotSetDouble(0, SKEET_AIM, skeetAim);
    }
    if (current != NULL && current->levelInt != NO_LEVEL) {
        pilotLevelsApply(table, current->levelInt);
    }
    cpuPilotStartCart();
}

void updateItf(void) {
    if (table != NULL && current != NULL) {
        current->fly();
    }
}

void destroyItf(void) {
    current = NULL;
}
