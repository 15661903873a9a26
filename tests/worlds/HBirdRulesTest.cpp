// The humming-bird world's rules as free functions: the flowers' speed and place, the side they
// fall on, the whirl test and the pop radius, what a miss breaks, and the heads-up and completion
// texts.
#include "worlds/missionServices.h"
#include "worlds/wHBird.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace hbird;

TEST(HBirdRules, SpeedFactorByDistanceFromTheLastFlower) {
    const struct {
        double d;
        double factor;
    } cases[] = {
        {0.5, 20.0}, {1.0, 19.0}, {21.9, 19.0 - 20.9 / 3.0}, {22.0, 12.0}, {39.9, 7.525},
        {40.0, 9.0}, {76.0, 9.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(speedFactor(c.d), c.factor, 1e-9) << c.d;
    }
    EXPECT_NEAR(speedFactor(21.9), 12.0333333, 1e-6);
}

TEST(HBirdRules, WhereTheNextFlowerStarts) {
    struct Case {
        const char* what;
        double drawn, previous;
        int popped;
        FlowerPlace expected;
    };
    const Case cases[] = {
        // Until the first pop every flower starts at (30, 70) and falls at 0.32 x 15 = 4.8 m/s.
        {"first", 70.0, 30.0, 0, {30.0, 70.0, 15.0, 4.8, false, false}},
        // A drawn x 30 m from the last: factor 12 - 8 x 4.5 / 18 = 10.
        {"drawn", 60.0, 30.0, 3, {60.0, 58.0, 10.0, 3.2, false, false}},
        // The sixth pop: straight above the last one at 0.32 x 20 = 6.4 m/s, the feet dropped.
        {"sixth pop", 70.0, 25.0, 6, {25.0, 58.0, 20.0, 6.4, true, true}},
        {"1111th pop", 70.0, 25.0, 1111, {25.0, 58.0, 10.0, 3.2, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FlowerPlace p = placeFlower(c.drawn, c.previous, c.popped);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x);
        EXPECT_DOUBLE_EQ(p.y, c.expected.y);
        EXPECT_NEAR(p.factor, c.expected.factor, 1e-12);
        EXPECT_NEAR(p.fallSpeed, c.expected.fallSpeed, 1e-12);
        EXPECT_EQ(p.dropFeet, c.expected.dropFeet);
        EXPECT_EQ(p.sameSpot, c.expected.sameSpot);
    }
}

TEST(HBirdRules, SidesAlternateWithTheSumOfTheCounts) {
    EXPECT_TRUE(leftSide(0, 0, 0));
    EXPECT_FALSE(leftSide(0, 0, 1));
    EXPECT_FALSE(leftSide(0, 1, 0));
    EXPECT_TRUE(leftSide(1, 1, 6));
    EXPECT_FALSE(leftSide(1, 2, 6));
}

TEST(HBirdRules, WhirlsOnlyWithinThreeCentimetresOfTheHoverAndWhileAllowed) {
    EXPECT_TRUE(whirls(true, 5.029));
    EXPECT_TRUE(whirls(true, 4.971));
    EXPECT_FALSE(whirls(true, 5.031));
    EXPECT_FALSE(whirls(true, 4.969));
    EXPECT_FALSE(whirls(true, 5.04));
    EXPECT_FALSE(whirls(false, 5.0));
    EXPECT_DOUBLE_EQ(popRadius(0.0), 0.75);
    EXPECT_DOUBLE_EQ(popRadius(0.5), 1.125);
    EXPECT_DOUBLE_EQ(popRadius(1.0), 1.5);
    // The tip 1.2 m above the head along the bird: level, and rolled a quarter turn left.
    double x = 0.0;
    double y = 0.0;
    tipOf(30.0, 8.9, 0.0, x, y);
    EXPECT_DOUBLE_EQ(x, 30.0);
    EXPECT_DOUBLE_EQ(y, 10.1);
    tipOf(30.0, 8.9, std::numbers::pi / 2, x, y);
    EXPECT_NEAR(x, 28.8, 1e-12);
    EXPECT_NEAR(y, 8.9, 1e-12);
}

TEST(HBirdRules, MissesBreakRodsFromTheThird) {
    const int rods[] = {-1, -1, -1, 4, 0, 1, -1};
    for (int misses = 0; misses <= 6; ++misses) {
        EXPECT_EQ(rodBrokenAtMiss(misses), rods[misses]) << misses;
    }
    EXPECT_EQ(levelFrom(0), 1);
    EXPECT_EQ(levelFrom(2), 2);
    EXPECT_EQ(levelFrom(7), 3);
}

// The roll of masses 2 and 3 and its rate for a bird turning rigidly: the rate is the turn's.
TEST(HBirdRules, RollAndRollRate) {
    const double a = 0.3;
    const double w = -0.7;
    const double x2 = 30.0 + 2.0 * std::cos(a);
    const double y2 = 1.0 + 2.0 * std::sin(a);
    const double x3 = 30.0 - 2.0 * std::cos(a);
    const double y3 = 1.0 - 2.0 * std::sin(a);
    EXPECT_NEAR(roll(x2, y2, x3, y3), a, 1e-12);
    // v = w x r about (30, 1), plus a common drift that does not count.
    EXPECT_NEAR(rollRate(x2, y2, 0.4 - w * (y2 - 1.0), -0.2 + w * (x2 - 30.0), x3, y3,
                         0.4 - w * (y3 - 1.0), -0.2 + w * (x3 - 30.0)),
                w, 1e-12);
}

TEST(HBirdRules, HeadsUpTextsStandBelowThePilotsLines) {
    EXPECT_DOUBLE_EQ(headsUpY(0), 0.65);
    EXPECT_NEAR(headsUpY(2), 0.546, 1e-12);

    HBirdMission w;
    w.showPerformance = true;
    w.scoreText = "Score: 120";
    w.bestText = "Best: 900";
    w.bestAtEntry = 900.0;
    const std::vector<mission::ScreenText> panel = {
        {"Data from Pilot", "WhiteOnBlack18", 0.79, 0.65, 1.1},
        {"a", "WhiteOnBlack18", 0.81, 0.61, 0.8},
        {"b", "WhiteOnBlack18", 0.81, 0.578, 0.8}};
    struct Case {
        int lines;
        std::vector<std::string> texts;
        double scoreY;
    };
    for (const Case& c :
         {Case{0, {"Score: 120", "Best: 900"}, 0.65 - 0.0128},
          Case{2, {"Data from Pilot", "a", "b", "Score: 120", "Best: 900"}, 0.546 - 0.0128}}) {
        w.pilotLines = c.lines;
        const std::vector<mission::ScreenText> texts = headsUpTexts(panel, w);
        std::vector<std::string> shown;
        for (const mission::ScreenText& t : texts) {
            shown.push_back(t.text);
        }
        EXPECT_EQ(shown, c.texts) << c.lines;
        ASSERT_GE(texts.size(), 2u);
        const mission::ScreenText& score = texts[texts.size() - 2];
        EXPECT_NEAR(score.y, c.scoreY, 1e-12);
        EXPECT_DOUBLE_EQ(score.x, 0.79);
        EXPECT_DOUBLE_EQ(score.scale, 1.1);
        EXPECT_NEAR(texts.back().y, c.scoreY - 0.04, 1e-12);
        EXPECT_DOUBLE_EQ(texts.back().scale, 0.8);
    }
    // No best above 1: the score alone; no performance shown: nothing of it.
    w.bestAtEntry = 1.0;
    EXPECT_EQ(headsUpTexts(panel, w).back().text, "Score: 120");
    w.showPerformance = false;
    w.pilotLines = 0;
    EXPECT_TRUE(headsUpTexts(panel, w).empty());
}

TEST(HBirdRules, CompletionTextsForTheScoreAgainstTheBest) {
    HBirdMission w;
    w.passLine = "Pass Code File: passHumBird.txt";
    w.bestAtEntry = 1500.0;
    const auto lines = [&] {
        std::string all;
        for (const mission::ScreenText& t : completeTexts(w)) {
            all += t.text + "@" + std::to_string(static_cast<int>(t.y * 100 + 0.5)) + "\n";
        }
        return all;
    };
    EXPECT_EQ(lines(), "Mission Complete.@66\nPass Code File: passHumBird.txt@61\n");
    w.showPerformance = true;
    const struct {
        double score;
        const char* best;
    } cases[] = {
        {1200.0, "Best Performance Score = 1500"},
        {1500.0, "A New Personal Best!!"},
        {1800.0, "A New Personal Best!!"},
    };
    for (const auto& c : cases) {
        w.score = c.score;
        EXPECT_EQ(lines(), "Mission Complete.@66\nPerformance Score = " +
                               std::to_string(static_cast<int>(c.score)) + "@61\n" + c.best +
                               "@57\nPass Code File: passHumBird.txt@53\n");
    }
    w.passLine = mission::passCodeLine(kPassCodeFile, false);
    EXPECT_EQ(completeTexts(w).back().text, "Pass Code File: not written");
}

} // namespace
