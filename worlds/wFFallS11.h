#pragma once

// The landing mission (world 13, "freeFallS11"): a craft lands on a bridge halfway down a tall
// shaft under low gravity, waits for a spark to blow the bridge open, falls through while a roof
// closes over the landing pad and lands on the pad as softly as it can.
//
// The game object keeps one LandingMission record for the world's entry; the pure rules (the
// masses drawn at entry, the best-force lines, the survey minder's decision, the craft's
// construction) are free functions here that tests call without the game object.

#include "equations/SimpleItf.h"
#include "game/HudText.h"
#include "game/Submenu.h"
#include "toolkit/Explosion.h"
#include "toolkit/Sparkler.h"

#include <memory>
#include <string>
#include <vector>

class Billboard;
class BoundaryDef;
class Random;
class TinkerToy;
struct PilotItf;

namespace landing {

constexpr int kWorld = 13;
constexpr const char* kGroup = "FreeFall";
constexpr const char* kBoundaryPath = "res/freeFall/boundaryFFs11.bnd";
constexpr const char* kParseFile = "freeFall.txt";
constexpr const char* kMilestoneFile = "freeFall.zvp";

// Where the craft starts, stored as the world's integer score 0.
enum StartLocation { Top = 0, Bridge = 1 };

// The world's milestones, in file order.
enum Event {
    GetSpark = 0,
    LandOnBridge,
    LandOnPad,
    LandOnPadNoTrigger,
    BreakLegsCrashLater,
    CrashOnBridgeNoSpark,
    CrashOnBridge,
    CrashOnTopOfRoof,
    RoofCrashesIntoSideOfCraft,
    CrashIntoUndersideOfRoof,
    CrashOnPad,
    BreakLegsOnPad,
    UpdateParseFile,
    UseFFWD,
    UseSwitch,
    UseTrigger,
    SkipBridge,
    CrashBottomWTrigger,
    EventCount
};
const std::vector<std::string>& eventNames();

// Gravity (m/s^2, downward), the thrusters' summed maximum (N) and the six masses other than the
// body (kg).
constexpr double kGravity = 2.0;
constexpr double kMaxThrust = 120.0;
constexpr double kOtherMasses = 12.2;
// The best landing force stored while there is none yet (per cent).
constexpr double kNoBest = 99999.9;
// Mass 1's place at the two starts.
constexpr double kTopY = 393.0;
constexpr double kBridgeY = 248.0;
// The roof's pivot; chain 2 of the boundary turns about it.
constexpr double kRoofPivotX = 0.0;
constexpr double kRoofPivotY = 27.245;
// The pad level: the left foot's height when the craft stands on the pad.
constexpr double kPadLevel = 13.7;

// The body's mass for a uniform draw u in [0, 1): 5 + 9u in single precision.
float bodyMass(float u);
// The craft's total mass for a body mass.
double totalMass(float body);
// A stored starting location; anything but Bridge starts at the top.
StartLocation startLocationFrom(int stored);

// The best-force lines for a stored best (per cent). With no best yet (magnitude below 0.001, or
// above 90000) reset is set and the lines show dashes.
struct BestLines {
    bool reset = false;
    std::string bestLine;  // "Best: 45.3%" or "Best: ----------"
    std::string priorBest; // "45.3%" or "----------"
};
BestLines bestLines(double stored);

// The starting-location menu: one category "Starting Location:" with "Top" and "Bridge", both
// selectable, the stored one selected, badges (image slot 17) on both when asked, sliding, its
// cursor the image of slot 16 at x 0.05. The caller hands it the game's tools (initTools).
void setUpMenu(Submenu& menu, StartLocation selected, bool badges);
constexpr int kMarkerSlot = 16;
constexpr int kBadgeSlot = 17;

// Whether a boundary has what the world indexes: chain 1 (the bridge), a moving chain 2 (the
// roof) and patch 0 (the spark patch).
bool boundaryUsable(const BoundaryDef& boundary);

// Builds the landing craft on a fresh craft: six masses, three thrusters on channels 0 to 2,
// the two feet as spring pads, one body, the centre-of-mass marker, nine rods with their gyros
// and force limits; mass 1 at the start's place, gravity -2.
void buildCraft(TinkerToy& craft, double bodyMass, StartLocation start);

// Sets the interface up for the world (its seven constants and five variables for every kind of
// expression, at most four displays, the pilot record) and parses "freeFall.txt", the student's
// own first; answers whether it loaded.
bool loadInterface(SimpleItf& itf, double totalMass, PilotItf* pilot);

// What the survey minder decides after an event.
enum class Survey { None, Short, Full };
// What the minder reads of the milestones: the play count, the seconds since the world's last
// survey, and per event the achievement and completed-survey counts.
struct MinderFacts {
    int plays = 0;
    int secondsSinceSurvey = 0;
    std::vector<int> achieved;
    std::vector<int> surveys;
};
// The minder's rule for event e, drawing from the generator; prints its console lines.
Survey minderDecision(int event, const MinderFacts& facts, Random& random);

// The mixer: one thrust command F in [0, 1] and the tilt term t (2 dv + 5 dy of the feet) make
// the three thruster channels: the main thruster F, the sides F + t and F - t, held inside
// [0, 1] by moving both sides together. Once the craft is damaged every channel is F.
struct Mix {
    double main = 0.0;
    double right = 0.0;
    double left = 0.0;
};
Mix mixThrust(double F, double tilt, bool damaged);

// What a crash is counted as: the event awarded in the fade-out and the research log's
// coordinate code; event -1 (and code 0) for a crash that counts nothing.
struct CrashFacts {
    int stage = 0;
    double h = 0.0;           // the left foot's height above the pad level
    double roofAngle = 0.0;   // rotator 10
    bool damaged = false;     // the damage latch
    double sinceDamage = 0.0; // seconds since the latch was set
    bool triggerUsed = false; // "UseTrigger" counted during this attempt
};
struct Crash {
    int event = -1;
    int code = 0;
};
Crash classifyCrash(const CrashFacts& facts);

// The roof's timing for a craft of total mass m: T seconds after the bridge opens the roof
// angle is 1.24, and it closes at -0.255 rad/s from startAngle.
struct RoofTiming {
    double T = 0.0;
    double rate = -0.255;
    double startAngle = 1.24;
};
RoofTiming roofTiming(double m);

// The rating of a peak landing force (per cent of the craft's weight).
const char* rating(double peak);

// The current landing force: the feet's summed normal force as per cent of the craft's weight.
double landingForce(double n4, double n5, double totalMass);

// The rock message on billboard 0 beside the bridge: five lines in three stages.
void showRock(Billboard& board);
// What the taunt on settling on the bridge reads of the milestones: how often the craft has
// landed on the pad with a trigger, without one, and on the bridge.
struct TauntFacts {
    int padLandings = 0;
    int luckyLandings = 0;
    int bridgeLandings = 0;
};
// The taunt onto billboard 0 (cleared by the caller): k drawn from {0, 1} first, then, for the
// welcome, its word drawn by r.
void taunt(Billboard& board, const TauntFacts& facts, Random& random);

} // namespace landing

