// The landing mission's set-up without the game object: the values drawn at entry, the best-force
// lines, the survey minder, the craft built in code, and the data the build ships for it (the
// shaft's boundary, the default parse file, the images).
#include "equations/SimpleItf.h"
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "game/PilotItf.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/StoredFile.h"
#include "support/TempDir.h"
#include "toolkit/Random.h"
#include "worlds/wFFallS11.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using landing::Survey;

TEST(freeFallS11Setup, MassesDrawnAtEntry) {
    // u = 0: the lightest body; u as close to 1 as the generator comes: nearly 14 kg.
    EXPECT_FLOAT_EQ(landing::bodyMass(0.0f), 5.0f);
    EXPECT_NEAR(landing::totalMass(landing::bodyMass(0.0f)), 17.2, 1e-12);
    const float top = landing::bodyMass(0.99999988f);
    EXPECT_LT(top, 14.0f);
    EXPECT_GT(top, 13.9999f);
    EXPECT_NEAR(landing::totalMass(top), 26.2, 1e-5);
    // Kept in single precision, as the craft and the parse constants receive it.
    EXPECT_EQ(landing::bodyMass(0.3f), 5.0f + 9.0f * 0.3f);
}

TEST(freeFallS11Setup, BestForceLines) {
    struct Case {
        double stored;
        bool reset;
        const char* best;
        const char* prior;
    };
    const Case cases[] = {
        {0.0, true, "Best: ----------", "----------"},
        {99999.9, true, "Best: ----------", "----------"},
        {-0.0009, true, "Best: ----------", "----------"},
        {90000.01, true, "Best: ----------", "----------"},
        {45.27, false, "Best: 45.3%", "45.3%"},
        {0.002, false, "Best: 0.0%", "0.0%"},
        {90000.0, false, "Best: 90000.0%", "90000.0%"},
    };
    for (const Case& c : cases) {
        const landing::BestLines lines = landing::bestLines(c.stored);
        EXPECT_EQ(lines.reset, c.reset) << c.stored;
        EXPECT_EQ(lines.bestLine, c.best) << c.stored;
        EXPECT_EQ(lines.priorBest, c.prior) << c.stored;
    }
}

TEST(freeFallS11Setup, StoredStartingLocation) {
    EXPECT_EQ(landing::startLocationFrom(0), landing::Top);
    EXPECT_EQ(landing::startLocationFrom(1), landing::Bridge);
    // Anything a hand-edited file may hold starts at the top.
    for (int stored : {2, -1, 99}) {
        EXPECT_EQ(landing::startLocationFrom(stored), landing::Top) << stored;
    }
}

TEST(freeFallS11Setup, EighteenEventsInFileOrder) {
    const std::vector<std::string>& names = landing::eventNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(landing::EventCount));
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names[landing::LandOnPad], "LandOnPad");
    EXPECT_EQ(names[landing::UpdateParseFile], "UpdateParseFile");
    EXPECT_EQ(names[landing::SkipBridge], "SkipBridge");
    EXPECT_EQ(names[landing::CrashBottomWTrigger], "CrashBottomWTrigger");
}

// The minder's facts: the play count, seconds since the last survey, and counts for the events
// given (all others 0).
landing::MinderFacts facts(int plays, int seconds, std::vector<std::pair<int, int>> achieved = {},
                           std::vector<std::pair<int, int>> surveys = {}) {
    landing::MinderFacts f;
    f.plays = plays;
    f.secondsSinceSurvey = seconds;
    f.achieved.assign(landing::EventCount, 0);
    f.surveys.assign(landing::EventCount, 0);
    for (auto [e, n] : achieved) {
        f.achieved[static_cast<std::size_t>(e)] = n;
    }
    for (auto [e, n] : surveys) {
        f.surveys[static_cast<std::size_t>(e)] = n;
    }
    return f;
}

Survey decide(int event, const landing::MinderFacts& f, Random& random,
              std::string* out = nullptr) {
    zeltest::StdoutCapture capture;
    const Survey survey = landing::minderDecision(event, f, random);
    const std::string text = capture.text();
    if (out != nullptr) {
        *out = text;
    }
    return survey;
}

