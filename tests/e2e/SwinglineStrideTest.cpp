// Swingline's Stride and Glide in the real game: each level entered through the registry from a
// seeded world file and flown with the craft's own controls by a closed-loop pilot
// (support/StridePilot.h): grabs and releases with Enter, belts matched by the pilot's parse-file
// triggers, the pellet thrown with Space to ride under the shield through the drops. The flights
// check what the level logic writes: the stages' E entries, the goal and the success record two
// seconds later. A run ended by drops (the craft held under them by placement) checks the ending
// recorder's milestone.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "support/StridePilot.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"
#include "worlds/wSwing2Stride.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace swing2;

struct Pos {
    double x = 0.0, y = 0.0;
};

Pos massPos(TinkerToy& craft, int i) {
    Pos p;
    double vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getMassDat(0, i, p.x, p.y, vx, vy, ax, ay);
    return p;
}

double cgX(TinkerToy& craft) {
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getCGDat(0, x, y, vx, vy, ax, ay);
    return x;
}

// Moves the craft rigidly along the line so that its centre of mass is at x.
void placeAt(TinkerToy& craft, double x) {
    const Pos s = massPos(craft, 1);
    craft.shiftMassRangeTo(1, 0, 4, s.x + (x - cgX(craft)), s.y);
}

// Moves the craft rigidly along the line so that mass i is at x.
void placeMassAt(TinkerToy& craft, int i, double x) {
    const Pos s = massPos(craft, 1);
    craft.shiftMassRangeTo(1, 0, 4, s.x + (x - massPos(craft, i).x), s.y);
}

int achieved(const zeltest::ScriptedRun& run, int event) {
    const std::vector<std::string> counts = run.persistence("swing2.zvp").values("locNAchieved");
    return event < static_cast<int>(counts.size()) ? std::stoi(counts[event]) : -1;
}

std::string eventCodes(const zeltest::ResearchLog& log) {
    std::string codes;
    for (const zeltest::LogEntry& e : log.ofKind('E')) {
        codes += e.rest().at(0) + " ";
    }
    return codes;
}

// A run of the level from the seeded file; the script gets the world's record each running frame
// with the craft. Q once the script says so; the run ends back in the hub.
struct CourseRun {
    explicit CourseRun(int level) {
        zeltest::shipSwingDefault(run);
        // A first play: the survey minder asks nothing, so no survey holds the run.
        run.writeCodedData("persistence/swing2.zvp",
                           zeltest::swingRecord(run.profile.userName, level, {}, {}, 0));
        run.enterWorld(1, kWorld);
        run.everyFrame = [this](Zelvane& game, int) {
            if (stopWhen && game.currentWorld == kWorld && stopWhen(game, state())) {
                *phase = 3;
            } else if (*phase == 0 && game.currentWorld == kWorld && game.worldState == 2 &&
                       game.crafts != nullptr) {
                if (state().stage != *lastStage) {
                    *lastStage = state().stage;
                    *trail += std::to_string(*lastStage) + "@" +
                              std::to_string(game.playClock.playTime) + ":" +
                              std::to_string(cgX(*game.crafts[0])) + " ";
                    run.keep("trail", *trail);
                }
                if (script(game, state(), *game.crafts[0])) {
                    run.sendKey(true, SDLK_q, 'q');
                    *phase = 1;
                }
            } else if (*phase == 1) {
                run.sendKey(false, SDLK_q, 'q');
                *phase = 2;
            } else if (*phase == 2 && game.currentWorld == 0 && game.worldLive) {
                *phase = 3;
            }
        };
        run.endWhen = [this](Zelvane&) { return *phase == 3; };
    }
    zeltest::ScriptedRun run;
    std::shared_ptr<int> phase = std::make_shared<int>(0);
    // The stages the run went through: "stage@run time:centre-of-mass x".
    std::shared_ptr<int> lastStage = std::make_shared<int>(-1);
    std::shared_ptr<std::string> trail = std::make_shared<std::string>();
    // Answers true to leave with Q.
    std::function<bool(Zelvane&, World&, TinkerToy&)> script;
    // Answers true to end the run at once (the window closed).
    std::function<bool(Zelvane&, World&)> stopWhen;
};

