#pragma once

// Espoo, world 26 (registry name "Tarzan"): a hand flies through the air, catches rings pinned
// where they hang (and, in one challenge, a slide bar), swings on them and is let go by the pilot
// or the pilot's equations until it lands in a finish net. Ten challenges (event levels 1 to 10)
// are offered in a level menu whose order differs from the event levels; event level 0 is the
// practice layout played only when a stored record holds it.
//
// This header holds the world's tables and the rules that work without the game object (the two
// index maps, the menu's enable and badge rules, the per-level view and boundary, the craft and
// prop tables, the survey minder's decision), and the world's state record, which the set-up
// (worlds/wTarzan.cpp) fills and the frame reads.

#include "equations/SimpleItf.h"
#include "toolkit/Badge.h"
#include "toolkit/BarGraph.h"
#include "worlds/missionServices.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Catcher;
class Encoder;
class Explosion;
class Parabola;
class Random;
class TinkerToy;
class Wave;
namespace Tarn {
class Image;
} // namespace Tarn

namespace tarzan {

constexpr int kWorld = 26;
constexpr const char* kGroup = "Tarzan";
constexpr const char* kMilestoneFile = "espoo.zvp";
constexpr const char* kParseFile = "espoo.txt";
constexpr double kGravity = 4.0;   // m/s^2, downward
constexpr int kEventLevels = 11;   // event levels 0 to 10
constexpr int kMenuElements = 10;  // the challenges, event levels 1 to 10
constexpr double kUnset = -9999.9; // a remembered value with no previous value

// The milestone record: 27 events ("UpdatePilot", "Crash", "SuccessLvl1" to "SuccessLvl25"),
// 27 integer scores (0 the event level played last, 1 the crash tally, L + 1 the token mask of
// event level L) and 26 real scores (L the best score of event level L).
constexpr int kEvents = 27;
constexpr int kIntScores = 27;
constexpr int kRealScores = 26;
constexpr int kUpdatePilotEvent = 0;
constexpr int kCrashEvent = 1;
constexpr int kLevelScore = 0;
constexpr int kCrashTallyScore = 1;
// The success event and the token-mask score of an event level.
constexpr int successEvent(int level) {
    return level + 1;
}
constexpr int tokenMaskScore(int level) {
    return level + 1;
}
std::vector<std::string> eventNames();
const std::vector<std::string>& surveyQuestions();

// Channels of the pilot-interface block.
constexpr int kRingByte = 0;       // command byte: the rings' slots hold while set
constexpr int kBarByte = 10;       // command byte: the slide bar's slot
constexpr int kBuoyancyReal = 100; // command real: the balloon hand's buoyancy level 0 to 1
constexpr int kWobbleReal = 105;   // command real: the balloon's wobble angle
constexpr int kMassSensor = 254;   // sensor real
constexpr double kWobbleStart = -12.0;
constexpr double kMassSensorValue = 6.0;

// Image slots.
constexpr int kMarkerSlot = 28; // the menu cursor
constexpr int kCheckSlot = 29;  // the menu's check badge
constexpr int kRingCircleSlot = 0;
constexpr int kCrosshairsSlot = 1;
constexpr int kZapperSlot = 11;
constexpr int kLaserSlot = 12;
constexpr int kKineticBarSlot = 13;
constexpr int kPotentialBarSlot = 14;
constexpr int kTotalBarSlot = 15;
constexpr int kMarkerRSlot = 16;
// Token j's screen slot (the earned image) and world slot (the token itself).
constexpr int tokenScreenSlot(int j) {
    return j < 4 ? 30 + j : 38 + (j - 4);
}
constexpr int tokenWorldSlot(int j) {
    return j < 4 ? 34 + j : 42 + (j - 4);
}

// ---- The level menu ----

// Menu index 0 to 9 to its event level, and back; an index or level outside the table prints its
// WARNING line and answers the default (1, and 0).
int menuToEvent(int menuIndex);
int eventToMenu(int level);
// The element's text ("1. Ahchoo" ... "10. Voodoo-Paluu").
const char* menuText(int menuIndex);
// Whether each element is enabled, from the events' achieved counts (a count missing reads 0).
std::array<bool, kMenuElements> menuEnabled(const std::vector<int>& achieved);

// One badge of the menu, as Submenu::addBadge takes it.
struct MenuBadge {
    int element = 0;
    int image = 0;
    double xOffset = 0.0;
    double xOffsetSelected = 0.0;
    double scale = 0.0;
    double scaleSelected = 0.0;
};
// For each element whose level's success event was achieved: the check badge, then one badge per
// token collected in that level (tokenMask(L) gives integer score L + 1), each placed 0.034 and
// 0.045 further in its first two values than the one before it.
std::vector<MenuBadge> menuBadges(const std::vector<int>& achieved,
                                  const std::function<int(int)>& tokenMask);
// The menu's description: one category "Level:" with the ten elements, the column at 0.22 of the
// width, the cursor at 0.05, the cursor image slot 28 and the badges.
mission::LevelMenu levelMenu(const std::vector<int>& achieved,
                             const std::function<int(int)>& tokenMask);

// ---- Per-level tables (indexed by event level 0 to 10) ----

struct Point {
    double x = 0.0;
    double y = 0.0;
};

constexpr bool validLevel(int level) {
    return level >= 0 && level < kEventLevels;
}

// The view clamps, centre and zoom, and the boundary file (below the program folder).
struct LevelView {
    const char* boundary;
    double left;
    double right;
    double bottom;
    double top;
    double centreX;
    double centreY;
    double zoom;
};
const std::array<LevelView, kEventLevels>& levelViews();

// The counts and the hand.
struct LevelCounts {
    int rings;
    int nets;
    int bars;
    int waves;
    int encoders;
    int stations;
    int extraSprings;
    Point handStart;
    int selectedRing;
};
const std::array<LevelCounts, kEventLevels>& levelCounts();
// masses = 1 + rings; springs = 2 nets + extra springs; constraints = 1 + 2 rings + bars.
int massCountOf(int level);
int springCountOf(int level);
int constraintCountOf(int level);

// The rings (masses 1 to rings), each with its catch radius (5, or 6 for the wide ones).
struct RingRow {
    Point at;
    double catchRadius = 5.0;
};
const std::array<std::vector<RingRow>, kEventLevels>& levelRings();

// The finish net's anchors (none in level 0) and whether its anchor dots are drawn.
struct NetRow {
    bool present;
    Point anchor1;
    Point anchor2;
    bool anchorDots;
};
const std::array<NetRow, kEventLevels>& levelNets();

// The tokens: index j, position, active at start.
struct TokenRow {
    int j;
    Point at;
    bool active;
};
const std::array<std::vector<TokenRow>, kEventLevels>& levelTokens();

// The labels of billboards 1 and 2 (font 0 "WhiteOnBlack18", 1 "WhiteOnBlack26"; centred).
struct LabelRow {
    int board; // 1 or 2
    const char* text;
    Point at;
    double scale;
    int font;
};
// A stage of a billboard's cycle: strings first to last (from 1) for the duration.
struct CycleRow {
    int board;
    int first;
    int last;
    double duration;
};
struct LevelTexts {
    const char* title;
    std::vector<LabelRow> labels;
    std::vector<CycleRow> cycles;
    bool followView; // both billboards scale with the view (reference zoom 0.9)
};
const std::array<LevelTexts, kEventLevels>& levelTexts();
// "To change challenge, press ESC" and the game-pad's way; empty for level 0.
std::string levelHint(int level, int gamepadType);

// Cries and scores; a position a level does not set is absent.
struct CryRow {
    int cryBoard;
    int scoreMode;
    bool hasCry;
    Point cry;
    bool hasCry2;
    Point cry2;
    bool hasHints;
    Point hint1;
    Point hint2;
    bool hasCry3;
    Point cry3;
};
const std::array<CryRow, kEventLevels>& levelCries();

// The energy reference and the bar-graph boxes (x from, x to, y from, y to).
struct Box {
    double x0, x1, y0, y1;
};
struct EnergyRow {
    bool laidOut; // false: reference, flag and boxes unchanged
    double refHeight;
    bool barsShown;
    double inset;
    Box kinetic;
    Box potential;
    Box total;
};
const std::array<EnergyRow, kEventLevels>& levelEnergy();

// The special props.
struct WaveRow {
    Point from;
    Point to;
};
struct BarRow {
    Point from;
    Point to;
};
struct StationRow {
    int ring; // the station stands at this ring's position
    double size;
};
struct PropsRow {
    bool balloonHand;
    std::vector<WaveRow> waves;
    std::vector<BarRow> bars;
    std::vector<StationRow> stations;
};
const std::array<PropsRow, kEventLevels>& levelProps();

constexpr double kHandMass = 2.0;
constexpr double kHandRadius = 0.8;
constexpr double kRingMass = 1.0;
constexpr double kRingRadius = 0.4;
constexpr double kBalloonRadius = 1.4;
constexpr double kWaveWidth = 0.09;
constexpr double kWaveFrequencies[3] = {12.0, 18.9999999, 25.99999995};
constexpr double kWaveDisplacements[3] = {0.75, -0.5625, 0.375};
constexpr double kTokenRadius = 0.75;
constexpr Point kLaserOrigin{44.068, 17.608};
constexpr double kLaserOffset = 1.1293260473588342;

// ---- Survey minder ----

// What the minder knows: the signed event t, the crash tally, the seconds since the last survey,
// whether a survey was taken at event |t|, and the mission's token flags; u is its one draw.
struct MinderFacts {
    int event = 0;
    int tally = 0;
    int secondsSinceSurvey = 0;
    bool surveyedAtEvent = false;
    bool fullMonty = false;
    bool fullMontyNew = false;
    double u = 0.0;
};
struct MinderOutcome {
    bool tallyChanged = false; // the tally was written (and the record marked changed)
    int tally = 0;
    mission::SurveyAsked survey = mission::SurveyAsked::None;
    std::string line; // the console line, empty for none
};
MinderOutcome minderDecision(const MinderFacts& facts);
// The short survey's questions for k from 1 to 3, and whether it adds the work-or-play page.
std::vector<int> shortSurveyQuestions(int k, bool& workOrPlay);

// ---- The world's state ----

// The world's state from one Init to the next, kept by its source file: the game has one Espoo
// world at a time, and Init sets it all again. Names follow the world's own members; the frame
// (worlds/wTarzanRun.cpp) reads and writes them too.
struct WorldValues {
    WorldValues();
    ~WorldValues();
    WorldValues(const WorldValues&) = delete;
    WorldValues& operator=(const WorldValues&) = delete;

