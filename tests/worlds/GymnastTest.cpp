// The gymnast world without the game object: the pins and platforms, the figure built in code
// and hanging from the shipped boundary's grip, the two rooms the build ships, and the rules of
// the run (attitude, automatic release, flips, Hole in ONE, the panel's layout).
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "toolkit/Random.h"
#include "worlds/wGymnast.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>

namespace {

using gymnast::HoleFall;
using gymnast::Point;

std::string shipped(const std::string& path) {
    return std::string(ZEL_PROGRAM_DIR) + "/" + path;
}

TEST(GymnastSetup, PinsTargetsAndPlatformEnds) {
    Random random;
    const Point practice = gymnast::pinFor(gymnast::Practice, random);
    EXPECT_EQ(practice.x, 15.0);
    EXPECT_EQ(practice.y, 50.0);

    random.reseed(-7);
    for (int i = 0; i < 50; ++i) {
        zeltest::StdoutCapture out;
        const Point pin = gymnast::pinFor(gymnast::HoleInOne, random);
        EXPECT_GE(pin.x, 10.0);
        EXPECT_LT(pin.x, 25.0);
        EXPECT_GE(pin.y, 45.0);
        EXPECT_LT(pin.y, 60.0);
        // Single precision, as the line prints it.
        EXPECT_EQ(pin.x, static_cast<double>(static_cast<float>(pin.x)));
        EXPECT_EQ(out.text().rfind("Pin location: ", 0), 0u) << out.text();
        EXPECT_NE(out.text().find("  "), std::string::npos) << out.text();
    }

    struct Case {
        int level;
        double target[2];
        double ends[4][2];
    };
    const Case cases[] = {
        {gymnast::Practice,
         {40.0, 2.0},
         {{32.25, 1.5}, {47.25, 1.5}, {55.75, 24.6}, {63.75, 24.6}}},
        {gymnast::HoleInOne,
         {45.0, 0.0},
         {{32.25, -150.5}, {47.25, -150.5}, {55.75, -160.4}, {63.75, -160.4}}},
        {gymnast::StickTheLanding,
         {40.0, 2.0},
         {{35.75, 1.5}, {43.75, 1.5}, {55.75, -160.4}, {63.75, -160.4}}},
    };
    for (const Case& c : cases) {
        const Point target = gymnast::targetFor(c.level);
        EXPECT_EQ(target.x, c.target[0]) << c.level;
        EXPECT_EQ(target.y, c.target[1]) << c.level;
        const gymnast::PlatformEnds ends = gymnast::platformEnds(gymnast::platformsFor(c.level));
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(ends.ends[k].x, c.ends[k][0]) << c.level << " end " << k;
            EXPECT_DOUBLE_EQ(ends.ends[k].y, c.ends[k][1]) << c.level << " end " << k;
        }
    }
}

// The figure built on a bare craft over the shipped boundary: no view, no images, no sounds.
struct Figure {
    explicit Figure(int level, Point pin = gymnast::practicePin()) {
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        pilot.commandFlags[gymnast::kGripByte] = 1;
        pilot.commandFlags[gymnast::kPlatformByte] = 1;
        boundary.imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        loaded = boundary.init(shipped(level == gymnast::HoleInOne ? gymnast::kBoundaryLevel1Path
                                                                   : gymnast::kBoundaryPath));
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        gymnast::buildCraft(*craft, level, pin);
        console = quiet.text();
    }
    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }
    double rodLength(int c) const {
        const TTConstraint& rod = craft->constraints[static_cast<std::size_t>(c)];
        return std::hypot(rod.massA->x - rod.massB->x, rod.massA->y - rod.massB->y);
    }
    bool fly(double seconds) {
        constexpr double dt = 0.005;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            if (!craft->step(dt, i * dt)) {
                return false;
            }
        }
        return true;
    }
    double energy() const {
        double e = 0.0;
        for (int i = 0; i < gymnast::kFigureMasses; ++i) {
            const TTMass& m = mass(i);
            e += m.mass * (0.5 * (m.vx * m.vx + m.vy * m.vy) + gymnast::kGravity * m.y);
        }
        return e;
    }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    bool loaded = false;
    Random random;
    std::unique_ptr<TinkerToy> craft;
    std::string console;
};

