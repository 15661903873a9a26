// World 23, the drop mission: its set-up, its level and start-point menu, the craft built in
// code, the belts, the clock, the effects and powder paths, the interface file, the milestones,
// the survey minder and leaving the world.
#include "worlds/wDrop.h"

#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Random.h"
#include "worlds/missionCraft.h"
#include "worlds/missionFrame.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace drop {

namespace {

// The scene's world images with their width in metres and pixels, and where one turns about a
// fixed axis, the axis and the image centre's offset from it.
struct SceneImage {
    int slot;
    const char* id;
    double metres;
    double pixels;
    bool fixedAxis;
    double axisX;
    double axisY;
    double offsetX;
    double offsetY;
};
// An offset of 31 pixels turned into metres at the zapper picture's scale of 60 m to 1098 pixels:
// 1860 / 1098, about 1.69 m.
constexpr double kZapperOffset = 31.0 * 60.0 / 1098.0;
// Other code uses these slot numbers directly: seededFlower picks from 26 to 31 and uses 25, and
// the halo set-up names 23 and 24. The screen images carry on from 42, so a new row here must not
// take a number from there.
constexpr SceneImage kSceneImages[] = {
    {0, "IMAGE_BG_DROP_TOP", 83.94, 1098.0, false, 0, 0, 0, 0},
    {1, "IMAGE_BG_FFGRAY2", 90.0, 8.0, false, 0, 0, 0, 0},
    {2, "IMAGE_BG_FF_SPARKARMP", 13.53, 710.0, true, -13.53, 328.83, 7.12, 0.962},
    {3, "IMAGE_PROP", 13.0, 256.0, true, -25.52, 397.82, 0.0, 0.0},
    {4, "IMAGE_HGEAR_RED", 3.6, 160.0, true, -16.48, 330.06, 0.0, 0.0},
    {5, "IMAGE_SPARKBOLT", 2.75, 89.0, false, 0, 0, 0, 0},
    {6, "IMAGE_BG_FF_BRIDGELP", 9.04, 472.0, true, -9.04, 244.9, 4.175, -1.149},
    {7, "IMAGE_BG_FF_BRIDGERP", 9.04, 472.0, true, 9.04, 244.9, -4.175, -1.149},
    {8, "IMAGE_BG_FF_BOMB", 8.208, 107.0, false, 0, 0, 0, 0},
    {9, "IMAGE_WHEEL1_GP", 6.0, 160.0, false, 0, 0, 0, 0},
    {10, "IMAGE_WHEEL2_GP", 6.0, 160.0, false, 0, 0, 0, 0},
    {11, "IMAGE_HGEAR_ORANGE", 4.0, 160.0, false, 0, 0, 0, 0},
    {12, "IMAGE_HGEAR_YELLOW", 3.0, 160.0, false, 0, 0, 0, 0},
    {13, "IMAGE_BG_DROP_2", 83.94, 1098.0, false, 0, 0, 0, 0},
    {14, "IMAGE_BG_DROP_3", 83.94, 1098.0, false, 0, 0, 0, 0},
    {15, "IMAGE_BG_DROP_4", 83.94, 1098.0, false, 0, 0, 0, 0},
    {16, "IMAGE_BG_FF_REDLIGHT", 2.0, 118.0, false, 0, 0, 0, 0},
    {17, "IMAGE_BG_FF_GREENLIGHT", 2.0, 118.0, false, 0, 0, 0, 0},
    {18, "IMAGE_BG_ZIPBELTNUB", 0.5, 4.0, false, 0, 0, 0, 0},
    {19, "IMAGE_BG_ZIPBEAM", 0.8, 7.0, false, 0, 0, 0, 0},
    {20, "IMAGE_REDBALL", 0.8, 50.0, false, 0, 0, 0, 0},
    {21, "IMAGE_HALOSENSORA", 1.0, 50.0, false, 0, 0, 0, 0},
    {22, "IMAGE_HALOSENSORB", 1.0, 50.0, false, 0, 0, 0, 0},
    {23, "IMAGE_HALOB", 1.0, 96.5, false, 0, 0, 0, 0},
    {24, "IMAGE_STARW", 1.0, 50.0, false, 0, 0, 0, 0},
    {25, "IMAGE_SPORE_RBOW", 1.0, 50.0, false, 0, 0, 0, 0},
    {26, "IMAGE_FLOR1", 1.8, 127.0, false, 0, 0, 0, 0},
    {27, "IMAGE_FLOR2", 1.8, 127.0, false, 0, 0, 0, 0},
    {28, "IMAGE_FLOR3", 1.8, 127.0, false, 0, 0, 0, 0},
    {29, "IMAGE_FLOR4", 1.8, 127.0, false, 0, 0, 0, 0},
    {30, "IMAGE_FLOR5", 1.8, 127.0, false, 0, 0, 0, 0},
    {31, "IMAGE_FLOR6", 1.8, 127.0, false, 0, 0, 0, 0},
    {32, "IMAGE_POWDERPIPE", 73.94, 1098.0, false, 0, 0, 0, 0},
    {33, "IMAGE_POWDERPIPEFLIP", 73.94, 1098.0, false, 0, 0, 0, 0},
    {34, "IMAGE_DROPPIERS", 83.94, 1098.0, false, 0, 0, 0, 0},
    {35, "IMAGE_BLADER", 4.5, 100.0, false, 0, 0, 0, 0},
    {36, "IMAGE_BEAMO", 20.0, 256.0, false, 0, 0, 0, 0},
    {37, "IMAGE_BEAMODOT", 20.0, 256.0, false, 0, 0, 0, 0},
    {38, "IMAGE_LASERZAPPER", 60.0, 1098.0, true, -15.0, -23.0, kZapperOffset, 0.0},
    {39, "IMAGE_LASERZAPPER", 60.0, 1098.0, true, 15.0, -35.0, kZapperOffset, 0.0},
    {40, "IMAGE_DROPLASERTRUSS", 83.94, 1098.0, false, 0, 0, 0, 0},
    {41, "IMAGE_REDLASER", 1.0, 128.0, false, 0, 0, 0, 0},
};
// Screen images: slot, id, screen fraction, pixels.
struct ScreenImage {
    int slot;
    const char* id;
    double fraction;
    double pixels;
};
constexpr ScreenImage kScreenImages[] = {
    {42, "IMAGE_CLOCKFACEWB", 0.14, 185.0}, {43, "IMAGE_ZIGNEEDLE", 0.06, 54.0},
    {44, "IMAGE_GREENDISK", 0.08, 25.0},    {45, "IMAGE_PNADA", 0.1, 144.0},
    {46, "IMAGE_PCIRCLE", 0.1, 144.0},      {47, "IMAGE_PSQUARE", 0.1, 144.0},
    {48, "IMAGE_PSTAR", 0.1, 144.0},
};
// Kept apart from the other screen images because the menu appears before wDropInit2 has loaded
// those.
constexpr ScreenImage kMenuImages[] = {
    {kMarkerSlot, "IMAGE_MARKER_O", 0.05, 64.0},
    {kBadgeSlot, "IMAGE_PCHECK2", 0.05, 150.0},
    {kPracticeBadgeSlot, "IMAGE_PCIRCLE", 0.05, 150.0},
};

// The craft's masses before the start shift (the body's mass is given at build time), with the
// radii the rules read too.
constexpr mission::MassRow kMasses[] = {
    {"IMAGE_POKEY", true, 0.2, 0.0, 4.7, kMassRadius[0], 2.0},
    {"IMAGE_WRB", false, 0.0, 0.0, 0.8, kMassRadius[1], 2.0},
    {"IMAGE_WRB", false, 3.0, 2.0, 3.0, kMassRadius[2], 1.5},
    {"IMAGE_WRB", false, 3.0, -2.0, 3.0, kMassRadius[3], 1.5},
    {"IMAGE_WGB", false, 4.0, -3.5, -1.0, kMassRadius[4], 1.5},
    {"IMAGE_WGB", false, 4.0, 3.5, -1.0, kMassRadius[5], 1.5},
};
// Stops the build if a mass is added without its radius, or the other way round.
static_assert(std::size(kMasses) == kMassRadius.size());
// The row whose mass stands as 0.0 in the table until buildCraft fills it in.
constexpr int kBodyMass = 1;

// The pier springs: 277 by 36 pixels, 36 pixels covering 1.5 m.
constexpr int kSprings = 2;

// The level menu's elements in menu order.
struct LevelRow {
    const char* name;
    int value;
    int enabledBy; // event that makes it selectable; -1 always
    int badgeBy;   // event that shows its badge
};
// Practice and Newbie are always open. Completing Newbie's event opens Trainee, and completing
// Trainee's opens both Dandy and Prodigy. The row order is the menu order, which levelElement has
// to match.
constexpr LevelRow kLevels[] = {
    {"Practice", Practice, -1, CompletePractice},
    {"Newbie", Newbie, -1, CompleteNovice},
    {"Trainee", Trainee, CompleteNovice, CompleteIntermediate},
    {"Dandy", Dandy, CompleteIntermediate, CompleteRamp},
    {"Prodigy", Prodigy, CompleteIntermediate, CompleteExpert},
};

// An event of -1 or one past the end of the counts reads as not achieved, so a short or empty list
// is allowed.
bool achieved(const std::vector<int>& counts, int event) {
    return event >= 0 && static_cast<std::size_t>(event) < counts.size() &&
           counts[static_cast<std::size_t>(event)] > 0;
}

int countOf(const std::vector<int>& counts, int event) {
    return event >= 0 && static_cast<std::size_t>(event) < counts.size()
               ? counts[static_cast<std::size_t>(event)]
               : 0;
}

} // namespace

