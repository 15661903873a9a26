// RotaTool (world 25): the tool's controls and integrator as free functions, checked against the
// closed-form motion of a slider under constant acceleration and of the ring under a constant
// angular acceleration, and the arrows it shows; then the world itself in the game, read through
// the game pad's callbacks and drawn on a recording device.
#include "framework/Environment.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "support/FakePadCallbacks.h"
#include "support/RecordingGraphics.h"
#include "tests/worlds/MissionGame.h"
#include "worlds/wRotaTool.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using rotatool::PadReading;
using rotatool::ToolState;

constexpr double kDt = 0.005;

PadReading stick(double auxX, double rightY) {
    PadReading pad;
    pad.auxX = auxX;
    pad.rightY = rightY;
    return pad;
}

PadReading withButton(PadReading pad, int button) {
    pad.buttons[static_cast<std::size_t>(button)] = true;
    return pad;
}

// One running update of the tool: the controls, then the step.
void update(ToolState& state, const PadReading& pad) {
    rotatool::control(state, pad);
    rotatool::integrate(state, kDt);
}

// An angle in [0, 2 pi).
double turn(double angle) {
    const double t = std::fmod(angle, 2.0 * M_PI);
    return t < 0.0 ? t + 2.0 * M_PI : t;
}

TEST(RotaToolRules, RotaTool_StartState) {
    const ToolState s = rotatool::startState();
    EXPECT_EQ(s.one.pos, 4.0);
    EXPECT_EQ(s.two.pos, -3.0);
    EXPECT_EQ(s.selected, 1);
    EXPECT_FALSE(s.twoShown);
    EXPECT_TRUE(s.velocityArrows);
    EXPECT_FALSE(s.accelerationArrows);
    EXPECT_DOUBLE_EQ(s.one.at.x, 14.0);
    EXPECT_DOUBLE_EQ(s.one.at.y, 7.5);
    EXPECT_DOUBLE_EQ(s.two.at.x, 7.0);
}

// The right stick held up with slider 1 near the centre on either side: it runs outward at
// 0.8 m/s^2 until 2.5 m/s (after 3.125 s and 3.906 m), then at that speed, and stops at 6.95 m
// with rate and acceleration 0.
TEST(RotaToolRules, RotaTool_SliderAcceleratesOutwardToItsSpeedThenStopsAtTheRim) {
    for (const double start : {0.01, -0.01}) {
        ToolState s = rotatool::startState();
        s.one.pos = start;
        const double side = start > 0.0 ? 1.0 : -1.0;
        const double rise = 2.5 / 0.8;
        const double cruise = (6.95 - 0.01 - 0.5 * 0.8 * rise * rise) / 2.5;
        double topSpeedAt = -1.0;
        double stoppedAt = -1.0;
        double fastest = 0.0;
        for (int i = 1; i <= 2000 && stoppedAt < 0.0; ++i) {
            update(s, stick(0.0, 1.0));
            const double t = i * kDt;
            fastest = std::max(fastest, std::fabs(s.one.vel));
            if (topSpeedAt < 0.0 && std::fabs(s.one.vel) >= 2.5) {
                topSpeedAt = t;
                EXPECT_EQ(s.one.acc, 0.0) << start; // cleared at the limit
            }
            if (i == 200) { // 1 s: v = 0.8 m/s outward, x = 0.4 m further out
                EXPECT_NEAR(s.one.vel, 0.8 * side, 1e-9) << start;
                EXPECT_NEAR(s.one.pos, start + 0.4 * side, 0.005) << start;
                EXPECT_NEAR(s.one.radialVelocity, 0.8, 1e-9) << start;
            }
            if (std::fabs(s.one.pos) >= 6.95) {
                stoppedAt = t;
                EXPECT_EQ(s.one.pos, 6.95 * side) << start;
                EXPECT_EQ(s.one.vel, 0.0) << start;
                EXPECT_EQ(s.one.acc, 0.0) << start;
            }
        }
        EXPECT_EQ(fastest, 2.5) << start;
        EXPECT_NEAR(topSpeedAt, rise, 2 * kDt) << start;
        EXPECT_NEAR(stoppedAt, rise + cruise, 0.02) << start;
        EXPECT_EQ(s.two.pos, -3.0) << "slider 2 stays";
    }
}

