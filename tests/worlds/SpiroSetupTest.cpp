// The turning wheel's set-up without the game: the shipped boundary and pictures in the built
// program folder, and the craft built in code, flown over the wheel against closed forms.
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/PngWriter.h"
#include "toolkit/Random.h"
#include "worlds/wSpiro.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>

namespace {

using namespace spiro;

const std::string program = ZEL_PROGRAM_DIR;
constexpr double kPi = std::numbers::pi;

// The built craft over the shipped boundary with the hub wall at the wheel's angle 0, the
// balloons full and the wobble held (command 106 at -12), as the world starts it.
struct SpiroRig {
    SpiroRig() {
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        zeltest::StdoutCapture quiet;
        loaded = boundary.init(program + "/" + kBoundaryPath);
        for (int c = kHubWallFirst; c <= kHubWallLast && loaded; ++c) {
            boundary.chains[static_cast<std::size_t>(c)].setDynamicRef(kCentreX, kCentreY, 0.0);
        }
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        random.reseed(-7);
        buildCraft(*craft, random);
        for (int b = 0; b < 4; ++b) {
            pilot.commands[kBalloonFirst + b] = 1.0;
        }
        pilot.commands[kWobbleChannel] = -12.0;
    }
    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }
    bool fly(double seconds) {
        constexpr double dt = 0.005;
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) {
            if (!craft->step(dt, time)) {
                return false;
            }
            time += dt;
        }
        return true;
    }
    // The centre of mass of the active masses.
    void centre(double& x, double& y) const {
        double m = 0.0;
        x = y = 0.0;
        for (int i = 0; i < craft->nMasses; ++i) {
            const TTMass& k = mass(i);
            if (k.active) {
                m += k.mass;
                x += k.mass * k.x;
                y += k.mass * k.y;
            }
        }
        x /= m;
        y /= m;
    }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    bool loaded = false;
    Random random;
    double time = 0.0;
    std::unique_ptr<TinkerToy> craft;
};

TEST(SpiroData, TheRimWithItsCorridorAndTheTwoTurningHalvesOfTheHubWall) {
    BoundaryDef boundary;
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(boundary.init(program + "/" + kBoundaryPath));
    ASSERT_EQ(boundary.chains.size(), 3u);
    EXPECT_TRUE(boundary.patches.empty());
    EXPECT_TRUE(boundary.grips.empty());
    EXPECT_FALSE(boundary.chains[0].dynamic);
    EXPECT_TRUE(boundary.chains[1].dynamic);
    EXPECT_TRUE(boundary.chains[2].dynamic);
    for (int c = 1; c <= 2; ++c) {
        boundary.chains[static_cast<std::size_t>(c)].setDynamicRef(kCentreX, kCentreY, 0.7);
    }
    // A hub mass (radius 1) against every chain: clear on the ring at the Ring assist's radius
    // all round, clear along the gaps' line from radius 66 to 30 at any wheel angle, touching
    // the wall across the middle of a half, and clear down the corridor's middle to x 178.
    const auto clear = [&boundary](double x, double y) {
        for (BdyChainClosed& chain : boundary.chains) {
            int flags = 0;
            if (!chain.checkCircle(x, y, 1.0, flags)) {
                return false;
            }
        }
        return true;
    };
    for (int k = 0; k < 360; ++k) {
        const double a = k * kPi / 180.0;
        EXPECT_TRUE(
            clear(kCentreX + kRingRadius * std::cos(a), kCentreY + kRingRadius * std::sin(a)))
            << k;
    }
    for (const double w : {0.0, 0.7, 2.0, 4.0}) {
        for (int c = 1; c <= 2; ++c) {
            boundary.chains[static_cast<std::size_t>(c)].setDynamicRef(kCentreX, kCentreY, w);
        }
        for (double r = 66.0; r >= 30.0; r -= 0.25) {
            EXPECT_TRUE(clear(kCentreX + r * std::cos(w), kCentreY + r * std::sin(w)))
                << w << " " << r;
            EXPECT_TRUE(clear(kCentreX - r * std::cos(w), kCentreY - r * std::sin(w)))
                << w << " " << r;
        }
        const double across = w + kPi / 2.0;
        EXPECT_FALSE(
            clear(kCentreX + 56.25 * std::cos(across), kCentreY + 56.25 * std::sin(across)));
    }
    for (double x = 115.0; x <= 178.0; x += 0.5) {
        EXPECT_TRUE(clear(x, 11.5)) << x;
    }
    // Along the corridor past the kill zone's edge the ceiling keeps the hub mass below 16.5.
    for (double x = 129.2; x <= 179.0; x += 0.5) {
        for (double y = 16.0; y <= 24.0; y += 0.25) {
            if (y >= kKillY) {
                EXPECT_FALSE(clear(x, y)) << x << "," << y;
            }
        }
    }
}

