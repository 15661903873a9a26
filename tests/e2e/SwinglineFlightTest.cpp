// Swingline's levels Slide, Hide and Bona Fide flown end to end: a closed-loop pilot grabs and
// releases with Enter (the shipped parse file without its trigger) and works each level's marks
// in order to its goal; the milestone file and the research log are then checked. Other runs
// end otherwise: at the dead ends, under Hide's time-out laser, and in Bona Fide's flower bed.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "support/SwingPilot.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace swing2;
using zeltest::SwingPilot;
using zeltest::untilStage;

SwingPilot::Leg toGoal(double brakeX, int readyStage = -1) {
    SwingPilot::Leg leg{+1, [](const Zelvane&) { return state().missionDone; }, brakeX};
    if (readyStage >= 0) {
        leg.ready = [readyStage](const Zelvane&) { return state().stage == readyStage; };
    }
    return leg;
}

// A run of one level from a seeded world file, with the pilot's own parse file.
void prepare(zeltest::ScriptedRun& run, int level, const std::vector<int>& achieved,
             const std::vector<double>& reals = {}, int plays = 1) {
    zeltest::shipSwingDefault(run);
    run.writeData("parseFiles/swing2.txt", zeltest::swingPilotParseFile());
    run.writeCodedData("persistence/swing2.zvp",
                       zeltest::swingRecord(run.profile.userName, level, achieved, reals, plays));
    run.enterWorld(1, kWorld);
}

// The end of a scripted run, shared by every flight: the script flies (phase 0) until it moves
// to phase 1; once the run may be left, Q is pressed and released, and the run is over when the
// hub is live again.
struct RunEnd {
    zeltest::ScriptedRun& run;
    int phase = 0; // 0 flying, 1 waiting to leave, 2 Q down, 3 Q up, 4 back at the hub

    // Call first every frame: answers whether the level runs with its craft this frame.
    bool inLevel(const Zelvane& game) {
        if (game.currentWorld == kWorld && game.crafts != nullptr) {
            return true;
        }
        if (phase == 3 && game.currentWorld == 0 && game.worldLive) {
            phase = 4;
        }
        return false;
    }
    // From phase 1 on: leaves with Q once `ready` holds.
    void leaveWhen(bool ready) {
        if (phase == 1 && ready) {
            run.sendKey(true, SDLK_q, 'q');
            phase = 2;
        } else if (phase == 2) {
            run.sendKey(false, SDLK_q, 'q');
            phase = 3;
        }
    }
    bool over() const { return phase >= 4; }
};

// The level entered again after a run's fade-out: a new run hangs its craft.
bool enteredAgain(const Zelvane& game) {
    return game.worldState == 2 && state().stage == 1;
}

struct Flown {
    zeltest::RunOutcome outcome;
    double completion = -1.0;
};

// Flies the legs to the goal, waits 2.2 s of the run for the success record, then leaves with Q.
Flown flyToGoal(zeltest::ScriptedRun& run, std::vector<SwingPilot::Leg> legs) {
    SwingPilot pilot(run, std::move(legs));
    RunEnd end{run};
    run.everyFrame = [&](Zelvane& game, int) {
        if (!end.inLevel(game)) {
            return;
        }
        const World& w = state();
        if (end.phase == 0) {
            pilot.fly(game);
            if (w.missionDone) {
                run.keep("title", completeTitle(w.level).title);
                run.keep("time", w.timeText);
                run.keep("newBest", std::to_string(w.newBest));
                run.keep("completion", std::to_string(w.completionTime));
                run.keep("grabs", std::to_string(w.grabCount));
                run.keep("released", std::to_string(w.slide.releasedCount));
                end.phase = 1;
            } else if (game.worldState != 2 && w.stage > 0) {
                run.failInRun("the run ended before the goal at stage " + std::to_string(w.stage));
                end.phase = 5;
            }
            return;
        }
        const bool recorded = game.playClock.playTime > w.completionTime + 2.2;
        if (end.phase == 1 && recorded) {
            run.keep("recorded", std::to_string(w.completionRecorded));
        }
        end.leaveWhen(recorded);
    };
    run.endWhen = [&](Zelvane&) { return end.over(); };
    Flown f{run.play(40000)};
    if (!run.kept("completion").empty()) {
        f.completion = std::stod(run.kept("completion"));
    }
    return f;
}

