#pragma once

// The drop mission (world 23, "Drop"): a craft fetches a spark, lands on a bridge in a tall
// shaft, waits for the bomb to blow the bridge open and falls past three moving belts, swarms of
// flowers and a laser slot to the piers at the bottom, which catch it on springs.
//
// The world keeps one DropMission record for its entry in the game object (Zelvane::dropMission,
// made afresh by every entry); the pure rules (the values drawn at entry, the clock's duration,
// the level menu's order, the prior-best texts, the survey minder's decision, the craft's
// construction, the interface's lists) are free functions here that tests call without the game
// object.

#include "equations/SimpleItf.h"
#include "game/HudText.h"
#include "game/Submenu.h"
#include "toolkit/ClockFace.h"
#include "toolkit/Explosion.h"
#include "toolkit/Halo.h"
#include "toolkit/PowderPath.h"
#include "toolkit/Sparkler.h"
#include "toolkit/Twinkle.h"
#include "worlds/missionServices.h"

#include <array>
#include <string>
#include <vector>

class BoundaryDef;
class Random;
struct DropMission;
class TinkerToy;
struct PilotItf;

namespace drop {

constexpr int kWorld = 23;
constexpr const char* kGroup = "Drop";
constexpr const char* kBoundaryPath = "res/freeFall/boundaryDrop.bnd";
constexpr const char* kBoundaryFailure = "wDropInit: Unable to load boundary init file.";
constexpr const char* kParseFile = "drop.txt";
constexpr const char* kMilestoneFile = "drop.zvp";

// The level values as stored (integer score 2); the menu lists them in another order.
enum Level { Practice = 0, Newbie = 1, Trainee = 2, Prodigy = 3, Dandy = 4 };
// The start point (integer score 3).
enum StartPoint { Top = 0, Bridge = 1 };
constexpr int kLevelScore = 2;
constexpr int kStartScore = 3;

// The world's milestones, in file order.
enum Event {
    GetSpark = 0,
    LandOnBridge,
    BreakLegsCrashLater,
    CrashOnBridgeNoSpark,
    CrashOnBridgeWithSpark,
    FlorDeathBelt1,
    FlorDeathBelt2,
    FlorDeathBelt3,
    CrashLowerHalf,
    CompletePractice,
    CompleteNovice,
    CompleteIntermediate,
    CompleteExpert,
    UseSwitch,
    UseTrigger,
    SkipBridge,
    UpdateParseFile,
    TooSlowToBottom,
    CompleteRamp,
    EventCount
};
const std::vector<std::string>& eventNames();

constexpr double kGravity = 2.0;
constexpr double kMaxThrust = 120.0;
constexpr double kFeetMass = 8.0;
// Mass 1's place at the two starts, and where the body is placed while the craft is defined.
constexpr double kTopY = 393.0;
constexpr double kBridgeY = 248.0;
constexpr double kDefineY = 394.0;
// The piers' line by level.
constexpr double kUpperPierY = -33.93;
constexpr double kLowerPierY = -185.62;
// The belts: where each runs down from, its length, and the hold time of a match.
constexpr std::array<double, 3> kBeltTop = {184.96, 50.92, -114.73};
constexpr std::array<double, 3> kBeltLength = {59.96, 60.0, 41.45};
constexpr double kHoldTime = 0.5;
// A stored best with no Prodigy result yet.
constexpr double kNoBest = -99999.9;

// What the masses and the damping constant come to for the entry's draws (u in [0, 1)).
struct Masses {
    float body = 5.0f;     // A = 5 + 10u, single precision
    double total = 19.2;   // m = A + 14.2
    double noFeet = 11.2;  // m' = A + 6.2
    float radius = 0.5f;   // r = 0.5 + 0.5u, single precision
    double damping = 76.8; // c = 2m / r
};
Masses massesFor(float uBody, float uRadius);

// The belt speeds for three draws: B1 = -7 - 3u, B2 = -12 - 3u, B3 = -3 - 2u (single).
std::array<float, 3> beltSpeedsFor(float u1, float u2, float u3);
// A belt's travel time, its length over its speed's magnitude; 0 (unset) for a speed of 0.
double travelTime(int belt, double speed);
// The half-height of the match window: 0.2 for Practice and Newbie, else 0.1.
double beltTolerance(int level);
// The piers' line for the level.
double pierHeight(int level);
// The view's bottom for the level.
double viewBottom(int level);

// The Prodigy clock's duration D for the craft's masses and the (negative) belt speeds.
double clockDuration(double m, double mNoFeet, double B1, double B2, double B3);

// A stored level outside 0 to 4 reads as Newbie; a stored start other than Bridge as Top, and
// Bridge too while the bridge has never been landed on.
int levelFrom(int stored);
StartPoint startFrom(int stored, bool landedOnBridge);
// The menu element that shows a level value (3 and 4 change places), and back.
int levelElement(int level);

// The level and start-point menu: the two categories with their values, selectable flags and
// the stored choices; badges by the achieved events.
struct MenuFacts {
    int level = Newbie;
    StartPoint start = Top;
    std::vector<int> achieved; // per event
};
mission::LevelMenu levelMenu(const MenuFacts& facts);
constexpr int kMarkerSlot = 49;
constexpr int kBadgeSlot = 50;
constexpr int kPracticeBadgeSlot = 51;

// The prior-best texts of the levels (the overlay's "Prior Best" lines) from the stored scores.
struct PriorBests {
    std::string newbie;  // integer score 0
    std::string trainee; // integer score 1
    std::string dandy;   // integer score 4
    std::string prodigy; // real score 0
    bool resetProdigy = false;
};
PriorBests priorBests(int newbie, int trainee, int dandy, double prodigy);

// Whether a boundary has what the world indexes: chain 1 (the bridge) and patch 0.
bool boundaryUsable(const BoundaryDef& boundary);

// Builds the drop craft on a fresh craft, body mass 1 at the start's place, gravity -2, and its
// two unattached pier springs.
void buildCraft(TinkerToy& craft, double bodyMass, StartPoint start);
// The masses' radii, for the flowers' contact test.
constexpr std::array<double, 6> kMassRadius = {1.0, 1.0, 0.75, 0.75, 0.75, 0.75};

// The interface's twelve constants and 22 variables.
extern const char* const kVariableList;
constexpr int kVariableCount = 22;
struct Constants {
    std::vector<std::string> names;
    std::vector<double> values;
};
Constants interfaceConstants(double m, double c);
// Sets the interface up for the world and parses "drop.txt", the student's own first; answers
// whether it loaded (and prints "Unable to load interface." when not).
bool loadInterface(SimpleItf& itf, double m, double c, PilotItf* pilot);

// The survey minder's decision for event e (its console line for event 7 included).
enum class Survey { None, Short, Full };
struct MinderFacts {
    int plays = 0;
    int secondsSinceSurvey = 0;
    std::vector<int> achieved;
    std::vector<int> surveys;
};
Survey minderDecision(int event, const MinderFacts& facts, Random& random);

// The flower zones: launch point, angle range, speed, terminal speed range, floor range and
// spawn interval range.
struct Zone {
    double x, y;
    double angleLow, angleHigh;
    double speed;
    double terminalLow, terminalHigh;
    double floorLow, floorHigh;
    double intervalLow, intervalHigh;
};
extern const std::array<Zone, 3> kZones;
// The zone of a pokey height: above 144 zone 0, above 0 zone 1, else zone 2.
int zoneOf(double y);

// One flower of the ring.
struct Flower {
    int state = 0; // 0 free, 1 flying, 2 falling
    double x = 0.0, y = 0.0;
    double vx = 0.0, vy = 0.0;
    double angle = 0.0, rate = 0.0;
    double xLimit = 0.0;
    double terminal = 0.0;
    bool atTerminal = false;
    double floor = 0.0;
    int flyingSlot = 25;
    int fallingSlot = 26;
    int zone = 0;
};
constexpr int kFlowerRing = 128;
constexpr int kExplosions = 33;
// A flower seeded by the set-up: falling at y 171, already terminal, from six draws.
Flower seededFlower(Random& random);
// The rotation and its rate as every flower draws them.
void drawSpin(Flower& flower, Random& random);

// The countdown marks, per cent of D.
constexpr std::array<double, 13> kCountdownMarks = {25, 20, 15, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// ---- The rules while the mission is flown (worlds/wDropRules.cpp) ----

struct Point {
    double x = 0.0;
    double y = 0.0;
};
// The hook point: 0.5 m below the midpoint of the side masses 2 and 3, on the perpendicular to
// the line from mass 3 to mass 2.
Point hookPoint(double x2, double y2, double x3, double y3);
// The section 1 to 7 from the body's height.
int sectionOf(double y1);

// Where belt k's nub is after it has carried it `distance` metres since its top: the nub, its
// angle, the returning run's x and the match height G; done once past the lower wheel.
struct BeltPose {
    double nubX = 0.0;
    double nubY = 0.0;
    double nubAngle = 0.0;
    double returnX = 0.0;
    double G = 0.0;
    bool done = false;
};
BeltPose beltPose(int belt, double distance);
constexpr double kWheelTurn = 10.02;

// The belt states.
enum BeltState { Untouched = 0, Engaged = 1, Matched = 2, Lost = -1 };
// What one step of the current belt asks of the world.
struct BeltStep {
    bool deployHalo = false;  // deploy over 0.5 s, light the twinkle, "PowerUp"
    bool retractHalo = false; // retract, stop "PowerUp"
    bool matched = false;     // a glee
    bool done = false;        // the belt was passed
    bool remakeHalo = false;  // the third belt is next: the halo's radius becomes 4
};
// One frame of the current belt with the hook at height h at time t: engagement, the carried
// distance and the pose, the match window (the tolerance, 2.5 times wider on the third belt for
// Dandy) and the hold time. haloShown is whether the halo is out now.
BeltStep stepBelt(DropMission& w, double h, double t, double dt, bool haloShown);

// Dandy's lagged thrust: T moves toward C by at most dt c.
double lagThrust(double T, double C, double dt, double c);

// The belts a trigger re-tunes: those whose speed (plus the offset) lies strictly between the
// previous and the current body speed.
bool crossed(double belt, double previous, double current);

// What a destroyed craft counts: the event, the research log's coordinate code and whether the
// survey minder runs with the event.
struct CrashCount {
    int event = -1;
    int code = 0;
    bool minder = false;
};
CrashCount crashCount(StartPoint start, int stage, int beltIndex, double x0, double y0);

// The pier rule of one side: whether the mass has gone below the pier line (tested only while
// its flag is clear, and for the right pier only while the craft is whole).
struct PierSpring {
    int spring;
    int mass;
    double x;
    double y;
    double stiffness;
    double damping;
    bool needsWhole;
};
std::array<PierSpring, 2> pierSprings(int level);

// The Prodigy result, per cent of D left at the elapsed time.
double percentLeft(double D, double elapsed);

// The whirl's volume for the pokey's height.
double whirlVolume(double y0);

// The 22 values the equations see, from the body's speed, mass 2's height and the belt speeds.
void equationValues(double vy, double y2, const std::array<float, 3>& belts, double out[22]);

// ---- The display (worlds/wDropDraw.cpp) ----

// Only the profile's feedback code 6 shows score feedback (counts, prior bests, times).
constexpr int kFeedbackShown = 6;

// A world image to draw: its slot, place, two scale factors and angle.
struct Placement {
    int slot = 0;
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double angle = 0.0;
};
// The belt gate beams (slot 36) and their moving dots (slot 37) for the current belt index, its
// engaged flag and the one-second cycle timer b: belt 1's gate before it is ridden, belt 2's
// before it is ridden, belt 3's from the ride on belt 2 until belt 3 is ridden.
std::vector<Placement> beltBeams(int beltIndex, bool engaged, double b);
// The lamp beside a belt's gear: green (17) while the belt's speed-matched mark is set, red (16)
// otherwise.
int lampSlot(bool matched);
// Whether belt k's moving marks show in the section (belt 1 in 2 and 3, belt 2 in 4 and 5, belt
// 3 in 5 and 6).
bool marksShown(int belt, int section);
// Belt k's moving marks (slot 18) at the run time for its travel time T, each mark on the
// descending and on the rising run; the phase wraps at the belt's length. A travel time of 0 (a
// belt re-tuned to a standstill) keeps the marks still.
std::vector<Placement> beltMarks(int belt, double runTime, double T);

enum class Align { Left, Right, Centre };
// One line of text on the screen: font, place (screen fractions, y from the bottom), size and
// alignment; squared adds the raised " 2".
struct TextLine {
    std::string text;
    std::string font;
    float x = 0.0f;
    float y = 0.0f;
    float size = 1.0f;
    Align align = Align::Left;
    bool squared = false;
};
// The scene's texts in front of everything else: "PAUSE", the data panel with the pilot's data,
// the dump note and the Prodigy countdown's labels.
struct PanelFacts {
    bool paused = false;
    bool feedback = false; // feedback code 6
    double runTime = 0.0;
};
std::vector<TextLine> panelTexts(const DropMission& w, const PanelFacts& facts);
// The overlay's hint line while the interface loaded ("To enter selection menu, press ESC key"
// and the controller's tail), or the parse-error texts when it did not.
std::vector<TextLine> hintTexts(bool parseOk, int controllerMode);
// The mission-over panel of the level: its screen image (slot, or -1 for none) and its lines.
struct CompletionPanel {
    int slot = -1;
    float imageX = 0.0f;
    float imageY = 0.0f;
    std::vector<TextLine> lines;
};
CompletionPanel completionPanel(const DropMission& w, bool feedback);

} // namespace drop

// The world's state for one entry; everything is set again at every entry.
struct DropMission {
    drop::Masses masses;
    double maxThrust = drop::kMaxThrust;
    int level = drop::Newbie;
    drop::StartPoint start = drop::Top;
    double pierY = drop::kUpperPierY;
    bool secondStage = false; // the second-stage set-up ran
    mission::LevelMenuState menu;
    mission::LevelMenu menuDescription;
    SimpleVarVals values;