TEST(freeFallS11Minder, CasesDecidedWithoutChance) {
    Random random;
    random.reseed(7);
    using landing::Event;
    struct Case {
        const char* what;
        int event;
        landing::MinderFacts f;
        Survey expected;
    };
    const Case cases[] = {
        {"first play, first landing", landing::LandOnPad, facts(1, 5000, {{2, 1}}), Survey::None},
        {"first landing on the pad", landing::LandOnPad, facts(4, 5, {{2, 1}}), Survey::Full},
        {"two roof crashes", landing::CrashOnPad, facts(9, 5000, {{7, 1}, {10, 1}}), Survey::None},
        {"one crash with a trigger", landing::CrashBottomWTrigger, facts(9, 5000, {{17, 1}}),
         Survey::None},
        {"getting the spark", landing::GetSpark, facts(9, 5000, {{0, 40}}), Survey::None},
        {"landing on the bridge", landing::LandOnBridge, facts(9, 5000, {{1, 40}}), Survey::None},
        {"a parse-file update", landing::UpdateParseFile, facts(9, 5000, {{12, 40}}), Survey::None},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(decide(c.event, c.f, random, &out), c.expected) << c.what;
        // The console line comes with every call, whatever follows.
        EXPECT_EQ(out.rfind("Survey Minder: index = " + std::to_string(c.event) + "\n", 0), 0u)
            << c.what << ": " << out;
    }
}

// The share of many calls that ask a survey of the kind.
double share(int event, const landing::MinderFacts& f, Survey kind) {
    Random random;
    random.reseed(12345);
    constexpr int kCalls = 20000;
    int hits = 0;
    zeltest::StdoutCapture quiet;
    for (int i = 0; i < kCalls; ++i) {
        hits += landing::minderDecision(event, f, random) == kind ? 1 : 0;
    }
    return static_cast<double>(hits) / kCalls;
}

TEST(freeFallS11Minder, ChancesOfTheSurveys) {
    struct Case {
        const char* what;
        int event;
        landing::MinderFacts f;
        Survey kind;
        double chance;
    };
    const Case cases[] = {
        // A fifth roof or pad crash, two surveys done for them, 400 s after the last survey.
        {"fifth crash", landing::CrashOnTopOfRoof, facts(9, 400, {{7, 3}, {9, 2}}, {{7, 2}}),
         Survey::Short, 0.3},
        // Four surveys done already: only the late chance, and not yet 800 s.
        {"crash, surveys enough", landing::CrashOnPad, facts(9, 400, {{10, 5}}, {{10, 4}}),
         Survey::Short, 0.0},
        // Long after the last survey the second draw gives 0.05 more.
        {"crash, long after", landing::CrashOnPad, facts(9, 900, {{10, 5}}, {{10, 4}}),
         Survey::Short, 0.05},
        {"second pad landing, soon", landing::LandOnPad, facts(9, 100, {{2, 2}}, {{2, 1}}),
         Survey::Full, 0.05},
        {"second pad landing, late", landing::LandOnPad, facts(9, 700, {{2, 2}}, {{2, 1}}),
         Survey::Full, 0.0},
        {"later pad landings", landing::LandOnPad, facts(9, 700, {{2, 5}}, {{2, 3}}), Survey::Short,
         0.05},
        {"triggered crash, no survey yet", landing::CrashBottomWTrigger, facts(9, 400, {{17, 2}}),
         Survey::Short, 0.4},
        {"triggered crash, three surveys", landing::CrashBottomWTrigger,
         facts(9, 400, {{17, 6}}, {{17, 3}}), Survey::Short, 0.2},
        {"triggered crash, seven surveys", landing::CrashBottomWTrigger,
         facts(9, 600, {{17, 9}}, {{17, 7}}), Survey::Short, 0.1},
        {"triggered crash, many surveys, late", landing::CrashBottomWTrigger,
         facts(9, 900, {{17, 20}}, {{17, 12}}), Survey::Short, 0.05},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(share(c.event, c.f, c.kind), c.chance, 0.015) << c.what;
    }
}

