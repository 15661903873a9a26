// Pump (world 17) driven a frame at a time in the game: after a catch the release input goes
// back to the file's category of value 0 wherever the file lists it, and a file without one is
// named as it loads.
#include "physics/TinkerToy.h"
#include "support/FakePadCallbacks.h"
#include "support/TempDir.h"
#include "worlds/MissionGame.h"
#include "worlds/wPump.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kPump = 17;
constexpr double kCatcherX = 20.0;
constexpr double kCatcherY = 12.0;

// The shipped "pump.txt" with its release's categories in place of the shipped ones.
std::string withReleaseCategories(const std::string& categories, const std::string& letGoIndex) {
    std::string text = zeltest::readFile(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/pump.txt");
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
    };
    replace("NewCatInput1:Release\nnCats:2\ncat0:0:Hold\ncat1:1:Let go\ndefault:0\n",
            "NewCatInput1:Release\n" + categories);
    // Button 1's switch names "Let go" by its index.
    replace("NewSwitch0:1\nnActionsByType:0:1\ncatAction0:1:1\n",
            "NewSwitch0:1\nnActionsByType:0:1\ncatAction0:1:" + letGoIndex + "\n");
    return text;
}

class PumpGame : public zeltest::MissionGame {
protected:
    void pressButton(zeltest::FakePadCallbacks& pad, int button) {
        pad.buttons[button] = true;
        frame();
        pad.buttons[button] = false;
        frame();
    }
};

// With "Let go" listed first, button 1 lets the first bob go; carried into the catcher's reach it
// is caught, and the next bob hangs on the arm a second later and stays there until button 1 lets
// it go.
TEST_F(PumpGame, AfterACatchTheNextBobStaysHeldWhicheverOrderTheFileListsTheRelease) {
    Zelvane& game = enterWithParseFiles(
        kPump, "pump.txt",
        withReleaseCategories("nCats:2\ncat0:1:Let go\ncat1:0:Hold\ndefault:1\n", "0"));
    ASSERT_TRUE(game.parseOk) << console;
    zeltest::FakePadCallbacks pad(game.pilotItf.callbacks);
    const pump::BobCycle& cycle = game.pumpWorld.cycle;
    runUntilRunning();
    frame(20);
    ASSERT_TRUE(cycle.bobOnArm);
    pressButton(pad, 1);
    ASSERT_FALSE(cycle.bobOnArm);
    const int first = cycle.currentBob;
    game.crafts[0]->shiftMassTo(first, kCatcherX + 1.0, kCatcherY);
    frame();
    ASSERT_TRUE(cycle.caught);

    runUntil([&] { return cycle.bobOnArm; }, 400);
    EXPECT_EQ(cycle.currentBob, first + 1);
    frame(200);
    EXPECT_TRUE(cycle.bobOnArm) << "the next bob went without a press";
    pressButton(pad, 1);
    EXPECT_FALSE(cycle.bobOnArm);
    EXPECT_EQ(console.find("NOTICE"), std::string::npos) << console;
}

TEST_F(PumpGame, AReleaseWithoutACategoryOfValueZeroIsNamedWhenTheFileLoads) {
    Zelvane& game = enterWithParseFiles(
        kPump, "pump.txt", withReleaseCategories("nCats:1\ncat0:1:Let go\ndefault:0\n", "0"));
    ASSERT_TRUE(game.parseOk) << console;
    const std::string missing = "line 18: category input 1 (\"Release\") has no category of value "
                                "0; the world cannot set it to 0 to hold the next bob.";
    const std::string log = zeltest::readFile(game.programFolder + "parseLog.txt");
    EXPECT_NE(log.find("NOTICE: " + missing + "\n"), std::string::npos) << log;
    EXPECT_NE(console.find("pump.txt, " + missing), std::string::npos) << console;
}

} // namespace