    // Effects, made by the second stage.
    Halo halo;
    bool haloBuilt = false;
    Twinkle twinkle;
    ClockFace clock;
    Sparkler sparkler;
    std::array<Explosion, drop::kExplosions> explosions;
    int nextExplosion = 1;
    Tarn::Image* flowerDot = nullptr;
    Tarn::Image* laserDot = nullptr;
    std::array<PowderPath, 3> powder;
    std::array<bool, 3> powderLoaded{};
    std::array<double, 2> laserAxisX = {-15.0, 15.0};
    std::array<double, 2> laserAxisY = {-23.0, -35.0};

    // Belts.
    std::array<float, 3> beltSpeed = {-7.0f, -12.0f, -3.0f};
    std::array<double, 3> beltTime = {};
    std::array<int, 3> beltState = {};
    std::array<bool, 3> beltEngaged = {};
    std::array<double, 3> beltDistance = {};
    std::array<double, 3> beltEngageTime = {};
    std::array<bool, 3> beltMatchedMark = {};
    std::array<bool, 3> beltPending = {};
    int beltIndex = 0;
    double tolerance = 0.2;
    double holdTime = drop::kHoldTime;

    // Flowers.
    std::array<drop::Flower, drop::kFlowerRing> flowers{};
    int flowerNext = 0;
    int flowerCount = 0;
    double spawnClock = 0.0;
    double spawnInterval = 0.1;

