/*
 * The interface between the game and a pilot module: the only file a module needs.
 *
 * A pilot module is a shared library in "lib/" of the game's program folder. The game opens the
 * first of "lib/dynPilot.so", "lib/cpuPilotF17.so" and "lib/cdsPilotF17.so" that loads, and a
 * file counts as loaded only when it exports initItf, updateItf and destroyItf. The game then
 * calls:
 *   - initItf once at start-up, with the table below, and again after every world switch;
 *   - updateItf at the control ticks the current world chooses (at most one per frame, every
 *     0.02 s);
 *   - destroyItf at every world switch, after the old world has gone (not at program exit);
 *   - initSimItf and updateSimItf from the sandbox world only, and only in the module found under
 *     the second name ("lib/cpuPilotF17.so").
 * The module is never unloaded. Every call comes from the game's main thread, one at a time, and
 * must return promptly: a module that blocks stops the game's frame loop.
 *
 * Build a module with hidden visibility (-fvisibility=hidden): the prototypes below carry
 * PILOT_ITF_EXPORT, so the module exports exactly its entry points.
 *
 * Usable from C and from C++.
 */
#ifndef ZEL_PILOT_ITF_CALLBACKS_H
#define ZEL_PILOT_ITF_CALLBACKS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Gives a module's entry point default visibility, so that it is exported from a module built
 * with hidden visibility. */
#define PILOT_ITF_EXPORT __attribute__((visibility("default")))

/* The environment variable that names the folder the module was loaded from ("lib/" of the
 * program folder, an absolute path without its last slash), set by the game before it loads a
 * module, so a module's constructors see it too. The game runs a private copy of the module, so
 * the module's own name (dladdr) names that copy and no folder: a module finds the files beside
 * it through this variable (as pilots/PilotLevels.c finds the level file). */
#define PILOT_ITF_FOLDER_VARIABLE "ZEL_MODULE_FOLDER"

/* Sizes of a craft's pilot-interface block. Indices run from 0 to the size - 1; the table's
 * entries refuse anything else, negative indices included. */
#define PILOT_ITF_SENSORS 256 /* sensor reals (sensor 255: the world's running time) */
#define PILOT_ITF_SENSOR_INTS 128
#define PILOT_ITF_SENSOR_FLAGS 128
#define PILOT_ITF_COMMANDS 128 /* command reals: thrust, actuator and balloon channels */
#define PILOT_ITF_COMMAND_INTS 128
#define PILOT_ITF_COMMAND_FLAGS 128 /* switch channels, 0 or 1 */

/* The world's names, display slots and plots. */
#define PILOT_ITF_NAMES 8         /* at most this many names per world */
#define PILOT_ITF_NAME_BUFFER 16  /* the buffer of pilotGetNameC: 15 characters and a zero */
#define PILOT_ITF_DISPLAYS 16     /* display slots 0 to 15 */
#define PILOT_ITF_DISPLAY_KINDS 9 /* display kinds 0 to 8 */
#define PILOT_ITF_PLOT_TRACES 7   /* traces 0 to 6 of every plot */

/* The sandbox world's exchange buffers (initSimItf), in values. */
#define PILOT_SIM_INTS 256
#define PILOT_SIM_REALS 256
#define PILOT_SIM_STATE 512

/* What the buffers' layout has room for. */
#define PILOT_SIM_MAX_MASSES 32
#define PILOT_SIM_MAX_STICKS 64
#define PILOT_SIM_MAX_THRUSTERS 32
#define PILOT_SIM_MAX_TEXTURES 20