// A flight that reached its goal: the panel's title and time, the success counted 2 s later with
// the time as the level's real score, one M entry, no mass lost on the way (no C entry), and the
// E entries the level logs on the way (Hide's right zapper going off).
void expectFlownToItsGoal(zeltest::ScriptedRun& run, const Flown& flown, int level,
                          const std::string& title, const std::vector<std::string>& events = {}) {
    ASSERT_TRUE(flown.outcome.endedWith(0)) << level;
    EXPECT_EQ(run.kept("title"), title);
    ASSERT_GT(flown.completion, 0.0) << level;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f sec", flown.completion);
    EXPECT_EQ(run.kept("time"), text);
    EXPECT_EQ(run.kept("newBest"), "0"); // no earlier time
    EXPECT_EQ(run.kept("recorded"), "1");

    // The success counted and the time kept as the level's real score.
    const zeltest::KeyValueFile file = run.persistence("swing2.zvp");
    const std::vector<std::string> achieved = file.values("locNAchieved");
    ASSERT_EQ(achieved.size(), static_cast<std::size_t>(EventCount));
    EXPECT_EQ(achieved[static_cast<std::size_t>(level)], "1") << level;
    const std::vector<std::string> vals = file.values("val");
    ASSERT_GE(vals.size(), static_cast<std::size_t>(kRealScores));
    EXPECT_NEAR(std::stod(vals[static_cast<std::size_t>(level)]), flown.completion, 1e-3);

    // One M entry: an empty first list, the grab count, the energy and the time.
    const zeltest::ResearchLog log = run.researchLog();
    const std::vector<zeltest::LogEntry> missions = log.ofKind('M');
    ASSERT_EQ(missions.size(), 1u) << log.kinds();
    const std::vector<std::string> m = missions[0].rest();
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0], "0");
    EXPECT_EQ(m[1], "1");
    EXPECT_EQ(m[2], run.kept("grabs"));
    EXPECT_GT(std::stoi(m[2]), 1);
    EXPECT_EQ(m[3], "2");
    EXPECT_GT(std::stod(m[4]), 6.0);
    EXPECT_NEAR(std::stod(m[5]), flown.completion, 1e-3);
    EXPECT_TRUE(log.ofKind('C').empty()) << level << " " << log.kinds();
    std::vector<std::string> logged;
    for (const zeltest::LogEntry& e : log.ofKind('E')) {
        logged.push_back(e.rest().at(0));
    }
    EXPECT_EQ(logged, events) << level;
}

TEST(SwinglineFlightE2E, swing2_EachLevelFlownToItsMissionComplete) {
    const struct {
        int level;
        std::vector<int> achieved;
        std::vector<SwingPilot::Leg> legs;
        const char* title;
        std::vector<std::string> events;
    } flights[] = {
        // Slide: right past 169.94, left past 116.67, right past 205.
        {Slide,
         {},
         {untilStage(+1, 3), untilStage(-1, 4, 178.0), toGoal(110.0)},
         "Slide Mission Complete",
         {}},
        // Hide: left past 116.66, right past 169.94, all five left of 75, right past 205; the
        // right zapper's switch-off is logged as event 0.
        {Hide,
         {SuccessLvl1},
         {untilStage(-1, 3),
          untilStage(+1, 4, 112.0),
          {-1, [](const Zelvane& g) { return zeltest::swingMassX(g, 1) < 69.0; }, 178.0},
          toGoal(69.0, 5)},
         "Hide Mission Complete",
         {"0"}},
    };
    for (const auto& f : flights) {
        zeltest::ScriptedRun run;
        prepare(run, f.level, f.achieved);
        expectFlownToItsGoal(run, flyToGoal(run, f.legs), f.level, f.title, f.events);
    }
}

TEST(SwinglineFlightE2E, swing2_BonaFideFlownToItsMissionComplete) {
    // Right past 169.94, back left past 116.67 (the zapper off, the bed growing), held left of
    // the bed until every flower is out and has risen to rest, then right over the bed past 215:
    // the grown heads sway below the lowest corner the craft can bring down.
    // A first play: a first success here may ask a survey, which would hold the run.
    zeltest::ScriptedRun run;
    prepare(run, BonaFide, {SuccessLvl3}, {}, 0);
    const Flown flown = flyToGoal(run, zeltest::bonaFideRoute());
    expectFlownToItsGoal(run, flown, BonaFide, "Bona Fide Mission Complete");
    EXPECT_EQ(run.kept("released"), std::to_string(kFlowers));
}

