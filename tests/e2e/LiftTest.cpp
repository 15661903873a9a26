// The lift mission (world 24, "Lift") played by the harness: the real game in a child process,
// headless, on a fresh data folder, checked against the records it writes.
#include "framework/windows/WinEnvironment.h"
#include "game/GameConstants.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/HeldLoads.h"
#include "support/LiftPlayer.h"
#include "support/ScriptedRun.h"
#include "worlds/wLift.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kLift = 24;

// Entered from the hub for the first time, the world plays "Rookie" without its menu. With the
// lift left parked, the pokey carries the payload down past the gate, floats back up past it
// ("Missing" / "something?") and above 170 m: the miss is counted and the world starts again.
// Button 6 in the fall of each entry dumps the chart: "liftDatA.txt", then on re-entry
// "liftDatB.txt", the first one kept.
TEST(LiftE2E, Lift_FirstEntryPlaysRookieAndAParkedLiftMissesThePayload) {
    zeltest::ScriptedRun run;
    zeltest::LiftPlayer player(run);
    run.enterWorld(1, kLift);
    bool missing = false;
    int dumpFrames[2] = {0, 0};
    run.everyFrame = [&](Zelvane& game, int) {
        player.release();
        if (game.currentWorld != kLift || !game.worldLive) {
            return;
        }
        const lift::WorldValues& w = game.liftMission;
        if (!missing && game.playClock.phase == 16) {
            missing = true;
            const Billboard& board = game.billboards[1];
            run.keep("missing", board.strings[0].text + "/" + board.strings[1].text);
            run.keep("menu", std::to_string(w.menuShowing));
            run.keep("gate", std::to_string(w.readings.yA) + "," + std::to_string(w.readings.vA));
            run.keep("firstNote", w.dumpNote);
        }
        // Button 6 held for a tenth of a second in the fall, where the control tick sees it.
        const int entry = game.mileStone.getLocNPlay() - 1;
        if (game.worldState == 2 && game.playClock.phase == 1 && entry >= 0 && entry < 2 &&
            game.crafts[0]->masses[lift::kPokey].y < 140.0 && dumpFrames[entry] < 20) {
            ++dumpFrames[entry];
            player.press(6);
        }
    };
    run.endWhen = [&run](Zelvane& game) {
        if (game.currentWorld != kLift || !game.worldLive || game.mileStone.getLocNPlay() != 2 ||
            game.liftMission.dumpNote.empty()) {
            return false;
        }
        run.keep("secondNote", game.liftMission.dumpNote);
        return true;
    };
    const zeltest::RunOutcome outcome = run.play(16000);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& out = outcome.console;
    EXPECT_EQ(zeltest::countOf(out, "Loading Lift resources\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(out, "Simple interface successfully loaded.\n"), 2);
    EXPECT_EQ(zeltest::countOf(out, "Buoyancy = "), 2);
    EXPECT_EQ(zeltest::countOf(out, "mP       = 5\n"), 2);
    EXPECT_EQ(zeltest::countOf(out, "mC       = "), 2);
    EXPECT_EQ(out.find("Unloading FreeFall resources"), std::string::npos);
    EXPECT_EQ(run.kept("missing"), "Missing/something?");
    EXPECT_EQ(run.kept("menu"), "0");
    // The gate read the pokey on its way down, below 108.2 m and falling.
    const std::string gate = run.kept("gate");
    EXPECT_LT(std::stod(gate), 108.2) << gate;
    EXPECT_LT(std::stod(gate.substr(gate.find(',') + 1)), 0.0) << gate;

    const zeltest::KeyValueFile milestones = run.persistence("lift.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 19u);
    EXPECT_EQ(achieved[lift::MissFirstPayload], "1");
    EXPECT_EQ(achieved[lift::CrashFirstPad], "0");
    EXPECT_EQ(milestones.value("nLocIScore"), "1");
    EXPECT_EQ(milestones.value("nLocDScore"), "0");
    const zeltest::ResearchLog log = run.researchLog();
    const auto starts = log.ofKind('S');
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].world(), kLift);
    const auto rest = starts[0].rest();
    ASSERT_GE(rest.size(), 2u);
    EXPECT_EQ(rest[0], "0"); // "Rookie"'s code
    EXPECT_EQ(rest[1], "0"); // variant 0
    ASSERT_EQ(log.ofKind('C').size(), 1u);
    EXPECT_EQ(log.ofKind('C')[0].rest()[0], "2");

    EXPECT_EQ(run.kept("firstNote"), "Data file: liftDatA.txt");
    EXPECT_EQ(run.kept("secondNote"), "Data file: liftDatB.txt");
    EXPECT_EQ(zeltest::countOf(out, "Dump Data: "), 2);
    const std::size_t a = out.find("data/liftDatA.txt");
    const std::size_t b = out.find("data/liftDatB.txt");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_FALSE(run.dataLines("data/liftDatA.txt").empty());
    EXPECT_FALSE(run.dataLines("data/liftDatB.txt").empty());
}

// With the selection menu asked for, the world shows its level menu, where only "Rookie" can be
// chosen on a fresh data folder; Return plays it, Q goes back to the hub and unloads the group.
TEST(LiftE2E, Lift_TheMenuOffersRookieAloneAndQGoesBackToTheHub) {
    zeltest::ScriptedRun run;
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, kLift);
    run.at(60, [&run](Zelvane& game) {
        const lift::WorldValues& w = game.liftMission;
        run.keep("menu", std::to_string(game.currentWorld) + "," + std::to_string(w.menuShowing));
        std::string enabled;
        const Submenu& menu = w.menu->menu;
        for (int e = 0; e < 4; ++e) {
            enabled += menu.categories[0].elements[static_cast<std::size_t>(e)].enabled ? "1" : "0";
        }
        run.keep("enabled", enabled);
    });
    run.tapKey(70, SDLK_RETURN);
    run.at(900, [&run](Zelvane& game) {
        const lift::WorldValues& w = game.liftMission;
        run.keep("played", std::to_string(w.menuShowing) + "," + std::to_string(w.secondStage) +
                               "," + std::to_string(static_cast<int>(w.level)) + "," +
                               std::to_string(game.worldState));
    });
    bool quitting = false;
    run.at(910, [&run, &quitting](Zelvane&) {
        quitting = true;
        run.sendKey(true, SDLK_q, 'q');
    });
    run.at(912, [&run](Zelvane&) { run.sendKey(false, SDLK_q); });
    run.endWhen = [&quitting](Zelvane& game) {
        return quitting && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("menu"), "24,1");
    EXPECT_EQ(run.kept("enabled"), "1000");
    EXPECT_EQ(run.kept("played"), "0,1,0,2");
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading FreeFall resources\n"), 1)
        << outcome.tail();
    EXPECT_EQ(run.persistence("lift.zvp").value("locNPlay"), "1");
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('S').size(), 1u);
    // The quit's exit entry, and the run's when the window closes.
    EXPECT_EQ(log.ofKind('X').size(), 2u) << log.kinds();
}