    // Lasers, piers, clock and the run.
    std::array<bool, 2> laserArmed = {true, true};
    std::array<bool, 2> laserZapping = {};
    std::array<double, 2> laserTimer = {};
    bool rightPier = false;
    bool leftPier = false;
    bool inTime = true;
    bool whole = true;
    bool broken = false;
    double clockD = 0.0;
    int nextMark = 0;
    double courseStart = 0.0;
    double bridgeTimer = 0.0;
    bool onCourse = false;
    bool complete = false;
    bool sparkEvent = false;
    double displayTimer = 500.0;
    std::array<double, 22> triggerValues = {};
    int armedTriggers = 0;
    int section = 1;

    // The run.
    int stage = 0;           // the bridge stage
    double stageStart = 0.0; // e's reference time
    double landTime = 0.0;   // both feet down since
    double sparkBaseY = 0.0;
    double blastTime = 0.0;
    bool blastMinderDone = false;
    double endTime = 0.0;
    bool endMinderDone = false;
    bool tooLate = false;
    double thrust = 0.0;     // the commanded thrust T (N)
    double lastStep = 0.005; // the frame's dt, for Dandy's lag
    double previousVy = 0.0; // the body's vertical speed at the last evaluation
    double brokenTime = 0.0;
    double cycleTimer = 0.0;
    drop::Point hook;
    drop::BeltPose pose;
    std::array<double, 2> beamAngle = {};
    std::array<drop::Point, 2> beamCentre = {};
    std::array<double, 2> beamLength = {9.2, 12.0};
    std::array<bool, 2> laserFired = {};
    double finalPercent = 0.0;
    double elapsedAtEnd = 0.0;
    bool dumpArmed = true;
    double dumpNoteUntil = -1.0;
    char dumpLetter = 'A';
    std::string dumpNote;

    // The control tick's texts.
    HudLine hudX, hudY, hudVx, hudVy, hudAx, hudAy, hudMass, hudFlowers, hudTime, hudScript;
    HudLine hudDisplays[4];
    int displayLines = 0;
    HudLine hudTriggers[SimpleItf::maxTriggerDisplays];
    int triggerLines = 0;

    // The overlay's texts.
    drop::PriorBests prior;
    std::string scoreText;    // the flower count or the Prodigy percentage
    std::string previousText; // the previous best
    bool newBest = false;
    std::string lateText;    // "You are %.2f seconds too late."
    double storedBest = 0.0; // the stored score the result was compared with
};
