#pragma once

// Swingline (world 12, "swing2"): a triangle of three heavy masses hangs from a zip line by two
// switched slots of its corner S, carries a pellet and a halo sensor on rods, and swings and
// slides along lines and belts through six levels: Practice, Slide, Hide, Stride, Glide and
// Bona Fide. The world is flown with the student's parse file "swing2.txt".
//
// This header holds the world's record for one entry (swing2::state()) and the rules that work
// without the game object: the level table and menu, the views, the design values, the
// interface's lists, the survey minder's decision, the craft's construction, the corner choice,
// the swing speeds, the belts and the text column. The world's own functions tie them to the
// game: worlds/wSwing2.cpp (set-up), worlds/wSwing2Craft.cpp (craft and level widgets),
// worlds/wSwing2Draw.cpp (control-tick texts, scene and overlay) and worlds/wSwing2Run.cpp (the
// frame).

#include "equations/SimpleItf.h"
#include "game/HudText.h"
#include "toolkit/BarGraph.h"
#include "toolkit/Halo.h"
#include "toolkit/PowderPath.h"
#include "toolkit/Tracer.h"
#include "toolkit/Twinkle.h"
#include "toolkit/Wave.h"
#include "worlds/missionServices.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MileStone;
class Random;
class TinkerToy;
class Zelvane;
namespace Tarn {
class Image;
} // namespace Tarn