// The position of a name is its event number: constants such as LandOnBridge index the milestones
// made from this list. A new name must therefore be placed in step with the constants.
const std::vector<std::string>& eventNames() {
    static const std::vector<std::string> names = {
        "GetSpark",
        "LandOnBridge",
        "BreakLegsCrashLater",
        "CrashOnBridgeNoSpark",
        "CrashOnBridgeWithSpark",
        "FlorDeathBelt1",
        "FlorDeathBelt2",
        "FlorDeathBelt3",
        "CrashLowerHalf",
        "CompletePractice",
        "CompleteNovice",
        "CompleteIntermediate",
        "CompleteExpert",
        "UseSwitch",
        "UseTrigger",
        "SkipBridge",
        "UpdateParseFile",
        "TooSlowToBottom",
        "CompleteRamp",
    };
    return names;
}

// The 14.2 is the sum of the other masses in kMasses (0.2 + 3 + 3 + 4 + 4), and 6.2 is that sum
// without the two of 4.0. With both inputs 0.5 the body is 10, the total 24.2, the radius 0.75 and
// the damping 48.4 / 0.75, about 64.5. A change to the mass table must be carried over here.
Masses massesFor(float uBody, float uRadius) {
    Masses m;
    m.body = 5.0f + 10.0f * uBody;
    m.total = static_cast<double>(m.body) + 14.2;
    m.noFeet = static_cast<double>(m.body) + 6.2;
    m.radius = 0.5f + 0.5f * uRadius;
    m.damping = 2.0 * m.total / static_cast<double>(m.radius);
    return m;
}

