/*
 * Hovering the humming bird: the control law the tests' autopilot flies the bird with, and the
 * world's tests fly it by in the game. From the bird's sensors (centre of mass, roll and roll
 * rate) it works out the main thrust and the side thrusters that hold the centre of mass at a
 * wanted point. Plain C, so the autopilot module compiles it as well as the tests.
 */
#ifndef ZEL_HBIRD_HOVER_H
#define ZEL_HBIRD_HOVER_H

#ifdef __cplusplus
extern "C" {
#endif

/* What the bird's sensors say. */
struct HBirdSensed {
    double x;
    double y;
    double vx;
    double vy;
    double roll;     /* rad, anticlockwise */
    double rollRate; /* rad/s */
};

/* The commands: main thrust request and the four side thrusters, each 0..1. */
struct HBirdThrust {
    double main;
    double rightUp;
    double leftUp;
    double rightDown;
    double leftDown;
};

/* The law's memory: the integral of the height error, which finds the hover thrust (the weights
 * and the thrust factor change it from level to level), and the share of the bird's mass left
 * after its feet drop off during a run. */
struct HBirdHover {
    double integral;
    double scale; /* of the nominal throttle: 1, less once the feet have gone */
    double lastY; /* the height at the last tick */
    int ticks;
};

void hbirdHoverStart(struct HBirdHover* hover);

/* One control tick of dt seconds toward the centre of mass at (x, y): the height held by a
 * climb-rate-limited loop with the integral, the roll by the side thrusters toward the tilt that
 * moves the bird sideways to x (every thruster turns with the bird). */
void hbirdHoverStep(struct HBirdHover* hover, const struct HBirdSensed* sensed, double x, double y,
                    double dt, struct HBirdThrust* thrust);

#ifdef __cplusplus
}
#endif

#endif