    // Set-up.
    int tarzanLevel = 1;
    bool tarzanMenuActive = false;
    bool secondStageRan = false;
    double tarzanGravity = kGravity;
    std::unique_ptr<mission::LevelMenuState> levelMenu;
    std::unique_ptr<BarGraph> bars[3]; // kinetic, potential, total energy fractions
    std::unique_ptr<Badge> tokenBadge;
    std::unique_ptr<SimpleVarVals> itfValues;
    // The copy of command real 100 that the parse file sees as "B" and "b": the pilot-function,
    // parabola and display entries of itfValues point here, and each reads both names, so the
    // copy is held twice.
    double itfB[2] = {0.0, 0.0};
    double viewX = 17.0, viewY = 10.0, viewZoom = 0.88;
    std::array<Tarn::Image*, 6> dots{}; // DOTR, DOTY, DOTO, DOTG, DOTP, DOTB

    // Level logic (stages and view moves).
    int tarzanStage = -1;
    int viewMoveMode = 0;
    double viewMoveTime = 0.5;
    double viewTargetX = 0.0, viewTargetY = 0.0, viewTargetZoom = 0.0;
    double moveStartX = 0.0, moveStartY = 0.0, moveStartZoom = 0.0;
    double moveDeltaX = 0.0, moveDeltaY = 0.0, moveDeltaZoom = 0.0;
    double moveStartTime = 0.0;