TEST(freeFallS11Minder, ConsoleLinesOfTheDraws) {
    Random random;
    random.reseed(3);
    std::string out;
    decide(landing::CrashOnPad, facts(9, 10, {{10, 3}}), random, &out);
    EXPECT_EQ(out.find("Survey Minder: index = 10\ntGen = "), 0u) << out;
    decide(landing::CrashBottomWTrigger, facts(9, 42, {{17, 2}}, {{17, 1}}), random, &out);
    EXPECT_EQ(out.find("Survey Minder: index = 17\nsec=42 NAch17=2 NSvy17=1 tGen="), 0u) << out;
}

// The landing craft built on a bare craft: no view, no images, no sounds.
struct BuiltCraft {
    explicit BuiltCraft(landing::StartLocation start, float body = 5.0f) {
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        landing::buildCraft(*craft, body, start);
    }
    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }
    double rodLength(int c) const {
        const TTConstraint& rod = craft->constraints[static_cast<std::size_t>(c)];
        return std::hypot(rod.massA->x - rod.massB->x, rod.massA->y - rod.massB->y);
    }
    void fly(double seconds) {
        constexpr double dt = 0.005;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            craft->step(dt, i * dt);
        }
    }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    Random random;
    std::unique_ptr<TinkerToy> craft;
};

TEST(freeFallS11Craft, MatchesItsTables) {
    BuiltCraft built(landing::Top, 8.5f);
    const TinkerToy& c = *built.craft;
    ASSERT_EQ(c.nMasses, 6);
    struct MassRow {
        double mass, dx, dy, radius;
        int type;
    };
    // Offsets from mass 1, which stands at (0, 393).
    const MassRow masses[] = {
        {0.2, 0.0, 3.9, 1.0, physics::massType::plain},
        {8.5, 0.0, 0.0, 1.0, physics::massType::thruster},
        {5.0, 2.0, 2.2, 0.75, physics::massType::thruster},
        {5.0, -2.0, 2.2, 0.75, physics::massType::thruster},
        {1.0, -3.5, -1.8, 0.75, physics::massType::springPad},
        {1.0, 3.5, -1.8, 0.75, physics::massType::springPadRoller},
    };
    EXPECT_DOUBLE_EQ(built.mass(1).x, 0.0);
    EXPECT_DOUBLE_EQ(built.mass(1).y, landing::kTopY);
    for (int i = 0; i < 6; ++i) {
        const TTMass& m = built.mass(i);
        EXPECT_DOUBLE_EQ(m.mass, masses[i].mass) << i;
        EXPECT_NEAR(m.x - built.mass(1).x, masses[i].dx, 1e-9) << i;
        EXPECT_NEAR(m.y - built.mass(1).y, masses[i].dy, 1e-9) << i;
        EXPECT_DOUBLE_EQ(m.radius, masses[i].radius) << i;
        EXPECT_EQ(m.type, masses[i].type) << i;
    }
    // Thrusters: one each on masses 1 to 3, up, relative, one-way, on channels 0 to 2.
    const double maxima[] = {100.0, 10.0, 10.0};
    for (int i = 1; i <= 3; ++i) {
        const TTMass& m = built.mass(i);
        ASSERT_EQ(m.nThrusters, 1) << i;
        const auto& t = m.thrusters[0];
        EXPECT_EQ(t.channel, i - 1);
        EXPECT_DOUBLE_EQ(t.maxThrust, maxima[i - 1]);
        EXPECT_EQ(t.direction, std::numbers::pi / 2.0);
        EXPECT_FALSE(t.absolute);
        EXPECT_EQ(t.mapType, 1);
        EXPECT_DOUBLE_EQ(t.sign, 1.0);
    }
    EXPECT_DOUBLE_EQ(c.maxThrustSum, 120.0);
    // One body of all six masses.
    EXPECT_EQ(c.nBodies, 1);
    EXPECT_EQ(c.bodyFirst[0], 0);
    EXPECT_EQ(c.bodyLast[0], 5);
    // Nine rods, rod i with gyro i; limits on the four that carry the feet.
    ASSERT_EQ(c.nConstraints, 9);
    ASSERT_EQ(c.nGyros, 9);
    const int pairs[9][2] = {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3},
                             {3, 4}, {2, 5}, {0, 2}, {0, 3}};
    for (int i = 0; i < 9; ++i) {
        const TTConstraint& rod = c.constraints[static_cast<std::size_t>(i)];
        EXPECT_EQ(rod.massA, &built.mass(pairs[i][0])) << i;
        EXPECT_EQ(rod.massB, &built.mass(pairs[i][1])) << i;
        EXPECT_EQ(rod.gyro, &c.gyros[static_cast<std::size_t>(i)]) << i;
        const bool limited = i == 2 || i == 3 || i == 5 || i == 6;
        EXPECT_EQ(rod.breakable, limited) << i;
        if (limited) {
            EXPECT_DOUBLE_EQ(rod.maxTension, 80.0) << i;
            EXPECT_DOUBLE_EQ(rod.maxCompression, 80.0) << i;
        }
    }
    // The gyros each mass follows, in order.
    const std::vector<std::vector<int>> gyros = {{7, 8},       {0, 1, 2, 3}, {0, 4, 6, 7},
                                                 {1, 4, 5, 8}, {},           {}};
    for (int i = 0; i < 6; ++i) {
        const TTMass& m = built.mass(i);
        ASSERT_EQ(m.nGyros, static_cast<int>(gyros[static_cast<std::size_t>(i)].size())) << i;
        for (int k = 0; k < m.nGyros; ++k) {
            EXPECT_EQ(m.gyros[static_cast<std::size_t>(k)],
                      &c.gyros[static_cast<std::size_t>(
                          gyros[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)])])
                << i << " " << k;
        }
    }
    EXPECT_DOUBLE_EQ(c.gravity, -2.0);
    // The centre-of-mass symbol with its velocity (cyan) and acceleration (magenta) arrows, one
    // arrow each at scale 1.5; the build switches the vector display on.
    EXPECT_TRUE(c.cgVelShown);
    EXPECT_TRUE(c.cgAccShown);
    EXPECT_EQ(c.cgVelColour, 0xFF00FFFFu);
    EXPECT_EQ(c.cgAccColour, 0xFFFF00FFu);
    EXPECT_FLOAT_EQ(c.cgVelScale, 1.5f);
    EXPECT_FLOAT_EQ(c.cgAccScale, 1.5f);
    EXPECT_FALSE(c.cgVelComponents);
    EXPECT_FALSE(c.cgAccComponents);
    EXPECT_EQ(built.vectors, 1);
}

