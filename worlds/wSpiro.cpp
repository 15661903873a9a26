// World 15, Spiro: its set-up (the settings and plot, the view, the wheel's boundary, the craft
// built in code, the image slots, the interface file, the level, the milestones with their
// survey minder, the start entries) and leaving the world.
#include "worlds/wSpiro.h"

#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Explosion.h"
#include "toolkit/Random.h"
#include "worlds/missionCraft.h"
#include "worlds/missionFrame.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace spiro {

namespace {

// The craft's masses in craft coordinates before the body is moved into place.
constexpr mission::MassRow kMasses[] = {
    {"IMAGE_POKEY", true, 2.0, 0.0, 0.0, 1.0, 2.0},  {"IMAGE_WRB", false, 4.0, 3.0, 0.0, 0.9, 1.8},
    {"IMAGE_WRB", false, 4.0, 0.0, 3.0, 0.9, 1.8},   {"IMAGE_WRB", false, 4.0, -3.0, 0.0, 0.9, 1.8},
    {"IMAGE_WRB", false, 4.0, 0.0, -3.0, 0.9, 1.8},  {"IMAGE_WPG", false, 0.5, 3.5, -3.5, 0.5, 1.0},
    {"IMAGE_WPG", false, 0.5, 3.5, 3.5, 0.5, 1.0},   {"IMAGE_WPG", false, 0.5, -3.5, 3.5, 0.5, 1.0},
    {"IMAGE_WPG", false, 0.5, -3.5, -3.5, 0.5, 1.0},
};
// Mass 0 is the hub, 1 to 4 the arm ends and 5 to 8 the light corner masses that carry balloons.
// The thruster, rod and gyro tables and the loops in buildCraft use these indices, so a row moved
// in kMasses must be followed there.
constexpr int kMassCount = 9;
static_assert(std::size(kMasses) == kMassCount);

// Three thrusters on each of masses 1 to 4: the main one toward the hub, then the two side ones
// 0.17 pi either side of the outward direction.
struct ThrusterRow {
    int mass;
    // Radians in craft coordinates. Mass 2 sits at (0, 3), so its outward direction is 1.5708;
    // adding and taking away 0.5341 gives the side angles 2.1049 and 1.0367, and -1.5708 points
    // back to the hub.
    double angle[3];
    // Command channel of each thruster. The two side thrusters of a mass share one channel, so
    // they fire together and their crosswise parts cancel: at 4.0 each, 2 * 4.0 * cos(0.5341)
    // leaves about 6.9 along the arm.
    int channel[3];
};
constexpr double kPi = std::numbers::pi;
constexpr ThrusterRow kThrusters[] = {
    {1, {kPi, 0.5340707505, -0.5340707505}, {0, 6, 6}},
    {2, {-kPi / 2.0, 2.104867076, 1.036725574}, {1, 7, 7}},
    {3, {0.0, 3.6756634, 2.6075219}, {2, 4, 4}},
    {4, {1.5708, -1.036725574, -2.104867076}, {3, 5, 5}},
};
constexpr double kMainThrust = 140.0;
constexpr double kSideThrust = 4.0;

constexpr double kBalloonBuoyancy = 10.0;
constexpr double kBalloonRadius = 1.6;
constexpr double kBalloonPixels = 128.0;
constexpr double kWobbleAmplitude = 0.05;

struct RodRow {
    // Ends of the rod as indices into kMasses.
    int a;
    int b;
    const char* image;
};
// The row number is the constraint number, and rods 0 to 6 also share theirs with a gyro. Rods 0
// to 3 are the spokes, 4 to 6 join neighbouring arm ends, and 7 to 14 hold the corner masses. No
// rod joins masses 4 and 1; buildCraft puts a spring in that gap.
constexpr RodRow kRods[] = {
    {0, 1, "IMAGE_RODB"}, {0, 2, "IMAGE_RODB"}, {0, 3, "IMAGE_RODB"}, {0, 4, "IMAGE_RODB"},
    {1, 2, "IMAGE_RODB"}, {2, 3, "IMAGE_RODB"}, {3, 4, "IMAGE_RODB"}, {1, 6, "IMAGE_RODO"},
    {6, 2, "IMAGE_RODO"}, {2, 7, "IMAGE_RODO"}, {7, 3, "IMAGE_RODO"}, {3, 8, "IMAGE_RODO"},
    {8, 4, "IMAGE_RODO"}, {4, 5, "IMAGE_RODO"}, {5, 1, "IMAGE_RODO"},
};
constexpr int kRodCount = 15;
constexpr int kGyroRods = 7; // rods 0 to 6 carry gyros 0 to 6
// One more than the rods that carry gyros: gyro 7 is put on no rod and is tied only to masses 1
// and 4, the pair joined by the spring.
constexpr int kGyroCount = 8;
// Each mass's gyro pointers in order; the first one of masses 1 to 4 is the rod from the hub.
struct GyroRow {
    int mass;
    // How many entries of gyros are used. The zeros after them are padding and do not mean gyro 0.
    int count;
    int gyros[4];
};
constexpr GyroRow kGyros[] = {
    {0, 4, {1, 2, 3, 4}}, {1, 3, {0, 4, 7, 0}}, {2, 3, {1, 4, 5, 0}},
    {3, 3, {2, 5, 6, 0}}, {4, 3, {3, 6, 7, 0}},
};

} // namespace