// The speeds are negative, meaning downward. For inputs from 0 to 1 the belts run between -7 and
// -10, -12 and -15, and -3 and -5 m/s.
std::array<float, 3> beltSpeedsFor(float u1, float u2, float u3) {
    return {-7.0f - 3.0f * u1, -12.0f - 3.0f * u2, -3.0f - 2.0f * u3};
}

// An unknown belt or a speed of zero gives 0.0, which avoids reading past the table and dividing
// by zero. The sign of the speed does not matter.
double travelTime(int belt, double speed) {
    if (belt < 0 || belt > 2 || speed == 0.0) {
        return 0.0;
    }
    return kBeltLength[static_cast<std::size_t>(belt)] / std::fabs(speed);
}

// The two easiest levels allow twice the mismatch with the belt speed.
double beltTolerance(int level) {
    return level == Practice || level == Newbie ? 0.2 : 0.1;
}

double pierHeight(int level) {
    return level == Practice || level == Newbie ? kUpperPierY : kLowerPierY;
}

// The easier levels stop the view at -56, while the others let it go down to -200, where the last
// billboard at y -165.3 can be seen.
double viewBottom(int level) {
    return level == Practice || level == Newbie ? -56.0 : -200.0;
}

double clockDuration(double m, double mNoFeet, double B1, double B2, double B3) {
    constexpr double F = kMaxThrust;
    // The braking distance by energy: thrust times X1 equals the work of gravity over the whole
    // 64.74 m less the kinetic energy kept at belt speed.
    const double X1 = (2.0 * m * 64.74 - 0.5 * m * B1 * B1) / F;
    // The peak speed after falling freely over the rest of the way, from v * v = 2 * 2.0 *
    // distance.
    const double T1 = std::sqrt(4.0 * (64.74 - X1));
    // Three times in order: the fall from rest, the braking and the belt ride. At B1 = -8 the ride
    // alone takes 59.96 / 8, about 7.5 s.
    const double s1 = 0.5 * T1 + m * (T1 + B1) / (F - 2.0 * m) - 59.96 / B1;
    const double X2 = (2.0 * m * 74.08 - 0.5 * m * (B2 * B2 - B1 * B1)) / F;
    const double T2 = std::sqrt(B1 * B1 + 4.0 * (74.08 - X2));
    const double s2 = 0.5 * (T2 + B1) + m * (T2 + B2) / (F - 2.0 * m) - 60.0 / B2;
    // From here on the craft is reckoned without its feet, so the lighter mass brakes faster.
    const double X3 = (2.0 * mNoFeet * 105.65 - 0.5 * mNoFeet * (B3 * B3 - B2 * B2)) / F;
    const double T3 = std::sqrt(B2 * B2 + 4.0 * (105.65 - X3));
    const double s3 = 0.5 * (T3 + B2) + mNoFeet * (T3 + B3) / (F - 2.0 * mNoFeet) - 41.45 / B3;
    // The last fall has no braking: 117.76 is 4 times 29.44 m. At B3 = -4 the speed reaches about
    // 11.57, and the stretch takes 0.5 * (11.57 - 4), about 3.8 s.
    const double T4 = std::sqrt(B3 * B3 + 117.76);
    const double s4 = 0.5 * (T4 + B3);
    // One percent of slack is added to the ideal time.
    return 1.01 * (s1 + s2 + s3 + s4);
}

// Relies on Practice being the lowest level value and Dandy the highest; a stored value outside
// that range becomes Newbie.
int levelFrom(int stored) {
    return stored >= Practice && stored <= Dandy ? stored : Newbie;
}

// A stored Bridge counts only once the bridge has been landed on, so the menu's locked choice
// cannot come in through the saved score.
StartPoint startFrom(int stored, bool landedOnBridge) {
    return stored == Bridge && landedOnBridge ? Bridge : Top;
}

// Turns a level value into its row in kLevels. Dandy and Prodigy are the two that need mapping;
// for the others the value is already the row.
int levelElement(int level) {
    return level == Prodigy ? 4 : level == Dandy ? 3 : level;
}

mission::LevelMenu levelMenu(const MenuFacts& facts) {
    mission::LevelMenu menu;
    mission::LevelCategory levels;
    levels.heading = "Level:";
    levels.cursorX = 0.125;
    levels.scoreIndex = kLevelScore;
    for (const LevelRow& row : kLevels) {
        levels.choices.push_back(
            {row.name, row.value, row.enabledBy < 0 || achieved(facts.achieved, row.enabledBy)});
    }
    mission::LevelCategory starts;
    starts.heading = "Starting Point:";
    starts.cursorX = 0.495;
    starts.scoreIndex = kStartScore;
    starts.choices.push_back({"Top", Top, true});
    starts.choices.push_back({"Bridge", Bridge, achieved(facts.achieved, LandOnBridge)});
    menu.categories = {levels, starts};
    menu.cursorImage = kMarkerSlot;
    // The badge callback is kept in the menu description and runs later, so it holds its own copy
    // of the counts. The facts passed in are a local of wDropInit and are gone by then.
    const std::vector<int> counts = facts.achieved;
    menu.badges = [counts](Submenu& submenu) {
        for (int e = 0; e < static_cast<int>(std::size(kLevels)); ++e) {
            if (achieved(counts, kLevels[e].badgeBy)) {
                // Category 0 is the level column, and e is both the kLevels row and the menu
                // element. The practice row gets a badge picture of its own.
                submenu.addBadge(0, e, e == 0 ? kPracticeBadgeSlot : kBadgeSlot, 0.11, 0.15, 0.6,
                                 0.8);
            }
        }
    };
    return menu;
}

