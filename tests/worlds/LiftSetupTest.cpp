// The lift mission's set-up without the game object: the level mapping and menu, the draws, the
// trigger values, the craft, the built boundary with its moving chains and grips (the craft
// stepped over it), the interface file and the survey minder; and the lift law.
#include "game/PilotItf.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ScriptedRandom.h"
#include "support/TempDir.h"
#include "toolkit/Random.h"
#include "toolkit/RecordFiles.h"
#include "worlds/wLift.h"
#include "worlds/wLiftRules.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace lift;

TEST(LiftLevels, MenuOrderAndStoredValuesMapBothWays) {
    const struct {
        Level level;
        int element;
        int code;
    } rows[] = {{Rookie, 0, 0}, {Wily, 1, 1}, {Crony, 2, 4}, {Smarty, 3, 2}};
    for (const auto& row : rows) {
        EXPECT_EQ(menuElementOf(row.level), row.element) << levelName(row.level);
        EXPECT_EQ(levelOfMenuElement(row.element), row.level) << row.element;
        EXPECT_EQ(logCode(row.level), row.code) << levelName(row.level);
    }
    EXPECT_EQ(levelFrom(7), Rookie);
    EXPECT_EQ(levelFrom(-1), Rookie);
}

TEST(LiftLevels, SelectableByCompletionsAndBadgedByTheirOwn) {
    std::vector<int> achieved(EventCount, 0);
    auto menu = levelMenu(achieved);
    ASSERT_EQ(menu.categories.size(), 1u);
    const auto& choices = menu.categories[0].choices;
    ASSERT_EQ(choices.size(), 4u);
    const char* names[] = {"Rookie", "Wily", "Crony", "Smarty"};
    const int values[] = {0, 1, 3, 2};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(choices[e].text, names[e]);
        EXPECT_EQ(choices[e].value, values[e]);
        EXPECT_EQ(choices[e].enabled, e == 0) << names[e];
    }
    EXPECT_EQ(menu.categories[0].heading, "Level:");
    EXPECT_DOUBLE_EQ(menu.categories[0].cursorX, 0.125);
    achieved[CompleteNovice] = 1;
    EXPECT_TRUE(levelMenu(achieved).categories[0].choices[1].enabled);
    EXPECT_FALSE(levelMenu(achieved).categories[0].choices[2].enabled);
    achieved[CompleteIntermediate] = 1;
    const auto all = levelMenu(achieved);
    for (const auto& choice : all.categories[0].choices) {
        EXPECT_TRUE(choice.enabled) << choice.text;
    }
}

TEST(LiftDraws, PayloadsBuoyancyAndTheSmartyStart) {
    Random random = zeltest::scriptedRandom([](Random& r) {
        const float a = r.uniform();
        const float b = r.uniform();
        const float c = r.uniform();
        return a < 0.1f && b > 0.9f && c > 0.5f;
    });
    Random copy = random;
    const float u1 = copy.uniform();
    const float u2 = copy.uniform();
    const float u3 = copy.uniform();
    const Draws smarty = drawValues(Smarty, random);
    EXPECT_FLOAT_EQ(smarty.payload1, static_cast<float>(3.15 + 0.35 * u1));
    EXPECT_FLOAT_EQ(smarty.payload2, static_cast<float>(2.95 + 0.55 * u2));
    // The payload is a float: how the optimiser carries it into the double formula may move the
    // last bits, a few float steps of the result (2e-6 at 24 N) at the most.
    EXPECT_NEAR(smarty.buoyancy1, (smarty.payload1 - 3.15) * 2.19 / 0.35 + 21.81, 1e-5);
    EXPECT_FLOAT_EQ(static_cast<float>(smarty.startY), static_cast<float>(159.0 + 2.0 * u3));
    EXPECT_GE(smarty.startY, 159.0);
    EXPECT_LT(smarty.startY, 161.0);
    // The balloons lift more than the payload weighs.
    EXPECT_GT(smarty.buoyancy1, 2.0 * smarty.payload1 + 10.0);

    Random again;
    EXPECT_EQ(drawValues(Rookie, again).startY, 160.0);
    zeltest::StdoutCapture out;
    printDraws(smarty);
    EXPECT_EQ(out.text().find("Buoyancy = "), 0u);
    EXPECT_NE(out.text().find("\nmP       = 5\nmC       = "), std::string::npos) << out.text();
}

