// The turning wheel's rules without the game: the slosh filter, the balloon pops, the polar
// state, the needles and the assists, the stage machine with scripted hub positions, the kill
// zone, the panel's choices and the survey minder's decision.
#include "support/ScriptedRandom.h"
#include "worlds/wSpiro.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace spiro;

constexpr double kDt = 0.005;

// Feeds the same demands over n steps of 5 ms from t, once a step; answers the time after.
double feedSteps(Slosh& slosh, const double c[4], double t, int n) {
    for (int i = 0; i < n; ++i) {
        feedSlosh(slosh, c, t);
        t += kDt;
    }
    return t;
}

TEST(SpiroRules, SloshGrowsOnlyWhenTheThrustLevelChanges) {
    const double hold[4] = {0.3, 0.0, 0.0, 0.4}; // T = 0.5 throughout
    Slosh steady;
    feedSteps(steady, hold, 0.0, 2000);
    EXPECT_DOUBLE_EQ(steady.integral, 0.0);
    EXPECT_NEAR(steady.level, 0.5, 1e-12);

    // A step of T from 0 to 1 puts dt x 1 into the filter, which then decays at 1 per second:
    // the integral tends to dt x 1 (the sum dt x dt (1 - dt)^k), 25 % of slosh.
    Slosh step;
    const double none[4] = {0.0, 0.0, 0.0, 0.0};
    const double full[4] = {0.0, 0.0, 1.0, 0.0};
    double t = feedSteps(step, none, 0.0, 10);
    t = feedSteps(step, full, t, 4000); // 20 s: e^-20 of the tail is left
    EXPECT_NEAR(step.integral, kDt, 1e-6);
    EXPECT_NEAR(step.percent(), 25.0, 1e-3);

    // The second call of a step comes at the same play time and adds nothing, even when the
    // demands changed in between; the next step measures from the last call's level.
    Slosh within;
    t = feedSteps(within, none, 0.0, 10);
    feedSlosh(within, full, t - kDt);
    EXPECT_DOUBLE_EQ(within.integral, 0.0);
    EXPECT_DOUBLE_EQ(within.filter, 0.0);
    feedSlosh(within, full, t);
    EXPECT_DOUBLE_EQ(within.filter, 0.0);
}

TEST(SpiroRules, BalloonsPopAtTheirThresholdsOnceAndOnlyInChallenge) {
    const struct {
        double percent;
        int bits; // bit k: command real 100 + k
    } rows[] = {{99.0, 0},       {100.0, 0},      {100.5, 1 << 2}, {104.5, 1 << 3},
                {108.5, 1 << 1}, {112.5, 1 << 0}, {200.0, 0}};
    std::array<bool, 4> popped{};
    double commands[128];
    std::fill(commands, commands + 128, 1.0);
    for (const auto& row : rows) {
        EXPECT_EQ(popBalloons(row.percent, true, popped, commands), row.bits) << row.percent;
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(commands[kBalloonFirst + k], 0.0) << k;
    }
    std::array<bool, 4> practice{};
    std::fill(commands, commands + 128, 1.0);
    EXPECT_EQ(popBalloons(150.0, false, practice, commands), 0);
    EXPECT_EQ(commands[102], 1.0);
    // Jumping past every threshold pops all four at once.
    std::array<bool, 4> all{};
    EXPECT_EQ(popBalloons(113.0, true, all, commands), 15);
}

