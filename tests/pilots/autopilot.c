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
#include "pilots/HBirdChannels.h"
#include "pilots/PilotItfCallbacks.h"
#include "pilots/PilotLevels.h"
#include "tests/pilots/HBirdHover.h"
#include "tests/pilots/SkeetAim.h"

#include <math.h>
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

/*
 * The cart world (Zag): the cart, about 8 kg on two 20 N/m springs (a half period near 1.4 s),
 * hangs from anchors whose mid-point m = 30 + 25 u follows command real 4 within about 0.3 s. A
 * step of m from a cart at rest swings it on past the step, where it stops half a period later;
 * so each new flower (its x - 30 in sensor real 64) is reached by input shaping: m first part of
 * the way (at most 15 m ahead of the cart, so that no tracker comes within 2.35 m of the driver
 * on its own side) and, half a period later, on to the next such stop or to the flower. There a
 * small correction from the remaining distance and the driver's speed (sensor reals 128 and 130,
 * x - 30 and vx) holds the cart still under the flower. Sensor real 255 is the run time.
 *
 * The springs' dampers (0.5 N s/m each) give the swing a damping ratio zeta = 1 / (2 sqrt(40 x 8))
 * = 0.028: from rest the cart stops at K = exp(-pi zeta / sqrt(1 - zeta^2)) = 0.916 of its mirror
 * point, after half a damped period pi / (sqrt(5) sqrt(1 - zeta^2)); so the first step is
 * d / (1 + K) of the move d.
 */
#define CART_HALF_PERIOD 1.40550 /* s */
#define CART_SHORTFALL 0.91596   /* K */
#define CART_MAX_STEP 15.0       /* m of m ahead of the cart at rest */
#define CART_HOLD_GAIN 0.5
#define CART_HOLD_DAMPING 0.5 /* s */
#define CART_SETTLE 0.4       /* s after the last step, when the hold begins */
#define CART_HALF_SPAN 25.0   /* m of m per unit of u */

static struct {
    double flower; /* the flower planned for (x - 30) */
    double rest;   /* where the cart stops at the end of the current stage */
    double stageStart;
    int holding;
    double mid;
} cart;

static void startCart(void) {
    cart.flower = 1e9;
    cart.rest = 0.0;
    cart.stageStart = 0.0;
    cart.holding = 1;
    cart.mid = 0.0;
}

static void nextCartStage(double time) {
    const double remaining = cart.flower - cart.rest;
    if (remaining < 1e-6 && remaining > -1e-6) {
        cart.holding = 1;
        cart.mid = cart.flower;
        cart.stageStart = time;
        return;
    }
    const double step = clamp(remaining / (1.0 + CART_SHORTFALL), -CART_MAX_STEP, CART_MAX_STEP);
    cart.mid = cart.rest + step;
    cart.rest += (1.0 + CART_SHORTFALL) * step;
    cart.stageStart = time;
}

static void flyCart(void) {
    const double flower = table->pilotGetDouble(0, 64);
    const double x = table->pilotGetDouble(0, 128);
    const double vx = table->pilotGetDouble(0, 130);
    const double time = table->pilotGetDouble(0, 255);
    /* The run time starts again at 0 when the run begins. */
    if (time < cart.stageStart) {
        cart.stageStart = time;
    }
    if (flower != cart.flower) {
        cart.flower = flower;
        cart.rest = x;
        cart.holding = 0;
        nextCartStage(time);
    } else if (!cart.holding && time - cart.stageStart >= CART_HALF_PERIOD) {
        nextCartStage(time);
    }
    if (cart.holding && time - cart.stageStart >= CART_SETTLE) {
        cart.mid = cart.flower + CART_HOLD_GAIN * (cart.flower - x) - CART_HOLD_DAMPING * vx;
        cart.mid = clamp(cart.mid, x - CART_MAX_STEP, x + CART_MAX_STEP);
    }
    table->pilotSetDouble(0, 4, clamp(cart.mid / CART_HALF_SPAN, -1.0, 1.0));
}

