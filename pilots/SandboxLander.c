/*
 * The sandbox's lander: two masses on one rigid stick in the 80 m x 60 m room, with one
 * thruster at the lower mass pushing along the stick, towards the upper mass.
 *
 * The stick is rigid, so the lander moves as one body: its centre of mass c carries the whole
 * mass M = m0 + m1, and its tilt theta (0 upright, positive turning the top to the left) sets the
 * axis a = (-sin theta, cos theta) from the lower mass to the upper one. The lower mass sits at
 * c - (m1 / M) L a and the upper one at c + (m0 / M) L a. The thrust u F a acts along the stick,
 * through the centre of mass, so it turns nothing:
 *
 *     M c'' = u F a - M g (0, 1)
 *
 * Within a sub-step the acceleration is constant, so c += v h + c'' h^2 / 2 and v += c'' h hold
 * exactly. The pilot turns the lander at a fixed rate (Left, Right or the stick's x), as a gyro
 * would; upright with full throttle it climbs at F / M - g.
 *
 * Inputs are the key bytes the sandbox writes into the command flags at every control tick
 * (Space 59, Left 60, Right 61, Up 63) and joystick 0's left stick through the callback table.
 * The flight ends when a mass reaches the floor: the result in command integer 16 is 1 when the
 * lower mass came down at under 2 m/s, tilted less than 0.3 rad, and 3 otherwise. Space puts the
 * lander back at its start.
 */
#include "pilots/CpuPilot.h"

#include <math.h>
#include <stddef.h>

#define ROOM_WIDTH 80.0
#define ROOM_HEIGHT 60.0
#define GRAVITY 9.81   /* m/s^2, downward */
#define LOWER_MASS 1.0 /* kg */
#define UPPER_MASS 0.5 /* kg */
#define TOTAL_MASS (LOWER_MASS + UPPER_MASS)
#define STICK_LENGTH 2.0                        /* m */
#define LOWER_RADIUS 0.5                        /* m */
#define UPPER_RADIUS 0.4                        /* m */
#define STICK_HALF_WIDTH 0.1                    /* m */
#define MAX_THRUST (2.0 * TOTAL_MASS * GRAVITY) /* N: full throttle climbs at g */
#define TURN_RATE 1.5                           /* rad/s at full turn */
#define NOZZLE_DISTANCE 0.5                     /* m, from the lower mass's centre */
#define NOZZLE_WIDTH 0.4                        /* m */
#define FLAME_LENGTH 1.5                        /* m at full throttle */
#define START_X 40.0                            /* m, the lower mass's start */
#define START_Y 45.0
#define SUB_STEP 0.001    /* s, the longest sub-step */
#define LONGEST_STEP 1.0  /* s; a longer step is cut to this, so a call always ends */
#define SAFE_SPEED 2.0    /* m/s, the fastest successful touchdown */
#define SAFE_TILT 0.3     /* rad, the largest successful tilt */
#define CAMERA_WIDTH 30.0 /* m; the view is 3/4 as tall */
#define CAMERA_HALF_HEIGHT (0.375 * CAMERA_WIDTH)

enum { KEY_SPACE = 59, KEY_LEFT = 60, KEY_RIGHT = 61, KEY_UP = 63 };
enum { RESULT_FLYING = 0, RESULT_SUCCESS = 1, RESULT_MISSED = 3 };

static const double pi = 3.14159265358979323846;

/* The exchange buffers and the block's arrays the sandbox gave; null before initSimItf. */
static int* simInts;
static double* simReals;
static double* simState;
static int* commandInts;
static unsigned char* commandFlags;

static struct {
    double x, y;   /* centre of mass, m */
    double vx, vy; /* m/s */
    double tilt;   /* rad */
    double turn;   /* rad/s */
    double throttle;
    int down; /* the flight has ended */
} lander;

static void restart(void) {
    lander.x = START_X;
    lander.y = START_Y + UPPER_MASS / TOTAL_MASS * STICK_LENGTH;
    lander.vx = lander.vy = lander.tilt = lander.turn = lander.throttle = 0.0;
    lander.down = 0;
    commandInts[PILOT_SIM_RESULT] = RESULT_FLYING;
}

