// World 24, the lift mission: its set-up, its level menu, the craft with its payloads and rail
// car built in code, the interface file, the milestones, the survey minder and leaving the world.
#include "worlds/wLift.h"

#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "toolkit/Billboard.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Explosion.h"
#include "toolkit/Random.h"
#include "worlds/missionFrame.h"

#include <cmath>
#include <iostream>
#include <numbers>

namespace lift {

namespace {

// The scene's image slots: world images with their width in metres and pixels, and where one
// turns about a fixed axis, the axis and the image centre's offset from it.
struct SceneImage {
    int slot;
    const char* id;
    double metres;
    double pixels;
    // The axis and offset fields are read only when this is set; wLiftInit2 then makes a second
    // call that turns the slot into a fixed-axis image.
    bool fixedAxis = false;
    double axisX = 0.0;
    double axisY = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};
// The large pictures share this width and pixel count, about 0.0764 m per pixel, so that they fit
// together at one scale. Changing it for one picture alone would put it out of scale with its
// neighbours.
constexpr double kWide = 83.94;
constexpr double kWidePixels = 1098.0;
constexpr double kLaserOffset = 1.4116575591985427;
// An image id may appear in several slots because the axis belongs to the slot: the canopy stops
// and the laser each need one slot per place. The laser slots are not in order: 38 is laser 0, 39
// is laser 2 and 42 is laser 1.
constexpr SceneImage kSceneImages[] = {
    {0, "IMAGE_BASICGRID", 90.0, 300.0},
    {1, "IMAGE_LINKRINGOGT", 2.0, 152.0},
    {2, "IMAGE_LINKRINGZ", 2.0, 152.0},
    {3, "IMAGE_CROSSHAIRSR", 1.8, 52.0},
    {4, "IMAGE_BG_LIFTCENTERREF", kWide, kWidePixels},
    {5, "IMAGE_LIFT_CANOPYSTOPL", kWide, kWidePixels, true, 1.605, 121.1, 4.74, 0.65},
    {6, "IMAGE_LIFT_CANOPYSTOPR", kWide, kWidePixels, true, 28.348, 121.1, -4.74, 0.65},
    {7, "IMAGE_BG_LIFTA", kWide, kWidePixels},
    {8, "IMAGE_BG_LIFTB", kWide, kWidePixels},
    {9, "IMAGE_METERBOARD1", kWide, kWidePixels},
    {10, "IMAGE_METERBOARD2", kWide, kWidePixels},
    {11, "IMAGE_LIFTTRUSSA", kWide, kWidePixels},
    {12, "IMAGE_LIFTCANOPYPIERL", kWide, kWidePixels},
    {13, "IMAGE_LIFTCANOPYPIERR", kWide, kWidePixels},
    {14, "IMAGE_LIFTTRAY", kWide, kWidePixels},
    {15, "IMAGE_WHEEL2_GP", 4.32, 160.0},
    {16, "IMAGE_WHEEL2_GP", 4.19, 160.0},
    {17, "IMAGE_LIFTTRACK10", kWide, kWidePixels},
    {18, "IMAGE_LIFTTRACK3", kWide, kWidePixels},
    {19, "IMAGE_LIFTTRACKTURN", kWide, kWidePixels},
    {20, "IMAGE_WHEEL1_GP", 4.32, 160.0},
    {21, "IMAGE_SQUAREG8", 1.0, 8.0},
    {22, "IMAGE_SQUAREB8", 0.22, 8.0},
    {23, "IMAGE_SQUARER8", 0.22, 8.0},
    {24, "IMAGE_DOTR", 0.5, 16.0},
    {25, "IMAGE_LIFTBBOARD1", kWide, kWidePixels},
    {26, "IMAGE_BEAMO", 20.0, 256.0},
    {27, "IMAGE_BEAMODOT", 20.0, 256.0},
    {28, "IMAGE_LIFT_CANOPYSTOPL", kWide, kWidePixels, true, 48.157, 116.0, 4.74, 0.65},
    {29, "IMAGE_LIFT_CANOPYSTOPR", kWide, kWidePixels, true, 74.9, 116.0, -4.74, 0.65},
    {30, "IMAGE_SQUAREG_GR16", 1.0, 16.0},
    {31, "IMAGE_LIFTTRAYFLIP", kWide, kWidePixels},
    {32, "IMAGE_BG_LIFTC", kWide, kWidePixels},
    {33, "IMAGE_BG_LIFTD", kWide, kWidePixels},
    {34, "IMAGE_BG_LIFTE", kWide, kWidePixels},
    {35, "IMAGE_METERBOARD1FLIP", kWide, kWidePixels},
    {36, "IMAGE_METERBOARD2FLIP", kWide, kWidePixels},
    {37, "IMAGE_BG_LIFTF", kWide, kWidePixels},
    {38, "IMAGE_LASERZAPPER", 50.0, 1098.0, true, kLaser0X, kLaser0Y, kLaserOffset, 0.0},
    {39, "IMAGE_LASERZAPPER", 50.0, 1098.0, true, kLaser2X, kLaser2Y, kLaserOffset, 0.0},
    {40, "IMAGE_LIFTLASERTRUSS", kWide, kWidePixels},
    {41, "IMAGE_REDLASER", 1.0, 128.0},
    {42, "IMAGE_LASERZAPPER", 50.0, 1098.0, true, kLaser1X, kLaser1Y, kLaserOffset, 0.0},
    {43, "IMAGE_BG_GRAY_8BY8", 180.0, 8.0},
    {44, "IMAGE_LIFTTRACKJOIN", kWide, kWidePixels},
    {45, "IMAGE_LIFTTRACKPBRACK", kWide, kWidePixels},
    {46, "IMAGE_GREENDISK", 1.0, 25.0},
};
// Screen images 47 to 50: the pilot's shapes at 0.1 of the width.
constexpr const char* kShapeImages[] = {"IMAGE_PNADA", "IMAGE_PCIRCLE", "IMAGE_PSQUARE",
                                        "IMAGE_PSTAR"};

// The craft's masses: image, mass (payload pads and balloons get theirs from the draws),
// position, radius, image metres, kind.
enum MassKind { Plain, Pad, Balloon1, Balloon2, PayloadPad1, PayloadPad2 };
struct MassRow {
    const char* image;
    // The payload pads' 0.0 is replaced in buildCraft. The balloons keep the 0.1 from their rows,
    // and only their buoyancy comes from the draws.
    double mass;
    double x;
    double y;
    double radius;
    double metres;
    MassKind kind;
};
constexpr double kPadStiffness = 500.0;
constexpr double kPadDamping = 30.0;
constexpr double kMassPixels = 64.0;
// The car's right mass lies 6 * tan(0.314) = 1.95 m below its left one, following a slope of 18
// degrees. This must stay above kMassRows, which uses it: values set at start-up within one file
// are set in the order they are written.
const double kCarRightY = kCarY - 6.0 * std::tan(0.3141592653);
// kConstraintRows names masses by their position here, so a row cannot be moved or inserted
// without renumbering the constraints. Masses 1 to 4 are the first payload, 6 and 7 the car, 8 to
// 11 the second payload. The first row's height is replaced by the drawn start height.
const MassRow kMassRows[kMasses] = {
    {"IMAGE_POKEY", kPokeyMass, kShaft1X, 160.0, 1.0, 2.0, Plain},
    {"IMAGE_WGB", 0.0, 12.0, 119.9, 1.0, 2.0, PayloadPad1},
    {"IMAGE_WGB", 0.0, 18.0, 119.9, 1.0, 2.0, PayloadPad1},
    {"IMAGE_WCW", 0.1, 12.0, 125.0, 0.5, 1.0, Balloon1},
    {"IMAGE_WCW", 0.1, 18.0, 125.0, 0.5, 1.0, Balloon1},
    {"IMAGE_WPR", kLiftPadMass, kShaft1X, 56.2, 1.0, 2.0, Pad},
    {"IMAGE_WRB", 1.0, kCarX, kCarY, 1.0, 2.0, Plain},
    {"IMAGE_WRB", 1.0, 18.0, kCarRightY, 1.0, 2.0, Plain},
    {"IMAGE_WGB", 0.0, 58.53, 114.8, 1.0, 2.0, PayloadPad2},
    {"IMAGE_WGB", 0.0, 64.53, 114.8, 1.0, 2.0, PayloadPad2},
    {"IMAGE_WCW", 0.1, 58.53, 119.9, 0.5, 1.0, Balloon2},
    {"IMAGE_WCW", 0.1, 64.53, 119.9, 0.5, 1.0, Balloon2},
    {"IMAGE_WPR", kLiftPadMass, kShaft2X, 56.2, 1.0, 2.0, Pad},
};

// The constraints: rods with their images and start state, and the car's switched slots.
struct ConstraintRow {
    // Chooses which fields count. For a slot, buildCraft uses a, angle and channel and moves on
    // before it reads b, image or active.
    bool slot;
    int a;
    int b; // rods only
    const char* image;
    bool active;
    double angle; // slots only
    int channel;  // slots only
};
// The red rods, from mass 0 to the first payload's pads and to the lift pad, begin inactive, as
// does the rod between payload pad 1 and car mass 7. Both car masses have a slot along the rail,
// and mass 6 has a second one at a quarter turn on its own channel.
constexpr ConstraintRow kConstraintRows[kConstraints] = {
    {false, 1, 2, "IMAGE_RODB", true, 0.0, 0},
    {false, 1, 3, "IMAGE_RODB", true, 0.0, 0},
    {false, 2, 4, "IMAGE_RODB", true, 0.0, 0},
    {false, 0, 1, "IMAGE_RODR", false, 0.0, 0},
    {false, 0, 2, "IMAGE_RODR", false, 0.0, 0},
    {false, 0, 5, "IMAGE_RODR", false, 0.0, 0},
    {false, 6, 7, "IMAGE_RODB", true, 0.0, 0},
    {true, 6, 0, nullptr, true, kRailAngle, kRailByte},
    {true, 7, 0, nullptr, true, kRailAngle, kRailByte},
    {true, 6, 0, nullptr, true, 1.5708, kStopByte},
    {false, 1, 7, "IMAGE_RODB", false, 0.0, 0},
    {false, 8, 9, "IMAGE_RODB", true, 0.0, 0},
    {false, 8, 10, "IMAGE_RODB", true, 0.0, 0},
    {false, 9, 11, "IMAGE_RODB", true, 0.0, 0},
};

// Indexed by Level. The menu shows the last two the other way round, so an index from one order
// must not be used in the other.
const char* const kLevelNames[kLevels] = {"Rookie", "Wily", "Smarty", "Crony"};

constexpr double kBoardZoom = 1.5;

} // namespace

const char* const kVariableList =
    "mP,mC,mL,Fb,yA,vA,yB,vB,tA,mp,mc,ml,fb,FB,fB,ya,va,yb,vb,ta,tB,tb";

Level levelFrom(int stored) {
    // The range is checked before the cast, so a stored number outside the known levels becomes
    // Rookie and later table lookups stay in bounds.
    return stored >= Rookie && stored <= Crony ? static_cast<Level>(stored) : Rookie;
}

int menuElementOf(Level level) {
    // Smarty and Crony change places between the Level order and the menu order.
    // levelOfMenuElement is the inverse, and the two must be changed together.
    return level == Smarty ? 3 : level == Crony ? 2 : static_cast<int>(level);
}

Level levelOfMenuElement(int element) {
    // Elements 2 and 3 are dealt with first, so levelFrom sees just 0, 1 and numbers outside the
    // menu, which become Rookie.
    return element == 3 ? Smarty : element == 2 ? Crony : levelFrom(element);
}

const char* levelName(Level level) {
    return kLevelNames[levelFrom(level)];
}

int logCode(Level level) {
    // Crony is logged as 4 and the other levels as their own number, so a log code cannot be cast
    // straight back to a Level.
    return level == Crony ? 4 : static_cast<int>(level);
}

int completionEvent(Level level) {
    switch (level) {
    case Wily:
        return CompleteIntermediate;
    case Smarty:
        return CompleteExpert;
    case Crony:
        return CompleteCrony;
    case Rookie:
        break;
    }
    // Rookie leaves the switch to reach this line, and so would a value that matches no case.
    return CompleteNovice;
}

int completionValue(Level level) {
    // Wily and Crony share the value 2, so the level cannot be recovered from it.
    return level == Rookie ? 1 : level == Smarty ? 3 : 2;
}

const std::vector<std::string>& eventNames() {
    // The position identifies an event, not the text: UseSwitch, UseTrigger and UpdateParseFile
    // each appear twice. Inserting a name in the middle would shift the numbers of all the later
    // ones.
    static const std::vector<std::string> names = {
        "GrabFirstPayload",     "GrabSecondPayload",
        "CrashFirstPad",        "MissFirstPayload",
        "CrashSecondPad",       "MissSecondPayload",
        "UpdateParseFile",      "UseSwitch",
        "UseTrigger",           "UseSwitch",
        "UseTrigger",           "UpdateParseFile",
        "CompleteNovice",       "CompleteIntermediate",
        "CompleteExpert",       "CrashFirstSideIntermediate",
        "CrashFirstSideExpert", "CompleteCrony",
        "CrashFirstSideCrony",
    };
    return names;
}

mission::LevelMenu levelMenu(const std::vector<int>& achieved) {
    // An event outside the list counts as not achieved. An empty list is therefore allowed, as
    // wLiftLevelSelect passes: only Rookie is then open and no badge is shown.
    const auto done = [&achieved](int event) {
        return event >= 0 && static_cast<std::size_t>(event) < achieved.size() &&
               achieved[static_cast<std::size_t>(event)] > 0;
    };
    mission::LevelMenu menu;
    mission::LevelCategory category;
    category.heading = "Level:";
    // Menu elements 0 to 3: "Rookie", "Wily", "Crony", "Smarty".
    category.choices = {
        {"Rookie", Rookie, true},
        {"Wily", Wily, done(CompleteNovice)},
        {"Crony", Crony, done(CompleteIntermediate)},
        {"Smarty", Smarty, done(CompleteIntermediate)},
    };
    category.cursorX = 0.125;
    category.scoreIndex = 0;
    menu.categories = {category};
    menu.cursorImage = kMarkerSlot;
    menu.lengths = {1.0f, 1.0f};
    // In menu order, with Crony before Smarty, because the loop index below is also the menu
    // element that gets the badge.
    const std::array<int, kLevels> badges = {CompleteNovice, CompleteIntermediate, CompleteCrony,
                                             CompleteExpert};
    std::array<bool, kLevels> shown{};
    for (int e = 0; e < kLevels; ++e) {
        shown[static_cast<std::size_t>(e)] = done(badges[static_cast<std::size_t>(e)]);
    }
    // The flags are worked out beforehand and captured by value because this function outlives the
    // call. Calling done inside it would use a reference to a list that may be gone by then.
    menu.badges = [shown](Submenu& submenu) {
        for (int e = 0; e < kLevels; ++e) {
            if (shown[static_cast<std::size_t>(e)]) {
                submenu.addBadge(0, e, kBadgeSlot, 0.11, 0.15, 0.6, 0.8);
            }
        }
    };
    return menu;
}

bool boundaryUsable(const BoundaryDef& boundary) {
    // The size test must come first: the loop indexes the chains without a check of its own, so
    // the chain numbers in kChainPlaces have to stay below seven.
    if (boundary.chains.size() < 7) {
        return false;
    }
    for (const ChainPlace& place : kChainPlaces) {
        if (!boundary.chains[static_cast<std::size_t>(place.chain)].dynamic) {
            return false;
        }
    }
    return true;
}

void placeChains(BoundaryDef& boundary) {
    for (const ChainPlace& place : kChainPlaces) {
        // Places whose chain does not exist are skipped here, so this can also be called on a
        // boundary that boundaryUsable would turn down.
        if (static_cast<std::size_t>(place.chain) < boundary.chains.size()) {
            boundary.chains[static_cast<std::size_t>(place.chain)].setDynamicRef(place.x, place.y,
                                                                                 0.0);
        }
    }
}

double buoyancyOf(double payloadMass) {
    // A straight line through two points: 3.15 gives 21.81 and 3.5 gives 24.0. Nothing is clamped,
    // so a second payload lighter than 3.15 continues the line downwards; 2.95 gives about 20.56.
    return (payloadMass - 3.15) * 2.19 / 0.35 + 21.81;
}

Draws drawValues(Level level, Random& random) {
    Draws draws;
    // The order of the draws is part of the result: payload 1, payload 2, then the start height on
    // Smarty only. Reordering them changes what a given random sequence produces. A draw of 0.5
    // makes payload 1 weigh 3.325, with a buoyancy of 22.905.
    draws.payload1 = static_cast<float>(3.15 + 0.35 * static_cast<double>(random.uniform()));
    draws.payload2 = static_cast<float>(2.95 + 0.55 * static_cast<double>(random.uniform()));
    // Taken from the payload after its rounding to float, so the buoyancy matches the mass that
    // the craft and the readings use.
    draws.buoyancy1 = buoyancyOf(draws.payload1);
    draws.buoyancy2 = buoyancyOf(draws.payload2);
    draws.startY = 160.0;
    if (level == Smarty) {
        draws.startY = static_cast<float>(159.0 + 2.0 * static_cast<double>(random.uniform()));
    }
    return draws;
}

void printDraws(const Draws& draws) {
    std::cout << "Buoyancy = " << draws.buoyancy1 << "  " << draws.buoyancy2 << std::endl;
    std::cout << "mP       = " << kPokeyMass << std::endl;
    std::cout << "mC       = " << static_cast<double>(draws.payload1) << "  "
              << static_cast<double>(draws.payload2) << std::endl;
}

void buildCraft(TinkerToy& craft, const Draws& draws, Random& random) {
    craft.setNumberOfMasses(kMasses);
    for (int i = 0; i < kMasses; ++i) {
        const MassRow& row = kMassRows[i];
        double mass = row.mass;
        if (row.kind == PayloadPad1) {
            // The 0.2 is the two balloons at 0.1 each, and the rest is shared by the two pads. A
            // payload of 3.325 gives pads of 1.5625, and the four masses together weigh 3.325
            // again. A change to the balloon mass in the table must be repeated here.
            mass = (static_cast<double>(draws.payload1) - 0.2) / 2.0;
        } else if (row.kind == PayloadPad2) {
            mass = (static_cast<double>(draws.payload2) - 0.2) / 2.0;
        }
        const double y = i == kPokey ? draws.startY : row.y;
        craft.defineMass(i, row.image, i == kPokey, mass, row.x, y, row.radius, kMassPixels,
                         row.metres);
        if (row.kind == Pad || row.kind == PayloadPad1 || row.kind == PayloadPad2) {
            craft.setSpringPadParams(i, kPadStiffness, kPadDamping);
        } else if (row.kind == Balloon1 || row.kind == Balloon2) {
            // Each payload hangs from two balloons, so each balloon gets half of the drawn
            // buoyancy.
            const double buoyancy = row.kind == Balloon1 ? draws.buoyancy1 : draws.buoyancy2;
            craft.setBalloonParams(i, "IMAGE_BUBBLE1", kBuoyancyChannel, buoyancy / 2.0, 1.8,
                                   128.0);
            // Each balloon draws its own last argument, up to about one full turn. These four
            // draws follow those of drawValues in the same sequence, in the order of the mass
            // table.
            craft.setBalloonWobbleDat(i, kWobbleChannel, 0.05,
                                      6.28 * static_cast<double>(random.uniform()));
        }
    }
    const int first[] = {0};
    const int last[] = {kMasses - 1};
    craft.defineBodies(1, first, last);
    craft.finishDefinition();

    craft.setNumberOfConstraints(kConstraints, 0);
    for (int c = 0; c < kConstraints; ++c) {
        const ConstraintRow& row = kConstraintRows[c];
        if (row.slot) {
            // Slots take no image and no second mass, so the rest of the loop is skipped; the
            // table gives them a null image that must not reach setConstraintImage.
            craft.setConstraintSlotSwitched(c, row.a, row.angle, row.channel);
            continue;
        }
        craft.setConstraintConstLength(c, row.a, row.b);
        craft.setConstraintImage(c, row.image, 64, 28);
        if (!row.active) {
            // An inactive rod is fully defined before it is switched off, so its index stays
            // reserved and the numbers of the other constraints do not shift.
            craft.deactivateConstraint(c);
        }
    }
    craft.setGravity(-kGravity);
    craft.setNumberOfSprings(1);
    craft.setSpringImg(0, "IMAGE_HSPRINGY", 70, 32, true, 0.8);
}

void setUpBillboards(Billboard* boards, Level level, double startY) {
    // Boards 1 to 7 are cleared at each set-up, so no text from an earlier level remains. The
    // array must hold at least eight boards; board 0 is left alone, and 3 and 5 get no text here.
    for (int b = 1; b <= 7; ++b) {
        boards[b].reset();
    }
    Billboard& briefing = boards[1];
    Billboard& gate = boards[2];
    Billboard& gate2 = boards[4];
    switch (level) {
    case Rookie:
        briefing.addToMessage("Pick Up", 1, 0, -2.78, 138.5, 0.9);
        briefing.addToMessage("Payload", 1, 0, -2.78, 136.0, 0.9);
        gate.addToMessage("Speed Gate", 0, 0, 2.61, 105.0, 1.0);
        gate2.addToMessage("Speed Gate", 0, 0, 75.06, 99.9, 1.0);
        break;
    // The two levels share their gate texts and differ only in the briefing.
    case Wily:
    case Crony:
        if (level == Wily) {
            briefing.addToMessage("Wily Level:", 0, 0, -2.78, 138.5, 0.9);
            briefing.addToMessage("No buoy info.", 0, 0, -2.78, 136.0, 0.97);
        } else {
            briefing.addToMessage("Crony Level:", 0, 0, -2.78, 138.5, 1.0);
            briefing.addToMessage("Now it's time.", 0, 0, -2.78, 136.0, 0.9);
        }
        gate.addToMessage("Speed Gate1", 0, 0, 2.61, 105.0, 1.0);
        gate2.addToMessage("Speed Gate1", 0, 0, 75.06, 99.9, 1.0);
        break;
    case Smarty: {
        briefing.addToMessage("Smarty Level:", 0, 0, -2.78, 138.5, 0.9);
        briefing.addToMessage("From the Top", 0, 0, -2.78, 136.0, 0.9);
        char text[32];
        // On Smarty the first gate's board shows the drawn start height to two decimals, such as
        // yA=160.23 m, and board 4 stays empty. The size argument keeps longer text within the
        // buffer.
        std::snprintf(text, sizeof text, "yA=%.2f m", startY);
        gate.addToMessage(text, 0, 0, 2.61, 106.0, 0.9);
        break;
    }
    }
    boards[6].addToMessage("Speed Gate2", 0, 0, 2.61, 100.1, 1.0);
    boards[7].addToMessage("Speed Gate2", 0, 0, 75.06, 95.0, 1.0);
}

Readings entryReadings(Level level, const Draws& draws) {
    Readings readings;
    // Only the first payload's values are given at entry, and the drawn start height is passed on
    // for Smarty alone. The remaining readings keep their defaults.
    readings.mC = draws.payload1;
    readings.Fb = draws.buoyancy1;
    readings.yA = level == Smarty ? draws.startY : 0.0;
    return readings;
}

void fillVariables(const Readings& r, Level level, double values[kVariableCount]) {
    // Wily withholds the buoyancy, as its briefing board says, so all the spellings of that
    // variable read 0 on this level.
    const double fb = level == Wily ? 0.0 : r.Fb;
    // "mP,mC,mL,Fb,yA,vA,yB,vB,tA,mp,mc,ml,fb,FB,fB,ya,va,yb,vb,ta,tB,tb"
    const double ordered[kVariableCount] = {r.mP, r.mC, r.mL, fb,   r.yA, r.vA, r.yB, r.vB,
                                            r.tA, r.mP, r.mC, r.mL, fb,   fb,   fb,   r.yA,
                                            r.vA, r.yB, r.vB, r.tA, r.tB, r.tB};
    std::copy(ordered, ordered + kVariableCount, values);
}

mission::Interface interfaceDescription() {
    mission::Interface itf;
    itf.parseFile = kParseFile;
    // Both spellings of the constant are offered with one value, in the same way as the variables.
    itf.constantNames = {"g", "G"};
    itf.constantValues = {kGravity, kGravity};
    itf.sections = {
        {mission::InterfaceSection::Main, kVariableList, kVariableCount},
        {mission::InterfaceSection::Functions, kVariableList, kVariableCount},
        {mission::InterfaceSection::Triggers, kVariableList, kVariableCount},
        {mission::InterfaceSection::Displays, kVariableList, kVariableCount},
    };
    itf.maxDisplays = 4;
    itf.inputs = 1;
    itf.discreteInputs = 0;
    itf.customFirst = true;
    itf.failureLine = "Unable to load interface.";
    itf.successLine = "Simple interface successfully loaded.";
    return itf;
}

mission::SurveyAsked minderDecision(int event, const mission::MinderFacts& facts, Random& random) {
    using mission::SurveyAsked;
    // No survey is asked during the first play, whatever the event.
    if (facts.plays == 1) {
        return SurveyAsked::None;
    }
    // Events beyond the end of a list count as 0, so a shorter list does no harm.
    const auto count = [](const std::vector<int>& counts, int e) {
        return e >= 0 && static_cast<std::size_t>(e) < counts.size()
                   ? counts[static_cast<std::size_t>(e)]
                   : 0;
    };
    const int t = facts.secondsSinceSurvey;
    if (event == CompleteNovice || event == CompleteIntermediate || event == CompleteExpert ||
        event == CompleteCrony) {
        const int surveys = count(facts.surveys, event);
        // The first completion without a survey always gets the full one, with no regard to time
        // or chance. After that it takes more than 600 seconds and a 5 percent draw; the second
        // survey is again full and later ones are short.
        if (surveys == 0) {
            return SurveyAsked::Full;
        }
        const float u = random.floatRange(0.0f, 1.0f);
        if (t > 600 && u < 0.05f) {
            return surveys == 1 ? SurveyAsked::Full : SurveyAsked::Short;
        }
        return SurveyAsked::None;
    }
    if (event == CrashFirstPad || event == MissFirstPayload) {
        // Crashes and misses are added together, as are their surveys below, so three crashes and
        // two misses are enough to get past this test.
        if (count(facts.achieved, CrashFirstPad) + count(facts.achieved, MissFirstPayload) <= 4) {
            return SurveyAsked::None;
        }
        const float u1 = random.uniform();
        const int surveys =
            count(facts.surveys, CrashFirstPad) + count(facts.surveys, MissFirstPayload);
        // Both conditions test the same draw. After 800 seconds the chance is 45 percent while
        // fewer than two surveys were given and 5 percent from then on.
        if ((t > 300 && surveys < 2 && u1 < 0.45f) || (t > 800 && u1 < 0.05f)) {
            return SurveyAsked::Short;
        }
        return SurveyAsked::None;
    }
    if (event == CrashFirstSideIntermediate || event == CrashFirstSideExpert ||
        event == CrashFirstSideCrony) {
        if (count(facts.achieved, event) <= 2) {
            return SurveyAsked::None;
        }
        const int surveys = count(facts.surveys, event);
        const bool wily = event == CrashFirstSideIntermediate;
        const int secondLimit = wily ? 3 : 5;
        const float secondChance = wily ? 0.45f : 0.35f;
        const float u1 = random.uniform();
        const float u2 = random.uniform();
        // The second draw ignores time and earlier surveys, so from the third crash there is
        // always a 5 percent chance. With 200 seconds gone and no survey yet, the chance is 1 -
        // 0.15 * 0.95, about 86 percent.
        if ((t > 120 && surveys == 0 && u1 < 0.85f) ||
            (t > 300 && surveys < secondLimit && u1 < secondChance) || u2 < 0.05f) {
            return SurveyAsked::Short;
        }
        return SurveyAsked::None;
    }
    return SurveyAsked::None;
}

} // namespace lift

