#pragma once

// The swing practice course (world 14): the swing triangle read from a craft file falls onto a
// zip line at y 15 in a room 80 m wide and 60 m high, hooks on by itself, and the student's
// equations ("swing.txt") close a second gripper and throw a pellet that flies ballistically.
// There is no goal: the course shows the craft's rotation rate, centre of mass, energy and the
// student's displays, and plots four traces. The rules that work without the game object are
// free functions here; the world's own functions (worlds/wSwingPractice.cpp) tie them to the game.

#include "game/HudText.h"
#include "physics/TTMass.h"

#include <string>
#include <vector>

namespace swingPractice {

constexpr int kWorld = 14;
constexpr const char* kGroup = "Swingline";
constexpr const char* kBoundaryPath = "res/brachiate/boundaryBrachPract.bnd";
constexpr const char* kCraftPath = "res/brachiate/craftSwingV.ttm";
constexpr const char* kParseFile = "swing.txt";
// Where corner S starts: low enough that the triangle hangs below the strip chart, which covers
// the top fifth of the room from the left wall to x 60.
constexpr double kStartX = 30.0;
constexpr double kStartY = 40.0;
constexpr double kDomainWidth = 80.0;
constexpr double kDomainHeight = 60.0;
constexpr double kGravity = 4.0;   // m/s^2, the craft's and the pellet's
constexpr double kLineY = 15.0;    // the zip line
constexpr double kLineX = 40.0;    // where its picture is centred
constexpr int kZipLineByte = 0;    // command byte of the slot on the zip line (auto-grab)
constexpr int kSecondGripByte = 1; // command byte of the second gripper
constexpr int kGripperInput = 0;   // discrete inputs of the parse file
constexpr int kReleaseInput = 1;
constexpr int kReleaseHold = 0;  // the release input's values: the pellet stays
constexpr int kReleaseThrow = 1; // and is thrown
constexpr int kInputs = 4;
constexpr int kDiscreteInputs = 2;
constexpr int kMaxDisplays = 4;

// ---- The equations' values ----

// The 26 constants of every section: the gravity, the triangle's sides and the five mass
// settings, which no world assigns (so every mass constant is 0).
struct Constants {
    std::vector<std::string> names;
    std::vector<double> values;
};
Constants constants();

// The 30 variables of every section, in the order their values are passed.
constexpr int kVariableCount = 30;
extern const char* const kVariableList;
// P, S and M are masses 0, 1 and 2 of the craft; the course has no belts, so vB1 to vB3 are 0;
// the lower-case names repeat the upper-case ones.
void gatherValues(const MassMotion& p, const MassMotion& s, const MassMotion& m,
                  double values[kVariableCount]);

// ---- The second gripper and the pellet ----

// The second gripper follows the gripper input, switching its command byte only when the grip
// state changes: a non-zero input closes an open gripper, 0 opens a closed one. Answers whether
// it switched.
bool followGripper(int input, int& gripState, unsigned char* commandFlags);

struct Pellet {
    bool released = false; // once per run
    bool flying = false;   // until it falls below y 0
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
};

// Releases the pellet at the point with the velocity unless it was released already in this
// run. Answers whether it was released now.
bool releasePellet(Pellet& pellet, double x, double y, double vx, double vy);

// One step of dt seconds of a flying pellet under gravity g (exact for a constant g); below y 0
// it no longer flies and keeps its released mark.
void flyPellet(Pellet& pellet, double dt, double g);

// The rotation rate of the line from p to m (rad/s); 0 when the two coincide.
double lineRate(const MassMotion& p, const MassMotion& m);

// ---- The panel ----

// The panel's measured texts, made on the control ticks.
struct PanelTexts {
    HudLine potential, kinetic, total, loss;
    HudLine cgX, cgY, cgVx, cgVy;
    HudLine omega, snareVx;
};

struct PanelText {
    std::string text;
    const char* font;
    double x, y, scale;
    bool right = false; // right-aligned at x
};
// The panel at its screen fractions: "PAUSE" while paused, the craft's data and the energy budget
// (values right-aligned at 0.97), "Data from Pilot" and, while parsed, the display lines.
std::vector<PanelText> panelTexts(const PanelTexts& texts, bool paused, bool parsed,
                                  const std::vector<std::string>& displays);

// ---- The course's state ----

// The course's values from one Init to the next, kept by its source file.
struct WorldValues {
    bool autoGrabbed = false;
    int gripState = 0; // 0 open, 1 closed
    Pellet pellet;
    double pelletGravity = kGravity;
    double omega = 0.0;
    PanelTexts texts;
};
WorldValues& worldValues();

} // namespace swingPractice