TEST(SwinglineFlightE2E, swing2_BonaFidesLaseredCraftFallsIntoTheBedAndItsFlowersKill) {
    // Right past 169.94 (flower 0 let go 0.3 s later), back left past 116.67 (the zapper off,
    // the bed growing) with a hard brake at 110, then right over the grown bed and another hard
    // brake at 168: the two grabs leave too little energy, and 5 s after "Energy too low!" the
    // laser cuts the corner from its line. The triangle falls through the heads: a flower bed
    // crash, logged after the energy warning, counted by the ending recorder, and the level is
    // entered again.
    zeltest::ScriptedRun run;
    prepare(run, BonaFide, {SuccessLvl3});
    SwingPilot pilot(run, {untilStage(+1, 33),
                           untilStage(-1, 4, 172.0),
                           {+1, [](const Zelvane& g) { return zeltest::swingMassX(g, 1) > 165.0; },
                            110.0, zeltest::bonaFideBedGrown},
                           {-1, [](const Zelvane&) { return false; }, 168.0,
                            [](const Zelvane&) { return false; }}});
    RunEnd end{run};
    run.everyFrame = [&](Zelvane& game, int) {
        if (!end.inLevel(game)) {
            return;
        }
        const World& w = state();
        if (end.phase != 0) {
            end.leaveWhen(enteredAgain(game));
            return;
        }
        pilot.fly(game);
        if (w.stage == 4 && run.kept("stage4").empty()) {
            run.keep("stage4", std::to_string(w.waves[0]->shown) + " " +
                                   std::to_string(w.slide.flowersGrowing) + " " +
                                   std::to_string(w.slide.releasedCount));
        }
        if (w.laserOn && run.kept("laser").empty()) {
            run.keep("laser", std::to_string(zeltest::swingMassX(game, 1)));
        }
        if (game.worldState == 3 || w.missionDone) {
            run.keep("end", std::to_string(w.endingCause) + " " +
                                std::to_string(w.slide.releasedCount) + " " +
                                std::to_string(w.missionDone));
            end.phase = 1;
        }
    };
    run.endWhen = [&](Zelvane&) { return end.over(); };
    const zeltest::RunOutcome outcome = run.play(20000);
    ASSERT_TRUE(outcome.endedWith(0));
    // At stage 4: the zapper off, the bed growing from flower 0.
    EXPECT_EQ(run.kept("stage4"), "0 1 1");
    // The laser fired at the corner over the bed, and a grown head met the falling triangle.
    ASSERT_FALSE(run.kept("laser").empty());
    EXPECT_GT(std::stod(run.kept("laser")), 146.0);
    EXPECT_LT(std::stod(run.kept("laser")), 191.0);
    EXPECT_EQ(run.kept("end"), "6 13 0");
    EXPECT_NE(outcome.console.find("flower bed crash"), std::string::npos);
    const zeltest::ResearchLog log = run.researchLog();
    const std::vector<zeltest::LogEntry> coords = log.ofKind('C');
    ASSERT_EQ(coords.size(), 2u) << log.kinds();
    EXPECT_EQ(coords[0].rest().at(0), "4");
    EXPECT_EQ(coords[1].rest().at(0), "6");
    const std::vector<std::string> achieved = run.persistence("swing2.zvp").values("locNAchieved");
    ASSERT_EQ(achieved.size(), static_cast<std::size_t>(EventCount));
    EXPECT_EQ(achieved[IPendLvlDeathObstacle], "1");
    EXPECT_EQ(achieved[BonaFide], "0");
}

TEST(SwinglineFlightE2E, swing2_AFasterSlideIsANewBestTime) {
    zeltest::ScriptedRun run;
    prepare(run, Slide, {SuccessLvl1}, {-1.0, 500.0});
    const Flown flown =
        flyToGoal(run, {untilStage(+1, 3), untilStage(-1, 4, 178.0), toGoal(110.0)});
    ASSERT_TRUE(flown.outcome.endedWith(0));
    EXPECT_EQ(run.kept("newBest"), "1");
    const std::vector<std::string> vals = run.persistence("swing2.zvp").values("val");
    ASSERT_GE(vals.size(), 2u);
    EXPECT_NEAR(std::stod(vals[1]), flown.completion, 1e-3);
    EXPECT_LT(flown.completion, 500.0);
}