namespace swing2 {

constexpr int kWorld = 12;
constexpr const char* kGroup = "Swingline";
constexpr const char* kMilestoneFile = "swing2.zvp";
constexpr const char* kParseFile = "swing2.txt";
// The point recorder's file in the data folder: the points clicked while recording (R), as
// boundary vertex lines.
constexpr const char* kLocRecorderFile = "locRecorder.txt";
constexpr const char* kBoundaryFailure = "wSwing2Init: Unable to load boundary init file.";

enum Level { Practice = 0, Slide = 1, Hide = 2, Stride = 3, Glide = 4, BonaFide = 5 };
constexpr int kLevels = 6;
bool isLevel(int level);

// The world's events, in file order.
enum Event {
    PracticeWork = 0,
    SuccessLvl1 = 1,
    SuccessLvl2 = 2,
    SuccessLvl3 = 3,
    SuccessLvl4 = 4,
    SuccessLvl5 = 5,
    HideLvlCrash = 13,
    HideLvlTimeZap = 14,
    HideLvlLowErgZap = 15,
    MatchLvlDeathBelt2 = 16,
    MatchLvlDeathBelt3 = 17,
    FullLvlDeathDeadEnd = 18,
    FullLvlDeathBelt2bOr3b = 19,
    FullLvlDeathBelt1 = 20,
    IPendLvlDeathObstacle = 21,
    IPendLvlDeathOther = 22,
    UpdatePilot = 23,
    EventCount = 24
};
const std::vector<std::string>& eventNames();
constexpr int kIntScores = 32;
constexpr int kRealScores = 16;
constexpr int kLevelScore = 0; // integer score: the level last chosen

// The world's gravity (m/s^2, downward) and the swing line's height.
constexpr double kGravity = 4.0;
constexpr double kLineY = 20.0;

// ---- Level table and menu ----

// The boundary file below the program folder; any other level value reads level 0's.
const char* boundaryFile(int level);
// Whether the menu lets the level be chosen for the achievement counts (an event beyond the
// list counts as not achieved).
bool levelEnabled(int level, const std::vector<int>& achieved);
// The menu's screen slots: the cursor, the check badge and Practice's circle badge.
constexpr int kCursorSlot = 39;
constexpr int kCheckSlot = 40;
constexpr int kCircleSlot = 41;
// The badge of a level's element when its event was achieved, or -1 for none.
int badgeSlot(int level, const std::vector<int>& achieved);
// The level menu: one category "Level:" with the six levels, their rule and badges, the column
// at 0.22 and the cursor at 0.05.
mission::LevelMenu levelMenu(const std::vector<int>& achieved);
// The menu element a stored level selects: itself, or 0 outside 0..5.
int elementOf(int level);

// The view of a level: clamps and the placed field of view; none for a level outside 0..5.
struct ViewSetting {
    double top, bottom, left, right;
    double zoom, x, y;
};
std::optional<ViewSetting> viewFor(int level);
// The view-follow values of levels 1, 2 and 5, for their level logic.
struct ViewFollow {
    double startZoom = 9.14;
    double descendX = 147.0;
    double topY = 70.0;
    double bottomZoom = 7.0;
    double afterDropX = 147.0;
    double bottomY = 37.2;
    double transitionStart = -1.0; // not started
    double zoomAfterDrop = 4.5;
    double furtherX = 147.0;
    double yAfterDrop = 37.2;
    double transitionLength = 2.0;
};

// ---- Design values ----

struct Point {
    double x = 0.0;
    double y = 0.0;
};
// The craft's masses and design positions for one entry: P, S and M random (1 to 4 kg, single
// precision, drawn in this order), the sensor H and the pellet D 0.6 kg.
struct Design {
    float mP = 1.0f;
    float mS = 1.0f;
    float mM = 1.0f;
    double mH = 0.6;
    double mD = 0.6;
    Point P{-4.0, 0.0};
    Point S{0.0, 0.0};
    Point M{-4.0, 4.0};
    double total() const;
};
Design drawDesign(Random& random);

// ---- Interface ----

// The 26 constants of the function, trigger and display sections and the 22 of context 0.
struct Constants {
    std::vector<std::string> names;
    std::vector<double> values;
};
Constants sectionConstants(const Design& d);
Constants contextConstants(const Design& d);
extern const char* const kVariableList; // 38 names
constexpr int kVariableCount = 38;
extern const char* const kContextList; // 12 names
constexpr int kContextCount = 12;
constexpr const char* kContextResults = "xDrop,yDrop,xHalo,yHalo";
// The file's one category input is the grab: a category of value 1 holds the line, one of value
// 0 lets it go.
constexpr int kGrabInput = 0;
constexpr int kGrabHold = 1;
constexpr int kGrabOpen = 0;
// The 12 context values of the design triangle.
std::array<double, kContextCount> contextValues(const Design& d);
// Sets the interface up for the world and parses "swing2.txt" (the student's own first);
// prints the success or failure line and answers whether it parsed.
bool loadInterface(SimpleItf& itf, const Design& d, PilotItf* pilot, KeyState* keys);

// ---- Survey minder ----

struct MinderFacts {
    int plays = 0;
    int secondsSinceSurvey = 0;
    std::vector<int> surveys; // per event: surveys taken after it
};
enum class Survey { None, Short, Full };
struct MinderDecision {
    Survey survey = Survey::None;
    int counter = -1;          // the integer score of the family's ending counter, or -1
    bool noSurveyLine = false; // print "No survey"
};
// The decision for event e; `counters` are the integer scores, the family's raised here (the
// caller stores and writes it). Draws u once from the second play on.
MinderDecision minderDecision(int event, const MinderFacts& facts, std::vector<int>& counters,
                              Random& random);

// ---- Parse-file time tag ----

// The second stage's bookkeeping of the parse file's time tag in the world's record: a tag that
// differs from the stored one moves the stored tag to the previous one, stores the new one and
// counts "UpdatePilot" once (answers true); the same tag leaves both tags as they are. Either way
// the record is then written twice in a row.
bool recordParseTimeTag(MileStone& record, int tag);

// ---- Craft ----

// The pellet and sensor placement: context results or the defaults, each limited.
struct Placement {
    Point pellet{-0.8, 3.2};
    Point sensor{-4.0, -3.2};
};
Placement limitPlacement(Placement p);
// The two corners a light mass at (x, y) of the design triangle is tied to; the branch inside
// the triangle draws Random::intRange(0, 2).
std::array<int, 2> cornersFor(double x, double y, Random& random);

// A flower of level 5: anchor x, top y and size.
struct FlowerRow {
    double A, B, C;
};
constexpr int kFlowers = 13;
extern const std::array<FlowerRow, kFlowers> kFlowerRows;
constexpr double kFlowerRadius = 1.5;
// Every flower's stem is tied to the ground at this y (before the bed's drop).
constexpr double kFlowerGroundY = -8.0;
// The whole bed (each row's top point, leaves and head, and the ground anchor) lies this far
// below the rows' heights. A released head floats up to its row's top point plus its stretched
// stalk; at the rows' own heights the grown bed reached every corner a craft hanging from the
// line can bring down, so no crossing could pass it. The lowest corner, M, comes 4 sqrt 2 m
// below S, and S rides the line where the start grip closed: up to one frame's fall below 20 m,
// 0.27 m at the longest frame step. Lowered 4.7 m, the grown bed's highest touch zone (flower 11
// swaying at its rest height, plus the head's radius and 1 m) stays under that corner at any
// frame step; a head still rising, or a craft lost from its line, still meets the flowers.
constexpr double kFlowerBedDrop = 4.7;
// The flower image id for a draw's k (1 to 6; any other k gives "IMAGE_FLOR4").
const char* flowerImage(int k);

// The point body 0's centre of mass lands on at the start.
Point startPoint(int level);

// Builds the craft on a fresh craft: masses, level 5's flowers (their images from `random`),
// bodies, the placement at the level's start point, rods, corner rods, slots, gyros, gravity.
// Answers the heads of the flowers and their ground springs (empty below level 5).
struct Flowers {
    std::vector<int> heads;
    std::vector<int> stems;
    std::vector<unsigned char> released;
};
Flowers buildCraft(TinkerToy& craft, int level, const Design& d, const Placement& p,
                   Random& random);

// The five key-help texts with their suffixes for the controller mode.
std::array<std::string, 5> keyHelpTexts(int gamepadType);
// The cheer word for n = floor(random x 5 + 1), 1 to 5.
const char* cheerWord(int n);

// ---- Swing speeds and belts ----

struct MassPoint {
    double x, y, m;
};
// The swing speeds of the craft from masses 0 to 4 (after the body shift); a negative radicand
// gives 0.
struct SwingSpeeds {
    double U = 0.0;
    double V = 0.0;
};
SwingSpeeds swingSpeeds(const std::array<MassPoint, 5>& masses);

struct Belt {
    double startX = 0.0;
    double endX = 0.0;
    double length = 0.0;
    double baseSpeed = 0.0;
    double speed = 0.0;
    double reversedSpeed = 0.0;
    int nubs = 0;
};
// The three belts for five draws r1 to r5 (single-precision formulas).
std::array<Belt, 3> beltsFor(const std::array<float, 5>& r, double U, double V);
// The belt tops: -30 below level 3 and in level 5, else 10.48.
double beltTopFor(int level);
// Rotators 0 to 5 and 10 to 16: their rates for the base speeds.
struct RotatorRate {
    int rotator;
    double rate;
    bool wrap;
};
std::vector<RotatorRate> rotatorRates(double V1, double V2, double V3);
// The six belt texts: billboard, text and x.
struct BeltText {
    int billboard;
    std::string text;
    double x;
};
std::vector<BeltText> beltTexts(const std::array<Belt, 3>& belts);

// ---- Texts ----

// "%.1f%%" up to 99.9, else "%.0f%%" of 100.
std::string energyText(double percent);
// One line of the text column: text, font, x, y, scale, right-aligned.
struct ColumnText {
    std::string text;
    const char* font;
    double x, y, scale;
    bool right = false;
};
struct ColumnFacts {
    int level = 0;
    bool missionDone = false;
    bool bestTimeKnown = false;
    int pelletState = 0;
    bool parseOk = true;
    std::vector<std::string> omegaAndData; // level 0: omega, cgX, cgY, cgVx, cgVy, snareVx
    std::string clock;
    std::string prevBest;
    std::vector<std::string> displays; // display and armed-trigger texts
};
std::vector<ColumnText> textColumn(const ColumnFacts& facts);
// The key help lines: text 1 while fading in or in the first 8 s; later by level.
std::vector<ColumnText> keyHelpLines(int level, int frameState, double runTime,
                                     const std::array<std::string, 5>& help);
// The scene's layers by level, in drawing order: the depth and what is drawn there.
struct Layer {
    enum What {
        Backdrop,    // the grey backdrop
        Halo,        // the halo ring while shown
        Lines,       // the swing lines and the grab's clamp
        BackGears,   // levels 3, 4: gears, the spark of a flying pellet
        FrontGears,  // levels 3, 4: gears and lights
        Waves,       // the zapper strings and the switch-off marks
        BeltNubs,    // levels 3, 4
        ZapperScene, // levels 1, 2, 5: the picture of the middle
        BeltScene,   // levels 3, 4: the course's pictures
        Wheels,      // levels 3, 4: the belt wheels
        Pellet,      // the pellet while it flies
    };
    float depth;
    What what;
};
std::vector<Layer> sceneLayers(int level);
// The mission-complete panel's title and height for levels 1 to 5 (empty title otherwise).
struct CompleteTitle {
    const char* title = "";
    double y = 0.0;
    double badgeY = 0.0;
    double helpY = 0.0;
};
CompleteTitle completeTitle(int level);
// The panel's texts below its title: the title, then in levels 1 and 2 the times and the new
// best.
std::vector<ColumnText> completePanel(int level, bool bestTimeKnown, bool newBest,
                                      const std::string& timeText, const std::string& bestTimeText);

// ---- The world's record ----

struct Drop {
    double x = 0.0, y = 0.0;
    double angle = 0.0, rate = 0.0;
    bool active = false;
    int slot = 26;
    int kind = 0;
};
constexpr int kDrops = 100;

struct Mark {
    double x = 0.0, y = 0.0, angle = 0.0, scaleX = 1.0, scaleY = 1.0;
};

struct World {
    int level = Practice;
    bool menuActive = false;
    std::unique_ptr<mission::LevelMenuState> menu;
    bool secondStage = false;                            // the second-stage init ran
    std::array<std::unique_ptr<BarGraph>, 3> energyBars; // kinetic, potential, total
    bool showEnergyBars = false;
    std::unique_ptr<SimpleVarVals> values;
    std::array<double, kVariableCount> variableValues{};
    std::array<double, kContextCount> contextVals{};
    double mainValue = 0.0;
    std::unique_ptr<Halo> halo;
    Twinkle twinkle;
    std::unique_ptr<Tracer> tracer;
    bool powderArraysMade = false;
    std::unique_ptr<PowderPath> powder;
    Design design;
    int stage = 0;
    ViewFollow follow;
    std::array<Tarn::Image*, 6> dots{};

