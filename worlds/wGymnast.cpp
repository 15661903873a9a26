// Gymnast, world 27 (worlds/wGymnast.h): the pin, the platforms and the figure built in code, the
// measurements and rules of the run, and the world's own functions of the game object on the
// mission frame with its level submenu.
#include "worlds/wGymnast.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"
#include "worlds/missionCraft.h"
#include "worlds/missionFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>

namespace gymnast {

namespace {

// The figure's masses (0 to 6) before it is moved to the pin, and the platform ends' looks.
constexpr mission::MassRow kFigure[kFigureMasses] = {
    {"IMAGE_POKEY", true, 0.2, 0.0, 3.5, 1.0, 2.0},          // head
    {"IMAGE_WGB", false, 2.5, -2.5, -1.0, 0.75, 1.5},        // feet
    {"IMAGE_WGB", false, 2.5, 2.5, -1.0, 0.75, 1.5},         //
    {"IMAGE_WRB", false, 1.0, 0.0, 0.7, 0.75, 1.5},          // thruster masses
    {"IMAGE_WRB", false, 2.0, -4.2, 3.0, 0.75, 1.5},         //
    {"IMAGE_WRB", false, 146.0 / 75.0, 4.5, 6.0, 0.75, 1.5}, //
    {"IMAGE_WPB", false, 0.4, -0.9, 7.5, 0.4, 0.8},          // hand
};
constexpr double kEndMass = 1.0;
constexpr double kEndRadius = 0.25;
constexpr double kEndMetres = 0.5;
// Stiffness and damping handed to buildCraft's two setSpringPadParams calls, with indices 1 and 2.
constexpr double kPadStiffness = 2000.0;
constexpr double kPadDamping = 250.0;

// The rods of the figure; rod c carries gyro c.
constexpr std::array<std::array<int, 2>, 11> kRods = {{
    {0, 1},
    {0, 2},
    {1, 3},
    {2, 3},
    {0, 3},
    {0, 4},
    {0, 5},
    {1, 4},
    {2, 5},
    {4, 6},
    {0, 6},
}};
// The switched slots: constraint, mass, angle, switch byte.
struct SlotRow {
    int constraint;
    int mass;
    double angle;
    int channel;
};
// Two slots a quarter turn apart (1.5708 rad) hold a mass at a point. The hand has such a pair on
// the grip byte, so with its 11 rods the figure loses 13 of its 14 coordinates and keeps one
// freedom, turning about the pin. A platform has a pair on one end and a single slot on the other;
// its rod takes the fourth coordinate, so it stands still while the platform byte is on.
constexpr SlotRow kSlots[] = {
    {11, kHand, 0.0, kGripByte},    {12, kHand, 1.5708, kGripByte}, {15, 7, 0.0, kPlatformByte},
    {16, 7, 1.5708, kPlatformByte}, {17, 8, 0.0, kPlatformByte},    {18, 9, 0.0, kPlatformByte},
    {19, 9, 1.5708, kPlatformByte}, {20, 10, 0.0, kPlatformByte},
};
// Constraints 0 to 10 are the figure's rods, 11 and 12 the grip, 13 and 14 the platform rods and
// 15 to 20 the platform slots, which makes 21. A new rod in kRods would collide with constraint
// 11, so the numbers here and in kSlots have to move with it.
constexpr int kConstraints = 21;
constexpr int kPlatform1Rod = 13;
constexpr int kPlatform2Rod = 14;
// Each figure mass's gyros: those of the rods it ends.
struct GyroRow {
    int mass;
    std::array<int, 6> gyros;
    // Entries of gyros past this count are zero padding and do not mean gyro 0.
    int count;
};
// This table repeats kRods seen from the masses: a gyro appears twice, once for either end of its
// rod. Rod 9 joins masses 4 and 6, so 9 stands in both those rows. Change the two tables together.
constexpr GyroRow kGyros[] = {
    {0, {0, 1, 4, 5, 6, 10}, 6}, {1, {0, 2, 7}, 3}, {2, {1, 3, 8}, 3}, {3, {2, 3, 4}, 3},
    {4, {5, 7, 9}, 3},           {5, {6, 8}, 2},    {6, {9, 10}, 2},
};
constexpr double kPadThickness = 0.5;

// Both thrusters listen to the same command channel, numbered like the mass. They are one-way with
// opposite signs and point half a turn apart, so one signed command gives thrust in either
// direction: a positive value fires the first, a negative value the second.
void addThrusters(TinkerToy& craft, int mass, double angle) {
    const double angles[] = {angle, angle + std::numbers::pi};
    const int absolute[] = {0, 0};
    const int oneWay[] = {1, 1};
    const double maxThrust[] = {kThrust, kThrust};
    const double sign[] = {1.0, -1.0};
    const int channel[] = {mass, mass};
    const std::string nozzle[] = {"IMAGE_NOZZLE", "IMAGE_NOZZLE"};
    const std::string flame[] = {"IMAGE_FLAMEG", "IMAGE_FLAMEG"};
    const double nozzlePixels[] = {64.0, 64.0};
    const double nozzleMetres[] = {0.8, 0.8};
    const double flameWidth[] = {32.0, 32.0};
    const double flameLength[] = {64.0, 64.0};
    const double flameMetres[] = {2.5, 2.5};
    const TinkerToy::ThrusterFlames flames{nozzle,     flame,       nozzlePixels, nozzleMetres,
                                           flameWidth, flameLength, flameMetres};
    craft.setThrusterParams(mass, 2, angles, absolute, oneWay, maxThrust, sign, channel, &flames);
}

double distance(const Point& a, const Point& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

Point practicePin() {
    return {15.0, 50.0};
}

Point randomPin(Random& random) {
    // x is drawn before y; swapping the two lines would change the pin that a given random
    // sequence yields. Two draws of 0.5 give the pin (17.5, 52.5).
    const float x = 10.0f + 15.0f * random.uniform();
    const float y = 45.0f + 15.0f * random.uniform();
    std::ostringstream line;
    line << "Pin location: " << x << "  " << y;
    consoleLine(line.str());
    return {static_cast<double>(x), static_cast<double>(y)};
}

// Practice takes nothing from the random generator; the other levels draw a new pin each time the
// craft is built.
Point pinFor(int level, Random& random) {
    return level == Practice ? practicePin() : randomPin(random);
}

Point targetFor(int level) {
    return level == HoleInOne ? Point{45.0, 0.0} : Point{40.0, 2.0};
}

// A level outside the named cases gets the Practice layout. The values of -150 and -160 put
// platform ends far below the scene, and buildCraft deactivates those same masses.
Platforms platformsFor(int level) {
    switch (level) {
    case HoleInOne:
        return {15.0, -150.0, -160.0};
    case StickTheLanding:
        return {8.0, 2.0, -160.0};
    default:
        return {15.0, 2.0, 25.0};
    }
}

// The first pair is centred on x = 39.75, the second pair has fixed x and is 8 m long. For
// Practice the ends come out at (32.25, 1.5), (47.25, 1.5), (55.75, 24.6) and (63.75, 24.6). The
// order matches masses 7 to 10 in buildCraft.
PlatformEnds platformEnds(const Platforms& p) {
    PlatformEnds ends;
    ends.ends[0] = {40.0 - p.w / 2.0 - 0.25, p.h - 0.5};
    ends.ends[1] = {40.0 + p.w / 2.0 - 0.25, p.h - 0.5};
    ends.ends[2] = {55.75, p.c - 0.4};
    ends.ends[3] = {63.75, p.c - 0.4};
    return ends;
}

// Masses and bodies come first, then the move to the pin, and after finishDefinition the
// constraints, pads and gyros that refer to masses by index. The level changes positions and which
// masses stay active but not the numbering, so the constraint and gyro tables hold for all three
// levels.
void buildCraft(TinkerToy& craft, int level, const Point& pin) {
    // The figure, then the four platform ends where the level puts them.
    static_assert(kFigureMasses + 4 == kMasses);
    std::array<mission::MassRow, kMasses> rows{};
    std::copy(std::begin(kFigure), std::end(kFigure), rows.begin());
    const PlatformEnds ends = platformEnds(platformsFor(level));
    for (int k = 0; k < 4; ++k) {
        rows[static_cast<std::size_t>(kFigureMasses + k)] = {
            "IMAGE_WPB", false, kEndMass, ends.ends[k].x, ends.ends[k].y, kEndRadius, kEndMetres};
    }
    mission::defineMasses(craft, rows);
    craft.setSpringPadParams(1, kPadStiffness, kPadDamping);
    craft.setSpringPadParams(2, kPadStiffness, kPadDamping);
    // Thruster 0 of mass k points at a_k = k - 2 rad and pushes for positive commands; thruster
    // 1 points the other way and pushes for negative ones. Both turn with the figure.
    for (int k = kFirstThrust; k < kFirstThrust + 3; ++k) {
        addThrusters(craft, k, static_cast<double>(k - 2));
    }

    // Body 0 is the figure (masses 0 to 6), body 1 the first platform (7, 8) and body 2 the second
    // (9, 10).
    const int first[] = {0, 7, 9};
    const int last[] = {6, 8, 10};
    craft.defineBodies(3, first, last);
    // Moves the whole figure so that its hand lies on the pin. With the practice pin (15, 50) the
    // hand goes from (-0.9, 7.5) by (15.9, 42.5), which takes the head from (0, 3.5) to (15.9,
    // 46). This precedes the slots below, so the grip is defined with the hand already in place.
    craft.shiftBodyPointTo(0, kHand, pin.x, pin.y);
    craft.finishDefinition();

    craft.setNumberOfConstraints(kConstraints, static_cast<int>(kRods.size()));
    for (int c = 0; c < static_cast<int>(kRods.size()); ++c) {
        const auto& rod = kRods[static_cast<std::size_t>(c)];
        craft.setConstraintConstLength(c, rod[0], rod[1]);
        craft.setConstraintImage(c, "IMAGE_RODB", 64, 28);
        // The loop index serves as both constraint and gyro number, the pairing that kGyros relies
        // on.
        craft.addGyroToConstraint(c, c);
    }
    craft.setConstraintConstLength(kPlatform1Rod, 7, 8);
    craft.setConstraintConstLength(kPlatform2Rod, 9, 10);
    for (const SlotRow& slot : kSlots) {
        craft.setConstraintSlotSwitched(slot.constraint, slot.mass, slot.angle, slot.channel);
    }
    // Each pad as long as its two ends lie apart, half a metre thick.
    craft.initPortaPads();
    craft.connectPortaPad(0, 7, 8, kPlatform1Rod, "IMAGE_PORTAPADA", 256, 32,
                          distance(ends.ends[0], ends.ends[1]), kPadThickness);
    craft.connectPortaPad(1, 9, 10, kPlatform2Rod, "IMAGE_PORTAPADA", 256, 32,
                          distance(ends.ends[2], ends.ends[3]), kPadThickness);
    for (const GyroRow& row : kGyros) {
        for (int k = 0; k < row.count; ++k) {
            craft.associateMassWithGyro(row.mass, row.gyros[static_cast<std::size_t>(k)]);
        }
    }

    // Hole in one has no platforms; the landing level keeps the first one. The masses are switched
    // off at the end, after the rods, slots and pads that name them have been defined.
    if (level == HoleInOne) {
        for (int m = 7; m <= 10; ++m) {
            craft.deactivateMass(m);
        }
    } else if (level == StickTheLanding) {
        craft.deactivateMass(9);
        craft.deactivateMass(10);
    }
    craft.setGravity(-kGravity);
}

// The angle is that of the line from point 1 to point 2, from -pi to pi. The rate is the cross
// product of separation and relative velocity over the squared distance: points 5 m apart along x
// with a vertical speed difference of 2 m/s give 2 * 5 / 25 = 0.4 rad/s. Coincident points give a
// rate of 0 instead of a division by zero.
Attitude attitudeOf(double x1, double y1, double vx1, double vy1, double x2, double y2, double vx2,
                    double vy2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double d2 = dx * dx + dy * dy;
    Attitude a;
    a.theta = std::atan2(dy, dx);
    a.omega = d2 > 0.0 ? ((vy2 - vy1) * dx - (vx2 - vx1) * dy) / d2 : 0.0;
    return a;
}

// True when the two angles lie on opposite sides of the release angle and both within 0.1 rad of
// it. For a release at 0.5, going from 0.47 to 0.52 gives -0.03 and 0.02, whose product is
// negative, so it counts. The 0.1 limit shuts out the jump from pi to -pi, which also changes
// sign; it also means a step of 0.2 rad or more does not count.
bool releaseAngleCrossed(double theta, double previous, double releaseAngle) {
    const double a = theta - releaseAngle;
    const double b = previous - releaseAngle;
    return std::fabs(a) < 0.1 && std::fabs(b) < 0.1 && a * b < 0.0;
}

bool FlipCounter::update(double theta) {
    if (std::fabs(theta) > 3.0) {
        armed = true;
        return false;
    }
    if (armed && std::fabs(theta) < 0.08) {
        ++flips;
        armed = false;
        return true;
    }
    return false;
}

// The first height below -10 decides the run: an intact figure gets the anticipation sound, a
// broken one is marked failed and stays silent from then on. Heights of -9, -11, -79 and -81 with
// an intact figure give none, Anticipation, none, Cheer. Flags make each sound come once; cheered
// also stops the physics in wGymnastUpdate.
HoleFall::Sound HoleFall::update(double y, bool intact) {
    if (!anticipated && !failed) {
        if (y < -10.0) {
            if (intact) {
                anticipated = true;
                return Sound::Anticipation;
            }
            failed = true;
        }
        return Sound::None;
    }
    if (anticipated && !failed && !cheered && y < -80.0 && intact) {
        cheered = true;
        return Sound::Cheer;
    }
    return Sound::None;
}

// One set of values lives from the first call until the program ends, so it outlasts a visit to
// the world. Whatever must start fresh has to be reset by the set-up functions below.
WorldValues& worldValues() {
    static WorldValues values;
    return values;
}

std::vector<PanelText> panelTexts(int level, bool clicked, const bool displays[kDisplays],
                                  const std::string* lines) {
    std::vector<PanelText> texts = {
        {lines[6], 0.8, 0.9, 1.1},      {"ZelCraft Data", 0.8, 0.861, 1.1},
        {"Position", 0.8, 0.822, 0.85}, {lines[0], 0.82, 0.787, 0.8},
        {lines[1], 0.82, 0.752, 0.8},   {"Velocity", 0.8, 0.713, 0.85},
        {lines[2], 0.82, 0.678, 0.8},   {lines[3], 0.82, 0.643, 0.8},
        {"Rotation", 0.8, 0.604, 0.85}, {lines[4], 0.82, 0.569, 0.8},
        {lines[5], 0.82, 0.534, 0.8},
    };
    // y is the height of the last row written. Optional rows move everything below them down:
    // without flips or a click, Error stands at 0.495, its value at 0.456, Pilot Data at 0.421 and
    // the first display at 0.382.
    double y = 0.534;
    if (level == StickTheLanding) {
        y = 0.499;
        texts.push_back({lines[9], 0.82, y, 0.8});
    }
    y -= 0.039;
    texts.push_back({"Error", 0.8, y, 1.1});
    y -= 0.039;
    texts.push_back({lines[7], 0.82, y, 0.8});
    y -= 0.035;
    if (clicked) {
        texts.push_back({lines[8], 0.82, y, 0.8});
        y -= 0.035;
    }
    texts.push_back({"Pilot Data", 0.8, y, 1.1});
    y -= 0.039;
    // The row height advances for shown slots alone, so unset slots leave no gap.
    for (int i = 0; i < kDisplays; ++i) {
        if (displays[i]) {
            texts.push_back({lines[kFirstDisplay + i], 0.82, y, 0.8});
            y -= 0.039;
        }
    }
    return texts;
}

mission::LevelMenu levelMenu() {
    mission::LevelCategory levels;
    levels.heading = "Level:";
    levels.choices = {{"Practice", Practice, true},
                      {"Hole in ONE", HoleInOne, true},
                      {"Stick the Landing", StickTheLanding, true}};
    levels.columnX = 0.125;
    levels.cursorX = 0.29; // right of the longest row, clear of the heading
    // Score 0 is the one wGymnastInit and wGymnastInit2 read back as the level.
    levels.scoreIndex = 0;
    mission::LevelMenu menu;
    menu.categories = {levels};
    // The image slot that wGymnastInit fills through kCursorSlot; the two numbers must agree.
    menu.cursorImage = 0;
    menu.lengths = {0.1f, 1.0f};
    return menu;
}

} // namespace gymnast

// The world's own functions.

namespace {

using gymnast::worldValues;

constexpr int kCursorSlot = 0;
constexpr double kDomainWidth = 100.0;
constexpr double kDomainHeight = 75.0;
constexpr const char* kSong = "DWtD2";
constexpr const char* kPanelFont = "WhiteOnBlack18";
constexpr const char* kBigFont = "WhiteOnBlack26";

// Sensor channels.
constexpr int kLevelInt = 0;
constexpr int kTargetSensor = 64; // 64, 65
constexpr int kClickSensor = 68;  // 68, 69
constexpr int kThetaSensor = 119;
constexpr int kOmegaSensor = 120;
constexpr int kCentreSensor = 122; // 122 to 125: x, y (from the pin), vx, vy

// The flying and the submenu views share the domain and its clamps.
void setDomain(ViewManager& view) {
    view.setDomain(kDomainWidth, kDomainHeight);
    view.clampTop = true;
    view.topMax = 160.0;
    view.clampBottom = true;
    view.bottomMin = -10.0;
    view.clampLeft = true;
    view.leftMin = -0.9;
    view.clampRight = true;
    view.rightMax = 100.0;
}

// A value the pilot module has not set lies within -10000..-9999.9.
bool isSet(double value) {
    // Tests a band and not one exact value: -9999.95 counts as not set, -9999 as set. The same
    // test serves the display slots and the recorder's selected point.
    return !(value >= -10000.0 && value <= -9999.9);
}

struct CentreOfMass {
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
};

CentreOfMass centreOfMass(TinkerToy& craft) {
    CentreOfMass c;
    craft.getCGDat(0, c.x, c.y, c.vx, c.vy, c.ax, c.ay);
    return c;
}

// The angle of the feet's line and its rate; a missing foot keeps the previous values.
gymnast::Attitude measureAttitude(TinkerToy& craft, const gymnast::Attitude& previous) {
    // Both feet, masses 1 and 2, must exist. The message names the first index that is out of
    // range, and the caller keeps its last good attitude.
    if (craft.nMasses <= 2) {
        consoleLine("TinkerToy::getMassDat: index out of range: " +
                    std::to_string(craft.nMasses <= 1 ? 1 : 2));
        return previous;
    }
    const MassMotion a = craft.getMassMotion(0, 1);
    const MassMotion b = craft.getMassMotion(0, 2);
    return gymnast::attitudeOf(a.x, a.y, a.vx, a.vy, b.x, b.y, b.vx, b.vy);
}

// Looks at the figure's masses alone. The platform ends must stay out of it, because the
// hole-in-one level deactivates them itself and would otherwise count as broken from the start.
bool figureIntact(TinkerToy& craft) {
    for (int m = 0; m < gymnast::kFigureMasses; ++m) {
        if (!craft.checkMassActive(m)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Fills the pilot block with its starting state: grip, gravity and platforms on, thrust at zero,
// display slots marked unset so that no row is drawn for them until the pilot module writes one.
// The flip count and the click mark start again here too.
void Zelvane::wGymnastSetPilotParams() {
    using namespace gymnast;
    WorldValues& w = worldValues();
    PilotItfBlock& block = pilotItf.blocks[0];
    block.commandFlags[kGripByte] = 1;
    block.commandFlags[kGravityByte] = 1;
    block.commandFlags[kPlatformByte] = 1;
    for (int k = kFirstThrust; k < kFirstThrust + 3; ++k) {
        block.commands[k] = 0.0;
    }
    for (int i = 0; i < kDisplays; ++i) {
        block.commands[kFirstDisplay + i] = kUnset;
    }
    block.sensors[79] = kGravity;
    // The positions are those of kFigure, before the shift to the pin. For the hand, i = 6: its
    // mass 0.4 goes to sensor 86 and its position (-0.9, 7.5) to sensors 164 and 165.
    for (int i = 0; i < kFigureMasses; ++i) {
        const auto& row = kFigure[i];
        block.sensors[80 + i] = row.mass;
        block.sensors[128 + 6 * i] = row.x;
        block.sensors[129 + 6 * i] = row.y;
    }
    for (int k = 0; k < 3; ++k) {
        // Gives 1, 2 and 3 rad, the same angles that buildCraft passes as k - 2; a change there
        // must be repeated here.
        block.sensors[87 + k] = static_cast<double>(k + 1); // thrust angles of masses 3, 4, 5
        block.sensors[90 + k] = kThrust;
    }
    block.sensors[254] = kFigureMass;
    w.flips = FlipCounter{};
    for (bool& shown : w.displays) {
        shown = false;
    }
    w.clicked = false;
}

void Zelvane::wGymnastInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = {"RunLevel1", "RunLevel2"};
    progress.intScores = {0};
    progress.fileName = gymnast::kMilestoneFile;
    mileStone.enterWorld(progress);
    mileStone.writeLocData();
}

// First half of the set-up: pilot block, saved progress, resources and submenu. The craft is not
// built yet, since it depends on the level; wGymnastInit2 does that from the submenu's callback.
// Until then wGymnastPreItf returns false and wGymnastUpdate runs the submenu alone.
void Zelvane::wGymnastInit() {
    using namespace gymnast;
    WorldValues& w = worldValues();
    initItfData();
    wGymnastSetPilotParams();
    setWorldNames({"Gymnast", "gymnast"});

    // Comes before the score is read, so that the level is taken from this world's progress.
    wGymnastInitMileStone();
    w.level = mileStone.getLocIScore(0);
    consoleLine("eventType = " + std::to_string(w.level));
    loadWorldGroup(kGroup, "Loading Gymnast resources");

    setDomain(view);
    view.placeFOV(2.0, 50.0, 145.0, 0.5, 0.5);
    imageManager.setScreenImage(kCursorSlot, "IMAGE_MARKER_O", 0.05, 64.0);

    // The submenu shows at every entry, a crash's included.
    w.menu = std::make_unique<mission::LevelMenuState>();
    mission::setUpLevelMenu(*this, *w.menu, levelMenu());
    worldLive = true;
}

void Zelvane::wGymnastLevelSelect(double step) {
    gymnast::WorldValues& w = worldValues();
    mission::runLevelStep(*this, *w.menu, gymnast::levelMenu(), step, [this] { wGymnastInit2(); });
}

// Second half of the set-up, run through the callback given to runLevelStep. The level is settled
// first because the boundary, the craft, the target and the log entry all depend on it.
void Zelvane::wGymnastInit2() {
    using namespace gymnast;
    WorldValues& w = worldValues();
    w.level = mileStone.getLocIScore(0);
    // A stored score outside the three levels falls back to Practice; the value indexes the three
    // log entries at the end of this function.
    if (w.level < Practice || w.level > StickTheLanding) {
        w.level = Practice;
    }
    pilotItf.blocks[0].sensorInts[kLevelInt] = w.level;
    mission::readBoundary(*this, w.level == HoleInOne ? kBoundaryLevel1Path : kBoundaryPath,
                          "wGymnastInit2: Unable to load boundary init file.");
    wGymnastCraftHardCode();

    setDomain(view);
    view.placeFOV(1.0, 20.0, 15.0, 0.5, 0.5);
    mission::writeFrameDefaults(*this);

    w.recorder.setUp(&view, mouse, nullptr);

    const char* const entries[] = {"NewWorld,Practice", "NewWorld,Gymnast1", "NewWorld,Gymnast2"};
    keyManager.createLogEntry(entries[w.level]);
}

// Draws the pin, builds the craft on it and resets the values of one run. The pin has to be known
// before buildCraft and before the sensors below, which are measured from it.
void Zelvane::wGymnastCraftHardCode() {
    using namespace gymnast;
    WorldValues& w = worldValues();
    w.pin = pinFor(w.level, random);
    w.target = targetFor(w.level);
    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft, w.level, w.pin);

    PilotItfBlock& block = pilotItf.blocks[0];
    // The module sees the target relative to the pin: in Practice (40, 2) minus (15, 50) gives
    // (25, -48).
    block.sensors[kTargetSensor] = w.target.x - w.pin.x;
    block.sensors[kTargetSensor + 1] = w.target.y - w.pin.y;
    // With no point selected the module reads the unset mark minus the pin's coordinate, the same
    // value wGymnastPreItf produces from an empty selection.
    block.sensors[kClickSensor] = kUnset - w.pin.x;
    block.sensors[kClickSensor + 1] = kUnset - w.pin.y;
    block.commandFlags[kAutoReleaseByte] = 0;
    // A previous angle of 0 makes the product with the first new angle 0, so the landing level
    // sees no zero crossing on its first step.
    w.previousAngle = 0.0;
    w.hole = HoleFall{};
    w.clicked = false;
    w.gravityOn = true;
    w.released = false;
    w.attitude = Attitude{};
    // Clears the recorder's point; a selection left from an earlier run would otherwise set
    // clicked at once.
    w.recorder.lastX = kUnset;
    w.recorder.lastY = kUnset;
    w.recorder.selectedX = kUnset;
    w.recorder.selectedY = kUnset;
}

// Prepares what the pilot module and the panel read: attitude, text rows, click position and keys.
// It returns false without touching them while the submenu is up or before a craft exists, which
// also guards the access to crafts[0].
bool Zelvane::wGymnastPreItf(double step) {
    (void)step;
    using namespace gymnast;
    WorldValues& w = worldValues();
    if ((w.menu && w.menu->active) || crafts == nullptr) {
        return false;
    }
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    const CentreOfMass c = centreOfMass(craft);
    w.recorder.update();
    // Latches on the first selected point, so the click's error row stays on the panel until the
    // next set-up.
    if (!w.clicked && isSet(w.recorder.selectedX)) {
        w.clicked = true;
    }
    w.attitude = measureAttitude(craft, w.attitude);

    hudLines[0] = formatHudLine("x: %+.2f m", c.x);
    hudLines[1] = formatHudLine("y: %+.2f m", c.y);
    // The small offset keeps a tiny negative speed from printing as -0.00: -0.000004 becomes
    // +0.000006 and shows +0.00. The omega row does the same.
    hudLines[2] = formatHudLine("vx: %+.2f m/s", c.vx + 0.00001);
    hudLines[3] = formatHudLine("vy: %+.2f m/s", c.vy);
    hudLines[4] = formatHudLine("theta: %+.2f rad", w.attitude.theta);
    hudLines[5] = formatHudLine("omega: %+.2f rad/s", w.attitude.omega + 0.00001);
    hudLines[6] = w.gravityOn ? "Gravity: ON" : "Gravity: OFF";
    hudLines[7] = formatHudLine("xError: %+.2f m", c.x - w.target.x);
    if (w.clicked) {
        hudLines[8] = formatHudLine("xErrorC: %+.2f m", c.x - w.recorder.selectedX);
    }
    if (w.level == StickTheLanding) {
        hudLines[9] = formatHudLine("Flips: %i", w.flips.flips);
    }
    for (int i = 0; i < kDisplays; ++i) {
        const double value = block.commands[kFirstDisplay + i];
        w.displays[i] = isSet(value);
        if (w.displays[i]) {
            hudLines[kFirstDisplay + i] = formatHudLine("ch2%i: %.2f", i, value);
        }
    }
    // In Practice the module's gravity byte is obeyed at every call; in the other levels the byte
    // has no effect and the gravity set by buildCraft stays.
    if (w.level == Practice) {
        w.gravityOn = block.commandFlags[kGravityByte] != 0;
        craft.setGravity(w.gravityOn ? -kGravity : 0.0);
    }
    block.sensors[kClickSensor] = w.recorder.selectedX - w.pin.x;
    block.sensors[kClickSensor + 1] = w.recorder.selectedY - w.pin.y;
    mission::publishKeys(*this);
    return true;
}

// Runs the submenu while it is active, otherwise hands one control step to the mission frame.
// Within the step the order matters: release and command checks, physics, measurement, then the
// level's rules and sensors, which therefore describe the craft after the step.
void Zelvane::wGymnastUpdate(double step) {
    using namespace gymnast;
    WorldValues& w = worldValues();
    if (w.menu && w.menu->active) {
        wGymnastLevelSelect(step);
        return;
    }
    PilotItfBlock& block = pilotItf.blocks[0];
    mission::FrameRules rules;
    rules.surveyPreamble = false;
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { soundPlayer.loopMusic(kSong, 0.8f, true); };
    hooks.enterRunning = [&w, &block] {
        w.released = false;
        block.commandFlags[kAutoReleaseByte] = 0;
    };
    hooks.quitWrites = [this] {
        keyManager.writeLogEntries();
        mileStone.writeLocData();
    };
    mission::runUpdate(*this, rules, hooks, [&] {
        TinkerToy& craft = *crafts[0];
        // Release is a latch: once the grip byte has been 0, it is forced back to 0 at each step,
        // so the module cannot take hold of the pin again in flight. In the landing level the
        // thrust commands are zeroed as well, leaving the figure to fly unpowered.
        if (!w.released && block.commandFlags[kGripByte] == 0) {
            w.released = true;
        }
        if (w.released) {
            block.commandFlags[kGripByte] = 0;
            if (w.level == StickTheLanding) {
                for (int k = kFirstThrust; k < kFirstThrust + 3; ++k) {
                    block.commands[k] = 0.0;
                }
            }
        }
        for (int k = kFirstThrust; k < kFirstThrust + 3; ++k) {
            // A NaN thrust would spread through the equations of motion to the positions, so it is
            // replaced by no thrust before the step.
            if (std::isnan(block.commands[k])) {
                block.commands[k] = 0.0;
            }
        }
        bool stepped = true;
        // After the cheer the craft is held where it is, and stepped stays true so that the halt
        // is not reported as a failed step.
        if (!w.hole.cheered) {
            stepped = craft.step(step, playClock.playTime);
        }
        const CentreOfMass c = centreOfMass(craft);
        w.attitude = measureAttitude(craft, w.attitude);
        const double theta = w.attitude.theta;

        if (w.level == HoleInOne) {
            switch (w.hole.update(c.y, figureIntact(craft))) {
            case HoleFall::Sound::Anticipation:
                soundPlayer.play("Anticipation", 1.0f);
                break;
            case HoleFall::Sound::Cheer:
                soundPlayer.play("Cheer", 1.0f);
                break;
            case HoleFall::Sound::None:
                break;
            }
        }
        // Automatic release compares the angle just measured with that of the step before. The
        // physics has already run, so opening the grip here takes effect in the next step.
        if (!w.released && block.commandFlags[kAutoReleaseByte] != 0 &&
            releaseAngleCrossed(theta, w.previousAngle, block.commands[kReleaseAngle])) {
            block.commandFlags[kGripByte] = 0;
            w.released = true;
        }

        if (w.level == StickTheLanding) {
            // The angle only at a zero crossing while the hand still grips; no centre values.
            if (!w.released && theta * w.previousAngle < 0.0 && std::fabs(theta) < 0.5) {
                block.sensors[kThetaSensor] = theta;
                block.sensors[kOmegaSensor] = w.attitude.omega;
            }
            for (int i = 0; i < 4; ++i) {
                block.sensors[kCentreSensor + i] = 0.0;
            }
            // Turns made while still holding the pin are not counted as flips.
            if (w.released) {
                w.flips.update(theta);
            }
        } else {
            block.sensors[kThetaSensor] = theta;
            block.sensors[kOmegaSensor] = w.attitude.omega;
            block.sensors[kCentreSensor] = c.x - w.pin.x;
            block.sensors[kCentreSensor + 1] = c.y - w.pin.y;
            block.sensors[kCentreSensor + 2] = c.vx;
            block.sensors[kCentreSensor + 3] = c.vy;
        }
        // Must follow the release and crossing tests, which need the angle of the previous step.
        w.previousAngle = theta;
        return stepped;
    });
}

void Zelvane::wGymnastDraw(Tarn::Graphics& g) {
    gymnast::WorldValues& w = worldValues();
    if (w.menu && w.menu->active) {
        w.menu->menu.draw(g, playClock, gamepadType);
    }
}

// Draws nothing while the submenu is up. The rows come from the text that wGymnastPreItf last
// formatted, and panelTexts picks those that apply.
void Zelvane::wGymnastDrawOverlay(Tarn::Graphics& g) {
    using namespace gymnast;
    const WorldValues& w = worldValues();
    if (w.menu && w.menu->active) {
        return;
    }
    g.setZ(0.65f);
    ScreenWriter& writer = screenWriter;
    if (pilotItf.names.paused != 0) {
        writer.setFont(kBigFont);
        writer.write(g, "PAUSE", 0.8f, 0.95f, 1.32f);
    }
    writer.setFont(kPanelFont);
    for (const PanelText& t : panelTexts(w.level, w.clicked, w.displays, hudLines)) {
        writer.write(g, t.text, static_cast<float>(t.x), static_cast<float>(t.y),
                     static_cast<float>(t.scale));
    }
    if (w.hole.cheered) {
        writer.setFont(kBigFont);
        writer.writeCentered(g, "Mission Complete", 0.5f, 0.5f, 2.0f);
    }
    // Puts the panel font back, since the mission text may have left the large one selected.
    writer.setFont(kPanelFont);
    boundary.drawPatches(g);
}

void Zelvane::wGymnastDestroy() {
    using namespace gymnast;
    WorldValues& w = worldValues();
    consoleLine("Entering wGymnastDestroy");
    // A restart keeps the resource group loaded; on leaving for good it is unloaded and mustLoad
    // is set, so that a later entry loads it again.
    if (!restartWorld) {
        Tarn::env().getResourceManager()->unloadResourceGroup(kGroup);
        mustLoad = true;
        consoleLine("Unloading Gymnast resources");
    }
    // Noted before the tear-down because destroyWorldCommon frees the crafts. It is false when the
    // world is left from the submenu, before a level was chosen.
    const bool craftBuilt = crafts != nullptr;
    w.menu.reset();
    consoleLine("Flag A");
    // The frame's tear-down frees the crafts before the block they point into, then the plots,
    // and clears the boundary, so no later world meets the gymnast's chains and grips.
    destroyWorldCommon("", "");
    consoleLine("Flag B");
    if (craftBuilt) {
        consoleLine("Flag C");
    }
    w.recorder.close();
    soundPlayer.stopAll();
    consoleLine("Flag D");
    worldLive = false;
    consoleLine("Leaving wGymnastDestroy");
}
