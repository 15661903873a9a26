#pragma once

#include "e2e/TestWorld.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"

#include <memory>

namespace e2e {

// Frames of the road, counted from load complete (5 ms each). The test world fades in over
// 0.5 s (100 frames) after its entry at frame 1.
constexpr int kEnter = 1;
constexpr int kPressT = 130;
constexpr int kRiseFrom = 160;
constexpr int kRiseFrames = 300;
constexpr int kPressQ = kRiseFrom + kRiseFrames + 40;
constexpr int kBudget = 1500;

// A run with the test world filed under its index; what the world saw in the child is kept for
// the test.
struct WithTestWorld {
    WithTestWorld() {
        run.fileWorld(testworld::kIndex,
                      [seen = seen](Zelvane& game) { return testworld::make(game, seen); });
        run.afterRun = [this] { run.keep("observed", seen->text()); };
    }
    // What the world saw in the run, after it.
    testworld::Observed observed() const {
        return testworld::Observed::fromText(run.kept("observed"));
    }
    zeltest::ScriptedRun run;
    std::shared_ptr<testworld::Observed> seen = std::make_shared<testworld::Observed>();
};

// The road of one event: enter the test world, press T, hold the up arrow until the craft has
// risen through the goal height, press Q; the run ends once world 0 is live again.
struct Road : WithTestWorld {
    Road() {
        run.enterWorld(kEnter, testworld::kIndex);
        run.tapKey(kPressT, SDLK_t, 't');
        run.holdKey(kRiseFrom, kRiseFrames, SDLK_UP);
        run.tapKey(kPressQ, SDLK_q, 'q');
        run.endWhen = [](Zelvane& game) {
            return game.currentWorld == 0 && game.worldLive && game.worldState == 2;
        };
    }
    zeltest::RunOutcome play() { return run.play(kBudget); }
};

} // namespace e2e
