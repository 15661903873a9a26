// The pilot modules' level file in the whole game: the tests' autopilot installed as
// "lib/dynPilot.so" hands the frame test world the level the run's "lib/pilotLevels.txt" names,
// before the world's first Update reads it, and flies the world from its sensor half.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/FrameTestWorld.h"
#include "support/ScriptedRun.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zeltest::FrameTestWorld;
using zeltest::PilotChoice;

const fs::path kBuildLevelFile = fs::path(ZEL_PROGRAM_DIR) / "lib" / "pilotLevels.txt";

// The frame test world, flown by the module, entered from the hub: the run ends after 8 s of
// flight, keeping the hull's height and climb ("hull") and what `more` keeps of the world.
std::shared_ptr<FrameTestWorld>
flyTheFrameTestHull(zeltest::ScriptedRun& run,
                    std::function<void(const FrameTestWorld&)> more = nullptr) {
    auto world = std::make_shared<FrameTestWorld>();
    world->moduleFlown = true;
    world->passHeight = 15.0;
    run.fileWorld(FrameTestWorld::kIndex, [world](Zelvane& game) { return world->entries(game); });
    run.enterWorld(1, FrameTestWorld::kIndex);
    // 8 s of flight: the law settles critically damped at 2 rad/s (after a climb at full
    // throttle) within about 5 s.
    run.endWhen = [&run, world, more](Zelvane& game) {
        if (world->craftSteps < 1600) {
            return false;
        }
        std::ostringstream hull;
        hull << game.crafts[0]->masses[0].y << " " << game.crafts[0]->masses[0].vy;
        run.keep("hull", hull.str());
        if (more) {
            more(*world);
        }
        return true;
    };
    return world;
}

// The hull kept by flyTheFrameTestHull holds at the autopilot's hover height. The hover throttle
// is that of the nominal 3 kg; the drawn masses (2.7 to 3.3 kg) leave a steady offset of at most
// 0.0375 / 0.2 m.
void expectTheHullHovers(const zeltest::ScriptedRun& run) {
    std::istringstream hull(run.kept("hull"));
    double y = 0.0;
    double vy = 1e9;
    hull >> y >> vy;
    EXPECT_NEAR(y, 20.0, 0.3);
    EXPECT_NEAR(vy, 0.0, 0.05);
}

TEST(PilotLevelRun, OnlyAModuleWithARowForTheWorldHandsItTheLevelFilesValue) {
    const struct {
        const char* name;
        PilotChoice pilot;
        const char* levels; // null: no level file
        const char* loaded;
        int level;
    } cases[] = {
        {"autopilot, level file", PilotChoice::Autopilot,
         "# A course's levels\nZag:1\nFrameTest:2\n", "Pilot module (DYN) loaded!!!!\n", 2},
        {"autopilot, no level file", PilotChoice::Autopilot, nullptr,
         "Pilot module (DYN) loaded!!!!\n", 0},
        {"shipped module, level file", PilotChoice::Shipped, "FrameTest:2\n",
         "Pilot module (CPU) loaded!!!!\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        run.usePilot(c.pilot);
        if (c.levels != nullptr) {
            run.writePilotLevels(c.levels);
        }
        auto world = std::make_shared<FrameTestWorld>();
        run.fileWorld(FrameTestWorld::kIndex,
                      [world](Zelvane& game) { return world->entries(game); });
        run.enterWorld(1, FrameTestWorld::kIndex);
        run.endWhen = [world](Zelvane&) { return world->firstUpdates > 0; };
        run.afterRun = [&run, world] { run.keep("level", std::to_string(world->moduleLevel)); };
        const zeltest::RunOutcome outcome = run.play(2000);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_NE(outcome.console.find(c.loaded), std::string::npos) << outcome.tail(40);
        EXPECT_EQ(run.kept("level"), std::to_string(c.level));
        EXPECT_EQ(fs::exists(run.programFolder() / "lib" / "pilotLevels.txt"), c.levels != nullptr);
        EXPECT_FALSE(fs::exists(kBuildLevelFile));
    }
}

TEST(PilotLevelRun, TheAutopilotHoldsTheFrameTestHullAtItsHoverHeight) {
    zeltest::ScriptedRun run;
    run.usePilot(PilotChoice::Autopilot);
    flyTheFrameTestHull(run,
                        [&run](const FrameTestWorld& world) { run.keep("pass", world.passLine); });
    ASSERT_TRUE(run.play(4000).endedWith(0));
    expectTheHullHovers(run);
    EXPECT_EQ(run.kept("pass"), "Pass Code File: passFrameTest.txt");
    EXPECT_EQ(run.passCode(FrameTestWorld::kPassCodeFile).text(), "FrameTest,0");
}

// A student's C++ module without extern "C", which the system's loader never unloads, lies in
// "lib/dynPilot.so" before the course's module: the game refuses it for lacking initItf, and the
// course's module then loads whole (the loader once answered its name with the refused library,
// and the game did not start). It reads the level file beside it and flies the hull to its hover
// height.
TEST(PilotLevelRun, AfterAModuleTheLoaderKeepsAndThatLacksItsEntryPointsTheCoursesModuleFlies) {
    zeltest::ScriptedRun run;
    run.usePilot(PilotChoice::None);
    const fs::path lib = run.programFolder() / "lib";
    fs::copy_file(fs::path(ZEL_TEST_MODULE_DIR) / "unloadablePilot.so", lib / "dynPilot.so");
    fs::copy_file(fs::path(ZEL_TEST_MODULE_DIR) / "autopilot.so", lib / "cpuPilotF17.so");
    run.writePilotLevels("FrameTest:2\n");
    flyTheFrameTestHull(run, [&run](const FrameTestWorld& world) {
        run.keep("level", std::to_string(world.moduleLevel));
    });
    const zeltest::RunOutcome outcome = run.play(4000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_NE(outcome.console.find("/lib/dynPilot.so does not export \"initItf\"; it is not "
                                   "used.\nPilot module (CPU) loaded!!!!\n"),
              std::string::npos)
        << outcome.tail(40);
    EXPECT_EQ(run.kept("level"), "2");
    // As the autopilot flies it from "lib/dynPilot.so" (the test above).
    expectTheHullHovers(run);
}

} // namespace
