// The pilot module across world switches: the recording module's own record of the game's
// calls, and the shipped module through a long run.
#include "e2e/Scenario.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace e2e;

// The record's lines, each cut to its first word, with the initItf lines kept whole up to their
// sensor value (they name the world's names).
std::vector<std::string> calls(const std::string& record) {
    std::vector<std::string> lines;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("initItf", 0) == 0) {
            lines.push_back(line.substr(0, line.find(" sensor255")));
        } else {
            lines.push_back(line.substr(0, line.find(' ')));
        }
    }
    return lines;
}

TEST(ModuleRun, InitAtLoadUpdateOnTrueTicksDestroyAndInitAtEverySwitch) {
    WithTestWorld world;
    zeltest::ScriptedRun& run = world.run;
    run.usePilot(zeltest::PilotChoice::Recording);
    run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    run.enterWorld(kEnter, testworld::kIndex);
    run.tapKey(300, SDLK_q, 'q');
    run.endWhen = [](Zelvane& game) {
        return game.currentWorld == 0 && game.worldLive && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("Pilot module (DYN) loaded!!!!\n"), std::string::npos);

    // The test world's control tick answers true while it runs, not during its fades.
    const testworld::Observed seen = world.observed();
    EXPECT_GT(seen.trueTicks, 10);
    EXPECT_LT(seen.trueTicks, seen.ticks);
    // Init at load in world 0 (whose own ticks may update the module), destroy and init at the
    // switch, an update for each true tick of the test world, destroy and init at the switch
    // back, then world 0's own.
    const std::vector<std::string> got = calls(run.moduleRecord());
    ASSERT_FALSE(got.empty());
    const std::string hubInit = got[0];
    EXPECT_EQ(hubInit.rfind("initItf names=", 0), 0u);
    EXPECT_NE(hubInit.find(" menu"), std::string::npos) << hubInit;
    std::size_t at = 1;
    auto skipUpdates = [&] {
        while (at < got.size() && got[at] == "updateItf") {
            ++at;
        }
    };
    skipUpdates();
    std::vector<std::string> expected = {"destroyItf", "initItf names=2 testWorld TestWorld"};
    expected.insert(expected.end(), static_cast<std::size_t>(seen.trueTicks), "updateItf");
    expected.push_back("destroyItf");
    expected.push_back(hubInit);
    ASSERT_GE(got.size(), at + expected.size()) << run.moduleRecord();
    EXPECT_EQ(
        std::vector<std::string>(got.begin() + static_cast<std::ptrdiff_t>(at),
                                 got.begin() + static_cast<std::ptrdiff_t>(at + expected.size())),
        expected);
    at += expected.size();
    skipUpdates();
    EXPECT_EQ(at, got.size()) << run.moduleRecord();
}

TEST(ModuleRun, TheShippedModuleFliesTwoThousandFramesThroughTwoSwitchesCleanly) {
    WithTestWorld world;
    zeltest::ScriptedRun& run = world.run;
    run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    run.enterWorld(kEnter, testworld::kIndex);
    run.holdKey(200, 100, SDLK_UP);
    run.tapKey(700, SDLK_q, 'q');
    run.enterWorld(1200, testworld::kIndex);
    run.holdKey(1400, 100, SDLK_UP);
    run.closeWindow(1999); // the pump of frame 2000 closes the window
    const zeltest::RunOutcome outcome = run.play(2100);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(outcome.frames, 2000);
    EXPECT_NE(outcome.console.find("Pilot module (CPU) loaded!!!!\n"), std::string::npos);
    EXPECT_EQ(world.observed().entries, 2);
    EXPECT_EQ(outcome.lastWorld, testworld::kIndex);
    EXPECT_EQ(run.persistence(testworld::kWorldFile).value("locNPlay"), "2");
}

} // namespace