TEST(GymnastCraft, MatchesItsTables) {
    Figure f(gymnast::Practice);
    ASSERT_TRUE(f.loaded);
    EXPECT_EQ(f.console.find("TinkerToy::"), std::string::npos) << f.console;
    const TinkerToy& c = *f.craft;
    ASSERT_EQ(c.nMasses, 11);
    EXPECT_EQ(c.nConstraints, 21);
    EXPECT_EQ(c.nGyros, 11);
    EXPECT_EQ(c.nBodies, 3);
    EXPECT_NEAR(c.bodyMass[0], gymnast::kFigureMass, 1e-9);
    // The hand on the pin, the rest of the figure where the build positions put it.
    EXPECT_DOUBLE_EQ(f.mass(gymnast::kHand).x, 15.0);
    EXPECT_DOUBLE_EQ(f.mass(gymnast::kHand).y, 50.0);
    EXPECT_NEAR(f.mass(0).x - f.mass(gymnast::kHand).x, 0.9, 1e-12);
    EXPECT_NEAR(f.mass(0).y - f.mass(gymnast::kHand).y, -4.0, 1e-12);
    // Each figure mass follows the gyros of the rods it ends.
    const int gyros[] = {6, 3, 3, 3, 3, 2, 2};
    for (int m = 0; m < gymnast::kFigureMasses; ++m) {
        EXPECT_EQ(f.mass(m).nGyros, gyros[m]) << m;
    }
    for (int m = 0; m < c.nMasses; ++m) {
        EXPECT_TRUE(c.checkMassActive(m)) << m;
    }

    const Figure hole(gymnast::HoleInOne, {20.0, 55.0});
    const Figure stick(gymnast::StickTheLanding, {20.0, 55.0});
    for (int m = 7; m <= 10; ++m) {
        EXPECT_FALSE(hole.craft->checkMassActive(m)) << m;
        EXPECT_EQ(stick.craft->checkMassActive(m), m < 9) << m;
    }
    EXPECT_DOUBLE_EQ(hole.mass(gymnast::kHand).x, 20.0);
}

TEST(GymnastCraft, HangsFromThePinAndSwingsWithoutBreaking) {
    Figure f(gymnast::Practice);
    ASSERT_TRUE(f.loaded);
    double rods[11];
    for (int c = 0; c < 11; ++c) {
        rods[c] = f.rodLength(c);
    }
    const Point end7{f.mass(7).x, f.mass(7).y};
    const Point end8{f.mass(8).x, f.mass(8).y};
    const double e0 = f.energy();
    ASSERT_TRUE(f.fly(4.0));
    // Still held by the hand, every rod its length, no mass lost, and the swing keeps close to
    // its energy (the pin does no work).
    EXPECT_NEAR(f.mass(gymnast::kHand).x, 15.0, 1e-3);
    EXPECT_NEAR(f.mass(gymnast::kHand).y, 50.0, 1e-3);
    for (int c = 0; c < 11; ++c) {
        EXPECT_NEAR(f.rodLength(c), rods[c], 1e-3) << c;
    }
    EXPECT_EQ(f.craft->nMassesLost, 0);
    EXPECT_NEAR(f.energy(), e0, 0.02 * std::fabs(e0) + 1.0);
    // The figure hangs below the pin: the head, which starts 4 m below the hand, swings under it.
    EXPECT_LT(f.mass(0).y, 50.0);
    // The platform ends stay where their grips hold them.
    EXPECT_NEAR(f.mass(7).x, end7.x, 1e-3);
    EXPECT_NEAR(f.mass(7).y, end7.y, 1e-3);
    EXPECT_NEAR(f.mass(8).y, end8.y, 1e-3);
    EXPECT_NEAR(f.mass(8).x, end8.x, 1e-3);
}

TEST(GymnastCraft, LettingGoFallsFreely) {
    Figure f(gymnast::HoleInOne, {20.0, 55.0});
    ASSERT_TRUE(f.fly(0.5));
    f.pilot.commandFlags[gymnast::kGripByte] = 0;
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    f.craft->getCGDat(0, x, y, vx, vy, ax, ay);
    const double t = 1.0;
    ASSERT_TRUE(f.fly(t));
    double x1 = 0, y1 = 0, vx1 = 0, vy1 = 0;
    f.craft->getCGDat(0, x1, y1, vx1, vy1, ax, ay);
    // Free fall of the centre of mass: y = y0 + vy t - g t^2 / 2, x = x0 + vx t.
    EXPECT_NEAR(y1, y + vy * t - 0.5 * gymnast::kGravity * t * t, 0.02);
    EXPECT_NEAR(x1, x + vx * t, 0.02);
}

