// Swingline's craft and widgets without the game object: the triangle with its pellet and sensor,
// the corner choice, level 5's flower bed, the start points, the key help and cheer words, the
// swing speeds, belts, rotator rates and belt texts, and the texts and layers of the display.
#include "game/GameConstants.h"
#include "physics/CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ScriptedRandom.h"
#include "toolkit/Random.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace swing2;

struct Built {
    zeltest::CraftWorld world;
    std::unique_ptr<TinkerToy> craft;
    Flowers flowers;
};

std::unique_ptr<Built> build(int level, const Placement& placement, Random& random) {
    auto b = std::make_unique<Built>();
    b->craft = b->world.emptyCraft(0.0);
    Design d;
    d.mP = 2.0f;
    d.mS = 3.0f;
    d.mM = 1.5f;
    zeltest::StdoutCapture quiet;
    b->flowers = buildCraft(*b->craft, level, d, limitPlacement(placement), random);
    return b;
}

std::pair<int, int> rodEnds(const TinkerToy& craft, int c) {
    const TTConstraint& rod = craft.constraints[static_cast<std::size_t>(c)];
    return {rod.massA ? rod.massA->id : -1, rod.massB ? rod.massB->id : -1};
}

TEST(SwinglineCraft, TheTriangleWithItsPelletAndSensorAtTheirDefaults) {
    Random random;
    auto b = build(Practice, Placement{}, random);
    TinkerToy& craft = *b->craft;
    ASSERT_EQ(craft.nMasses, 5);
    const double masses[] = {2.0, 3.0, 1.5, 0.6, 0.6};
    const double radii[] = {1.0, 1.0, 1.0, 0.4, 0.4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(craft.masses[static_cast<std::size_t>(i)].mass, masses[i]) << i;
        EXPECT_DOUBLE_EQ(craft.masses[static_cast<std::size_t>(i)].radius, radii[i]) << i;
    }
    // The design triangle moved whole: each mass keeps its place relative to S.
    const Point design[] = {{-4, 0}, {0, 0}, {-4, 4}, {-0.8, 3.2}, {-4, -3.2}};
    const TTMass& S = craft.masses[1];
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(craft.masses[static_cast<std::size_t>(i)].x - S.x, design[i].x, 1e-9) << i;
        EXPECT_NEAR(craft.masses[static_cast<std::size_t>(i)].y - S.y, design[i].y, 1e-9) << i;
    }
    // Body 0's centre of mass lands on the level's start point.
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getCGDat(0, x, y, vx, vy, ax, ay);
    EXPECT_NEAR(x, 147.0, 1e-9);
    EXPECT_NEAR(y, 60.0, 1e-9);
    ASSERT_EQ(craft.nConstraints, 9);
    EXPECT_EQ(rodEnds(craft, 0), std::make_pair(0, 1));
    EXPECT_EQ(rodEnds(craft, 1), std::make_pair(1, 2));
    EXPECT_EQ(rodEnds(craft, 2), std::make_pair(2, 0));
    // The pellet hangs from corners 2 and 1, the sensor from 0 and 1.
    EXPECT_EQ(rodEnds(craft, 3), std::make_pair(3, 2));
    EXPECT_EQ(rodEnds(craft, 4), std::make_pair(3, 1));
    EXPECT_EQ(rodEnds(craft, 5), std::make_pair(4, 0));
    EXPECT_EQ(rodEnds(craft, 6), std::make_pair(4, 1));
    for (int c : {7, 8}) {
        const TTConstraint& slot = craft.constraints[static_cast<std::size_t>(c)];
        EXPECT_TRUE(slot.switched) << c;
        EXPECT_EQ(slot.switchChannel, c - 7);
        EXPECT_EQ(slot.massA->id, 1);
    }
    EXPECT_NEAR(craft.constraints[8].slotSin, std::sin(1.5708), 1e-12);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(craft.masses[static_cast<std::size_t>(i)].gravity, -4.0);
    }
    EXPECT_TRUE(b->flowers.heads.empty());
}