    // The craft's placement and the level's flowers.
    Placement placement;
    Flowers flowers;

    // Level widgets.
    bool bestTimeKnown = false;
    double bestTime = 0.0;
    double warningTime = 0.0;
    double laserDeadline = 0.0;
    std::vector<std::unique_ptr<Wave>> waves;
    bool rightMarkShown = false;
    bool leftMarkShown = false;
    Mark rightMark;
    Mark leftMark;
    double tracerInterval = 0.1;
    bool tracerOn = false;
    std::array<Drop, kDrops> drops{};
    std::array<Belt, 3> belts{};
    double beltTop = -30.0;
    double swingSpeedU = 0.0;
    double swingSpeedV = 0.0;
    bool haloShown = false;
    bool sensorsLive = false;
    bool endingRecorded = false;

    // The level logic's state, reset by the builder.
    bool allIntact = true;
    bool onSafeSide = true;
    bool missionDone = false;
    int endingCause = 0;
    int grabCount = 0;
    bool grabHeld = false;
    bool grabHeldBefore = false;
    int pelletState = 0;
    double blinkPhase = 0.0;
    double laserAngle = 3.1415927;
    bool laserOn = false;
    Point laserMid;
    double laserLength = 0.0;
    Point pellet;       // the pellet's flight position (Stride and Glide)
    Point pelletLaunch; // and its launch state
    Point pelletLaunchVelocity;
    bool newBest = false;
    std::string timeText;
    std::string bestTimeText;
    std::array<std::string, 5> keyHelp;
    std::string cheer;
    // Stride and Glide.
    double dropStartHeight = 55.0;
    double fallSpeed = 15.0;
    double dropHalfWidth = 73.6;
    double lookAhead = 3.6666666666666665;
    double dropInterval = 0.12;
    std::array<std::array<double, 2>, 3> dropStretches = {
        {{35.9, 106.0}, {186.0, 274.0}, {310.0, 393.0}}};
    int targetCount = 5;
    double nextDropTime = -1.0;
    double followReleaseTime = -1.0;