TEST(LiftVariables, TheInterfaceOrderAndTheLevelsReadings) {
    EXPECT_STREQ(kVariableList,
                 "mP,mC,mL,Fb,yA,vA,yB,vB,tA,mp,mc,ml,fb,FB,fB,ya,va,yb,vb,ta,tB,tb");
    Draws draws;
    draws.payload1 = 3.3f;
    draws.buoyancy1 = 22.5;
    draws.startY = 160.4;
    const struct {
        Level level;
        double fb;
        double yA;
    } rows[] = {{Rookie, 22.5, 0.0}, {Wily, 0.0, 0.0}, {Smarty, 22.5, 160.4}, {Crony, 22.5, 0.0}};
    for (const auto& row : rows) {
        double v[kVariableCount] = {};
        fillVariables(entryReadings(row.level, draws), row.level, v);
        const double expected[kVariableCount] = {
            5.0, 3.3f,   0.5,    row.fb, row.yA, 0, 0, 0, 1.0, 5.0, 3.3f,
            0.5, row.fb, row.fb, row.fb, row.yA, 0, 0, 0, 1.0, 1.1, 1.1};
        for (int i = 0; i < kVariableCount; ++i) {
            EXPECT_DOUBLE_EQ(v[i], expected[i]) << levelName(row.level) << " variable " << i;
        }
    }
}

// The built craft over the shipped boundary, placed as the world places it.
struct LiftRig {
    explicit LiftRig(bool withBoundary = true) {
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        if (withBoundary) {
            zeltest::StdoutCapture quiet;
            loaded = boundary.init(std::string(ZEL_PROGRAM_DIR) + "/" + kBoundaryPath);
            placeChains(boundary);
        }
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        draws.payload1 = 3.2f;
        draws.payload2 = 3.0f;
        draws.buoyancy1 = buoyancyOf(draws.payload1);
        draws.buoyancy2 = buoyancyOf(draws.payload2);
        zeltest::StdoutCapture quiet;
        buildCraft(*craft, draws, random);
        pilot.commands[kBuoyancyChannel] = 1.0;
        pilot.commands[kWobbleChannel] = -12.0;
        pilot.commandFlags[kRailByte] = 1;
        pilot.commandFlags[kStopByte] = 1;
    }
    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }
    // Steps until the condition holds or the time runs out; answers whether the craft is whole.
    bool fly(double seconds, const std::function<bool()>& until = {}) {
        constexpr double dt = 0.005;
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) {
            if (!craft->step(dt, time)) {
                return false;
            }
            time += dt;
            if (until && until()) {
                break;
            }
        }
        return true;
    }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    bool loaded = false;
    Random random;
    Draws draws;
    double time = 0.0;
    std::unique_ptr<TinkerToy> craft;
};