/*
 * Zig (world 16): a cart of 6 kg on the track pushed by two one-way thrusters of 90 N (command
 * real 0 to the right, command real 1 to the left), so at most 15 m/s^2 either way. Sensor reals
 * 128 and 130 are the x and vx of its hub; the driver the world's rules watch rides on the same
 * cart, so it has the same x. The law takes the cart to a goal g along a braking curve: the
 * wanted speed is sign(e) min(sqrt(2 B |e|), P |e|) for the distance e = g - x, with B = 13 of
 * the 15 m/s^2 for braking, and the acceleration K (wanted - vx) with K = 4 P (critical near the
 * goal) goes to the thruster on its side.
 *
 * Levels 1 and 2 (a flower has fallen: sensor real 67, minus its fall speed, is below 0): the goal
 * is the flower's x (sensor real 64); the cart stands still under it when it passes the blade.
 *
 * Level 0: the course alternates between goals 14.5 m beyond either side; each time the cart is
 * 12.5 m out on its goal's side (the world counts a side at 12 m) it counts an arrival and turns
 * for the other side. The module cannot see which side the world asks for first, so its count
 * may run one or two ahead of the world's: after eight arrivals it stops on the middle and holds
 * there for ZIG_HOLD_FOR. When the world was in its stop phase that wins, and the world stops the
 * cart; otherwise the side the world asks for ran out meanwhile, the next arrival counts nothing
 * and sets the world's count back to 0, and from there the module's count agrees with the
 * world's (nine arrivals, then the hold again).
 */
#define ZIG_MAX_ACCEL 15.0 /* m/s^2 */
#define ZIG_BRAKE 13.0     /* m/s^2 */
#define ZIG_GAIN 4.0       /* 1/s: P */
#define ZIG_SIDE_GOAL 14.5 /* m */
#define ZIG_ARRIVED 12.5   /* m */
#define ZIG_ARRIVALS 8
#define ZIG_HOLD_FOR 6.0 /* s */

static struct {
    int side;     /* the goal's side, +1 or -1 */
    int arrivals; /* counted since the course (re)started */
    int needed;   /* arrivals before the hold */
    int holding;
    double holdStart;
} zig;

static void startZig(void) {
    zig.side = 1;
    zig.arrivals = 0;
    zig.needed = ZIG_ARRIVALS;
    zig.holding = 0;
    zig.holdStart = 0.0;
}

static void driveZig(double goal, double x, double vx) {
    const double e = goal - x;
    const double distance = e < 0.0 ? -e : e;
    double wanted = sqrt(2.0 * ZIG_BRAKE * distance);
    if (ZIG_GAIN * distance < wanted) {
        wanted = ZIG_GAIN * distance;
    }
    if (e < 0.0) {
        wanted = -wanted;
    }
    const double u = clamp(4.0 * ZIG_GAIN * (wanted - vx) / ZIG_MAX_ACCEL, -1.0, 1.0);
    table->pilotSetDouble(0, 0, u > 0.0 ? u : 0.0);
    table->pilotSetDouble(0, 1, u < 0.0 ? -u : 0.0);
}

static void flyZig(void) {
    const double x = table->pilotGetDouble(0, 128);
    const double vx = table->pilotGetDouble(0, 130);
    const double time = table->pilotGetDouble(0, 255);
    if (table->pilotGetDouble(0, 67) < 0.0) {
        driveZig(table->pilotGetDouble(0, 64), x, vx);
        return;
    }
    if (zig.holding) {
        /* The run time starts again at 0 when the run begins. */
        if (time < zig.holdStart) {
            zig.holdStart = time;
        }
        if (time - zig.holdStart < ZIG_HOLD_FOR) {
            driveZig(0.0, x, vx);
            return;
        }
        zig.holding = 0;
        zig.arrivals = 0;
        zig.needed = ZIG_ARRIVALS + 1;
    }
    if (zig.side * x > ZIG_ARRIVED) {
        zig.side = -zig.side;
        if (++zig.arrivals == zig.needed) {
            zig.holding = 1;
            zig.holdStart = time;
            driveZig(0.0, x, vx);
            return;
        }
    }
    driveZig(zig.side * ZIG_SIDE_GOAL, x, vx);
}