PriorBests priorBests(int newbie, int trainee, int dandy, double prodigy) {
    PriorBests texts;
    char line[40];
    std::snprintf(line, sizeof line, "Prior Best: %i", newbie);
    texts.newbie = line;
    std::snprintf(line, sizeof line, "Prior Best: %i", trainee);
    texts.trainee = line;
    std::snprintf(line, sizeof line, "Prior Best: %i", dandy);
    texts.dandy = line;
    // A value below -90000 or practically zero means that no result exists yet. The text then
    // shows dashes, and resetProdigy tells wDropInit2 to store kNoBest instead. A real best of
    // 12.345 shows with two decimals and a percent sign.
    if (prodigy >= -90000.0 && std::fabs(prodigy) >= 0.001) {
        std::snprintf(line, sizeof line, "Prior Best: %.2f%%", prodigy);
        texts.prodigy = line;
    } else {
        texts.prodigy = "Prior Best: -------";
        texts.resetProdigy = true;
    }
    return texts;
}

// wDropInit2 takes patches[0] right after this check, so a boundary without patches has to be
// refused here.
bool boundaryUsable(const BoundaryDef& boundary) {
    return boundary.chains.size() > 1 && !boundary.patches.empty();
}

void buildCraft(TinkerToy& craft, double body, StartPoint start) {
    // The table is constant, so a copy is taken to receive this craft's body mass. The copy only
    // has to live until buildLander returns.
    auto rows = std::to_array(kMasses);
    rows[kBodyMass].mass = body;
    // Absolute thrusters: they push straight up whatever the craft's tilt. The centre-of-mass
    // symbol shows alone, without arrows.
    mission::buildLander(craft, {.masses = rows,
                                 .absoluteThrust = true,
                                 .defineY = kDefineY,
                                 .startY = start == Bridge ? kBridgeY : kTopY,
                                 .gravity = kGravity,
                                 .centreOfMassArrows = false});
    // The springs are only created and given their picture here; nothing attaches them to the
    // craft yet.
    craft.setNumberOfSprings(kSprings);
    for (int s = 0; s < kSprings; ++s) {
        craft.setSpringImg(s, "IMAGE_SPRINGLO", 277, 36, true, 1.5);
    }
}

// The first seven names are followed by other spellings of the same quantities in upper and lower
// case. kVariableCount is passed along with the list, so the two must change together, and code
// that fills the values has to keep this order.
const char* const kVariableList =
    "vy,vb1,vb2,vb3,d1,d2,d3,vY,VY,Vy,vB1,VB1,Vb1,vB2,VB2,Vb2,vB3,VB3,Vb3,D1,D2,D3";

// Names and values run in parallel, twelve of each, with one value repeated for each spelling.
// Adding a spelling means adding its value at the same place.
Constants interfaceConstants(double m, double c) {
    return {{"g", "G", "maxThrust", "MaxThrust", "maxthrust", "m", "M", "mFeet", "mfeet", "MFeet",
             "c", "C"},
            {kGravity, kGravity, kMaxThrust, kMaxThrust, kMaxThrust, m, m, kFeetMass, kFeetMass,
             kFeetMass, c, c}};
}

// Clears the old interface, then hands the same constants and variables to the main, function,
// trigger and display parsers. All of this must come before parse, which needs the names to read
// the file. A failure is reported on the console and returned to the caller.
bool loadInterface(SimpleItf& itf, double m, double c, PilotItf* pilot) {
    itf.clear();
    const Constants constants = interfaceConstants(m, c);
    const int n = static_cast<int>(constants.names.size());
    itf.setConsts(n, constants.names.data(), constants.values.data());
    itf.setFuncConsts(n, constants.names.data(), constants.values.data());
    itf.setTrigConsts(n, constants.names.data(), constants.values.data());
    itf.setDispConsts(n, constants.names.data(), constants.values.data());
    itf.setVars(kVariableCount, kVariableList);
    itf.setFuncVars(kVariableCount, kVariableList);
    itf.setTrigVars(kVariableCount, kVariableList);
    itf.setDispVars(kVariableCount, kVariableList);
    itf.maxDisplays = 4;
    itf.pilotItf = pilot;
    const bool loaded = itf.parse(kParseFile, 1, 0, true);
    if (!loaded) {
        consoleLine("Unable to load interface.");
    }
    return loaded;
}

