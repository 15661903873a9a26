// Pump2 (world 21) and RotaTool (world 25) in scripted runs of the whole game on the real window.
// Pump2's body swinging down under its pivot is kept as artefacts/pump2.png; RotaTool with the
// ring turned, slider 1 running out, slider 2 shown, the velocity and acceleration arrows and
// the turning axes with their labels as artefacts/rotatool.png.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/PumpPlayer.h"
#include "support/ScriptedRun.h"
#include "worlds/wRotaTool.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zeltest::PumpPlayer;

constexpr int kPump2 = 21;
constexpr int kRotaTool = 25;

bool artefactSaved(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

// How many pixels within r of (x, y) match the test.
template <class Test>
int pixelsNear(const zeltest::ScriptedRun::Shot& shot, int x, int y, int r, Test test) {
    int n = 0;
    for (int j = y - r; j <= y + r; ++j) {
        for (int i = x - r; i <= x + r; ++i) {
            if (i < 0 || j < 0 || i >= shot.width || j >= shot.height) {
                continue;
            }
            const std::uint32_t c = shot.rgb(i, j);
            n += test(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                      static_cast<int>(c & 0xFF))
                     ? 1
                     : 0;
        }
    }
    return n;
}

// A run on the window needs a shot asked for before it starts; the real one is asked for from
// inside the run. Nothing is drawn until shortly before it.
void windowRun(zeltest::ScriptedRun& run, int budget) {
    run.screenshot(budget + 1, "unused");
    run.drawFrom = budget + 1;
}

TEST(PumpFamilyDisplay, Pump2_TheBodySwingsUnderItsPivot) {
    constexpr int kBudget = 3000;
    zeltest::ScriptedRun run;
    PumpPlayer player(run, kPump2);
    windowRun(run, kBudget);
    int runningFrames = 0;
    int shotFrame = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (!PumpPlayer::running(game, kPump2) || shotFrame != 0) {
            return;
        }
        if (++runningFrames == 1) {
            shotFrame = frame + 250; // 1.25 s: the body about half way down
            run.drawFrom = shotFrame - 5;
            run.screenshot(shotFrame, "pump2", [&run](Zelvane& g, const auto& shot) {
                const TTMass& bob = g.crafts[0]->masses[0];
                const int x = static_cast<int>(g.view.screenX(bob.x));
                const int y = static_cast<int>(g.view.screenY(bob.y));
                const auto orange = [](int r, int gr, int b) {
                    return r > 180 && gr > 80 && b < 120;
                };
                std::ostringstream seen;
                seen << bob.x << " " << bob.y << " " << pixelsNear(shot, x, y, 6, orange);
                run.keep("shot", seen.str());
            });
        }
    };
    run.endWhen = [&](Zelvane&) { return shotFrame > 0 && lastFrame > shotFrame; };
    ASSERT_TRUE(run.play(kBudget).endedWith(0));
    double x = 0.0, y = 0.0;
    int orange = 0;
    std::istringstream(run.kept("shot")) >> x >> y >> orange;
    EXPECT_GT(x, 5.0) << "swung toward the pivot's side";
    EXPECT_LT(y, 9.0) << "below the pivot's height";
    EXPECT_GT(orange, 20) << "the bob shows where it is";
    EXPECT_TRUE(artefactSaved("pump2"));
}

TEST(PumpFamilyDisplay, RotaTool_TheTurnedRingWithBothSlidersAndTheirArrows) {
    constexpr int kBudget = 2000;
    zeltest::ScriptedRun run;
    PumpPlayer player(run, kRotaTool);
    windowRun(run, kBudget);
    int runningFrames = 0;
    int shotFrame = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (!PumpPlayer::running(game, kRotaTool)) {
            return;
        }
        ++runningFrames;
        switch (runningFrames) {
        case 1:
            player.tap(2); // A: slider 2 shown (and selected)
            break;
        case 3:
            player.releaseButtons();
            player.tap(1); // X: slider 1 selected again, slider 2 stays shown
            break;
        case 5:
            player.releaseButtons();
            player.setAuxX(-1.0); // the ring speeds up anticlockwise
            player.setStick(0.5); // slider 1 out at 0.4 m/s^2
            shotFrame = frame + 600;
            run.drawFrom = shotFrame - 5;
            run.screenshot(shotFrame, "rotatool", [&run](Zelvane& g, const auto& shot) {
                const rotatool::ToolState& tool = rotatool::worldValues().tool;
                const int x = static_cast<int>(g.view.screenX(tool.one.at.x));
                const int y = static_cast<int>(g.view.screenY(tool.one.at.y));
                const auto cyan = [](int r, int gr, int b) {
                    return r < 90 && gr > 200 && b > 200;
                };
                const auto magenta = [](int r, int gr, int b) {
                    return r > 200 && gr < 90 && b > 200;
                };
                std::ostringstream seen;
                seen << tool.theta << " " << tool.one.pos << " " << (tool.twoShown ? 1 : 0) << " "
                     << (tool.accelerationArrows ? 1 : 0) << " " << pixelsNear(shot, x, y, 90, cyan)
                     << " " << pixelsNear(shot, x, y, 90, magenta);
                run.keep("shot", seen.str());
            });
            break;
        default:
            break;
        }
        if (shotFrame > 0 && frame == shotFrame - 20) {
            player.tap(7); // the left trigger held for the shot
        }
    };
    run.endWhen = [&](Zelvane&) { return shotFrame > 0 && lastFrame > shotFrame; };
    ASSERT_TRUE(run.play(kBudget).endedWith(0));
    double theta = 0.0, pos = 0.0;
    int two = 0, acc = 0, cyan = 0, magenta = 0;
    std::istringstream(run.kept("shot")) >> theta >> pos >> two >> acc >> cyan >> magenta;
    EXPECT_GT(theta, 0.4) << "the ring turned";
    EXPECT_GT(pos, 5.0) << "slider 1 ran out";
    EXPECT_EQ(two, 1);
    EXPECT_EQ(acc, 1);
    EXPECT_GT(cyan, 30) << "velocity arrows";
    EXPECT_GT(magenta, 30) << "acceleration arrows";
    EXPECT_TRUE(artefactSaved("rotatool"));
}

} // namespace