// "Rookie" played to its end with the default parse file: button 1 selects the stick script,
// the stick docks the pokey on lift 1 ("Bingo!"), the ride, the rail and the hand-over follow,
// button 1 again after the inputs are reset, the dock on lift 2 ("Bravo!"), the end of the rail.
// Button 6 during the first fall dumps the chart.
TEST(LiftE2E, Lift_RookieDocksOnBothLiftsAndCompletes) {
    zeltest::ScriptedRun run;
    zeltest::LiftPlayer player(run);
    run.enterWorld(1, kLift);
    int phaseSeen = -1;
    int completeFrame = 0;
    int dumpFrames = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        player.release();
        if (game.currentWorld != kLift || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        const int phase = game.playClock.phase;
        if (phase != phaseSeen) {
            run.keep("phases", run.kept("phases") + std::to_string(phase) + " ");
            phaseSeen = phase;
            if (phase == 1 || phase == 20) {
                player.press(1);
            }
            if (phase == 3) {
                run.keep("bingo", game.liftMission.liftLabel[0]);
            }
            if (phase == 22) {
                run.keep("bravo", game.liftMission.liftLabel[1]);
            }
            if (phase == 27) {
                completeFrame = frame;
            }
        }
        // Button 6 held for a tenth of a second in the fall, where the control tick sees it.
        if (phase == 1 && game.crafts[0]->masses[lift::kPokey].y < 140.0 && dumpFrames < 20) {
            ++dumpFrames;
            player.press(6);
        }
        player.steer(game);
    };
    run.endWhen = [&](Zelvane& game) { return completeFrame > 0 && game.playClock.phase == 27; };
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("phases");
    EXPECT_EQ(run.kept("phases"), "1 2 3 4 5 6 7 8 9 20 21 22 23 24 25 26 27 ");
    EXPECT_EQ(run.kept("bingo"), "Bingo!");
    EXPECT_EQ(run.kept("bravo"), "Bravo!");
    EXPECT_EQ(run.persistence("main.zvp").value("evComplete"), "24:1");
    const std::vector<std::string> achieved = run.persistence("lift.zvp").values("locNAchieved");
    ASSERT_EQ(achieved.size(), 19u);
    EXPECT_EQ(achieved[lift::GrabFirstPayload], "1");
    EXPECT_EQ(achieved[lift::GrabSecondPayload], "1");
    EXPECT_EQ(achieved[lift::CompleteNovice], "1");
    const zeltest::ResearchLog log = run.researchLog();
    EXPECT_EQ(log.ofKind('S').size(), 1u);
    const auto events = log.ofKind('E');
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rest()[0], "1");
    EXPECT_EQ(events[1].rest()[0], "2");
    EXPECT_EQ(log.ofKind('M').size(), 1u);
    EXPECT_FALSE(run.dataLines("data/liftDatA.txt").empty());
    EXPECT_NE(outcome.console.find("Dump Data: "), std::string::npos);
}