TEST(GymnastData, RoomsGripsAndTheHole) {
    BoundaryDef room;
    room.imageLookup = [](const std::string&) { return nullptr; };
    ASSERT_TRUE(room.init(shipped(gymnast::kBoundaryPath))) << room.failure;
    EXPECT_EQ(room.chains.size(), 1u);
    EXPECT_EQ(room.grips.size(), 3u);
    EXPECT_TRUE(room.patches.empty());
    // Grip 0 takes the Practice pin and every corner of the random pins' range.
    const Point pins[] = {{15, 50}, {10, 45}, {25, 45}, {10, 60}, {25, 60}};
    int index = 0;
    for (const Point& p : pins) {
        EXPECT_TRUE(room.grips[0].check(index++, p.x, p.y)) << p.x << "," << p.y;
    }
    // The platform grips take their ends in Practice and Stick the Landing.
    for (const Point& p :
         {Point{32.25, 1.5}, Point{47.25, 1.5}, Point{35.75, 1.5}, Point{43.75, 1.5}}) {
        EXPECT_TRUE(room.grips[1].check(index++, p.x, p.y)) << p.x;
    }
    EXPECT_TRUE(room.grips[2].check(index++, 55.75, 24.6));
    EXPECT_TRUE(room.grips[2].check(index++, 63.75, 24.6));

    BoundaryDef hole;
    hole.imageLookup = [](const std::string&) { return nullptr; };
    ASSERT_TRUE(hole.init(shipped(gymnast::kBoundaryLevel1Path))) << hole.failure;
    EXPECT_EQ(hole.chains.size(), 1u);
    EXPECT_EQ(hole.grips.size(), 1u);
    EXPECT_TRUE(hole.patches.empty());
    EXPECT_TRUE(hole.grips[0].check(0, 15.0, 50.0));
    // A point falling on x 45 from y 10 meets nothing above the shaft's bottom; beside the hole
    // the floor stops it.
    int flags = 0;
    for (double y = 10.0; y > -299.0; y -= 0.25) {
        ASSERT_TRUE(hole.chains[0].checkCircle(45.0, y, 0.2, flags)) << y;
    }
    EXPECT_FALSE(hole.chains[0].checkCircle(30.0, 0.0, 0.2, flags));
}

int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return -1;
    }
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

TEST(GymnastData, ImagesAtTheirWidths) {
    EXPECT_EQ(pngWidth(shipped("res/images/Gymnast/portapada.png")), 256);
    EXPECT_EQ(pngWidth(shipped("res/images/common/wpb.png")), 64);
}

// ---- The rules of the run ----