// The world's own functions.

void Zelvane::wLiftInit() {
    using namespace lift;
    WorldValues& w = liftMission;
    initItfData();
    setWorldNames({"Lift", "lift"});

    wLiftLoadItf();
    wLiftInitMileStone(); // also counts the play and writes the file
    // Must follow wLiftInitMileStone, which sets up the stored scores; integer score 0 holds the
    // level. With the menu showing, wLiftLevelSelect replaces this value.
    w.level = levelFrom(mileStone.getLocIScore(0));
    loadWorldGroup(kGroup, "Loading Lift resources");

    // An earlier entry may have left an array here. It was made with new[], so it needs delete[],
    // and plotCount must be kept in step with the new size.
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    DataPlot& plot = pilotItf.plots[0];
    plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.8f, 0.02f, 0.99f, 0.2f);
    plot.setAutoLimits(1, 150.0f, 160.0f, 0.0f);
    plot.traces[1].symmetricLimits = false;
    plot.setAutoLimits(3, -2.0f, 2.0f, 0.0f);
    plot.setAutoLimits(4, -2.2f, 2.2f, 0.0f);
    w.dumpArmed = true;
    w.dumpLetter = 'A';
    w.sinceDump = 500.0;
    w.dumpNote.clear();
    w.values = SimpleVarVals{};
    // Stays false until wLiftInit2 has made its objects. wLiftDestroy reads it to decide whether
    // there are explosions and billboards to release.
    w.secondStage = false;

    view.setDomain(90.0, 300.0);
    view.clampTop = true;
    view.topMax = 180.0;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = -10.0;
    view.clampRight = true;
    view.rightMax = 90.0;
    view.placeFOV(2.0, 15.0, 153.5, 0.5, 0.65);

    imageManager.setScreenImage(kMarkerSlot, "IMAGE_MARKER_O", 0.05, 64.0);
    imageManager.setScreenImage(kBadgeSlot, "IMAGE_PCHECK2", 0.05, 150.0);
    imageManager.setScreenImage(53, "IMAGE_PCIRCLE", 0.05, 150.0);

    w.menu = std::make_unique<mission::LevelMenuState>();
    // Copied before selectOnEntry is cleared at the end of this function, so the request for a
    // menu holds for one entry only.
    w.menuShowing = selectOnEntry;
    if (w.menuShowing) {
        std::vector<int> achieved;
        for (const MileStone::Milestone& milestone : mileStone.getMilestones()) {
            // Collected in milestone order, so that levelMenu can look up an event by its number.
            achieved.push_back(milestone.achieved);
        }
        // The stored level is selected (an unknown value selects "Rookie").
        mission::setUpLevelMenu(*this, *w.menu, levelMenu(achieved));
    }

    mission::writeFrameDefaults(*this, {1.0f, 1.0f});
    playClock.phase = 0;
    selectOnEntry = false;
    worldLive = true;

    // Without a menu the second stage follows at once. Otherwise it waits for the choice made in
    // wLiftLevelSelect, and both ways go through wLiftInit2 once the level is known.
    if (!w.menuShowing) {
        wLiftInit2();
    }
}