    // Energy.
    double startEnergy = 0.0;
    bool energyTracking = false;
    double energyPercent = 100.0;
    double kinetic = 0.0;
    double potential = 0.0;
    double omega = 0.0;

    // The control tick's texts.
    HudLine cgXText, cgYText, cgVxText, cgVyText, omegaText, snareVxText, clockText, prevBestText,
        energyLine;
    std::array<HudLine, 4> displayTexts;
    int displayCount = 0;
    std::array<HudLine, SimpleItf::maxTriggerDisplays> triggerTexts;
    int triggerCount = 0;

    // ---- The frame and the run rules (worlds/wSwing2Run.cpp); reset when a run's fade-in
    // starts. ----
    double massPX = 0.0; // mass 0 (P) at the start of the running frame
    double massPY = 0.0;
    double frameStep = 0.0;  // s: the frame's step after the trigger-time search
    double stageStart = 0.0; // run time at which the start grip closed
    bool completionRecorded = false;
    double completionTime = 0.0;
    double completionMark = 0.0;
    bool causeLogged = false;
    bool shieldOn = false;
    Point pelletVelocity; // the pellet's flight velocity
    double vPrev = 0.0;   // x velocity of body 0's centre of mass at the last equation step
    int grabValue = 0;    // the interface's discrete input 0 after the last evaluation
    bool grabButtonLatch = false;
    bool grabKeyLatch = false;
    bool pelletButtonLatch = false;
    bool tracerClearButtonLatch = false;
    bool tracerToggleButtonLatch = false;
    double tracerNextTime = 0.0;

