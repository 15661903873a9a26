#pragma once

// Gymnast, world 27: a figure of seven masses hangs by its hand from a pin, swings on its three
// pairs of one-way thrusters, lets go and flies, flown by the pilot module alone. Three levels:
// Practice (two platforms, gravity switchable), Hole in ONE (a 16 m hole to fall through intact)
// and Stick the Landing (a narrow platform, flips counted). This header holds the rules that
// work without the game object; the world's own functions (worlds/wGymnast.cpp) tie them to it.

#include "toolkit/LocRecorder.h"
#include "worlds/missionServices.h"

#include <memory>
#include <string>
#include <vector>

class Random;
class TinkerToy;

namespace gymnast {

constexpr int kWorld = 27;
constexpr const char* kGroup = "Gymnast";
constexpr const char* kMilestoneFile = "gymnast.zvp";
constexpr const char* kBoundaryPath = "res/gymnast/boundaryGymnast.bnd";
constexpr const char* kBoundaryLevel1Path = "res/gymnast/boundaryGymnastLvl1.bnd";

enum Level { Practice = 0, HoleInOne = 1, StickTheLanding = 2 };

constexpr double kGravity = 6.0; // m/s^2, downward
constexpr double kUnset = -9999.95;
constexpr double kThrust = 35.0; // N, each thruster
constexpr int kMasses = 11;
constexpr int kFigureMasses = 7; // masses 0 to 6, body 0
constexpr int kHand = 6;
constexpr double kFigureMass = 791.0 / 75.0; // kg

// Pilot-interface channels.
constexpr int kGripByte = 0;    // command byte: the hand holds the pin while set
constexpr int kGravityByte = 1; // command byte: gravity on (Practice)
constexpr int kAutoReleaseByte = 10;
constexpr int kPlatformByte = 93; // command byte: the platforms' slots
constexpr int kReleaseAngle = 10; // command real
constexpr int kFirstThrust = 3;   // command reals 3, 4, 5 drive masses 3, 4, 5
constexpr int kFirstDisplay = 20; // command reals 20 to 23
constexpr int kDisplays = 4;

// A point of the world, in metres.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// The Practice pin.
Point practicePin();
// A random pin: x = 10 + 15u and y = 45 + 15u' (two uniform draws, each in single precision);
// prints "Pin location: " with x, two blanks and y.
Point randomPin(Random& random);
// The level's pin: Practice's, else a random one.
Point pinFor(int level, Random& random);
// The target the panel's error and the pilot module's sensors refer to.
Point targetFor(int level);

// The platforms' placement: w the width of platform 1, h its height and c the height of
// platform 2 (those of the deactivated platforms of a level lie far below the floor).
struct Platforms {
    double w = 0.0;
    double h = 0.0;
    double c = 0.0;
};
Platforms platformsFor(int level);
// The four platform ends, masses 7 to 10, for the placement.
struct PlatformEnds {
    Point ends[4];
};
PlatformEnds platformEnds(const Platforms& p);

// Builds the figure hanging by its hand from the pin and the level's platforms: eleven masses,
// three bodies, 21 constraints with 11 gyros, two PortaPads, the gyro pointers; deactivates the
// level's unused platform masses and sets gravity.
void buildCraft(TinkerToy& craft, int level, const Point& pin);

// The angle of the line from mass 1 to mass 2 and its rate.
struct Attitude {
    double theta = 0.0;
    double omega = 0.0;
};
// theta = atan2(y2 - y1, x2 - x1); omega = ((vy2 - vy1)(x2 - x1) - (vx2 - vx1)(y2 - y1)) / d^2,
// 0 when the two points coincide.
Attitude attitudeOf(double x1, double y1, double vx1, double vy1, double x2, double y2, double vx2,
                    double vy2);

// The automatic release: the release angle crossed between the previous angle and this one,
// both within 0.1 rad of it.
bool releaseAngleCrossed(double theta, double previous, double releaseAngle);

// The flips of Stick the Landing: past 3 rad arms the count, the first angle after it below
// 0.08 rad counts one and disarms. Answers whether a flip was counted.
struct FlipCounter {
    int flips = 0;
    bool armed = false;
    bool update(double theta);
};

// Hole in ONE: the figure falls through the hole. The first time its centre of mass is below
// -10 m it is anticipated when intact, else failed for good; anticipated, below -80 m and still
// intact it is cheered once.
struct HoleFall {
    bool anticipated = false;
    bool failed = false;
    bool cheered = false;
    enum class Sound { None, Anticipation, Cheer };
    Sound update(double y, bool intact);
};

// The heads-up panel at the right of the screen, left-aligned texts in screen fractions (y from
// the bottom): the gravity line, the craft's position, velocity and rotation, then from y 0.534
// (0.499 below the flips line of Stick the Landing) the error lines, 0.035 lower each, the
// clicked point's only once a point was clicked, and the pilot's display lines that are set.
// `lines` are the game's heads-up lines (0 to 9 and 20 to 23 are read).
struct PanelText {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    double scale = 1.0;
};
std::vector<PanelText> panelTexts(int level, bool clicked, const bool displays[kDisplays],
                                  const std::string* lines);

// The world's state from one Init to the next, kept by its source file: the game has one gymnast
// world at a time, and Init sets it all again.
struct WorldValues {
    int level = Practice;
    std::unique_ptr<mission::LevelMenuState> menu;
    Point pin;
    Point target;
    bool released = false;
    double previousAngle = 0.0;
    FlipCounter flips;
    HoleFall hole;
    bool gravityOn = true;
    bool clicked = false;
    bool displays[kDisplays] = {false, false, false, false};
    Attitude attitude;
    LocRecorder recorder;
};

WorldValues& worldValues();

// The level submenu: one category "Level:" with the three levels.
mission::LevelMenu levelMenu();

} // namespace gymnast
