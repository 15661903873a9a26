#include "framework/Graphics.h"
#include "framework/windows/WinD3DInterface.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/DisplayWindow.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

// Two fixture crafts flown over the fixture arena on a real window (under xvfb-run, with Mesa's
// software OpenGL). The lander slides along the smooth landing pad, its side thruster pushing it
// against a bungee spring behind its masses and its main thruster at 30 %: its masses with eyes
// looking where it goes, the flame with the thrust arrow, the rods, the centre-of-mass marker
// with its velocity and acceleration arrows. Beside it the carried-pad craft hangs by two springs
// in front of its masses, its tray carrying a roller. Both lie inside the pad's patch, switched
// on, whose timer ring sweeps clockwise from the top left. The frame is kept as
// artefacts/craft.png in the build folder for a person to look at.

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr double kGravity = -9.81;

// A craft of the fixtures with its own pilot block and display switches.
struct FixtureCraft {
    FixtureCraft(ViewManager& view, BoundaryDef& boundary, Random& random) {
        pilot.thrustArrowsFlag = &thrustArrows;
        pilot.vectorsFlag = &vectors;
        craft = std::make_unique<TinkerToy>(&view, &pilot, &boundary, nullptr, &random);
        craft->quitPrompt = false;
    }
    bool read(const std::string& name) {
        const std::string path = std::string(ZEL_FIXTURE_DIR) + "/" + name;
        if (!craft->readModelFile(path, 0, 0, 0)) {
            ADD_FAILURE() << name << ": " << craft->modelFailure;
            return false;
        }
        craft->setGravity(kGravity);
        return true;
    }

    unsigned char thrustArrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    std::unique_ptr<TinkerToy> craft;
};

class CraftDisplayTest : public zeltest::DisplayTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(open(kWidth, kHeight, "craft display test"));
        ASSERT_TRUE(loadGroups({"common", "fixtures"}));
        view.setScreenResolution(kWidth, kHeight);
        view.setDomain(100, 75);
        // The landing pad's 20 m across: 80 pixels a metre.
        view.adjustFOV(5, 51, 2.5);
        boundary.view = &view;
        ASSERT_TRUE(boundary.init(std::string(ZEL_FIXTURE_DIR) + "/arena.bnd"));
        random.reseed(-2017);
    }

    // The colour at a world point of the frame being drawn.
    std::uint32_t pixel(double x, double y) {
        return DisplayWindow::pixel(static_cast<int>(view.screenX(x)),
                                    static_cast<int>(view.screenY(y)));
    }

    ViewManager view;
    BoundaryDef boundary;
    Random random;
};

std::uint32_t red(std::uint32_t rgb) {
    return rgb >> 16 & 0xFF;
}
std::uint32_t blue(std::uint32_t rgb) {
    return rgb & 0xFF;
}