TEST(SwinglineStrideE2E, swing2_StrideFlownToItsMissionComplete) {
    CourseRun course(Stride);
    zeltest::ScriptedRun& run = course.run;
    run.writeData("parseFiles/swing2.txt", zeltest::stridePilotParseFile(+1, +1, -1));
    const auto past = [](double x) {
        return [x](const Zelvane& game) { return zeltest::strideCG(game).x > x; };
    };
    // Belt 2 matched at the start, belt 3 once past belt 2; the craft slides on at belt 3's
    // speed to the end of the line.
    zeltest::StridePilot pilot(run, {{1, past(0.0)}, {2, past(287.5)}});
    course.script = [&](Zelvane& game, World& w, TinkerToy&) {
        pilot.fly(game);
        run.keep("pilot", pilot.log);
        run.keep("matched", pilot.matched());
        if (w.missionDone && run.kept("title").empty()) {
            run.keep("title", completeTitle(w.level).title);
            run.keep("board7", game.billboards[7].strings[0].text);
            run.keep("cheer", w.cheer);
        }
        return w.completionRecorded && game.playClock.playTime - w.completionMark > 2.2;
    };
    course.stopWhen = [](Zelvane&, World& w) { return w.endingRecorded; };
    const zeltest::RunOutcome outcome = run.play(40000);
    EXPECT_EQ(run.kept("matched"), "11") << run.kept("pilot");
    EXPECT_EQ(run.kept("board7"), run.kept("cheer"));
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("trail") << "\n" << run.kept("pilot");
    EXPECT_EQ(run.kept("title"), "Stride Mission Complete") << run.kept("trail") << "\n"
                                                            << run.kept("pilot");
    EXPECT_EQ(achieved(run, SuccessLvl3), 1);
    const zeltest::ResearchLog log = run.researchLog();
    EXPECT_EQ(eventCodes(log), "1 2 ");
    EXPECT_EQ(log.ofKind('M').size(), 1u);
    EXPECT_TRUE(log.ofKind('C').empty());
}

TEST(SwinglineStrideE2E, swing2_GlideFlownThroughItsTargetAndBackToItsMissionComplete) {
    CourseRun course(Glide);
    zeltest::ScriptedRun& run = course.run;
    run.writeData("parseFiles/swing2.txt", zeltest::stridePilotParseFile(+1, +1, -1));
    const auto past = [](double x) {
        return [x](const Zelvane& game) { return zeltest::strideCG(game).x > x; };
    };
    const auto below = [](double x) {
        return [x](const Zelvane& game) { return zeltest::strideCG(game).x < x; };
    };
    zeltest::StridePilot out(run, {{1, past(0.0)}, {2, past(287.5), 398.0}});
    // Back: belt 3 from the start of the return; belt 2 once the pellet has left belt 3, belt 1
    // once it has left belt 2, sliding on at its speed to the end of the line.
    zeltest::StridePilot back(run, {{2, [](const Zelvane&) { return state().stage >= 21; }},
                                    {1, below(301.9)},
                                    {0, below(154.48)}});
    bool movedOn = false;
    double lastVc = 0.0;
    double lastSvx = 0.0;
    bool keyDown = false;
    course.script = [&](Zelvane& game, World& w, TinkerToy&) {
        if (keyDown) {
            run.sendKey(false, SDLK_RETURN, '\r');
            keyDown = false;
        }
        const zeltest::StrideMotion s = zeltest::strideMass(game, 1);
        const bool still = s.vx * lastSvx <= 0.0;
        const auto pinIf = [&](bool when) {
            if (when && !w.grabHeld && !keyDown) {
                run.sendKey(true, SDLK_RETURN, '\r');
                keyDown = true;
                run.keep("pin",
                         run.kept("pin") + std::to_string(s.x) + (still ? " still " : " brake "));
            }
        };
        if (!out.fly(game)) {
            // Out over belts 2 and 3.
        } else if (w.stage == 5) {
            // The hanging target: S pinned below it, M swings round through it on each turn.
            pinIf((still && std::fabs(s.x - 416.46) < 3.0) || s.x > 419.0);
        } else if (w.stage == 20 || (w.stage == 21 && !back.started())) {
            // While the belts turn round: on to the right, so that the ride back over belt 3
            // begins under the shield before the drops.
            // Let go as the centre of mass passes 3 m/s to the right, pin again once past 424.
            const double vc = zeltest::strideCG(game).vx;
            if (!movedOn && w.grabHeld && !keyDown && lastVc < 3.0 && vc >= 3.0) {
                run.sendKey(true, SDLK_RETURN, '\r');
                keyDown = true;
                movedOn = true;
            } else if (movedOn) {
                pinIf((still && s.x > 424.0) || s.x > 440.0);
            }
            if (w.stage == 21 && w.grabHeld && movedOn) {
                back.fly(game);
            }
            lastVc = vc;
        } else if (w.stage >= 21) {
            back.fly(game);
        }
        lastSvx = s.vx;
        run.keep("pilot", out.log + "| " + back.log);
        run.keep("matched", out.matched() + back.matched());
        if (w.stage == 20 && run.kept("reversing").empty()) {
            run.keep("reversing", game.billboards[7].strings[0].text);
        }
        if (w.missionDone && run.kept("title").empty()) {
            run.keep("title", completeTitle(w.level).title);
            char speeds[96];
            std::snprintf(speeds, sizeof speeds, "%d %d %d", w.belts[0].speed < 0,
                          w.belts[1].speed < 0, w.belts[2].speed < 0);
            run.keep("reversed", speeds);
            run.keep("count", std::to_string(w.targetCount));
        }
        return w.completionRecorded && game.playClock.playTime - w.completionMark > 2.2;
    };
    course.stopWhen = [](Zelvane&, World& w) { return w.endingRecorded; };
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("trail") << "\n" << run.kept("pilot");
    EXPECT_EQ(run.kept("reversing"), "Reversing...");
    EXPECT_EQ(run.kept("title"), "Glide Mission Complete") << run.kept("trail") << "\n"
                                                           << run.kept("pilot") << "\n"
                                                           << run.kept("pin");
    EXPECT_EQ(run.kept("reversed"), "1 1 1");
    EXPECT_EQ(run.kept("count"), "0");
    EXPECT_EQ(run.kept("matched"), "11111") << run.kept("pilot");
    EXPECT_EQ(zeltest::countOf(outcome.console, "Changing belt speed from "), 1);
    EXPECT_NE(outcome.console.find("tm.localState = 25\n"), std::string::npos);
    EXPECT_NE(outcome.console.find("Winner\n"), std::string::npos);
    EXPECT_EQ(achieved(run, SuccessLvl4), 1);
    const zeltest::ResearchLog log = run.researchLog();
    EXPECT_EQ(eventCodes(log), "1 2 3 4 5 6 ");
    EXPECT_EQ(log.ofKind('M').size(), 1u);
    EXPECT_TRUE(log.ofKind('C').empty());
}

