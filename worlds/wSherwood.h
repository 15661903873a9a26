#pragma once

// Sherwood, world 29: a practice course in which the pilot pushes a floating body with the
// mouse. Pressing the left button in an input box (one dimension) or an input disk (two
// dimensions) drawn on the screen gives a force proportional to the pointer's offset from the
// area's centre. A speedometer, a tracer of the body's path and, in the one-dimensional level, a
// strip chart show the motion. The mouse force, the needle angles, the tracer's rule and the help
// lines are free functions here, so they can be checked without the game.

#include "worlds/missionServices.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Tracer;

namespace sherwood {

constexpr int kWorld = 29;
constexpr const char* kGroup = "Sherwood";
constexpr const char* kMilestoneFile = "sherwood.zvp";

// The levels, stored as milestone integer score 0.
constexpr int kPractice1D = 0;
constexpr int kPractice2D = 1;
constexpr int kPathMinder = 2;

// Milestone events the world counts on entering running.
constexpr int kEventLevel0 = 2; // "SuccessLvl0"
constexpr int kEventLevel1 = 3; // "SuccessLvl00"

// Screen image slots.
constexpr int kBoxSlot = 1;
constexpr int kDiskSlot = 2;
constexpr int kSpeedoSlot = 3;
constexpr int kPosNegSlot = 4;
constexpr int kNeedleSlot = 5;
constexpr int kCursorSlot = 6;
constexpr int kCheckSlot = 7;

constexpr double kTracerPeriod = 0.4; // s of run time between tracer points
constexpr double kSpeedScale = 10.0;  // m/s at the speedometer's full scale
constexpr int kWobbleChannel = 105;   // the balloon's wobble, fed by the play clock
constexpr int kWobbleRotator = 55;
constexpr int kBuoyancyChannel = 100;

// The 27 milestone events: "UpdatePilot", "Crash", "SuccessLvl0", "SuccessLvl00", then
// "SuccessLvl1" to "SuccessLvl23".
const std::vector<std::string>& eventNames();

// A level's input area and speedometer, in screen fractions (y from the bottom).
struct Layout {
    int inputSlot;
    double cx; // the input area's centre
    double cy;
    double w; // its width
    int speedoSlot;
    double speedoX;
    double speedoY;
    double pivotY; // the needle's pivot, below the dial's drawn centre
    double needle; // the needle's angle at set-up
};
// The level's row; a level outside 0..2 has none and gets level 0's.
const Layout& layoutOf(int level);

// The pointer as the point recorder reads it: button bits (1 the left button) and screen
// fractions (y from the bottom).
struct Pointer {
    int buttons = 0;
    double x = 0.0;
    double y = 0.0;
};
// Both fractions from 0.01 to 0.99: a pointer in the outer 1 % or outside the window is not.
bool insideScreen(double x, double y);

// Input states.
constexpr int kNoInput = 0;
constexpr int kPushing = 1;
constexpr int kHovering = 2;

// What the mouse gives in one step: the input (u, v) in half widths of the area, its state, the
// command reals 0 to 3, and whether the hover point is to be taken from the body.
struct MouseForce {
    double u = 0.0;
    double v = 0.0;
    int state = kNoInput;
    bool takeHover = false;
    std::array<double, 4> commands{};
};
// Level 0 pushes with the left button down anywhere inside the screen, u = 2 (x - cx) / w held
// to -1..1. Levels 1 and 2 take u = 2 (x - cx) / w and v = 1.5 (y - cy) / w (the disk is round
// on the 4:3 screen), cut back to the rim beyond it; a push writes u, v, 0, 0 (level 1) or -u,
// -v, u, v (level 2, the four one-way thrusters), a hover inside the disk takes the hover point
// and pushes nothing, a hover beyond the rim is no input at all.
MouseForce mouseForce(int level, const Layout& area, const Pointer& pointer);

// The needle's angle (radians, 0 pointing right): the one-dimensional dial turns without limit
// from straight up, the speed dial from 195 degrees down to -15 at full scale, where it stays.
double needle1D(double vx);
double needle2D(double speed);

// The tracer's rule on each control tick: it starts itself at the first horizontal speed above
// 0.001, a press of the right stick (logical button 12) or of C empties it, and while on it adds
// a point every 0.4 s of run time; a press of the left stick (button 11) or of R turns it off,
// or on again with a point. Each press acts once; the latch is armed again when released.
struct TracerRule {
    bool on = false;
    bool started = false;
    double next = 0.0;
    bool stickRightDown = false;
    bool keyCDown = false;
    bool stickLeftDown = false;
    bool keyRDown = false;
};
struct TracerInputs {
    double vx = 0.0;
    double time = 0.0; // run time
    bool stickRight = false;
    bool keyC = false;
    bool stickLeft = false;
    bool keyR = false;
};
void stepTracer(TracerRule& rule, Tracer& tracer, const TracerInputs& in, double x, double y);
// Empties the tracer: nothing is drawn until the next point.
void clearTracer(Tracer& tracer);

// One text of the overlay at screen fractions: left-aligned, or centred on x.
struct OverlayText {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    bool centred = false;
};
// The six help lines in their order 1 to 6, with the suffixes of the controller mode (0 and 1;
// none in any other mode, and none on line 6).
std::vector<std::string> helpLines(int gamepadType);
// The overlay's texts of the level, top first: the help lines and the caption (levels 0 and 1;
// level 2 shows none).
std::vector<OverlayText> overlayTexts(int level, int gamepadType);
constexpr double kOverlayScale = 0.75;

// The world's state from one Init to the next, kept by its source file: Init sets it all again.
struct State {
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    int level = kPractice1D;
    std::unique_ptr<mission::LevelMenuState> menu; // only while entered with the submenu
    MouseForce input;
    double hoverX = 0.0;
    double hoverY = 0.0;
    double needle = 0.0;
    TracerRule tracerRule;
    std::unique_ptr<Tracer> tracer;

    bool menuActive() const { return menu && menu->active; }
};

State& state();

} // namespace sherwood
