// The mission worlds' services in the real window, with the frame test world: its level submenu
// (artefacts/mission-submenu.png) and its parse-error overlay (artefacts/mission-parse-error.png),
// each saved for a person to look at and checked where the texts and the cursor stand.
#include "game/Zelvane.h"
#include "support/FramePixels.h"
#include "support/FrameTestWorld.h"
#include "support/ScriptedRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

using zeltest::FrameTestWorld;

// Puts the shot's pixels into a FramePixels of the same size, so that its helpers, which take
// positions as fractions of the window, can be used on it.
zeltest::FramePixels pixelsOf(const zeltest::ScriptedRun::Shot& shot) {
    zeltest::FramePixels pixels(shot.width, shot.height);
    pixels.pixels = shot.argb;
    return pixels;
}

// Whether some pixel within 12 pixels of (x, y) is yellow to orange, as the flag's pennant is.
bool yellowNear(const zeltest::FramePixels& pixels, int x, int y) {
    // The search covers a square of 25 by 25 pixels, corners included, and stops at the first
    // match.
    for (int py = y - 12; py <= y + 12; ++py) {
        for (int px = x - 12; px <= x + 12; ++px) {
            const std::uint32_t c = pixels.at(px, py);
            const int red = static_cast<int>(c >> 16);
            const int green = static_cast<int>((c >> 8) & 0xFF);
            const int blue = static_cast<int>(c & 0xFF);
            // The green limit keeps pure red out and the blue limit keeps white text out, so a
            // bright letter nearby does not count as the pennant.
            if (red > 0xC0 && green > 0x80 && blue < 0x60) {
                return true;
            }
        }
    }
    return false;
}

// Takes the name given to screenshot, without its extension.
bool saved(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (name + ".png"));
}

TEST(MissionServicesDisplay, TheLevelSubmenuShowsItsCursorBesideTheChosenRow) {
    constexpr int kShot = 200;
    zeltest::ScriptedRun run;
    // The test and its callbacks share this one world: the rules set here are those it runs with,
    // and the shot reads its menu.
    auto world = std::make_shared<FrameTestWorld>();
    world->rules.submenu = true;
    run.fileWorld(FrameTestWorld::kIndex, [world](Zelvane& game) { return world->entries(game); });
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, FrameTestWorld::kIndex);
    // One tap moves the selection from row 0 to row 1, the index checked at the end.
    run.tapKey(40, SDLK_DOWN); // "Hard"
    run.drawFrom = kShot;
    run.screenshot(kShot, "mission-submenu",
                   [&run, world](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
                       const zeltest::FramePixels pixels = pixelsOf(shot);
                       // brightBetween takes the height as a fraction, but yellowNear needs a
                       // pixel row, so 0.65 is converted once for the cursor.
                       const int row = pixels.row(0.65);
                       std::ostringstream seen;
                       // The values are written in the order they are read back after the run. In
                       // a window 1000 pixels wide the cursor is looked for in columns 68 to 92,
                       // short of the gap that starts at column 110.
                       seen << world->menu.active << " " << world->menu.menu.getSelectedIdx(0)
                            << " " << pixels.brightBetween(0.15, 0.29, 0.65) << " "
                            << pixels.brightBetween(0.31, 0.5, 0.65) << " "
                            << pixels.brightBetween(0.11, 0.15, 0.65) << " "
                            << yellowNear(pixels, static_cast<int>(0.08 * shot.width), row);
                       run.keep("seen", seen.str());
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    // Each start value is the opposite of what is expected, so a shot that kept nothing fails the
    // checks.
    bool active = false;
    int selected = -1;
    bool heading = false;
    bool element = false;
    bool between = true;
    bool cursor = false;
    std::istringstream(run.kept("seen")) >> active >> selected >> heading >> element >> between >>
        cursor;
    EXPECT_TRUE(active);
    EXPECT_EQ(selected, 1);
    // On the selected row: the heading left of the column at 0.3, "Hard" right of it, and the
    // cursor at 0.08, apart from the heading.
    EXPECT_TRUE(heading);
    EXPECT_TRUE(element);
    EXPECT_FALSE(between);
    EXPECT_TRUE(cursor);
    EXPECT_TRUE(saved("mission-submenu"));
}

TEST(MissionServicesDisplay, TheParseErrorOverlayTellsThePilotWhatToDo) {
    constexpr int kShot = 300;
    zeltest::ScriptedRun run;
    auto world = std::make_shared<FrameTestWorld>();
    world->loadsInterface = true;
    // At 5 ms a frame the shot comes about 1.5 s in: past this short intro, where one of 3 s would
    // still be in state 1.
    world->lengths.intro = 0.5f;
    // Written before play, so the broken file is in place when the world is entered.
    run.writeData("parseFiles/frameTest.txt", FrameTestWorld::brokenParseFileText());
    run.fileWorld(FrameTestWorld::kIndex, [world](Zelvane& game) { return world->entries(game); });
    run.enterWorld(1, FrameTestWorld::kIndex);
    run.drawFrom = kShot;
    run.screenshot(kShot, "mission-parse-error",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       const zeltest::FramePixels pixels = pixelsOf(shot);
                       std::ostringstream seen;
                       seen << game.parseOk << " " << game.worldState;
                       // Heights count from the bottom of the window, so this goes down the
                       // screen, and the results land in lines[0] to lines[4] in that order.
                       for (const double y : {0.75, 0.7, 0.66, 0.62, 0.56}) {
                           seen << " " << pixels.brightBetween(0.4, 0.6, y);
                       }
                       run.keep("seen", seen.str());
                   });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    bool parseOk = true;
    int state = 0;
    bool lines[5] = {};
    std::istringstream(run.kept("seen")) >> parseOk >> state >> lines[0] >> lines[1] >> lines[2] >>
        lines[3] >> lines[4];
    EXPECT_FALSE(parseOk);
    // The failed parse does not keep the world from running: the overlay stands over state 2.
    EXPECT_EQ(state, 2);
    // The four centred lines at 0.75, 0.7, 0.66 and 0.62, and nothing below them.
    EXPECT_TRUE(lines[0]);
    EXPECT_TRUE(lines[1]);
    EXPECT_TRUE(lines[2]);
    EXPECT_TRUE(lines[3]);
    EXPECT_FALSE(lines[4]);
    EXPECT_TRUE(saved("mission-parse-error"));
}

} // namespace
