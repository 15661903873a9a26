// The drop mission's level and start-point menu in a scripted run of the whole game on the real
// window: a pilot who has landed on the bridge and finished "Practice" and "Newbie" opens it.
// The frame is kept as artefacts/drop-menu.png in the build folder for a person to look at.
#include "game/Zelvane.h"
#include "support/DropFiles.h"
#include "support/ScriptedRun.h"
#include "worlds/wDrop.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(DropDisplay, DropLevelMenuWithBadges) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
    run.writeCodedData("persistence/drop.zvp",
                       zeltest::dropMilestoneLines(
                           run.profile.userName,
                           {drop::LandOnBridge, drop::CompletePractice, drop::CompleteNovice},
                           drop::Trainee, drop::Bridge));
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, drop::kWorld);
    constexpr int kShot = 120;
    run.drawFrom = kShot;
    run.screenshot(kShot, "drop-menu", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
        const Submenu& menu = drop::state().menu.menu;
        std::ostringstream seen;
        seen << game.currentWorld << " " << drop::state().menu.active;
        for (const Submenu::Category& category : menu.categories) {
            seen << " |";
            for (const Submenu::Element& element : category.elements) {
                seen << " " << element.text << (element.enabled ? "+" : "-") << element.badgeCount;
            }
            seen << " @" << category.selected;
        }
        run.keep("menu", seen.str());
    });
    run.closeWindow(kShot + 1);
    ASSERT_TRUE(run.play(kShot + 100).endedWith(0));
    // Trainee stored and selectable (Newbie done), Bridge selectable; the badges of Practice and
    // Newbie.
    EXPECT_EQ(run.kept("menu"), "23 1 | Practice+1 Newbie+1 Trainee+0 Dandy-0 Prodigy-0 @2 |"
                                " Top+0 Bridge+0 @1");
}

} // namespace
