#pragma once

// Spiro, the turning wheel (world 15): a spoked wheel seen from above turns about its centre at
// 0.3 rad/s; the pilot flies a craft of nine masses (a hub mass, four thruster masses, four
// balloons) with the student's equations into the hub, pops the two orbs that ride the spoke,
// goes round the ring past a blinking flare, pops them again, blows the barriers and escapes
// down the exit corridor. Two assists ("Ring" and "Ray") fly the small side thrusters, and a
// "slosh" measure of how jerkily the thrust changes pops balloons when it grows too large.
//
// The rules that need no game object (the craft tables, the interface, the survey minder's
// decision, the polar state, the assists, the needles, the slosh filter, the thrust sensor, the
// balloon pops and the stage machine) are free functions here; the world's own functions of the
// game object (worlds/wSpiro.cpp set-up, worlds/wSpiroRules.cpp run, worlds/wSpiroDraw.cpp
// picture) tie them to the game and keep their state in the record of worldValues().

#include "equations/SimpleItf.h"
#include "worlds/missionServices.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Explosion;
class Random;
class TinkerToy;
class BoundaryDef;

namespace Tarn {
class Image;
} // namespace Tarn

namespace spiro {

constexpr int kWorld = 15;
constexpr const char* kGroup = "Spiro";
constexpr const char* kBoundaryPath = "res/spiro/boundarySpiro.bnd";
constexpr const char* kBoundaryFailure = "wSpiroInit: Unable to load boundary init file.";
constexpr const char* kParseFile = "spiro.txt";
constexpr const char* kMilestoneFile = "spiro.zvp";
constexpr const char* kPassCodeFile = "passcodes/passSpiro.txt";

// The wheel and the mission, in metres, seconds and radians.
constexpr double kWorldWidth = 158.0;
constexpr double kWheelImageSize = 150.0;
constexpr double kCentreX = 79.0;
constexpr double kCentreY = 79.0;
constexpr double kOmega = 0.3;         // the wheel's rate: rotator 0, "Omega", the Ray target
constexpr double kOrbRadius = 30.0;    // the orbs ride the spoke this far from the centre
constexpr double kOrbHit2 = 24.0;      // squared distance within which the hub mass pops an orb
constexpr double kRingRadius = 66.2;   // the Ring assist's target radius
constexpr double kHubRadius = 56.3;    // inside it the craft is in the hub area
constexpr double kNearCentre2 = 400.0; // squared distance of the first pop's entry
constexpr double kSecondPopRadius = 38.0;
constexpr double kBarrierY = 70.0; // the barriers blow once the hub mass is below this
constexpr double kKillX = 129.1;   // the exit kill zone while barrier 2 stands
constexpr double kKillY = 16.5;
constexpr double kFinishX = 166.0;
constexpr double kResetWait = 1.5;
constexpr double kResultsWait = 3.0;
constexpr double kStartX = 79.0; // the hub mass's start, 66 m above the centre
constexpr double kStartY = 145.0;
constexpr double kIntroZoom = 4.0;
constexpr double kRunZoom = 1.1;
constexpr double kGravity = 2.0;
constexpr double kCraftMass = 20.0;
constexpr double kMaxThrust = 140.0;
constexpr double kAssistGainP = 0.5; // both assists: proportional and rate gains
constexpr double kAssistGainD = 0.9;
constexpr double kSloshRate = 1.0;     // per second
constexpr double kSloshScale = 5000.0; // slosh percent = scale x slosh integral
constexpr double kSaturation = 0.99;

// Pilot-block channels.
constexpr int kMainFirst = 0; // command reals 0 to 3: the main thrusters of masses 1 to 4
constexpr int kSideFirst = 4; // command reals 4 to 7: the side thrusters' assists
constexpr int kBalloonFirst = 100;
constexpr int kWobbleChannel = 106;
constexpr int kMassSensor = 254;
constexpr int kTimeSensor = 255;
constexpr int kRingButton = 8; // logical buttons of controller 0
constexpr int kRayButton = 7;
// Play-clock rotators.
constexpr int kWheelRotator = 0;
constexpr int kBlinkRotator = 1;
constexpr int kWobbleRotator = 56;
// The boundary's moving chains, the two halves of the hub wall.
constexpr int kHubWallFirst = 1;
constexpr int kHubWallLast = 2;
constexpr int kExplosions = 10;
constexpr int kMaxDisplays = 8;
constexpr int kFeedbackShowsTime = 6; // the profile's feedback code whose users see the time line

enum Level { Challenge = 0, Practice = 1 };
// The level from the parse file's first discrete setting: 0 is Challenge, any other Practice.
Level levelFrom(int setting);

// The milestones, in file order (events 1 and 3 share their stored name).
enum Event {
    PoppedFirstOrb = 0,
    PoppedSecondOrb,
    ResetOrbs,
    PoppedLastOrb,
    Crash,
    PoppedBalloon,
    CompleteCourse,
    MissionComplete,
    PilotUpdate,
    EventCount
};
const std::vector<std::string>& eventNames();
// The 19 survey questions in their order.
const std::vector<std::string>& surveyQuestions();

// ---- The craft ----

// Builds the craft on a fresh craft: 9 masses with their thrusters and balloons (one wobble
// phase drawn from the generator per balloon, in mass order), one body with mass 0 on the
// start, 15 rods with 8 gyros, gravity -2, the spring between masses 1 and 4.
void buildCraft(TinkerToy& craft, Random& random);

// ---- The interface ----

// The variables, in the order of the values the equation step hands over.
constexpr int kVariableCount = 12;
extern const char* const kVariableList;
mission::Interface interfaceDescription();
// The values: the hub mass's position relative to the centre and its velocity, then the
// aliases X, Y, vX, Vx, VX, vY, Vy, VY.
void fillVariables(double x, double y, double vx, double vy, double values[kVariableCount]);
// The older kind's start entry: "NewWorld,Spiro", the level, the parse tag and the counts.
std::string newWorldEntry(Level level, int parseTag, int functions, int displays, int triggers,
                          int switches);

// ---- The survey minder ----

struct SurveyPlan {
    mission::SurveyAsked kind = mission::SurveyAsked::None;
    std::vector<int> questions;
};
// The minder's decision for event e once the play counter is known to be 3 or more: any event
// starts a short survey while no survey of this world was completed; otherwise the event's row.
// The question draws and the pages' extra draw are made here, so the generator's sequence is the
// rules'.
SurveyPlan minderPlan(int event, const mission::MinderFacts& facts, Random& random);

// ---- The polar state, the needles and the assists ----

struct Polar {
    double dx = 0.0; // relative to the centre
    double dy = 0.0;
    double r = 0.0;
    double theta = 0.0;
    double rDot = 0.0;
    double thDot = 0.0;
    double along = 0.0;   // D: along the spoke
    double lateral = 0.0; // H: off the spoke, negated on the spoke's far half
    int side = 0;         // 0 in the hub area, else +1 on the spoke's half (D > 0), -1 otherwise
};
// The hub mass's polar state at wheel angle w. At the centre (r below 1e-6) the rates read 0 and
// theta keeps the value given.
Polar polarOf(double x, double y, double vx, double vy, double w, double lastTheta);

struct Needles {
    double vertical = 0.1; // screen y of the radial needle
    double lateral = 0.07; // screen x of the lateral needle
};
Needles needlesOf(double ringError, double lateral);

// The side thrusters' commands 4 to 7 from the assists (each 0 when off).
struct SideCommands {
    double c4 = 0.0, c5 = 0.0, c6 = 0.0, c7 = 0.0;
};
SideCommands assistCommands(const Polar& p, bool ringOn, bool rayOn);

// ---- The slosh and the thrust sensor ----

struct Slosh {
    double filter = 0.0;
    double integral = 0.0;
    double level = 0.0; // T
    double previousLevel = 0.0;
    double lastTime = -1.0; // of the previous evaluation; below 0 before the first
    double percent() const { return kSloshScale * integral; }
};
// One evaluation's demands c0 to c3 (already raised to 0 or more) at play time t.
void feedSlosh(Slosh& slosh, const double c[4], double t);

struct ThrustSensor {
    double netX = 0.0;
    double netY = 0.0;
    double radial = 0.0;
    double tangential = 0.0;
    bool saturated = false;
};
ThrustSensor thrustSensorOf(const double c[4], double theta);

// The balloon pops in Challenge: at a slosh percent above 100, 104, 108 and 112, balloons 7, 8,
// 6 and 5 (command reals 102, 103, 101 and 100) lose their buoyancy, each once. Answers a bit per
// new pop (bit k: command real 100 + k); popped is indexed the same way.
int popBalloons(double percent, bool challenge, std::array<bool, 4>& popped, double* commands);
constexpr int kFirstPopBit = 2; // balloon 7: the pop that is logged and counted

// ---- The mission ----

struct Mission {
    int stage = 0;
    bool orbA = true;
    bool orbB = true;
    bool pending = false;
    bool resetPending = false;
    double stamp = 0.0;
    bool barrier1 = true;
    bool barrier2 = true;
    bool finished = false;
    bool challengeFinished = false;
    double finishTime = 0.0;
    std::string note;
};

// What a step of the rules asks of the world, in order.
struct Action {
    enum Kind { Log, Count, Minder, Sound, OrbBurst, BarrierBurst, Results };
    Kind kind;
    int value = 0; // event, or explosion index
    std::string text;
    bool cyan = false; // the burst's dots
    double x = 0.0;
    double y = 0.0;
};
struct StepFacts {
    double x = 0.0; // hub mass
    double y = 0.0;
    double w = 0.0; // wheel angle
    int side = 0;
    int previousSide = 0;
    double t = 0.0;
    Level level = Challenge;
    double sloshPercent = 0.0;
};
// The stage rules, one stage a step, then the finish rule; what the world must do is appended.
void runStages(Mission& m, const StepFacts& f, std::vector<Action>& actions);
// The exit kill zone: barrier 2 standing and the hub mass below 16.5 and beyond 129.1.
bool inKillZone(const Mission& m, double x, double y);
// The results' texts: "Event,CourseComplete,sloshPct,..." or "Event,Success,sloshPct,...", and
// the pass code's text.
std::string resultsEntry(Level level, double sloshPercent);
std::string passCodeText(double sloshPercent);

// The overlay's and the panel's choices.
bool sloshLineShown(double sloshPercent, double blinkAngle);
std::string practiceVerdict(double sloshPercent);

// The panel's strings, made on the control tick.
struct PanelTexts {
    std::string rDot;
    std::string thDot;
    std::string slosh;
    std::string ring = "OFF";
    std::string ray = "OFF";
    std::string time;
    std::vector<std::string> displays;
};

// The world's state from one Init to the next.
struct WorldValues {
    Level level = Challenge;
    Mission mission;
    Slosh slosh;
    ThrustSensor sensor;
    bool saturated = false;
    bool previousSaturated = false;
    bool ringOn = false;
    bool rayOn = false;
    bool ringReleased = true;
    bool rayReleased = true;
    std::array<bool, 4> popped{};
    Polar polar;
    double theta = 0.0;
    int side = 0;
    int previousSide = 0;
    Needles needles;
    std::array<double, kVariableCount> variables{};
    SimpleVarVals values;
    std::vector<double> displayValues;
    PanelTexts texts;
    bool newParseVersion = false;
    bool passCodeWritten = false;
    std::array<std::unique_ptr<Explosion>, kExplosions> explosions;
    Tarn::Image* dotCyan = nullptr;
    Tarn::Image* dotMagenta = nullptr;
};
WorldValues& worldValues();

} // namespace spiro