/*
 * The two-cart world (Zag2, world 19): the anchor x = 25 + 35 u follows command real 4 (about
 * 0.3 s behind); the driven cart (8 kg) hangs from it on a 95 N/m spring and pushes and pulls the
 * front cart (5 kg, the driver and the blade) through a 75 N/m coupling. At rest both springs
 * hold their set-up lengths, so the driver stands 40 m right of the anchor: u = (x - 65) / 35
 * for a driver at x (sensor real 64 is the flower's x - 65). The carts ride on rails, so the
 * pair is a linear system of two modes, from
 *   w^4 - (k1 / m1 + k2 / m1 + k2 / m2) w^2 + k1 k2 / (m1 m2) = 0:
 * w^2 = 30.39 and 5.86 (rad/s)^2, half periods 0.570 s and 1.298 s. A move of u is made as four
 * quarter steps at 0, T2/2, T1/2 and T1/2 + T2/2 (a zero-vibration shaper for each mode, one
 * after the other): in a linear system each mode's two halves cancel, so the carts arrive at
 * rest under the flower about 2.2 s later, whatever the anchor's lag; the coupling is never
 * squeezed to its stop and the anchor never overtakes the driven cart. A step that falls between
 * two control ticks is split between them so that its mean time is right. A new flower adds its
 * own shaped move to whatever is still under way (superposition).
 */
#define ZAG2_SPAN 35.0     /* m of anchor per unit of u */
#define ZAG2_HALF1 1.29800 /* s: pi / sqrt(5.8595) */
#define ZAG2_HALF2 0.56990 /* s: pi / sqrt(30.3905) */
#define ZAG2_MOVES 8

static const double zag2Offsets[4] = {0.0, ZAG2_HALF2, ZAG2_HALF1, ZAG2_HALF1 + ZAG2_HALF2};

static struct {
    double base;   /* u of the moves already made */
    double flower; /* the flower planned for (x - 65) */
    double lastT;
    double tick;
    struct {
        double start;
        double size; /* u */
        int live;
    } moves[ZAG2_MOVES];
} zag2;

static void startZag2(void) {
    memset(&zag2, 0, sizeof zag2);
    zag2.flower = 1e9;
    zag2.lastT = -1.0;
    zag2.tick = 0.02;
}

/* The part of a step at time tau that the command held from time t on carries. */
static double zag2StepPart(double t, double tick, double tau) {
    return clamp((t + tick - tau) / tick, 0.0, 1.0);
}

static void flyZag2(void) {
    const double flower = table->pilotGetDouble(0, 64);
    const double t = table->pilotGetDouble(0, 255);
    if (zag2.lastT >= 0.0 && t > zag2.lastT) {
        zag2.tick = t - zag2.lastT;
    }
    if (t < zag2.lastT) { /* the run time starts again at 0 when the run begins */
        for (int i = 0; i < ZAG2_MOVES; ++i) {
            zag2.moves[i].start -= zag2.lastT - t;
        }
    }
    zag2.lastT = t;
    double planned = zag2.base;
    for (int i = 0; i < ZAG2_MOVES; ++i) {
        planned += zag2.moves[i].live ? zag2.moves[i].size : 0.0;
    }
    if (flower != zag2.flower) {
        zag2.flower = flower;
        const double goal = clamp(flower / ZAG2_SPAN, -1.0, 1.0);
        for (int i = 0; i < ZAG2_MOVES; ++i) {
            if (!zag2.moves[i].live) {
                zag2.moves[i].live = 1;
                zag2.moves[i].start = t;
                zag2.moves[i].size = goal - planned;
                break;
            }
        }
    }
    double u = zag2.base;
    for (int i = 0; i < ZAG2_MOVES; ++i) {
        if (!zag2.moves[i].live) {
            continue;
        }
        double part = 0.0;
        for (int k = 0; k < 4; ++k) {
            part += 0.25 * zag2StepPart(t, zag2.tick, zag2.moves[i].start + zag2Offsets[k]);
        }
        if (part >= 1.0) { /* made: it joins the base */
            zag2.base += zag2.moves[i].size;
            zag2.moves[i].live = 0;
        }
        u += part * zag2.moves[i].size;
    }
    table->pilotSetDouble(0, 4, clamp(u, -1.0, 1.0));
}

