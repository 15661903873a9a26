// The drop mission in scripted runs of the whole game on the real window, each frame kept in the
// build folder for a person to look at: the level and start-point menu of a pilot who has landed
// on the bridge and finished "Practice" and "Newbie" (artefacts/drop-menu.png), "Newbie" riding
// the first belt with the halo out (drop-course.png), "Prodigy" in the laser slot
// (drop-prodigy.png), "Practice" on the piers (drop-piers.png) and complete
// (drop-practice-complete.png), and a file that does not parse (drop-parse-error.png).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/DropFiles.h"
#include "support/DropPilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wDrop.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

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
        const Submenu& menu = game.dropMission->menu.menu;
        std::ostringstream seen;
        seen << game.currentWorld << " " << game.dropMission->menu.active;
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

bool artefactSaved(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (name + ".png"));
}

// A run of the level from the bridge (landed on before) with a pad on the default file: the
// player rides the belts at their speeds (so the halo comes out around the hook) or falls at a
// steady pace, with feedback code 6 in the profile.
struct CourseRun {
    CourseRun(zeltest::ScriptedRun& r, int level) : run(r), pilot(r) {
        run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.profile.feedbackCode = drop::kFeedbackShown;
        run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
        run.writeCodedData("persistence/drop.zvp",
                           zeltest::dropMilestoneLines(run.profile.userName, {drop::LandOnBridge},
                                                       level, drop::Bridge));
        run.enterWorld(1, drop::kWorld);
    }
    // Once a frame: answers whether the course runs.
    bool fly(Zelvane& game, bool rideBelts) {
        if (game.currentWorld != drop::kWorld || game.worldState != 2 || game.crafts == nullptr ||
            game.dropMission->menu.active) {
            return false;
        }
        const DropMission& w = *game.dropMission;
        const double vy = game.pilotItf.blocks[0].sensors[131];
        const double vRef =
            rideBelts ? w.beltSpeed[static_cast<std::size_t>(std::min(w.beltIndex, 2))] : -9.0;
        pilot.accelerate(std::clamp(3.0 * (vRef - vy), -1.8, 1.8));
        return w.stage == 12;
    }
    zeltest::ScriptedRun& run;
    zeltest::DropPilot pilot;
};

// "Newbie" on the course: the craft riding the first belt with the halo around its hook point,
// flowers falling, and a caught flower's powder setting off.
TEST(DropDisplay, NewbieRidingTheFirstBeltWithTheHalo) {
    zeltest::ScriptedRun run;
    CourseRun course(run, drop::Newbie);
    int shot = 0;
    int last = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        last = frame;
        if (!course.fly(game, true) || shot > 0) {
            return;
        }
        const DropMission& w = *game.dropMission;
        if (w.halo.shown && w.flowerCount >= 1) {
            shot = frame + 30;
            run.drawFrom = shot - 2;
            run.screenshot(shot, "drop-course", [&run](Zelvane& g, const auto&) {
                const DropMission& m = *g.dropMission;
                run.keep("course", std::to_string(m.beltIndex) + " " +
                                       std::to_string(m.halo.shown) + " " +
                                       std::to_string(m.flowerCount > 0));
            });
        }
    };
    run.window = true;
    run.drawFrom = 70001;
    run.endWhen = [&](Zelvane&) { return shot > 0 && last > shot; };
    ASSERT_TRUE(run.play(12000).endedWith(0));
    EXPECT_EQ(run.kept("course"), "0 1 1");
    EXPECT_TRUE(artefactSaved("drop-course"));
}

