#pragma once

// Lift, the payload mission (world 24): the pokey falls down a tall shaft, picks up a buoyant
// payload resting on two pegs, passes the speed gates and docks on a lift platform that the
// student's equation drives; the lift carries it up to a slanted rail, on which a car takes it
// to the second shaft, where (in three levels) the task repeats with a second payload and lift.
//
// The pure rules (the level mapping, the values drawn at entry, the craft built on a bare craft,
// the level texts, the trigger values and the survey minder's decision) are free functions here
// that tests call without the game object; the world's own functions (worlds/wLift.cpp) tie them
// to the game and keep their state in the game object's record (Zelvane::liftMission).

#include "equations/SimpleItf.h"
#include "game/HudText.h"
#include "worlds/missionServices.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Billboard;
class BoundaryDef;
class Explosion;
class Random;
class TinkerToy;

namespace lift {

constexpr int kWorld = 24;
constexpr const char* kGroup = "Lift";
constexpr const char* kBoundaryPath = "res/freeFall/boundaryLift.bnd";
constexpr const char* kParseFile = "lift.txt";
constexpr const char* kMilestoneFile = "lift.zvp";

// The level, stored as the world's integer score 0. The menu lists them in another order.
enum Level { Rookie = 0, Wily = 1, Smarty = 2, Crony = 3 };
constexpr int kLevels = 4;
// A stored value outside 0 to 3 reads as "Rookie".
Level levelFrom(int stored);
// The menu element of a level and back: 2 and 3 change places, 0 and 1 stay.
int menuElementOf(Level level);
Level levelOfMenuElement(int element);
const char* levelName(Level level);
// The research log's code of a level: 0, 1, 2 and 4 for "Crony".
int logCode(Level level);
// The completion event of a level and the main file's completion value.
int completionEvent(Level level);
int completionValue(Level level);

// The world's milestones, in file order.
enum Event {
    GrabFirstPayload = 0,
    GrabSecondPayload,
    CrashFirstPad,
    MissFirstPayload,
    CrashSecondPad,
    MissSecondPayload,
    UpdateParseFileUnused,
    UseSwitch,
    UseTrigger,
    UseSwitch2,
    UseTrigger2,
    UpdateParseFile,
    CompleteNovice,
    CompleteIntermediate,
    CompleteExpert,
    CrashFirstSideIntermediate,
    CrashFirstSideExpert,
    CompleteCrony,
    CrashFirstSideCrony,
    EventCount
};
const std::vector<std::string>& eventNames();

// The level menu: one category "Level:" with the four levels (selectable by the completions
// achieved), a badge on each completed level, the cursor at 0.125 of the width.
constexpr int kMarkerSlot = 51;
constexpr int kBadgeSlot = 52;
mission::LevelMenu levelMenu(const std::vector<int>& achieved);

// Masses of the craft.
constexpr int kPokey = 0;
constexpr int kPad1L = 1, kPad1R = 2, kBalloon1L = 3, kBalloon1R = 4;
constexpr int kLiftPad1 = 5;
constexpr int kCarLeft = 6, kCarRight = 7;
constexpr int kPad2L = 8, kPad2R = 9, kBalloon2L = 10, kBalloon2R = 11;
constexpr int kLiftPad2 = 12;
constexpr int kMasses = 13;
constexpr int kConstraints = 14;
// Constraints of the craft.
constexpr int kGrabLeft = 3, kGrabRight = 4, kLiftLink = 5;
constexpr int kCarSlotLeft = 7, kCarSlotRight = 8, kCarStop = 9;
// The rail's slope (rad, downhill to the right) and the car's start.
constexpr double kRailAngle = -0.3141592653;
constexpr double kCarX = 12.0;
constexpr double kCarY = 175.0;
// The shafts' centre lines and the lifts' parked height.
constexpr double kShaft1X = 15.0;
constexpr double kShaft2X = 61.53;
constexpr double kLiftStart = 55.0;
constexpr double kGravity = 2.0;
constexpr double kPokeyMass = 5.0;
constexpr double kLiftPadMass = 0.5;
// Channels of the block: the balloons' buoyancy level, their wobble phase, the car's bytes.
constexpr int kBuoyancyChannel = 100;
constexpr int kWobbleChannel = 106;
constexpr int kRailByte = 0;
constexpr int kStopByte = 1;
constexpr int kMassSensor = 254;
// The boundary's moving chains, by index.
constexpr int kPeg1L = 1, kPeg1R = 2, kPlatform1 = 3, kPeg2L = 4, kPeg2R = 5, kPlatform2 = 6;
struct ChainPlace {
    int chain;
    double x;
    double y;
};
constexpr ChainPlace kChainPlaces[] = {
    {kPeg1L, 11.2929, 120.7071}, {kPeg1R, 18.7071, 120.7071}, {kPlatform1, kShaft1X, kLiftStart},
    {kPeg2L, 57.8229, 115.6071}, {kPeg2R, 65.2371, 115.6071}, {kPlatform2, kShaft2X, kLiftStart},
};
// Whether a boundary has the six moving chains 1 to 6 the world places and moves.
bool boundaryUsable(const BoundaryDef& boundary);
// Places the moving chains at their start.
void placeChains(BoundaryDef& boundary);

// The values drawn at entry, from the generator in this order: payload 1's mass, payload 2's
// mass, then for "Smarty" the pokey's start height.
struct Draws {
    float payload1 = 3.15f;
    float payload2 = 2.95f;
    double buoyancy1 = 21.81;
    double buoyancy2 = 21.81;
    double startY = 160.0;
};
double buoyancyOf(double payloadMass);
Draws drawValues(Level level, Random& random);
// The three console lines of the draws.
void printDraws(const Draws& draws);

// Builds the craft on a fresh craft: 13 masses with their pads and balloons (the wobble phases
// drawn from the generator), one body, 14 constraints, the spring, gravity -2. The blocks'
// commands are the caller's.
void buildCraft(TinkerToy& craft, const Draws& draws, Random& random);

// The laser emitters' positions.
constexpr double kLaser0X = 6.46, kLaser0Y = 149.87;
constexpr double kLaser1X = 72.0, kLaser1Y = 159.75;
constexpr double kLaser2X = 32.9, kLaser2Y = 152.84;

// The level's billboards 1 to 7 (reset, scaled with the view for zoom 1.5).
void setUpBillboards(Billboard* boards, Level level, double startY);

// The 22 variables of the interface file, in its order, and their values.
constexpr int kVariableCount = 22;
extern const char* const kVariableList;
struct Readings {
    double mP = kPokeyMass;
    double mC = 0.0;
    double mL = kLiftPadMass;
    double Fb = 0.0;
    double yA = 0.0, vA = 0.0, yB = 0.0, vB = 0.0;
    double tA = 1.0, tB = 1.1;
};
// The readings at entry for the level: "Smarty" knows its start height as yA.
Readings entryReadings(Level level, const Draws& draws);
// The value array in the interface's order; the buoyancy and its variants read 0 for "Wily".
void fillVariables(const Readings& readings, Level level, double values[kVariableCount]);

// Sets the interface up and parses "lift.txt"; answers the parse-OK flag.
mission::Interface interfaceDescription();

// The survey minder's decision for event e (first play never, completions by survey count,
// crash and miss bands); u from floatRange, u1 and u2 from uniform, as the rules draw them.
mission::SurveyAsked minderDecision(int event, const mission::MinderFacts& facts, Random& random);
// The survey shapes: short picks its group with intRange(1, 3).
constexpr int kShortSurveyKind = 1;
constexpr int kFullSurveyKind = 2;

// The mission's state for one entry; everything is set again at every entry.
struct WorldValues {
    Level level = Rookie;
    Draws draws;
    Readings readings;
    std::array<double, kVariableCount> variables{};
    std::unique_ptr<mission::LevelMenuState> menu;
    bool menuShowing = false;
    bool secondStage = false;
    SimpleVarVals values;
    std::unique_ptr<Explosion> explosions[2];

