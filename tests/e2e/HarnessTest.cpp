// The harness itself: a run that overruns its frame budget is stopped and says how it ended.
#include "support/ScriptedRun.h"

#include <gtest/gtest.h>

namespace {

TEST(Harness, ARunBeyondItsFrameBudgetIsStoppedAndFailsWithItsLastConsoleLines) {
    zeltest::ScriptedRun run;
    const zeltest::RunOutcome outcome = run.play(30);
    EXPECT_TRUE(outcome.overBudget);
    EXPECT_EQ(outcome.frames, 31); // the close event of frame 30 ends frame 31
    EXPECT_TRUE(outcome.exited);
    const ::testing::AssertionResult ended = outcome.endedWith(0);
    ASSERT_FALSE(ended);
    const std::string message = ended.message();
    EXPECT_NE(message.find("stopped at its frame budget of 30 frames"), std::string::npos)
        << message;
    // The last console lines close the message.
    const std::string tail = outcome.tail();
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
}

TEST(Harness, EndWhenClosesTheWindowAfterTheFrameItHolds) {
    zeltest::ScriptedRun run;
    run.endWhen = [](Zelvane&) { return true; };
    int seen = 0;
    run.everyFrame = [&seen](Zelvane&, int frame) { seen = frame; };
    run.afterRun = [&run, &seen] { run.keep("frames", std::to_string(seen)); };
    const zeltest::RunOutcome outcome = run.play(100);
    EXPECT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(outcome.frames, 2);
    EXPECT_EQ(run.kept("frames"), "2");
}

} // namespace
