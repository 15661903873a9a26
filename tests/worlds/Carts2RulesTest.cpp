// The two-cart world's rules without the game object (the breaks, the piece a landed flower
// takes), the carts built in code and flown on their springs, and the data the build ships for
// it (the longer room, its own images at their widths).
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "toolkit/Random.h"
#include "worlds/wCarts2.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace carts2;

TEST(Carts2Rules, BreaksWhenTheAnchorPassesTheDrivenCartOrTheCartsMeet) {
    struct Case {
        double a;
        double b;
        bool left;  // leftBreaks(hitch a, anchor b)
        bool right; // rightBreaks(front hitch a, driven hitch b)
    };
    const Case cases[] = {
        {43.0, 25.0, false, false},
        {25.0, 25.0, false, false},
        {24.99, 25.0, true, true},
        {10.0, 30.0, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leftBreaks(c.a, c.b), c.left) << c.a << " " << c.b;
        EXPECT_EQ(rightBreaks(c.a, c.b), c.right) << c.a << " " << c.b;
    }
}

TEST(Carts2Rules, LandedFlowersTakeTheHitchesInTurn) {
    // Flowers landing one after the other on one side of the driven cart's top (45 m), with what
    // each takes and the flags it leaves.
    struct Sequence {
        double flowerX;
        int masses[3];
    };
    const Sequence sequences[] = {
        {60.0, {kFrontLeftHitch, kDrivenLeftHitch, kDrivenLeftHitch}},
        {30.0, {kDrivenLeftHitch, kDrivenRightHitch, kDrivenRightHitch}},
        {45.0, {kDrivenLeftHitch, kDrivenRightHitch, kDrivenRightHitch}}, // at the top: left
    };
    for (const Sequence& s : sequences) {
        bool frontLost = false;
        bool drivenLost = false;
        for (int i = 0; i < 3; ++i) {
            const Landing landing = landingTakes(s.flowerX, 45.0, frontLost, drivenLost);
            EXPECT_EQ(landing.mass, s.masses[i]) << s.flowerX << " landing " << i;
            (landing.front ? frontLost : drivenLost) = true;
        }
    }
    // Once the front hitch went to a flower on the right, a flower on the left takes mass 8,
    // then mass 9.
    EXPECT_EQ(landingTakes(30.0, 45.0, true, false).mass, kDrivenLeftHitch);
    EXPECT_EQ(landingTakes(30.0, 45.0, true, true).mass, kDrivenRightHitch);
}

std::string shipped(const std::string& path) {
    return std::string(ZEL_PROGRAM_DIR) + "/" + path;
}

// The carts built on a bare craft over the shipped room: no view, no images, no sounds.
struct BuiltCarts {
    BuiltCarts() {
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        boundary.imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        roomLoaded = boundary.init(shipped(kBoundaryPath));
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        buildCraft(*craft);
    }
    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }
    // Flies with command real 4 moved smoothly (a half cosine) from its value to u over `ramp`
    // seconds, then held; answers false on a crash or a lost mass.
    bool fly(double u, double ramp, double seconds) {
        constexpr double dt = 0.005;
        const double from = pilot.commands[carts::kCommand];
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) {
            const double t = i * dt;
            pilot.commands[carts::kCommand] =
                t < ramp ? from + (u - from) * 0.5 * (1.0 - std::cos(M_PI * t / ramp)) : u;
            if (!craft->step(dt, time) || craft->nMassesLost > 0) {
                return false;
            }
            time += dt;
            for (int m = 0; m < kMassCount; ++m) {
                lowest = std::min(lowest, mass(m).y - mass(m).radius);
                leftmost = std::min(leftmost, mass(m).x - mass(m).radius);
                rightmost = std::max(rightmost, mass(m).x + mass(m).radius);
            }
        }
        return true;
    }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    bool roomLoaded = false;
    Random random;
    std::unique_ptr<TinkerToy> craft;
    double time = 0.0;
    double lowest = 1e9;
    double leftmost = 1e9;
    double rightmost = -1e9;
};