void Zelvane::wLiftLevelSelect(double step) {
    lift::WorldValues& w = liftMission;
    // The second stage starts inside the callback, after the level is set, because the random
    // draws, the boards and the start log entry all depend on it.
    if (mission::runLevelStep(*this, *w.menu, lift::levelMenu({}), step, [this, &w] {
            w.level = lift::levelFrom(w.menu->menu.getSelectedIdx(0));
            w.menuShowing = false;
            // The file as it is now: it may have been saved while the menu showed.
            wLiftLoadItf();
            wLiftInit2();
        })) {
        return;
    }
}

void Zelvane::wLiftInit2() {
    using namespace lift;
    WorldValues& w = liftMission;

    mission::readBoundary(*this, kBoundaryPath, "wLiftInit2: Unable to load boundary init file.");
    // Checked before the craft is made, since wLiftCraftHardCode moves the dynamic chains of this
    // boundary.
    if (!boundaryUsable(boundary)) {
        fatalError("wLiftInit2: Unable to load boundary init file.");
    }

    wLiftCraftHardCode();

    for (const SceneImage& image : kSceneImages) {
        imageManager.setImage(image.slot, image.id, image.metres, image.pixels);
        if (image.fixedAxis) {
            imageManager.setTypeRotateFixedAxis(image.slot, image.axisX, image.axisY, image.offsetX,
                                                image.offsetY);
        }
    }
    for (int i = 0; i < 4; ++i) {
        imageManager.setScreenImage(47 + i, kShapeImages[i], 0.1, 144.0);
    }

    for (auto& explosion : w.explosions) {
        explosion = std::make_unique<Explosion>();
    }

    mission::writeFrameDefaults(*this, {3.0f, 1.0f});
    playClock.phase = 0;

    locRecorder.setUp(&view, mouse, nullptr);

    w.secondStage = true;
    // The result is kept because the start entry has to be logged before the parsed code. The code
    // is logged only if the time tag differs from the stored one, so entering again with an
    // unchanged file does not repeat it.
    const bool tagChanged = mileStone.setParseTimeTag(UpdateParseFile, simpleItf.timeTag);
    mileStone.writeLocData();

    keyManager.createLogEntryStart(kWorld, logCode(w.level), 0, true);
    if (tagChanged) {
        keyManager.createLogEntryParseCode(simpleItf.timeTag, simpleItf.parsedText(), 0, nullptr);
    }
    if (!parseOk) {
        keyManager.createLogEntryParseError();
    }
    worldLive = true;
}

