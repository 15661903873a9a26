// Sherwood (world 29) in the game: its entry with the level submenu and the milestone record,
// the level chosen and counted, the endings of a run (a reset wins over a quit, a selection-menu
// request over a quit, nothing while the parse flag is clear), the overlay silent under the
// submenu, and the balloon craft of "Path Minder", which floats and follows the mouse.
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/windows/WinEnvironment.h"
#include "physics/TinkerToy.h"
#include "toolkit/Tracer.h"
#include "worlds/MissionGame.h"
#include "worlds/wSherwood.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace sherwood;

class SherwoodGame : public zeltest::MissionGame {
protected:
    // The switch into Sherwood from wherever the game is; the test is the pilot.
    Zelvane& enter(bool withMenu) {
        zeltest::StdoutCapture out;
        game_->selectOnEntry = withMenu;
        game_->nextWorld = kWorld;
        game_->restartWorld = false;
        game_->switchWorld();
        console += out.text();
        EXPECT_EQ(game_->currentWorld, kWorld);
        return *game_;
    }
    // The value after the line that names the key, in a stored record.
    static std::string after(const std::vector<std::string>& lines, const std::string& key) {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == key) {
                return lines[i + 1];
            }
        }
        return "(no " + key + ")";
    }
    // The pointer at screen fractions (y from the bottom), the left button as given.
    void pointer(double fx, double fy, bool down) {
        Tarn::Mouse& mouse = *game_->mouse;
        mouse.position.x = static_cast<float>(fx * game_->screenWidthF);
        mouse.position.y = static_cast<float>((1.0 - fy) * game_->screenHeightF);
        mouse.leftButtonDown = down;
    }
    TinkerToy& craft() { return *game_->crafts[0]; }
    // A stored level, entered again without the submenu.
    Zelvane& enterAtLevel(int level) {
        enter(true);
        game_->mileStone.setLocIScore(0, level);
        game_->mileStone.writeLocData();
        return enter(false);
    }
};

TEST_F(SherwoodGame, TheSubmenuChoosesThe2DLevelWhichIsCountedOnRunning) {
    Zelvane& game = loadGame();
    enter(true);
    EXPECT_EQ(zeltest::countOf(console, "Loading Sherwood resources\n"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "enterIntoSubmenu .?.?.?.?.?.?.?.?.?.?\n"), 1);
    ASSERT_TRUE(state().menuActive());
    EXPECT_EQ(game.crafts, nullptr);
    EXPECT_TRUE(game.parseOk);
    EXPECT_FALSE(game.selectOnEntry);
    EXPECT_EQ(game.pilotItf.names.names[0], "Sherwood");
    EXPECT_EQ(game.pilotItf.names.names[1], "sherwood");
    const Submenu& menu = state().menu->menu;
    EXPECT_DOUBLE_EQ(menu.categoryX[0], 0.22);
    EXPECT_EQ(menu.cursorImage, kCursorSlot);
    ASSERT_EQ(menu.categories[0].elements.size(), 3u);
    EXPECT_EQ(menu.categories[0].elements[1].text, "Sherwood Practice 2D");
    EXPECT_FALSE(menu.categories[0].elements[2].enabled);

    const std::vector<std::string> record = storedRecord("persistence/sherwood.zvp");
    EXPECT_EQ(after(record, game.userProfile.userName), "locNPlay:1");
    EXPECT_EQ(after(record, "locLastSurvey:0"), "nLocMS:27");
    const auto named = [&](const std::string& line) {
        return std::find(record.begin(), record.end(), line) != record.end();
    };
    EXPECT_TRUE(named("locDescr:12:SuccessLvl9"));
    EXPECT_TRUE(named("locDescr:26:SuccessLvl23"));
    EXPECT_TRUE(named("nLocDScore:26"));
    EXPECT_TRUE(named("nLocIScore:27"));

    // Nothing of the overlay shows under the submenu, not even a veil.
    video.device().forget();
    game.wSherwoodDrawOverlay(*Tarn::winEnv().getGraphics());
    EXPECT_TRUE(video.device().draws.empty());

    // A selection-menu request is not looked at while the submenu shows, and does not linger.
    game.pilotItf.names.selectRequest = 1;
    frame(5);
    EXPECT_TRUE(state().menuActive());
    EXPECT_EQ(game.worldState, 2);
    EXPECT_EQ(game.pilotItf.names.selectRequest, 0);

    // Down twice stays on the 2D practice: "Path Minder" cannot be chosen.
    pressKey(Tarn::Keyboard::kDown);
    pressKey(Tarn::Keyboard::kDown);
    EXPECT_EQ(state().menu->menu.getSelectedIdx(0), kPractice2D);
    pressKey(Tarn::Keyboard::kEnter);
    EXPECT_EQ(zeltest::countOf(console, "Selected event level = 1\n"), 1) << console;
    ASSERT_NE(game.crafts, nullptr);
    EXPECT_FALSE(state().menuActive());
    EXPECT_EQ(state().level, kPractice2D);
    EXPECT_EQ(game.mileStone.getLocIScore(0), kPractice2D);
    EXPECT_DOUBLE_EQ(craft().masses[0].x, 40.0);
    EXPECT_DOUBLE_EQ(craft().masses[0].y, 15.0);

    runUntilRunning();
    const std::vector<std::string> counted = storedRecord("persistence/sherwood.zvp");
    EXPECT_EQ(after(counted, "locDescr:3:SuccessLvl00"), "locNAchieved:1");
    EXPECT_EQ(after(counted, "locDescr:2:SuccessLvl0"), "locNAchieved:0");
}