    // The lifts and their law.
    double lift1 = kLiftStart;
    double lift2 = kLiftStart;
    double liftVelocity = 0.0;
    double liftTarget = kLiftStart;
    int liftIndex = 0;
    double gain = 5.5;
    double damping = 2.0;
    double speedLimit = 8.0;
    double wheel1a = 0.0, wheel1b = 0.0, wheel2a = 0.0, wheel2b = 0.0;
    // Drawing heights and cable positions.
    double trackJoin = 102.285;
    std::array<double, 4> trackHeights{84.0, 59.9, 35.8, 11.7};
    double trackTurn = 99.9;
    double cableTop = 97.5;
    std::array<double, 4> cableX{32.2, 36.46, 44.33, 40.07};
    double linkSpacing = 0.7;

    // Lasers, beams, aims.
    double laserAngle[3] = {0.0, 3.1415, 0.0};
    bool beam[3] = {false, false, false};
    double aimX[3] = {}, aimY[3] = {};
    double laser1Start = 0.0, laser1End = 0.0;
    int laserState = 0;
    bool laserAtOnce = false;
    double swingAngle = 0.0;

    // The mission.
    double blink = 0.0;
    double smallestError = 99.9;
    bool panelShown = true;
    int gateState = 0;
    double gateTime = 0.0;
    bool nearPad = false;
    bool armed = false;
    bool anticipation[2] = {false, false};
    bool grabCounted = false;
    bool carMarker[2] = {true, true};
    bool minderCalled = false;
    double grabTime = -100.0, dockTime = 0.0, grab2Time = -100.0, handOverTime = 0.0;
    double completeTime = 0.0;
    double easing[2] = {0.0, 0.0};
    std::string liftLabel[2];

    // The control tick's texts and the dumps.
    HudLine hud[6];
    HudLine displays[4];
    int displayLines = 0;
    HudLine script;
    HudLine triggers[SimpleItf::maxTriggerDisplays];
    int triggerLines = 0;
    bool dumpArmed = true;
    char dumpLetter = 'A';
    double sinceDump = 500.0;
    std::string dumpNote;
};

} // namespace lift
