// The cart world's rules without the game object (the flowers' fall speed and pull-in, the blade,
// the hitches and the wheels a landing takes), the cart built in code and flown on its springs,
// and the data the build ships for it (the room's boundary, the images at their widths).
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "toolkit/Random.h"
#include "toolkit/SoundPlayer.h"
#include "worlds/wCarts.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The speed falls in straight pieces. From 1 m to 22 m it drops a third of a unit per metre, so
// 21.9 m gives 12 + 0.1/3. From 22 m it drops a quarter per metre, so 39.9 m gives 12 - 17.9 *
// 0.25 = 7.525. At 40 m it jumps down to 5 instead of carrying on to 7.5. Nearer than 1 m it stays
// at 19.
TEST(CartsRules, Level2FallSpeedByDistanceToThePreviousFlower) {
    struct Case {
        double d;
        double speed;
    };
    const Case cases[] = {{0.5, 19.0},  {1.0, 19.0},   {21.9, 12.0 + 0.1 / 3.0},
                          {22.0, 12.0}, {39.9, 7.525}, {40.0, 5.0},
                          {45.0, 5.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(carts::level2FallSpeed(c.d), c.speed, 1e-9) << "d = " << c.d;
    }
}

TEST(CartsRules, FarDrawsArePulledInToSixtyPerCent) {
    // A draw 45 m from the previous flower keeps its direction but only 0.6 of the distance: 6 +
    // 27 = 33. The next row is the same pull from the other side, 54 - 27 = 27.
    EXPECT_DOUBLE_EQ(carts::pullIn(51.0, 6.0), 6.0 + 0.6 * 45.0);
    EXPECT_DOUBLE_EQ(carts::pullIn(9.0, 54.0), 54.0 - 0.6 * 45.0);
    EXPECT_DOUBLE_EQ(carts::pullIn(46.0, 6.0), 46.0); // 40 m: not beyond
    EXPECT_DOUBLE_EQ(carts::pullIn(20.0, 30.0), 20.0);
}

TEST(CartsRules, DrawnFlowersStayInTheirRanges) {
    Random random;
    // A fixed seed makes the 500 draws the same on each run, so a failure can be repeated.
    random.reseed(11);
    double previous = carts::kFirstPreviousX;
    for (int i = 0; i < 500; ++i) {
        const int level = 1 + i % 2;
        const carts::Flower f = carts::drawFlower(random, previous, level);
        ASSERT_GE(f.x, carts::kFlowerMinX);
        ASSERT_LE(f.x, carts::kFlowerMaxX);
        // This holds for pulled-in draws too: with x between 6 and 54 the widest gap is 48 m, and
        // 0.6 of that is 28.8 m.
        ASSERT_LE(std::fabs(f.x - previous), carts::kPullInBeyond);
        ASSERT_EQ(f.y, carts::kFlowerStartY);
        ASSERT_GE(std::fabs(f.spin), carts::kMinFlowerSpin);
        ASSERT_LE(std::fabs(f.spin), carts::kMaxFlowerSpin);
        ASSERT_GE(f.slot, carts::kFirstFlowerSlot);
        ASSERT_LE(f.slot, carts::kLastFlowerSlot);
        // The level 2 speed has to come from the gap that is left after the pull-in, because f.x
        // is the final place. A speed taken from the raw draw would fail here.
        ASSERT_DOUBLE_EQ(f.fallSpeed, level == 1
                                          ? carts::kLevel1FallSpeed
                                          : carts::level2FallSpeed(std::fabs(f.x - previous)));
        // Each draw is measured from the flower before it, so the chain has to be carried on as
        // the game would do.
        previous = f.x;
    }
}

TEST(CartsRules, BladeOutOnlyWhenUsableAndNearlyStill) {
    struct Case {
        bool usable;
        double vx;
        bool out;
    };
    // The limit is strict and takes the speed's size, not its sign: 0.49 either way keeps the
    // blade out, exactly 0.5 does not. An unusable blade stays in even at rest.
    const Case cases[] = {{true, 0.0, true},  {true, 0.49, true},   {true, -0.49, true},
                          {true, 0.5, false}, {true, -0.51, false}, {false, 0.0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(carts::bladeOut(c.usable, c.vx), c.out) << c.usable << " " << c.vx;
    }
}

TEST(CartsRules, BladeSpinsUpScoresAndFoldsAway) {
    SoundPlayer sounds;
    zeltest::StdoutCapture quiet;
    carts::Blade blade;
    double score = 0.0;
    // 100 steps of 0.005 s at a speed of 0.1, under the 0.5 limit. The score of 50 is therefore
    // 0.5 a step, or 100 for each second the blade is out.
    for (int i = 0; i < 100; ++i) { // 0.5 s still
        score += carts::stepBlade(blade, 0.1, 0.005, sounds);
    }
    EXPECT_TRUE(blade.out);
    EXPECT_NEAR(blade.spin, 1.0, 1e-9);
    EXPECT_NEAR(score, 50.0, 1e-9);
    EXPECT_NEAR(carts::popDistance(blade.spin), 1.5, 1e-12);
    EXPECT_TRUE(carts::pops(blade, 30.0, 3.4, 30.0, 3.4 + 1.49));
    // The offsets are 1.2 and 0.91, both under the 1.5 m reach, but the straight distance is
    // sqrt(1.44 + 0.8281) = 1.506. A check on each axis by itself would wrongly pop this flower.
    EXPECT_FALSE(carts::pops(blade, 30.0, 3.4, 31.2, 3.4 + 0.91)); // 1.51 m away

    // One step above the speed limit is enough: it scores nothing, folds the blade and drops the
    // spin to zero at once, with no winding down.
    EXPECT_EQ(carts::stepBlade(blade, 0.6, 0.005, sounds), 0.0);
    EXPECT_FALSE(blade.out);
    EXPECT_EQ(blade.spin, 0.0);
    // A folded blade pops nothing, even with the flower right on it.
    EXPECT_FALSE(carts::pops(blade, 30.0, 3.4, 30.0, 3.4));
}

TEST(CartsRules, BladeAngleWrapsPastTwoPi) {
    carts::Blade blade;
    blade.angle = 6.27;
    // One step turns the blade by 0.04. The wrap takes off a whole turn and keeps the remainder,
    // about 0.027, so the drawn blade does not jump as a reset to zero would make it.
    carts::turnBlade(blade, 0.005); // 6.31 > 6.28
    EXPECT_NEAR(blade.angle, 6.31 - 2.0 * M_PI, 1e-12);
}

// The argument is a signed distance, so a tracker that has gone past the driver gives a negative
// value and breaks the hitch as well. The limit itself, 2.35, still holds.
TEST(CartsRules, HitchBreaksNearerThanItsDistance) {
    EXPECT_TRUE(carts::hitchBreaks(2.34));
    EXPECT_TRUE(carts::hitchBreaks(-1.0)); // the tracker past the driver
    EXPECT_FALSE(carts::hitchBreaks(2.35));
    EXPECT_FALSE(carts::hitchBreaks(2.36));
    EXPECT_FALSE(carts::hitchBreaks(20.0));
}

TEST(CartsRules, LandedFlowerTakesTheWheelOnItsSideThenTheOther) {
    using carts::kLeftWheel;
    using carts::kRightWheel;
    struct Case {
        double flowerX;
        bool leftLost;
        bool rightLost;
        int wheel;
    };
    // The driver stands at 30, so 35 is a landing on the right and 25 one on the left. With the
    // near wheel gone the far one is taken, and -1 means there is none left to take.
    const Case cases[] = {
        {35.0, false, false, kRightWheel},
        {35.0, false, true, kLeftWheel},
        {25.0, false, false, kLeftWheel},
        {25.0, true, false, kRightWheel},
        {35.0, true, true, -1},
        {25.0, true, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(carts::wheelLost(c.flowerX, 30.0, c.leftLost, c.rightLost), c.wheel)
            << c.flowerX << " " << c.leftLost << c.rightLost;
    }
}

TEST(CartsRules, BurstDotFollowsTheFlower) {
    const char* expected[] = {"IMAGE_DOTO", "IMAGE_DOTO", "IMAGE_DOTR",
                              "IMAGE_DOTG", "IMAGE_DOTG", "IMAGE_DOTR"};
    // burstDot answers an index into dotImages, not a slot. The expected table starts at the first
    // slot, so it needs one entry for each slot in the range; a wider range would read past its
    // end.
    for (int slot = carts::kFirstFlowerSlot; slot <= carts::kLastFlowerSlot; ++slot) {
        EXPECT_STREQ(carts::dotImages()[static_cast<std::size_t>(carts::burstDot(slot))],
                     expected[slot - carts::kFirstFlowerSlot]);
    }
}

// Integers outside the two levels are clamped to the nearest one, so a module that sends 0 or a
// negative number gets level 1 and one that sends 7 gets level 2.
TEST(CartsRules, LevelFromTheModulesInteger) {
    EXPECT_EQ(carts::levelFrom(-3), 1);
    EXPECT_EQ(carts::levelFrom(0), 1);
    EXPECT_EQ(carts::levelFrom(1), 1);
    EXPECT_EQ(carts::levelFrom(2), 2);
    EXPECT_EQ(carts::levelFrom(7), 2);
}

std::string shipped(const std::string& path) {
    return std::string(ZEL_PROGRAM_DIR) + "/" + path;
}

// The cart built on a bare craft over the shipped room: no view, no images, no sounds.
struct BuiltCart {
    BuiltCart() {
        // These pointers lead into this same object, and the craft is given the addresses of its
        // other members, so a BuiltCart has to stay where it was constructed.
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        boundary.imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        // The result is only stored, because a fatal gtest assertion cannot be used in a
        // constructor. The room test asserts it.
        roomLoaded = boundary.init(shipped(carts::kBoundaryPath));
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        carts::buildCraft(*craft);
    }
    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }
    // Flies with command real 4 moved from its value to u over `ramp` seconds, then held.
    bool fly(double u, double ramp, double seconds) {
        constexpr double dt = 0.005;
        // Read before the loop, which overwrites the command at each step. A second call thus
        // ramps on from where the first one ended.
        const double from = pilot.commands[carts::kCommand];
        // Rounded, not truncated, since 0.005 has no exact binary form and a quotient just under a
        // whole number would lose a step. 150 s gives 30000 steps.
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) {
            const double t = i * dt;
            // With a ramp of 0 the test t < ramp fails from the first step, so the command jumps
            // to u and the division is never reached. With u = 1 from 0 and a ramp of 30 s, the
            // command is 0.5 at 15 s.
            pilot.commands[carts::kCommand] = t < ramp ? from + (u - from) * t / ramp : u;
            if (!craft->step(dt, time) || craft->nMassesLost > 0) {
                return false;
            }
            time += dt;
            // Masses 1 and 2 are the wheels. The extremes are gathered after each step, so they
            // show a wheel that left the rail for a moment and came back.
            minWheelY = std::min({minWheelY, mass(1).y, mass(2).y});
            maxWheelY = std::max({maxWheelY, mass(1).y, mass(2).y});
        }
        return true;
    }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    bool roomLoaded = false;
    Random random;
    // Declared after the pilot block, the boundary and the random source, so it is destroyed
    // before them; the craft is built with pointers to all three.
    std::unique_ptr<TinkerToy> craft;
    double time = 0.0;
    double minWheelY = 1e9;
    double maxWheelY = -1e9;
};

TEST(CartsCraft, FiveMassesOfEightKilogramsAroundTheDriver) {
    BuiltCart cart;
    ASSERT_EQ(cart.craft->nMasses, 5);
    const double expected[5][2] = {{30, 2}, {27, 0}, {33, 0}, {28, -2}, {32, -2}};
    double total = 0.0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(cart.mass(i).x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(cart.mass(i).y, expected[i][1], 1e-9) << i;
        total += cart.mass(i).mass;
    }
    EXPECT_NEAR(total, carts::kTotalMass, 1e-9);
    EXPECT_NEAR(cart.craft->bodyMassInitial[0], carts::kTotalMass, 1e-9);
    EXPECT_EQ(cart.craft->nConstraints, 9);
    EXPECT_EQ(cart.craft->nSprings, 2);
    double x = 0.0;
    double y = 0.0;
    cart.craft->getPositionTracked(0, x, y);
    // Each anchor starts 20 m from the driver at 30, one at 10 and the other at 50, so the cart
    // begins midway between them.
    EXPECT_NEAR(x, 10.0, 1e-9);
    EXPECT_NEAR(y, -2.0, 1e-9);
    cart.craft->getPositionTracked(1, x, y);
    EXPECT_NEAR(x, 50.0, 1e-9);
}

TEST(CartsCraft, SettlesUnderTheAnchorsMidPointOnItsRail) {
    BuiltCart cart;
    // The zero ramp makes the anchors jump 10 m at the start, and the long flight gives the swing
    // time to die out.
    ASSERT_TRUE(cart.fly(0.4, 0.0, 150.0));
    // The anchors' mid-point is 30 + 25 u; the springs are alike, so the cart rests there.
    EXPECT_NEAR(cart.mass(carts::kDriver).x, 40.0, 0.1);
    EXPECT_NEAR(cart.mass(carts::kDriver).vx, 0.0, 0.05);
    // Both the lowest and the highest wheel height over the whole flight must be 0, which shows
    // that the rail held throughout and not just at the end.
    EXPECT_NEAR(cart.minWheelY, 0.0, 1e-6);
    EXPECT_NEAR(cart.maxWheelY, 0.0, 1e-6);
}

TEST(CartsCraft, SwingPeriodOfEightKilogramsOnFortyNewtonsAMetre) {
    // A step of the anchors swings the cart at the period of 8 kg on two 20 N/m springs.
    BuiltCart cart;
    // Both springs push the cart back together, so their stiffnesses add: 2 * pi * sqrt(8 / 40) is
    // about 2.81 s.
    const double period = 2.0 * M_PI * std::sqrt(carts::kTotalMass / 40.0);
    cart.pilot.commands[carts::kCommand] = 0.1;
    constexpr double dt = 0.005;
    std::vector<double> crossings;
    double previous = cart.mass(0).vx;
    for (int i = 0; i < 4000; ++i) {
        cart.craft->step(dt, i * dt);
        const double vx = cart.mass(0).vx;
        // The velocity going from positive to zero or below marks the right-hand end of a swing,
        // which comes once in a period. The first second is left out to skip the start.
        if (i * dt > 1.0 && previous > 0.0 && vx <= 0.0) {
            crossings.push_back(i * dt);
        }
        previous = vx;
    }
    ASSERT_GE(crossings.size(), 3u);
    // The tolerance is 5 per cent, about 0.14 s, which leaves room for the damping and for times
    // read in whole steps.
    EXPECT_NEAR(crossings[2] - crossings[1], period, 0.05 * period);
}

TEST(CartsData, RoomHasOneChainWithItsWallsAndFloor) {
    BuiltCart cart;
    ASSERT_TRUE(cart.roomLoaded) << cart.boundary.failure;
    ASSERT_EQ(cart.boundary.chains.size(), 1u);
    EXPECT_TRUE(cart.boundary.patches.empty());
    EXPECT_TRUE(cart.boundary.grips.empty());
    const auto touches = [&](double x, double y, double r) {
        int flags = 0;
        // checkCircle answers true when the circle is clear of the chain, hence the negation. The
        // flags are required by the call but not looked at here.
        return !cart.boundary.chains[0].checkCircle(x, y, r, flags);
    };
    struct Probe {
        double x;
        double y;
        double r;
        bool touch;
    };
    // Each centre lies 0.5 m inside its wall, so a radius of 0.45 must miss and 0.55 must touch.
    // Together they pin the wall to within 0.05 m.
    const Probe probes[] = {
        {3.0, 20.0, 0.45, false},  {3.0, 20.0, 0.55, true},  // left wall at 2.5
        {57.0, 20.0, 0.45, false}, {57.0, 20.0, 0.55, true}, // right wall at 57.5
        {30.0, -9.5, 0.45, false}, {30.0, -9.5, 0.55, true}, // floor at -10
        {30.0, 59.5, 0.45, false}, {30.0, 59.5, 0.55, true}, // top at 60
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(touches(p.x, p.y, p.r), p.touch) << p.x << "," << p.y << " r " << p.r;
    }
}

TEST(CartsData, CartAtEitherEndStaysClearOfTheWalls) {
    for (double u : {-1.0, 1.0}) {
        BuiltCart cart;
        // The 30 s ramp keeps the swing small. The anchors' mid-point ends at 5 or 55, only 2.5 m
        // from a wall, and a sudden jump of 25 m would throw the cart well beyond it.
        ASSERT_TRUE(cart.fly(u, 30.0, 120.0)) << "u " << u;
        const TTMass& driver = cart.mass(carts::kDriver);
        EXPECT_NEAR(driver.x, 30.0 + 25.0 * u, 0.2) << "u " << u;
        EXPECT_GT(driver.x - driver.radius, 2.5);
        EXPECT_LT(driver.x + driver.radius, 57.5);
        // So every flower's x (6 to 54) is within reach.
        EXPECT_TRUE(u < 0 ? driver.x < carts::kFlowerMinX : driver.x > carts::kFlowerMaxX);
        // The hitches hang well above the floor.
        EXPECT_GT(cart.mass(carts::kLeftHitch).y - 0.5, -10.0);
    }
}

// The width in a PNG file's header, or -1.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return -1;
    }
    // A PNG file has an 8-byte signature, then the length and type of its first chunk, so the
    // width starts at byte 16, highest byte first. A width of 277 is stored as 0, 0, 1, 21. The
    // bytes are unsigned so that values over 127 do not turn negative.
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

