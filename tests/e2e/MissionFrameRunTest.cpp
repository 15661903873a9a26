// The frame test world in the whole game: entered through the registry, left for the hub with Q
// once it runs, entered again and crashed, which fades it out and enters it again without
// loading its group a second time; the research log and the milestone files the hub keeps are
// the same after each of its visits as before it.
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/FrameTestWorld.h"
#include "support/ScriptedRun.h"
#include "support/Settled.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zeltest::FrameTestWorld;

// The research log and every milestone file of the data folder but the test world's own, each
// file's name and bytes.
std::string storedRecords(Zelvane& game) {
    namespace fs = std::filesystem;
    zeltest::settled(game.keyManager.records());
    std::vector<fs::path> files = {fs::path(game.dataFolder) / "log.txt"};
    const fs::path persistence = fs::path(game.dataFolder) / "persistence";
    if (fs::is_directory(persistence)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(persistence)) {
            if (entry.path().extension() == ".zvp" &&
                entry.path().filename() != FrameTestWorld::kMilestoneFile) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin() + 1, files.end());
    std::string text;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text += "== " + file.filename().string() + " " + std::to_string(bytes.str().size()) + "\n" +
                bytes.str() + "\n";
    }
    return text;
}

TEST(MissionFrameRun, QuitLeavesForTheHubAndACrashEntersAgainWithoutReloading) {
    zeltest::ScriptedRun run;
    auto world = std::make_shared<FrameTestWorld>();
    // The records as each entry of the test world finds them and as each of its Destroys leaves
    // them.
    auto visits = std::make_shared<int>(0);
    run.fileWorld(FrameTestWorld::kIndex, [world, visits, &run](Zelvane& game) {
        WorldRegistry::World entries = world->entries(game);
        const WorldRegistry::InitEntry init = entries.init;
        const WorldRegistry::InitEntry destroy = entries.destroy;
        Zelvane* g = &game;
        entries.init = std::function<void()>([init, g, visits, &run] {
            run.keep("records-in-" + std::to_string(++*visits), storedRecords(*g));
            init(*g);
        });
        entries.destroy = std::function<void()>([destroy, g, visits, &run] {
            destroy(*g);
            run.keep("records-out-" + std::to_string(*visits), storedRecords(*g));
        });
        return entries;
    });
    run.enterWorld(1, FrameTestWorld::kIndex);
    // Closed loop: Q once the world runs; back in the hub, the world again; running again, a
    // crash; the run ends once the world has been entered a third time and runs.
    auto quitSent = std::make_shared<bool>(false);
    auto released = std::make_shared<bool>(false);
    auto reentered = std::make_shared<bool>(false);
    auto crashed = std::make_shared<bool>(false);
    run.everyFrame = [&run, world, quitSent, released, reentered, crashed](Zelvane& game, int) {
        if (!*quitSent && game.currentWorld == FrameTestWorld::kIndex && game.worldState == 2) {
            run.sendKey(true, SDLK_q, 'q');
            *quitSent = true;
        } else if (*quitSent && !*released) {
            run.sendKey(false, SDLK_q);
            *released = true;
        } else if (*released && !*reentered && game.currentWorld == 0 && game.worldLive) {
            game.restartWorld = false;
            game.nextWorld = FrameTestWorld::kIndex;
            game.worldState = 4;
            *reentered = true;
        } else if (*reentered && !*crashed && game.currentWorld == FrameTestWorld::kIndex &&
                   game.worldState == 2) {
            world->crashNextStep = true;
            *crashed = true;
        }
    };
    run.endWhen = [world, crashed](Zelvane& game) {
        return *crashed && world->inits == 3 && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(4000);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& console = outcome.console;
    EXPECT_EQ(zeltest::countOf(console, "Loading FrameTest resources\n"), 2) << outcome.tail(40);
    EXPECT_EQ(zeltest::countOf(console, "Unloading FrameTest resources\n"), 1) << outcome.tail(40);
    EXPECT_LT(console.find("Unloading FrameTest resources"),
              console.rfind("Loading FrameTest resources"));

    // The hub's records (its start entries, main.zvp, its own milestone file) are there before
    // the first entry, and each visit of the test world (the quit, the crash and the entry
    // after it) leaves them as it found them.
    const std::string first = run.kept("records-in-1");
    EXPECT_NE(first.find("== log.txt "), std::string::npos) << first;
    EXPECT_EQ(first.find("== log.txt 0\n"), std::string::npos) << first;
    EXPECT_NE(first.find("== main.zvp "), std::string::npos) << first;
    EXPECT_NE(first.find("== menu.zvp "), std::string::npos) << first;
    EXPECT_EQ(run.kept("records-out-1"), first);
    EXPECT_EQ(run.kept("records-out-2"), run.kept("records-in-2"));
    EXPECT_EQ(run.kept("records-in-3"), run.kept("records-in-2"));
}

} // namespace