TEST(SwinglineCraft, StartPointsByLevelAndClampedPlacements) {
    const struct {
        int level;
        double y;
    } rows[] = {{0, 60}, {1, 70}, {2, 70}, {3, 130}, {4, 130}, {5, 60}, {7, 130}};
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(startPoint(row.level).x, 147.0);
        EXPECT_DOUBLE_EQ(startPoint(row.level).y, row.y) << row.level;
    }
    Placement wild;
    wild.pellet = {9.0, -6.0};
    wild.sensor = {-8.5, 7.5};
    const Placement p = limitPlacement(wild);
    EXPECT_DOUBLE_EQ(p.pellet.x, 4.0);
    EXPECT_DOUBLE_EQ(p.pellet.y, -5.0);
    EXPECT_DOUBLE_EQ(p.sensor.x, -8.0);
    EXPECT_DOUBLE_EQ(p.sensor.y, 7.0);
}

TEST(SwinglineCraft, TheCornerChoiceRuleByRule) {
    const struct {
        double x, y;
        int first, second;
    } rows[] = {
        {2, 0, 0, 2},      // right of S and not above it
        {-4, 6, 0, 1},     // above M
        {-1, -2, 0, 1},    // below the line from P to S
        {-6, 0, 0, 2},     // left of P
        {-0.8, 3.2, 2, 1}, // above the side from S to M
        {0.2, 0.2, 0, 2},  // on S
        {-4, 4, 0, 1},     // on M
        {-1.5, 0.2, 2, 1}, // just above the base, right half
        {-3.4, 0.3, 2, 0}, // just above the base, left half
        {-3.8, 3.0, 1, 2}, // beside the side from P to M, high
        {-3.8, 1.0, 1, 0}, // beside it, low
    };
    Random random;
    for (const auto& row : rows) {
        const std::array<int, 2> corners = cornersFor(row.x, row.y, random);
        EXPECT_EQ(corners[0], row.first) << row.x << ", " << row.y;
        EXPECT_EQ(corners[1], row.second) << row.x << ", " << row.y;
    }
    // Inside the triangle the corners are drawn.
    const std::array<int, 2> drawn[] = {{1, 2}, {0, 2}, {0, 1}};
    for (int n = 0; n < 3; ++n) {
        Random r = zeltest::scriptedRandom([n](Random& t) { return t.intRange(0, 2) == n; });
        const std::array<int, 2> corners = cornersFor(-2.5, 1.5, r);
        EXPECT_EQ(corners, drawn[n]) << n;
    }
}