// The order is shared with fillVariables, which writes the values by position, and the number of
// names must equal kVariableCount. A name added or moved here needs the same change there.
const char* const kVariableList = "x,y,vx,vy,X,Y,vX,Vx,VX,vY,Vy,VY";

// Only 0 selects the challenge; any other setting, negative ones included, is practice. Since a
// file that gives no setting reads as 0, it also lands in the challenge.
Level levelFrom(int setting) {
    return setting == 0 ? Challenge : Practice;
}

// The list becomes the milestone list in wSpiroInitMileStone, and the event constants index the
// milestones made from it, as wSpiroInit does with MissionComplete. Position therefore matters,
// not just the text.
const std::vector<std::string>& eventNames() {
    static const std::vector<std::string> names = {
        "PoppedFirstOrb", "PoppedLastOrb",  "ResetOrbs",       "PoppedLastOrb", "Crash",
        "PoppedBalloon",  "CompleteCourse", "MissionComplete", "PilotUpdate",
    };
    return names;
}

// minderPlan picks questions by index, 0 to 18, and splits them into the groups 0 to 2, 3 to 9, 10
// to 14 and 15 to 18. Adding, removing or moving a question means changing those ranges and the
// full survey's list as well.
const std::vector<std::string>& surveyQuestions() {
    static const std::vector<std::string> questions = {
        "How hard were you CONCENTRATING?",
        "Did you ENJOY what you were doing?",
        "Was it INTERESTING?",
        "How much CHOICE did you have in what you were doing?",
        "Did you feel in CONTROL?",
        "Did you WISH you were doing SOMETHING ELSE?",
        "How IMPORTANT was the activity to you?",
        "Was it CHALLENGING?",
        "How much were you using your SKILLS?",
        "How IMPORTANT was it to your FUTURE GOALS?",
        "Were you feeling HAPPY?",
        "Were you feeling CREATIVE?",
        "Were you feeling EXCITED?",
        "Were you feeling PROUD?",
        "Were you feeling ACTIVE?",
        "Were you feeling STRESSED?",
        "Were you feeling IRRITATED?",
        "Were you feeling RELAXED?",
        "Were you feeling WORRIED?",
    };
    return questions;
}