// A craft kept under the falling drops until one hits mass 0: the ending recorder counts the
// milestone of the stage the run ended in, and the first hit is logged once.
TEST(SwinglineStrideE2E, swing2_DropsEndTheRunInTheStagesMilestone) {
    struct Row {
        int level;
        int stage; // the stage the run is held in
        double x;  // where the craft waits for the drops
        int event;
    } rows[] = {
        {Stride, 3, 230.0, MatchLvlDeathBelt2},
        {Glide, 23, 70.0, FullLvlDeathBelt1},
    };
    for (const Row& row : rows) {
        CourseRun course(row.level);
        zeltest::ScriptedRun& run = course.run;
        course.script = [row](Zelvane&, World& w, TinkerToy& craft) {
            if (w.stage >= 3 && craft.checkMassActive(0)) {
                w.stage = row.stage;
                // Under the lowest drop that still falls toward the craft, else to the wait.
                const Drop* under = nullptr;
                for (const Drop& d : w.drops) {
                    if (d.active && d.y > 22.0 && d.y < 40.0 && std::fabs(d.x - row.x) < 30.0 &&
                        (!under || d.y < under->y)) {
                        under = &d;
                    }
                }
                if (under != nullptr) {
                    placeMassAt(craft, 0, under->x);
                } else {
                    placeAt(craft, row.x);
                }
            }
            return false;
        };
        // The run ends at the end of its fade-out, once the ending recorder has run.
        course.stopWhen = [](Zelvane&, World& w) { return w.endingRecorded; };
        const zeltest::RunOutcome outcome = run.play(12000);
        ASSERT_TRUE(outcome.endedWith(0)) << row.level << " " << run.kept("trail");
        EXPECT_EQ(achieved(run, row.event), 1) << row.level;
        const zeltest::ResearchLog log = run.researchLog();
        ASSERT_EQ(log.ofKind('C').size(), 1u) << row.level;
        EXPECT_EQ(log.ofKind('C')[0].rest().at(0), "5");
        EXPECT_TRUE(log.ofKind('M').empty());
    }
}

} // namespace
