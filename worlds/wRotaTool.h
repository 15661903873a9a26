#pragma once

// RotaTool, the rotating-frame tool (world 25): a ring turns about (10, 7.5) and one or two
// sliders run along its diameter. The pilot sets the ring's angular acceleration with the
// auxiliary stick and the selected slider's radial acceleration with the right stick; the tool
// integrates the motion and shows each slider's velocity (radial and tangential) and
// acceleration (radial, with the centripetal term, and transverse, with the term twice the
// radial speed times the ring's rate). The rules here work without the game object; the world's
// own functions (worlds/wRotaTool.cpp) tie them to the game.
//
// A slider's position is signed along the ring's diameter: it stands at
// centre + pos (cos theta, sin theta), so its own radial unit vector is sgn(pos) e(theta).

#include "toolkit/LocRecorder.h"

#include <array>

namespace rotatool {

constexpr double kCentreX = 10.0;
constexpr double kCentreY = 7.5;
constexpr double kTwoPi = 6.283185308;
constexpr double kMaxOmega = 0.5;     // rad/s
constexpr double kMaxPosition = 6.95; // m from the centre
constexpr double kMaxSpeed = 2.5;     // m/s along the diameter
constexpr double kAlphaPerStick = -0.12;
constexpr double kAccelerationPerStick = 0.8;
constexpr double kGearOffset = 0.4; // m beside a slider, along e_theta

// Logical buttons of the game pad.
constexpr int kSelectOne = 1;      // X
constexpr int kSelectTwo = 2;      // A: selects and shows slider 2
constexpr int kHideTwoB = 3;       // B
constexpr int kHideTwoY = 4;       // Y
constexpr int kStop = 6;           // right shoulder: stops both sliders until let go
constexpr int kAccelArrows = 7;    // left trigger: acceleration arrows while held
constexpr int kToggleVelocity = 8; // right trigger: velocity arrows on or off

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Slider {
    double pos = 0.0; // m, signed along the diameter
    double vel = 0.0;
    double acc = 0.0;
    double gearAngle = 0.0;
    // Derived at every step.
    double radialVelocity = 0.0;
    double tangentialVelocity = 0.0;
    double radialAcceleration = 0.0;
    double transverseAcceleration = 0.0;
    Point at;        // where it stands
    Point gearAhead; // at + 0.4 e_theta
    Point gearBehind;
};

struct ToolState {
    double theta = 0.0; // the ring's angle
    double omega = 0.0;
    double alpha = 0.0;
    Slider one;
    Slider two;
    int selected = 1;
    bool twoShown = false;
    bool velocityArrows = true;
    bool accelerationArrows = false;
    double gearAngle = 0.0; // the four corner wheels
    bool stopLatch = false;
    bool toggleLatch = false; // button 8
    bool oneLatch = false;    // button 1
    bool twoLatch = false;    // button 2
};

// The start of every Init: slider 1 at 4 m and selected, slider 2 at -3 m and hidden, velocity
// arrows shown, everything else 0 or clear, with the positions derived.
ToolState startState();

// What the tool reads of game pad 0: the auxiliary stick's x, the right stick's y (both after
// the dead zone) and logical buttons 1 to 8 (index 0 unused).
struct PadReading {
    double auxX = 0.0;
    double rightY = 0.0;
    std::array<bool, 9> buttons{};
};

// One call of the controls: the ring's angular acceleration and the selected slider's
// acceleration (outward for a stick pushed up, on either side of the centre), the stop latch,
// the arrows and the selection.
void control(ToolState& state, const PadReading& pad);

// An angle brought back within -2 pi..2 pi by one turn.
double wrapTurn(double angle);

// One step of dt: the integration (each position with the rate before its own update), the
// wrap, the limits (omega 0.5 rad/s, clearing alpha; positions 6.95 m, stopping the slider;
// speeds 2.5 m/s, clearing the acceleration), the derived values, the gears and the positions.
void integrate(ToolState& state, double dt);

// The derived values and positions of a slider at the ring's state.
void derive(Slider& slider, double theta, double omega, double alpha);

// The angle the unit-vector triad is drawn at: theta, a half turn more while slider 1 is on the
// negative side of the centre.
double triadAngle(const ToolState& state);

// One arrow of the display, as ImageManager::drawArrowScaled takes it.
struct Arrow {
    Point from;
    double length = 0.0; // >= 0
    double angle = 0.0;
    int red = 0;
    int green = 0;
    int blue = 0;
};
// The arrows now shown, slider 1's first: velocity (cyan: radial, tangential) while the velocity
// arrows are shown, acceleration (magenta: radial, transverse) while the acceleration arrows
// are; slider 2's only while it shows. A radial component points along theta, the others along
// theta + pi/2, each a half turn more when the slider is on the negative side and again when the
// component is negative.
int arrows(const ToolState& state, std::array<Arrow, 8>& out);

// The world's state from one Init to the next: the game has one tool at a time.
struct WorldValues {
    ToolState tool;
    LocRecorder recorder;
};
WorldValues& worldValues();

} // namespace rotatool