TEST(freeFallS11Craft, BridgeStartPlacesTheBodyOnTheBridge) {
    BuiltCraft built(landing::Bridge);
    EXPECT_DOUBLE_EQ(built.mass(1).x, 0.0);
    EXPECT_DOUBLE_EQ(built.mass(1).y, landing::kBridgeY);
    // The feet stand 1.8 m lower: their rims just at the bridge's top, 245.45.
    EXPECT_NEAR(built.mass(4).y - built.mass(4).radius, 245.45, 1e-9);
}

TEST(freeFallS11Craft, FallsRigidlyWithoutThrust) {
    BuiltCraft built(landing::Top);
    std::vector<double> lengths;
    for (int i = 0; i < 9; ++i) {
        lengths.push_back(built.rodLength(i));
    }
    const double y0 = built.mass(1).y;
    built.fly(2.0);
    // Free fall under g = 2: y = y0 - g t^2 / 2, v = -g t, every mass alike.
    EXPECT_NEAR(built.mass(1).y, y0 - 4.0, 1e-6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(built.mass(i).vy, -4.0, 1e-6) << i;
        EXPECT_NEAR(built.mass(i).vx, 0.0, 1e-9) << i;
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(built.rodLength(i), lengths[static_cast<std::size_t>(i)], 1e-6) << i;
    }
}

TEST(freeFallS11Craft, FullThrustRisesLevel) {
    BuiltCraft built(landing::Top, 5.0f);
    for (int channel = 0; channel < 3; ++channel) {
        built.pilot.commands[channel] = 1.0;
    }
    const double y0 = built.mass(1).y;
    built.fly(1.0);
    // 120 N up on 17.2 kg under g = 2: a = 120 / 17.2 - 2, y = y0 + a t^2 / 2.
    const double a = 120.0 / 17.2 - 2.0;
    EXPECT_NEAR(built.mass(1).y, y0 + a / 2.0, 1e-4);
    EXPECT_NEAR(built.mass(1).x, 0.0, 1e-9);
    EXPECT_NEAR(built.mass(2).y, built.mass(3).y, 1e-9);
    EXPECT_NEAR(built.mass(4).y, built.mass(5).y, 1e-9);
}