TEST(SpiroRules, PolarStateNeedlesAndAssists) {
    // On the ring 70 m out along +x, moving out at 1 m/s, the wheel at 0: the Ring assist pushes
    // in at full (-0.5 x 3.8 - 0.9 x 1 < -1) along -x: command 6 negative, 4 its opposite.
    Polar p = polarOf(kCentreX + 70.0, kCentreY, 1.0, 0.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(p.r, 70.0);
    EXPECT_DOUBLE_EQ(p.rDot, 1.0);
    EXPECT_EQ(p.side, 1);
    SideCommands c = assistCommands(p, true, false);
    EXPECT_DOUBLE_EQ(c.c6, -1.0);
    EXPECT_DOUBLE_EQ(c.c4, 1.0);
    EXPECT_NEAR(c.c7, 0.0, 1e-12);

    // Straight up 66.6 m at rest, the wheel at pi/4: D = 66.6 sin(pi/4) > 0,
    // H = 66.6 cos(pi/4); ur = -0.2, ut = clamp(-0.5 H + 0.3 x 0.9 x 66.6) = -1.
    p = polarOf(kCentreX, kCentreY + 66.6, 0.0, 0.0, std::acos(-1.0) / 4.0, 0.0);
    EXPECT_NEAR(p.theta, std::acos(0.0), 1e-12);
    EXPECT_NEAR(p.lateral, 66.6 * std::sqrt(0.5), 1e-9);
    c = assistCommands(p, true, true);
    EXPECT_NEAR(c.c7, -0.2, 1e-9); // cos theta ut + sin theta ur
    EXPECT_NEAR(c.c6, 1.0, 1e-9);  // cos theta ur - sin theta ut
    EXPECT_NEAR(c.c5, 0.2, 1e-9);
    // Off, the side thrusters rest.
    c = assistCommands(p, false, false);
    EXPECT_EQ(c.c4 + c.c5 + c.c6 + c.c7, 0.0);

    // On the far half of the spoke (D < 0) the lateral offset changes sign.
    const Polar far = polarOf(kCentreX - 60.0, kCentreY + 5.0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(far.side, -1);
    EXPECT_DOUBLE_EQ(far.lateral, -5.0);
    EXPECT_EQ(polarOf(kCentreX + 56.0, kCentreY, 0.0, 0.0, 0.0, 0.0).side, 0);

    // The centre itself: no rate is divided by zero, theta keeps its last value.
    const Polar centre = polarOf(kCentreX, kCentreY, 3.0, -2.0, 1.0, 0.7);
    EXPECT_EQ(centre.rDot, 0.0);
    EXPECT_EQ(centre.thDot, 0.0);
    EXPECT_EQ(centre.theta, 0.7);
    const SideCommands still = assistCommands(centre, true, true);
    EXPECT_TRUE(std::isfinite(still.c6) && std::isfinite(still.c7));

    // Needles: 3.1 m off the ring moves the radial one 0.2 x 0.16 up; far off they stop.
    const struct {
        double e, h, vertical, lateral;
    } needles[] = {{0.0, 0.0, 0.1, 0.07},
                   {3.1, 2.3, 0.1 + 0.16 * 0.2, 0.07 - 0.12 * 0.2},
                   {-100.0, 100.0, 0.1 - 0.16 * 0.49, 0.07 - 0.12 * 0.49}};
    for (const auto& row : needles) {
        const Needles n = needlesOf(row.e, row.h);
        EXPECT_NEAR(n.vertical, row.vertical, 1e-12) << row.e;
        EXPECT_NEAR(n.lateral, row.lateral, 1e-12) << row.h;
    }
}

TEST(SpiroRules, ThrustSensorLimitsTheCommandsAndMarksSaturation) {
    const double c[4] = {0.2, 1.5, 0.995, -0.3};
    const ThrustSensor s = thrustSensorOf(c, std::acos(0.0)); // theta pi/2
    EXPECT_TRUE(s.saturated);
    EXPECT_DOUBLE_EQ(s.netX, 1.0 - 0.2);
    EXPECT_DOUBLE_EQ(s.netY, 0.0 - 1.0);
    EXPECT_NEAR(s.radial, -1.0, 1e-12);
    EXPECT_NEAR(s.tangential, -0.8, 1e-12);
    const double calm[4] = {0.5, 0.0, 0.0, 0.99};
    EXPECT_FALSE(thrustSensorOf(calm, 0.0).saturated);
}

// The stage machine, step by step, with the hub mass where the test puts it.
struct Course {
    Mission m;
    StepFacts f;
    std::vector<Action> actions;
    std::vector<std::string> logs;
    std::vector<int> counted;

    void at(double x, double y, int side = 0, int previous = 0) {
        f.x = x;
        f.y = y;
        f.side = side;
        f.previousSide = previous;
        actions.clear();
        runStages(m, f, actions);
        for (const Action& a : actions) {
            if (a.kind == Action::Log || a.kind == Action::Results) {
                logs.push_back(a.text);
            }
            if (a.kind == Action::Count) {
                counted.push_back(a.value);
            }
        }
        f.t += kDt;
    }
    bool has(Action::Kind kind, int value = -1) const {
        for (const Action& a : actions) {
            if (a.kind == kind && (value < 0 || a.value == value)) {
                return true;
            }
        }
        return false;
    }
};
// With the wheel at 0 orb A sits at (109, 79) and orb B at (49, 79).
constexpr double kOrbAX = 109.0;
constexpr double kOrbBX = 49.0;

TEST(SpiroRules, TheFirstPopIsLoggedNearTheCentreAndLeavingTheHubRearmsTheOrbs) {
    Course c;
    c.at(kOrbAX, 79.0);
    EXPECT_FALSE(c.m.orbA);
    EXPECT_TRUE(c.has(Action::OrbBurst, 0));
    EXPECT_EQ(c.m.note, "Note: KEEP GOING!");
    EXPECT_TRUE(c.logs.empty());
    c.at(79.0 + 19.9, 79.0); // within 20 m of the centre
    EXPECT_EQ(c.logs, std::vector<std::string>{"Event,PopFirstOrb"});
    EXPECT_EQ(c.counted, std::vector<int>{PoppedFirstOrb});
    EXPECT_TRUE(c.has(Action::Minder, PoppedFirstOrb));
    // Out of the hub area both orbs are armed again.
    c.at(79.0, 145.0, 1);
    EXPECT_TRUE(c.m.orbA && c.m.orbB);

    // Both popped without coming near the centre: no first-pop entry, stage 1.
    Course d;
    d.at(kOrbAX, 79.0);
    d.at(kOrbBX, 79.0);
    EXPECT_TRUE(d.logs.empty());
    EXPECT_EQ(d.m.stage, 1);
    EXPECT_TRUE(d.m.pending);
    EXPECT_EQ(d.m.note, "Note: GO STARE AT BLINKING FLARE.");
    EXPECT_TRUE(d.has(Action::OrbBurst, 2));
}

TEST(SpiroRules, TheRingHalfChangeTheSecondPairTheBarriersAndTheWaits) {
    Course c;
    c.at(kOrbAX, 79.0);
    c.at(kOrbBX, 79.0);
    ASSERT_EQ(c.m.stage, 1);
    c.at(79.0, 79.0 + 38.5, 0, 0); // out past 38 m
    EXPECT_EQ(c.logs.back(), "Event,PopSecondOrb");
    c.at(79.0, 145.0, 1, 0); // leaving the hub is no change of half
    EXPECT_EQ(c.m.stage, 1);
    c.at(79.0, 145.0, 1, 1);
    EXPECT_EQ(c.m.stage, 1);
    const double changed = c.f.t;
    c.at(79.0, 145.0, -1, 1);
    EXPECT_EQ(c.m.stage, 2);
    EXPECT_EQ(c.m.note, "Note: LATHER, RINSE, & REPEAT.");
    EXPECT_TRUE(c.has(Action::Sound));
    // "Event,ResetOrbs" once more than 1.5 s has passed.
    c.f.t = changed + 1.49;
    c.at(79.0, 145.0, -1, -1);
    EXPECT_NE(c.logs.back(), "Event,ResetOrbs");
    c.f.t = changed + 1.51;
    c.at(79.0, 145.0, -1, -1);
    EXPECT_EQ(c.logs.back(), "Event,ResetOrbs");
    // Barrier 1 blows below y 70 in stage 2.
    c.at(79.0 + 60.0, 69.0, 1, 1);
    EXPECT_FALSE(c.m.barrier1);
    EXPECT_TRUE(c.has(Action::BarrierBurst, 3) && c.has(Action::BarrierBurst, 4));
    EXPECT_TRUE(c.m.barrier2);
    // The second pair, then stage 3 and barrier 2 below y 70.
    c.at(kOrbAX, 79.0);
    EXPECT_EQ(c.m.note, "Note: YOU'RE ON YOUR WAY.");
    EXPECT_TRUE(c.has(Action::OrbBurst, 5));
    c.at(kOrbBX, 79.0);
    EXPECT_TRUE(c.has(Action::OrbBurst, 7));
    EXPECT_EQ(c.m.stage, 3);
    c.at(79.0, 71.0);
    EXPECT_EQ(c.m.stage, 3);
    c.at(79.0, 69.0);
    EXPECT_EQ(c.m.stage, 4);
    EXPECT_FALSE(c.m.barrier2);
    EXPECT_EQ(c.m.note, "Note: ESCAPE!!!");
    const double blown = c.f.t - kDt;
    c.f.t = blown + 2.99;
    c.at(79.0, 49.0);
    EXPECT_EQ(c.m.stage, 4);
    c.f.t = blown + 3.01;
    c.at(79.0, 49.0);
    EXPECT_EQ(c.m.stage, 5);
    EXPECT_EQ(c.logs.back(), "Event,PopLastOrb");
}

TEST(SpiroRules, TheFinishByLevelAndSloshThenTheResultsThreeSecondsLater) {
    const struct {
        Level level;
        double slosh;
        const char* note;
        bool cheer;
        const char* results;
    } rows[] = {
        {Challenge, 150.0, "Note: YIPPEE!!!", true, "Event,Success,sloshPct,150"},
        {Practice, 99.9, "Note: YIPPEE!!!", true, "Event,CourseComplete,sloshPct,99.9"},
        {Practice, 100.0, "Note: OK, BUT YOU CAN DO BETTER.", false,
         "Event,CourseComplete,sloshPct,100"},
    };
    for (const auto& row : rows) {
        Course c;
        c.m.stage = 5;
        c.f.level = row.level;
        c.f.sloshPercent = row.slosh;
        c.at(166.5, 11.5);
        EXPECT_TRUE(c.m.finished);
        EXPECT_EQ(c.m.stage, 6);
        EXPECT_EQ(c.m.note, row.note);
        EXPECT_EQ(c.has(Action::Sound), row.cheer);
        EXPECT_EQ(c.m.challengeFinished, row.level == Challenge);
        const double finished = c.f.t - kDt;
        c.f.t = finished + 3.01;
        c.at(166.5, 11.5);
        EXPECT_EQ(c.m.stage, 7);
        EXPECT_EQ(c.logs.back(), row.results);
        c.at(166.5, 11.5); // written once
        EXPECT_TRUE(c.actions.empty());
    }
    EXPECT_EQ(practiceVerdict(99.9), "You're ready to try the CHALLENGE.");
    EXPECT_EQ(practiceVerdict(100.0), "Work on reducing the slosh.");
    EXPECT_EQ(passCodeText(12.5), "PassCode,Spiro,sloshPct,12.5");
}

TEST(SpiroRules, TheExitKillsWhileBarrierTwoStands) {
    Mission m;
    const struct {
        double x, y;
        bool kills;
    } rows[] = {{130.0, 16.0, true},
                {129.1, 16.0, false},
                {130.0, 16.5, false},
                {170.0, 7.0, true},
                {100.0, 10.0, false}};
    for (const auto& row : rows) {
        EXPECT_EQ(inKillZone(m, row.x, row.y), row.kills) << row.x << "," << row.y;
    }
    m.barrier2 = false;
    EXPECT_FALSE(inKillZone(m, 150.0, 10.0));
}

TEST(SpiroRules, TheSloshLineBlinksBetween85And100) {
    const struct {
        double slosh, blink;
        bool shown;
    } rows[] = {{50.0, 5.0, true}, {90.0, 4.0, true},  {90.0, 4.5, false},
                {85.0, 5.0, true}, {100.0, 5.0, true}, {99.99, 6.0, false}};
    for (const auto& row : rows) {
        EXPECT_EQ(sloshLineShown(row.slosh, row.blink), row.shown) << row.slosh << " " << row.blink;
    }
}

// ---- The survey minder ----

mission::MinderFacts facts(int seconds, std::vector<int> achieved, std::vector<int> surveys) {
    mission::MinderFacts f;
    f.plays = 3;
    f.secondsSinceSurvey = seconds;
    f.achieved = std::move(achieved);
    f.surveys = std::move(surveys);
    return f;
}
std::vector<int> with(int e, int value) {
    std::vector<int> v(EventCount, 0);
    v[static_cast<std::size_t>(e)] = value;
    return v;
}

TEST(SpiroMinder, AnyEventAsksAShortSurveyUntilOneWasCompleted) {
    Random random;
    const std::vector<int> none(EventCount, 0);
    for (const int e : {int(Crash), int(PilotUpdate), int(PoppedFirstOrb)}) {
        const SurveyPlan plan = minderPlan(e, facts(0, none, none), random);
        EXPECT_EQ(plan.kind, mission::SurveyAsked::Short) << e;
        ASSERT_EQ(plan.questions.size(), 6u);
        EXPECT_EQ(plan.questions[0], 0);
        EXPECT_GE(plan.questions[3], 3);
        EXPECT_LE(plan.questions[3], 9);
        EXPECT_GE(plan.questions[4], 10);
        EXPECT_LE(plan.questions[4], 14);
        EXPECT_GE(plan.questions[5], 15);
        EXPECT_LE(plan.questions[5], 18);
    }
    // The question draws are the generator's, in order, after the row's own draw.
    Random scripted = zeltest::scriptedRandom([](Random& r) {
        r.floatRange(0.0f, 1.0f);
        return static_cast<int>(r.uniform() * 7) == 6 && static_cast<int>(r.uniform() * 5) == 0 &&
               static_cast<int>(r.uniform() * 4) == 3;
    });
    const SurveyPlan plan =
        minderPlan(CompleteCourse, facts(10, with(CompleteCourse, 1), with(Crash, 1)), scripted);
    EXPECT_EQ(plan.questions, (std::vector<int>{0, 1, 2, 9, 10, 18}));
}

TEST(SpiroMinder, EachEventsRow) {
    using mission::SurveyAsked;
    const auto always = [](Random&) { return true; };
    // r (floatRange) below the row's chance, or not.
    const auto low = [](Random& r) { return r.floatRange(0.0f, 1.0f) < 0.01f; };
    const auto high = [](Random& r) { return r.floatRange(0.0f, 1.0f) > 0.6f; };
    const struct {
        int event;
        int seconds;
        int achieved;
        int surveys;
        std::function<bool(Random&)> draws;
        SurveyAsked asked;
    } rows[] = {
        {PoppedFirstOrb, 121, 4, 0, always, SurveyAsked::Short},
        {PoppedFirstOrb, 120, 4, 0, always, SurveyAsked::None},
        {PoppedSecondOrb, 121, 1, 0, low, SurveyAsked::Short},
        {PoppedSecondOrb, 121, 1, 0, high, SurveyAsked::None},
        {ResetOrbs, 200, 10, 1, low, SurveyAsked::Short},
        {ResetOrbs, 300, 10, 1, low, SurveyAsked::None},
        {PoppedLastOrb, 121, 4, 0, high, SurveyAsked::None},
        {PoppedBalloon, 121, 7, 0, low, SurveyAsked::Short},
        {PoppedBalloon, 100, 30, 2, low, SurveyAsked::None},
        {Crash, 1000, 50, 3, low, SurveyAsked::None},
        {PilotUpdate, 1000, 50, 3, low, SurveyAsked::None},
        {CompleteCourse, 5000, 1, 0, high, SurveyAsked::Short},
        {CompleteCourse, 501, 15, 2, low, SurveyAsked::Short},
        {MissionComplete, 5000, 1, 0, high, SurveyAsked::Full},
        {MissionComplete, 100, 3, 1, low, SurveyAsked::Full},
        {MissionComplete, 600, 20, 1, low, SurveyAsked::Short},
        {MissionComplete, 400, 20, 1, low, SurveyAsked::None},
        {9, 0, 0, 1, low, SurveyAsked::None},
    };
    for (const auto& row : rows) {
        Random random = zeltest::scriptedRandom(row.draws);
        std::vector<int> surveys = with(Crash, 1); // some survey was completed
        if (row.event >= 0 && row.event < EventCount) {
            surveys[static_cast<std::size_t>(row.event)] = row.surveys;
            surveys[Crash] = std::max(surveys[Crash], 1);
        }
        const std::vector<int> achieved =
            row.event < EventCount ? with(row.event, row.achieved) : with(0, 0);
        const SurveyPlan plan =
            minderPlan(row.event, facts(row.seconds, achieved, surveys), random);
        EXPECT_EQ(plan.kind, row.asked) << "event " << row.event << " t " << row.seconds;
    }
    // The full survey's order.
    Random random;
    const SurveyPlan full =
        minderPlan(MissionComplete, facts(0, with(MissionComplete, 1), with(Crash, 1)), random);
    EXPECT_EQ(full.questions,
              (std::vector<int>{0, 1, 2, 6, 3, 7, 4, 8, 5, 9, 10, 15, 11, 16, 12, 17, 13, 18, 14}));
}

} // namespace