// Decides from the event, the counts so far and the time since the last survey. Nothing is asked
// on the first play. Random numbers are drawn only in the branches that reach them, so reordering
// the tests changes the sequence that later code receives.
Survey minderDecision(int event, const MinderFacts& facts, Random& random) {
    if (facts.plays == 1) {
        return Survey::None;
    }
    const int t = facts.secondsSinceSurvey;
    const auto A = [&facts](int e) { return countOf(facts.achieved, e); };
    const auto S = [&facts](int e) { return countOf(facts.surveys, e); };
    const auto u = [&random] { return random.floatRange(0.0f, 1.0f); };
    switch (event) {
    case CompleteNovice:
    case CompleteIntermediate:
    case CompleteExpert:
    case CompleteRamp: {
        const int surveys = S(event);
        // The first survey for a completed level is a full one, whatever the time and without a
        // random draw.
        if (surveys == 0) {
            return Survey::Full;
        }
        const float r = u();
        if (surveys == 1) {
            return t < 600 && r < 0.05f ? Survey::Full : Survey::None;
        }
        return t > 600 && r < 0.05f ? Survey::Short : Survey::None;
    }
    case FlorDeathBelt1:
    case FlorDeathBelt2: {
        // Both belts are counted together: two deaths on the first and one on the second reach the
        // limit of 3. Once Newbie has been completed these deaths no longer lead to a survey.
        if (A(CompleteNovice) > 0 || A(FlorDeathBelt1) + A(FlorDeathBelt2) < 3) {
            return Survey::None;
        }
        const float r = u();
        // Two ways to a short survey. At t = 400 with one survey given, a draw of 0.2 is enough;
        // at t = 900 with two given, the draw must be below 0.05.
        const bool early = t > 300 && S(FlorDeathBelt1) + S(FlorDeathBelt2) < 2 && r < 0.35f;
        return early || (t > 800 && r < 0.05f) ? Survey::Short : Survey::None;
    }
    case CrashLowerHalf: {
        // Asks only from the 3rd to the 17th crash and only while Trainee has not been completed.
        if (A(CompleteIntermediate) > 0 || A(CrashLowerHalf) < 3 || A(CrashLowerHalf) > 17) {
            return Survey::None;
        }
        const float r = u();
        if (t > 60 && S(CrashLowerHalf) < 1 && r < 0.85f) {
            return Survey::Short;
        }
        // A second, independent draw, made only when more than 800 seconds have passed.
        return t > 800 && u() < 0.05f ? Survey::Short : Survey::None;
    }
    case FlorDeathBelt3: {
        if (A(FlorDeathBelt3) > 9 || A(CompleteIntermediate) > 0) {
            return Survey::None;
        }
        const float r = u();
        consoleLine("ssls = " + std::to_string(t) + "  Nsvy7 = " +
                    std::to_string(S(FlorDeathBelt3)) + "  rrg = " + Tarn::realText(r));
        if (t > 90 && S(FlorDeathBelt3) < 1 && r < 0.85f) {
            return Survey::Short;
        }
        return t > 800 && u() < 0.05f ? Survey::Short : Survey::None;
    }
    case TooSlowToBottom: {
        if (A(TooSlowToBottom) < 3) {
            return Survey::None;
        }
        const float r = u();
        const bool early = t > 300 && S(TooSlowToBottom) < 2 && r < 0.15f;
        return early || (t > 800 && r < 0.05f) ? Survey::Short : Survey::None;
    }
    default:
        return Survey::None;
    }
}

// Indexed by the number zoneOf returns. The first row's 171.0, 120.0 and 125.0 also stand in
// seededFlower as the starting height and the floor range, so they should change together.
const std::array<Zone, 3> kZones = {{
    {35.0, 171.0, 2.5307274125, 2.8797932625, 10.5, -10.0, -1.0, 120.0, 125.0, 1.0, 2.0},
    {-35.0, 48.0, 0.3665191425, 0.453785605, 7.5, -10.0, -1.0, -15.0, -9.08, 0.2, 0.5},
    {35.0, -120.0, 2.827433385, 2.967059725, 10.0, -10.0, -0.5, -155.4, -155.3, 0.05, 0.45},
}};

// The borders belong to the lower zone: y = 144 gives 1 and y = 0 gives 2.
int zoneOf(double y) {
    return y > 144.0 ? 0 : y > 0.0 ? 1 : 2;
}

// The rate has a size from 5.5 to 12.5, and a second draw gives it either direction with equal
// chance. A slow turn near zero therefore cannot occur.
void drawSpin(Flower& flower, Random& random) {
    flower.angle = random.floatRange(0.0f, static_cast<float>(std::numbers::pi));
    flower.rate = 7.0 * random.uniform() + 5.5;
    if (random.uniform() < 0.5f) {
        flower.rate = -flower.rate;
    }
}

// A flower already on its way down in zone 0 when play begins. It starts at its terminal speed,
// between -5 and -0.5, with no sideways motion, so it simply falls from y 171 to its floor.
Flower seededFlower(Random& random) {
    Flower flower;
    flower.state = 2;
    flower.zone = 0;
    flower.y = 171.0;
    flower.x = 9.0 * random.uniform() - 4.5;
    flower.xLimit = flower.x;
    flower.vx = 0.0;
    flower.vy = -5.0 + 4.5 * random.uniform();
    flower.terminal = flower.vy;
    flower.atTerminal = true;
    flower.floor = random.floatRange(120.0f, 125.0f);
    drawSpin(flower, random);
    // Picks one of six neighbouring slots, 26 to 31, the flower pictures in kSceneImages; a draw
    // of 0.5 gives 26 + 3 = 29.
    flower.fallingSlot = 26 + static_cast<int>(std::floor(6.0 * random.uniform()));
    flower.flyingSlot = 25;
    return flower;
}

} // namespace drop