void Zelvane::wLiftCraftHardCode() {
    using namespace lift;
    WorldValues& w = liftMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    block.commands[kBuoyancyChannel] = 1.0;

    // The draws come first: the readings, the masses, the mass sensor, the laser angles and the
    // boards all use this one set, so they agree with each other.
    w.draws = drawValues(w.level, random);
    printDraws(w.draws);
    w.readings = entryReadings(w.level, w.draws);

    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft, w.draws, random);

    block.commands[kWobbleChannel] = -12.0;
    Rotator& wobble = playClock.rotators[56];
    wobble.type = Rotator::kContinuous;
    wobble.rate = 5.0;
    wobble.wrap = true;
    wobble.active = true;
    // The sensor starts with the first payload's mass plus that of mass 0; the second payload is
    // not included.
    block.sensors[kMassSensor] = static_cast<double>(w.draws.payload1) + kPokeyMass;

    placeChains(boundary);

    // Sets the flags that the car's three slot constraints are switched by: the rail byte serves
    // two of them and the stop byte one.
    block.commandFlags[kRailByte] = 1;
    block.commandFlags[kStopByte] = 1;
    w.blink = 0.0;
    const double y0 = w.draws.startY;
    // Lasers 0 and 2 start out aimed at the point on shaft 1 where mass 0 begins, so their angles
    // change with the drawn height. Laser 1 starts at about half a turn, pointing towards smaller
    // x.
    w.laserAngle[0] = std::atan2(y0 - kLaser0Y, kShaft1X - kLaser0X);
    w.laserAngle[2] = std::atan2(y0 - kLaser2Y, kShaft1X - kLaser2X);
    w.laserAngle[1] = 3.1415;
    for (bool& beam : w.beam) {
        beam = false;
    }

    w.trackJoin = 102.285;
    // The four heights are evenly spaced, 24.1 m apart.
    w.trackHeights = {84.0, 59.9, 35.8, 11.7};
    w.trackTurn = 99.9;
    w.cableTop = 97.5;
    w.cableX = {32.2, 36.46, 44.33, 40.07};
    w.linkSpacing = 0.7;
    w.wheel1a = w.wheel1b = w.wheel2a = w.wheel2b = 0.0;

    for (int b = 1; b <= 7; ++b) {
        billboards[b].view = &view;
        billboards[b].scaleWithZoom = true;
        billboards[b].baseZoom = kBoardZoom;
        billboards[b].screenCoordinates = 0;
    }
    setUpBillboards(billboards, w.level, y0);

    w.smallestError = 99.9;
    w.panelShown = true;
    w.gain = 5.5;
    w.damping = 2.0;
    w.speedLimit = 8.0;
    w.liftIndex = 0;
    w.liftVelocity = 0.0;
    // Both lifts and the target start at the same height, so there is no distance to cover at
    // entry.
    w.lift1 = w.lift2 = kLiftStart;
    w.liftTarget = kLiftStart;
    playClock.phase = 0;
    w.gateState = 0;
    w.nearPad = false;
    w.armed = false;
    w.anticipation[0] = w.anticipation[1] = false;
    w.carMarker[0] = w.carMarker[1] = true;
    w.minderCalled = false;
    w.grabCounted = false;
    w.easing[0] = w.easing[1] = 0.0;
    w.liftLabel[0] = w.liftLabel[1] = "";
    w.laserState = 0;
    w.grabTime = w.grab2Time = -100.0;
}