    // Counts.
    int handCount = 1;
    int ringCount = 0;
    int netCount = 0;
    int barCount = 0;
    int waveCount = 0;
    int encoderCount = 0;
    int bubbleCount = 0;
    int extraSpringCount = 0;
    int massCount = 0;
    int springCount = 0;

    // Per hand.
    std::vector<unsigned char> handActive, handFlying, handBalloon;
    std::vector<int> handHold;
    std::vector<double> handBuoyancyFactor, handBalloonRadius;
    std::vector<double> handVx, handVy, handAx, handAy, releaseX, releaseVx;
    // Per mass.
    std::vector<double> massKg, massRadius, massX, massY;
    std::vector<unsigned char> massCatchable;
    std::vector<double> ringCatchBox, ringCatchRadiusSq;
    std::vector<int> ringCatchKind;
    std::vector<std::vector<unsigned char>> ringInside; // per hand, massCount bytes
    int activeHand = 0;
    bool catchOrRelease = false;
    // Nets.
    std::vector<std::unique_ptr<Catcher>> nets;
    std::vector<double> netPrevSide;
    std::vector<unsigned char> netInSpan;
    bool netAnchorDots = false;
    // Waves, encoders, stations.
    std::vector<std::unique_ptr<Wave>> waves;
    std::vector<std::unique_ptr<Encoder>> encoders;
    std::vector<double> bubbleX, bubbleY, bubbleSize;
    // Bars.
    std::vector<double> barStartX, barStartY, barEndX, barEndY, barDirX, barDirY, barPrevSide;
    std::vector<int> barChannel, barMass;
    // Explosions (eight) and the guide parabola.
    std::vector<std::unique_ptr<Explosion>> explosions;
    std::unique_ptr<Parabola> parabola;