// The ring under a held auxiliary stick: alpha = -0.12 x the stick; omega stops at 0.5 rad/s,
// where alpha is reset, and the next call sets it from the stick again. Theta follows
// omega t + alpha t^2 / 2 until then and stays within two turns.
TEST(RotaToolRules, RotaTool_RingRateStopsAtItsLimitAndAlphaComesBack) {
    for (const double stickX : {-1.0, 1.0}) {
        ToolState s = rotatool::startState();
        const double alpha = -0.12 * stickX;
        const double limitAt = 0.5 / std::fabs(alpha); // 4.17 s
        bool limited = false;
        for (int i = 1; i <= 1000; ++i) {
            update(s, stick(stickX, 0.0));
            const double t = i * kDt;
            if (t < limitAt - kDt) {
                EXPECT_NEAR(s.omega, alpha * t, 1e-9);
            }
            if (i == 400) { // 2 s
                EXPECT_NEAR(s.theta, 0.5 * alpha * 4.0, 0.002);
            }
            ASSERT_LE(std::fabs(s.omega), 0.5);
            ASSERT_LE(std::fabs(s.theta), rotatool::kTwoPi);
            if (!limited && std::fabs(s.omega) == 0.5) {
                limited = true;
                EXPECT_NEAR(t, limitAt, 2 * kDt);
                EXPECT_EQ(s.alpha, 0.0);
                rotatool::control(s, stick(stickX, 0.0));
                EXPECT_EQ(s.alpha, alpha);
                rotatool::integrate(s, kDt);
                EXPECT_EQ(s.alpha, 0.0);
            }
        }
        EXPECT_TRUE(limited) << stickX;
        EXPECT_EQ(s.omega, 0.5 * (alpha > 0 ? 1.0 : -1.0));
    }
}

