// Swingline entered in the real game, run headless from its program folder with a fresh data
// folder: the entry through the registry, the level menu driven by keys, the records it writes,
// and leaving for the hub from the running level and from the menu.
#include "framework/Keyboard.h"
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/EntryRun.h"
#include "worlds/wSwing2.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The script lambdas copy what they see into a local struct while the world runs, and the checks
// follow after the run, because by then the Q press has taken the game back to world 0.
TEST(SwinglineGame, EnteredFromTheHubPlaysPracticeAndLeavesWithQ) {
    zeltest::EntryRun run("swing2.txt");
    struct Seen {
        // The starting values are the opposite of what is expected, or impossible such as -1, so a
        // script step that never ran fails the checks instead of passing by accident.
        int world = -1, level = -1, plays = -1, finalWorld = -1;
        bool menu = true, parsed = false, recorder = false;
        double zoom = 0.0;
    } seen;
    // With false as the last argument the world skips its menu and goes straight into level 0; the
    // other two tests pass true and get the menu.
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, swing2::kWorld, false); };
    run.script[2] = [&](Zelvane& game) {
        const swing2::World& w = swing2::state();
        seen.world = game.currentWorld;
        seen.menu = w.menuActive;
        seen.level = w.level;
        seen.parsed = game.parseOk;
        seen.plays = game.mileStone.getLocNPlay();
        // The recorder file must be open and lie in the data folder; a copy in the program folder
        // fails the check, as the run must not write beside its program.
        seen.recorder = game.locRecorder.isFileOpen() &&
                        std::filesystem::exists(run.dataFolder() / "locRecorder.txt") &&
                        !std::filesystem::exists(run.programFolder() / "locRecorder.txt");
        seen.zoom = game.view.zoom;
        // A letter key is passed as its character with -1 for the special code; Escape, Down and
        // Enter pass 0 and their code instead. Each press is released at the next step so that the
        // key does not stay held.
        zeltest::setKey('q', -1, true);
    };
    run.script[3] = [](Zelvane&) { zeltest::setKey('q', -1, false); };
    // This is also the last step of the run, which leaves almost 900 steps after the press for the
    // change of world to finish.
    run.script[900] = [&seen](Zelvane& game) { seen.finalWorld = game.currentWorld; };
    ASSERT_EQ(run.run(900), 0) << run.output;

    EXPECT_EQ(seen.world, swing2::kWorld);
    EXPECT_FALSE(seen.menu);
    EXPECT_EQ(seen.level, 0);
    EXPECT_TRUE(seen.parsed) << run.output;
    EXPECT_EQ(seen.plays, 1);
    EXPECT_TRUE(seen.recorder);
    EXPECT_DOUBLE_EQ(seen.zoom, 4.5);
    EXPECT_EQ(seen.finalWorld, 0);
    // One load and one unload over the whole run show that the resources were not loaded twice and
    // were released on leaving.
    EXPECT_EQ(zeltest::countOf(run.output, "Loading Swingline resources\n"), 1) << run.output;
    EXPECT_EQ(zeltest::countOf(run.output, "Simple Swing2 interface successfully loaded.\n"), 1);
    EXPECT_EQ(zeltest::countOf(run.output, "Unloading Swingline resources\n"), 1);

    const std::vector<std::string> milestones = run.record("persistence/swing2.zvp");
    // The size is asserted first because indexing a shorter record would read past its end.
    ASSERT_GT(milestones.size(), 2u);
    EXPECT_EQ(milestones[1], "locNPlay:1");
    // The second number follows the level: 0 here, 1 in the Slide test.
    EXPECT_EQ(run.linesHolding("log.txt", ",12,0,S,0,0"), 1);
}

TEST(SwinglineGame, TheMenuIgnoresEscapeAndChoosesSlide) {
    zeltest::EntryRun run("swing2.txt");
    struct Seen {
        bool menu = false, craftDuringMenu = true, menuAfterEscape = false, menuAfter = true;
        std::array<bool, 6> enabled{};
        int worldAfterEscape = -1, stored = -1, level = -1;
        double top = 0.0, zoom = 0.0;
    } seen;
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, swing2::kWorld, true); };
    run.script[2] = [&seen](Zelvane& game) {
        const swing2::World& w = swing2::state();
        seen.menu = w.menuActive;
        seen.craftDuringMenu = game.crafts != nullptr;
        // If the menu is absent or empty, the flags stay false and the comparison below fails,
        // with no null pointer followed.
        if (w.menu && !w.menu->menu.categories.empty()) {
            for (int e = 0; e < 6; ++e) {
                seen.enabled[e] = w.menu->menu.categories[0].elements[e].enabled;
            }
        }
        zeltest::setKey(0, Tarn::Keyboard::kEscape, true);
    };
    run.script[3] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEscape, false); };
    // Escape went down at step 2, so a wrongly accepted exit has 58 steps to show before the menu
    // and world are read.
    run.script[60] = [&seen](Zelvane& game) {
        seen.menuAfterEscape = swing2::state().menuActive;
        seen.worldAfterEscape = game.currentWorld;
        // One Down and then Enter choose level 1, each released before the next key.
        zeltest::setKey(0, Tarn::Keyboard::kDown, true);
    };
    run.script[61] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kDown, false); };
    run.script[63] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEnter, true); };
    run.script[64] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEnter, false); };
    run.script[66] = [&seen](Zelvane& game) {
        const swing2::World& w = swing2::state();
        seen.menuAfter = w.menuActive;
        seen.stored = game.mileStone.getLocIScore(0);
        seen.level = w.level;
        seen.top = game.view.topMax;
        seen.zoom = game.view.zoom;
    };
    ASSERT_EQ(run.run(66), 0) << run.output;

    EXPECT_TRUE(seen.menu);
    EXPECT_FALSE(seen.craftDuringMenu);
    // With a fresh data folder only the first two entries are open; the other four are disabled.
    const std::array<bool, 6> firstVisit = {true, true, false, false, false, false};
    EXPECT_EQ(seen.enabled, firstVisit);
    EXPECT_TRUE(seen.menuAfterEscape);
    EXPECT_EQ(seen.worldAfterEscape, swing2::kWorld);
    EXPECT_FALSE(seen.menuAfter);
    EXPECT_EQ(seen.stored, 1);
    EXPECT_EQ(seen.level, 1);
    // The view limit and zoom show that the level was really set up: practice has zoom 4.5, Slide
    // 9.14.
    EXPECT_DOUBLE_EQ(seen.top, 78.0);
    EXPECT_DOUBLE_EQ(seen.zoom, 9.14);
    EXPECT_EQ(run.linesHolding("log.txt", ",12,1,S,0,0"), 1);
}

TEST(SwinglineGame, QInTheMenuGoesToTheHub) {
    zeltest::EntryRun run("swing2.txt");
    int world = -1;
    bool select = true;
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, swing2::kWorld, true); };
    run.script[2] = [](Zelvane&) { zeltest::setKey('q', -1, true); };
    run.script[3] = [](Zelvane&) { zeltest::setKey('q', -1, false); };
    run.script[400] = [&](Zelvane& game) {
        world = game.currentWorld;
        select = game.selectOnEntry;
    };
    ASSERT_EQ(run.run(400), 0) << run.output;
    EXPECT_EQ(world, 0);
    // The world was entered with the menu requested, so the flag must have been cleared by the
    // time the hub is back.
    EXPECT_FALSE(select);
    EXPECT_EQ(zeltest::countOf(run.output, "Unloading Swingline resources\n"), 1);
}

} // namespace
