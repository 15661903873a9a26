// The practice worlds in a scripted run of the whole game on the real window. prCircle: a
// pilot's game pad flies the craft onto its circle and on along it in polar mode; the frame is
// kept as artefacts/practice-circle.png (the web with its bright ring, the craft, the red axes
// and the unit vectors' labels turned to the craft's angle, the stick pictures with the polar
// labels, the read-outs and the chart). prSquare: the right stick pushes the craft right and
// up; the frame with both charts is kept as artefacts/practice-square.png.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/PracticePilot.h"
#include "support/ScriptedRun.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

constexpr int kSquare = 3;
constexpr int kCircle = 6;
constexpr int kPolarButton = 11; // raw button of logical 12

bool artefact(const char* name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" / name);
}

// Pixels of the shot that are clearly red (the axes) and clearly light (the web's ring, texts).
struct Colours {
    int red = 0;
    int light = 0;
    int blue = 0;
};
Colours countColours(const zeltest::ScriptedRun::Shot& shot) {
    Colours c;
    for (std::uint32_t argb : shot.argb) {
        const int r = argb >> 16 & 0xff;
        const int g = argb >> 8 & 0xff;
        const int b = argb & 0xff;
        c.red += r > 170 && g < 90 && b < 90;
        c.light += r > 200 && g > 200 && b > 200;
        c.blue += b > r + 25 && b > g;
    }
    return c;
}

TEST(PracticeInTheWindow, prCircle_PolarModeOnTheCircle) {
    constexpr int kShot = 1000;
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kCircle);
    int polarAt = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        zeltest::FakePad& pad = run.pad(0);
        pad.buttons[kPolarButton] = false;
        if (game.currentWorld != kCircle || game.worldState != 2) {
            return;
        }
        const bool polar = game.practiceWorld.polarMode != 0;
        if (polarAt == 0 && game.playClock.gameTime > 2.0) {
            pad.buttons[kPolarButton] = true;
            polarAt = frame;
        }
        zeltest::CirclePilot::steer(pad, game.crafts[0]->masses[0], polar);
    };
    run.drawFrom = kShot;
    run.screenshot(kShot, "practice-circle",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       const Colours c = countColours(shot);
                       const TTMass& m = game.crafts[0]->masses[0];
                       std::ostringstream seen;
                       seen << game.practiceWorld.polarMode << " "
                            << std::hypot(m.x - 10.0, m.y - 7.5) << " " << c.red << " " << c.light;
                       run.keep("shot", seen.str());
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    int polar = 0;
    double radius = 0.0;
    int red = 0;
    int light = 0;
    std::istringstream(run.kept("shot")) >> polar >> radius >> red >> light;
    EXPECT_EQ(polar, 1);
    EXPECT_NEAR(radius, 5.0, 0.6);
    EXPECT_GT(red, 150) << "the red axes";
    EXPECT_GT(light, 1000) << "the web's ring and the read-outs";
    EXPECT_TRUE(artefact("practice-circle.png"));
}

TEST(PracticeInTheWindow, prSquare_BothChartsWhileTheStickPushes) {
    constexpr int kShot = 700;
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kSquare);
    run.everyFrame = [&run](Zelvane& game, int) {
        zeltest::FakePad& pad = run.pad(0);
        if (game.currentWorld != kSquare || game.worldState != 2) {
            return;
        }
        // Right, then up and back left: both charts move.
        const double t = game.playClock.gameTime;
        pad.axes[2] = t < 1.0 ? 32767 : (t < 2.0 ? -20000 : 0);
        pad.axes[3] = t > 0.5 && t < 1.5 ? -32767 : 0;
    };
    run.drawFrom = kShot;
    run.screenshot(
        kShot, "practice-square", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            const Colours c = countColours(shot);
            std::ostringstream seen;
            seen << game.pilotItf.plotCount << " " << c.blue << " " << shot.width * shot.height;
            run.keep("shot", seen.str());
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    int charts = 0;
    int blue = 0;
    int pixels = 0;
    std::istringstream(run.kept("shot")) >> charts >> blue >> pixels;
    EXPECT_EQ(charts, 2);
    EXPECT_GT(blue, pixels / 3) << "the room's floor";
    EXPECT_TRUE(artefact("practice-square.png"));
}

} // namespace
