// Runs that look at the game as a player watching the screen does, and runs that start from
// files and a profile of the test's own.
#include "e2e/Scenario.h"
#include "physics/TinkerToy.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace e2e;

// The hull's height and vertical speed; 0 without a craft.
void hull(Zelvane& game, double& y, double& vy) {
    y = 0.0;
    vy = 0.0;
    if (game.currentWorld != testworld::kIndex || game.crafts == nullptr) {
        return;
    }
    const MassMotion hullMotion = game.crafts[0]->getMassMotion(0, 0);
    y = hullMotion.y;
    vy = hullMotion.vy;
}

TEST(ClosedLoop, APlayerWatchingTheHeightHoldsTheCraftNearIt) {
    constexpr double kTarget = 5.0;
    WithTestWorld world;
    zeltest::ScriptedRun& run = world.run;
    run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    run.enterWorld(kEnter, testworld::kIndex);
    bool thrusting = false;
    double lowest = 1e9;
    double highest = -1e9;
    // Thrust while the height, a quarter second ahead, is below the target: the key goes down
    // and up as the player sees the craft.
    run.everyFrame = [&](Zelvane& game, int frame) {
        double y = 0.0;
        double vy = 0.0;
        hull(game, y, vy);
        const bool want = frame > 120 && y + 0.25 * vy < kTarget;
        if (want != thrusting) {
            run.sendKey(want, SDLK_UP);
            thrusting = want;
        }
        if (frame > 600) {
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    };
    run.closeWindow(1000);
    run.afterRun = [&] {
        run.keep("band", std::to_string(lowest) + " " + std::to_string(highest));
    };
    ASSERT_TRUE(run.play(1100).endedWith(0));
    double low = 0.0;
    double high = 0.0;
    std::istringstream(run.kept("band")) >> low >> high;
    EXPECT_GT(low, kTarget - 1.0);
    EXPECT_LT(high, kTarget + 1.0);
    // It never rose through the goal.
    EXPECT_EQ(run.persistence("main.zvp").value("nComplete"), "0");
}

TEST(SeededRun, StartsFromTheTestsMainFileAndProfile) {
    zeltest::ScriptedRun run;
    run.profile.feedbackCode = 6;
    run.writeCodedData("persistence/main.zvp",
                       {run.profile.userName, "LastSurvey:12345", "nComplete:2", "evComplete:16:2",
                        "evComplete:20:1"});
    run.at(1, [&run](Zelvane& game) {
        std::string seen = std::to_string(game.keyManager.getFeedbackCode());
        for (int i = 0; i < game.mileStone.getCompletionCount(); ++i) {
            seen += " " + std::to_string(game.mileStone.getCompletionIdx(i)) + ":" +
                    std::to_string(game.mileStone.getCompletionLevel(i));
        }
        seen += " " + std::to_string(game.mileStone.getLastSurvey());
        run.keep("seen", seen);
    });
    run.closeWindow(1);
    ASSERT_TRUE(run.play(10).endedWith(0));
    EXPECT_EQ(run.kept("seen"), "6 16:2 20:1 12345");
}

} // namespace