// Works in stages: masses with their thrusters and balloons, then the single body moved to the
// start, then rods, gyros, wobble and spring, which refer to masses by index. It draws four
// numbers from the generator, one for each balloon.
void buildCraft(TinkerToy& craft, Random& random) {
    mission::defineMasses(craft, kMasses);
    for (int i = 0; i < kMassCount; ++i) {
        for (const ThrusterRow& t : kThrusters) {
            // Masses without a row, the hub and 5 to 8, pass through this loop with no thrusters
            // set.
            if (t.mass != i) {
                continue;
            }
            // In these arrays entry 0 is the main thruster and entries 1 and 2 the side ones, the
            // same order as angle and channel in the row.
            const int absolute[] = {0, 0, 0};
            const int oneWay[] = {1, 1, 1};
            const double maxThrust[] = {kMainThrust, kSideThrust, kSideThrust};
            const double sign[] = {1.0, 1.0, 1.0};
            const std::string nozzle[] = {"IMAGE_NOZZLE", "IMAGE_NOZZLE", "IMAGE_NOZZLE"};
            const std::string flame[] = {"IMAGE_FLAMEG", "IMAGE_FLAMEG", "IMAGE_FLAMEG"};
            const double nozzlePixels[] = {64.0, 64.0, 64.0};
            const double nozzleMetres[] = {1.2, 0.5, 0.5};
            const double flameWidth[] = {32.0, 32.0, 32.0};
            const double flameLength[] = {64.0, 64.0, 64.0};
            const double flameMetres[] = {3.0, 2.0, 2.0};
            const TinkerToy::ThrusterFlames flames{
                nozzle, flame, nozzlePixels, nozzleMetres, flameWidth, flameLength, flameMetres};
            craft.setThrusterParams(i, 3, t.angle, absolute, oneWay, maxThrust, sign, t.channel,
                                    &flames);
        }
        if (i >= 5) {
            // Masses 5 to 8 take the channels kBalloonFirst to kBalloonFirst + 3, the same four
            // that wSpiroInitPlots sets to 1.0.
            craft.setBalloonParams(i, "IMAGE_BUBBLE1", kBalloonFirst + (i - 5), kBalloonBuoyancy,
                                   kBalloonRadius, kBalloonPixels);
        }
    }
    // One body made of masses 0 to 8; the last index is included.
    const int first[] = {0};
    const int last[] = {kMassCount - 1};
    craft.defineBodies(1, first, last);
    craft.shiftBodyPointTo(0, 0, kStartX, kStartY);
    craft.finishDefinition();
    craft.enableThrustSound();

    // The counts are given before any rod or gyro is filled in, and must cover the highest indices
    // used below, rod 14 and gyro 7.
    craft.setNumberOfConstraints(kRodCount, kGyroCount);
    for (int c = 0; c < kRodCount; ++c) {
        craft.setConstraintConstLength(c, kRods[c].a, kRods[c].b);
        craft.setConstraintImage(c, kRods[c].image, 64, 28);
        if (c < kGyroRods) {
            craft.addGyroToConstraint(c, c);
        }
    }
    for (const GyroRow& row : kGyros) {
        for (int k = 0; k < row.count; ++k) {
            craft.associateMassWithGyro(row.mass, row.gyros[k]);
        }
    }
    // The pilot is told g as kGravity; the craft takes the same constant with its sign turned.
    craft.setGravity(-kGravity);
    // A separate draw for each balloon spreads their phases over about a full turn (6.28), so the
    // four do not wobble in step on their shared channel.
    for (int i = 5; i < kMassCount; ++i) {
        craft.setBalloonWobbleDat(i, kWobbleChannel, kWobbleAmplitude,
                                  6.28 * static_cast<double>(random.uniform()));
    }
    craft.setNumberOfSprings(1);
    // The spring closes the ring of arm ends between masses 4 and 1, where kRods has no rod. It is
    // attached only while both masses are active.
    if (craft.checkMassActive(1) && craft.checkMassActive(4)) {
        craft.attachSpring(0, 1, 4, 15.0, 2.0);
    }
    craft.setSpringImg(0, "IMAGE_RODB", 64, 28, false, 0.6);
}

