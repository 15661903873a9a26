// The lift mission (world 24) in scripted runs of the whole game on the real window: the level
// menu with the "Rookie" badge (artefacts/lift-menu.png), the first docking with the lasers and
// the canopy stops (artefacts/lift-dock.png) and the completion title
// (artefacts/lift-complete.png).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/LiftPlayer.h"
#include "support/ScriptedRun.h"
#include "worlds/wLift.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kLift = 24;

// The name goes without folder or extension, as it is given to run.screenshot.
bool artefactSaved(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

// A world file of an earlier visit in which "Rookie" was completed once.
std::vector<std::string> rookieDone(const std::string& user) {
    // The 19 is a literal, while the loop below writes four lines for each entry of
    // lift::eventNames(), so a new event changes only the loop's output.
    std::vector<std::string> lines = {user,
                                      "locNPlay:1",
                                      "locPlayTimeTag: 0",
                                      "locParseTimeTag:0",
                                      "locPrevParseTimeTag:0",
                                      "locLastSurvey:0",
                                      "nLocMS:19"};
    const std::vector<std::string>& names = lift::eventNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        lines.push_back("locDescr:" + std::to_string(i) + ":" + names[i]);
        // The index is compared with lift::CompleteNovice, so the names have to stand in the order
        // of those constants.
        lines.push_back(std::string("locNAchieved:") + (i == lift::CompleteNovice ? "1" : "0"));
        lines.push_back("locNSvy:1");
        lines.push_back("locSvyTime:0");
    }
    lines.insert(lines.end(), {"nLocDScore:0", "nLocIScore:1", "val:0"});
    return lines;
}

TEST(LiftDisplay, Lift_TheLevelMenuWithTheRookieBadge) {
    zeltest::ScriptedRun run;
    run.writeCodedData("persistence/lift.zvp", rookieDone(run.profile.userName));
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, kLift);
    run.drawFrom = 145;
    run.screenshot(150, "lift-menu", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
        const Submenu& menu = game.liftMission.menu->menu;
        std::string seen;
        for (const auto& element : menu.categories[0].elements) {
            // Two digits per row, enabled and then badge count: "11100000" reads as 11, 10, 00,
            // 00, so the first row is enabled with one badge, the second enabled without one, and
            // the last two are disabled.
            seen += std::to_string(element.enabled) + std::to_string(element.badgeCount);
        }
        run.keep("menu", seen);
    });
    run.closeWindow(152);
    ASSERT_TRUE(run.play(400).endedWith(0));
    EXPECT_EQ(run.kept("menu"), "11100000"); // "Wily" open, one badge on "Rookie"
    EXPECT_TRUE(artefactSaved("lift-menu"));
}

// The frames of the two shots aren't known beforehand. The per-frame callback watches the
// mission's phase and books each shot when its phase first appears, while the player flies the
// craft.
TEST(LiftDisplay, Lift_DockingAtLiftOneAndTheMissionComplete) {
    zeltest::ScriptedRun run;
    zeltest::LiftPlayer player(run);
    run.enterWorld(1, kLift);
    int dockShot = 0;
    int completeShot = 0;
    int phaseSeen = -1;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        // Comes before the early return below, so that a key pressed in one frame is let go in the
        // next even if the world is no longer running.
        player.release();
        // One frame after the dock shot, drawFrom moves beyond the 70000 frames given to play. The
        // completeShot test keeps this from undoing a drawFrom already set for the last shot.
        if (dockShot > 0 && frame == dockShot + 1 && completeShot == 0) {
            run.drawFrom = 70001; // nothing drawn again until the last shot
        }
        if (game.currentWorld != kLift || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        const int phase = game.playClock.phase;
        // Acts only when the phase changes, so a phase lasting many frames gets one key press, not
        // one per frame.
        if (phase != phaseSeen) {
            phaseSeen = phase;
            if (phase == 1 || phase == 20) {
                player.press(1);
            }
            if (phase == 4 && dockShot == 0) { // the lasers on the payload
                // With phase 4 first seen at frame 5000, drawing starts at 5037, the shot is taken
                // at 5040 and drawing stops again at 5041.
                dockShot = frame + 40;
                run.drawFrom = dockShot - 3;
                run.screenshot(dockShot, "lift-dock", [&run](Zelvane& g, const auto&) {
                    run.keep("dock", std::to_string(g.liftMission.beam[0]) +
                                         std::to_string(g.playClock.phase));
                });
            }
            if (phase == 27 && completeShot == 0) {
                completeShot = frame + 40;
                run.drawFrom = completeShot - 3;
                run.screenshot(completeShot, "lift-complete", [&run](Zelvane& g, const auto&) {
                    run.keep("complete", std::to_string(g.playClock.phase));
                });
            }
        }
        player.steer(game);
    };
    run.screenshot(70001, "lift-unused");
    run.drawFrom = 70001;
    // A completeShot of 0 means that the shot isn't booked yet; without that test, lastFrame > 0
    // would end the run almost at once.
    run.endWhen = [&](Zelvane&) { return completeShot > 0 && lastFrame > completeShot; };
    ASSERT_TRUE(run.play(70000).endedWith(0));
    // Two values side by side, not fourteen: beam[0] is 1 and the phase is still 4, forty frames
    // after it was first seen.
    EXPECT_EQ(run.kept("dock"), "14");
    EXPECT_EQ(run.kept("complete"), "27");
    EXPECT_TRUE(artefactSaved("lift-dock"));
    EXPECT_TRUE(artefactSaved("lift-complete"));
}

} // namespace