TEST(SwinglineCraft, TheFlowerBedOfLevel5) {
    Random random;
    auto b = build(BonaFide, Placement{}, random);
    TinkerToy& craft = *b->craft;
    ASSERT_EQ(craft.nMasses, 44);
    EXPECT_EQ(craft.nSprings, 52);
    EXPECT_EQ(craft.nBodies, 2);
    ASSERT_EQ(b->flowers.heads.size(), 13u);
    const double k = std::cos(1.0471966666666666);
    // The whole bed lies 4.7 m below the rows' heights, its ground anchors at y -12.7.
    EXPECT_DOUBLE_EQ(kFlowerBedDrop, 4.7);
    for (int i = 0; i < kFlowers; ++i) {
        const FlowerRow& row = kFlowerRows[static_cast<std::size_t>(i)];
        const double h = row.C / 3.0;
        const double top = row.B - 4.7;
        const TTMass& leaf1 = craft.masses[static_cast<std::size_t>(5 + 3 * i)];
        const TTMass& leaf2 = craft.masses[static_cast<std::size_t>(6 + 3 * i)];
        const TTMass& head = craft.masses[static_cast<std::size_t>(7 + 3 * i)];
        EXPECT_NEAR(leaf1.x, row.A - h / 2.0, 1e-12) << i;
        EXPECT_NEAR(leaf1.y, top - h * k, 1e-12) << i;
        EXPECT_NEAR(leaf2.y, top - h * k, 1e-12) << i;
        EXPECT_NEAR(head.x, row.A, 1e-12) << i;
        EXPECT_NEAR(head.y, top - 2.0 * h * k, 1e-12) << i;
        const TTSpringDamper& stalk = craft.springs[static_cast<std::size_t>(4 * i)];
        EXPECT_NEAR(stalk.pointX, row.A, 1e-12) << i;
        EXPECT_NEAR(stalk.pointY, top, 1e-12) << i;
        const TTSpringDamper& stem = craft.springs[static_cast<std::size_t>(4 * i + 3)];
        EXPECT_NEAR(stem.pointX, row.A, 1e-12) << i;
        EXPECT_NEAR(stem.pointY, -12.7, 1e-12) << i;
        EXPECT_NEAR(stem.restLength, head.y + 12.7, 1e-9) << i;
        EXPECT_DOUBLE_EQ(leaf1.mass, 0.2);
        EXPECT_DOUBLE_EQ(head.radius, 1.5);
        EXPECT_EQ(b->flowers.heads[static_cast<std::size_t>(i)], 7 + 3 * i);
        EXPECT_EQ(b->flowers.stems[static_cast<std::size_t>(i)], 4 * i + 3);
        EXPECT_EQ(b->flowers.released[static_cast<std::size_t>(i)], 0);
    }
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getCGDat(0, x, y, vx, vy, ax, ay);
    EXPECT_NEAR(x, 147.0, 1e-9);
    EXPECT_NEAR(y, 60.0, 1e-9);
    EXPECT_STREQ(flowerImage(1), "IMAGE_FLOR1");
    EXPECT_STREQ(flowerImage(4), "IMAGE_FLOR4");
    EXPECT_STREQ(flowerImage(6), "IMAGE_FLOR6");
    EXPECT_STREQ(flowerImage(7), "IMAGE_FLOR4");
}

// A released flower at rest: its stalk straight up from the flower's top point, each of its three
// springs (48 N/m: top point to leaf, leaf to leaf, leaf to head) at its built length plus its
// pull over 48. The head pulls with its buoyancy less its weight, 15 - 1 x 4 = 11 N; each leaf
// (0.2 kg) takes 0.8 N off the pull below it. Answers the heights of the two leaves and the head.
std::array<double, 3> restHeights(const FlowerRow& row) {
    const double h = row.C / 3.0;
    const double k = std::cos(1.0471966666666666);
    const double lengths[3] = {std::hypot(h / 2.0, h * k), h, std::hypot(h / 2.0, h * k)};
    const double pulls[3] = {11.0 - 1.6, 11.0 - 0.8, 11.0};
    std::array<double, 3> heights{};
    double y = row.B - kFlowerBedDrop;
    for (std::size_t s = 0; s < 3; ++s) {
        y += lengths[s] + pulls[s] / 48.0;
        heights[s] = y;
    }
    return heights;
}

// The level rests on its flower bed, stepped at the game's longest step. A released flower put
// at its closed-form rest stays there: the chains hold at that step (at 0.016 s they blow up, so
// only the frame step's clamp protects the level).
TEST(SwinglineCraft, ReleasedFlowersRestAtTheirHeightsAtTheLongestStep) {
    Random random;
    auto b = build(BonaFide, Placement{}, random);
    b->world.pilot.commands[100] = 1.0; // the heads' buoyancy, as the world sets it
    TinkerToy& craft = *b->craft;
    for (int i = 0; i < kFlowers; ++i) {
        const FlowerRow& row = kFlowerRows[static_cast<std::size_t>(i)];
        const std::array<double, 3> heights = restHeights(row);
        for (int j = 0; j < 3; ++j) {
            TTMass& m = craft.masses[static_cast<std::size_t>(5 + 3 * i + j)];
            m.x = row.A;
            m.y = heights[static_cast<std::size_t>(j)];
        }
        craft.detachSpring(b->flowers.stems[static_cast<std::size_t>(i)]);
    }
    const double dt = kMaxWorldStep;
    for (double t = dt; t < 10.0; t += dt) {
        craft.step(dt, t);
    }
    for (int i = 0; i < kFlowers; ++i) {
        const FlowerRow& row = kFlowerRows[static_cast<std::size_t>(i)];
        const TTMass& head = craft.masses[static_cast<std::size_t>(7 + 3 * i)];
        EXPECT_NEAR(head.x, row.A, 1e-3) << "flower " << i;
        EXPECT_NEAR(head.y, restHeights(row)[2], 1e-3) << "flower " << i;
    }
}