mission::Interface interfaceDescription() {
    mission::Interface itf;
    itf.parseFile = kParseFile;
    // Names and values pair up by position, nine of each. Several spellings share one value, so
    // the pilot may write Fmax, FMax or fMax for the same limit.
    itf.constantNames = {"g", "G", "m", "M", "Fmax", "FMax", "fMax", "Omega", "omega"};
    itf.constantValues = {kGravity,   kGravity,   kCraftMass, kCraftMass, kMaxThrust,
                          kMaxThrust, kMaxThrust, kOmega,     kOmega};
    // The four sections offer the same variables, so an expression valid in one can use the same
    // names in the others.
    itf.sections = {
        {mission::InterfaceSection::Main, kVariableList, kVariableCount},
        {mission::InterfaceSection::Functions, kVariableList, kVariableCount},
        {mission::InterfaceSection::Triggers, kVariableList, kVariableCount},
        {mission::InterfaceSection::Displays, kVariableList, kVariableCount},
    };
    itf.maxDisplays = kMaxDisplays;
    itf.inputs = 4;
    itf.discreteInputs = 0;
    itf.customFirst = true;
    itf.failureLine.clear();
    itf.successLine.clear();
    return itf;
}

// Four inputs fill twelve places, because the spellings in kVariableList repeat them: places 6 to
// 8 (vX, Vx, VX) get vx and 9 to 11 (vY, Vy, VY) get vy. The caller's array must hold
// kVariableCount values.
void fillVariables(double x, double y, double vx, double vy, double values[kVariableCount]) {
    // "x,y,vx,vy,X,Y,vX,Vx,VX,vY,Vy,VY"
    const double ordered[kVariableCount] = {x, y, vx, vy, x, y, vx, vx, vx, vy, vy, vy};
    std::copy(ordered, ordered + kVariableCount, values);
}

// Builds one comma-separated line of names and values, for example
// NewWorld,SpiroPractice,parseTag,7,nFuncs,2,nDisplays,1,nTriggers,0,nSwitches,3. No line end is
// added.
std::string newWorldEntry(Level level, int parseTag, int functions, int displays, int triggers,
                          int switches) {
    return std::string("NewWorld,Spiro") + (level == Challenge ? "Challenge" : "Practice") +
           ",parseTag," + std::to_string(parseTag) + ",nFuncs," + std::to_string(functions) +
           ",nDisplays," + std::to_string(displays) + ",nTriggers," + std::to_string(triggers) +
           ",nSwitches," + std::to_string(switches);
}