/*
 * The cart-balance world (ZagBalance, world 20): the cart (7 kg, its pivot's x - 30, speed in
 * sensor reals 128 and 130) carries a 4 m pole with the 8.2 kg driver on top, the pole's tilt
 * and tilt rate in sensor reals 119 and 120 (positive leaning left). The cart hangs from the two
 * anchors on springs of about 76 N/m together (their slant counted), and the anchors' mid-point
 * 30 + 25 u follows command real 4. With phi = -tilt leaning right, the linearised cart and pole
 * are x'' = a and L phi'' = g phi - a for the cart's acceleration a, which the springs give
 * through the force F = M a + m g phi = k (S - x) at the anchors' offset S. The law chooses
 *   a = -(k1 (x - r) + k2 x' + k3 phi + k4 phi')
 * with the four closed-loop poles at -p (p = 2 rad/s):
 *   k1 = -p^4 L / g, k2 = -4 p^3 L / g, k4 = L (k2 - 4 p), k3 = L (k1 - 6 p^2) - g,
 * the inverted pendulum's non-minimum-phase law: to go right the cart first steps left under the
 * pole. The anchors answer their command about 0.1 s late, so the command leads S by 0.1 s of
 * its own rate. The reference r is the aim passed through a critically damped filter of 0.6 s.
 *
 * The aim is the next scheduled flower's x (the world's flower table; sensor real 64, the
 * target, once the lap's flowers are all down): the flowers fall where the target will be, so
 * waiting under each one is where the blade, 1.4 m above the upright driver, meets it. The lap
 * time is the run time (sensor real 255), modulo 72 s in level 1.
 */
#define BAL_MASS_CART 7.0
#define BAL_MASS_DRIVER 8.2
#define BAL_POLE 4.0
#define BAL_G 9.81
#define BAL_SPRINGS 76.2  /* N/m */
#define BAL_POLE_RATE 2.0 /* p, 1/s */
#define BAL_LEAD 0.1      /* s */
#define BAL_FILTER 0.6    /* s */
#define BAL_HALF_SPAN 25.0
#define BAL_LAP 72.0
#define BAL_BLADE_TOP 3.4 /* m: the blade over the upright pole */
#define BAL_FLOWER_TOP 38.0
#define BAL_AFTER 0.1 /* s after a flower's meeting time the aim moves on */

static const double balDrop[10] = {0, 8.5, 19.5, 24, 30, 37, 42, 51, 54, 63};
static const double balX[10] = {8, -10, -21, -12, 2, -8, 10, 5, 20, 0};
static const double balSpeed[10] = {5.1, 4.08, 10.2, 7.65, 6.8, 8.743, 5.1, 15.3, 5.1, 6.12};

static struct {
    int level;
    double lastT;
    double r;  /* the filtered reference */
    double rd; /* its rate */
    double lastS;
    int started;
} bal;

static void startBalance(int level) {
    memset(&bal, 0, sizeof bal);
    bal.level = level;
    bal.lastT = -1.0;
}

static double balanceAim(double t) {
    const double lap = bal.level >= 2 ? t : fmod(t, BAL_LAP);
    for (int i = 0; i < 10; ++i) {
        const double meets = balDrop[i] + (BAL_FLOWER_TOP - BAL_BLADE_TOP) / balSpeed[i];
        if (lap < meets + BAL_AFTER) {
            return balX[i];
        }
    }
    return table->pilotGetDouble(0, 64);
}

