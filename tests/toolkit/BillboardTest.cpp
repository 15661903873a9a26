#include "toolkit/Billboard.h"

#include "support/Capture.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the board shows at time t: the zero-based range, or (-1, -1) for nothing.
std::pair<int, int> shown(Billboard& board, double t) {
    int first = -1;
    int last = -1;
    if (!board.visibleStrings(t, first, last)) {
        return {-1, -1};
    }
    return {first, last};
}

constexpr std::pair<int, int> kBlank{-1, -1};

TEST(Billboard, HoldsEightStringsAndRefusesANinth) {
    Billboard board;
    EXPECT_EQ(shown(board, 0.0), kBlank);
    for (int i = 0; i < 8; ++i) {
        board.addToMessage("line " + std::to_string(i), i % 2, 1, 1.25 * i, -2.5, 0.9);
    }
    zeltest::StdoutCapture capture;
    board.addToMessage("ninth", 0, 0, 0.0, 0.0, 1.0);
    EXPECT_EQ(capture.text(), "Billbooard::addToMessage: cannot add more strings\n");
    EXPECT_EQ(board.stringCount, 8);
    EXPECT_EQ(board.strings[7].text, "line 7");
    EXPECT_EQ(board.strings[7].font, 1);
    EXPECT_FLOAT_EQ(board.strings[7].x, 8.75f);
    EXPECT_FLOAT_EQ(board.strings[7].size, 0.9f);
    // Without stages every string shows all the time.
    EXPECT_EQ(shown(board, 0.0), std::make_pair(0, 7));
    EXPECT_EQ(shown(board, 100.0), std::make_pair(0, 7));

    board.reset();
    EXPECT_FALSE(board.hasStrings);
    EXPECT_EQ(shown(board, 0.0), kBlank);
    board.addToMessage("again", 0, 0, 0.0, 0.0, 1.0);
    EXPECT_EQ(board.strings[0].text, "again");
    EXPECT_EQ(shown(board, 0.0), std::make_pair(0, 0));
}

TEST(Billboard, StagesNeedStringsInOrderAndAtMostEight) {
    Billboard board;
    board.addToMessage("a", 0, 0, 0, 0, 1);
    board.addToMessage("b", 0, 0, 0, 0, 1);
    struct Case {
        int first, last;
        const char* message;
    };
    for (const Case& c : {Case{2, 1, "2, 1"}, Case{1, 3, "1, 3"}, Case{0, 1, "0, 1"}}) {
        zeltest::StdoutCapture capture;
        board.addToCycle(c.first, c.last, 1.0);
        EXPECT_EQ(capture.text(),
                  std::string("Billboard::addToCycle: problem with indices: ") + c.message + "\n");
        EXPECT_EQ(board.stageCount, 0);
        EXPECT_FALSE(board.hasStages);
    }
    for (int i = 0; i < 8; ++i) {
        board.addToCycle(1, 2, 1.0);
    }
    zeltest::StdoutCapture capture;
    board.addToCycle(1, 1, 1.0);
    EXPECT_EQ(capture.text(), "Billboard::addToCycle: cannot add more stages\n");
    EXPECT_EQ(board.stageCount, 8);
}

TEST(Billboard, CyclesThroughItsStagesWithABlankGapAtTheEnd) {
    // Strings 1 and 2 for 4 s, string 3 for 2 s, nothing for 0.5 s, and again.
    Billboard board;
    for (const char* text : {"one", "two", "three"}) {
        board.addToMessage(text, 0, 0, 0, 0, 1);
    }
    board.addToCycle(1, 2, 4.0);
    board.addToCycle(3, 3, 2.0);
    struct Step {
        double t;
        std::pair<int, int> expected;
    };
    const Step steps[] = {{10.0, {0, 1}}, {13.9, {0, 1}}, {14.0, {2, 2}}, {15.9, {2, 2}},
                          {16.0, kBlank}, {16.4, kBlank}, {16.5, {0, 1}}, {20.4, {0, 1}},
                          {20.5, {2, 2}}, {22.6, kBlank}, {23.1, {0, 1}}};
    for (const Step& step : steps) {
        EXPECT_EQ(shown(board, step.t), step.expected) << "at " << step.t;
    }
    // Adding a stage starts the cycle again at the next draw.
    board.addToCycle(1, 3, 1.0);
    EXPECT_EQ(board.currentStage, -1);
    EXPECT_EQ(shown(board, 30.0), std::make_pair(0, 1));

    // A longer gap, set by the owner.
    Billboard slow;
    slow.addToMessage("x", 0, 0, 0, 0, 1);
    slow.addToCycle(1, 1, 1.0);
    slow.gap = 2.0;
    EXPECT_EQ(shown(slow, 0.0), std::make_pair(0, 0));
    EXPECT_EQ(shown(slow, 1.0), kBlank);
    EXPECT_EQ(shown(slow, 2.9), kBlank);
    EXPECT_EQ(shown(slow, 3.0), std::make_pair(0, 0));
}

TEST(Billboard, AStageWithANegativeDurationIsSkippedAtTheNextDraw) {
    Billboard board;
    board.addToMessage("a", 0, 0, 0, 0, 1);
    board.addToMessage("b", 0, 0, 0, 0, 1);
    board.addToCycle(1, 1, -3.0);
    board.addToCycle(2, 2, 1.0);
    EXPECT_EQ(board.stages[0].duration, 0.0);
    EXPECT_EQ(shown(board, 5.0), std::make_pair(1, 1));
    EXPECT_EQ(shown(board, 5.5), std::make_pair(1, 1));
    EXPECT_EQ(shown(board, 6.0), kBlank);
    EXPECT_EQ(shown(board, 6.5), std::make_pair(0, 0)); // shown for the one draw it's due
    EXPECT_EQ(shown(board, 6.6), std::make_pair(1, 1));
}

} // namespace
