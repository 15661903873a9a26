// Sherwood (world 29) end to end with the shipped module and a scripted mouse, entered through the
// registry. The course has no goal, so the runs go as far as the world allows: the submenu with
// "Path Minder" shut, the 2D practice chosen and pushed up and to the right by a drag in the disk
// (the needle turns, the tracer leaves markers), Z resets into the same level, Escape brings the
// submenu back, the 1D practice pushed right by a drag to the box's end, and Q leaves for the hub
// with the exit entry. A stored "Path Minder" builds the balloon craft, which floats and moves
// with a push in its disk.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ScriptedRun.h"
#include "support/Settled.h"
#include "support/SherwoodRecord.h"
#include "toolkit/Tracer.h"
#include "worlds/wSherwood.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using namespace sherwood;

// The run's window is 968 by 726 pixels.
constexpr double kWidth = 968.0;
constexpr double kHeight = 726.0;

int px(double fx) {
    return static_cast<int>(fx * kWidth + 0.5);
}
int py(double fy) {
    return static_cast<int>((1.0 - fy) * kHeight + 0.5);
}

int markers(const Tracer& tracer) {
    return tracer.filling ? tracer.next : tracer.count;
}

TEST(SherwoodE2E, Sherwood_SubmenuTwoDResetSelectionMenuOneDAndQuit) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, kWorld);
    run.at(5, [&run](Zelvane& game) {
        const State& w = state();
        std::ostringstream seen;
        seen << game.currentWorld << " " << w.menuActive() << " " << (game.crafts == nullptr);
        if (w.menu) {
            for (const Submenu::Element& e : w.menu->menu.categories[0].elements) {
                seen << "|" << e.text << ":" << e.enabled;
            }
        }
        run.keep("menu", seen.str());
    });
    // Down twice stops on the 2D practice; Return chooses it.
    run.tapKey(10, SDLK_DOWN);
    run.tapKey(20, SDLK_DOWN);
    run.at(30, [&run](Zelvane&) {
        run.keep("selected", std::to_string(state().menu->menu.getSelectedIdx(0)));
    });
    run.tapKey(40, SDLK_RETURN);
    // The start entry is handed to the records at once, and in the log once they have written it.
    run.at(50, [&run](Zelvane& game) {
        zeltest::settled(game.keyManager.records());
        int starts = 0;
        for (const zeltest::LogEntry& e :
             zeltest::readResearchLog(game.dataFolder + "log.txt").ofKind('S')) {
            starts += e.world() == kWorld && e.level() == kPractice2D ? 1 : 0;
        }
        run.keep("start", std::to_string(starts) + " " + std::to_string(game.worldState));
    });
    // Running from about frame 645: a press in the disk up and to the right, dragged further.
    run.mouseMove(700, px(0.5 + 0.0675), py(0.22 + 0.09));
    run.mouseLeft(701, true);
    run.mouseMove(760, px(0.5 + 0.08), py(0.22 + 0.1));
    run.at(900, [&run](Zelvane& game) {
        const State& w = state();
        const MassMotion m = game.crafts[0]->getMassMotion(0, 0);
        std::ostringstream seen;
        seen << w.level << " " << w.input.state << " " << (m.x > 40.3) << (m.y > 15.3)
             << (m.vx > 0.5) << (m.vy > 0.5) << " " << (w.needle < 3.2) << " "
             << w.tracerRule.started << " " << (markers(*w.tracer) >= 2);
        run.keep("push", seen.str());
    });
    run.mouseLeft(901, false);
    // Z resets into the same level without the submenu.
    run.tapKey(1000, SDLK_z, 'z');
    run.at(1850, [&run](Zelvane& game) {
        std::ostringstream seen;
        seen << game.currentWorld << " " << state().menuActive() << " " << state().level << " "
             << game.mileStone.getLocNPlay() << " " << game.worldState;
        run.keep("reset", seen.str());
    });
    // Running again from about frame 1800. Escape brings the submenu back; Up and Return choose
    // the 1D practice.
    run.tapKey(1900, SDLK_ESCAPE);
    run.at(2150, [&run](Zelvane& game) {
        run.keep("again", std::to_string(game.currentWorld) + " " +
                              std::to_string(state().menuActive()) + " " +
                              std::to_string(state().menu->menu.getSelectedIdx(0)));
    });
    run.tapKey(2200, SDLK_UP);
    run.tapKey(2220, SDLK_RETURN);
    // Running from about frame 2825: a drag to the box's right end pushes right at full force
    // (held there past the end).
    run.mouseMove(2900, px(0.5), py(0.12));
    run.mouseLeft(2901, true);
    run.mouseMove(2920, px(0.69), py(0.12)); // just past the end
    run.at(3100, [&run](Zelvane& game) {
        const State& w = state();
        const MassMotion m = game.crafts[0]->getMassMotion(0, 0);
        std::ostringstream seen;
        seen << w.level << " " << w.input.state << " " << w.input.u << " " << (m.x > 40.5) << " "
             << (m.vx > 1.0) << " " << std::abs(m.y - 5.0) << " "
             << game.pilotItf.blocks[0].commands[0];
        run.keep("push1D", seen.str());
    });
    run.mouseLeft(3101, false);
    run.tapKey(3200, SDLK_q, 'q');
    bool quit = false;
    run.at(3200, [&quit](Zelvane&) { quit = true; });
    run.endWhen = [&quit](Zelvane& game) {
        return quit && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(3800);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(run.kept("menu"), "29 1 1|Sherwood Practice 1D:1|Sherwood Practice 2D:1|"
                                "Path Minder:0");
    EXPECT_EQ(run.kept("selected"), "1");
    EXPECT_EQ(run.kept("start"), "1 1");
    // Pushing, moved up and to the right and still going, the needle off its rest, the tracer
    // started by itself with its markers.
    EXPECT_EQ(run.kept("push"), "1 1 1111 1 1 1");
    EXPECT_EQ(run.kept("reset"), "29 0 1 2 2");
    EXPECT_EQ(run.kept("again"), "29 1 1");
    // Full force to the right from the box's end; the body keeps its height.
    EXPECT_EQ(run.kept("push1D"), "0 1 1 1 1 0 1");
    EXPECT_EQ(zeltest::countOf(outcome.console, "Selected event level = 1\n"), 1)
        << outcome.tail(40);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Selected event level = 0\n"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Sherwood resources\n"), 1);

    const zeltest::KeyValueFile milestones = run.persistence("sherwood.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "3");
    EXPECT_EQ(milestones.values("locNAchieved").at(kEventLevel1), "2");
    EXPECT_EQ(milestones.values("locNAchieved").at(kEventLevel0), "1");
    EXPECT_EQ(milestones.values("val").at(26), "0"); // integer score 0 follows the 26 reals

    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().kind(), 'X') << log.kinds();
    EXPECT_EQ(log.entries.back().text.substr(log.entries.back().text.size() - 4), ",X,0");
    std::string starts;
    for (const zeltest::LogEntry& e : log.ofKind('S')) {
        if (e.world() == kWorld) {
            starts += std::to_string(e.level());
        }
    }
    EXPECT_EQ(starts, "110");
}