    // ---- Stride and Glide (worlds/wSwing2Stride.cpp); reset while the craft hangs (stage 1).
    double reversalStart = 0.0; // run time of the energy reference, later of the belt reversal
    double followX = 0.0;       // the view's x along the course
    double followFromX = 0.0;   // the x the view glides from after a release
    bool targetArmed = false;   // Glide: the next touch of the hanging target counts
    bool dropHitLogged = false; // the first drop hit of the run was logged
    int nextDropSlot = 0;       // the drop record the next drop uses

    // Slide, Hide and Bona Fide (worlds/wSwing2Slide.cpp): the lasers, the zapper deaths, the
    // flower bed and the view's blend; back to these values while the craft hangs (stage 1).
    struct SlideHideBonaFide {
        bool energyWarned = false;
        bool energyLaserFired = false;
        bool timeWarned = false;
        bool timeLaserFired = false;
        double laserStart = 0.0;
        double eventTimer = 0.0;
        int releasedCount = 0;
        bool flowersGrowing = false;
        bool flowerCrashed = false;
        bool viewBlendDone = false;
    } slide;
};

// The one record of the world (the game has one Swingline world at a time).
World& state();

// ---- Frame and run rules (worlds/wSwing2Run.cpp) ----

// The ending recorder's decision for a run that ended: the event counted (-1 for none) and how
// many times the milestone file is written.
struct EndingRecord {
    int event = -1;
    int writes = 0;
};
EndingRecord endingRecord(int level, int endingCause, int stage, bool allIntact);
// The belt (0 to 2) a trigger may match in a stage, or -1.
int matchedBelt(int stage);
// Whether vCG crossed the speed V since the last equation step's vPrev.
bool crossesSpeed(double vPrev, double V, double vCG);
// The stages the hanging start and the energy reference advance to in a level.
struct StartStages {
    int hang = 2;
    int reference = 3;
};
StartStages startStages(int level);
// The best-time rule at a goal: whether the run is a new best and whether real score L takes
// the completion time.
struct BestTime {
    bool newBest = false;
    bool store = false;
};
BestTime bestTimeRule(bool bestTimeKnown, double bestTime, double completionTime);
// The pellet step's belt rules: the belt under x whose top the pellet has come down to (y in
// (beltTop - 0.2, beltTop]), or -1; and whether x lies over a belt.
int landingBelt(const std::array<Belt, 3>& belts, double beltTop, double x, double y);
bool overBelts(const std::array<Belt, 3>& belts, double x);
// The tracer controls of Practice and Bona Fide: C or the right stick restarts the trace, T or
// the right shoulder button toggles its recording (each on its press only); while recording, a
// point at mass 2 every interval.
void tracerControls(Zelvane& game);

} // namespace swing2