/* Positions of the lower (0) and upper (1) masses. */
static void masses(double x[2], double y[2]) {
    const double ax = -sin(lander.tilt);
    const double ay = cos(lander.tilt);
    x[0] = lander.x - UPPER_MASS / TOTAL_MASS * STICK_LENGTH * ax;
    y[0] = lander.y - UPPER_MASS / TOTAL_MASS * STICK_LENGTH * ay;
    x[1] = lander.x + LOWER_MASS / TOTAL_MASS * STICK_LENGTH * ax;
    y[1] = lander.y + LOWER_MASS / TOTAL_MASS * STICK_LENGTH * ay;
}

static double clampTo(double value, double low, double high) {
    return value < low ? low : value > high ? high : value;
}

static void writeState(void) {
    double x[2], y[2];
    masses(x, y);
    for (int i = 0; i < 2; ++i) {
        simState[PILOT_SIM_MASS_POSITION + 2 * i] = x[i];
        simState[PILOT_SIM_MASS_POSITION + 2 * i + 1] = y[i];
    }
    simState[PILOT_SIM_STICK_ENDS + 0] = x[0];
    simState[PILOT_SIM_STICK_ENDS + 1] = y[0];
    simState[PILOT_SIM_STICK_ENDS + 2] = x[1];
    simState[PILOT_SIM_STICK_ENDS + 3] = y[1];
    /* The thruster sits on the lower mass; its flame points away from the upper one. */
    simState[PILOT_SIM_THRUSTER_STATE + 0] = x[0];
    simState[PILOT_SIM_THRUSTER_STATE + 1] = y[0];
    simState[PILOT_SIM_THRUSTER_STATE + 2] = lander.tilt - pi / 2.0;
    simState[PILOT_SIM_THRUSTER_STATE + 3] = lander.throttle;
    /* The camera follows the lander, close enough to show its parts, and stops at the room's
     * edges, so the floor comes into view for the landing. */
    simState[PILOT_SIM_CAMERA_X] =
        clampTo(lander.x, CAMERA_WIDTH / 2.0, ROOM_WIDTH - CAMERA_WIDTH / 2.0);
    simState[PILOT_SIM_CAMERA_Y] =
        clampTo(lander.y, CAMERA_HALF_HEIGHT, ROOM_HEIGHT - CAMERA_HALF_HEIGHT);
    simState[PILOT_SIM_CAMERA_WIDTH] = CAMERA_WIDTH;
}

void initSimItf(int* ints, double* reals, double* state, double* commands, int* cmdInts,
                unsigned char* cmdFlags, double* sensors) {
    if (ints == NULL || reals == NULL || state == NULL || commands == NULL || cmdInts == NULL ||
        cmdFlags == NULL || sensors == NULL) {
        simInts = NULL;
        return;
    }
    simInts = ints;
    simReals = reals;
    simState = state;
    commandInts = cmdInts;
    commandFlags = cmdFlags;

    simInts[PILOT_SIM_MASS_COUNT] = 2;
    simInts[PILOT_SIM_STICK_COUNT] = 1;
    simInts[PILOT_SIM_THRUSTER_COUNT] = 1;
    simInts[PILOT_SIM_TEXTURE_COUNT] = 0;
    simInts[PILOT_SIM_MASS_KIND + 0] = PILOT_SIM_MASS_WRB;
    simInts[PILOT_SIM_MASS_KIND + 1] = PILOT_SIM_MASS_WOR;
    simInts[PILOT_SIM_STICK_KIND + 0] = PILOT_SIM_STICK_RODB;
    simInts[PILOT_SIM_THRUSTER_KIND + 0] = PILOT_SIM_THRUSTER_FLAMEG;

    simReals[PILOT_SIM_MASS_RADIUS + 0] = LOWER_RADIUS;
    simReals[PILOT_SIM_MASS_RADIUS + 1] = UPPER_RADIUS;
    simReals[PILOT_SIM_STICK_HALF_WIDTH + 0] = STICK_HALF_WIDTH;
    simReals[PILOT_SIM_THRUSTER_SIZE + 0] = NOZZLE_DISTANCE;
    simReals[PILOT_SIM_THRUSTER_SIZE + 1] = NOZZLE_WIDTH;
    simReals[PILOT_SIM_THRUSTER_SIZE + 2] = FLAME_LENGTH;

    restart();
    writeState();
}

