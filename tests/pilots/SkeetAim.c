/*
 * Finds when and at what angle a gun at the origin must fire for its pellet to meet a flying
 * target. skeetPlan steps through firing times and asks skeetSolveAt about each, which scans the
 * pellet's flight time for a sign change of mismatch, narrows it by bisection and checks the
 * meeting point against the limits. Nothing is kept between calls, and the shot is written only on
 * success.
 */
#include "SkeetAim.h"

#include <math.h>

void skeetTargetAt(const struct SkeetTarget* target, double t, double* x, double* y) {
    *x = target->vx * t + target->x0;
    *y = (target->a / 2.0 * t + target->vy) * t + target->y0;
}

/* The pellet's squared reach against what it must cover tau seconds after firing: the pellet
 * fired at an angle phi is at tau (speed cos phi, speed sin phi) + (0, gravity/2 tau^2), so it
 * can meet the target at time fireTime + tau exactly when this is zero. */
static double mismatch(const struct SkeetTarget* target, const struct SkeetGun* gun,
                       double fireTime, double tau) {
    double x = 0.0;
    double y = 0.0;
    skeetTargetAt(target, fireTime + tau, &x, &y);
    /* Adds back the pellet's fall: with gravity -10 and tau 1 the barrel must point 5 m above the
       target. */
    const double lifted = y - gun->gravity / 2.0 * tau * tau;
    return x * x + lifted * lifted - gun->speed * gun->speed * tau * tau;
}

int skeetSolveAt(const struct SkeetTarget* target, const struct SkeetGun* gun, double fireTime,
                 double floorY, double rangeX, struct SkeetShot* shot) {
    const double step = 0.01;
    const double longest = 6.0;
    double before = mismatch(target, gun, fireTime, step);
    for (double tau = 2.0 * step; tau <= longest; tau += step) {
        const double now = mismatch(target, gun, fireTime, tau);
        /* Only a sign change between samples counts, so two crossings within one 0.01 s step go
           unseen. */
        if ((before > 0.0) != (now > 0.0)) {
            double lo = tau - step;
            double hi = tau;
            for (int i = 0; i < 60; ++i) {
                const double mid = 0.5 * (lo + hi);
                /* The half whose ends differ in sign is kept, so the crossing stays between lo and
                   hi. */
                if ((mismatch(target, gun, fireTime, mid) > 0.0) ==
                    (mismatch(target, gun, fireTime, lo) > 0.0)) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            const double meet = 0.5 * (lo + hi);
            double x = 0.0;
            double y = 0.0;
            skeetTargetAt(target, fireTime + meet, &x, &y);
            const double angle = atan2(y - gun->gravity / 2.0 * meet * meet, x);
            /* A crossing outside the limits does not end the scan; a later one may still fit. */
            if (angle >= gun->lowest && angle <= gun->highest && y > floorY && fabs(x) <= rangeX) {
                shot->fireTime = fireTime;
                shot->angle = angle;
                shot->meetTime = fireTime + meet;
                shot->x = x;
                shot->y = y;
                return 1;
            }
        }
        before = now;
    }
    return 0;
}

int skeetPlan(const struct SkeetTarget* target, const struct SkeetGun* gun, double earliest,
              double step, double span, double floorY, double rangeX, struct SkeetShot* shot) {
    /* The step must be positive, or the loop cannot reach its end. */
    for (double t = earliest; t <= earliest + span; t += step) {
        if (skeetSolveAt(target, gun, t, floorY, rangeX, shot)) {
            return 1;
        }
    }
    return 0;
}