// The grown bed stays out of the craft's reach, at the game's longest step. The craft's corner S
// rides the line at the height where the start grip closed, at most one step's fall below 20 m
// (S falls from at most 61 m at the world's 4 m/s^2); corner M, 4 sqrt 2 m from S, comes
// lowest, and a head touches a corner within its radius plus 1 m. Once risen, the heads sway
// about their rest heights below M's lowest; while rising they still reach the lowest a corner
// comes over the line at 20 m.
TEST(SwinglineCraft, TheGrownBedSwaysBelowTheLowestCornerAtTheLongestStep) {
    Random random;
    auto b = build(BonaFide, Placement{}, random);
    b->world.pilot.commands[100] = 1.0;
    TinkerToy& craft = *b->craft;
    const double dt = kMaxWorldStep;
    const double letGo = 10.0; // the bed stands as built, then every flower is let go
    const double risen = letGo + 2.5;
    double rising = -1e9;
    double grown = -1e9;
    double t = 0.0;
    bool held = true;
    while (t < letGo + 40.0) {
        t += dt;
        craft.step(dt, t);
        if (held && t >= letGo) {
            for (int stem : b->flowers.stems) {
                craft.detachSpring(stem);
            }
            held = false;
        }
        for (int m = 5; m < craft.nMasses; ++m) {
            const TTMass& mass = craft.masses[static_cast<std::size_t>(m)];
            ASSERT_TRUE(std::isfinite(mass.x) && std::isfinite(mass.y)) << m << " at " << t;
        }
        if (held) {
            continue;
        }
        for (int head : b->flowers.heads) {
            double& top = t < risen ? rising : grown;
            top = std::max(top, craft.masses[static_cast<std::size_t>(head)].y);
        }
    }
    const double touch = kFlowerRadius + 1.0;
    const double sm = 4.0 * std::sqrt(2.0);
    const double lowestLine = kLineY - std::sqrt(2.0 * kGravity * (61.0 - kLineY)) * dt;
    EXPECT_LT(grown + touch, lowestLine - sm);
    EXPECT_GT(rising + touch, kLineY - sm);
    // The highest rest (flower 11) is what the bed's drop is measured against.
    double highest = -1e9;
    for (const FlowerRow& row : kFlowerRows) {
        highest = std::max(highest, restHeights(row)[2]);
    }
    EXPECT_NEAR(grown, highest, 0.05);
}

TEST(SwinglineCraft, KeyHelpSuffixesAndCheerWords) {
    const struct {
        int mode;
        const char* first;
        const char* fifth;
    } rows[] = {
        {0, "To change challenge, press ESC or button 10.",
         "To clear tracer, press C key or right thumb button"},
        {1, "To change challenge, press ESC or START button.",
         "To clear tracer, press C key or right thumb button"},
        {-99, "To change challenge, press ESC.",
         "To clear tracer, press C key or right thumb button."},
    };
    for (const auto& row : rows) {
        const auto texts = keyHelpTexts(row.mode);
        EXPECT_EQ(texts[0], row.first);
        EXPECT_EQ(texts[4], row.fifth);
    }
    EXPECT_EQ(keyHelpTexts(1)[1], "To grab/release swingline, press RETURN or button RT.");
    const char* words[] = {"Hooray!", "Bravo!", "Wahoo!", "Whoopee!", "Yippee!"};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_STREQ(cheerWord(n), words[n - 1]);
    }
}