// First chooses the kind of survey from the event's history, the time since the last survey and
// chance, then draws the questions. The draws come from the shared generator, so changing their
// number or order shifts every later random value.
SurveyPlan minderPlan(int event, const mission::MinderFacts& facts, Random& random) {
    using mission::SurveyAsked;
    // An event with no entry in the list counts as 0, so a short list reads as nothing achieved or
    // surveyed rather than being read past its end.
    const auto at = [](const std::vector<int>& counts, int e) {
        return e >= 0 && static_cast<std::size_t>(e) < counts.size()
                   ? counts[static_cast<std::size_t>(e)]
                   : 0;
    };
    SurveyAsked kind = SurveyAsked::None;
    bool anyCompleted = false;
    for (const int s : facts.surveys) {
        anyCompleted = anyCompleted || s > 0;
    }
    if (!anyCompleted) {
        // Until some milestone has a completed survey, any event leads to a short one, even Crash
        // or PilotUpdate, and r is not drawn. Afterwards those two events ask nothing.
        kind = SurveyAsked::Short;
    } else if (event >= 0 && event < EventCount && event != Crash && event != PilotUpdate) {
        const int t = facts.secondsSinceSurvey;
        const int s = at(facts.surveys, event);
        const int a = at(facts.achieved, event);
        // Drawn once here whichever event follows, even where the chosen branch does not look at
        // it.
        const float r = random.floatRange(0.0f, 1.0f);
        // Only ever raises kind to Short; a false condition leaves it at None, its value on
        // entering the switch.
        const auto shortIf = [&kind](bool condition) {
            if (condition) {
                kind = SurveyAsked::Short;
            }
        };
        switch (event) {
        case PoppedFirstOrb:
            if (s == 0 && a < 5) {
                shortIf(t > 120);
            } else {
                // This second draw happens only when both tests before it hold, so the number of
                // values taken from the generator depends on t and a.
                shortIf(t < 300 && a < 15 && random.uniform() < 0.1f);
            }
            break;
        case PoppedSecondOrb:
            if (s == 0 && a < 5) {
                shortIf(t > 120 && r < 0.2f);
            } else {
                shortIf(t < 300 && a < 15 && r < 0.1f);
            }
            break;
        case ResetOrbs:
            if (s == 0 && a < 5) {
                shortIf(t > 120);
            } else {
                shortIf(t < 300 && a < 35 && r < 0.15f);
            }
            break;
        case PoppedLastOrb:
            if (s == 0 && a < 5) {
                shortIf(t > 120 && r < 0.5f);
            } else {
                shortIf(t < 300 && a < 35 && r < 0.15f);
            }
            break;
        case PoppedBalloon:
            // With s = 0, a = 7, t = 200 and r = 0.4 the first test gives a short survey. With a =
            // 8 and the rest unchanged the other branch applies, and 0.4 is not below 0.15, so
            // nothing is asked.
            if (s == 0 && a < 8) {
                shortIf(t > 120 && r < 0.5f);
            } else {
                shortIf(t < 300 && a < 25 && r < 0.15f);
            }
            break;
        case CompleteCourse:
            // A first completion not yet surveyed is asked about at once, whatever the time or the
            // draw.
            if (s == 0) {
                kind = SurveyAsked::Short;
            } else if (a < 15) {
                shortIf(t < 300 && r < 0.2f);
            } else {
                shortIf(t > 500 && r < 0.02f);
            }
            break;
        case MissionComplete:
            // The only event that can lead to the full survey. From 15 completions on, once it has
            // been surveyed, it falls back to a rare short one.
            if (s == 0) {
                kind = SurveyAsked::Full;
            } else if (a < 15) {
                if (t < 300 && r < 0.2f) {
                    kind = SurveyAsked::Full;
                }
            } else {
                shortIf(t > 500 && r < 0.02f);
            }
            break;
        default:
            break;
        }
    }
    SurveyPlan plan;
    plan.kind = kind;
    if (kind == SurveyAsked::Short) {
        // Truncation turns a draw below 1 into 0 to count - 1. A draw of 0.5 each time gives a = 3
        // + 3 = 6, b = 10 + 2 = 12 and c = 15 + 2 = 17.
        const auto part = [&random](int count) {
            return static_cast<int>(static_cast<double>(random.uniform()) * count);
        };
        const int a = 3 + part(7);
        const int b = 10 + part(5);
        const int c = 15 + part(4);
        // The three fixed questions plus one from each of the ranges 3 to 9, 10 to 14 and 15 to
        // 18. The ranges do not overlap, so no question comes up twice.
        plan.questions = {0, 1, 2, a, b, c};
    } else if (kind == SurveyAsked::Full) {
        // Each of the 19 questions once, with the two halves of the mood questions, 10 to 14 and
        // 15 to 18, taking turns at the end.
        plan.questions = {0, 1, 2, 6, 3, 7, 4, 8, 5, 9, 10, 15, 11, 16, 12, 17, 13, 18, 14};
    }
    if (kind != SurveyAsked::None) {
        // The pages' extra choice of 0 or 1 is drawn so that the generator's sequence stays the
        // same; the survey pages have no use for it.
        (void)random.uniform();
    }
    return plan;
}

// One object for the whole program, made at the first call. It outlives a visit to the world,
// which is why wSpiroInitPlots has to set its fields back at the next entry.
WorldValues& worldValues() {
    static WorldValues values;
    return values;
}

} // namespace spiro

// The world's own functions.

using spiro::worldValues;