void Zelvane::wDropInit() {
    using namespace drop;
    // The mission object must exist first, since the helpers called below all reach it through
    // dropMission.
    dropMission = std::make_unique<DropMission>();
    DropMission& w = *dropMission;
    initItfData();
    setWorldNames({"Drop", "drop"});

    const float uBody = random.uniform();
    const float uRadius = random.uniform();
    // The masses come before wDropLoadItf, which passes the total and the damping to the parser as
    // constants.
    w.masses = massesFor(uBody, uRadius);
    w.maxThrust = kMaxThrust;

    wDropLoadItf();
    wDropInitMileStone();
    mileStone.writeLocData();

    w.level = levelFrom(mileStone.getLocIScore(kLevelScore));
    const auto& milestones = mileStone.getMilestones();
    // The size is checked before indexing, so a shorter milestone list reads as never landed.
    const bool landed = milestones.size() > LandOnBridge && milestones[LandOnBridge].achieved > 0;
    w.start = startFrom(mileStone.getLocIScore(kStartScore), landed);
    loadWorldGroup(kGroup, "Loading Drop resources");

    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    DataPlot& chart = pilotItf.plots[0];
    chart.init(screenWidthF, screenHeightF, 0.9f, true, 0.8f, 0.02f, 0.99f, 0.2f);
    chart.setFixedLimits(3, -2.0f, 2.0f, true);
    chart.setFixedLimits(4, -2.2f, 2.2f, true);
    chart.letter = 'A';
    w.displayTimer = 500.0;
    w.triggerValues.fill(0.0);

    view.setDomain(90.0, 600.0);
    view.clampTop = true;
    view.topMax = 400.0;
    view.clampBottom = true;
    view.bottomMin = viewBottom(w.level);
    view.clampLeft = true;
    view.leftMin = -31.5;
    view.clampRight = true;
    view.rightMax = 31.5;
    w.pierY = pierHeight(w.level);
    if (w.start == Top) {
        view.fitVertical(1.0, 5.0, 0.0, 394.0, 400.0, 0.8);
    } else {
        view.placeFOV(5.0, 0.0, 246.0, 0.5, 0.5);
    }

    for (const ScreenImage& image : kMenuImages) {
        imageManager.setScreenImage(image.slot, image.id, image.fraction, image.pixels);
    }

    // The menu is built only when the world is entered for a selection. Otherwise the stored level
    // and start are used as they are.
    if (selectOnEntry) {
        MenuFacts facts;
        facts.level = w.level;
        facts.start = w.start;
        for (const MileStone::Milestone& milestone : milestones) {
            facts.achieved.push_back(milestone.achieved);
        }
        w.menuDescription = levelMenu(facts);
        mission::setUpLevelMenu(*this, w.menu, w.menuDescription);
        // The stored choices as read above (a level outside the table reads as Newbie, a Bridge
        // never landed on as Top).
        w.menu.menu.selectElement(0, levelElement(w.level));
        w.menu.menu.selectElement(1, w.start);
    }

    mission::writeFrameDefaults(*this);
    selectOnEntry = false;
    worldLive = true;

    // With the menu showing, the second stage waits until wDropLevelSelect runs it; without one it
    // follows at once.
    if (!w.menu.active) {
        wDropInit2();
    }
}

// The callback runs the second stage once the choice is made. The level is read back from the
// stored score, the starting point from the menu itself.
void Zelvane::wDropLevelSelect(double step) {
    DropMission& w = *dropMission;
    mission::runLevelStep(*this, w.menu, w.menuDescription, step, [this, &w] {
        w.level = drop::levelFrom(mileStone.getLocIScore(drop::kLevelScore));
        w.start = w.menu.menu.getSelectedIdx(1) == drop::Bridge ? drop::Bridge : drop::Top;
        // The file as it is now: it may have been saved while the menu showed.
        wDropLoadItf();
        wDropInit2();
    });
}