TEST_F(CraftDisplayTest, CraftsOverTheArenaWithTheirPartsArrowsAndATimerRing) {
    // The lander's feet on the pad at x 42.5 and 44.5, its hull a metre above them; a bungee
    // spring (which model files cannot give) ties the hull to a post 2.3 m behind it.
    FixtureCraft lander(view, boundary, random);
    ASSERT_TRUE(lander.read("lander.ttm"));
    TinkerToy& l = *lander.craft;
    l.shiftMassRangeTo(0, 0, 2, 43.5, 1.25);
    l.setNumberOfSprings(1);
    l.attachSpring(0, 0, 41.2, 1.25, 0.4, 0.5);
    l.setSpringImg(0, "IMAGE_FIXTURE_SPRING", 128, 24, false, 0.3);
    lander.pilot.commands[0] = 0.3;
    lander.pilot.commands[1] = 0.5;

    // The carried-pad craft's tray from (52.5, 1.9) to (55.5, 1.9), its hull a metre below and
    // its roller above; two springs from 7.3 m above hold the tray's ends.
    FixtureCraft tray(view, boundary, random);
    ASSERT_TRUE(tray.read("carriedpad.ttm"));
    TinkerToy& t = *tray.craft;
    t.shiftMassRangeTo(0, 0, 3, 54, 0.9);
    t.setNumberOfSprings(2);
    t.attachSpring(0, 1, 52.5, 9.2, 150, 15);
    t.attachSpring(1, 2, 55.5, 9.2, 150, 15);
    t.setSpringImg(0, "IMAGE_FIXTURE_SPRING", 128, 24, true, 0.3);
    t.setSpringImg(1, "IMAGE_FIXTURE_SPRING", 128, 24, true, 0.3);

    BdyPatch& pad = boundary.patches[0];
    pad.active = true;
    const double dt = 0.01;
    double time = 0;
    for (int i = 0; i < 260; ++i) {
        time += dt;
        const bool flying = l.step(dt, time) && t.step(dt, time);
        ASSERT_TRUE(flying) << "at " << time << " s";
    }
    ASSERT_TRUE(l.intact && t.intact);
    ASSERT_TRUE(pad.occupied) << "both crafts lie inside the pad's patch";
    ASSERT_GT(pad.ringSweep(), 0.6);
    ASSERT_LT(pad.ringSweep(), 0.7);

    g().setClearColor(0xFF1D2633);
    ASSERT_TRUE(d3d().beginFrame());
    // The ground, which the worlds show as a background picture.
    g().setZ(0.1f);
    g().setColor(0xFF5A4632);
    g().fillRect(0, static_cast<int>(view.screenY(0)), kWidth,
                 kHeight - static_cast<int>(view.screenY(0)));
    g().setColor(0xFFFFFFFF);
    g().setZ(0.0f);
    boundary.drawPatches(g());
    l.draw(g());
    t.draw(g());
    EXPECT_EQ(g().getZ(), 0.0f);
    EXPECT_EQ(g().getTransformDepth(), 1);

    // The ring, in the arena's opaque green, is swept along the top, down the right and along
    // part of the bottom.
    EXPECT_EQ(pixel(43, 4), 0x00FF00u);
    EXPECT_EQ(pixel(59.5, -2), 0x00FF00u);
    EXPECT_NE(pixel(45, -2), 0x00FF00u);
    // The lander's blue hull, its flame below it, and the tray's wood.
    const TTMass& hull = l.masses[0];
    const std::uint32_t body = pixel(hull.x, hull.y - 0.05);
    EXPECT_GT(blue(body), red(body)) << std::hex << body;
    const double exhaust = -std::numbers::pi / 2 + l.gyros[0].angle;
    const std::uint32_t flame =
        pixel(hull.x + 0.62 * std::cos(exhaust), hull.y + 0.62 * std::sin(exhaust));
    EXPECT_GT(red(flame), 0xC0u) << std::hex << flame;
    EXPECT_GT(red(flame), blue(flame)) << std::hex << flame;
    const std::uint32_t wood =
        pixel((t.masses[1].x + t.masses[2].x) / 2 - 0.7, (t.masses[1].y + t.masses[2].y) / 2);
    EXPECT_GT(red(wood), blue(wood) + 0x40) << std::hex << wood;

    // The marker's arrows point ahead, the shorter acceleration arrow over the velocity's.
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    l.getCGDat(0, x, y, vx, vy, ax, ay);
    ASSERT_GT(vx * 0.1, 0.2);
    ASSERT_GT(ax * 0.2, 0.05);
    EXPECT_EQ(pixel(x + 0.6, y), 0xFF0000u);
    EXPECT_EQ(pixel(x + 0.28, y), 0x00FF00u);

    std::vector<std::uint32_t> frame;
    ASSERT_TRUE(readFrame(frame));
    d3d().endFrame();
    EXPECT_TRUE(saveFrame("artefacts/craft.png", frame));
}

} // namespace
