// The drop mission (world 23, "Drop") played by the harness: the real game in a child process,
// headless, on a fresh data folder, checked against the records it writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/DropFiles.h"
#include "support/ScriptedRun.h"
#include "worlds/wDrop.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// Counts of a text in the console.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// What the world holds a few frames after its entry: its index, the menu, the level and start,
// the body's place, the parse result.
void keepEntry(zeltest::ScriptedRun& run, Zelvane& game, const std::string& name) {
    const DropMission& w = drop::state();
    std::ostringstream seen;
    seen << game.currentWorld << " " << w.menu.active << " " << w.level << " " << w.start << " "
         << game.parseOk << " ";
    if (game.crafts != nullptr) {
        seen << game.crafts[0]->masses[1].x << "," << game.crafts[0]->masses[1].y;
    }
    run.keep(name, seen.str());
}

TEST(DropE2e, EnteredFromTheHubAsNewbieFromTheTopAndLeftWithQ) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
    run.enterWorld(1, drop::kWorld);
    run.at(5, [&run](Zelvane& game) { keepEntry(run, game, "entry"); });
    // Q once the fade-in is over; the fade-out leads back to the hub.
    run.tapKey(700, SDLK_q, 'q');
    bool entered = false;
    run.endWhen = [&entered](Zelvane& game) {
        entered = entered || game.currentWorld == drop::kWorld;
        return entered && game.currentWorld == 0 && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(2000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(run.kept("entry"), "23 0 1 0 1 0,393");
    EXPECT_EQ(count(outcome.console, "Loading Drop resources\n"), 1u) << outcome.console;
    EXPECT_EQ(count(outcome.console, "Unloading Drop resources\n"), 1u) << outcome.console;
    EXPECT_LT(outcome.console.find("Loading Drop resources"),
              outcome.console.find("Unloading Drop resources"));

    const zeltest::KeyValueFile milestones = run.persistence("drop.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    EXPECT_EQ(milestones.values("locNAchieved").size(), 19u);
    // The scores as made: Prodigy's best reset at once, the level and start as first read.
    EXPECT_EQ(milestones.value("nLocDScore"), "1");
    EXPECT_EQ(milestones.value("nLocIScore"), "5");
    const std::vector<std::string> values = milestones.values("val");
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(std::stod(values[0]), drop::kNoBest);
    EXPECT_EQ(std::vector<std::string>(values.begin() + 1, values.end()),
              (std::vector<std::string>{"0", "0", "1", "0", "0"}));

    const zeltest::ResearchLog log = run.researchLog();
    const std::vector<zeltest::LogEntry> starts = log.ofKind('S');
    ASSERT_GE(starts.size(), 1u);
    EXPECT_EQ(starts[0].world(), drop::kWorld);
    EXPECT_EQ(starts[0].level(), drop::Newbie);
    EXPECT_EQ(starts[0].rest(), (std::vector<std::string>{"0", "0"}));
}

TEST(DropE2e, SelectionMenuChoosesPracticeFromTheTop) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, drop::kWorld);
    run.at(4, [&run](Zelvane& game) { keepEntry(run, game, "menu"); });
    // A first entry selects Newbie and Top; Up moves to Practice, Return chooses.
    run.tapKey(6, SDLK_UP);
    run.tapKey(40, SDLK_RETURN);
    run.at(60, [&run](Zelvane& game) { keepEntry(run, game, "after"); });
    run.closeWindow(61);
    const zeltest::RunOutcome outcome = run.play(200);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(run.kept("menu"), "23 1 1 0 1 ");
    EXPECT_EQ(run.kept("after"), "23 0 0 0 1 0,393");
    const zeltest::KeyValueFile milestones = run.persistence("drop.zvp");
    const std::vector<std::string> values = milestones.values("val");
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[3], "0"); // the level: Practice
    EXPECT_EQ(values[4], "0"); // the start: Top
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('S').size(), 1u);
    EXPECT_EQ(log.ofKind('S')[0].level(), drop::Practice);
}

} // namespace