void Zelvane::wDropInit2() {
    using namespace drop;
    DropMission& w = *dropMission;

    // Set again because the menu may have changed the level and the start since wDropInit.
    view.bottomMin = viewBottom(w.level);
    w.pierY = pierHeight(w.level);
    if (w.start == Top) {
        view.fitVertical(1.0, 5.0, 0.0, 394.0, 400.0, 0.8);
    } else {
        view.placeFOV(5.0, 0.0, 246.0, 0.5, 0.5);
    }

    // The usability check runs only if init succeeded, and both come before the access to
    // patches[0] below.
    if (!boundary.init(programFolder + kBoundaryPath) || !boundaryUsable(boundary)) {
        fatalError(kBoundaryFailure);
    }
    BdyPatch& sparkPatch = boundary.patches[0];
    sparkPatch.active = true;
    sparkPatch.timed = false;
    sparkPatch.sounds = false;

    wDropCraftHardCode();

    for (const SceneImage& image : kSceneImages) {
        imageManager.setImage(image.slot, image.id, image.metres, image.pixels);
        if (image.fixedAxis) {
            imageManager.setTypeRotateFixedAxis(image.slot, image.axisX, image.axisY, image.offsetX,
                                                image.offsetY);
        }
    }
    for (const ScreenImage& image : kScreenImages) {
        imageManager.setScreenImage(image.slot, image.id, image.fraction, image.pixels);
    }
    playClock.rotators[2].setTypeOpenClose(1, 0.0, 1.2, 0.5, 0.5);
    Rotator& propeller = playClock.rotators[0];
    propeller.type = Rotator::kContinuous;
    propeller.active = true;
    propeller.rate = 1.0;
    playClock.rotators[7].setTypeOpenClose(-1, 0.0, 1.5707, 2.0, 2.0);

    // These repeat the axes of slots 38 and 39 in kSceneImages. If one pair moves, the other must
    // follow, or the lasers part from their pictures.
    w.laserAxisX = {-15.0, 15.0};
    w.laserAxisY = {-23.0, -35.0};

    w.halo.initTools(&imageManager, &random);
    w.halo.init(6.5, 23);
    w.halo.setWobble(0.3, 1.5);
    w.halo.setTwinkles(0.6, 0.5, 0.5, 24);
    w.haloBuilt = true;
    w.twinkle.initTools(&imageManager, &random);
    w.twinkle.init(24);
    w.clock.initTools(&imageManager, &view);
    // The 0.06 and 54.0 repeat the needle's size in kScreenImages, slot 43.
    w.clock.setImgIndices(0.06, 54.0, 16.4);
    w.clock.setCenterF(0.1, 0.84);
    w.clock.setMarker(0.02, 0.04, 0.65);
    w.clock.setBackImg();
    w.clock.setTime(0.0);
    w.sparkler.init(Tarn::getImage("IMAGE_SPARK8YW"), &view, &random, 0.5, 2.0, 0.08, 8.0, -2.0);
    w.explosions[0].init(120, Tarn::getImage("IMAGE_SPARK8PP"), &view, &random, 1.0, 40.0, 2.2, 0.2,
                         8.0, 0.0, 241.25, 0.0, 0.0, -2.0);
    // Explosions 1 to 32 are the flowers' and the lasers' bursts, made at each burst; their
    // particles are reserved here for the largest (64), so that nothing is allocated in flight.
    for (std::size_t e = 1; e < w.explosions.size(); ++e) {
        w.explosions[e].particles.reserve(64);
        w.explosions[e].lifetimes.reserve(64);
    }
    w.flowerDot = Tarn::getImage("IMAGE_DOTGRAY16");
    w.laserDot = Tarn::getImage("IMAGE_DOTB");
    w.nextExplosion = 1;

    struct PathRow {
        const char* file;
        int sets;
        int particles;
        double traversal;
        double spread;
        double spreadTime;
        double jitter;
    };
    // One row for each element of w.powder, since the loop below takes the row with the path's own
    // index.
    constexpr PathRow kPaths[] = {
        {"res/freeFall/bezier1.txt", 32, 32, 6.0, 6.0, 0.6, 0.025},
        {"res/freeFall/bezier2.txt", 33, 33, 6.0, 6.0, 0.6, 0.025},
        {"res/freeFall/bezier3.txt", 34, 34, 4.0, 6.0, 0.6, 0.02},
    };
    const char* const dots[] = {"IMAGE_DOTR", "IMAGE_DOTY", "IMAGE_DOTO",
                                "IMAGE_DOTG", "IMAGE_DOTB", "IMAGE_DOTP"};
    for (std::size_t p = 0; p < w.powder.size(); ++p) {
        PowderPath& path = w.powder[p];
        const PathRow& row = kPaths[p];
        path.initTools(&random, &view);
        path.init(programFolder + row.file, row.sets, row.particles, row.traversal, row.spread,
                  row.spreadTime, row.jitter);
        // Keeps the outcome for each path, so later code can tell a path whose file did not load.
        w.powderLoaded[p] = path.initialized;
        for (int type = 0; type < 6; ++type) {
            path.initType(type, Tarn::getImage(dots[type]), 0.1, 16.0, 0.2);
        }
    }

    mission::writeFrameDefaults(*this);
    locRecorder.setUp(&view, mouse, nullptr);

    // The bests are spread out: Newbie is integer score 0, Trainee 1 and Dandy 4, while Prodigy is
    // a percentage and so lives in the real scores.
    w.prior = priorBests(mileStone.getLocIScore(0), mileStone.getLocIScore(1),
                         mileStone.getLocIScore(4), mileStone.getLocDScore(0));
    if (w.prior.resetProdigy) {
        mileStone.setLocDScore(0, kNoBest);
        mileStone.writeLocData();
    }

    // The result is kept for the log below, which records the interface text only when its time
    // tag has changed.
    const bool tagChanged = mileStone.setParseTimeTag(UpdateParseFile, simpleItf.timeTag);
    if (w.start == Bridge) {
        mileStone.addLocAchievement(SkipBridge);
    }
    mileStone.writeLocData();

    keyManager.createLogEntryStart(kWorld, w.level, w.start, true);
    if (tagChanged) {
        keyManager.createLogEntryParseCode(simpleItf.timeTag, simpleItf.parsedText(), 0, nullptr);
        if (!parseOk) {
            keyManager.createLogEntryParseError();
        }
    }
    // Tells wDropDestroy that the explosions, powder paths and sparkler have been set up and need
    // clearing.
    w.secondStage = true;
    worldLive = true;
}