// The mission frame's asset check (MissionAssetsTest.cpp) finds every id; here each file has
// its width.
TEST(SpiroData, ThePicturesAreThereAtTheirWidths) {
    const struct {
        const char* file;
        int width;
    } images[] = {
        {"Spiro/websquare", 362},
        {"Spiro/spirobg", 600},
        {"Spiro/spirowheel", 600},
        {"Spiro/spirobridge", 600},
        {"Spiro/spiroils", 136},
        {"Spiro/spiroilsneedleh", 136},
        {"Spiro/spiroilsneedlev", 136},
        {"Spiro/spirothrustsensor", 136},
        {"Spiro/spirothrustsensorr", 136},
        {"Spiro/spirogatec", 600},
        {"Spiro/spirogatem", 600},
        {"Spiro/orbmagenta", 64},
        {"Spiro/dotm", 16},
        {"Spiro/wpg", 64},
        {"common/orbcyan", 64},
        {"common/raily", 512},
        {"common/exitsign", 63},
        {"common/bg_ff_redlight", 118},
        {"common/wheel2_gb", 160},
        {"common/bg_gray_8by8", 8},
        {"common/axesred", 94},
        {"common/ehatr", 27},
        {"common/ehattheta", 27},
        {"common/hgear_orange", 160},
        {"common/dotc", 16},
        {"common/bubble1", 128},
    };
    for (const auto& image : images) {
        EXPECT_EQ(zeltest::pngWidth(program + "/res/images/" + image.file + ".png"), image.width)
            << image.file;
    }
}

TEST(SpiroCraft, MassesThrustersAndBalloonsAsBuilt) {
    SpiroRig rig;
    ASSERT_TRUE(rig.loaded);
    const TinkerToy& c = *rig.craft;
    ASSERT_EQ(c.nMasses, 9);
    ASSERT_EQ(c.nConstraints, 15);
    double total = 0.0;
    for (int i = 0; i < 9; ++i) {
        total += rig.mass(i).mass;
    }
    EXPECT_DOUBLE_EQ(total, 20.0);
    EXPECT_DOUBLE_EQ(c.bodyMassInitial[0], 20.0);
    EXPECT_DOUBLE_EQ(rig.mass(0).x, kStartX);
    EXPECT_DOUBLE_EQ(rig.mass(0).y, kStartY);
    EXPECT_DOUBLE_EQ(rig.mass(3).x, kStartX - 3.0);
    EXPECT_DOUBLE_EQ(rig.mass(5).y, kStartY - 3.5);
    const struct {
        int mass;
        double angle[3];
        int channel[3];
    } thrusters[] = {
        {1, {kPi, 0.17 * kPi, -0.17 * kPi}, {0, 6, 6}},
        {2, {-kPi / 2.0, 0.67 * kPi, 0.33 * kPi}, {1, 7, 7}},
        {3, {0.0, 1.17 * kPi, 0.83 * kPi}, {2, 4, 4}},
        {4, {kPi / 2.0, -0.33 * kPi, -0.67 * kPi}, {3, 5, 5}},
    };
    for (const auto& row : thrusters) {
        const TTMass& m = rig.mass(row.mass);
        ASSERT_EQ(m.nThrusters, 3) << row.mass;
        for (int k = 0; k < 3; ++k) {
            const ThrustChannel& t = m.thrusters[static_cast<std::size_t>(k)];
            EXPECT_EQ(t.channel, row.channel[k]) << row.mass << " " << k;
            EXPECT_NEAR(t.direction, row.angle[k], 1e-7) << row.mass << " " << k;
            EXPECT_DOUBLE_EQ(t.maxThrust, k == 0 ? 140.0 : 4.0);
            EXPECT_FALSE(t.absolute);
        }
    }
    // 1.5708 is snapped to pi/2 exactly.
    EXPECT_EQ(rig.mass(4).thrusters[0].direction, kPi / 2.0);
    // The four wobble phases, drawn in mass order from the generator.
    Random again;
    again.reseed(-7);
    for (int i = 5; i <= 8; ++i) {
        EXPECT_EQ(rig.mass(i).wobbleChannel, kWobbleChannel);
        EXPECT_DOUBLE_EQ(rig.mass(i).wobblePhase, 6.28 * static_cast<double>(again.uniform())) << i;
    }
    EXPECT_EQ(c.nSprings, 1);
}