std::string imagePath(const std::string& id, const std::string& group) {
    // Drops the six characters of "IMAGE_", so IMAGE_SPRINGLO in the group common becomes
    // res/images/common/springlo.png.
    std::string name = id.substr(6);
    for (char& c : name) {
        // tolower is undefined for negative values other than EOF, and a plain char may be signed,
        // hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return shipped("res/images/" + group + "/" + name + ".png");
}

TEST(CartsData, EveryImageIsThereAtItsWidth) {
    for (const carts::SceneImage& image : carts::sceneImages()) {
        // Among the scene's images only the ground is looked for in the world's own folder; the
        // others are expected in the common one.
        const std::string group = std::string(image.id) == "IMAGE_CART1GROUND" ? "Carts" : "common";
        EXPECT_EQ(pngWidth(imagePath(image.id, group)), static_cast<int>(image.pixels)) << image.id;
    }
    for (const char* dot : carts::dotImages()) {
        EXPECT_EQ(pngWidth(imagePath(dot, "common")), 16) << dot;
    }
    EXPECT_EQ(pngWidth(imagePath("IMAGE_SPRINGLO", "common")), 277);
}

class CartsGroups : public zeltest::HeadlessTest {};

TEST_F(CartsGroups, LoadEveryImageTheWorldSetsWithoutAMissingLine) {
    startEnvironment(968, 726, "cart images");
    Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
    // Capturing starts before the resource file is parsed, so a "not found" line printed while
    // parsing, loading or looking up an image is caught by the check at the end.
    zeltest::StdoutCapture capture;
    ASSERT_TRUE(resources.parseResourceFile(shipped("res/resources.xml"),
                                            std::string(ZEL_PROGRAM_DIR) + "/", nullptr));
    // The scene draws on both groups, so both must be loaded before the images are looked up.
    ASSERT_TRUE(resources.loadResourceGroup("common"));
    ASSERT_TRUE(resources.loadResourceGroup(carts::kGroup));
    for (const carts::SceneImage& image : carts::sceneImages()) {
        EXPECT_NE(resources.getImage(image.id), nullptr) << image.id;
    }
    const std::string out = capture.text();
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    resources.unloadResourceGroup(carts::kGroup);
}

} // namespace