static int held(int key) {
    return commandFlags[key] != 0;
}

/* Throttle from Up or the stick pushed up; turning from Left and Right or the stick's x. */
static void readPilot(void) {
    const PilotItfCallbacks* table = cpuPilotTable();
    const double stickX = table != NULL ? table->pilotJoystickLeftX(0) : 0.0;
    const double stickY = table != NULL ? table->pilotJoystickLeftY(0) : 0.0;
    const double up = held(KEY_UP) ? 1.0 : 0.0;
    const double pushed = stickY > 0.0 ? cpuPilotClamp(stickY) : 0.0;
    lander.throttle = up > pushed ? up : pushed;
    lander.turn = TURN_RATE * cpuPilotClamp(held(KEY_LEFT) - held(KEY_RIGHT) - stickX);
}

/* Keeps both masses inside the walls and under the ceiling, stopping the motion into them. */
static void keepInRoom(void) {
    double x[2], y[2];
    const double radius[2] = {LOWER_RADIUS, UPPER_RADIUS};
    masses(x, y);
    for (int i = 0; i < 2; ++i) {
        if (x[i] < radius[i]) {
            lander.x += radius[i] - x[i];
            lander.vx = lander.vx < 0.0 ? 0.0 : lander.vx;
            masses(x, y);
        } else if (x[i] > ROOM_WIDTH - radius[i]) {
            lander.x -= x[i] - (ROOM_WIDTH - radius[i]);
            lander.vx = lander.vx > 0.0 ? 0.0 : lander.vx;
            masses(x, y);
        }
        if (y[i] > ROOM_HEIGHT - radius[i]) {
            lander.y -= y[i] - (ROOM_HEIGHT - radius[i]);
            lander.vy = lander.vy > 0.0 ? 0.0 : lander.vy;
            masses(x, y);
        }
    }
}

/* Ends the flight once a mass reaches the floor, and judges the touchdown. */
static void touchdown(void) {
    double x[2], y[2];
    const double radius[2] = {LOWER_RADIUS, UPPER_RADIUS};
    masses(x, y);
    const double gap0 = y[0] - radius[0];
    const double gap1 = y[1] - radius[1];
    if (gap0 > 0.0 && gap1 > 0.0) {
        return;
    }
    /* The lower mass's velocity: the centre's plus the turn about it. */
    const double rx = x[0] - lander.x;
    const double ry = y[0] - lander.y;
    const double vx = lander.vx - lander.turn * ry;
    const double vy = lander.vy + lander.turn * rx;
    const double speed = sqrt(vx * vx + vy * vy);
    const double tilt = atan2(sin(lander.tilt), cos(lander.tilt));
    const int good = gap0 <= gap1 && speed < SAFE_SPEED && fabs(tilt) < SAFE_TILT;
    commandInts[PILOT_SIM_RESULT] = good ? RESULT_SUCCESS : RESULT_MISSED;
    /* It comes to rest on the floor. */
    lander.y -= gap0 < gap1 ? gap0 : gap1;
    lander.vx = lander.vy = lander.turn = lander.throttle = 0.0;
    lander.down = 1;
}

static void advance(double h) {
    const double force = lander.throttle * MAX_THRUST;
    const double ax = force / TOTAL_MASS * -sin(lander.tilt);
    const double ay = force / TOTAL_MASS * cos(lander.tilt) - GRAVITY;
    lander.x += lander.vx * h + 0.5 * ax * h * h;
    lander.y += lander.vy * h + 0.5 * ay * h * h;
    lander.vx += ax * h;
    lander.vy += ay * h;
    lander.tilt += lander.turn * h;
    keepInRoom();
    touchdown();
}

void updateSimItf(double step, double gameTime) {
    (void)gameTime;
    if (simInts == NULL) {
        return;
    }
    if (held(KEY_SPACE)) {
        restart();
    } else if (!lander.down && step > 0.0) {
        readPilot();
        const double span = step < LONGEST_STEP ? step : LONGEST_STEP;
        const int count = (int)ceil(span / SUB_STEP);
        for (int i = 0; i < count && !lander.down; ++i) {
            advance(span / count);
        }
    }
    writeState();
}
