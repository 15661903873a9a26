// The gymnast world (world 27) end to end, entered through the registry: the level submenu at
// every entry, Hole in ONE chosen with Down and Return and kept in "gymnast.zvp", the figure
// hanging by its hand from the random pin, Q back to the hub through the world's tear-down; and
// the boundary left empty for a world that reads none and for the submenu after a restart.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wGymnast.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The second test files its own world under this index, and that world's init sets up no boundary
// of its own.
constexpr int kBareWorld = 41;

// Sends the game to the world as a hub door does.
void switchTo(Zelvane& game, int index, bool restart = false) {
    // The flag is written both ways, so a plain switch also clears a restart asked for earlier.
    game.restartWorld = restart;
    game.nextWorld = index;
    game.worldState = 4;
}

// A null menu counts as closed. The test of crafts lets callers index crafts[0] afterwards;
// worldState is left for them to check.
bool flying(const Zelvane& game) {
    const gymnast::WorldValues& w = gymnast::worldValues();
    return game.currentWorld == gymnast::kWorld && game.worldLive && game.crafts != nullptr &&
           !(w.menu && w.menu->active);
}

// The world's values come from a global accessor, not from the game, so the current world is
// checked before the menu is believed.
bool submenuShows(const Zelvane& game) {
    const gymnast::WorldValues& w = gymnast::worldValues();
    return game.currentWorld == gymnast::kWorld && game.worldLive && w.menu && w.menu->active;
}

// Chains, patches and grips in that order: "1 0 3" is one chain, no patch and three grips.
std::string boundaryCounts(const Zelvane& game) {
    return std::to_string(game.boundary.chains.size()) + " " +
           std::to_string(game.boundary.patches.size()) + " " +
           std::to_string(game.boundary.grips.size());
}

TEST(GymnastE2E, Gymnast_HoleInOneChosenTheFigureHangsAndQToTheHub) {
    zeltest::ScriptedRun run;
    run.enterWorld(1, gymnast::kWorld);
    // Down has to come before Return: a fresh data folder starts on Practice, and Down moves the
    // choice to Hole in ONE.
    run.tapKey(6, SDLK_DOWN);
    run.tapKey(12, SDLK_RETURN);
    int stage = 0;
    int mark = 0;
    // The branches are exclusive, so a frame advances at most one stage, and Q goes down and up in
    // different frames.
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (stage == 0 && submenuShows(game)) {
            run.keep("firstMenu", "shown");
            stage = 1;
        } else if (stage == 1 && flying(game) && game.worldState == 2 &&
                   game.playClock.playTime > 1.0) {
            const gymnast::WorldValues& w = gymnast::worldValues();
            const TTMass& hand = game.crafts[0]->masses[gymnast::kHand];
            const TTMass& head = game.crafts[0]->masses[0];
            std::ostringstream seen;
            // Level, hand within 0.01 of the pin, head below the hand, the first integer input,
            // then the three boundary counts.
            seen << w.level << " " << (std::hypot(hand.x - w.pin.x, hand.y - w.pin.y) < 0.01) << " "
                 << (head.y < hand.y) << " " << game.pilotItf.blocks[0].sensorInts[0] << " "
                 << boundaryCounts(game);
            run.keep("hanging", seen.str());
            run.sendKey(true, SDLK_q, 'q');
            stage = 2;
        } else if (stage == 2) {
            run.sendKey(false, SDLK_q, 'q');
            stage = 3;
        } else if (stage == 3 && game.currentWorld == 0 && game.worldLive) {
            switchTo(game, gymnast::kWorld);
            stage = 4;
            mark = frame;
        } else if (stage == 4 && submenuShows(game) && frame > mark + 2) {
            run.keep("again", std::to_string(gymnast::worldValues().menu->menu.getSelectedIdx(0)));
            stage = 5;
        }
    };
    run.endWhen = [&](Zelvane&) { return stage == 5; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("firstMenu"), "shown");
    // Hole in ONE has one grip where Practice, in the next test, has three.
    EXPECT_EQ(run.kept("hanging"), "1 1 1 1 1 0 1") << outcome.tail(30);
    // The submenu opens on the level chosen last time, not on Practice.
    EXPECT_EQ(run.kept("again"), "1");
    // No real score, one integer score: the level.
    const zeltest::KeyValueFile milestones = run.persistence("gymnast.zvp");
    EXPECT_EQ(milestones.value("nLocDScore"), "0");
    EXPECT_EQ(milestones.value("nLocIScore"), "1");
    EXPECT_EQ(milestones.values("val"), std::vector<std::string>{"1"});
    // The second entry counts as a play although it got no further than the submenu.
    EXPECT_EQ(milestones.value("locNPlay"), "2");

    const std::string& c = outcome.console;
    EXPECT_NE(c.find("Loading Gymnast resources"), std::string::npos);
    EXPECT_NE(c.find("Pin location: "), std::string::npos);
    EXPECT_NE(c.find("NewWorld,Gymnast1"), std::string::npos);
    const char* const destroy[] = {"Entering wGymnastDestroy",
                                   "Unloading Gymnast resources",
                                   "Flag A",
                                   "Flag B",
                                   "Flag C",
                                   "Flag D",
                                   "Leaving wGymnastDestroy"};
    std::size_t at = 0;
    for (const char* line : destroy) {
        // Each search starts at the previous match, so the lines must come in this order, with
        // other output allowed between them. The assertion stops the test before a failed search
        // could be used as a start.
        at = c.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << outcome.tail(30);
    }
}