TEST(LiftCraft, MassesConstraintsAndTheSpringAsBuilt) {
    LiftRig rig(false);
    const TinkerToy& c = *rig.craft;
    ASSERT_EQ(c.nMasses, kMasses);
    ASSERT_EQ(c.nConstraints, kConstraints);
    EXPECT_DOUBLE_EQ(rig.mass(kPokey).mass, 5.0);
    EXPECT_NEAR(rig.mass(kPad1L).mass, (3.2 - 0.2) / 2.0, 1e-6);
    EXPECT_NEAR(rig.mass(kPad2R).mass, (3.0 - 0.2) / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(rig.mass(kLiftPad2).mass, 0.5);
    EXPECT_NEAR(rig.mass(kCarRight).y, 175.0 - 6.0 * std::tan(0.3141592653), 1e-9);
    // Rods: pairs and start states; constraints 7 to 9 are the car's switched slots.
    const struct {
        int c, a, b;
        bool active;
    } rods[] = {{0, 1, 2, true},  {1, 1, 3, true},   {2, 2, 4, true},  {3, 0, 1, false},
                {4, 0, 2, false}, {5, 0, 5, false},  {6, 6, 7, true},  {10, 1, 7, false},
                {11, 8, 9, true}, {12, 8, 10, true}, {13, 9, 11, true}};
    for (const auto& rod : rods) {
        const TTConstraint& k = c.constraints[static_cast<std::size_t>(rod.c)];
        EXPECT_EQ(k.massA, &rig.mass(rod.a)) << rod.c;
        EXPECT_EQ(k.massB, &rig.mass(rod.b)) << rod.c;
        EXPECT_EQ(k.active, rod.active) << rod.c;
    }
    const struct { int c, m, channel; } slots[] = {{7, 6, 0}, {8, 7, 0}, {9, 6, 1}};
    for (const auto& slot : slots) {
        const TTConstraint& k = c.constraints[static_cast<std::size_t>(slot.c)];
        EXPECT_TRUE(k.switched) << slot.c;
        EXPECT_EQ(k.switchChannel, slot.channel) << slot.c;
        EXPECT_EQ(k.massA, &rig.mass(slot.m)) << slot.c;
    }
    EXPECT_EQ(c.nSprings, 1);
}

TEST(LiftBoundary, ItsChainsGripsAndNoPatch) {
    LiftRig rig;
    ASSERT_TRUE(rig.loaded);
    EXPECT_TRUE(boundaryUsable(rig.boundary));
    EXPECT_EQ(rig.boundary.chains.size(), 7u);
    EXPECT_FALSE(rig.boundary.chains[0].dynamic);
    EXPECT_EQ(rig.boundary.grips.size(), 3u);
    EXPECT_TRUE(rig.boundary.patches.empty());
}

// With no lift input for 5 s: the payloads rest against their pegs with every balloon, the car
// is held, the lift pads rest on their platforms.
TEST(LiftBoundary, PayloadsRestOnThePegsAndTheCarIsHeld) {
    LiftRig rig;
    ASSERT_TRUE(rig.loaded);
    // The pokey is kept out of the way: it would fall on the first platform.
    rig.craft->deactivateMass(kPokey);
    const int watched[] = {kPad1L,   kPad1R,    kPad2L,    kPad2R,
                           kCarLeft, kCarRight, kLiftPad1, kLiftPad2};
    double x[kMasses] = {}, y[kMasses] = {};
    for (int m : watched) {
        x[m] = rig.mass(m).x;
        y[m] = rig.mass(m).y;
    }
    ASSERT_TRUE(rig.fly(5.0));
    for (int m : watched) {
        const double moved = std::hypot(rig.mass(m).x - x[m], rig.mass(m).y - y[m]);
        const double allowed = m == kCarLeft || m == kCarRight ? 0.01 : 0.05;
        EXPECT_LT(moved, allowed) << "mass " << m;
    }
    for (int m : {kBalloon1L, kBalloon1R, kBalloon2L, kBalloon2R}) {
        EXPECT_TRUE(rig.craft->checkMassActive(m)) << m;
    }
}

// Released, the car slides down the rail; the stop byte set again where the world sets it
// (mass 6 past the second and the third grip) holds it there.
TEST(LiftBoundary, TheCarSlidesAndStopsAtTheGrips) {
    LiftRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.craft->deactivateMass(kPokey);
    ASSERT_TRUE(rig.fly(0.1));
    rig.pilot.commandFlags[kStopByte] = 0;
    const double slope = std::tan(0.3141592653);
    for (double stopX : {58.5, 92.0}) {
        ASSERT_TRUE(rig.fly(60.0, [&] { return rig.mass(kCarLeft).x > stopX; }));
        ASSERT_GT(rig.mass(kCarLeft).x, stopX);
        // On the rail line all the way.
        EXPECT_NEAR(rig.mass(kCarLeft).y, 175.0 - (rig.mass(kCarLeft).x - 12.0) * slope, 0.01);
        rig.pilot.commandFlags[kStopByte] = 1;
        ASSERT_TRUE(rig.fly(0.05));
        const double heldX = rig.mass(kCarLeft).x;
        ASSERT_TRUE(rig.fly(2.0));
        EXPECT_NEAR(rig.mass(kCarLeft).x, heldX, 0.01) << "stop near " << stopX;
        rig.pilot.commandFlags[kStopByte] = 0;
        ASSERT_TRUE(rig.fly(0.05));
    }
}

// A pokey dropped down either shaft's centre line touches nothing above its platform.
TEST(LiftBoundary, TheFallLinesAreClearAbovethePlatforms) {
    LiftRig rig;
    ASSERT_TRUE(rig.loaded);
    for (double x : {kShaft1X, kShaft2X}) {
        for (double y = 170.0; y > kLiftStart + 1.3; y -= 0.1) {
            for (std::size_t c = 0; c < rig.boundary.chains.size(); ++c) {
                int flags = 0;
                EXPECT_TRUE(rig.boundary.chains[c].checkCircle(x, y, 1.0, flags))
                    << "chain " << c << " at " << x << ", " << y;
            }
        }
    }
}

// From rest 10 m below its target the lift runs at the limit while far off; as it settles the
// size of its velocity's change alternates from frame to frame (no dt in the velocity law: the
// velocity is nearly -v + 5.5 (T - h)), it never exceeds 8 nor overshoots, and the lift stands
// within 0.01 m of the target after 5 s of 5 ms frames.
TEST(LiftLaw, SettlesOnTheTargetWithinTheSpeedLimit) {
    double h = 55.0;
    double v = 0.0;
    double largest = 0.0;
    int zigzags = 0;
    double previousChange = 0.0;
    for (int i = 0; i < 1000; ++i) {
        const double before = v;
        stepLift(h, v, 65.0, 0.005, 5.5, 2.0, 8.0);
        largest = std::max(largest, std::fabs(v));
        if (i < 100) {
            EXPECT_DOUBLE_EQ(v, 8.0) << i; // far off, at the limit
        }
        const double change = std::fabs(v - before);
        if (std::fabs(65.0 - h) < 3.0 && std::fabs(change - previousChange) > 1e-4) {
            ++zigzags;
        }
        previousChange = change;
        EXPECT_LE(h, 65.0) << i;
    }
    EXPECT_LE(largest, 8.0);
    EXPECT_GT(zigzags, 100);
    EXPECT_NEAR(h, 65.0, 0.01);
}

TEST(LiftLaw, TheEquationsTargetAndTheDockingTolerances) {
    EXPECT_DOUBLE_EQ(liftTarget(2.0, 2), 4.0);
    EXPECT_DOUBLE_EQ(liftTarget(120.0, 21), 86.0);
    EXPECT_DOUBLE_EQ(liftTarget(70.0, 1), 64.0);
    for (int phase = 4; phase <= 8; ++phase) {
        EXPECT_DOUBLE_EQ(liftTarget(70.0, phase), 55.0) << phase;
    }
    const struct {
        int phase;
        Level level;
        int script;
        double tolerance;
    } rows[] = {{2, Rookie, 1, 0.06}, {2, Crony, 1, 0.25},   {2, Crony, 0, 0.01},
                {2, Wily, 0, 0.01},   {21, Rookie, 0, 0.08}, {21, Wily, 1, 0.08}};
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(dockTolerance(row.phase, row.level, row.script), row.tolerance)
            << row.phase << " " << levelName(row.level) << " " << row.script;
        EXPECT_TRUE(docks(row.tolerance * 0.9, 0.0, row.phase, row.level, row.script));
        EXPECT_FALSE(docks(row.tolerance * 1.1, 0.0, row.phase, row.level, row.script));
    }
    EXPECT_TRUE(docks(0.0, 0.019, 2, Rookie, 1));
    EXPECT_FALSE(docks(0.0, 0.021, 2, Rookie, 1));
    EXPECT_FALSE(docks(0.0, 0.011, 21, Rookie, 1));
    EXPECT_DOUBLE_EQ(laser1Angle(-0.5), -1.6);
    EXPECT_DOUBLE_EQ(laser1Angle(0.0), 1.7);
    EXPECT_DOUBLE_EQ(laser1Angle(2.0), 2.0);
    EXPECT_DOUBLE_EQ(laser1Angle(-2.0), -2.0);
}