TEST(SwinglineSpeeds, ASymmetricCraftAndTheDesignTriangle) {
    // S 8 m above the line straight above the centre of mass (dx = 0, so no energy is kept):
    // M = 6 kg, r = dy = 4 m, I = 72 kg m^2, J = 72 + 6 x 16 = 168 kg m^2;
    // U = 4 sqrt(2 x 4 x 6 x 8 / 168) and V = 4 sqrt(0) = 0.
    const std::array<MassPoint, 5> symmetric = {
        {{-2, 24, 1}, {0, 28, 2}, {2, 24, 1}, {0, 20, 1}, {0, 20, 1}}};
    const SwingSpeeds s = swingSpeeds(symmetric);
    EXPECT_NEAR(s.U, 4.0 * std::sqrt(384.0 / 168.0), 1e-12);
    EXPECT_NEAR(s.V, 0.0, 1e-12);
    // The design triangle with S 10 m above the line: M = 5.7 kg, centre (-2.25965, 31.05263),
    // I = 50.85193, dx = 2.25965, dy = -1.05263, r = 2.49280, w^2 = 80, E = 82.99263,
    // J = 86.272; U = 4.0848392, V = 0.5574078.
    const std::array<MassPoint, 5> triangle = {
        {{-4, 30, 1}, {0, 30, 2}, {-4, 34, 1.5}, {-0.8, 33.2, 0.6}, {-4, 26.8, 0.6}}};
    const SwingSpeeds t = swingSpeeds(triangle);
    EXPECT_NEAR(t.U, 4.0848392, 1e-6);
    EXPECT_NEAR(t.V, 0.5574078, 1e-6);
    // Hung below the line: no root of a negative number, speeds 0.
    std::array<MassPoint, 5> low = triangle;
    for (MassPoint& m : low) {
        m.y -= 12.0;
    }
    const SwingSpeeds l = swingSpeeds(low);
    EXPECT_FALSE(std::isnan(l.U));
    EXPECT_FALSE(std::isnan(l.V));
    EXPECT_GE(l.U, 0.0);
    EXPECT_EQ(l.V, 0.0);
}

TEST(SwinglineBelts, SpeedsRatesAndTextsFromFixedDraws) {
    const std::array<float, 5> r = {0.5f, 0.2f, 0.75f, 0.1f, 0.9f};
    const std::array<Belt, 3> belts = beltsFor(r, 2.0, 3.0);
    EXPECT_EQ(belts[0].baseSpeed, (0.6f * 0.5f + 0.2f) * 2.0f);
    EXPECT_EQ(belts[1].baseSpeed, (0.15f * 0.2f + 0.55f) * 2.0f);
    EXPECT_EQ(belts[2].baseSpeed, (0.1f * 0.75f + 0.25f) * 2.0f);
    EXPECT_EQ(belts[0].reversedSpeed, -(0.1f * 0.1f + 0.25f) * 3.0f);
    EXPECT_EQ(belts[1].reversedSpeed, -(0.15f * 0.9f + 0.45f) * 3.0f);
    EXPECT_EQ(belts[2].reversedSpeed, -0.995f * 3.0f);
    const int nubs[] = {20, 25, 20};
    const double lengths[] = {112.5, 133.02, 113.5};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(belts[k].speed, belts[k].baseSpeed);
        EXPECT_EQ(belts[k].nubs, nubs[k]);
        EXPECT_DOUBLE_EQ(belts[k].length, lengths[k]);
        EXPECT_NEAR(belts[k].endX - belts[k].startX, lengths[k], 1e-9);
    }
    const struct {
        int level;
        double top;
    } tops[] = {{-1, -30}, {0, -30}, {2, -30}, {3, 10.48}, {4, 10.48}, {5, -30}, {7, 10.48}};
    for (const auto& row : tops) {
        EXPECT_DOUBLE_EQ(beltTopFor(row.level), row.top) << row.level;
    }

    const auto rates = rotatorRates(1.0, 2.0, 4.0);
    ASSERT_EQ(rates.size(), 13u);
    EXPECT_EQ(rates[1].rotator, 1);
    EXPECT_DOUBLE_EQ(rates[1].rate, 2.0 * 3.14159265 * 1.0 / 112.5);
    EXPECT_TRUE(rates[1].wrap);
    EXPECT_DOUBLE_EQ(rates[5].rate, 2.0 * 3.14159265 * 4.0 / 113.5);
    EXPECT_EQ(rates[12].rotator, 16);
    EXPECT_DOUBLE_EQ(rates[12].rate, 2.1 * 0.25 * 4.0);
    EXPECT_FALSE(rates[12].wrap);

    const auto texts = beltTexts(belts);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, "Belt 1, Speed = 1.00");
    EXPECT_DOUBLE_EQ(texts[0].x, 44.43);
    EXPECT_EQ(texts[3].text, "Belt 2, Speed = 1.16");
    EXPECT_EQ(texts[5].billboard, 5);
    EXPECT_DOUBLE_EQ(texts[5].x, 399.5);
}

