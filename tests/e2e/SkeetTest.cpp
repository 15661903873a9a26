// The Skeet range (world 2) end to end, entered through the registry: the tests' autopilot in the
// aiming mode hits all four targets, "Winner!" and the pass code, and Q takes it back to the hub
// with the research log and the milestone files as they were; the shipped module in the clean
// tracking mode captures the target while Up is held.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "worlds/wSkeet.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zeltest::PilotChoice;

// Every file of the data folder but the pass codes, with its content.
std::string dataFolderState(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (!entry.is_regular_file() || relative.rfind("passcodes/", 0) == 0) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[relative] = content.str();
    }
    std::ostringstream out;
    for (const auto& [name, content] : files) {
        out << name << ":" << content.size() << ":" << std::hash<std::string>{}(content) << "\n";
    }
    return out.str();
}

TEST(SkeetE2E, Skeet_AutopilotHitsAllFourTargetsWinsAndQuitsToTheHub) {
    zeltest::ScriptedRun run;
    run.usePilot(PilotChoice::Autopilot);
    run.writePilotLevels("Skeet:0\n");
    run.enterWorld(1, skeet::kWorld);
    int stage = 0;
    int mark = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (frame == 1) {
            run.keep("before", dataFolderState(game.dataFolder));
        }
        if (stage == 0 && game.currentWorld == skeet::kWorld &&
            skeet::state().launchState == skeet::kWon) {
            stage = 1;
            mark = frame;
        } else if (stage == 1 && frame == mark + 200) {
            // The range waits for the pilot; the score line is full.
            run.keep("score", game.hudLines[0]);
            run.keep("state", std::to_string(game.worldState) + " " +
                                  std::to_string(skeet::state().launchState));
            run.keep("won", dataFolderState(game.dataFolder));
            run.sendKey(true, SDLK_q, 'q');
            stage = 2;
        } else if (stage == 2) {
            run.sendKey(false, SDLK_q, 'q');
            stage = 3;
        }
    };
    run.endWhen = [&](Zelvane& game) {
        return stage == 3 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(8000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("Loading Skeet resources"), std::string::npos);
    EXPECT_NE(outcome.console.find("mode: 0\n"), std::string::npos) << outcome.tail(40);
    EXPECT_EQ(run.kept("score"), "Score: 4/4");
    EXPECT_EQ(run.kept("state"), "2 5");
    const zeltest::PassCode pass = run.passCode(skeet::kPassCodeFile);
    ASSERT_TRUE(pass.read);
    EXPECT_EQ(pass.text(), "Skeet Success");
    EXPECT_NE(outcome.console.find("Unloading Skeet resources"), std::string::npos);
    EXPECT_EQ(run.kept("before"), run.kept("won"));
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), skeet::kWorld) << entry.text;
    }
}

TEST(SkeetE2E, Skeet_ShippedModuleCapturesWhileUpIsHeldInCleanTracking) {
    zeltest::ScriptedRun run;
    run.usePilot(PilotChoice::Shipped);
    run.writePilotLevels("Skeet:1\n");
    run.enterWorld(1, skeet::kWorld);
    // The first target is launched about 3 s after the entry (1 s of fade-in, 2 s of wait).
    run.holdKey(300, 1200, SDLK_UP);
    run.endWhen = [&](Zelvane& game) {
        if (game.currentWorld != skeet::kWorld || skeet::state().captures < 3) {
            return false;
        }
        const skeet::State& w = skeet::state();
        const PilotItfBlock& block = game.pilotItf.blocks[0];
        std::ostringstream seen;
        seen << game.hudLines[11] << "|" << block.sensorInts[45] << "|"
             << (block.sensors[64] != 0.0) << "|" << w.mode;
        run.keep("seen", seen.str());
        return true;
    };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("mode: 1\n"), std::string::npos) << outcome.tail(40);
    // The heads-up line lags the capture by at most one tick.
    const std::string seen = run.kept("seen");
    EXPECT_TRUE(seen == "Data Captures: 2|3|1|1" || seen == "Data Captures: 3|3|1|1") << seen;
}

} // namespace