TEST(Carts2Craft, TwoCartsCoupledSixteenMetresApart) {
    BuiltCarts carts;
    ASSERT_EQ(carts.craft->nMasses, kMassCount);
    ASSERT_EQ(carts.craft->nBodies, 2);
    const double expected[kMassCount][2] = {{65, 2}, {62, 0}, {68, 0}, {63, -2}, {67, -2},
                                            {45, 2}, {42, 0}, {48, 0}, {43, -2}, {47, -2}};
    for (int i = 0; i < kMassCount; ++i) {
        EXPECT_NEAR(carts.mass(i).x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(carts.mass(i).y, expected[i][1], 1e-9) << i;
    }
    EXPECT_NEAR(carts.craft->bodyMassInitial[0], kFrontMass, 1e-9);
    EXPECT_NEAR(carts.craft->bodyMassInitial[1], 8.0, 1e-9);
    EXPECT_EQ(carts.craft->nConstraints, kConstraintCount);
    EXPECT_EQ(carts.craft->nSprings, 2);
    EXPECT_NEAR(carts.mass(kFrontLeftHitch).x - carts.mass(kDrivenRightHitch).x, 16.0, 1e-9);
    double x = 0.0;
    double y = 0.0;
    carts.craft->getPositionTracked(0, x, y);
    EXPECT_NEAR(x, kAnchorX0, 1e-9);
    EXPECT_NEAR(y, kAnchorY, 1e-9);
}

TEST(Carts2Craft, APushOnTheAnchorMovesTheDrivenCartThenTheFrontOne) {
    BuiltCarts carts;
    carts.pilot.commands[carts::kCommand] = 0.2; // the anchor 7 m right
    constexpr double dt = 0.005;
    double drivenMoved = -1.0;
    double frontMoved = -1.0;
    for (int i = 0; i < 400 && frontMoved < 0.0; ++i) {
        ASSERT_TRUE(carts.craft->step(dt, i * dt));
        if (drivenMoved < 0.0 && carts.mass(kDrivenTop).x > kDrivenX + 0.05) {
            drivenMoved = i * dt;
        }
        if (frontMoved < 0.0 && carts.mass(kDriver).x > kFrontX + 0.05) {
            frontMoved = i * dt;
        }
    }
    ASSERT_GT(drivenMoved, 0.0);
    ASSERT_GT(frontMoved, 0.0);
    EXPECT_LT(drivenMoved, frontMoved);
}

TEST(Carts2Craft, BothCartsComeToRestFortyMetresRightOfTheAnchor) {
    // At rest both springs hold their set-up lengths: the driver is 40 m right of the anchor,
    // x = 65 + 35 u. The coupling's damper alone takes the swing out, so the carts fly long.
    BuiltCarts carts;
    ASSERT_TRUE(carts.fly(0.3, 4.0, 400.0));
    EXPECT_NEAR(carts.mass(kDriver).x, 65.0 + 35.0 * 0.3, 0.3);
    EXPECT_NEAR(carts.mass(kDrivenTop).x, 45.0 + 35.0 * 0.3, 0.3);
}

TEST(Carts2Data, RoomHasOneChainWithItsWallsAndFloor) {
    BuiltCarts carts;
    ASSERT_TRUE(carts.roomLoaded) << carts.boundary.failure;
    ASSERT_EQ(carts.boundary.chains.size(), 1u);
    EXPECT_TRUE(carts.boundary.patches.empty());
    EXPECT_TRUE(carts.boundary.grips.empty());
    const auto touches = [&](double x, double y, double r) {
        int flags = 0;
        return !carts.boundary.chains[0].checkCircle(x, y, r, flags);
    };
    struct Probe {
        double x;
        double y;
        double r;
        bool touch;
    };
    const Probe probes[] = {
        {kLeftWallX + 0.5, 20.0, 0.45, false},
        {kLeftWallX + 0.5, 20.0, 0.55, true},
        {kRightWallX - 0.5, 20.0, 0.45, false},
        {kRightWallX - 0.5, 20.0, 0.55, true},
        {50.0, kFloorY + 0.5, 0.45, false},
        {50.0, kFloorY + 0.5, 0.55, true},
        {50.0, 99.5, 0.45, false},
        {50.0, 99.5, 0.55, true},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(touches(p.x, p.y, p.r), p.touch) << p.x << "," << p.y << " r " << p.r;
    }
}

TEST(Carts2Data, TheDriverReachesEveryFlowerClearOfTheWallsAndTheFloor) {
    // Brought slowly to the first and the last flower x, the carts stay clear of the room.
    for (double x : {kField.minX, kField.maxX}) {
        BuiltCarts carts;
        ASSERT_TRUE(carts.fly((x - kFrontX) / 35.0, 30.0, 60.0)) << "x " << x;
        EXPECT_NEAR(carts.mass(kDriver).x, x, 0.5) << "x " << x;
        EXPECT_GT(carts.leftmost, kLeftWallX) << "x " << x;
        EXPECT_LT(carts.rightmost, kRightWallX) << "x " << x;
        EXPECT_GT(carts.lowest, kFloorY) << "x " << x;
    }
}

// The width in a PNG file's header, or -1.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return -1;
    }
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

std::string imagePath(const std::string& id, const std::string& group) {
    std::string name = id.substr(6);
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return shipped("res/images/" + group + "/" + name + ".png");
}

TEST(Carts2Data, EveryImageIsThereAtItsWidth) {
    for (const carts::SceneImage& image : sceneImages()) {
        const std::string id = image.id;
        const std::string group = id.rfind("IMAGE_CARTS2", 0) == 0 ? "Carts" : "common";
        EXPECT_EQ(pngWidth(imagePath(id, group)), static_cast<int>(image.pixels)) << id;
    }
}

class Carts2Groups : public zeltest::HeadlessTest {};

TEST_F(Carts2Groups, LoadEveryImageTheWorldSetsWithoutAMissingLine) {
    startEnvironment(968, 726, "two-cart images");
    Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
    zeltest::StdoutCapture capture;
    ASSERT_TRUE(resources.parseResourceFile(shipped("res/resources.xml"),
                                            std::string(ZEL_PROGRAM_DIR) + "/", nullptr));
    ASSERT_TRUE(resources.loadResourceGroup("common"));
    ASSERT_TRUE(resources.loadResourceGroup(kGroup));
    for (const carts::SceneImage& image : sceneImages()) {
        EXPECT_NE(resources.getImage(image.id), nullptr) << image.id;
    }
    const std::string out = capture.text();
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    resources.unloadResourceGroup(kGroup);
}

} // namespace