    // Texts and positions.
    std::string levelTitle;
    std::string levelHint;
    bool titleShown = true;
    int cryBillboard = 1;
    int scoreMode = 1;
    double cryX = 0.0, cryY = 0.0, cry2X = 0.0, cry2Y = 0.0, cry3X = 0.0, cry3Y = 0.0;
    double hint1X = 0.0, hint1Y = 0.0, hint2X = 0.0, hint2Y = 0.0;
    bool billboardsFollowView = false;
    int selectedRing = -1;

    // Energy.
    double energyRefHeight = 0.0;
    bool energyBarsShown = false;
    double barInset = 0.0;
    double energyStart = 0.0, energyNow = 0.0, energyFraction = 0.0;
    bool energyOn = false;
    bool energyRefTaken = false;
    int tickIndex = 0;

    // Releases and aim.
    bool balloonWobbleFed = false;
    bool aimValid = false;
    double aimDiff = 0.0, aimPrev = 0.0;
    bool goalReached = false;
    double goalTime = 0.0;
    bool armUp = false, armDown = false, armLeft = false, armRight = false;
    bool releaseButtonLatch = false;
    bool parabolaButtonLatch = false, aimButtonLatch = false;
    bool padUpLatch = false, padDownLatch = false, padLeftLatch = false, padRightLatch = false;
    bool parabolaShown = false;
    bool pilotReleasing = false;
    double targetX = 0.0, targetY = 0.0;
    double prevVx = 0.0, prevVy = 0.0;

    // The run.
    bool missionFinished = false;
    bool missionLogged = false;
    double tarzanScore = 0.0;
    double tarzanBest = 0.0;
    bool tarzanNewBest = false;
    bool fullMonty = false;
    bool fullMontyNew = false;
    int tokenMask = 0;
    int tokenMaskCount = 0;
    double crashX = 0.0, crashY = 0.0;
    std::string scoreText, bestText, energyText, pilotDataText;

    // Level effects.
    bool barrierShown = false;
    double laserOriginX = 0.0, laserOriginY = 0.0;
    double laserTargetX = 0.0, laserTargetY = 0.0, laserAngle = 0.0;
    bool laserBeam = false;
    bool zapOn = false;
    double zapStart = 0.0, zapTime = 0.0;
    bool zapperA = false, zapperB = false;
    double beamPhase = 0.0;
    bool holdingRing1 = false, pumpArmed = false;
    bool ring2Effect = false, ring3Effect = false, ring4Effect = false, ring5Effect = false;
    bool bungeeArmed = false;
    int ring2State = 0, ring3State = 0, ring4State = 0, ring5State = 0;
    int pumpState = 0, bungeeState = 0;
    double fireworkTime[3] = {0.0, 0.0, 0.0};
    bool fireworkPending[3] = {false, false, false};
    double effectStart = 0.0;
    // Remembered values of the crossings (-9999.9 or -1 for none): the ring-2 and ring-3 effects'
    // (0 and 1), the pump's two (2 and 3), and the level-10 effects' four (4 to 7).
    double remembered[8] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    // Level 1's coaching: "SET" shown, "GO" shown, release hint shown, last text shown.
    bool coachSet = false, coachGo = false, coachHint = false, coachLast = false;
    bool levelSwitch = false; // levels 5 and 8: the token switch done

    // Level stages and effects (worlds/wTarzanStages.cpp): the laser's beam as drawn while it is
    // on (its midpoint and length), and level 5's "Going" texts waiting for the next flight.
    double laserMidX = 0.0, laserMidY = 0.0, laserLength = 0.0;
    bool goingArmed = false;
};

WorldValues& worldValues();

} // namespace tarzan