TEST(LiftMinder, FirstPlayCompletionsAndFailureBands) {
    mission::MinderFacts facts;
    facts.plays = 1;
    facts.achieved.assign(EventCount, 9);
    facts.surveys.assign(EventCount, 0);
    facts.secondsSinceSurvey = 5000;
    Random random;
    for (int e = 0; e < EventCount; ++e) {
        EXPECT_EQ(minderDecision(e, facts, random), mission::SurveyAsked::None) << e;
    }
    facts.plays = 3;
    EXPECT_EQ(minderDecision(CompleteNovice, facts, random), mission::SurveyAsked::Full);
    EXPECT_EQ(minderDecision(GrabFirstPayload, facts, random), mission::SurveyAsked::None);
    // "Wily" failures: more than two, no survey yet, t > 120 and u1 < 0.85.
    facts.achieved[CrashFirstSideIntermediate] = 3;
    facts.secondsSinceSurvey = 121;
    Random low = zeltest::scriptedRandom([](Random& r) {
        const float u1 = r.uniform();
        const float u2 = r.uniform();
        return u1 > 0.5f && u1 < 0.85f && u2 > 0.05f;
    });
    EXPECT_EQ(minderDecision(CrashFirstSideIntermediate, facts, low), mission::SurveyAsked::Short);
    facts.achieved[CrashFirstSideIntermediate] = 2;
    EXPECT_EQ(minderDecision(CrashFirstSideIntermediate, facts, random),
              mission::SurveyAsked::None);
    // A second completion survey only after ten minutes.
    facts.surveys[CompleteCrony] = 1;
    facts.secondsSinceSurvey = 600;
    Random any;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(minderDecision(CompleteCrony, facts, any), mission::SurveyAsked::None);
    }
}