TEST(GymnastRules, AttitudeOfTheFeet) {
    // Level feet, the right one rising: the line turns anticlockwise at v / d.
    gymnast::Attitude a = gymnast::attitudeOf(-2.5, 0.0, 0.0, 0.0, 2.5, 0.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(a.theta, 0.0);
    EXPECT_DOUBLE_EQ(a.omega, 0.2);
    // A rigid turn at w about the midpoint: velocities w x r.
    const double w = 0.7;
    const double th = 2.0;
    const double rx = 2.5 * std::cos(th);
    const double ry = 2.5 * std::sin(th);
    a = gymnast::attitudeOf(-rx, -ry, w * ry, -w * rx, rx, ry, -w * ry, w * rx);
    EXPECT_NEAR(a.theta, th, 1e-12);
    EXPECT_NEAR(a.omega, w, 1e-12);
    // Coinciding feet: no division.
    a = gymnast::attitudeOf(1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 3.0, 3.0);
    EXPECT_EQ(a.omega, 0.0);
}

TEST(GymnastRules, AutomaticReleaseOnlyAtACloseCrossing) {
    struct Case {
        double theta, previous, release;
        bool lets;
    };
    const Case cases[] = {
        {0.05, -0.04, 0.0, true},  {-0.02, 0.09, 0.0, true}, {0.15, -0.05, 0.0, false},
        {0.05, -0.15, 0.0, false}, {0.05, 0.02, 0.0, false}, {0.0, -0.05, 0.0, false},
        {0.55, 0.45, 0.5, true},   {0.45, 0.55, 0.5, true},  {0.65, 0.45, 0.5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gymnast::releaseAngleCrossed(c.theta, c.previous, c.release), c.lets)
            << c.theta << " from " << c.previous << " at " << c.release;
    }
}

TEST(GymnastRules, FlipsCountFullTurnsOnce) {
    gymnast::FlipCounter flips;
    // A half turn out and back: never past 3 rad.
    for (double t : {0.0, 1.0, 2.0, 2.9, 2.0, 0.5, 0.05, 0.0}) {
        flips.update(t);
    }
    EXPECT_EQ(flips.flips, 0);
    // A full turn: past pi (atan2 wraps to -pi), round to 0: counted once, however long it
    // stays near 0.
    for (double t : {1.0, 2.5, 3.1, -3.1, -2.0, -1.0, -0.1, -0.05, 0.01, 0.0, -0.02}) {
        flips.update(t);
    }
    EXPECT_EQ(flips.flips, 1);
    EXPECT_FALSE(flips.armed);
    for (double t : {-1.5, -3.05, 3.0, 1.5, 0.07}) {
        flips.update(t);
    }
    EXPECT_EQ(flips.flips, 2);
}

TEST(GymnastRules, HoleInOneNeedsTheFigureIntact) {
    using Sound = HoleFall::Sound;
    HoleFall ok;
    EXPECT_EQ(ok.update(-5.0, true), Sound::None);
    EXPECT_EQ(ok.update(-10.5, true), Sound::Anticipation);
    EXPECT_EQ(ok.update(-50.0, true), Sound::None);
    EXPECT_EQ(ok.update(-80.5, true), Sound::Cheer);
    EXPECT_EQ(ok.update(-90.0, true), Sound::None);
    EXPECT_TRUE(ok.cheered);

    // A mass lost when the figure first passes -10: failed for good.
    HoleFall lost;
    EXPECT_EQ(lost.update(-10.5, false), Sound::None);
    EXPECT_TRUE(lost.failed);
    EXPECT_EQ(lost.update(-20.0, true), Sound::None);
    EXPECT_EQ(lost.update(-85.0, true), Sound::None);
    EXPECT_FALSE(lost.cheered);

    // Anticipated, then losing a mass before -80: no cheer while broken.
    HoleFall late;
    late.update(-11.0, true);
    EXPECT_EQ(late.update(-81.0, false), Sound::None);
    EXPECT_FALSE(late.cheered);
}

TEST(GymnastRules, PanelLayout) {
    std::string lines[64];
    for (int i = 0; i < 64; ++i) {
        lines[i] = "line" + std::to_string(i);
    }
    // Where each text lands: its y, or -1 when absent.
    const auto yOf = [](const std::vector<gymnast::PanelText>& texts, const std::string& text) {
        for (const auto& t : texts) {
            if (t.text == text) {
                return t.y;
            }
        }
        return -1.0;
    };
    const bool none[4] = {false, false, false, false};
    const bool two[4] = {true, false, false, true};
    struct Case {
        int level;
        bool clicked;
        const bool* displays;
        double error, line7, line8, pilot, line9, line20, line23;
    };
    const Case cases[] = {
        {gymnast::Practice, false, none, 0.495, 0.456, -1, 0.421, -1, -1, -1},
        {gymnast::Practice, true, none, 0.495, 0.456, 0.421, 0.386, -1, -1, -1},
        {gymnast::HoleInOne, true, two, 0.495, 0.456, 0.421, 0.386, -1, 0.347, 0.308},
        {gymnast::StickTheLanding, false, none, 0.460, 0.421, -1, 0.386, 0.499, -1, -1},
        {gymnast::StickTheLanding, true, two, 0.460, 0.421, 0.386, 0.351, 0.499, 0.312, 0.273},
    };
    for (const Case& c : cases) {
        const auto texts = gymnast::panelTexts(c.level, c.clicked, c.displays, lines);
        EXPECT_NEAR(yOf(texts, "Error"), c.error, 1e-9) << c.level << c.clicked;
        EXPECT_NEAR(yOf(texts, "line7"), c.line7, 1e-9) << c.level << c.clicked;
        EXPECT_NEAR(yOf(texts, "line8"), c.line8, 1e-9) << c.level << c.clicked;
        EXPECT_NEAR(yOf(texts, "Pilot Data"), c.pilot, 1e-9) << c.level << c.clicked;
        EXPECT_NEAR(yOf(texts, "line9"), c.line9, 1e-9) << c.level << c.clicked;
        EXPECT_NEAR(yOf(texts, "line20"), c.line20, 1e-9) << c.level << c.clicked;
        EXPECT_NEAR(yOf(texts, "line23"), c.line23, 1e-9) << c.level << c.clicked;
        EXPECT_NEAR(yOf(texts, "line6"), 0.9, 1e-9);
        EXPECT_NEAR(yOf(texts, "line5"), 0.534, 1e-9);
    }
}

} // namespace
