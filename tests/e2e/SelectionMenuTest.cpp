// The scenario of the testing page's section on scripted runs, as written there.
#include "e2e/TestWorld.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"

#include <gtest/gtest.h>

namespace {

TEST(TestWorld, TheSelectionMenuRequestReentersTheWorldWithItsMenuOpen) {
    zeltest::ScriptedRun run; // a temporary tree, a fixed profile and calendar
    auto seen = std::make_shared<testworld::Observed>();
    run.fileWorld(testworld::kIndex, [seen](Zelvane& game) { return testworld::make(game, seen); });
    run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    run.enterWorld(1, testworld::kIndex); // as a hub door asks, after frame 1
    run.tapKey(150, SDLK_ESCAPE, 27);     // the selection-menu request
    run.endWhen = [seen](Zelvane& game) { return seen->entries == 2 && game.worldState == 2; };
    run.afterRun = [&run, seen] { run.keep("seen", seen->text()); };
    ASSERT_TRUE(run.play(1000).endedWith(0));
    EXPECT_TRUE(testworld::Observed::fromText(run.kept("seen")).selectOnEntry);
    // Two start entries; the parse file, unchanged, is logged at the first entry only; the
    // window closed, the run's exit entry.
    EXPECT_EQ(run.researchLog().kinds(), "SP" + std::string(26, '_') + "SX");
    EXPECT_EQ(run.persistence(testworld::kWorldFile).value("locNPlay"), "2");
}

} // namespace
