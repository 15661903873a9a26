#pragma once

// Rollo Practice (world 11): a landing course for the balloon hall's craft in a box 80 m wide
// and 60 m high with three pads, flown by the student's equations. Landing and settling on a pad
// earns a cheer and a billboard. The pad stages work without the game object and are free
// functions here; the world's own functions (worlds/wRolloP.cpp) tie them to the game.

#include "worlds/wRollo.h"

namespace rolloP {

constexpr int kWorld = 11;
constexpr const char* kBoundaryPath = "res/roll/boundaryRoPr.bnd";
constexpr const char* kCraftPath = "res/roll/craftRollo.ttm";
constexpr const char* kParseFile = "rolloP.txt";
constexpr double kStartX = 18.5;
constexpr double kStartY = 13.46;
constexpr double kDomainWidth = 80.0;
constexpr double kDomainHeight = 60.0;

// The pads: centre of the top edge of each picture and its width.
struct Pad {
    double x, y, width;
};
constexpr Pad kBigPad{55.5, 4.877, 17.0};
constexpr Pad kSmallPad{18.5, 9.406, 9.0};
constexpr Pad kTinyPad{32.2, 32.94, 4.0};

// Settled: the craft's thrust and its body's fastest mass below these.
constexpr double kSettledThrust = 0.02;
constexpr double kSettledSpeed = 0.07;    // m/s, on the big and small pads
constexpr double kSettledSpeedTiny = 0.2; // m/s, on the tiny pad
constexpr double kTouchdownTime = 0.5;    // s in contact before a landing counts
constexpr double kSettleTime = 1.3;       // s settled on the big or small pad
constexpr double kSettleTimeTiny = 2.3;   // s settled on the tiny pad

// What the pad stages read at one running step.
struct PadView {
    double x1 = 0.0; // mass 1
    double y1 = 0.0;
    int contacts = 0;       // the craft's pad masses in landing contact
    int contactsBefore = 0; // the same at the step before
    double thrust = 0.0;    // the craft's total thrust
    double maxSpeed = 0.0;  // the fastest mass of body 0, m/s
    double now = 0.0;       // run time, s
};

// What a stage change asks of the world.
enum class PadAction {
    None,
    Anticipate,     // play "Anticipation"
    StopAnticipate, // stop "Anticipation"
    CheerBig,       // "Cheer", "Bravo!" at (x1, y1 + 15), "Event,LandBigPad"
    CheerSmall,     // "Cheer", "Bravo!" at (x1, y1 + 15), "Event,LandSmallPad"
    CheerTiny,      // "Cheer", "Bravo!" at (x1, y1 + 10), "Event,LandTinyPad"
    ClearBillboard, // empty the world billboard
};

// One step of the pad stages: 0 waits until mass 1 has been above x 30 and y 34; 1 waits for a
// touchdown (both pads below y 20, one pad at or above it) held 0.5 s; 2 and 3 (12 and 13 on the
// tiny pad) wait for the craft to settle and stay settled; 4 (14) is the cheer, until the craft
// lifts off again. Answers the new stage; stageTime is the run time at which the present one
// began.
int stepPads(int stage, double& stageTime, const PadView& in, PadAction& action);

// The course's state from one Init to the next, kept by its source file.
struct WorldValues {
    int landingStage = 0;
    double stageTime = 0.0; // run time at which the present stage began
    int arrowModes[5] = {3, 0, 0, 0, 0};
    bool gravityOnAgain = false;
    bool gravityOff = false; // the panel's gravity line
    rollo::PanelTexts texts;
};
WorldValues& worldValues();

// The 20 values of the input scripts: the centre of mass of body 0 (x, y, vx, vy, ax, ay), mass 4
// (the left foot) and mass 5 (the right foot) the same, mass 0 (the pokey) x and y.
constexpr int kVariableCount = 20;
constexpr const char* kVariables = "xG,yG,vGx,vGy,aGx,aGy,xL,yL,vLx,vLy,aLx,aLy,xR,yR,vRx,vRy,aRx,"
                                   "aRy,xP,yP";
void gatherValues(const MassMotion& cg, const MassMotion& left, const MassMotion& right,
                  const MassMotion& pokey, double values[kVariableCount]);

// Command reals 0 to 4 from the five real results, in the order 0, 2, 1, 4, 3.
void commandsFromResults(const double results[5], double* commands);

} // namespace rolloP