void Zelvane::wLiftLoadItf() {
    // Called from wLiftInit and again after a menu choice, so a faulty file can be logged twice in
    // one entry. Reading parseOk is meaningful only after this call.
    mission::loadInterface(*this, lift::interfaceDescription());
    if (!parseOk) {
        keyManager.createLogEntry("Event,ParseError");
    }
}

void Zelvane::wLiftInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = lift::eventNames();
    progress.realScores = {};
    // The single integer score is the level that wLiftInit reads back with getLocIScore(0); its
    // initial 0 stands for Rookie.
    progress.intScores = {0};
    progress.fileName = lift::kMilestoneFile;
    progress.surveyQuestions = MileStone::standardSurveyQuestions();
    // The function holds a pointer to the game object, which must therefore outlive its use by
    // mileStone. The MileStone argument is not needed, since the minder works through the game
    // object.
    progress.surveyMinder = [this](MileStone&, int event) { wLiftSurveyMinder(event); };
    mileStone.enterWorld(progress);
}

void Zelvane::wLiftSurveyMinder(int event) {
    mission::runSurveyMinder(*this, event, 0, lift::minderDecision);
}

void Zelvane::wLiftDestroy() {
    lift::WorldValues& w = liftMission;
    mission::destroyMission(*this, lift::kGroup, "Unloading FreeFall resources", [&w, this] {
        w.menu.reset();
        w.menuShowing = false;
        w.values = SimpleVarVals{};
        // If the world is left while the menu still shows, the second stage has not run, and the
        // explosions and boards are passed over. The menu, the values and the recorder are dealt
        // with in either case.
        if (w.secondStage) {
            for (auto& explosion : w.explosions) {
                explosion.reset();
            }
            for (int b = 1; b <= 7; ++b) {
                billboards[b].reset();
            }
        }
        w.secondStage = false;
        locRecorder.close();
    });
}