static void flyBalance(void) {
    const double x = table->pilotGetDouble(0, 128);
    const double v = table->pilotGetDouble(0, 130);
    const double phi = -table->pilotGetDouble(0, 119);
    const double omega = -table->pilotGetDouble(0, 120);
    const double t = table->pilotGetDouble(0, 255);
    const double dt = bal.lastT >= 0.0 && t > bal.lastT ? t - bal.lastT : 0.0;
    bal.lastT = t;
    if (dt > 0.0) {
        const double wn = 1.0 / BAL_FILTER;
        const double aim = balanceAim(t);
        bal.rd += (wn * wn * (aim - bal.r) - 2.0 * wn * bal.rd) * dt;
        bal.r += bal.rd * dt;
    }
    const double p = BAL_POLE_RATE;
    const double L = BAL_POLE;
    const double k1 = -p * p * p * p * L / BAL_G;
    const double k2 = -4.0 * p * p * p * L / BAL_G;
    const double k4 = L * (k2 - 4.0 * p);
    const double k3 = L * (k1 - 6.0 * p * p) - BAL_G;
    const double a = -(k1 * (x - bal.r) + k2 * v + k3 * phi + k4 * omega);
    const double force = BAL_MASS_CART * a + BAL_MASS_DRIVER * BAL_G * phi;
    const double s = x + force / BAL_SPRINGS;
    double command = s;
    if (bal.started && dt > 0.0) {
        command += BAL_LEAD * (s - bal.lastS) / dt;
    }
    if (dt > 0.0 || !bal.started) {
        bal.lastS = s;
        bal.started = 1;
    }
    table->pilotSetDouble(0, 4, clamp(command / BAL_HALF_SPAN, -1.0, 1.0));
}

/*
 * Skeet (world 2) in its aiming mode: on the tick that shows a new target (sensor flag 50) it
 * reads the target's exact launch values (sensor reals 51 to 55: v cos theta, x0, a, v sin theta,
 * y0) and the pellet's gravity and speed (sensor reals 40, 41). On each tick, with t the time
 * since the launch (sensor real 255) and dt the spacing of the ticks, it looks for the first
 * firing time from t + dt on whose pellet meets the target inside the range, turns the barrel
 * (command real 0) to it, and fires (command byte 0) on the next tick with the angle solved
 * again for that tick's time. A pellet that has not met the target shortly after the meeting time
 * has missed; the second pellet gets a second solution. The world runs the module only while a
 * target flies, so every tick here has one.
 */
#define SKEET_TICK 0.02      /* s, the game's control tick until two ticks are seen */
#define SKEET_MISS_AFTER 0.1 /* s past the meeting time */
#define SKEET_FLOOR 1.0      /* m: meet the target this far above the ground at least */
#define SKEET_RANGE_X 74.0   /* m: and inside the range */
enum { SKEET_NEW_TARGET = 50, SKEET_TIME = 255, SKEET_GRAVITY = 40, SKEET_SPEED = 41 };
enum { SKEET_LAUNCH = 51, SKEET_AIM = 0, SKEET_FIRE = 0, SKEET_PELLETS = 2 };

static struct {
    struct SkeetTarget target;
    struct SkeetGun gun;
    int known;     /* launch values read */
    int fired;     /* pellets fired at this target */
    int aimed;     /* the barrel was turned for a shot at the next tick */
    double meetAt; /* when the last pellet should meet the target */
    double lastT;  /* sensor 255 at the last tick, -1 before the first */
    double tick;
} skeet;

