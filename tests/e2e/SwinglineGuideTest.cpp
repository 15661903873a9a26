// Swingline's Slide flown as the parse-file guide tells a student with a keyboard
// (docs/parse-files.md, "Slide from the keyboard"): the guide's file as the student's own, Slide
// chosen in the level menu, and Enter pressed as the guide's keys say, each press as late after
// its moment as the guide allows, reading the displays and the board as the screen shows them.
// The zapper is switched off on the way, and S passes the goal with every mass, before the laser;
// the success is counted. Flown for the two sets of masses that try the recipe most: the heaviest
// S between the lightest P and M (the centre of mass nearest S: the slowest slides), and the
// lightest S between the heaviest P and M (the most energy a late grab costs).
#include "game/Zelvane.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "support/SwingGuideKeys.h"
#include "worlds/wSwing2.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace swing2;

// As late as the guide lets a press come after its moment.
double reaction() {
    return zeltest::guideFigure(zeltest::guidePart(kWorld), "with each press up to");
}

struct Flight {
    zeltest::RunOutcome outcome;
    std::string boards;  // the board's messages in the order they came, a line each
    std::string goal;    // at the goal: the stage, the zapper shown, every mass, the presses
    double time = -1.0;  // the run's time at the goal
    std::string counted; // 2 s after the goal: the success recorded
};

Flight flySlide(const std::vector<zeltest::GuideKey>& keys, const std::array<float, 3>& masses) {
    zeltest::ScriptedRun run;
    zeltest::prepareGuideSlide(run);
    // Entered with the level menu, whose stored row is Slide.
    run.at(1, [](Zelvane& game) {
        game.selectOnEntry = true;
        game.restartWorld = false;
        game.nextWorld = kWorld;
        game.worldState = 4;
    });
    zeltest::GuideKeysPilot student(run, keys, reaction());
    enum { Menu, Chosen, Flying, Leaving, Left, Ended } phase = Menu;
    std::string lastBoard;
    run.everyFrame = [&](Zelvane& game, int) {
        if (phase == Left || phase == Ended) {
            return;
        }
        if (phase == Leaving) {
            run.sendKey(false, SDLK_q, 'q');
            phase = Left;
            return;
        }
        if (game.currentWorld != kWorld) {
            return;
        }
        World& w = state();
        if (w.menuActive) {
            // The masses the world drew for this entry, replaced before the level is chosen:
            // the choice reads the file again with them and builds the craft of them.
            if (phase == Menu) {
                w.design.mP = masses[0];
                w.design.mS = masses[1];
                w.design.mM = masses[2];
                run.sendKey(true, SDLK_RETURN, '\r');
                phase = Chosen;
            }
            return;
        }
        if (phase == Chosen) {
            run.sendKey(false, SDLK_RETURN, '\r'); // the menu has taken the choice
            phase = Flying;
        }
        if (game.crafts == nullptr) {
            return;
        }
        const std::vector<std::string> board = zeltest::GuideKeysPilot::boardTexts(game);
        if (!board.empty() && board.front() != lastBoard) {
            lastBoard = board.front();
            run.keep("boards", run.kept("boards") + lastBoard + "\n");
        }
        if (!w.missionDone) {
            student.fly(game);
            if (game.worldState == 3) {
                run.failInRun("the run ended before the goal, cause " +
                              std::to_string(w.endingCause) + ", stage " + std::to_string(w.stage));
                phase = Ended;
            }
            return;
        }
        if (run.kept("goal").empty()) {
            run.keep("goal", std::to_string(w.stage) + " " + std::to_string(w.waves[0]->shown) +
                                 " " + std::to_string(w.allIntact) + " " +
                                 std::to_string(student.presses()));
            run.keep("time", std::to_string(w.completionTime));
        }
        if (game.playClock.playTime > w.completionTime + 2.2) {
            run.keep("counted", std::to_string(w.completionRecorded));
            run.sendKey(true, SDLK_q, 'q');
            phase = Leaving;
        }
    };
    run.endWhen = [&](Zelvane& game) {
        return phase == Ended || (phase == Left && game.currentWorld == 0 && game.worldLive);
    };
    Flight flight;
    flight.outcome = run.play(30000);
    flight.boards = run.kept("boards");
    flight.goal = run.kept("goal");
    if (!run.kept("time").empty()) {
        flight.time = std::stod(run.kept("time"));
    }
    flight.counted = run.kept("counted");
    if (flight.outcome.endedWith(0)) {
        const std::vector<std::string> achieved =
            run.persistence("swing2.zvp").values("locNAchieved");
        flight.counted += achieved.size() > SuccessLvl1 ? " " + achieved[SuccessLvl1] : " none";
        const zeltest::ResearchLog log = run.researchLog();
        flight.counted += " " + std::to_string(log.ofKind('M').size()) + " " +
                          std::to_string(log.ofKind('C').size());
    }
    return flight;
}

TEST(swing2E2E, TheGuidesFileAndKeysFlySlideToItsGoal) {
    ASSERT_FALSE(zeltest::swinglineBlock("parse", "swingline-slide").empty());
    const std::vector<zeltest::GuideKey> keys =
        zeltest::readGuideKeys(zeltest::swinglineBlock("keys", "swingline-slide"));
    ASSERT_FALSE(keys.empty());
    ASSERT_GT(reaction(), 0.0) << "the guide says how late a press may come";
    for (const std::array<float, 3>& masses :
         {std::array<float, 3>{1.0f, 4.0f, 1.0f}, std::array<float, 3>{4.0f, 1.0f, 4.0f}}) {
        SCOPED_TRACE(std::to_string(masses[0]) + " " + std::to_string(masses[1]) + " " +
                     std::to_string(masses[2]));
        const Flight flight = flySlide(keys, masses);
        ASSERT_TRUE(flight.outcome.endedWith(0)) << flight.boards;
        // The zapper half disabled, then disabled, before the goal's cheer.
        const std::size_t half = flight.boards.find("Zapper half disabled\n");
        const std::size_t off = flight.boards.find("Zapper disabled...\n");
        EXPECT_NE(half, std::string::npos) << flight.boards;
        EXPECT_NE(off, std::string::npos) << flight.boards;
        EXPECT_LT(half, off) << flight.boards;
        EXPECT_EQ(flight.boards.find("BEWARE!"), std::string::npos) << flight.boards;
        // At the goal: the zapper off (stage 4, its string gone), every mass, every press made.
        EXPECT_EQ(flight.goal, "4 0 1 " + std::to_string(keys.size()));
        EXPECT_GT(flight.time, 0.0);
        EXPECT_LT(flight.time, 90.0) << "before the warning";
        // Counted 2 s later: the success in the milestone file, the M entry, no mass lost.
        EXPECT_EQ(flight.counted, "1 1 1 0");
    }
}

} // namespace
