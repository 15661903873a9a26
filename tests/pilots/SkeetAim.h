/*
 * Aiming at a skeet target from its exact launch values: the firing solution the tests' autopilot
 * flies the range's aiming mode with, and the rules tests fire by. Plain C, so the autopilot
 * module compiles it as well as the tests.
 */
#ifndef ZEL_SKEET_AIM_H
#define ZEL_SKEET_AIM_H

#ifdef __cplusplus
extern "C" {
#endif

/* A target launched at time 0 from (x0, y0) with velocity (vx, vy) and vertical acceleration a. */
struct SkeetTarget {
    double vx;
    double x0;
    double a;
    double vy;
    double y0;
};

/* A pellet leaves the pivot at the origin with this speed and falls with this gravity (negative
 * pulls down); the barrel turns between these angles. */
struct SkeetGun {
    double speed;
    double gravity;
    double lowest;
    double highest;
};

struct SkeetShot {
    double fireTime; /* seconds since the launch */
    double angle;    /* radians from +x */
    double meetTime; /* seconds since the launch when pellet and target meet */
    double x;        /* where they meet */
    double y;
};

/* The target's position at time t since its launch. */
void skeetTargetAt(const struct SkeetTarget* target, double t, double* x, double* y);

/* The first shot fired at `fireTime` whose pellet meets the target inside the range (the meeting
 * point above `floorY` and within |x| <= `rangeX`, with the barrel between its limits). Answers 1
 * and fills the shot when there is one, else 0. */
int skeetSolveAt(const struct SkeetTarget* target, const struct SkeetGun* gun, double fireTime,
                 double floorY, double rangeX, struct SkeetShot* shot);

/* A small search over firing times from `earliest` on, in steps of `step` seconds for at most
 * `span` seconds: the first time that has a shot. Answers 1 and fills the shot, else 0. */
int skeetPlan(const struct SkeetTarget* target, const struct SkeetGun* gun, double earliest,
              double step, double span, double floorY, double rangeX, struct SkeetShot* shot);

#ifdef __cplusplus
}
#endif

#endif