// Dumps never overwrite: the first letter from the current one whose file is not there yet; none
// once A to Z are taken.
TEST(LiftDumps, TheFirstFreeLetterFromTheCurrentOne) {
    zeltest::TempDir data;
    const std::string folder = data.path().string() + "/";
    RecordFiles records;
    EXPECT_EQ(freeDumpPath(folder, 'A', records).value_or(""), "data/liftDatA.txt");
    data.write("data/liftDatA.txt", "earlier\n");
    EXPECT_EQ(freeDumpPath(folder, 'A', records).value_or(""), "data/liftDatB.txt");
    data.write("data/liftDatC.txt", "earlier\n");
    EXPECT_EQ(freeDumpPath(folder, 'C', records).value_or(""), "data/liftDatD.txt");
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        data.write(std::string("data/liftDat") + letter + ".txt", "x\n");
    }
    EXPECT_FALSE(freeDumpPath(folder, 'A', records).has_value());
    EXPECT_FALSE(freeDumpPath(folder, '[', records).has_value());
}

// The PNG's width from its header.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in) {
        return -1;
    }
    return header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
}

// Every picture the world sets in a slot, as wide as the pixels the world pairs with it: the
// world's own in the group "Lift", the shared ones in "common".
TEST(LiftData, ThePicturesAreThereAtTheirWidths) {
    const struct {
        const char* group;
        int width;
        std::vector<std::string> ids;
    } rows[] = {
        {"Lift",
         1098,
         {"IMAGE_BG_LIFTCENTERREF", "IMAGE_LIFT_CANOPYSTOPL", "IMAGE_LIFT_CANOPYSTOPR",
          "IMAGE_BG_LIFTA",         "IMAGE_BG_LIFTB",         "IMAGE_METERBOARD1",
          "IMAGE_METERBOARD2",      "IMAGE_LIFTTRUSSA",       "IMAGE_LIFTCANOPYPIERL",
          "IMAGE_LIFTCANOPYPIERR",  "IMAGE_LIFTTRAY",         "IMAGE_LIFTTRACK10",
          "IMAGE_LIFTTRACK3",       "IMAGE_LIFTTRACKTURN",    "IMAGE_LIFTBBOARD1",
          "IMAGE_LIFTTRAYFLIP",     "IMAGE_BG_LIFTC",         "IMAGE_BG_LIFTD",
          "IMAGE_BG_LIFTE",         "IMAGE_METERBOARD1FLIP",  "IMAGE_METERBOARD2FLIP",
          "IMAGE_BG_LIFTF",         "IMAGE_LIFTLASERTRUSS",   "IMAGE_LIFTTRACKJOIN",
          "IMAGE_LIFTTRACKPBRACK"}},
        {"Lift", 300, {"IMAGE_BASICGRID"}},
        {"Lift", 152, {"IMAGE_LINKRINGOGT", "IMAGE_LINKRINGZ"}},
        {"Lift", 8, {"IMAGE_SQUAREG8", "IMAGE_SQUAREB8", "IMAGE_SQUARER8"}},
        {"Lift", 16, {"IMAGE_SQUAREG_GR16"}},
        {"common", 52, {"IMAGE_CROSSHAIRSR"}},
        {"common", 8, {"IMAGE_BG_GRAY_8BY8"}},
        {"common", 64, {"IMAGE_WCW", "IMAGE_WPR", "IMAGE_RODR", "IMAGE_POKEY", "IMAGE_WGB"}},
        {"common", 128, {"IMAGE_BUBBLE1", "IMAGE_REDLASER"}},
        {"common", 70, {"IMAGE_HSPRINGY"}},
        {"common", 160, {"IMAGE_WHEEL1_GP", "IMAGE_WHEEL2_GP"}},
        {"common", 256, {"IMAGE_BEAMO", "IMAGE_BEAMODOT"}},
        {"common", 1098, {"IMAGE_LASERZAPPER"}},
        {"common", 25, {"IMAGE_GREENDISK"}},
        {"common", 144, {"IMAGE_PNADA", "IMAGE_PSQUARE", "IMAGE_PSTAR"}},
        {"common", 150, {"IMAGE_PCIRCLE", "IMAGE_PCHECK2"}},
        {"common", 16, {"IMAGE_DOTR", "IMAGE_DOTO"}},
    };
    const std::string images = std::string(ZEL_PROGRAM_DIR) + "/res/images/";
    for (const auto& row : rows) {
        for (const std::string& id : row.ids) {
            std::string file = id.substr(6);
            for (char& c : file) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            EXPECT_EQ(pngWidth(images + row.group + "/" + file + ".png"), row.width) << id;
        }
    }
}

} // namespace
