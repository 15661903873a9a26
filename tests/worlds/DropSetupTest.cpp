// The drop mission's set-up without the game object: the values drawn at entry, the clock's
// duration, the level menu, the prior-best texts, the seeded flowers, the survey minder, the
// craft built in code, and the data the build ships for it (the shaft's boundary, the powder
// paths, the default parse file, the images).
#include "equations/SimpleItf.h"
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "game/PilotItf.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/DropFiles.h"
#include "support/ScriptedRandom.h"
#include "support/StoredFile.h"
#include "support/TempDir.h"
#include "toolkit/PowderPath.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"
#include "worlds/wDrop.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

TEST(DropSetup, MassesDrawnAtEntry) {
    // u = 0: the lightest body and the smallest radius.
    const drop::Masses low = drop::massesFor(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(low.body, 5.0f);
    EXPECT_NEAR(low.total, 19.2, 1e-12);
    EXPECT_NEAR(low.noFeet, 11.2, 1e-12);
    EXPECT_FLOAT_EQ(low.radius, 0.5f);
    EXPECT_NEAR(low.damping, 2.0 * 19.2 / 0.5, 1e-9);
    // u as close to 1 as the generator comes: a body of nearly 15 kg, m nearly 29.2.
    const drop::Masses high = drop::massesFor(0.99999988f, 0.99999988f);
    EXPECT_LT(high.body, 15.0f);
    EXPECT_GT(high.body, 14.9999f);
    EXPECT_NEAR(high.total, 29.2, 1e-5);
    EXPECT_NEAR(high.damping, 2.0 * high.total / 1.0, 1e-4);
    // m' is always m - 8 (the feet), and the body is kept in single precision.
    for (float u : {0.0f, 0.3f, 0.77f}) {
        const drop::Masses m = drop::massesFor(u, u);
        EXPECT_NEAR(m.total - m.noFeet, 8.0, 1e-12) << u;
        EXPECT_EQ(m.body, 5.0f + 10.0f * u) << u;
    }
}

TEST(DropSetup, ClockDurationAgainstWorkedValues) {
    // D worked out by a separate script from the five steps (F = 120): for each set the masses,
    // the belt speeds and the expected D. The belts' own travel times add up to less.
    struct Case {
        double m, mNoFeet, B1, B2, B3;
        double D;
    };
    const Case cases[] = {
        {19.2, 11.2, -7.0, -12.0, -3.0, 53.453187057918676},
        {29.0, 21.0, -10.0, -15.0, -5.0, 42.784759546468294},
        {24.2, 16.2, -8.5, -13.5, -4.0, 47.108027556988056},
    };
    for (const Case& c : cases) {
        const double D = drop::clockDuration(c.m, c.mNoFeet, c.B1, c.B2, c.B3);
        EXPECT_NEAR(D / c.D, 1.0, 1e-6) << c.m;
        const double belts =
            drop::travelTime(0, c.B1) + drop::travelTime(1, c.B2) + drop::travelTime(2, c.B3);
        EXPECT_GT(D, belts) << c.m;
    }
    // The last step by hand for the first set: T4 = sqrt(9 + 117.76), s4 = (T4 - 3) / 2.
    const double s4 = 0.5 * (std::sqrt(126.76) - 3.0);
    EXPECT_NEAR(s4, 4.129387, 1e-6);
}

TEST(DropSetup, BeltsAndPiersByLevel) {
    const std::array<float, 3> slow = drop::beltSpeedsFor(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(slow, (std::array<float, 3>{-7.0f, -12.0f, -3.0f}));
    const std::array<float, 3> fast = drop::beltSpeedsFor(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(fast, (std::array<float, 3>{-8.5f, -13.5f, -4.0f}));
    EXPECT_NEAR(drop::travelTime(0, -7.0), 59.96 / 7.0, 1e-12);
    EXPECT_NEAR(drop::travelTime(1, -12.0), 5.0, 1e-12);
    EXPECT_NEAR(drop::travelTime(2, -3.0), 41.45 / 3.0, 1e-12);
    // A belt stood still has no travel time: unset, nothing divided by 0.
    EXPECT_EQ(drop::travelTime(1, 0.0), 0.0);

    struct Case {
        int level;
        double tolerance, pier, bottom;
    };
    const Case cases[] = {
        {drop::Practice, 0.2, -33.93, -56.0},  {drop::Newbie, 0.2, -33.93, -56.0},
        {drop::Trainee, 0.1, -185.62, -200.0}, {drop::Prodigy, 0.1, -185.62, -200.0},
        {drop::Dandy, 0.1, -185.62, -200.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drop::beltTolerance(c.level), c.tolerance) << c.level;
        EXPECT_EQ(drop::pierHeight(c.level), c.pier) << c.level;
        EXPECT_EQ(drop::viewBottom(c.level), c.bottom) << c.level;
    }
}

TEST(DropSetup, StoredLevelAndStartPoint) {
    // Values 3 and 4 change places on the menu; anything outside 0 to 4 reads as Newbie.
    const int elements[] = {0, 1, 2, 4, 3};
    for (int level = 0; level <= 4; ++level) {
        EXPECT_EQ(drop::levelElement(level), elements[level]) << level;
        EXPECT_EQ(drop::levelFrom(level), level);
    }
    for (int stored : {-1, 5, 99}) {
        EXPECT_EQ(drop::levelFrom(stored), drop::Newbie) << stored;
    }
    // Bridge only once the bridge has been landed on; anything else is Top.
    EXPECT_EQ(drop::startFrom(1, true), drop::Bridge);
    EXPECT_EQ(drop::startFrom(1, false), drop::Top);
    for (int stored : {0, 2, -1}) {
        EXPECT_EQ(drop::startFrom(stored, true), drop::Top) << stored;
    }
}

// The menu's categories for the events achieved, as (text, value, selectable) and the badge
// slot of each element (0 for none).
struct MenuRow {
    std::string text;
    int value;
    bool enabled;
    int badge;
};
std::vector<std::vector<MenuRow>> menuFor(const std::vector<int>& events) {
    drop::MenuFacts facts;
    facts.achieved.assign(drop::EventCount, 0);
    for (int e : events) {
        facts.achieved[static_cast<std::size_t>(e)] = 1;
    }
    const mission::LevelMenu menu = drop::levelMenu(facts);
    Submenu submenu;
    submenu.setNumberOfCategories(2);
    for (int c = 0; c < 2; ++c) {
        const auto& category = menu.categories[static_cast<std::size_t>(c)];
        submenu.setCategory(c, category.heading, static_cast<int>(category.choices.size()));
    }
    menu.badges(submenu);
    std::vector<std::vector<MenuRow>> rows(2);
    for (int c = 0; c < 2; ++c) {
        const auto& choices = menu.categories[static_cast<std::size_t>(c)].choices;
        for (std::size_t e = 0; e < choices.size(); ++e) {
            const Submenu::Element& element =
                submenu.categories[static_cast<std::size_t>(c)].elements[e];
            rows[static_cast<std::size_t>(c)].push_back(
                {choices[e].text, choices[e].value, choices[e].enabled,
                 element.badgeCount > 0 ? element.badges[0].image : 0});
        }
    }
    return rows;
}

TEST(DropSetup, LevelMenuSelectableAndBadgedByEvents) {
    using drop::CompleteExpert, drop::CompleteIntermediate, drop::CompleteNovice,
        drop::CompletePractice, drop::CompleteRamp, drop::LandOnBridge;
    const mission::LevelMenu menu = drop::levelMenu({});
    ASSERT_EQ(menu.categories.size(), 2u);
    EXPECT_EQ(menu.categories[0].heading, "Level:");
    EXPECT_EQ(menu.categories[1].heading, "Starting Point:");
    EXPECT_EQ(menu.categories[0].cursorX, 0.125);
    EXPECT_EQ(menu.categories[1].cursorX, 0.495);
    EXPECT_EQ(menu.categories[0].scoreIndex, 2);
    EXPECT_EQ(menu.categories[1].scoreIndex, 3);
    EXPECT_EQ(menu.cursorImage, 49);

    // Nothing achieved: Practice and Newbie and Top only, no badges.
    const auto fresh = menuFor({});
    const std::vector<std::string> texts = {"Practice", "Newbie", "Trainee", "Dandy", "Prodigy"};
    const int values[] = {0, 1, 2, 4, 3};
    for (std::size_t e = 0; e < 5; ++e) {
        EXPECT_EQ(fresh[0][e].text, texts[e]);
        EXPECT_EQ(fresh[0][e].value, values[e]);
        EXPECT_EQ(fresh[0][e].enabled, e < 2) << e;
        EXPECT_EQ(fresh[0][e].badge, 0) << e;
    }
    EXPECT_EQ(fresh[1][0].text, "Top");
    EXPECT_TRUE(fresh[1][0].enabled);
    EXPECT_EQ(fresh[1][1].text, "Bridge");
    EXPECT_FALSE(fresh[1][1].enabled);

    // Trainee after event 10, Dandy and Prodigy after 11, Bridge after 1.
    EXPECT_TRUE(menuFor({CompleteNovice})[0][2].enabled);
    EXPECT_FALSE(menuFor({CompleteNovice})[0][3].enabled);
    EXPECT_TRUE(menuFor({CompleteIntermediate})[0][3].enabled);
    EXPECT_TRUE(menuFor({CompleteIntermediate})[0][4].enabled);
    EXPECT_TRUE(menuFor({LandOnBridge})[1][1].enabled);

    // Badges: slot 51 on Practice, slot 50 on the others, each by its completion event.
    const auto all = menuFor(
        {CompletePractice, CompleteNovice, CompleteIntermediate, CompleteRamp, CompleteExpert});
    const int badges[] = {51, 50, 50, 50, 50};
    for (std::size_t e = 0; e < 5; ++e) {
        EXPECT_EQ(all[0][e].badge, badges[e]) << e;
    }
    const auto dandyOnly = menuFor({CompleteRamp});
    EXPECT_EQ(dandyOnly[0][3].badge, 50);
    EXPECT_EQ(dandyOnly[0][4].badge, 0);
}

TEST(DropSetup, PriorBestTexts) {
    const drop::PriorBests none = drop::priorBests(0, 0, 0, 0.0);
    EXPECT_EQ(none.newbie, "Prior Best: 0");
    EXPECT_EQ(none.prodigy, "Prior Best: -------");
    EXPECT_TRUE(none.resetProdigy);
    const drop::PriorBests some = drop::priorBests(12, 7, 31, 23.456);
    EXPECT_EQ(some.newbie, "Prior Best: 12");
    EXPECT_EQ(some.trainee, "Prior Best: 7");
    EXPECT_EQ(some.dandy, "Prior Best: 31");
    EXPECT_EQ(some.prodigy, "Prior Best: 23.46%");
    EXPECT_FALSE(some.resetProdigy);
    // A reset best, a negative one past -90000, and one too small to tell from none.
    for (double stored : {drop::kNoBest, -90000.5, 0.0009, -0.0009}) {
        const drop::PriorBests texts = drop::priorBests(0, 0, 0, stored);
        EXPECT_EQ(texts.prodigy, "Prior Best: -------") << stored;
        EXPECT_TRUE(texts.resetProdigy) << stored;
    }
    // A late Prodigy result is negative and still shows.
    EXPECT_EQ(drop::priorBests(0, 0, 0, -12.5).prodigy, "Prior Best: -12.50%");
}

TEST(DropSetup, SeededFlowersFallFromTheBridgeLevel) {
    Random random;
    random.reseed(99);
    for (int i = 0; i < 7; ++i) {
        const drop::Flower f = drop::seededFlower(random);
        EXPECT_EQ(f.state, 2);
        EXPECT_EQ(f.y, 171.0);
        EXPECT_GE(f.x, -4.5);
        EXPECT_LT(f.x, 4.5);
        EXPECT_EQ(f.vx, 0.0);
        EXPECT_GE(f.vy, -5.0);
        EXPECT_LT(f.vy, -0.5);
        EXPECT_TRUE(f.atTerminal);
        EXPECT_EQ(f.terminal, f.vy);
        EXPECT_GE(f.floor, 120.0);
        EXPECT_LE(f.floor, 125.0);
        EXPECT_GE(std::fabs(f.rate), 5.5);
        EXPECT_LT(std::fabs(f.rate), 12.5);
        EXPECT_GE(f.fallingSlot, 26);
        EXPECT_LE(f.fallingSlot, 31);
    }
    // A first draw of (nearly) 0 puts the flower at the left edge; the second at the fastest.
    Random scripted = zeltest::scriptedRandom(
        [](Random& r) { return r.uniform() < 0.001f && r.uniform() < 0.001f; });
    const drop::Flower edge = drop::seededFlower(scripted);
    EXPECT_NEAR(edge.x, -4.5, 0.01);
    EXPECT_NEAR(edge.vy, -5.0, 0.005);
}

TEST(DropSetup, NineteenEventsInFileOrder) {
    const std::vector<std::string>& names = drop::eventNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(drop::EventCount));
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names[drop::LandOnBridge], "LandOnBridge");
    EXPECT_EQ(names[drop::CompletePractice], "CompletePractice");
    EXPECT_EQ(names[drop::UpdateParseFile], "UpdateParseFile");
    EXPECT_EQ(names[drop::TooSlowToBottom], "TooSlowToBottom");
    EXPECT_EQ(names[drop::CompleteRamp], "CompleteRamp");
}

TEST(DropSetup, InterfaceConstantsAndVariables) {
    const drop::Constants c = drop::interfaceConstants(19.2, 76.8);
    EXPECT_EQ(c.names, (std::vector<std::string>{"g", "G", "maxThrust", "MaxThrust", "maxthrust",
                                                 "m", "M", "mFeet", "mfeet", "MFeet", "c", "C"}));
    EXPECT_EQ(c.values, (std::vector<double>{2.0, 2.0, 120.0, 120.0, 120.0, 19.2, 19.2, 8.0, 8.0,
                                             8.0, 76.8, 76.8}));
    EXPECT_STREQ(drop::kVariableList,
                 "vy,vb1,vb2,vb3,d1,d2,d3,vY,VY,Vy,vB1,VB1,Vb1,vB2,VB2,Vb2,vB3,VB3,Vb3,D1,D2,D3");
    EXPECT_EQ(drop::kVariableCount, 22);
}

// The minder's facts: the play count, seconds since the last survey, and counts for the events
// given (all others 0).
drop::MinderFacts facts(int plays, int seconds, std::vector<std::pair<int, int>> achieved = {},
                        std::vector<std::pair<int, int>> surveys = {}) {
    drop::MinderFacts f;
    f.plays = plays;
    f.secondsSinceSurvey = seconds;
    f.achieved.assign(drop::EventCount, 0);
    f.surveys.assign(drop::EventCount, 0);
    for (auto [e, n] : achieved) {
        f.achieved[static_cast<std::size_t>(e)] = n;
    }
    for (auto [e, n] : surveys) {
        f.surveys[static_cast<std::size_t>(e)] = n;
    }
    return f;
}

TEST(DropMinder, CasesDecidedWithoutChance) {
    using drop::Survey;
    Random random;
    random.reseed(7);
    struct Case {
        const char* what;
        int event;
        drop::MinderFacts f;
        Survey expected;
    };
    const Case cases[] = {
        {"first play, first completion", drop::CompleteNovice, facts(1, 5000, {{10, 1}}),
         Survey::None},
        {"first Newbie completion", drop::CompleteNovice, facts(3, 5, {{10, 1}}), Survey::Full},
        {"first Dandy completion", drop::CompleteRamp, facts(3, 5, {{18, 1}}), Survey::Full},
        {"first Prodigy completion", drop::CompleteExpert, facts(3, 5, {{12, 1}}), Survey::Full},
        {"Practice completed", drop::CompletePractice, facts(3, 5000, {{9, 1}}), Survey::None},
        {"belt crashes, Newbie done", drop::FlorDeathBelt1, facts(9, 5000, {{5, 5}, {10, 1}}),
         Survey::None},
        {"two belt crashes", drop::FlorDeathBelt2, facts(9, 5000, {{5, 1}, {6, 1}}), Survey::None},
        {"lower-half crashes, Trainee done", drop::CrashLowerHalf,
         facts(9, 5000, {{8, 5}, {11, 1}}), Survey::None},
        {"too many lower-half crashes", drop::CrashLowerHalf, facts(9, 5000, {{8, 18}}),
         Survey::None},
        {"too many belt-3 crashes", drop::FlorDeathBelt3, facts(9, 5000, {{7, 10}}), Survey::None},
        {"two late arrivals", drop::TooSlowToBottom, facts(9, 5000, {{17, 2}}), Survey::None},
        {"getting the spark", drop::GetSpark, facts(9, 5000, {{0, 40}}), Survey::None},
        {"using a trigger", drop::UseTrigger, facts(9, 5000, {{14, 40}}), Survey::None},
    };
    for (const Case& c : cases) {
        zeltest::StdoutCapture quiet;
        EXPECT_EQ(drop::minderDecision(c.event, c.f, random), c.expected) << c.what;
    }
}

// The share of many calls that ask a survey of the kind.
double share(int event, const drop::MinderFacts& f, drop::Survey kind) {
    Random random;
    random.reseed(12345);
    constexpr int kCalls = 20000;
    int hits = 0;
    zeltest::StdoutCapture quiet;
    for (int i = 0; i < kCalls; ++i) {
        hits += drop::minderDecision(event, f, random) == kind ? 1 : 0;
    }
    return static_cast<double>(hits) / kCalls;
}

TEST(DropMinder, ChancesOfTheSurveys) {
    using drop::Survey;
    struct Case {
        const char* what;
        int event;
        drop::MinderFacts f;
        Survey kind;
        double chance;
    };
    const Case cases[] = {
        // A second completion soon after the last survey ("t < 600"), and late.
        {"second completion, soon", drop::CompleteNovice, facts(9, 100, {{10, 2}}, {{10, 1}}),
         Survey::Full, 0.05},
        {"second completion, late", drop::CompleteNovice, facts(9, 700, {{10, 2}}, {{10, 1}}),
         Survey::Full, 0.0},
        {"later completions, late", drop::CompleteIntermediate, facts(9, 700, {{11, 5}}, {{11, 2}}),
         Survey::Short, 0.05},
        {"later completions, soon", drop::CompleteIntermediate, facts(9, 500, {{11, 5}}, {{11, 2}}),
         Survey::Short, 0.0},
        {"third belt crash", drop::FlorDeathBelt1, facts(9, 400, {{5, 2}, {6, 1}}), Survey::Short,
         0.35},
        {"belt crash, surveys enough, late", drop::FlorDeathBelt2,
         facts(9, 900, {{5, 2}, {6, 2}}, {{5, 1}, {6, 1}}), Survey::Short, 0.05},
        {"lower-half crash, first survey", drop::CrashLowerHalf, facts(9, 100, {{8, 3}}),
         Survey::Short, 0.85},
        {"lower-half crash, surveyed, late", drop::CrashLowerHalf,
         facts(9, 900, {{8, 5}}, {{8, 1}}), Survey::Short, 0.05},
        {"belt-3 crash, first survey", drop::FlorDeathBelt3, facts(9, 100, {{7, 1}}), Survey::Short,
         0.85},
        {"belt-3 crash, too soon", drop::FlorDeathBelt3, facts(9, 80, {{7, 1}}), Survey::Short,
         0.0},
        {"third late arrival", drop::TooSlowToBottom, facts(9, 400, {{17, 3}}), Survey::Short,
         0.15},
        {"late arrivals, surveyed, late", drop::TooSlowToBottom,
         facts(9, 900, {{17, 6}}, {{17, 3}}), Survey::Short, 0.05},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(share(c.event, c.f, c.kind), c.chance, 0.015) << c.what;
    }
}

TEST(DropMinder, ConsoleLineOfABelt3Crash) {
    Random random;
    random.reseed(3);
    zeltest::StdoutCapture capture;
    drop::minderDecision(drop::FlorDeathBelt3, facts(9, 42, {{7, 2}}, {{7, 1}}), random);
    const std::string out = capture.text();
    EXPECT_EQ(out.rfind("ssls = 42  Nsvy7 = 1  rrg = ", 0), 0u) << out;
}

// The drop craft built on a bare craft: no view, no images, no sounds.
struct BuiltCraft {
    explicit BuiltCraft(drop::StartPoint start, float body = 5.0f) {
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        drop::buildCraft(*craft, body, start);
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
    void useBoundary(BoundaryDef& shaft) {
        craft->boundary = &shaft;
        for (int i = 0; i < craft->nMasses; ++i) {
            craft->masses[static_cast<std::size_t>(i)].boundary = &shaft;
        }
    }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    Random random;
    std::unique_ptr<TinkerToy> craft;
};

TEST(DropCraft, MatchesItsTables) {
    BuiltCraft built(drop::Top, 8.5f);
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
        {3.0, 2.0, 2.2, 0.75, physics::massType::thruster},
        {3.0, -2.0, 2.2, 0.75, physics::massType::thruster},
        {4.0, -3.5, -1.8, 0.75, physics::massType::springPad},
        {4.0, 3.5, -1.8, 0.75, physics::massType::springPadRoller},
    };
    EXPECT_DOUBLE_EQ(built.mass(1).x, 0.0);
    EXPECT_DOUBLE_EQ(built.mass(1).y, drop::kTopY);
    for (int i = 0; i < 6; ++i) {
        const TTMass& m = built.mass(i);
        EXPECT_DOUBLE_EQ(m.mass, masses[i].mass) << i;
        EXPECT_NEAR(m.x - built.mass(1).x, masses[i].dx, 1e-9) << i;
        EXPECT_NEAR(m.y - built.mass(1).y, masses[i].dy, 1e-9) << i;
        EXPECT_DOUBLE_EQ(m.radius, masses[i].radius) << i;
        EXPECT_DOUBLE_EQ(m.radius, drop::kMassRadius[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(m.type, masses[i].type) << i;
    }
    // Thrusters: one each on masses 1 to 3, straight up in world axes, one-way.
    const double maxima[] = {100.0, 10.0, 10.0};
    for (int i = 1; i <= 3; ++i) {
        const TTMass& m = built.mass(i);
        ASSERT_EQ(m.nThrusters, 1) << i;
        const auto& t = m.thrusters[0];
        EXPECT_EQ(t.channel, i - 1);
        EXPECT_DOUBLE_EQ(t.maxThrust, maxima[i - 1]);
        EXPECT_EQ(t.direction, std::numbers::pi / 2.0);
        EXPECT_TRUE(t.absolute);
        EXPECT_EQ(t.mapType, 1);
        EXPECT_DOUBLE_EQ(t.sign, 1.0);
    }
    EXPECT_DOUBLE_EQ(c.maxThrustSum, 120.0);
    EXPECT_EQ(c.nBodies, 1);
    EXPECT_EQ(c.bodyFirst[0], 0);
    EXPECT_EQ(c.bodyLast[0], 5);
    // Nine rods, rod i with gyro i; the 80 N limits on the four that carry the feet.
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
    const std::vector<std::vector<int>> gyros = {{7, 8},       {0, 1, 2, 3}, {0, 4, 6, 7},
                                                 {1, 4, 5, 8}, {},           {}};
    for (int i = 0; i < 6; ++i) {
        const TTMass& m = built.mass(i);
        const std::vector<int>& expected = gyros[static_cast<std::size_t>(i)];
        ASSERT_EQ(m.nGyros, static_cast<int>(expected.size())) << i;
        for (int k = 0; k < m.nGyros; ++k) {
            EXPECT_EQ(m.gyros[static_cast<std::size_t>(k)],
                      &c.gyros[static_cast<std::size_t>(expected[static_cast<std::size_t>(k)])])
                << i << " " << k;
        }
    }
    EXPECT_DOUBLE_EQ(c.gravity, -2.0);
    // The centre-of-mass symbol alone: no velocity or acceleration arrows, and the vector display
    // is left off.
    EXPECT_FALSE(c.cgVelShown);
    EXPECT_FALSE(c.cgAccShown);
    EXPECT_EQ(built.vectors, 0);
    // Two pier springs, neither attached yet.
    ASSERT_EQ(c.nSprings, 2);
    for (int s = 0; s < c.nSprings; ++s) {
        EXPECT_FALSE(c.springs[static_cast<std::size_t>(s)].attached) << s;
    }
}

TEST(DropCraft, FallsRigidlyWithoutThrustAndRisesLevelWithFullThrust) {
    BuiltCraft falling(drop::Top);
    std::vector<double> lengths;
    for (int i = 0; i < 9; ++i) {
        lengths.push_back(falling.rodLength(i));
    }
    const double y0 = falling.mass(1).y;
    falling.fly(2.0);
    // Free fall under g = 2: y = y0 - g t^2 / 2, v = -g t, every mass alike.
    EXPECT_NEAR(falling.mass(1).y, y0 - 4.0, 1e-6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(falling.mass(i).vy, -4.0, 1e-6) << i;
        EXPECT_NEAR(falling.mass(i).vx, 0.0, 1e-9) << i;
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(falling.rodLength(i), lengths[static_cast<std::size_t>(i)], 1e-6) << i;
    }
    // 120 N up on 19.2 kg: a = 120 / 19.2 - 2, level all the way.
    BuiltCraft rising(drop::Top, 5.0f);
    for (int channel = 0; channel < 3; ++channel) {
        rising.pilot.commands[channel] = 1.0;
    }
    const double start = rising.mass(1).y;
    rising.fly(1.0);
    EXPECT_NEAR(rising.mass(1).y, start + (120.0 / 19.2 - 2.0) / 2.0, 1e-4);
    EXPECT_NEAR(rising.mass(2).y, rising.mass(3).y, 1e-9);
    EXPECT_NEAR(rising.mass(4).y, rising.mass(5).y, 1e-9);
}

std::string shipped(const std::string& path) {
    return std::string(ZEL_PROGRAM_DIR) + "/" + path;
}

// The shaft as the build ships it.
class DropBoundary : public testing::Test {
protected:
    DropBoundary() {
        boundary.imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        loaded = boundary.init(shipped(drop::kBoundaryPath));
    }
    // Whether a circle touches a chain.
    bool touches(int chain, double x, double y, double r) {
        int flags = 0;
        return !boundary.chains[static_cast<std::size_t>(chain)].checkCircle(x, y, r, flags);
    }
    // Whether any mass of the craft touches any chain.
    bool craftTouches(const BuiltCraft& built) {
        for (std::size_t c = 0; c < boundary.chains.size(); ++c) {
            for (int i = 0; i < 6; ++i) {
                const TTMass& m = built.mass(i);
                if (touches(static_cast<int>(c), m.x, m.y, m.radius)) {
                    return true;
                }
            }
        }
        return false;
    }

    BoundaryDef boundary;
    bool loaded = false;
};

TEST_F(DropBoundary, LoadsWithTheBridgeAndTheSparkPatch) {
    ASSERT_TRUE(loaded) << boundary.failure << " line " << boundary.failureLine;
    EXPECT_TRUE(drop::boundaryUsable(boundary));
    ASSERT_EQ(boundary.chains.size(), 2u);
    EXPECT_FALSE(boundary.chains[1].dynamic);
    // The bridge's top is landing terrain, its underside is not.
    int flags = 0;
    EXPECT_FALSE(boundary.chains[1].checkCircle(0.0, 246.1, 0.75, flags));
    EXPECT_EQ(flags & physics::terrain::landing, physics::terrain::landing);
    EXPECT_FALSE(boundary.chains[1].checkCircle(0.0, 241.5, 0.75, flags));
    EXPECT_EQ(flags & physics::terrain::landing, 0);
    // The floor far below the lower piers is landing terrain too.
    EXPECT_FALSE(boundary.chains[0].checkCircle(3.5, -204.3, 0.75, flags));
    EXPECT_EQ(flags & physics::terrain::landing, physics::terrain::landing);

    const BdyPatch& patch = boundary.patches[0];
    const auto holds = [&patch](const BuiltCraft& built) {
        for (int i = 0; i < 6; ++i) {
            if (patch.getDepth(built.mass(i).x, built.mass(i).y) < 0.0) {
                return false;
            }
        }
        return true;
    };
    BuiltCraft craft(drop::Top);
    EXPECT_FALSE(holds(craft)); // at the start
    for (double dx : {-1.5, 0.0, 1.5}) {
        for (double dy : {-2.0, 0.0, 2.0}) {
            craft.craft->shiftMassRangeTo(1, 0, 5, dx, 323.8 + dy);
            EXPECT_TRUE(holds(craft)) << dx << " " << dy;
        }
    }
    EXPECT_FALSE(holds(BuiltCraft(drop::Bridge)));
}

TEST_F(DropBoundary, CraftSettlesOnTheBridge) {
    ASSERT_TRUE(loaded);
    BuiltCraft built(drop::Bridge);
    built.useBoundary(boundary);
    built.craft->shiftMassRangeTo(1, 0, 5, 0.0, drop::kBridgeY + 0.05);
    built.fly(6.0);
    EXPECT_TRUE(built.craft->intact);
    EXPECT_EQ(built.craft->nLandContacts, 2);
    EXPECT_EQ(built.craft->nMassesLost, 0);
    EXPECT_NEAR(built.mass(1).vy, 0.0, 0.05);
}

TEST_F(DropBoundary, FallLineClearFromBelowTheBridgeToBelowTheLowerPiers) {
    ASSERT_TRUE(loaded);
    BuiltCraft built(drop::Top);
    // The craft level on x = 0, its pokey just under the bridge's underside (242.1) and on down
    // until its body is 15 m under the lower pier line; and at the top, clear of everything
    // before it flies.
    EXPECT_FALSE(craftTouches(built));
    for (double y = 237.0; y >= drop::kLowerPierY - 15.0; y -= 0.25) {
        built.craft->shiftMassRangeTo(1, 0, 5, 0.0, y);
        ASSERT_FALSE(craftTouches(built)) << y;
    }
}

// The course's view (zoom 1.45 on x 0, as the running update places it) spans about x -31 to 31:
// its walls below the bridge stand inside it all the way down, so their rock shows as a band on
// both sides (the pictures draw the rock where the boundary runs), and the shaft between is open.
TEST_F(DropBoundary, TheShaftsWallsShowInsideTheCoursesView) {
    ASSERT_TRUE(loaded);
    ViewManager view;
    view.setScreenResolution(968, 726);
    view.setDomain(90.0, 600.0);
    for (double y = 220.0; y > -200.0; y -= 10.0) {
        view.placeFOV(1.45, 0.0, y, 0.5, 0.5);
        const double left = view.left;
        const double right = view.left + view.fovWidth;
        EXPECT_TRUE(touches(0, left + 1.0, y, 0.1)) << y;
        EXPECT_TRUE(touches(0, right - 1.0, y, 0.1)) << y;
        EXPECT_FALSE(touches(0, left + 2.5, y, 0.1)) << y;
        EXPECT_FALSE(touches(0, right - 2.5, y, 0.1)) << y;
    }
}

TEST(DropData, PowderPathsCoverTheirZonesAndPassTheirBlades) {
    Random random;
    ViewManager view;
    struct PathRow {
        const char* file;
        int sets;
        int particles;
        double traversal, spread, spreadTime, jitter;
        double zoneTop, zoneBottom; // the zone's heights above the pipe
        double bladeX, bladeY;
        double plateX; // where the pipe leaves through the back wall, and the path ends
    };
    const PathRow rows[] = {
        {"res/freeFall/bezier1.txt", 32, 32, 6, 6, 0.6, 0.025, 245.0, 144.0, -15.0, 92.36, -17.5},
        {"res/freeFall/bezier2.txt", 33, 33, 6, 6, 0.6, 0.025, 144.0, 0.0, -15.0, -16.21, -17.5},
        {"res/freeFall/bezier3.txt", 34, 34, 4, 6, 0.6, 0.02, 0.0, -153.5, 12.5, -153.5, 15.5},
    };
    for (const PathRow& row : rows) {
        PowderPath path;
        path.initTools(&random, &view);
        zeltest::StdoutCapture printed;
        path.init(shipped(row.file), row.sets, row.particles, row.traversal, row.spread,
                  row.spreadTime, row.jitter);
        EXPECT_EQ(printed.text(), "") << row.file;
        ASSERT_TRUE(path.initialized) << row.file;
        ASSERT_EQ(path.brackets.size(), 1u) << row.file;
        const auto& bracket = path.brackets[0];
        const double high = std::max(bracket.c0, bracket.c1);
        const double low = std::min(bracket.c0, bracket.c1);
        EXPECT_GE(high, row.zoneTop) << row.file;
        EXPECT_LE(low, row.zoneBottom + 1e-9) << row.file;
        double nearest = 1e9;
        for (int i = 0; i <= 2000; ++i) {
            double x = 0.0, y = 0.0;
            path.pathPoint(i / 2000.0, x, y);
            nearest = std::min(nearest, std::hypot(x - row.bladeX, y - row.bladeY));
        }
        EXPECT_LT(nearest, 1.0) << row.file;
        // The powder ends at the pipe's plate, where the picture hides it: none of it streams
        // on along the side walls, under the screen's texts.
        double endX = 0.0, endY = 0.0;
        path.pathPoint(1.0, endX, endY);
        EXPECT_NEAR(endX, row.plateX, 1e-9) << row.file;
        EXPECT_NEAR(endY, row.bladeY, 1e-9) << row.file;
    }
}

TEST(DropData, DefaultParseFileParsesWithTheWorldsCounts) {
    zeltest::TempDir dir;
    dir.write("program/parseDefaults/drop.txt", zeltest::shippedDropDefault());
    dir.write("data/.keep", "");
    SimpleItf itf;
    itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
    PilotItf pilot;
    bool loaded = false;
    {
        zeltest::StdoutCapture quiet;
        loaded = drop::loadInterface(itf, 19.2, 76.8, &pilot);
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(itf.timeTag, 0);
    EXPECT_EQ(itf.nDisplays, 3);
    EXPECT_EQ(itf.getDisplayName(0), "speed");
    EXPECT_EQ(itf.getDisplayName(1), "belt1");
    EXPECT_EQ(itf.getDisplayName(2), "toBelt1");
    // Hovering: the thrust is the weight m g with the sticks and arrows at rest.
    double values[drop::kVariableCount] = {-3.0, -8.0, -13.0, -4.0, 12.5};
    SimpleVarVals vals;
    vals.inpVals = values;
    vals.trigVals = values;
    vals.dispVals = values;
    double thrust = 0.0;
    itf.eval(vals, &thrust, nullptr, false);
    EXPECT_NEAR(thrust, 19.2 * 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(itf.getDisplayVal(0), -3.0);
    EXPECT_DOUBLE_EQ(itf.getDisplayVal(1), -8.0);
    EXPECT_DOUBLE_EQ(itf.getDisplayVal(2), 12.5);
}

TEST(DropData, AStudentsBrokenFileFailsWithItsLine) {
    zeltest::TempDir dir;
    dir.write("program/parseDefaults/drop.txt", zeltest::shippedDropDefault());
    dir.write("data/parseFiles/drop.txt", "timeTag:5\nctxFirst:Y\n");
    SimpleItf itf;
    itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
    PilotItf pilot;
    zeltest::StdoutCapture printed;
    EXPECT_FALSE(drop::loadInterface(itf, 19.2, 76.8, &pilot));
    EXPECT_NE(printed.text().find("Unable to load interface.\n"), std::string::npos);
}

// Every image the world sets, with its group and the pixel width the world pairs with it.
struct ImageRow {
    const char* id;
    const char* group;
    int width;
};
const ImageRow kImages[] = {
    {"IMAGE_BG_DROP_TOP", "Drop", 1098},   {"IMAGE_BG_DROP_2", "Drop", 1098},
    {"IMAGE_BG_DROP_3", "Drop", 1098},     {"IMAGE_BG_DROP_4", "Drop", 1098},
    {"IMAGE_HALOSENSORB", "Drop", 50},     {"IMAGE_SPORE_RBOW", "Drop", 50},
    {"IMAGE_POWDERPIPE", "Drop", 1098},    {"IMAGE_POWDERPIPEFLIP", "Drop", 1098},
    {"IMAGE_DROPPIERS", "Drop", 1098},     {"IMAGE_DROPLASERTRUSS", "Drop", 1098},
    {"IMAGE_CLOCKFACEWB", "Drop", 185},    {"IMAGE_DOTGRAY16", "Drop", 16},
    {"IMAGE_WHEEL1_GP", "common", 160},    {"IMAGE_WHEEL2_GP", "common", 160},
    {"IMAGE_HGEAR_ORANGE", "common", 160}, {"IMAGE_HGEAR_YELLOW", "common", 160},
    {"IMAGE_BG_ZIPBELTNUB", "common", 4},  {"IMAGE_BG_ZIPBEAM", "common", 7},
    {"IMAGE_REDBALL", "common", 50},       {"IMAGE_HALOSENSORA", "common", 50},
    {"IMAGE_HALOB", "common", 97},         {"IMAGE_STARW", "common", 50},
    {"IMAGE_FLOR1", "common", 127},        {"IMAGE_FLOR6", "common", 127},
    {"IMAGE_BLADER", "common", 100},       {"IMAGE_BEAMO", "common", 256},
    {"IMAGE_BEAMODOT", "common", 256},     {"IMAGE_LASERZAPPER", "common", 1098},
    {"IMAGE_REDLASER", "common", 128},     {"IMAGE_ZIGNEEDLE", "common", 54},
    {"IMAGE_GREENDISK", "common", 25},     {"IMAGE_PNADA", "common", 144},
    {"IMAGE_PCIRCLE", "common", 150},      {"IMAGE_PSQUARE", "common", 144},
    {"IMAGE_PSTAR", "common", 144},        {"IMAGE_SPRINGLO", "common", 277},
    {"IMAGE_DOTR", "common", 16},          {"IMAGE_DOTY", "common", 16},
    {"IMAGE_MARKER_O", "common", 64},      {"IMAGE_PCHECK2", "common", 150},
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

TEST(DropData, EveryImageIsThereAtItsWidth) {
    for (const ImageRow& row : kImages) {
        std::string name = std::string(row.id).substr(6);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(pngWidth(shipped("res/images/" + std::string(row.group) + "/" + name + ".png")),
                  row.width)
            << row.id;
    }
}

} // namespace