std::string shipped(const std::string& path) {
    return std::string(ZEL_PROGRAM_DIR) + "/" + path;
}

// The shaft as the build ships it.
class freeFallS11Boundary : public testing::Test {
protected:
    freeFallS11Boundary() {
        boundary.imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        loaded = boundary.init(shipped(landing::kBoundaryPath));
    }
    // Whether a circle touches the chain.
    bool touches(int chain, double x, double y, double r) {
        int flags = 0;
        return !boundary.chains[static_cast<std::size_t>(chain)].checkCircle(x, y, r, flags);
    }
    void setRoof(double angle) {
        boundary.chains[2].setDynamicRef(landing::kRoofPivotX, landing::kRoofPivotY, angle);
    }
    // The fall line x = 0 from the pad's level up to the top of the view, tested in steps of a
    // small circle.
    bool fallLineClear(int chain) {
        for (double y = landing::kPadLevel; y <= 400.0; y += 0.1) {
            if (touches(chain, 0.0, y, 0.25)) {
                return false;
            }
        }
        return true;
    }

    BoundaryDef boundary;
    bool loaded = false;
};

TEST_F(freeFallS11Boundary, LoadsWithTheChainsAndPatchTheWorldIndexes) {
    ASSERT_TRUE(loaded) << boundary.failure << " line " << boundary.failureLine;
    EXPECT_TRUE(landing::boundaryUsable(boundary));
    ASSERT_GE(boundary.chains.size(), 4u);
    EXPECT_FALSE(boundary.chains[1].dynamic);
    EXPECT_TRUE(boundary.chains[2].dynamic);
    EXPECT_TRUE(boundary.grips.empty());
    // The bridge's top is landing terrain, its underside is not.
    int flags = 0;
    EXPECT_FALSE(boundary.chains[1].checkCircle(0.0, 246.1, 0.75, flags));
    EXPECT_EQ(flags & physics::terrain::landing, physics::terrain::landing);
    EXPECT_FALSE(boundary.chains[1].checkCircle(0.0, 241.5, 0.75, flags));
    EXPECT_EQ(flags & physics::terrain::landing, 0);
    // So is the pad's top, at the pad level.
    EXPECT_FALSE(boundary.chains[3].checkCircle(3.5, landing::kPadLevel - 0.05, 0.75, flags));
    EXPECT_EQ(flags & physics::terrain::landing, physics::terrain::landing);
    // The roof kills at a touch.
    setRoof(0.0);
    EXPECT_FALSE(boundary.chains[2].checkCircle(0.0, 47.7, 0.2, flags));
    EXPECT_EQ(flags & physics::terrain::instaKill, physics::terrain::instaKill);
}

TEST_F(freeFallS11Boundary, RoofClosedCoversThePadAndClearsAStandingCraft) {
    ASSERT_TRUE(loaded);
    setRoof(0.0);
    BuiltCraft standing(landing::Top);
    // Set the craft down on the pad: feet at the pad level.
    standing.craft->shiftMassRangeTo(4, 0, 5, -3.5, landing::kPadLevel);
    for (int i = 0; i < 6; ++i) {
        const TTMass& m = standing.mass(i);
        EXPECT_FALSE(touches(2, m.x, m.y, m.radius)) << i;
    }
    // The roof is right above the pad: a craft rising from the pad meets its underside with
    // the feet between 20 m and 33 m over the pad, and one landing on it stands higher than
    // 33 m.
    double underside = 0.0;
    for (double h = 0.0; h < 60.0 && underside == 0.0; h += 0.01) {
        standing.craft->shiftMassRangeTo(4, 0, 5, -3.5, landing::kPadLevel + h);
        for (int i = 0; i < 6; ++i) {
            const TTMass& m = standing.mass(i);
            if (touches(2, m.x, m.y, m.radius)) {
                underside = h;
                break;
            }
        }
    }
    EXPECT_GT(underside, 20.0);
    EXPECT_LT(underside, 33.0);
    double onTop = 0.0;
    for (double h = 60.0; h > 0.0 && onTop == 0.0; h -= 0.01) {
        standing.craft->shiftMassRangeTo(4, 0, 5, -3.5, landing::kPadLevel + h);
        for (int i = 0; i < 6; ++i) {
            const TTMass& m = standing.mass(i);
            if (touches(2, m.x, m.y, m.radius)) {
                onTop = h;
                break;
            }
        }
    }
    EXPECT_GT(onTop, 33.0);
}