/* simInts: kinds, texture descriptions and counts. */
#define PILOT_SIM_MASS_KIND 0      /* + i: kind of mass i (0 to 5) */
#define PILOT_SIM_STICK_KIND 32    /* + j: kind of stick j (0 to 6) */
#define PILOT_SIM_THRUSTER_KIND 96 /* + k: kind of thruster k (0 or 1) */
#define PILOT_SIM_TEXTURE 128      /* + 3t: texture number (0 to 20), pixel width, height */
#define PILOT_SIM_TEXTURE_COUNT 252
#define PILOT_SIM_THRUSTER_COUNT 253
#define PILOT_SIM_STICK_COUNT 254
#define PILOT_SIM_MASS_COUNT 255

/* simReals: sizes in metres. */
#define PILOT_SIM_MASS_RADIUS 0       /* + i: radius of mass i */
#define PILOT_SIM_STICK_HALF_WIDTH 32 /* + j: half-width of stick j */
#define PILOT_SIM_THRUSTER_SIZE 96    /* + 3k: nozzle distance, nozzle width, flame length */
#define PILOT_SIM_TEXTURE_SIZE 192    /* + 2t: width and height of texture t */

/* simState: written by the module at initSimItf and at every updateSimItf. */
#define PILOT_SIM_MASS_POSITION 0    /* + 2i: x, y of mass i */
#define PILOT_SIM_STICK_ENDS 64      /* + 4j: first end x, y, second end x, y */
#define PILOT_SIM_THRUSTER_STATE 320 /* + 4k: base x, y, thrust angle (rad), throttle 0..1 */
#define PILOT_SIM_TEXTURE_STATE 448  /* + 3t: centre x, y, angle (rad) */
#define PILOT_SIM_CAMERA_X 509
#define PILOT_SIM_CAMERA_Y 510
#define PILOT_SIM_CAMERA_WIDTH 511 /* metres */

/* Kinds of the sandbox's parts, named after the images the sandbox shows for them. */
enum PilotSimMassKind {
    PILOT_SIM_MASS_WOR = 0,    /* "IMAGE_WOR" */
    PILOT_SIM_MASS_WRB = 1,    /* "IMAGE_WRB" */
    PILOT_SIM_MASS_WBR = 2,    /* "IMAGE_WBR" */
    PILOT_SIM_MASS_WGR = 3,    /* "IMAGE_WGR" */
    PILOT_SIM_MASS_WPR = 4,    /* "IMAGE_WPR" */
    PILOT_SIM_MASS_BALLOON = 5 /* "IMAGE_BUBBLE1", drawn twice the size of a mass */
};
enum PilotSimStickKind {
    PILOT_SIM_STICK_RODR = 0,    /* "IMAGE_RODR" */
    PILOT_SIM_STICK_RODB = 1,    /* "IMAGE_RODB" */
    PILOT_SIM_STICK_RODG = 2,    /* "IMAGE_RODG" */
    PILOT_SIM_STICK_RODO = 3,    /* "IMAGE_RODO" */
    PILOT_SIM_STICK_RODP = 4,    /* "IMAGE_RODP" */
    PILOT_SIM_STICK_SPRINGC = 5, /* "IMAGE_SPRINGC" */
    PILOT_SIM_STICK_SPRINGW = 6  /* "IMAGE_SPRINGW" */
};
enum PilotSimThrusterKind {
    PILOT_SIM_THRUSTER_FLAMEG = 0, /* "IMAGE_FLAMEG" */
    PILOT_SIM_THRUSTER_FLAMEW = 1  /* "IMAGE_FLAMEW" */
};

/* The sandbox's textures (texture numbers 0 to 20, "IMAGE_SCRATCHTEX0" to "IMAGE_SCRATCHTEX20"),
 * with the pixel width and height a module reports for each in simInts 129 + 3t and 130 + 3t:
 *    0 crate 64 x 64          1 rock 128 x 64          2 boulder 128 x 128
 *    3 bush 128 x 64          4 tree 128 x 256         5 cloud 256 x 128
 *    6 hill 512 x 128         7 house 256 x 256        8 flag 64 x 128
 *    9 landing pad 256 x 32  10 brick wall 128 x 128  11 ice block 64 x 64
 *   12 grass 512 x 32        13 tower 64 x 256        14 star 64 x 64
 *   15 moon 128 x 128        16 sun 128 x 128         17 sign 128 x 128
 *   18 barrel 64 x 96        19 target 128 x 128      20 girder 256 x 32
 * A texture is drawn centred on its place, stretched to the width and height in simReals. */