// Lift loads the largest image group of all the worlds. While it loads at the entry, the window
// keeps showing its veil and answers a close: the close posted at the first veil frame is taken
// by the next one's message pump while the images still load, the load stops, and the run ends
// as a close ends it: status 0, through the game's shut-down. The tests' loader holds every image
// load off the main thread from the hub's first frame until the run has seen the close answered,
// so the load lasts as long as the test needs on any machine. The run's clock moves only in the
// frame loop's sleep, which a load never reaches, so a thread of the test moves it a frame period
// every millisecond while resources load, as time passes for a player.
TEST(LiftE2E, Lift_WhileItsImagesLoadTheWindowShowsItsVeilAndAnswersAClose) {
    zeltest::UseHeldLoads loads;
    zeltest::ScriptedRun run;
    run.enterWorld(1, kLift);
    run.at(1, [&run, &loads](Zelvane&) {
        loads.hold(true);
        std::thread([&clock = run.clock] {
            while (!Tarn::winEnv().isStopping()) {
                if (Tarn::winEnv().isLoadingResources()) {
                    clock.advance(1000 / kTargetFps);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }).detach();
    });
    int veilFrames = 0;
    bool answeredWhileLoading = false;
    run.everyFrame = [&](Zelvane&, int) {
        if (!Tarn::winEnv().isLoadingResources()) {
            return;
        }
        if (++veilFrames == 1) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            run.device()->post(quit);
        } else if (Tarn::winEnv().isStopping() && !answeredWhileLoading) {
            answeredWhileLoading = true;
            loads.hold(false);
        }
    };
    run.afterRun = [&] {
        run.keep("veil", std::to_string(veilFrames));
        run.keep("answered", answeredWhileLoading ? "yes" : "no");
    };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_GE(std::stoi(run.kept("veil")), 2) << "no veil frames while the images loaded";
    EXPECT_EQ(run.kept("answered"), "yes") << "the close waited for the load to end";
    EXPECT_NE(outcome.console.find("Leaving SimpleItf destructor"), std::string::npos)
        << outcome.tail();
}

} // namespace