static void flySkeet(void) {
    const double t = table->pilotGetDouble(0, SKEET_TIME);
    if (table->pilotGetBool(0, SKEET_NEW_TARGET) != 0) {
        skeet.target.vx = table->pilotGetDouble(0, SKEET_LAUNCH);
        skeet.target.x0 = table->pilotGetDouble(0, SKEET_LAUNCH + 1);
        skeet.target.a = table->pilotGetDouble(0, SKEET_LAUNCH + 2);
        skeet.target.vy = table->pilotGetDouble(0, SKEET_LAUNCH + 3);
        skeet.target.y0 = table->pilotGetDouble(0, SKEET_LAUNCH + 4);
        skeet.gun.gravity = table->pilotGetDouble(0, SKEET_GRAVITY);
        skeet.gun.speed = table->pilotGetDouble(0, SKEET_SPEED);
        skeet.gun.lowest = 0.1745;
        skeet.gun.highest = 2.9671;
        skeet.known = skeet.target.vx != 0.0 || skeet.target.x0 != 0.0;
        skeet.fired = 0;
        skeet.aimed = 0;
        skeet.lastT = -1.0;
    }
    if (skeet.lastT >= 0.0 && t > skeet.lastT) {
        skeet.tick = t - skeet.lastT;
    }
    skeet.lastT = t;
    table->pilotSetBool(0, SKEET_FIRE, 0);
    if (!skeet.known || skeet.fired >= SKEET_PELLETS) {
        return;
    }
    if (skeet.fired > 0 && t < skeet.meetAt + SKEET_MISS_AFTER) {
        return; /* the pellet is on its way */
    }
    struct SkeetShot shot;
    if (skeet.aimed &&
        skeetSolveAt(&skeet.target, &skeet.gun, t, SKEET_FLOOR, SKEET_RANGE_X, &shot)) {
        table->pilotSetDouble(0, SKEET_AIM, shot.angle);
        table->pilotSetBool(0, SKEET_FIRE, 1);
        skeet.fired += 1;
        skeet.aimed = 0;
        skeet.meetAt = shot.meetTime;
        return;
    }
    skeet.aimed = 0;
    if (skeetPlan(&skeet.target, &skeet.gun, t + skeet.tick, skeet.tick, 3.0, SKEET_FLOOR,
                  SKEET_RANGE_X, &shot)) {
        table->pilotSetDouble(0, SKEET_AIM, shot.angle);
        skeet.aimed = shot.fireTime <= t + 1.5 * skeet.tick;
    }
}

/*
 * Gymnast (world 27): the figure hangs by its hand from the pin. Each of its masses 3, 4 and 5
 * carries a pair of one-way thrusters on command real k that push along a_k + theta for a
 * positive command and the other way for a negative one (a_k in sensor reals 87 to 89, theta,
 * the feet's angle, in sensor real 119: the figure was built level, so it turns by theta). Its
 * centre of mass relative to the pin and its velocity are sensor reals 122 to 125, the target
 * relative to the pin sensor reals 64 and 65.
 *
 * While gripping it pumps the swing: each thruster pushes along the centre of mass's direction
 * of motion about the pin, (-y, x) / r for an anticlockwise swing (x vy - y vx >= 0, and so from
 * rest), (y, -x) / r for a clockwise one, with command a_k . t. It lets go (clears command byte
 * 0) on the first tick at which the centre of mass thrown from there under the gravity of
 * sensor real 79, y(t) = y + vy t - g t^2 / 2, would reach the target's height within 1 m of the
 * target's x while moving right; after that it thrusts no more. The level (sensor integer 0)
 * comes from the world's submenu; the law is the same for every level.
 */
#define GYMNAST_WINDOW 1.0 /* m */
enum { GYMNAST_GRIP = 0, GYMNAST_THRUST = 3, GYMNAST_ANGLES = 87, GYMNAST_THETA = 119 };
enum { GYMNAST_CENTRE = 122, GYMNAST_TARGET = 64, GYMNAST_GRAVITY = 79 };

static int gymnastReleased;

/* Where the thrown centre of mass comes down to height h (relative to the pin), or a value far
 * away when it never reaches it. */
static double gymnastLanding(double x, double y, double vx, double vy, double g, double h) {
    const double disc = vy * vy + 2.0 * g * (y - h);
    if (disc < 0.0 || g <= 0.0) {
        return 1e9;
    }
    const double t = (vy + sqrt(disc)) / g;
    return t < 0.0 ? 1e9 : x + vx * t;
}