TEST_F(freeFallS11Boundary, RoofOpenLeavesTheFallLineClearAndNeverSweepsThePad) {
    ASSERT_TRUE(loaded);
    for (double angle = 5.1; angle >= 0.93; angle -= 0.01) {
        setRoof(angle);
        ASSERT_TRUE(fallLineClear(2)) << angle;
    }
    setRoof(0.0);
    EXPECT_FALSE(fallLineClear(2));
    // Turning from fully open to closed, no corner of the pad ever lies in the roof.
    const BdyChainClosed& pad = boundary.chains[3];
    ASSERT_EQ(pad.nVertices, 4);
    for (double angle = 0.0; angle <= 5.1; angle += 0.005) {
        setRoof(angle);
        for (double x : {-6.5, 6.5}) {
            for (double y : {9.0, 12.95}) {
                ASSERT_FALSE(touches(2, x, y, 0.05)) << angle << " " << x << " " << y;
            }
        }
    }
    // The shaft and the bridge leave the fall line open except where the bridge stands.
    EXPECT_TRUE(fallLineClear(0));
    EXPECT_TRUE(fallLineClear(3));
    EXPECT_FALSE(fallLineClear(1));
}

TEST_F(freeFallS11Boundary, SparkPatchHoldsAHoveringCraftOnly) {
    ASSERT_TRUE(loaded);
    const BdyPatch& patch = boundary.patches[0];
    const auto holds = [&patch](const BuiltCraft& built) {
        for (int i = 0; i < 6; ++i) {
            if (patch.getDepth(built.mass(i).x, built.mass(i).y) < 0.0) {
                return false;
            }
        }
        return true;
    };
    BuiltCraft craft(landing::Top);
    EXPECT_FALSE(holds(craft)); // at the start
    // Hovering under the spark, and drifting a metre or two from there.
    for (double dx : {-1.5, 0.0, 1.5}) {
        for (double dy : {-2.0, 0.0, 2.0}) {
            craft.craft->shiftMassRangeTo(1, 0, 5, dx, 323.8 + dy);
            EXPECT_TRUE(holds(craft)) << dx << " " << dy;
        }
    }
    BuiltCraft onBridge(landing::Bridge);
    EXPECT_FALSE(holds(onBridge));
}

// The built craft set down on the bridge and on the pad of the shipped boundary settles on
// both feet and keeps every rod.
TEST_F(freeFallS11Boundary, CraftSettlesOnTheBridgeAndOnThePad) {
    ASSERT_TRUE(loaded);
    setRoof(0.0);
    for (double y : {landing::kBridgeY + 0.05, landing::kPadLevel + 1.8 + 0.05}) {
        BuiltCraft built(landing::Bridge);
        built.craft->boundary = &boundary;
        for (int i = 0; i < 6; ++i) {
            built.craft->masses[static_cast<std::size_t>(i)].boundary = &boundary;
        }
        built.craft->shiftMassRangeTo(1, 0, 5, 0.0, y);
        built.fly(6.0);
        EXPECT_TRUE(built.craft->intact) << y;
        EXPECT_EQ(built.craft->nLandContacts, 2) << y;
        EXPECT_EQ(built.craft->nMassesLost, 0) << y;
        for (int i = 0; i < 9; ++i) {
            EXPECT_TRUE(built.craft->constraints[static_cast<std::size_t>(i)].active) << i;
        }
        EXPECT_NEAR(built.mass(1).vy, 0.0, 0.05) << y;
    }
}