// Puts a run back to its start: new craft, fresh belt speeds, cleared belts, flowers and lasers,
// then the clock. The masses are those drawn in wDropInit and stay the same, while the belt speeds
// are drawn anew on each call.
void Zelvane::wDropCraftHardCode() {
    using namespace drop;
    DropMission& w = *dropMission;
    w.maxThrust = kMaxThrust;
    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft, w.masses.body, w.start);
    pilotItf.blocks[0].sensors[254] = w.masses.noFeet;
    w.laserArmed = {true, true};
    w.rightPier = false;
    w.leftPier = false;
    w.inTime = true;
    w.complete = false;

    const float u1 = random.uniform();
    const float u2 = random.uniform();
    const float u3 = random.uniform();
    w.beltSpeed = beltSpeedsFor(u1, u2, u3);

    // The labels and hints, each board cleared first; none has stages.
    for (int b = 0; b < 10; ++b) {
        billboards[b].reset();
        billboards[b].gap = 0.5;
    }
    char text[32];
    // Returns a copy because the one text buffer is reused for each label. The sign is kept, so a
    // speed of -8.5 reads "-8.50 m/s".
    const auto speedText = [&text](double speed) {
        std::snprintf(text, sizeof text, "%.2f m/s", speed);
        return std::string(text);
    };
    billboards[2].addToMessage(speedText(w.beltSpeed[0]), 1, 0, -12.38, 193.6, 1.0);
    billboards[7].addToMessage("Next Belt", 1, 0, -12.42, 116.2, 0.85);
    billboards[7].addToMessage(speedText(w.beltSpeed[1]), 1, 0, -12.42, 114.4, 0.95);
    billboards[4].addToMessage(speedText(w.beltSpeed[1]), 1, 0, 11.86, 59.87, 1.0);
    billboards[6].addToMessage(speedText(w.beltSpeed[2]), 1, 0, -11.67, -105.85, 1.0);
    if (w.level == Practice) {
        billboards[8].addToMessage("Hold Tight", 1, 0, 11.57, -20.0, 1.3);
    } else if (w.level == Newbie) {
        billboards[8].addToMessage("Almost Done", 1, 0, 11.57, -20.0, 1.15);
    } else {
        billboards[8].addToMessage("Slot Ahead", 1, 0, 11.57, -20.0, 1.0);
        billboards[9].addToMessage("End in Sight", 1, 0, -12.5, -165.3, 0.9);
    }
    billboards[0].gap = 0.5;

    // The speeds are all negative, so the middle wheel's rate is negated to turn it the other way:
    // belts of -9, -12 and -3 give -1.5, 2.0 and -0.5.
    const double rates[] = {w.beltSpeed[0] / 6.0, -w.beltSpeed[1] / 6.0, w.beltSpeed[2] / 6.0};
    for (int k = 0; k < 3; ++k) {
        Rotator& wheel = playClock.rotators[4 + k];
        wheel.type = Rotator::kContinuous;
        wheel.active = true;
        wheel.rate = rates[k];
        w.beltTime[static_cast<std::size_t>(k)] =
            travelTime(k, w.beltSpeed[static_cast<std::size_t>(k)]);
    }
    w.tolerance = beltTolerance(w.level);
    w.holdTime = kHoldTime;
    w.beltState.fill(0);
    w.beltEngaged.fill(false);
    w.beltDistance.fill(0.0);
    w.beltMatchedMark.fill(false);
    w.beltPending.fill(false);
    w.beltIndex = 0;
    w.flowerCount = 0;
    w.flowers.fill(Flower{});
    w.flowerNext = 0;
    w.spawnClock = 0.0;
    w.spawnInterval = 0.1;
    // Practice starts with an empty sky. The other levels get seven flowers at once, and
    // flowerNext is left at the place after the last of them.
    if (w.level != Practice) {
        for (int i = 0; i < 7; ++i) {
            w.flowers[static_cast<std::size_t>(w.flowerNext)] = seededFlower(random);
            w.flowerNext = (w.flowerNext + 1) % kFlowerRing;
        }
    }
    w.laserTimer.fill(0.0);
    w.laserZapping.fill(false);
    w.bridgeTimer = 0.0;
    w.whole = true;
    w.broken = false;
    // Must come after the belt speeds have been drawn, since the allowed time depends on all
    // three.
    w.clockD = clockDuration(w.masses.total, w.masses.noFeet, w.beltSpeed[0], w.beltSpeed[1],
                             w.beltSpeed[2]);
    w.clock.setDuration(w.clockD);
    w.nextMark = 0;
}

void Zelvane::wDropLoadItf() {
    DropMission& w = *dropMission;
    // Needs the masses in place. The outcome is kept in parseOk, which wDropInit2 reads when it
    // writes the log.
    parseOk = drop::loadInterface(simpleItf, w.masses.total, w.masses.damping, &pilotItf);
    w.armedTriggers = 0;
}

void Zelvane::wDropInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = drop::eventNames();
    // Five integer scores, because Dandy's best is read from index 4. These are the starting
    // values for a player without saved progress.
    progress.intScores = {0, 0, 1, 0, 0};
    progress.realScores = {0.0};
    progress.fileName = drop::kMilestoneFile;
    progress.surveyQuestions = MileStone::standardSurveyQuestions();
    progress.surveyMinder = [this](MileStone&, int event) { wDropSurveyMinder(event); };
    mileStone.enterWorld(progress);
}

void Zelvane::wDropSurveyMinder(int event) {
    drop::MinderFacts facts;
    facts.plays = mileStone.getLocNPlay();
    facts.secondsSinceSurvey = MileStone::timeTag() - mileStone.getLocLastSurvey();
    // Both lists are filled in milestone order, so an event number finds its achieved count and
    // its survey count at the same index.
    for (const MileStone::Milestone& milestone : mileStone.getMilestones()) {
        facts.achieved.push_back(milestone.achieved);
        facts.surveys.push_back(milestone.surveys);
    }
    const drop::Survey survey = drop::minderDecision(event, facts, random);
    if (survey == drop::Survey::None) {
        return;
    }
    if (survey == drop::Survey::Full) {
        mileStone.startFullSurvey(event);
    } else {
        mileStone.startShortSurvey(event);
    }
    // The survey's variant is drawn and not used: every survey shows its who page alike.
    (void)random.intRange(0, 1);
}

void Zelvane::wDropDestroy() {
    DropMission& w = *dropMission;
    mission::destroyMission(*this, drop::kGroup, "Unloading Drop resources", [&w, this] {
        // If the world is left from the menu, the second stage never ran and there is nothing to
        // clear. The flag is reset further down, after it has been used here.
        if (w.secondStage) {
            for (Explosion& explosion : w.explosions) {
                explosion.clear();
            }
            for (PowderPath& path : w.powder) {
                path.clear();
            }
            w.sparkler.freePool();
        }
        w.haloBuilt = false;
        w.menu.active = false;
        w.secondStage = false;
        locRecorder.close();
    });
}