// "Prodigy" in the laser slot: the countdown clock top left, the trusses and a zapping beam.
TEST(DropDisplay, ProdigyInTheLaserSlotWithTheCountdown) {
    zeltest::ScriptedRun run;
    CourseRun course(run, drop::Prodigy);
    bool placed = false;
    std::string trace;
    int shot = 0;
    int last = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        last = frame;
        if (!course.fly(game, false) || shot > 0) {
            return;
        }
        // The craft is put over the slot at the course's start (the fall past the belts is
        // another picture's), and the flowers that would reach it wilt first.
        DropMission& w = *game.dropMission;
        TinkerToy& craft = *game.crafts[0];
        if (!placed) {
            placed = true;
            craft.shiftMassRangeTo(1, 0, craft.nMasses - 1, 0.0, 12.0);
            for (int m = 0; m < craft.nMasses; ++m) {
                craft.masses[static_cast<std::size_t>(m)].vy = -8.0;
            }
        }
        const MassMotion pokey = game.crafts[0]->getMassMotion(0, 0);
        for (drop::Flower& f : w.flowers) {
            if (std::hypot(f.x - pokey.x, f.y - pokey.y) < 6.0) {
                f.state = 0;
            }
        }
        if (frame % 200 == 0) {
            trace += std::to_string(frame) + ": y " +
                     std::to_string(game.crafts[0]->getMassMotion(0, 0).y) + " section " +
                     std::to_string(w.section) + " intact " +
                     std::to_string(game.crafts[0]->intact) + "\n";
            run.keep("trace", trace);
        }
        if (w.laserZapping[0]) {
            shot = frame + 12;
            run.drawFrom = shot - 2;
            run.screenshot(shot, "drop-prodigy", [&run](Zelvane& g, const auto&) {
                const DropMission& m = *g.dropMission;
                run.keep("slot", std::to_string(m.section) + " " + std::to_string(m.stage));
            });
        }
    };
    run.window = true;
    run.drawFrom = 70001;
    run.endWhen = [&](Zelvane&) { return shot > 0 && last > shot; };
    ASSERT_TRUE(run.play(4000).endedWith(0)) << run.kept("trace");
    EXPECT_EQ(run.kept("slot"), "5 12");
    EXPECT_TRUE(artefactSaved("drop-prodigy"));
}

// "Practice" from the top flown to its end: the craft caught on the pier springs, and the
// "Practice Session Complete" panel.
TEST(DropDisplay, PracticeCaughtOnThePiersAndComplete) {
    zeltest::ScriptedRun run;
    zeltest::DropPilot pilot(run);
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
    run.writeCodedData(
        "persistence/drop.zvp",
        zeltest::dropMilestoneLines(run.profile.userName, {}, drop::Practice, drop::Top));
    run.enterWorld(1, drop::kWorld);
    int end = 0;
    int last = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        last = frame;
        if (game.currentWorld != drop::kWorld || game.worldState != 2 || game.crafts == nullptr ||
            game.dropMission->menu.active) {
            return;
        }
        if (pilot.fly(game) && end == 0) {
            end = frame;
            run.drawFrom = end + 38;
            run.screenshot(end + 40, "drop-piers", [&run](Zelvane& g, const auto&) {
                const DropMission& m = *g.dropMission;
                run.keep("piers", std::to_string(m.rightPier) + std::to_string(m.leftPier));
            });
            run.screenshot(end + 400, "drop-practice-complete", [&run](Zelvane& g, const auto&) {
                run.keep("complete", std::to_string(g.dropMission->stage));
            });
        }
        if (end > 0 && frame == end + 41) {
            run.drawFrom = end + 398;
        }
    };
    run.window = true;
    run.drawFrom = 70001;
    run.endWhen = [&](Zelvane&) { return end > 0 && last > end + 400; };
    ASSERT_TRUE(run.play(60000).endedWith(0)) << run.kept("stages");
    EXPECT_EQ(run.kept("piers"), "11");
    EXPECT_EQ(run.kept("complete"), "99");
    EXPECT_TRUE(artefactSaved("drop-piers"));
    EXPECT_TRUE(artefactSaved("drop-practice-complete"));
}

// A student's file that does not parse: the still scene with the parse-error text.
TEST(DropDisplay, ParseErrorOverTheStillScene) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
    run.writeData("parseFiles/drop.txt",
                  "timeTag:77\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\nnInputs:1\n");
    run.enterWorld(1, drop::kWorld);
    constexpr int kShot = 400;
    run.drawFrom = kShot - 2;
    run.screenshot(kShot, "drop-parse-error", [&run](Zelvane& game, const auto&) {
        run.keep("parse", std::to_string(game.currentWorld) + " " + std::to_string(game.parseOk));
    });
    run.closeWindow(kShot + 1);
    ASSERT_TRUE(run.play(kShot + 100).endedWith(0));
    EXPECT_EQ(run.kept("parse"), "23 0");
    EXPECT_TRUE(artefactSaved("drop-parse-error"));
}

} // namespace