TEST(SwinglineTexts, EnergyTextAndTheColumnByLevel) {
    EXPECT_EQ(energyText(99.9), "99.9%");
    EXPECT_EQ(energyText(99.95), "100%");
    EXPECT_EQ(energyText(42.04), "42.0%");

    ColumnFacts f;
    f.clock = "Time: 1.00 sec";
    f.prevBest = "Previous Best: 9.00 sec";
    f.bestTimeKnown = true;
    const struct {
        int level;
        double firstY;
        const char* first;
        double displaysY; // "Pilot Displays"
    } rows[] = {
        {1, 0.97, "Time: 1.00 sec", 0.97 - 0.035 - 0.04},
        {2, 0.76, "Time: 1.00 sec", 0.76 - 0.035 - 0.04},
        {3, 0.97, "Pellet Ready", 0.93},
        {4, 0.97, "Pellet Ready", 0.93},
        {5, 0.76, "Pilot Displays", 0.76},
    };
    f.displays = {"vPx: 1.00"};
    for (const auto& row : rows) {
        f.level = row.level;
        const auto texts = textColumn(f);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].text, row.first) << row.level;
        EXPECT_NEAR(texts[0].y, row.firstY, 1e-12) << row.level;
        const auto heading = std::find_if(texts.begin(), texts.end(), [](const ColumnText& t) {
            return t.text == "Pilot Displays";
        });
        ASSERT_NE(heading, texts.end());
        EXPECT_NEAR(heading->y, row.displaysY, 1e-12) << row.level;
        EXPECT_NEAR(texts.back().y, row.displaysY - 0.04, 1e-12) << row.level;
    }
    // The clock is right-aligned; a released pellet or a finished mission hides the lines.
    f.level = 1;
    EXPECT_TRUE(textColumn(f)[0].right);
    f.level = 3;
    f.pelletState = 1;
    EXPECT_EQ(textColumn(f)[0].text, "Pilot Displays");
    f.level = 0;
    f.displays.clear();
    f.omegaAndData = {"omega: 0.00 rad/s", "a", "b", "c", "d", "e"};
    const auto panel = textColumn(f);
    ASSERT_EQ(panel.size(), 10u);
    EXPECT_EQ(panel[0].text, "ZelCraft Data");
    EXPECT_EQ(panel[2].text, "omega: 0.00 rad/s");
    EXPECT_NEAR(panel[9].y, 0.64, 1e-12);
}

