// Zig in the real window, flown by the tests' autopilot module: the course of level 0 with a dial
// running down and the side light on (artefacts/zig-course.png), and level 2 with the blade out
// under a falling flower and the strip chart (artefacts/zig-flowers.png), each saved for a person
// to look at and checked where the game drew.
#include "game/Zelvane.h"
#include "support/CartAutopilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wZig.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

bool artefact(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (name + ".png"));
}

bool inZig(const Zelvane& game) {
    return game.currentWorld == zig::kWorld && game.worldLive && game.worldState == 2;
}

// Asks for the shot on the next frame once the condition holds, and closes the window after it.
// Only that frame is drawn.
void shootWhen(zeltest::ScriptedRun& run, const std::string& name,
               std::function<bool(Zelvane&)> ready, zeltest::ScriptedRun::ShotCheck check) {
    run.window = true;
    run.drawFrom = 1 << 30;
    run.everyFrame = [&run, name, ready = std::move(ready), check = std::move(check),
                      asked = false](Zelvane& game, int frame) mutable {
        if (!asked && inZig(game) && ready(game)) {
            asked = true;
            run.drawFrom = frame + 1;
            run.screenshot(frame + 1, name, check);
            run.closeWindow(frame + 3);
        }
    };
}

int pixelX(Zelvane& game, double x) {
    return static_cast<int>(std::lround(game.view.screenX(x)));
}

int pixelY(Zelvane& game, double y) {
    return static_cast<int>(std::lround(game.view.screenY(y)));
}

// The red of the side light and the dial's needle, the orange of a gear.
bool reddish(std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r > 0xA0 && r > g + 0x30 && r > b + 0x30;
}

TEST(ZigDisplay, Zig_CourseWithADialRunningDownAndTheSideLight) {
    zeltest::ScriptedRun run;
    run.profile.feedbackCode = 6;
    zeltest::flyZig(run, 0);
    // Mid-course: two crossings made, the cart on its way through the middle.
    shootWhen(
        run, "zig-course",
        [](Zelvane& game) {
            const zig::Course& c = game.zigMission.course;
            return c.crossings == 2 && std::fabs(game.pilotItf.blocks[0].sensors[128]) < 2.0;
        },
        [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            const zig::Course& c = game.zigMission.course;
            const Rotator& dial = game.playClock.rotators[c.side > 0 ? 1 : 0];
            // The lit side light's lamp, left or right.
            const double lampX = c.side > 0 ? 25.423 - 0.3 : -25.423 + 0.3;
            std::ostringstream out;
            out << c.side << " " << (dial.state == Rotator::kClosing) << " "
                << (dial.angle < zig::kDialOpen) << " "
                << shot.rgb(pixelX(game, lampX), pixelY(game, 2.11 + 0.3)) << " "
                << game.billboards[0].strings[0].text;
            run.keep("shot", out.str());
        });
    ASSERT_TRUE(run.play(20000).endedWith(0));

    std::istringstream in(run.kept("shot"));
    int side = 0;
    int closing = 0;
    int runDown = 0;
    std::uint32_t lamp = 0;
    std::string heading;
    in >> side >> closing >> runDown >> lamp >> heading;
    EXPECT_NE(side, 0);
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(runDown, 1);
    EXPECT_FALSE(reddish(lamp)) << "the side light is lit, not red: " << std::hex << lamp;
    EXPECT_EQ(heading, "Complete:");
    EXPECT_TRUE(artefact("zig-course"));
}

TEST(ZigDisplay, Zig_FlowersWithTheBladeOutUnderAFallingFlower) {
    zeltest::ScriptedRun run;
    zeltest::flyZig(run, 2);
    // The third flower a few metres above the blade, the cart waiting still under it.
    shootWhen(
        run, "zig-flowers",
        [](Zelvane& game) {
            const ZigMission& w = game.zigMission;
            if (w.popped < 2 || !w.blade.out || w.blade.spin < 1.0) {
                return false;
            }
            for (const zig::FlowerSlot& slot : w.flowers) {
                if (slot.active && slot.flower.y < 10.0 && slot.flower.y > 6.0) {
                    return true;
                }
            }
            return false;
        },
        [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
            const ZigMission& w = game.zigMission;
            std::ostringstream out;
            out << w.blade.out << " " << w.popped << " " << game.billboards[0].strings[0].text;
            run.keep("shot", out.str());
        });
    ASSERT_TRUE(run.play(20000).endedWith(0));

    std::istringstream in(run.kept("shot"));
    int out = 0;
    int popped = 0;
    std::string heading;
    in >> out >> popped >> heading;
    EXPECT_EQ(out, 1);
    EXPECT_GE(popped, 2);
    EXPECT_EQ(heading, "Complete:");
    EXPECT_TRUE(artefact("zig-flowers"));
}

// Nobody flies the cart, so the first dial runs down and the board says "Too Slow!!!": on the
// text's row every bright pixel of the text lies between the board's gold sides
// (artefacts/zig-too-slow.png).
TEST(ZigDisplay, Zig_TooSlowStandsInsideItsBoard) {
    zeltest::ScriptedRun run;
    run.enterWorld(1, zig::kWorld);
    shootWhen(
        run, "zig-too-slow", [](Zelvane& game) { return game.zigMission.course.tooSlow; },
        [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            const int y = pixelY(game, 33.02);
            int sideLeft = shot.width, sideRight = -1, textLeft = shot.width, textRight = -1;
            for (int x = pixelX(game, -30.0); x <= pixelX(game, -12.0); ++x) {
                const std::uint32_t rgb = shot.rgb(x, y);
                const int r = static_cast<int>((rgb >> 16) & 0xFF);
                const int g = static_cast<int>((rgb >> 8) & 0xFF);
                const int b = static_cast<int>(rgb & 0xFF);
                if (r > 0xA0 && g > 0x70 && g < 0xC0 && b < 0x70) { // the board's gold
                    sideLeft = std::min(sideLeft, x);
                    sideRight = std::max(sideRight, x);
                }
                if (std::min({r, g, b}) > 0xD0) { // the white text
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
            }
            std::ostringstream out;
            out << game.billboards[0].strings[0].text << "|" << sideLeft << " " << textLeft << " "
                << textRight << " " << sideRight;
            run.keep("shot", out.str());
        });
    ASSERT_TRUE(run.play(6000).endedWith(0));

    const std::string kept = run.kept("shot");
    ASSERT_EQ(kept.substr(0, kept.find('|')), "Too Slow!!!");
    std::istringstream in(kept.substr(kept.find('|') + 1));
    int sideLeft = 0, textLeft = 0, textRight = 0, sideRight = 0;
    in >> sideLeft >> textLeft >> textRight >> sideRight;
    ASSERT_LT(textLeft, textRight) << "the text was found on its row";
    EXPECT_LT(sideLeft, textLeft);
    EXPECT_GT(sideRight, textRight);
    EXPECT_TRUE(artefact("zig-too-slow"));
}

} // namespace
