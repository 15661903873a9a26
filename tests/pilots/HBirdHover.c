/*
 * The hover law of the humming bird (HBirdHover.h).
 *
 * The bird: about 18.7 kg under 2 m/s^2 (up to 21.7 kg with the heaviest weights), a main
 * thruster of 100 N on the body (times the level's thrust factor, 0.85 to 1) and two pairs of
 * 30 N side thrusters 2 m either side of the centre, one up and one down on each side. So the
 * nominal hover throttle is m g / F = 0.374, and the main thrust gives the centre of mass about
 * 5.3 m/s^2 per unit of throttle; the integral supplies what the nominal value misses.
 *
 * Height: the wanted climb rate is 0.8 per second of the height error, at most 3 m/s, and the
 * wanted acceleration 2.5 per second of the rate error; near the hover this is y'' = 2 e - 2.5 y'
 * (2 rad/s^2 stiffness, damping ratio 0.88). The integral (0.1 throttle per metre second) runs
 * only within 1 m of the height, so the climb does not wind it up.
 *
 * Feet: when the bird's feet (6.8 kg, below the centre of mass) drop off, the centre of mass jumps
 * up by almost a metre at once, far more than the bird can move in a tick. The law takes such a
 * jump as the loss of the feet and scales its throttle (and the integral) by the share of the
 * mass left, about 0.65, so that the bird settles again before the next flower arrives.
 *
 * Roll: a side pair gives up to 120 N m about the centre; the bird's moment of inertia is about
 * 170 kg m^2 with its feet (65 without), so a unit of roll command turns it at 0.7 rad/s^2.
 * Gains 3 per rad and 4 per rad/s give a well damped turn. Tilting the thrust by the roll r gives
 * about -g tan r sideways, so the tilt wanted comes from the sideways acceleration wanted: 0.8
 * per m/s of the difference from the wanted speed, at most 1.8 m/s^2 (a tilt of 0.73 rad). The
 * wanted speed toward x is the least of 12 m/s, the speed from which a 1.2 m/s^2 braking stops
 * at x, and 0.4 per metre near it, where the law becomes 0.32 per metre and 0.8 per m/s
 * (0.57 rad/s, damping ratio 0.71).
 */
#include "tests/pilots/HBirdHover.h"

#include <math.h>

#define NOMINAL_THROTTLE_PER_ACCEL 0.187 /* m / F, s^2/m */
#define GRAVITY 2.0
#define CLIMB_GAIN 0.8
#define CLIMB_LIMIT 3.0
#define RATE_GAIN 2.5
#define INTEGRAL_GAIN 0.25
#define INTEGRAL_BAND 1.0
#define INTEGRAL_LIMIT 0.4
#define TOP_SPEED 12.0
#define BRAKING 1.2
#define NEAR_GAIN 0.25
#define TURN_LAG 1.5
#define SPEED_GAIN 0.8
#define SIDE_LIMIT 1.8
#define TILT_LIMIT 0.75
#define FEET_JUMP 0.3  /* m in one tick */
#define FEET_LEFT 0.65 /* share of the mass left without the feet */
#define ROLL_GAIN 4.0
#define ROLL_DAMPING 4.5

static double clampTo(double value, double low, double high) {
    return value < low ? low : value > high ? high : value;
}

void hbirdHoverStart(struct HBirdHover* hover) {
    hover->integral = 0.0;
    hover->scale = 1.0;
    hover->lastY = 0.0;
    hover->ticks = 0;
}

void hbirdHoverStep(struct HBirdHover* hover, const struct HBirdSensed* s, double x, double y,
                    double dt, struct HBirdThrust* thrust) {
    if (hover->ticks++ > 0 && s->y - hover->lastY > FEET_JUMP) {
        hover->scale *= FEET_LEFT;
        hover->integral *= FEET_LEFT;
    }
    hover->lastY = s->y;
    const double error = y - s->y;
    if (fabs(error) < INTEGRAL_BAND) {
        hover->integral =
            clampTo(hover->integral + INTEGRAL_GAIN * error * dt, -INTEGRAL_LIMIT, INTEGRAL_LIMIT);
    }
    const double climb = clampTo(CLIMB_GAIN * error, -CLIMB_LIMIT, CLIMB_LIMIT);
    const double accel = RATE_GAIN * (climb - s->vy);
    const double lean = cos(s->roll) > 0.5 ? cos(s->roll) : 0.5;
    thrust->main = clampTo(hover->scale * NOMINAL_THROTTLE_PER_ACCEL * (GRAVITY + accel) / lean +
                               hover->integral,
                           0.0, 1.0);

    const double distance = fabs(x - s->x);
    const double ahead = distance - fabs(s->vx) * TURN_LAG;
    double speed = sqrt(2.0 * BRAKING * (ahead > 0.0 ? ahead : 0.0));
    speed = speed < TOP_SPEED ? speed : TOP_SPEED;
    speed = speed < NEAR_GAIN * distance ? speed : NEAR_GAIN * distance;
    const double wanted = x > s->x ? speed : -speed;
    const double side = clampTo(SPEED_GAIN * (wanted - s->vx), -SIDE_LIMIT, SIDE_LIMIT);
    const double tilt = clampTo(-atan(side / GRAVITY), -TILT_LIMIT, TILT_LIMIT);
    const double turn =
        clampTo(ROLL_GAIN * (tilt - s->roll) - ROLL_DAMPING * s->rollRate, -1.0, 1.0);
    /* An anticlockwise turn: the right side up and the left side down; clockwise the mirror. */
    thrust->rightUp = turn > 0.0 ? turn : 0.0;
    thrust->leftDown = turn > 0.0 ? turn : 0.0;
    thrust->leftUp = turn < 0.0 ? -turn : 0.0;
    thrust->rightDown = turn < 0.0 ? -turn : 0.0;
}