namespace {

struct SceneImage {
    int slot;
    const char* id;
    double size;
    double pixels;
    bool screen = false;
};
// Slots 1 to 3, then 5 to 22 (slot 4 and the rotators come between, in their order).
constexpr SceneImage kFirstImages[] = {
    {1, "IMAGE_WEBSQUARE", 158.0, 362.0},
    {2, "IMAGE_SPIROBG", 158.0, 600.0},
    {3, "IMAGE_BG_FF_REDLIGHT", 4.0, 118.0},
};
constexpr SceneImage kLaterImages[] = {
    {5, "IMAGE_SPIROBRIDGE", 150.0, 600.0},
    {6, "IMAGE_SPIROILS", 0.12, 136.0, true},
    {7, "IMAGE_SPIROILSNEEDLEH", 0.12, 136.0, true},
    {8, "IMAGE_SPIROILSNEEDLEV", 0.12, 136.0, true},
    {9, "IMAGE_WHEEL2_GB", 25.0, 160.0},
    {10, "IMAGE_BG_GRAY_8BY8", 158.0, 8.0},
    {11, "IMAGE_SPIROGATEC", 158.0, 600.0},
    {12, "IMAGE_SPIROGATEM", 158.0, 600.0},
    {13, "IMAGE_ORBCYAN", 6.0, 64.0},
    {14, "IMAGE_ORBMAGENTA", 6.0, 64.0},
    {15, "IMAGE_AXESRED", 10.0, 94.0},
    {16, "IMAGE_EHATR", 3.0, 27.0},
    {17, "IMAGE_EHATTHETA", 3.0, 27.0},
    {18, "IMAGE_SPIROTHRUSTSENSOR", 0.12, 136.0, true},
    {19, "IMAGE_HGEAR_ORANGE", 18.0, 160.0},
    {20, "IMAGE_SPIROTHRUSTSENSORR", 0.12, 136.0, true},
    {21, "IMAGE_RAILY", 20.0, 512.0},
    {22, "IMAGE_EXITSIGN", 6.0, 63.0},
};

void setSlot(ImageManager& images, const SceneImage& image) {
    if (image.screen) {
        images.setScreenImage(image.slot, image.id, image.size, image.pixels);
    } else {
        images.setImage(image.slot, image.id, image.size, image.pixels);
    }
}

// Starts the rotator from angle 0. The wheel is run without wrap and the blink with it.
void setContinuous(Rotator& rotator, double rate, bool wrap) {
    rotator.type = Rotator::kContinuous;
    rotator.angle = 0.0;
    rotator.rate = rate;
    rotator.active = true;
    rotator.wrap = wrap;
}

// The boundary must give the two halves of the hub wall as moving chains 1 and 2.
bool boundaryUsable(const BoundaryDef& boundary) {
    // The size is tested first, so the two lookups after it cannot run past the end of the chains.
    return boundary.chains.size() > static_cast<std::size_t>(spiro::kHubWallLast) &&
           boundary.chains[spiro::kHubWallFirst].dynamic &&
           boundary.chains[spiro::kHubWallLast].dynamic;
}

} // namespace