TEST(SherwoodE2E, Sherwood_StoredPathMinderFloatsAndMovesWithAPush) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    run.writeCodedData("persistence/sherwood.zvp",
                       zeltest::sherwoodRecord(run.profile.userName, kPathMinder));
    run.enterWorld(1, kWorld);
    run.mouseMove(2, px(0.5), py(0.5));
    // Running from about frame 600; two seconds later it has not sunk.
    run.at(1000, [&run](Zelvane& game) {
        const MassMotion m = game.crafts[0]->getMassMotion(0, 1);
        std::ostringstream seen;
        seen << state().level << " " << state().menuActive() << " " << game.crafts[0]->nMasses
             << " " << (std::abs(m.y - 17.0) < 0.1) << (std::abs(m.x - 40.0) < 0.1);
        run.keep("float", seen.str());
    });
    run.mouseMove(1001, px(0.15 + 0.1), py(0.21));
    run.mouseLeft(1002, true);
    run.at(1300, [&run](Zelvane& game) {
        const MassMotion m = game.crafts[0]->getMassMotion(0, 1);
        run.keep("pushed", std::to_string(m.x > 41.0) + " " + std::to_string(m.vx > 0.5));
    });
    run.closeWindow(1301);
    ASSERT_TRUE(run.play(1400).endedWith(0));
    EXPECT_EQ(run.kept("float"), "2 0 5 11");
    EXPECT_EQ(run.kept("pushed"), "1 1");
}

} // namespace
