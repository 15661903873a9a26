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
// The survey starts at the goal (near frame 380); its five pages are answered from here, a click
// every 10 frames.
constexpr int kSurveyFrom = kRiseFrom + kRiseFrames + 20;
constexpr int kPressQ = kSurveyFrom + 80;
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

// The survey's answers: question 6 "Very much" (4), question 7 (1), PLAY (1), the user, consent.
// Clicks at the middle of each choice's box (screen fractions, y from the bottom).
struct SurveyClick {
    double x;
    double y;
};
inline const SurveyClick kSurveyClicks[] = {
    {0.80, 0.55}, {0.35, 0.45}, {0.50, 0.55}, {0.50, 0.70}, {0.745, 0.55}};

// The road of one event: enter the test world, press T, hold the up arrow until the craft has
// risen through the goal height, answer the survey, press Q; the run ends once world 0 is live
// again.
struct Road : WithTestWorld {
    Road() {
        run.enterWorld(kEnter, testworld::kIndex);
        run.tapKey(kPressT, SDLK_t, 't');
        run.holdKey(kRiseFrom, kRiseFrames, SDLK_UP);
        int frame = kSurveyFrom;
        for (const SurveyClick& click : kSurveyClicks) {
            run.clickAt(frame, click.x, click.y);
            frame += 10;
        }
        run.tapKey(kPressQ, SDLK_q, 'q');
        run.endWhen = [](Zelvane& game) {
            return game.currentWorld == 0 && game.worldLive && game.worldState == 2;
        };
    }
    zeltest::RunOutcome play() { return run.play(kBudget); }
};

} // namespace e2e