// The world's state for one entry. Everything is drawn or set again at every entry.
struct LandingMission {
    float bodyMass = 5.0f;
    double totalMass = 17.2;
    double maxThrust = landing::kMaxThrust;
    landing::StartLocation start = landing::Top;
    bool secondStage = false; // the second-stage set-up ran
    std::unique_ptr<Submenu> menu;
    bool menuShowing = false;
    std::unique_ptr<SimpleVarVals> values;
    std::unique_ptr<Sparkler> sparkler;
    std::unique_ptr<Explosion> explosion;

    // The best landing force of earlier runs and this run's peak (per cent).
    std::string bestLine;
    std::string priorBest;
    double peakForce = 0.0;
    std::string peakLine;
    bool measureForce = false;

    // The run: the feet's height over the pad level, the body's x and height, the equation
    // variables "y,vy,Y,Vy,vY".
    double h = 0.0;
    double craftX = 0.0;
    double craftHeight = 0.0;
    double vars[5] = {};
    double landForce = 0.0;
    bool measuredThisAttempt = false; // the force measurement ran in this run
    double stageStart = 0.0;          // run time the current stage began
    double cheerTime = 0.0;
    double bridgeOpenTime = 0.0;
    double roofCloseTime = 0.0;
    double damageTime = 0.0;
    double sparkBaseY = 0.0;
    // The heads-up lines the control tick fills.
    HudLine hudX, hudY, hudVx, hudVy, hudAx, hudAy, hudMass, hudScript, hudLandForce;
    HudLine hudDisplays[4];
    int displayLines = 0;
    HudLine hudTriggers[SimpleItf::maxTriggerDisplays];
    int triggerLines = 0;
    // The mission-complete screen.
    std::string peakText;
    double priorBestValue = 0.0;
    bool newBest = false;
    bool passCodeWritten = false;

    // The mission's own state, cleared at the second stage.
    double roofRate = 0.0;
    double roofStartAngle = 0.0;
    bool done = false;
    int pendingEvent = -1; // -1: none
    bool praised = false;
    int armedTriggers = 0;
};