TEST(GymnastE2E, Gymnast_LeavesNoBoundaryBehind) {
    zeltest::ScriptedRun run;
    run.fileWorld(kBareWorld, [&run](Zelvane& game) {
        WorldRegistry::World w;
        w.init = std::function<void()>([&run, &game] {
            game.initItfData();
            // Counted straight after initItfData, so anything the gymnast world left in the
            // boundary would show here.
            run.keep("bare", boundaryCounts(game));
            game.worldLive = true;
        });
        w.destroy = std::function<void()>([&game] { game.destroyWorldCommon("", ""); });
        return w;
    });
    run.enterWorld(1, gymnast::kWorld);
    int stage = 0;
    int mark = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        // Stages 0 to 2 and 3 to 5 are the same path, submenu, Return released, flying, walked
        // once per entry.
        if ((stage == 0 || stage == 3) && submenuShows(game)) {
            if (stage == 3) {
                // Entered again as after a crash: the submenu over an empty boundary.
                run.keep("restart", boundaryCounts(game));
            }
            run.sendKey(true, SDLK_RETURN, '\r');
            mark = frame;
            ++stage;
        } else if ((stage == 1 || stage == 4) && frame == mark + 1) {
            run.sendKey(false, SDLK_RETURN, '\r');
            ++stage;
        } else if (stage == 2 && flying(game) && game.playClock.worldClock > 1.0) {
            // The filled boundary is recorded first; without it the later zeros would prove
            // nothing.
            run.keep("flying", boundaryCounts(game));
            // The submenu is closed while flying, so stage 3 can only match the one opened by the
            // new entry.
            switchTo(game, gymnast::kWorld, true);
            stage = 3;
        } else if (stage == 5 && flying(game)) {
            // Leaving in mid-flight means the bare world follows a world whose boundary was in
            // use.
            switchTo(game, kBareWorld);
            stage = 6;
        }
    };
    run.endWhen = [&](Zelvane& game) {
        return stage == 6 && game.currentWorld == kBareWorld && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("flying"), "1 0 3");
    EXPECT_EQ(run.kept("restart"), "0 0 0");
    EXPECT_EQ(run.kept("bare"), "0 0 0");
    // AddressSanitizer names itself in its reports, so in a build that has it a bad memory access
    // during these switches fails the test too.
    EXPECT_EQ(outcome.errors.find("Sanitizer"), std::string::npos) << outcome.errors;
}

} // namespace