static void flyGymnast(void) {
    const double x = table->pilotGetDouble(0, GYMNAST_CENTRE);
    const double y = table->pilotGetDouble(0, GYMNAST_CENTRE + 1);
    const double vx = table->pilotGetDouble(0, GYMNAST_CENTRE + 2);
    const double vy = table->pilotGetDouble(0, GYMNAST_CENTRE + 3);
    const double targetX = table->pilotGetDouble(0, GYMNAST_TARGET);
    const double targetY = table->pilotGetDouble(0, GYMNAST_TARGET + 1);
    const double g = table->pilotGetDouble(0, GYMNAST_GRAVITY);
    if (!gymnastReleased && vx > 0.0) {
        const double landing = gymnastLanding(x, y, vx, vy, g, targetY);
        if (landing > targetX - GYMNAST_WINDOW && landing < targetX + GYMNAST_WINDOW) {
            gymnastReleased = 1;
            table->pilotSetBool(0, GYMNAST_GRIP, 0);
        }
    }
    const double r = sqrt(x * x + y * y);
    double tx = 0.0;
    double ty = 0.0;
    if (!gymnastReleased && r > 1e-6) {
        const double turn = x * vy - y * vx >= 0.0 ? 1.0 : -1.0;
        tx = -turn * y / r;
        ty = turn * x / r;
    }
    const double theta = table->pilotGetDouble(0, GYMNAST_THETA);
    for (int k = 0; k < 3; ++k) {
        const double a = table->pilotGetDouble(0, GYMNAST_ANGLES + k) + theta;
        table->pilotSetDouble(0, GYMNAST_THRUST + k, clamp(cos(a) * tx + sin(a) * ty, -1.0, 1.0));
    }
}

/*
 * The humming bird: the hover law of HBirdHover.c holds the centre of mass at the hover height
 * (sensor reals 128 to 131 and the roll in 119 and 120) over the wanted x. In practice (levels 1
 * and 2) the wanted x is the pad's, so the bird pops only the flowers that fall onto it. In the
 * competition (level 3) it is the current flower's x (sensor real 64): the bird flies there and
 * settles with its centre of mass at 5 m, where the blade whirls on the tip 1.2 m above its head,
 * straight under the flower; the flower falls onto the tip and pops, and the next one is placed at
 * once. The flowers come alternately on either side, at most 76 m apart; the slowest fall from
 * 58 m to the tip (about 10.1 m) takes some 15 s, so the sideways flight is quick (HBirdHover.c)
 * and done well before the flower arrives. The game calls the module every 0.02 s.
 */
#define HBIRD_TICK 0.02
#define HBIRD_PAD_X 30.0
#define HBIRD_COMPETITION 3

static struct {
    struct HBirdHover hover;
    int chase;
} bird;

/* The level the level file gives the world, 1 without one. */
static int levelFromFile(void) {
    char path[4096];
    const char* names[PILOT_ITF_NAMES];
    int count = table->pilotNameCount();
    count = count < 0 ? 0 : count > PILOT_ITF_NAMES ? PILOT_ITF_NAMES : count;
    for (int i = 0; i < count; ++i) {
        names[i] = table->pilotGetName(i);
    }
    int value = 1;
    if (pilotLevelsPath(path, sizeof path)) {
        pilotLevelsFind(path, names, count, &value);
    }
    return value;
}

static void startHBird(void) {
    hbirdHoverStart(&bird.hover);
    bird.chase = 0;
}

static void flyHBird(void) {
    struct HBirdSensed s;
    s.x = table->pilotGetDouble(0, HBIRD_CG_X);
    s.y = table->pilotGetDouble(0, HBIRD_CG_Y);
    s.vx = table->pilotGetDouble(0, HBIRD_CG_VX);
    s.vy = table->pilotGetDouble(0, HBIRD_CG_VY);
    s.roll = table->pilotGetDouble(0, HBIRD_ROLL);
    s.rollRate = table->pilotGetDouble(0, HBIRD_ROLL_RATE);
    const double x = bird.chase ? table->pilotGetDouble(0, HBIRD_FLOWER_X) : HBIRD_PAD_X;
    struct HBirdThrust thrust;
    hbirdHoverStep(&bird.hover, &s, x, HBIRD_HOVER_HEIGHT, HBIRD_TICK, &thrust);
    table->pilotSetDouble(0, HBIRD_MAIN_REQUEST, thrust.main);
    table->pilotSetDouble(0, HBIRD_RIGHT_UP, thrust.rightUp);
    table->pilotSetDouble(0, HBIRD_LEFT_UP, thrust.leftUp);
    table->pilotSetDouble(0, HBIRD_RIGHT_DOWN, thrust.rightDown);
    table->pilotSetDouble(0, HBIRD_LEFT_DOWN, thrust.leftDown);
}

