#pragma once

// Rollo, the balloon hall (world 8): a craft of point masses carried by two balloons floats,
// rolls on sled runners and hops through a hall of three rooms under a gravity of 2 m/s^2,
// flown by the pilot module. The rules that work without the game object (the clamp, the
// balloon switch, the orientation of the level line, the panel's texts and the roof door) are
// free functions here; the world's own functions (worlds/wRollo.cpp) tie them to the game.

#include "physics/TTMass.h"
#include "toolkit/LocRecorder.h"

#include <string>
#include <vector>

class Rotator;
class ScreenWriter;
namespace Tarn {
class Graphics;
} // namespace Tarn

namespace rollo {

constexpr int kWorld = 8;
constexpr const char* kGroup = "Rollo";
constexpr const char* kBoundaryPath = "res/roll/boundaryRollo.bnd";
constexpr const char* kCraftPath = "res/roll/craftRolloWSled.ttm";
constexpr const char* kMilestoneFile = "rollo.zvp";

constexpr int kLevel = 1;
constexpr int kCraftNumber = 0;
constexpr double kDomainWidth = 354.566;
constexpr double kDomainHeight = 236.76;
constexpr double kStartX = 132.16; // mass 1 at the start, and the centre of the intro zoom
constexpr double kStartY = 51.0;
constexpr double kGravity = -2.0;
constexpr double kRunTopLimit = 204.0;
constexpr double kRunZoom = 4.0;
constexpr double kIntroZoom = 7.0;

// The roof door: chain 1 of the boundary and image slot 13 turn about the pivot.
constexpr double kDoorPivotX = 41.63;
constexpr double kDoorPivotY = 27.245;
constexpr double kDoorOpen = 1.8; // rad
constexpr double kDoorRate = 0.2; // rad/s, both ways
constexpr int kDoorChain = 1;
constexpr int kDoorRotator = 0;
constexpr double kWheelRatio = 8.66; // the wheels turn this much faster than the door

// Pilot-block channels.
constexpr int kThrustFirst = 0;
constexpr int kThrustLast = 4;
constexpr int kBalloonCommand = 100;
constexpr int kBubbleCommand = 101;
constexpr int kBalloonSwitch = 10; // command byte
constexpr int kThetaSensor = 119;
constexpr int kCGSensor = 122;
constexpr int kMassSensor = 254;
constexpr int kTimeSensor = 255;

// The milestones, in file order; the run counts none of them.
const std::vector<std::string>& eventNames();

// Command reals 0 to 4 clamped to [0, 1] in place.
void clampThrust(double* commands);
// The balloon switch: when the byte differs from the one seen last, keeps it and sets the
// balloons' command to 1 (set) or 0 (clear); a byte held unchanged leaves the command alone.
// Answers whether the command was written.
bool applyBalloonSwitch(unsigned char byte, unsigned char& was, double& command);

// The level line from mass 3 (left) to mass 2 (right): its angle, turn rate and angular
// acceleration.
struct Orientation {
    double theta = 0.0;
    double omega = 0.0;
    double alpha = 0.0;
};
Orientation orientation(const MassMotion& right, const MassMotion& left);

// The panel's texts: the centre of mass's and the pokey's velocity and acceleration lines, the
// orientation's three and the gravity line.
struct PanelTexts {
    std::string cg[4];
    std::string pokey[4];
    std::string theta;
    std::string omega;
    std::string alpha;
    std::string gravity;
};
PanelTexts panelTexts(const MassMotion& cg, const MassMotion& pokey, const Orientation& o,
                      bool gravityOff);

// The "ZelCraft Data" panel of the texts at the right of the screen, with "PAUSE" above it while
// paused (the hall and the practice course share it).
void drawPanel(ScreenWriter& writer, Tarn::Graphics& graphics, const PanelTexts& texts,
               bool paused);

// The door sequence, once per running frame: 1 (requested) starts the rotator opening unless it
// is open and becomes 4; 4 becomes 2 once the rotator reports open. Answers the new state.
int stepDoor(int doorState, Rotator& rotator);

// The world's state from one Init to the next, kept by its source file.
struct WorldValues {
    int doorState = 1;
    unsigned char balloonSwitchWas = 0;
    PanelTexts texts;
    LocRecorder recorder;
};
WorldValues& worldValues();

} // namespace rollo
