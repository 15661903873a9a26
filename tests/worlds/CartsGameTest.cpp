// The cart world in the game at level 2, the test standing in for the pilot module: a flower that
// lands takes a wheel and the blade, and the last pop of the competition keeps a new personal
// best and writes the pass code with the score as the standard stream writes it.
#include "MissionGame.h"
#include "physics/TinkerToy.h"
#include "support/StreamText.h"
#include "worlds/wCarts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace carts;

class CartsGame : public zeltest::MissionGame {
protected:
    // The competition entered from the hub and running; the module is not asked.
    Zelvane& runLevel2() {
        loadGame();
        Zelvane& game = enterWorld(kWorld);
        game.pilotItf.updateItf = nullptr;
        game.pilotItf.blocks[0].commandInts[kLevelInt] = 2;
        runUntilRunning();
        frame(); // the first flower
        EXPECT_EQ(game.cartMission.level, 2);
        return game;
    }
};

// A flower that reaches the ground takes the wheel on its side of the driver, then the other one,
// and leaves the blade unusable for the rest of the run; with both wheels gone it takes nothing.
TEST_F(CartsGame, ALandedFlowerTakesAWheelAndTheBlade) {
    Zelvane& game = runLevel2();
    CartMission& w = game.cartMission;
    TinkerToy& craft = *game.crafts[0];
    const struct {
        double fromDriver; // the flower's x less the driver's
        bool leftLost, rightLost;
    } rows[] = {{-6.0, true, false}, {-6.0, true, true}, {6.0, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fromDriver);
        ASSERT_TRUE(w.flowerFalling);
        w.flower.x = craft.getMassMotion(0, kDriver).x + row.fromDriver;
        w.flower.y = kGroundY + 0.01;
        frame();
        EXPECT_FALSE(w.blade.usable);
        EXPECT_EQ(w.leftWheelLost, row.leftLost);
        EXPECT_EQ(w.rightWheelLost, row.rightLost);
        EXPECT_EQ(craft.checkMassActive(kLeftWheel), !row.leftLost);
        EXPECT_EQ(craft.checkMassActive(kRightWheel), !row.rightLost);
        EXPECT_TRUE(craft.checkMassActive(kDriver));
        EXPECT_EQ(w.popped, 0);
        EXPECT_GT(w.flower.y, kGroundY); // a new flower is falling
    }
}

// The twentieth pop ends the competition. A score above the best kept at entry (or equal to it)
// is a new personal best; only a higher one replaces the stored best. The pass code and the
// console carry the score as the standard stream writes a real.
TEST_F(CartsGame, TheLastPopKeepsANewPersonalBest) {
    Zelvane& game = runLevel2();
    CartMission& w = game.cartMission;
    const struct {
        double score, best;
        bool newBest;
        double stored;
        const char* bestLine;
    } rows[] = {
        {512.25, 300.0, true, 512.25, "A New Personal Best!!"},
        {512.25, 512.25, true, 512.25, "A New Personal Best!!"},
        {512.25, 600.0, false, 600.0, "Best Performance Score = 600"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.best);
        game.mileStone.setLocDScore(0, row.best);
        w.bestAtEntry = row.best;
        w.showPerformance = true;
        w.complete = false;
        w.popped = w.goal - 1;
        w.score = row.score;
        console.clear();
        {
            zeltest::StdoutCapture out;
            game.wCartsPop();
            console += out.text();
        }
        ASSERT_TRUE(w.complete);
        EXPECT_EQ(w.newBest, row.newBest);
        EXPECT_EQ(game.mileStone.getLocDScore(0), row.stored);
        std::vector<std::string> texts;
        for (const mission::ScreenText& t : completeTexts(w)) {
            texts.push_back(t.text);
        }
        const std::vector<std::string> expected = {
            "Mission Complete.", "Performance Score = " + zeltest::wholeNumber(row.score),
            row.bestLine, "Pass Code File: passZag.txt"};
        EXPECT_EQ(texts, expected);

        const std::string text =
            "Event,Success,Score," + zeltest::streamedReal(row.score) + ",ShowPerf,Yes";
        const std::vector<std::string> code = storedRecord(kPassCodeFile);
        ASSERT_EQ(code.size(), 1u);
        EXPECT_EQ(code[0].substr(code[0].find("Event,")), text);
        EXPECT_NE(console.find("*** " + text), std::string::npos) << console;
    }
}

} // namespace