/*
 * Rollo (world 8): the Balanced Balloons craft, 20.2 kg under 2 m/s^2, whose two balloons (command
 * byte 10 switches them full) carry its weight, so that the thrusters only steer: channel 0 lifts
 * with 100 N (4.95 m/s^2 at full), 1, 2 and 3 push right, left and down with 10 N (0.495 m/s^2).
 * The law fills the balloons, keeps the centre of mass of body 0 where it first saw it (sensor
 * reals 122 to 125: x, y, vx, vy) and holds it ROLLO_CLIMB higher: a wanted acceleration of
 * ROLLO_GAIN e - ROLLO_DAMPING v on each axis (critically damped near 0.7 rad/s), split into the
 * one-way channels by its sign.
 */
#define ROLLO_CLIMB 10.0  /* m */
#define ROLLO_GAIN 0.5    /* 1/s^2 */
#define ROLLO_DAMPING 1.4 /* 1/s */
#define ROLLO_LIFT_ACC 4.95
#define ROLLO_AUX_ACC 0.495

static struct {
    int known;
    double x;
    double y;
} rollo;

static void flyRollo(void) {
    const double x = table->pilotGetDouble(0, 122);
    const double y = table->pilotGetDouble(0, 123);
    const double vx = table->pilotGetDouble(0, 124);
    const double vy = table->pilotGetDouble(0, 125);
    if (!rollo.known) {
        rollo.known = 1;
        rollo.x = x;
        rollo.y = y;
    }
    const double ax = ROLLO_GAIN * (rollo.x - x) - ROLLO_DAMPING * vx;
    const double ay = ROLLO_GAIN * (rollo.y + ROLLO_CLIMB - y) - ROLLO_DAMPING * vy;
    table->pilotSetBool(0, 10, 1);
    table->pilotSetDouble(0, 0, clamp(ay / ROLLO_LIFT_ACC, 0.0, 1.0));
    table->pilotSetDouble(0, 3, clamp(-ay / ROLLO_AUX_ACC, 0.0, 1.0));
    table->pilotSetDouble(0, 1, clamp(ax / ROLLO_AUX_ACC, 0.0, 1.0));
    table->pilotSetDouble(0, 2, clamp(-ax / ROLLO_AUX_ACC, 0.0, 1.0));
    table->pilotSetDouble(0, 4, 0.0);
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
    {"Zag", flyCart, 127},
    {"zag", flyCart, 127},
    {"ZAG", flyCart, 127},
    {"Zag1", flyCart, 127},
    {"zag1", flyCart, 127},
    {"zag2", flyZag2, 127},
    {"Zag2", flyZag2, 127},
    {"ZAG2", flyZag2, 127},
    {"ZagBalance", flyBalance, 127},
    {"zagBalance", flyBalance, 127},
    {"ZAGBALANCE", flyBalance, 127},
    {"Zig", flyZig, 127},
    {"zig", flyZig, 127},
    {"ZIG", flyZig, 127},
    {"HumBird", flyHBird, HBIRD_LEVEL},
    {"humbird", flyHBird, HBIRD_LEVEL},
    {"HummingBird", flyHBird, HBIRD_LEVEL},
    {"HummBird", flyHBird, HBIRD_LEVEL},
    {"Hum_Bird", flyHBird, HBIRD_LEVEL},
    {"Humming_Bird", flyHBird, HBIRD_LEVEL},
    {"Skeet", flySkeet, 0},
    {"skeet", flySkeet, 0},
    {"Gymnast", flyGymnast, NO_LEVEL},
    {"gymnast", flyGymnast, NO_LEVEL},
    {"Rollo", flyRollo, NO_LEVEL},
    {"rollo", flyRollo, NO_LEVEL},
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
    startCart();
    startZig();
    startZag2();
    startHBird();
    skeet.known = 0;
    skeet.lastT = -1.0;
    skeet.tick = SKEET_TICK;
    gymnastReleased = 0;
    rollo.known = 0;
    if (current != NULL && current->levelInt != NO_LEVEL) {
        pilotLevelsApply(table, current->levelInt);
    }
    if (current != NULL && current->fly == flyBalance) {
        startBalance(levelFromFile());
    }
    if (current != NULL && current->fly == flyHBird) {
        bird.chase = levelFromFile() >= HBIRD_COMPETITION;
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
