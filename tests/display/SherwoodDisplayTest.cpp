// Sherwood (world 29) in the real window, saved for a person to look at:
// artefacts/sherwood-menu.png, the level submenu with "Path Minder" shut and the cursor beside
// the choice; artefacts/sherwood-2d.png, the 2D practice pushed up and to the right by a drag in
// the disk, its green arrow, the speedometer, the tracer's markers and the body's arrows;
// artefacts/sherwood-1d.png, the 1D practice pushed right from the box, with the strip chart and
// the help lines.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SherwoodRecord.h"
#include "toolkit/Tracer.h"
#include "worlds/wSherwood.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace sherwood;
using Shot = zeltest::ScriptedRun::Shot;

constexpr double kWidth = 968.0;
constexpr double kHeight = 726.0;

int px(double fx) {
    return static_cast<int>(fx * kWidth + 0.5);
}
int py(double fy) {
    return static_cast<int>((1.0 - fy) * kHeight + 0.5);
}

// Pixels in the box (screen fractions, y from the bottom) whose colour passes the test.
int pixels(const Shot& shot, double x0, double x1, double y0, double y1,
           const std::function<bool(int r, int g, int b)>& test) {
    int count = 0;
    for (int y = static_cast<int>((1.0 - y1) * shot.height);
         y < static_cast<int>((1.0 - y0) * shot.height); ++y) {
        for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width);
             ++x) {
            const std::uint32_t c = shot.rgb(x, y);
            if (test(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                     static_cast<int>(c & 0xFF))) {
                ++count;
            }
        }
    }
    return count;
}
bool green(int r, int g, int b) {
    return g > 200 && r < 80 && b < 80;
}
bool white(int r, int g, int b) {
    return r > 0xD0 && g > 0xD0 && b > 0xD0;
}
bool orange(int r, int g, int b) {
    return r > 0xD0 && g > 0x60 && g < 0xC0 && b < 0x60;
}

bool artefact(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

TEST(SherwoodDisplay, Sherwood_TheLevelSubmenu) {
    constexpr int kShot = 60;
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, kWorld);
    run.tapKey(10, SDLK_DOWN);
    run.tapKey(20, SDLK_DOWN);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "sherwood-menu", [&run](Zelvane&, const Shot& shot) {
        // The heading left of the column, the choices right of it.
        std::ostringstream seen;
        seen << state().menuActive() << " " << state().menu->menu.getSelectedIdx(0) << " "
             << (pixels(shot, 0.1, 0.21, 0.6, 0.7, white) > 20) << " "
             << (pixels(shot, 0.23, 0.6, 0.6, 0.7, white) > 50);
        run.keep("seen", seen.str());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("seen"), "1 1 1 1");
    EXPECT_TRUE(artefact("sherwood-menu"));
}

TEST(SherwoodDisplay, Sherwood_TwoDPushedUpAndRight) {
    // Running from about frame 600; the drag starts at 620 and the shot is 2.5 s later.
    constexpr int kShot = 1120;
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.writeCodedData("persistence/sherwood.zvp",
                       zeltest::sherwoodRecord(run.profile.userName, kPractice2D));
    run.enterWorld(1, kWorld);
    run.mouseMove(620, px(0.5 + 0.06), py(0.22 + 0.07));
    run.mouseLeft(621, true);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "sherwood-2d", [&run](Zelvane&, const Shot& shot) {
        const State& w = state();
        const Tracer& tracer = *w.tracer;
        std::ostringstream seen;
        seen << w.level << " " << w.input.state << " " << ((tracer.filling ? tracer.next : 30) > 3)
             << " " << (pixels(shot, 0.5, 0.6, 0.2, 0.35, green) > 30) << " "
             << (pixels(shot, 0.0, 1.0, 0.35, 1.0, orange) > 20);
        run.keep("seen", seen.str());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    // Pushing, the tracer's markers laid, the green arrow in the disk, markers on the screen.
    EXPECT_EQ(run.kept("seen"), "1 1 1 1 1");
    EXPECT_TRUE(artefact("sherwood-2d"));
}

TEST(SherwoodDisplay, Sherwood_OneDPushedRightWithChartAndHelpLines) {
    constexpr int kShot = 1100;
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.writeCodedData("persistence/sherwood.zvp",
                       zeltest::sherwoodRecord(run.profile.userName, kPractice1D));
    run.enterWorld(1, kWorld);
    run.mouseMove(620, px(0.5 + 0.1), py(0.12));
    run.mouseLeft(621, true);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, "sherwood-1d", [&run](Zelvane&, const Shot& shot) {
        std::ostringstream seen;
        seen << state().level << " " << (pixels(shot, 0.01, 0.3, 0.83, 1.0, white) > 100) << " "
             << (pixels(shot, 0.2, 0.8, 0.05, 0.09, white) > 50) << " "
             << (pixels(shot, 0.45, 0.99, 0.8, 0.99, white) > 100);
        run.keep("seen", seen.str());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    // The help lines, the caption and the chart's frame.
    EXPECT_EQ(run.kept("seen"), "0 1 1 1");
    EXPECT_TRUE(artefact("sherwood-1d"));
}

} // namespace