// The order matters: the state is reset before anything is stored in it, the interface file is
// read before the level, time tag and counts are taken from it, and the milestones are entered
// before the tag is compared with them. worldLive is set last, when everything it covers has been
// built.
void Zelvane::wSpiroInit() {
    using namespace spiro;
    WorldValues& w = worldValues();
    initItfData();
    setWorldNames({"Spiro", "spiro"});
    wSpiroInitPlots();
    loadWorldGroup(kGroup, "Loading Spiro resources");

    view.setDomain(kWorldWidth, kWorldWidth);
    view.clampTop = true;
    view.topMax = kWorldWidth;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = kWorldWidth;
    // Placed after the limits are set, so the opening view is chosen with the clamps already in
    // force.
    view.placeFOV(kIntroZoom, kStartX, kStartY, 0.5, 0.5);

    mission::readBoundary(*this, kBoundaryPath, kBoundaryFailure);
    // Stands before the loop below, which indexes these chains directly.
    if (!boundaryUsable(boundary)) {
        fatalError(kBoundaryFailure);
    }
    for (int c = kHubWallFirst; c <= kHubWallLast; ++c) {
        // The hub walls get the wheel centre as their reference point, the same centre that image
        // slots 4 and 5 turn about.
        boundary.chains[static_cast<std::size_t>(c)].setDynamicRef(kCentreX, kCentreY, 0.0);
    }

    wSpiroCraftHardCode();
    mission::writeFrameDefaults(*this);

    for (const SceneImage& image : kFirstImages) {
        setSlot(imageManager, image);
    }
    setContinuous(playClock.rotators[kBlinkRotator], 10.0, true);
    imageManager.setImage(4, "IMAGE_SPIROWHEEL", kWheelImageSize, 600.0);
    imageManager.setTypeRotateFixedAxis(4, kCentreX, kCentreY, 0.0, 0.0);
    // The pilot is told this same kOmega as Omega and omega, so the drawn wheel and the announced
    // rate must go on sharing the constant.
    setContinuous(playClock.rotators[kWheelRotator], kOmega, false);
    for (const SceneImage& image : kLaterImages) {
        setSlot(imageManager, image);
    }
    imageManager.setTypeRotateFixedAxis(5, kCentreX, kCentreY, 0.0, 0.0);
    imageManager.setTypeRotateFixedAxis(15, kCentreX, kCentreY, 357.0 / 94.0, 333.0 / 94.0);
    w.dotCyan = Tarn::getImage("IMAGE_DOTC");
    w.dotMagenta = Tarn::getImage("IMAGE_DOTM");
    for (auto& explosion : w.explosions) {
        // Assigning a new object frees one still held from before; wSpiroDestroy empties these
        // slots again.
        explosion = std::make_unique<Explosion>();
    }

    wSpiroLoadItf();
    // A file without settings, or one that did not parse, gives the interface's line and 0.
    const int setting = simpleItf.getDiscreteSettings();
    w.level = levelFrom(setting);
    consoleLine("Event Type = " + std::to_string(setting));

    locRecorder.close();
    locRecorder.setUp(&view, mouse, nullptr);

    wSpiroInitMileStone(); // also counts the play, takes the time tags and writes the file

    // Stays false when the file did not parse, so a failed file neither stores a time tag nor adds
    // its text to the log below.
    w.newParseVersion = false;
    if (parseOk) {
        w.newParseVersion = mileStone.setParseTimeTag(PilotUpdate, simpleItf.timeTag);
    }
    // Written again because setParseTimeTag may have changed the record since wSpiroInitMileStone
    // wrote it.
    mileStone.writeLocData();

    const std::vector<MileStone::Milestone>& milestones = mileStone.getMilestones();
    // The size test guards the lookup. The welcome depends on the mission having been completed at
    // least once in the milestone record.
    if (milestones.size() > static_cast<std::size_t>(MissionComplete) &&
        milestones[MissionComplete].achieved > 0) {
        w.mission.note = random.intRange(1, 4) == 1 ? "Note: WELCOME BACK, PILOT."
                                                    : "Note: WELCOME BACK, DIZZY.";
    } else {
        w.mission.note = "Note: ORBS MAKE BARRIERS BLOW.";
    }

    keyManager.createLogEntry(newWorldEntry(w.level, simpleItf.timeTag,
                                            simpleItf.pilotFunctionCount(), simpleItf.nDisplays,
                                            simpleItf.triggerCount(), simpleItf.switchCount()));
    if (w.newParseVersion) {
        keyManager.addFileToLog(simpleItf.parsedText(), "parse");
    }
    worldLive = true;
}