// With no demand the four full balloons (4 x 10 N) carry the craft's weight (20 kg x 2 m/s^2):
// 3 s later the hub mass is where it started, clear of every chain, nothing lost.
TEST(SpiroCraft, TheBalloonsCarryTheCraft) {
    SpiroRig rig;
    ASSERT_TRUE(rig.fly(3.0));
    EXPECT_NEAR(rig.mass(0).x, kStartX, 1.0);
    EXPECT_NEAR(rig.mass(0).y, kStartY, 1.0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(rig.mass(i).active) << i;
    }
}

// A main thruster at full pushes the whole craft at 140 N / 20 kg = 7 m/s^2 toward the hub from
// its mass; a side pair pushes out at 2 x 4 N x cos(0.17 pi). After t the centre of mass has
// moved a t^2 / 2.
TEST(SpiroCraft, ThrustAcceleratesTheCraftAsTheClosedFormSays) {
    const double t = 0.5;
    const double side = 2.0 * 4.0 * std::cos(0.17 * kPi) / 20.0;
    const struct {
        int channel;
        double ax;
        double ay;
    } rows[] = {{0, -7.0, 0.0}, {3, 0.0, 7.0}, {1, 0.0, -7.0}, {6, side, 0.0}, {4, -side, 0.0}};
    for (const auto& row : rows) {
        SpiroRig rig;
        double x0 = 0.0, y0 = 0.0;
        rig.centre(x0, y0);
        rig.pilot.commands[row.channel] = 1.0;
        ASSERT_TRUE(rig.fly(t));
        double x = 0.0, y = 0.0;
        rig.centre(x, y);
        EXPECT_NEAR(x - x0, row.ax * t * t / 2.0, 0.002) << row.channel;
        EXPECT_NEAR(y - y0, row.ay * t * t / 2.0, 0.002) << row.channel;
    }
}

// The thrusters turn with the craft: turned by 0.5 rad, the east main thruster pushes along
// pi + 0.5.
TEST(SpiroCraft, ATurnedCraftTurnsItsThrust) {
    SpiroRig rig;
    const double turn = 0.5;
    for (int i = 1; i < 9; ++i) {
        TTMass& m = rig.craft->masses[static_cast<std::size_t>(i)];
        const double dx = m.x - kStartX;
        const double dy = m.y - kStartY;
        m.x = kStartX + std::cos(turn) * dx - std::sin(turn) * dy;
        m.y = kStartY + std::sin(turn) * dx + std::cos(turn) * dy;
    }
    double x0 = 0.0, y0 = 0.0;
    rig.centre(x0, y0);
    rig.pilot.commands[0] = 1.0;
    const double t = 0.5;
    ASSERT_TRUE(rig.fly(t));
    double x = 0.0, y = 0.0;
    rig.centre(x, y);
    const double moved = 7.0 * t * t / 2.0;
    EXPECT_NEAR(x - x0, moved * std::cos(kPi + turn), 0.01);
    EXPECT_NEAR(y - y0, moved * std::sin(kPi + turn), 0.01);
}

} // namespace