#define PILOT_SIM_TEXTURE_IMAGES 21

/* The sandbox's result, in command integer 16 of the block: 1 or 2 success ("Success!"; 1
 * cheers), 3 missed ("Missed."), 4 a random rollover sound, 0 nothing. */
#define PILOT_SIM_RESULT 16

/*
 * The game's functions a module may call, in a fixed order. "joystick" is a joystick index (0 to
 * 3); for a joystick that is not open the controller entries answer 0 (or -99 for the mode).
 * "craft" is a craft of the current world (0 to the craft count - 1). Flags are 0 or 1.
 *
 * Outside the bounds given, reads answer 0 (or "NULL" for names) and writes change nothing.
 * While a craft's read lock is set its sensor reads answer 0; while its write lock is set its
 * command writes are ignored. Between a world switch's destroyItf and the next initItf no world
 * is attached: the data entries (21 to 37) then answer 0 and ignore writes.
 */
typedef struct PilotItfCallbacks {
    /* 0 to 5: stick axes, -1 to 1 (up and right positive); 0 while the axis is within the dead
     * zone (magnitude below 0.08). */
    double (*pilotJoystickLeftX)(int joystick);  /* 0 */
    double (*pilotJoystickLeftY)(int joystick);  /* 1 */
    double (*pilotJoystickAuxX)(int joystick);   /* 2 */
    double (*pilotJoystickAuxY)(int joystick);   /* 3 */
    double (*pilotJoystickRightX)(int joystick); /* 4 */
    double (*pilotJoystickRightY)(int joystick); /* 5 */
    /* 6: the position bits of hat `index` of the joystick: up 1, right 2, down 4, left 8; 0 when
     * centred or for a bad index. */
    unsigned char (*pilotJoystickRawButton)(int joystick, int index);
    /* 7: 1 when the joystick is a known game pad laid out as one, 0 otherwise; -99 for a
     * joystick that is not open. */
    int (*pilotJoystickMode)(int joystick);
    /* 8: logical button 1 to 12; 0 for any other number. */
    unsigned char (*pilotJoystickButton)(int joystick, int button);
    /* 9 to 20: the named buttons. */
    unsigned char (*pilotJoystickButtonA)(int joystick);       /* 9 */
    unsigned char (*pilotJoystickButtonB)(int joystick);       /* 10 */
    unsigned char (*pilotJoystickButtonX)(int joystick);       /* 11 */
    unsigned char (*pilotJoystickButtonY)(int joystick);       /* 12 */
    unsigned char (*pilotJoystickLeftShoulder)(int joystick);  /* 13 */
    unsigned char (*pilotJoystickRightShoulder)(int joystick); /* 14 */
    unsigned char (*pilotJoystickLeftTrigger)(int joystick);   /* 15 */
    unsigned char (*pilotJoystickRightTrigger)(int joystick);  /* 16 */
    unsigned char (*pilotJoystickBack)(int joystick);          /* 17 */
    unsigned char (*pilotJoystickStart)(int joystick);         /* 18 */
    unsigned char (*pilotJoystickLeftStick)(int joystick);     /* 19: left stick pressed */
    unsigned char (*pilotJoystickRightStick)(int joystick);    /* 20: right stick pressed */

    /* 21: sensor real `index` (0 to 255) of the craft's block. */
    double (*pilotGetDouble)(int craft, int index);
    /* 22: sensor integer `index` (0 to 127). */
    int (*pilotGetInt)(int craft, int index);
    /* 23: sensor flag `index` (0 to 127). */
    unsigned char (*pilotGetBool)(int craft, int index);
    /* 24: stores command real `index` (0 to 127). */
    void (*pilotSetDouble)(int craft, int index, double value);
    /* 25: stores command integer `index` (0 to 127). */
    void (*pilotSetInt)(int craft, int index, int value);
    /* 26: stores command flag `index` (0 to 127). */
    void (*pilotSetBool)(int craft, int index, unsigned char value);

    /* 27: the number of the world's names (0 to 8). */
    int (*pilotNameCount)(void);
    /* 28: name `index` of the world (0 to the name count - 1), or "NULL". The text stays valid
     * until the next world switch; a module that keeps a name copies it. */
    const char* (*pilotGetName)(int index);
    /* 29: copies name `index` (or "NULL") into the buffer of PILOT_ITF_NAME_BUFFER characters:
     * at most 15 characters and a terminating zero. A null buffer is ignored. */
    void (*pilotGetNameC)(int index, char* buffer);

    /* 30: pauses (1) or resumes (0) the game. */
    void (*pilotSetPause)(unsigned char paused);
    /* 31: asks to leave the world for the hub (in the hub: to end the program). */
    void (*pilotRequestQuit)(void);
    /* 32: switches the craft's thruster arrows and its velocity and acceleration arrows. */
    void (*pilotSetFlagPair)(unsigned char shown);
    /* 33: sets a spare flag that the game does not read. */
    void (*pilotSetSpareFlag)(unsigned char value);

    /* 34: adds a sample to trace `trace` (0 to 6) of plot `plot` (0 to the world's plot count -
     * 1); its time is sensor real 255 of craft 0. Time and value are kept as 32-bit reals. */
    void (*pilotPlotInput)(int plot, int trace, double value);
    /* 35: gives the trace fixed limits (as 32-bit reals); its reference line stays as it is. */
    void (*pilotPlotLimits)(int plot, int trace, double minimum, double maximum);

    /* 36: does nothing. */
    void (*pilotReserved)(void);

    /* 37: sets display slot `slot` (0 to 15) to kind `kind` (0 to 8) and a copy of the text; a
     * null text counts as empty. */
    void (*pilotSetDisplayLabel)(int slot, int kind, const char* text);
} PilotItfCallbacks;