// Puts the world's lasting values and the pilot's plot back to their start. It has to run before
// wSpiroInit sets the note, since replacing w.mission would wipe it.
void Zelvane::wSpiroInitPlots() {
    using namespace spiro;
    WorldValues& w = worldValues();
    double* commands = pilotItf.blocks[0].commands;
    for (int c = kSideFirst; c < kSideFirst + 4; ++c) {
        commands[c] = 0.0;
    }
    // The side thrusters start at 0 and the balloons at 1.0, in line with popped being cleared to
    // false.
    for (int c = kBalloonFirst; c < kBalloonFirst + 4; ++c) {
        commands[c] = 1.0;
    }
    w.popped.fill(false);

    // The plot array is owned through a raw pointer, so it must be null or come from new[]. The
    // old one is freed before the new one is stored, and plotCount has to match the new length.
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    DataPlot& plot = pilotItf.plots[0];
    plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.01f, 0.75f, 0.13f, 0.81f);
    plot.setFixedLimits(1, 0.0f, 1.5f, false);

    w.mission = Mission{};
    w.slosh = Slosh{};
    w.sensor = ThrustSensor{};
    w.saturated = false;
    w.previousSaturated = false;
    w.ringOn = false;
    w.rayOn = false;
    w.ringReleased = true;
    w.rayReleased = true;
    w.polar = Polar{};
    w.theta = 0.0;
    w.side = 0;
    w.previousSide = 0;
    w.needles = Needles{};
    w.variables.fill(0.0);
    w.values = SimpleVarVals{};
    w.displayValues.clear();
    w.texts = PanelTexts{};
    w.passCodeWritten = false;
}

void Zelvane::wSpiroCraftHardCode() {
    using namespace spiro;
    PilotItfBlock& block = pilotItf.blocks[0];
    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft, random);
    // Read after buildCraft, because the body whose mass is passed on is defined there.
    block.sensors[kMassSensor] = craft.bodyMassInitial[0];
    // The channel that buildCraft gave the four balloons for their wobble.
    block.commands[kWobbleChannel] = -12.0;
    Rotator& wobble = playClock.rotators[kWobbleRotator];
    wobble.type = Rotator::kContinuous;
    wobble.rate = 5.0;
    wobble.wrap = true;
    wobble.active = true;
}

void Zelvane::wSpiroLoadItf() {
    mission::loadInterface(*this, spiro::interfaceDescription());
}

void Zelvane::wSpiroInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = spiro::eventNames();
    progress.fileName = spiro::kMilestoneFile;
    progress.surveyQuestions = spiro::surveyQuestions();
    // The callback keeps this pointer, so the game object must live as long as the milestones can
    // call it.
    progress.surveyMinder = [this](MileStone&, int event) { wSpiroSurveyMinder(event); };
    mileStone.enterWorld(progress);
}

void Zelvane::wSpiroSurveyMinder(int event) {
    mission::MinderFacts facts;
    facts.plays = mileStone.getLocNPlay();
    facts.secondsSinceSurvey = MileStone::timeTag() - mileStone.getLocLastSurvey();
    consoleLine("NPlay = " + std::to_string(facts.plays));
    consoleLine("Time since last survey = " + std::to_string(facts.secondsSinceSurvey));
    // With fewer than three plays nothing is asked and nothing is drawn from the generator; the
    // two console lines still appear.
    if (facts.plays < 3) {
        return;
    }
    // Fills two lists in step, so that entry e of both belongs to event e, as minderPlan expects.
    for (const MileStone::Milestone& milestone : mileStone.getMilestones()) {
        facts.achieved.push_back(milestone.achieved);
        facts.surveys.push_back(milestone.surveys);
    }
    const spiro::SurveyPlan plan = spiro::minderPlan(event, facts, random);
    // A plan of kind None starts nothing. The flag and the survey type passed on must agree with
    // the kind that filled the question list.
    if (plan.kind == mission::SurveyAsked::Short) {
        mileStone.startSurvey(event, plan.questions, false, MileStone::kShortSurvey);
    } else if (plan.kind == mission::SurveyAsked::Full) {
        mileStone.startSurvey(event, plan.questions, true, MileStone::kFullSurvey);
    }
}

void Zelvane::wSpiroDestroy() {
    spiro::WorldValues& w = worldValues();
    // The world's own clearing is handed over as a function for destroyMission to run. The
    // reference it holds stays valid because worldValues returns a static object.
    mission::destroyMission(*this, spiro::kGroup, "Unloading Spiro resources", [&w, this] {
        for (auto& explosion : w.explosions) {
            explosion.reset();
        }
        w.values = SimpleVarVals{};
        locRecorder.close();
    });
}