TEST_F(SherwoodGame, EndingsOfARun) {
    Zelvane& game = loadGame();
    enterAtLevel(kPractice2D);
    ASSERT_FALSE(state().menuActive());
    runUntilRunning();

    // A hover inside the disk takes the body's position for the grey world arrow, and pushes
    // nothing.
    pointer(0.55, 0.25, false);
    frame();
    EXPECT_EQ(state().input.state, kHovering);
    EXPECT_DOUBLE_EQ(state().hoverX, craft().masses[0].x);
    EXPECT_DOUBLE_EQ(state().hoverY, craft().masses[0].y);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[0], 0.0);

    // While the parse flag is clear nothing is looked at, and the craft stands still in time.
    game.parseOk = false;
    game.pilotItf.names.quitRequest = 1;
    frame(10);
    EXPECT_EQ(game.worldState, 2);
    game.parseOk = true;

    // Z held with a quit in the same step is a reset: the same level, no submenu.
    game.keyState.bytes[KeyState::Z] = 1;
    frame();
    EXPECT_EQ(game.worldState, 3);
    EXPECT_TRUE(game.restartWorld);
    EXPECT_FALSE(game.selectOnEntry);
    const int plays = game.mileStone.getLocNPlay();
    runUntil([&] { return game.worldState == 2 && game.currentWorld == kWorld; });
    EXPECT_EQ(game.mileStone.getLocNPlay(), plays + 1);
    EXPECT_FALSE(state().menuActive());
    EXPECT_EQ(state().level, kPractice2D);

    // A selection-menu request with a quit brings the submenu back.
    game.pilotItf.names.quitRequest = 1;
    game.pilotItf.names.selectRequest = 1;
    frame();
    EXPECT_EQ(game.worldState, 3);
    EXPECT_TRUE(game.restartWorld);
    EXPECT_TRUE(game.selectOnEntry);
    runUntil([&] { return state().menuActive(); });
    EXPECT_EQ(state().menu->menu.getSelectedIdx(0), kPractice2D);
}

TEST_F(SherwoodGame, PathMinderFloatsAndFollowsThePush) {
    Zelvane& game = loadGame();
    enterAtLevel(kPathMinder);
    EXPECT_EQ(zeltest::countOf(console, "TinkerToy::associateMassWithGyro: index out of bounds.\n"),
              2)
        << console;
    ASSERT_EQ(craft().nMasses, 5);
    EXPECT_DOUBLE_EQ(craft().masses[1].x, 40.0);
    EXPECT_DOUBLE_EQ(craft().masses[1].y, 17.0);
    EXPECT_DOUBLE_EQ(craft().masses[0].x, 37.0);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[kBuoyancyChannel], 1.0);

    // 34 N of buoyancy hold the 17 kg under gravity 2: without a push the craft stays where it
    // is (falling freely it would drop 4 m in 2 s).
    pointer(0.5, 0.5, false);
    runUntilRunning();
    frame(400);
    EXPECT_NEAR(craft().masses[1].y, 17.0, 0.05);
    EXPECT_NEAR(craft().masses[1].x, 40.0, 0.05);

    // A push to the right in the disk at (0.15, 0.21) fires the left mass's thruster.
    pointer(0.15 + 0.1, 0.21, true);
    frame(200);
    EXPECT_EQ(state().input.state, kPushing);
    EXPECT_LT(game.pilotItf.blocks[0].commands[0], 0.0);
    EXPECT_GT(game.pilotItf.blocks[0].commands[2], 0.0);
    EXPECT_GT(craft().masses[0].vx, 0.5);
    EXPECT_GT(craft().masses[1].x, 40.5);
    // The tracer is the 2D practice's and the 1D's, not this level's.
    EXPECT_FALSE(state().tracerRule.started);
}

} // namespace
