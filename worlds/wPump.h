#pragma once

// Pump, the pendulum world (world 17): the rules that work without the game object. The bob
// cycle (a bob let go is caught by the first catcher within 3.5 m and becomes a catcher itself;
// more than a second later the next bob hangs on the arm), the ramp of command real 100, and the
// values the student's equations see. The world's own functions (worlds/wPump.cpp) tie them to
// the game.

#include "equations/SimpleItf.h"
#include "toolkit/LocRecorder.h"
#include "worlds/missionServices.h"

#include <array>
#include <string>

class TinkerToy;
class ViewManager;
class Zelvane;

namespace Tarn {
class Graphics;
} // namespace Tarn

namespace pump {

constexpr const char* kParseFile = "pump.txt";
constexpr int kVariableCount = 15;
// The variables of the input scripts, the trigger equations and the display expressions.
extern const char* const kVariableList; // "mL,xL,yL,...,yClick"

constexpr int kArmEnd = 3;       // mass at the end of the pumping arm
constexpr int kFirstBob = 4;     // the bob on the arm at the start
constexpr int kLastBob = 8;      // the last of the five bobs
constexpr int kFirstCatcher = 2; // the catcher at the start
constexpr int kBobRod = 2;       // the rod from the bob on the arm to the arm's end
constexpr int kFirstCatchRod = 7;
constexpr int kLastCatchRod = 11;
constexpr int kMaxCatchers = 16;
constexpr double kCatchRadiusSq = 12.25; // m^2: closer than 3.5 m
constexpr double kNextBobDelay = 1.0;    // s after a catch, strictly more
constexpr double kBobX = 6.0;            // where each new bob is put
constexpr double kBobY = 10.0;
constexpr double kRampSeconds = 0.8;

// The bob cycle: which bob is on the arm or in flight, which masses catch, which rod is next.
struct BobCycle {
    int currentBob = kFirstBob;
    int lastBob = kLastBob;
    std::array<int, kMaxCatchers> catchers{};
    int catcherCount = 1;
    int nextCatchRod = kFirstCatchRod;
    int lastCatchRod = kLastCatchRod;
    double catchRadiusSq = kCatchRadiusSq;
    bool bobOnArm = true;
    bool caught = false;
    bool allBobsUsed = false;
    double catchTime = 0.0;

    BobCycle() { catchers[0] = kFirstCatcher; }
};

// Whether a bob at this squared distance from a catcher is caught: strictly inside the radius.
bool withinCatch(double distanceSq, double radiusSq);

// A bob let go and not yet caught: the first catcher in list order closer than the radius takes
// it on the next catch rod (the catcher first, the bob second), and the bob joins the list.
// Nothing while the bob is on the arm, caught already, the catch rods or the bobs are used up.
// Answers whether a catch was made.
bool tryCatch(BobCycle& cycle, TinkerToy& craft, double runTime);

// Whether the next bob is due: a caught bob, more than the delay after its catch.
bool nextBobDue(const BobCycle& cycle, double runTime);

// When due: the next bob, or all bobs used past the last; the new bob moved to (6, 10),
// activated and hung on the bob rod from the arm's end. Answers whether a new bob is on the arm
// (the caller then sets the release input back to its hold category).
bool advanceBob(BobCycle& cycle, TinkerToy& craft, double runTime);

// The ramp of command real 100 over its time: 0 idle, 1 rising, 2 held up, -1 falling.
struct Ramp {
    int state = 0;
    double start = 0.0;
    double seconds = kRampSeconds;
};
// One step of the ramp with the value of its discrete input; writes the command while rising
// or falling and at their ends; the input is not looked at while rising or falling.
void stepRamp(Ramp& ramp, int input, double runTime, double& command);

// The 15 values the equations see: the current bob's mass, its position relative to the arm's
// end and its velocity (mass and bob 0 once all bobs are used), eight zeros, and the point
// recorder's last point less 10 in each coordinate.
void gatherValues(const BobCycle& cycle, TinkerToy& craft, double lastX, double lastY,
                  double values[kVariableCount]);

// The pendulum panel's two lines from the bob and the arm's end: the length of the bob's rod
// and the bob's speed while it is on the arm, dashes otherwise.
struct PanelLines {
    std::string first;
    std::string second;
};
PanelLines panelLines(const BobCycle& cycle, TinkerToy& craft);

// What the pendulum worlds share: Pump and Pump2 show the same room through the same view and read
// the same parse file; RotaTool keeps its point recorder the way they do.

// The domain 30 m by 50 m, the clamps (top at most 50, else bottom at least 0; left at least 0,
// else right at most 30) and the field of view placed.
void setView(ViewManager& view);
// The field of view placed again: zoom 0.6 with (15, 15) at the middle of the screen.
void placeView(ViewManager& view);
// The world's point recorder, set up without a key-state record (so recording and distance
// measuring stay off), its last and selected point (10, 10).
void setUpRecorder(LocRecorder& recorder, ViewManager* view, Tarn::Mouse* mouse);
// The interface description of "pump.txt": the constants "g" and "m12", the 15 variables for
// the input scripts and, unless inputsOnly, for the trigger equations and display expressions
// too; one continuous and two discrete inputs, at most 8 displays, nothing printed.
mission::Interface interfaceDescription(bool inputsOnly);
// The start of the pendulum worlds' Draw: the survey page while one shows (answers false: the
// world draws nothing more); otherwise depth 0.35, the parse-error overlay while the parse file
// has not parsed and "PAUSE" at the world's place while paused, then the panel font again.
bool drawFrameTexts(Zelvane& game, Tarn::Graphics& g, float pauseX, float pauseY);

// The pendulum world's state from one Init to the next, kept in the game object
// (Zelvane::pumpWorld): Pump and Pump2 share it, one of them at a time, and Init sets it all again.
struct WorldValues {
    BobCycle cycle;
    Ramp ramp;
    SimpleVarVals values;
    std::array<double, kVariableCount> variables{};
    std::array<std::string, 4> textLines;
    LocRecorder recorder;
};

} // namespace pump