TEST(RotaToolRules, RotaTool_WrapKeepsTheAngleWithinTwoTurns) {
    const struct {
        double in, out;
    } cases[] = {{6.3, 6.3 - rotatool::kTwoPi},
                 {-6.3, -6.3 + rotatool::kTwoPi},
                 {6.2, 6.2},
                 {-6.2, -6.2},
                 {0.0, 0.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(rotatool::wrapTurn(c.in), c.out) << c.in;
    }
}

// A shows slider 2 at -3 m and selects it; B or Y hides it and selects slider 1 again. The
// right shoulder stops both sliders until it is let go; the left trigger shows the
// acceleration arrows while held; the right trigger toggles the velocity arrows once a press.
TEST(RotaToolRules, RotaTool_ButtonsShowHideStopAndToggle) {
    for (const int hide : {rotatool::kHideTwoB, rotatool::kHideTwoY}) {
        ToolState s = rotatool::startState();
        update(s, withButton(stick(0.0, 0.0), rotatool::kSelectTwo));
        EXPECT_TRUE(s.twoShown);
        EXPECT_EQ(s.selected, 2);
        EXPECT_EQ(s.two.pos, -3.0);
        EXPECT_DOUBLE_EQ(s.two.at.x, 7.0);
        // Slider 2 selected: the stick pushes it outward (toward -6.95), slider 1 stands.
        for (int i = 0; i < 100; ++i) {
            update(s, stick(0.0, 1.0));
        }
        EXPECT_LT(s.two.pos, -3.0);
        EXPECT_NEAR(s.two.vel, -0.4, 1e-9);
        EXPECT_EQ(s.one.vel, 0.0);
        EXPECT_EQ(s.one.pos, 4.0);
        update(s, withButton(stick(0.0, 1.0), hide));
        EXPECT_FALSE(s.twoShown) << hide;
        EXPECT_EQ(s.selected, 1) << hide;
    }

    ToolState s = rotatool::startState();
    for (int i = 0; i < 100; ++i) {
        update(s, stick(0.0, 1.0));
    }
    ASSERT_GT(s.one.vel, 0.0);
    const double stoppedAt = s.one.pos;
    for (int i = 0; i < 50; ++i) { // held: both sliders stand, the stick does nothing
        update(s, withButton(stick(0.0, 1.0), rotatool::kStop));
        EXPECT_EQ(s.one.vel, 0.0);
        EXPECT_EQ(s.one.acc, 0.0);
    }
    EXPECT_NEAR(s.one.pos, stoppedAt, 1e-12);
    update(s, stick(0.0, 1.0)); // let go: the latch clears, no control in this call
    EXPECT_EQ(s.one.acc, 0.0);
    update(s, stick(0.0, 1.0));
    EXPECT_EQ(s.one.acc, 0.8);

    update(s, withButton(stick(0.0, 0.0), rotatool::kAccelArrows));
    EXPECT_TRUE(s.accelerationArrows);
    update(s, stick(0.0, 0.0));
    EXPECT_FALSE(s.accelerationArrows);
    for (int i = 0; i < 5; ++i) { // one press, however long held
        update(s, withButton(stick(0.0, 0.0), rotatool::kToggleVelocity));
    }
    EXPECT_FALSE(s.velocityArrows);
    update(s, stick(0.0, 0.0));
    update(s, withButton(stick(0.0, 0.0), rotatool::kToggleVelocity));
    EXPECT_TRUE(s.velocityArrows);
}

// The derived values against the rotating-frame formulas, and each arrow's direction: radial
// along theta, tangential or transverse along theta + pi/2, a half turn more on the negative
// side and again for a negative component; a slider exactly at the centre counts as positive.
TEST(RotaToolRules, RotaTool_DerivedValuesAndArrowDirections) {
    const double theta = 0.3;
    const double omega = 0.4;
    const double alpha = 0.1;
    const struct {
        double pos, vel, acc;
        double radialVel, tangentialVel, radialAcc, transverseAcc;
        double radialVelAngle, tangentialVelAngle; // turns of pi added to theta, theta + pi/2
    } cases[] = {
        // outward on the positive side: everything along e_r and e_theta
        {3.0, 1.0, 0.5, 1.0, 1.2, 0.5 - 0.48, 0.8 + 0.3, 0.0, 0.0},
        // inward on the positive side: the radial velocity points back
        {3.0, -1.0, 0.5, -1.0, 1.2, 0.02, -0.8 + 0.3, 1.0, 0.0},
        // outward on the negative side: e_r is -e(theta)
        {-3.0, -1.0, -0.5, 1.0, 1.2, 0.02, 1.1, 1.0, 1.0},
        // inward on the negative side
        {-3.0, 1.0, -0.5, -1.0, 1.2, 0.02, -0.5, 2.0, 1.0},
        // exactly at the centre: theta, no half turn
        {0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.8, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        ToolState s = rotatool::startState();
        s.theta = theta;
        s.omega = omega;
        s.alpha = alpha;
        s.one.pos = c.pos;
        s.one.vel = c.vel;
        s.one.acc = c.acc;
        rotatool::derive(s.one, theta, omega, alpha);
        EXPECT_NEAR(s.one.radialVelocity, c.radialVel, 1e-12) << c.pos << "," << c.vel;
        EXPECT_NEAR(s.one.tangentialVelocity, c.tangentialVel, 1e-12) << c.pos;
        EXPECT_NEAR(s.one.radialAcceleration, c.radialAcc, 1e-12) << c.pos;
        EXPECT_NEAR(s.one.transverseAcceleration, c.transverseAcc, 1e-12) << c.pos;
        EXPECT_NEAR(s.one.at.x, 10.0 + c.pos * std::cos(theta), 1e-12);
        EXPECT_NEAR(s.one.at.y, 7.5 + c.pos * std::sin(theta), 1e-12);
        EXPECT_NEAR(std::hypot(s.one.gearAhead.x - s.one.at.x, s.one.gearAhead.y - s.one.at.y), 0.4,
                    1e-12);

        s.accelerationArrows = true;
        std::array<rotatool::Arrow, 8> shown;
        ASSERT_EQ(rotatool::arrows(s, shown), 4); // slider 2 hidden
        EXPECT_NEAR(turn(shown[0].angle), turn(theta + M_PI * c.radialVelAngle), 1e-12) << c.pos;
        EXPECT_NEAR(turn(shown[1].angle), turn(theta + M_PI / 2 + M_PI * c.tangentialVelAngle),
                    1e-12)
            << c.pos;
        EXPECT_EQ(shown[0].length, std::fabs(c.radialVel));
        EXPECT_EQ(shown[0].green, 255);
        EXPECT_EQ(shown[2].red, 255);
        EXPECT_EQ(shown[2].green, 0);
        // Each arrow points along the component's vector in the plane.
        const double er = c.pos < 0.0 ? -1.0 : 1.0;
        const double vx =
            c.radialVel * er * std::cos(theta) - c.tangentialVel * er * std::sin(theta);
        const double vy =
            c.radialVel * er * std::sin(theta) + c.tangentialVel * er * std::cos(theta);
        const double ax =
            shown[0].length * std::cos(shown[0].angle) + shown[1].length * std::cos(shown[1].angle);
        const double ay =
            shown[0].length * std::sin(shown[0].angle) + shown[1].length * std::sin(shown[1].angle);
        EXPECT_NEAR(ax, vx, 1e-12) << c.pos;
        EXPECT_NEAR(ay, vy, 1e-12) << c.pos;
        EXPECT_NEAR(rotatool::triadAngle(s), c.pos < 0.0 ? theta + M_PI : theta, 1e-12);
    }
    ToolState s = rotatool::startState();
    s.twoShown = true;
    s.velocityArrows = false;
    std::array<rotatool::Arrow, 8> shown;
    EXPECT_EQ(rotatool::arrows(s, shown), 0);
    s.velocityArrows = true;
    EXPECT_EQ(rotatool::arrows(s, shown), 4);
    EXPECT_EQ(shown[2].from.x, 7.0); // slider 2's from its own place
}

// ---- The shipped data ----

const std::string program = ZEL_PROGRAM_DIR;

// The width in a PNG file's header, or -1.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return -1;
    }
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

TEST(RotaToolData, RotaTool_EmptyBoundaryAndTheImagesAtTheirWidths) {
    BoundaryDef boundary;
    {
        zeltest::StdoutCapture quiet;
        ASSERT_TRUE(boundary.init(program + "/res/spiro/boundaryRotaTool.bnd"));
    }
    EXPECT_EQ(boundary.nChains, 0);
    EXPECT_EQ(boundary.nPatches, 0);
    const struct {
        const char* group;
        const char* file;
        int width;
    } images[] = {{"RotaTool", "webcoordsb", 376}, {"common", "bg_gray_8by8", 8},
                  {"RotaTool", "rotaring", 564},   {"RotaTool", "wro", 64},
                  {"common", "wheel1_gb", 160},    {"RotaTool", "wpo", 64},
                  {"common", "hgear_orange", 160}, {"common", "axesred", 94},
                  {"common", "ehatr", 27},         {"common", "ehattheta", 27},
                  {"common", "pokey", 64}};
    for (const auto& image : images) {
        EXPECT_EQ(pngWidth(program + "/res/images/" + image.group + "/" + image.file + ".png"),
                  image.width)
            << image.file;
    }
}

// ---- The world in the game ----

constexpr int kRotaTool = 25;

struct Sticks {
    static inline double auxX = 0.0;
    static inline double rightY = 0.0;
};

class RotaToolWorld : public zeltest::MissionGame {
protected:
    void TearDown() override {
        pad_.reset();
        Sticks::auxX = Sticks::rightY = 0.0;
        MissionGame::TearDown();
    }

    Zelvane& enter() {
        Zelvane& game = loadGame();
        {
            zeltest::StdoutCapture out;
            game.nextWorld = kRotaTool;
            game.restartWorld = false;
            game.switchWorld();
            console += out.text();
        }
        EXPECT_EQ(game.currentWorld, kRotaTool);
        PilotItfCallbacks& table = game.pilotItf.callbacks;
        pad_ = std::make_unique<zeltest::FakePadCallbacks>(table);
        table.pilotJoystickAuxX = [](int) { return Sticks::auxX; };
        table.pilotJoystickRightY = [](int) { return Sticks::rightY; };
        return game;
    }

    zeltest::FakePadCallbacks& pad() { return *pad_; }

private:
    std::unique_ptr<zeltest::FakePadCallbacks> pad_;
};

// Running on the first update (no fade-in); the sticks through the callback table turn the ring
// and push slider 1 out.
TEST_F(RotaToolWorld, RotaTool_RunsAtOnceAndReadsThePadThroughTheCallbacks) {
    Zelvane& game = enter();
    EXPECT_NE(console.find("Loading RotaTool resources\n"), std::string::npos);
    EXPECT_EQ(game.pilotItf.names.nameCount, 3);
    EXPECT_EQ(game.pilotItf.names.names[2], "rotatool");
    EXPECT_EQ(game.pilotItf.plotCount, 0);
    ASSERT_NE(game.crafts, nullptr);
    EXPECT_EQ(game.crafts[0]->nMasses, 1);
    EXPECT_EQ(game.crafts[0]->nConstraints, 0);
    EXPECT_TRUE(game.worldLive);
    frame();
    EXPECT_EQ(game.worldState, 2);
    Sticks::auxX = -1.0;
    Sticks::rightY = 1.0;
    frame(200);
    const ToolState& s = rotatool::worldValues().tool;
    EXPECT_NEAR(s.omega, 0.12 * 1.0, 0.002);
    EXPECT_NEAR(s.one.vel, 0.8, 0.01);
    EXPECT_GT(s.theta, 0.0);
    pad().buttons[rotatool::kSelectTwo] = true;
    frame();
    EXPECT_TRUE(s.twoShown);
}

// The scene on a recording device: the arrows from slider 1 point the way of their components
// on the screen (x right, y down), cyan for velocities and magenta for accelerations.
TEST_F(RotaToolWorld, RotaTool_DrawsTheArrowsFromTheSlider) {
    Zelvane& game = enter();
    frame();
    ToolState& s = rotatool::worldValues().tool;
    const struct {
        double pos, vel;
    } cases[] = {{4.0, 1.0}, {4.0, -1.0}, {-4.0, -1.0}, {-4.0, 1.0}, {0.0, 1.0}};
    for (const auto& c : cases) {
        s.theta = 0.5;
        s.omega = 0.3;
        s.alpha = 0.0;
        s.one.pos = c.pos;
        s.one.vel = c.vel;
        s.one.acc = 0.0;
        s.velocityArrows = true;
        s.accelerationArrows = false;
        rotatool::derive(s.one, s.theta, s.omega, s.alpha);
        zeltest::RecordingGraphics g;
        game.wRotaToolDraw(g);
        const auto strips = g.of(zeltest::RecordingGraphics::Kind::TriStrip);
        // Each arrow is a head and a shaft; the radial one first.
        ASSERT_GE(strips.size(), 2u) << c.pos;
        const auto& head = strips[0].vertices;
        double hx = 0.0, hy = 0.0;
        for (const platform::Vertex& v : head) {
            hx += v.x;
            hy += v.y;
        }
        hx /= static_cast<double>(head.size());
        hy /= static_cast<double>(head.size());
        const double sx = game.view.screenX(s.one.at.x);
        const double sy = game.view.screenY(s.one.at.y);
        // The radial velocity vel sgn along sgn e(theta): along vel e(theta) on the screen.
        const double ux = c.vel * std::cos(s.theta);
        const double uy = -c.vel * std::sin(s.theta);
        EXPECT_GT((hx - sx) * ux + (hy - sy) * uy, 0.0) << c.pos << "," << c.vel;
        ASSERT_FALSE(head.empty());
        EXPECT_EQ(head[0].colour & 0xFFFFFF, 0x00FFFFu) << c.pos;
        if (c.pos == 0.0) {
            EXPECT_EQ(strips.size(), 2u) << "no tangential arrow at the centre";
        }
    }
}

TEST_F(RotaToolWorld, RotaTool_QuitWritesTheExitEntryAndReturnsToTheHub) {
    Zelvane& game = enter();
    frame(5);
    game.pilotItf.names.quitRequest = 1;
    frame();
    EXPECT_EQ(game.worldState, 3);
    runUntil([&] { return game.currentWorld == 0 && game.worldLive; });
    EXPECT_NE(console.find("Unloading RotaTool resources\n"), std::string::npos);
}

} // namespace