TEST(freeFallS11Data, DefaultParseFileParsesWithTheWorldsCounts) {
    zeltest::TempDir dir;
    std::ifstream source(shipped("parseDefaults/freeFall.txt"));
    ASSERT_TRUE(source.good());
    const std::string text((std::istreambuf_iterator<char>(source)),
                           std::istreambuf_iterator<char>());
    dir.write("program/parseDefaults/freeFall.txt", text);
    dir.write("data/.keep", "");
    SimpleItf itf;
    itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
    PilotItf pilot;
    bool loaded = false;
    {
        zeltest::StdoutCapture quiet;
        loaded = landing::loadInterface(itf, 17.2, &pilot);
    }
    EXPECT_TRUE(loaded);
    EXPECT_NE(zeltest::readFile(dir.file("program/parseLog.txt"))
                  .find("PARSE FILE PROCESSED SUCCESSFULLY"),
              std::string::npos);
    EXPECT_EQ(itf.timeTag, 0);
    EXPECT_EQ(itf.nDisplays, 2);
    EXPECT_EQ(itf.getDisplayName(0), "height");
    // Hovering: the thrust is the weight, m g, with the sticks and arrows at rest.
    double values[5] = {100.0, 0.0, 100.0, 0.0, 0.0};
    SimpleVarVals vals;
    vals.inpVals = values;
    vals.trigVals = values;
    vals.dispVals = values;
    double thrust = 0.0;
    itf.eval(vals, &thrust, nullptr, false);
    EXPECT_NEAR(thrust, 17.2 * 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(itf.getDisplayVal(0), 100.0);
}

// Every image the world sets, with its group and the pixel width the world pairs with it.
struct ImageRow {
    const char* id;
    const char* group;
    int width;
};
const ImageRow kImages[] = {
    {"IMAGE_BG_FFGRAY2", "common", 8},
    {"IMAGE_BG_FF_SPARKARMP", "common", 710},
    {"IMAGE_HGEAR_RED", "common", 160},
    {"IMAGE_SPARKBOLT", "common", 89},
    {"IMAGE_BG_FF_BRIDGELP", "common", 472},
    {"IMAGE_BG_FF_BRIDGERP", "common", 472},
    {"IMAGE_BG_FF_BOMB", "common", 107},
    {"IMAGE_BG_FF_ROOFP", "common", 761},
    {"IMAGE_BG_FF_REGALO", "common", 74},
    {"IMAGE_WHEEL1_GB", "common", 160},
    {"IMAGE_BG_FF_BASE_TOPP", "FreeFall", 1098},
    {"IMAGE_BG_FF_BASE_BOTP", "FreeFall", 1098},
    {"IMAGE_PCHECK2", "common", 150},
    {"IMAGE_WRB", "common", 64},
    {"IMAGE_WGB", "common", 64},
    {"IMAGE_RODB", "common", 64},
    {"IMAGE_CG_SYMBOLGW", "common", 48},
    {"IMAGE_SPARK8YW", "common", 8},
    {"IMAGE_SPARK8PP", "common", 8},
    {"IMAGE_PROP", "common", 256},
    {"IMAGE_POKEY", "common", 64},
    {"IMAGE_NOZZLE", "common", 64},
    {"IMAGE_FLAMEG", "common", 64},
    {"IMAGE_MARKER_O", "common", 64},
};

// The width in a PNG file's header, or -1.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return -1;
    }
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

TEST(freeFallS11Data, EveryImageIsThereAtItsWidth) {
    for (const ImageRow& row : kImages) {
        std::string name = std::string(row.id).substr(6);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::string path =
            shipped("res/images/" + std::string(row.group) + "/" + name + ".png");
        EXPECT_EQ(pngWidth(path), row.width) << row.id;
    }
}

class freeFallS11Groups : public zeltest::HeadlessTest {};

TEST_F(freeFallS11Groups, LoadEveryImageTheWorldSets) {
    startEnvironment(968, 726, "landing images");
    Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
    zeltest::StdoutCapture capture;
    ASSERT_TRUE(resources.parseResourceFile(shipped("res/resources.xml"),
                                            std::string(ZEL_PROGRAM_DIR) + "/", nullptr));
    ASSERT_TRUE(resources.loadResourceGroup("common"));
    ASSERT_TRUE(resources.loadResourceGroup(landing::kGroup));
    for (const ImageRow& row : kImages) {
        EXPECT_NE(resources.getImage(row.id), nullptr) << row.id;
    }
    const std::string out = capture.text();
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    resources.unloadResourceGroup(landing::kGroup);
}

} // namespace
