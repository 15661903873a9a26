/*
 * The shipped pilot module's parts, shared between its files and never exported.
 */
#ifndef ZEL_CPU_PILOT_H
#define ZEL_CPU_PILOT_H

#include "pilots/PilotItfCallbacks.h"

/* The table the game gave at its last initItf; null before the first. */
const PilotItfCallbacks* cpuPilotTable(void);

/* Limits the value to -1..1. */
double cpuPilotClamp(double value);

/* The cart worlds (CartPilot.c): the anchors' target, set back to 0 when a cart world is entered
 * and flown by the stick or the keys at every tick. */
void cpuPilotStartCart(void);
void cpuPilotFlyCart(void);

/* Zig (CartPilot.c): its two one-way thrusters by the stick or the keys at every tick. */
void cpuPilotFlyZig(void);
/* The humming bird (HBirdPilot.c): main thrust and roll by the stick or the arrow keys. */
void cpuPilotFlyHBird(void);

#endif