TEST(SwinglineFlightE2E, swing2_ADeadEndEndsTheRunAndEntersTheLevelAgain) {
    // Slide's dead end; and Bona Fide's once its zapper is off (the run put at stage 4 with
    // wave 0 switched off as the craft hangs), where the flowers must go with the triangle for
    // the run to end.
    const struct {
        int level;
        std::vector<int> achieved;
    } cases[] = {{Slide, {}}, {BonaFide, {SuccessLvl3}}};
    for (const auto& c : cases) {
        zeltest::ScriptedRun run;
        prepare(run, c.level, c.achieved);
        SwingPilot pilot(run, {{-1, [](const Zelvane&) { return false; }}});
        RunEnd end{run};
        run.everyFrame = [&](Zelvane& game, int) {
            if (!end.inLevel(game)) {
                return;
            }
            World& w = state();
            if (end.phase == 0) {
                if (w.level == BonaFide && w.stage == 2) {
                    w.stage = 4;
                    w.waves[0]->shown = false;
                }
                pilot.fly(game);
                if (game.worldState == 3) {
                    run.keep("cause", std::to_string(w.endingCause));
                    run.keep("stage", std::to_string(w.stage));
                    end.phase = 1;
                }
                return;
            }
            if (end.phase == 1 && enteredAgain(game)) {
                run.keep("again", std::to_string(w.level)); // a new run of the same level
            }
            end.leaveWhen(enteredAgain(game));
        };
        run.endWhen = [&](Zelvane&) { return end.over(); };
        const zeltest::RunOutcome outcome = run.play(20000);
        ASSERT_TRUE(outcome.endedWith(0)) << c.level;
        EXPECT_EQ(run.kept("cause"), "2");
        EXPECT_EQ(run.kept("stage"), c.level == Slide ? "2" : "4");
        EXPECT_EQ(run.kept("again"), std::to_string(c.level));
        const zeltest::ResearchLog log = run.researchLog();
        const std::vector<zeltest::LogEntry> crashes = log.ofKind('C');
        ASSERT_EQ(crashes.size(), 1u) << c.level << " " << log.kinds();
        EXPECT_EQ(crashes[0].rest().at(0), "2");
        EXPECT_LT(std::stod(crashes[0].rest().at(1)), 90.0); // mass 0 near the dead end
        // Neither level counts an event for its dead end.
        const std::vector<std::string> achieved =
            run.persistence("swing2.zvp").values("locNAchieved");
        ASSERT_EQ(achieved.size(), static_cast<std::size_t>(EventCount));
        for (std::size_t e = 0; e < achieved.size(); ++e) {
            const bool seeded = std::find(c.achieved.begin(), c.achieved.end(),
                                          static_cast<int>(e)) != c.achieved.end();
            EXPECT_EQ(achieved[e], seeded ? "1" : "0") << c.level << " event " << e;
        }
    }
}

TEST(SwinglineFlightE2E, swing2_HideLingeringPast125SecondsIsLasered) {
    zeltest::ScriptedRun run;
    prepare(run, Hide, {SuccessLvl1});
    RunEnd end{run};
    run.everyFrame = [&](Zelvane& game, int) {
        if (!end.inLevel(game)) {
            return;
        }
        if (end.phase == 0 && game.worldState == 3) {
            run.keep("cause", std::to_string(state().endingCause));
            run.keep("time", std::to_string(game.playClock.playTime));
            end.phase = 1;
        } else if (end.phase != 0) {
            end.leaveWhen(enteredAgain(game));
        }
    };
    run.endWhen = [&](Zelvane&) { return end.over(); };
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("cause"), "3");
    EXPECT_GT(std::stod(run.kept("time")), 125.0);
    const zeltest::ResearchLog log = run.researchLog();
    const std::vector<zeltest::LogEntry> crashes = log.ofKind('C');
    ASSERT_EQ(crashes.size(), 1u) << log.kinds();
    EXPECT_EQ(crashes[0].rest().at(0), "3");
    const std::vector<std::string> achieved = run.persistence("swing2.zvp").values("locNAchieved");
    ASSERT_EQ(achieved.size(), static_cast<std::size_t>(EventCount));
    EXPECT_EQ(achieved[HideLvlTimeZap], "1");
}

} // namespace