TEST(SwinglineTexts, KeyHelpByStateTimeAndLevel) {
    const std::array<std::string, 5> help = {"1", "2", "3", "4", "5"};
    const struct {
        int level, state;
        double t;
        std::vector<std::string> shown;
    } rows[] = {
        {0, 1, 0.0, {"1"}}, {0, 2, 7.9, {"1"}}, {0, 2, 8.5, {"2", "3", "4", "5"}},
        {1, 2, 8.5, {"2"}}, {2, 2, 9.0, {"2"}}, {3, 2, 9.0, {"3"}},
        {4, 2, 9.0, {"3"}}, {5, 2, 9.0, {}},    {5, 3, 9.0, {}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> shown;
        for (const ColumnText& t : keyHelpLines(row.level, row.state, row.t, help)) {
            shown.push_back(t.text);
        }
        EXPECT_EQ(shown, row.shown) << row.level << " " << row.state << " " << row.t;
    }
    EXPECT_NEAR(keyHelpLines(3, 2, 9.0, help)[0].y, 0.01, 1e-12);
    EXPECT_NEAR(keyHelpLines(0, 2, 9.0, help)[1].y, 0.04, 1e-12);
    EXPECT_TRUE(keyHelpLines(0, 2, 9.0, help)[2].right);
}

TEST(SwinglineTexts, MissionCompleteTitlesAndTheirHeights) {
    const struct {
        int level;
        const char* title;
        double y, badge, help;
    } rows[] = {
        {1, "Slide Mission Complete", 0.75, 0.85, 0.2},
        {2, "Hide Mission Complete", 0.75, 0.85, 0.18},
        {3, "Stride Mission Complete", 0.45, 0.28, 0.18},
        {4, "Glide Mission Complete", 0.45, 0.6, 0.18},
        {5, "Bona Fide Mission Complete", 0.68, 0.8, 0.28},
    };
    for (const auto& row : rows) {
        const CompleteTitle t = completeTitle(row.level);
        EXPECT_STREQ(t.title, row.title);
        EXPECT_DOUBLE_EQ(t.y, row.y);
        EXPECT_DOUBLE_EQ(t.badgeY, row.badge);
        EXPECT_DOUBLE_EQ(t.helpY, row.help);
    }
    EXPECT_STREQ(completeTitle(0).title, "");
    const auto slide = completePanel(1, true, true, "12.00", "13.00");
    ASSERT_EQ(slide.size(), 6u);
    EXPECT_EQ(slide[1].text, "Completion Time:");
    EXPECT_NEAR(slide[1].y, 0.70, 1e-12);
    EXPECT_EQ(slide[4].text, "13.00");
    EXPECT_NEAR(slide[4].y, 0.66, 1e-12);
    EXPECT_EQ(slide[5].text, "New Best Time");
    EXPECT_NEAR(slide[5].y, 0.61, 1e-12);
    EXPECT_EQ(completePanel(3, true, true, "", "").size(), 1u);
}

TEST(SwinglineScene, LayersByLevel) {
    const auto names = [](int level) {
        std::vector<Layer::What> what;
        for (const Layer& l : sceneLayers(level)) {
            what.push_back(l.what);
        }
        return what;
    };
    using L = Layer;
    const std::vector<L::What> practice = {L::Backdrop, L::Halo, L::Lines, L::Waves, L::Pellet};
    const std::vector<L::What> zapper = {L::Backdrop, L::Halo,        L::Lines,
                                         L::Waves,    L::ZapperScene, L::Pellet};
    const std::vector<L::What> belts = {L::Backdrop,   L::Halo,  L::Lines,    L::BackGears,
                                        L::FrontGears, L::Waves, L::BeltNubs, L::BeltScene,
                                        L::Wheels,     L::Pellet};
    EXPECT_EQ(names(0), practice);
    EXPECT_EQ(names(7), practice);
    for (int level : {1, 2, 5}) {
        EXPECT_EQ(names(level), zapper) << level;
    }
    for (int level : {3, 4}) {
        EXPECT_EQ(names(level), belts) << level;
    }
    float last = 0.0f;
    for (const Layer& l : sceneLayers(3)) {
        EXPECT_GE(l.depth, last);
        last = l.depth;
    }
    EXPECT_FLOAT_EQ(sceneLayers(3).front().depth, 0.02f);
    EXPECT_FLOAT_EQ(sceneLayers(3).back().depth, 0.22f);
}

} // namespace
