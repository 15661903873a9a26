// The frame test world in the whole game: entered through the registry, left for the hub with Q
// once it runs, entered again and crashed, which fades it out and enters it again without
// loading its group a second time.
#include "game/Zelvane.h"
#include "support/FrameTestWorld.h"
#include "support/ScriptedRun.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using zeltest::FrameTestWorld;

int countOf(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos;
         at = text.find(line, at + line.size())) {
        ++n;
    }
    return n;
}

TEST(MissionFrameRun, QuitLeavesForTheHubAndACrashEntersAgainWithoutReloading) {
    zeltest::ScriptedRun run;
    auto world = std::make_shared<FrameTestWorld>();
    run.fileWorld(FrameTestWorld::kIndex, [world](Zelvane& game) { return world->entries(game); });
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
    EXPECT_EQ(countOf(console, "Loading FrameTest resources\n"), 2) << outcome.tail(40);
    EXPECT_EQ(countOf(console, "Unloading FrameTest resources\n"), 1) << outcome.tail(40);
    EXPECT_LT(console.find("Unloading FrameTest resources"),
              console.rfind("Loading FrameTest resources"));
}

} // namespace
