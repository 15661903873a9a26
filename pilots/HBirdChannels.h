/*
 * The humming-bird world's channels in a craft's pilot-interface block: what the world writes
 * in the sensor half and reads from the command half. The world and the modules that fly the
 * bird share this table. Usable from C and from C++.
 */
#ifndef ZEL_HBIRD_CHANNELS_H
#define ZEL_HBIRD_CHANNELS_H

/* Command reals. The pilot's main-thrust request (0..1), which the world multiplies by the
 * level's thrust factor into the main thruster's own channel before every craft step. */
#define HBIRD_MAIN_REQUEST 0
/* The side thrusters, one-way, 0..1 each: the right side's up and down thrusters and the left
 * side's up and down thrusters. Right up with left down rolls the bird left (anticlockwise);
 * left up with right down rolls it right. */
#define HBIRD_RIGHT_UP 1
#define HBIRD_LEFT_UP 2
#define HBIRD_RIGHT_DOWN 3
#define HBIRD_LEFT_DOWN 4
/* The main thruster's channel, written by the world. */
#define HBIRD_MAIN_THRUST 5

/* Command byte: set by the world when the run begins. */
#define HBIRD_RUNNING 0
/* Command integer: the level the module asks for, 1 to 3. */
#define HBIRD_LEVEL 127

/* Sensor reals. The current flower: its x, its height when placed (the hover height, 5 m, at
 * every control tick), its horizontal speed (0) and its vertical speed (minus the fall speed). */
#define HBIRD_FLOWER_X 64
#define HBIRD_FLOWER_Y 65
#define HBIRD_FLOWER_VX 66
#define HBIRD_FLOWER_VY 67
/* The last point picked with the mouse, in metres. */
#define HBIRD_PICKED_X 68
#define HBIRD_PICKED_Y 69
/* The roll angle (rad, anticlockwise: the right side higher) and its rate (rad/s). */
#define HBIRD_ROLL 119
#define HBIRD_ROLL_RATE 120
/* The centre of mass: x, y, vx, vy. */
#define HBIRD_CG_X 128
#define HBIRD_CG_Y 129
#define HBIRD_CG_VX 130
#define HBIRD_CG_VY 131
#define HBIRD_WORLD_CLOCK 253
#define HBIRD_RUN_TIME 255

/* Sensor flags: the held keys the world publishes. */
#define HBIRD_KEY_SPACE 59
#define HBIRD_KEY_LEFT 60
#define HBIRD_KEY_RIGHT 61
#define HBIRD_KEY_DOWN 62
#define HBIRD_KEY_UP 63

/* Where the bird is to hover: its centre of mass at this height (m), within the tolerance. */
#define HBIRD_HOVER_HEIGHT 5.0
#define HBIRD_HOVER_TOLERANCE 0.03
/* The blade's tip stands this far above the head (m). */
#define HBIRD_TIP_ABOVE_HEAD 1.2

#endif