/* The module's entry points, as the game looks them up by name. */
typedef void (*PilotInitItfFn)(PilotItfCallbacks* callbacks);
typedef void (*PilotUpdateItfFn)(void);
typedef void (*PilotDestroyItfFn)(void);
typedef void (*PilotInitSimItfFn)(int* simInts, double* simReals, double* simState,
                                  double* commands, int* commandInts, unsigned char* commandFlags,
                                  double* sensors);
typedef void (*PilotUpdateSimItfFn)(double step, double gameTime);

/* Required of every module. The table stays valid while the module is loaded. */
PILOT_ITF_EXPORT void initItf(PilotItfCallbacks* callbacks);
PILOT_ITF_EXPORT void updateItf(void);
PILOT_ITF_EXPORT void destroyItf(void);

/* The sandbox world's simulation, asked of the module under the second name only.
 * initSimItf gets the three exchange buffers (PILOT_SIM_INTS, PILOT_SIM_REALS and
 * PILOT_SIM_STATE values) and the command reals, command integers, command flags and sensor
 * reals of the sandbox's block; it runs while the sandbox is being entered, before that
 * switch's initItf. updateSimItf runs on every frame of the sandbox's running state with the
 * frame's step (0 while paused) and the world's running time, both in seconds. */
PILOT_ITF_EXPORT void initSimItf(int* simInts, double* simReals, double* simState, double* commands,
                                 int* commandInts, unsigned char* commandFlags, double* sensors);
PILOT_ITF_EXPORT void updateSimItf(double step, double gameTime);

#ifdef __cplusplus
}
#endif

#endif
