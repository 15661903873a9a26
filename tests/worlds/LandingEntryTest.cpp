// The landing mission entered in the real game, run headless from its program folder with a
// fresh data folder: the entry through the registry, the starting-location menu driven by keys,
// the records it writes, and leaving for the hub.
#include "framework/Keyboard.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/EntryRun.h"
#include "worlds/wFFallS11.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kLanding = 13;

TEST(freeFallS11Game, EnteredFromTheHubAndLeftWithQ) {
    zeltest::EntryRun run("freeFall.txt");
    struct Seen {
        int world = -1;
        bool live = false, menu = true, loaded = false, craft = false;
        double x = 0, y = 0, sensor = 0;
        int plays = 0;
        int finalWorld = -1;
    } seen;
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, kLanding, false); };
    run.script[2] = [&seen](Zelvane& game) {
        seen.world = game.currentWorld;
        seen.live = game.worldLive;
        seen.menu = game.landingMission.menuShowing;
        seen.loaded = game.parseOk;
        seen.craft = game.crafts != nullptr && game.crafts[0] != nullptr;
        if (seen.craft) {
            seen.x = game.crafts[0]->masses[1].x;
            seen.y = game.crafts[0]->masses[1].y;
        }
        seen.sensor = game.pilotItf.blocks[0].sensors[254];
        seen.plays = game.mileStone.getLocNPlay();
        zeltest::setKey('q', -1, true);
    };
    run.script[3] = [](Zelvane&) { zeltest::setKey('q', -1, false); };
    run.script[900] = [&seen](Zelvane& game) { seen.finalWorld = game.currentWorld; };
    ASSERT_EQ(run.run(900), 0) << run.output;

    EXPECT_EQ(seen.world, kLanding);
    EXPECT_TRUE(seen.live);
    EXPECT_FALSE(seen.menu);
    EXPECT_TRUE(seen.loaded) << run.output;
    ASSERT_TRUE(seen.craft);
    EXPECT_DOUBLE_EQ(seen.x, 0.0);
    EXPECT_DOUBLE_EQ(seen.y, 393.0);
    EXPECT_GE(seen.sensor, 17.2);
    EXPECT_LT(seen.sensor, 26.2);
    EXPECT_EQ(seen.plays, 1);
    // Q waits for the fade-in, then the fade-out leads back to the hub.
    EXPECT_EQ(seen.finalWorld, 0);
    EXPECT_EQ(zeltest::countOf(run.output, "Loading FreeFall resources\n"), 1) << run.output;
    EXPECT_EQ(zeltest::countOf(run.output, "Unloading FreeFall resources\n"), 1) << run.output;
    EXPECT_LT(run.output.find("Loading FreeFall resources"),
              run.output.find("Unloading FreeFall resources"));

    const std::vector<std::string> milestones = run.record("persistence/freeFall.zvp");
    ASSERT_FALSE(milestones.empty());
    EXPECT_EQ(milestones[1], "locNPlay:1");
    EXPECT_EQ(milestones[7], "locDescr:0:GetSpark");
    EXPECT_EQ(milestones[7 + 4 * 17], "locDescr:17:CrashBottomWTrigger");
    // The best force starts as "none yet", the starting location at the top.
    EXPECT_EQ(run.after(milestones, "nLocDScore:1"), "val:99999.9");
    EXPECT_EQ(run.after(milestones, "nLocIScore:1"), "val:0");

    EXPECT_EQ(run.linesHolding("log.txt", ",13,0,S,0,0"), 1);
}

TEST(freeFallS11Game, MenuChoosesTheBridgeAndRestartsKeepIt) {
    zeltest::EntryRun run("freeFall.txt");
    struct Seen {
        bool menu = false;
        int selected = -1, badges = -1;
        bool craftDuringMenu = true;
        bool menuAfter = true;
        double x = -1, y = -1;
        int stored = -1, skips = -1;
        bool menuOnRestart = true;
        double yRestart = -1;
        int skipsRestart = -1, playsRestart = -1;
        bool survey = false;
        int questions = 0;
    } seen;
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, kLanding, true); };
    run.script[2] = [&seen](Zelvane& game) {
        const LandingMission& w = game.landingMission;
        seen.menu = w.menuShowing;
        seen.craftDuringMenu = game.crafts != nullptr;
        if (w.menu && !w.menu->categories.empty()) {
            seen.selected = w.menu->getSelectedIdx(0);
            seen.badges = w.menu->categories[0].elements[0].badgeCount +
                          w.menu->categories[0].elements[1].badgeCount;
        }
        zeltest::setKey(0, Tarn::Keyboard::kDown, true);
    };
    run.script[3] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kDown, false); };
    run.script[5] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEnter, true); };
    run.script[6] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEnter, false); };
    run.script[8] = [&seen](Zelvane& game) {
        seen.menuAfter = game.landingMission.menuShowing;
        if (game.crafts != nullptr) {
            seen.x = game.crafts[0]->masses[1].x;
            seen.y = game.crafts[0]->masses[1].y;
        }
        seen.stored = game.mileStone.getLocIScore(0);
        seen.skips = game.mileStone.getMilestones()[16].achieved;
        game.worldState = 4; // a crash: the world restarts itself
    };
    run.script[10] = [&seen](Zelvane& game) {
        seen.menuOnRestart = game.landingMission.menuShowing;
        if (game.crafts != nullptr) {
            seen.yRestart = game.crafts[0]->masses[1].y;
        }
        seen.skipsRestart = game.mileStone.getMilestones()[16].achieved;
        seen.playsRestart = game.mileStone.getLocNPlay();
        // The world's minder is installed: a first landing on the pad, on a second play, asks
        // the full survey.
        game.mileStone.surveyMinder(landing::LandOnPad);
        seen.survey = game.mileStone.isSurveyActive();
        seen.questions = game.mileStone.survey().questionCount;
    };
    ASSERT_EQ(run.run(10), 0) << run.output;

    EXPECT_TRUE(seen.menu);
    EXPECT_FALSE(seen.craftDuringMenu);
    EXPECT_EQ(seen.selected, 0); // a first entry selects Top
    EXPECT_EQ(seen.badges, 0);   // and shows no badges
    EXPECT_FALSE(seen.menuAfter);
    EXPECT_DOUBLE_EQ(seen.x, 0.0);
    EXPECT_DOUBLE_EQ(seen.y, 248.0);
    EXPECT_EQ(seen.stored, 1);
    EXPECT_EQ(seen.skips, 1);
    EXPECT_FALSE(seen.menuOnRestart);
    EXPECT_DOUBLE_EQ(seen.yRestart, 248.0);
    EXPECT_EQ(seen.skipsRestart, 2); // every Bridge entry counts, restarts included
    EXPECT_EQ(seen.playsRestart, 2);
    EXPECT_TRUE(seen.survey);
    EXPECT_EQ(seen.questions, 8);
    EXPECT_EQ(zeltest::countOf(run.output, "Loading FreeFall resources\n"), 1);

    const std::vector<std::string> milestones = run.record("persistence/freeFall.zvp");
    EXPECT_EQ(run.after(milestones, "nLocIScore:1"), "val:1");
    EXPECT_EQ(run.after(milestones, "locDescr:16:SkipBridge"), "locNAchieved:2");
    EXPECT_EQ(run.linesHolding("log.txt", ",13,0,S,1,0"), 2);
}

TEST(freeFallS11Game, MenuBadgesOnceThePadHasBeenLandedOn) {
    zeltest::EntryRun run("freeFall.txt");
    int badges = -1;
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, kLanding, false); };
    run.script[2] = [](Zelvane& game) {
        game.mileStone.addLocAchievement(2);
        game.mileStone.writeLocData();
        // The selection-menu request: the same world again, its menu open.
        game.leaveWorld(game.secondFamilyFade(), Zelvane::Leave::SelectionMenu);
        game.worldState = 4;
    };
    run.script[4] = [&badges](Zelvane& game) {
        const LandingMission& w = game.landingMission;
        if (w.menuShowing && w.menu && !w.menu->categories.empty()) {
            badges = w.menu->categories[0].elements[0].badgeCount +
                     w.menu->categories[0].elements[1].badgeCount;
        }
    };
    ASSERT_EQ(run.run(4), 0) << run.output;
    EXPECT_EQ(badges, 2);
}

TEST(freeFallS11Game, EscapeInTheMenuGoesToTheHub) {
    zeltest::EntryRun run("freeFall.txt");
    int world = -1;
    bool select = true;
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, kLanding, true); };
    run.script[2] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEscape, true); };
    run.script[3] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEscape, false); };
    run.script[400] = [&](Zelvane& game) {
        world = game.currentWorld;
        select = game.selectOnEntry;
    };
    ASSERT_EQ(run.run(400), 0) << run.output;
    EXPECT_EQ(world, 0);
    EXPECT_FALSE(select);
    EXPECT_EQ(zeltest::countOf(run.output, "Unloading FreeFall resources\n"), 1);
}

// A student's file that never fires the thrusters: from the bridge the craft drops through the
// opened bridge and hits the pad long before the roof has closed.
TEST(freeFallS11Game, FallFromTheBridgeCrashesOnThePadAndReenters) {
    zeltest::EntryRun run("freeFall.txt");
    // Nothing here reads the drawing: the frames are updated alone.
    run.drawFrames = false;
    std::ifstream source(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/freeFall.txt");
    std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    for (const char* script : {"inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))",
                               "inp0:m*g*(1+0.5*stickVR+0.25*(arrowUp-arrowDown))"}) {
        text.replace(text.find(script), std::string(script).size(), "inp0:0*m");
    }
    run.tree.write("zelNoDelete/parseFiles/freeFall.txt", text);
    struct Seen {
        int stageAfterIntro = -1;
        bool bridgeActive = true;
        int lastStage = -1;
        int pending = -1;
        int world = -1, plays = -1;
        bool menu = true;
    } seen;
    run.script[1] = [](Zelvane& game) { zeltest::enterFromHub(game, kLanding, true); };
    run.script[2] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kDown, true); };
    run.script[3] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kDown, false); };
    run.script[4] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEnter, true); };
    run.script[5] = [](Zelvane&) { zeltest::setKey(0, Tarn::Keyboard::kEnter, false); };
    // 3 s of intro at 5 ms a frame, then the first running frames.
    run.script[610] = [&seen](Zelvane& game) {
        seen.stageAfterIntro = game.playClock.phase;
        seen.bridgeActive = game.boundary.chains[1].active;
    };
    run.onFrameAlso = [&seen](Zelvane& game) {
        if (game.worldState == 3 && seen.pending < 0) {
            seen.lastStage = game.playClock.phase;
            seen.pending = game.landingMission.pendingEvent;
        }
    };
    run.script[5000] = [&seen](Zelvane& game) {
        seen.world = game.currentWorld;
        seen.plays = game.mileStone.getLocNPlay();
        seen.menu = game.landingMission.menuShowing;
    };
    ASSERT_EQ(run.run(5000), 0) << run.output;

    EXPECT_EQ(seen.stageAfterIntro, 11); // the bridge opened on the first running frame
    EXPECT_FALSE(seen.bridgeActive);
    EXPECT_EQ(seen.lastStage, 11);
    EXPECT_EQ(seen.pending, landing::CrashOnPad);
    EXPECT_EQ(seen.world, kLanding);
    EXPECT_EQ(seen.plays, 2);
    EXPECT_FALSE(seen.menu);
    EXPECT_EQ(zeltest::countOf(run.output, "Loading FreeFall resources\n"), 1);
    EXPECT_EQ(zeltest::countOf(run.output, "Unloading FreeFall resources\n"), 0);

    const std::vector<std::string> milestones = run.record("persistence/freeFall.zvp");
    EXPECT_EQ(run.after(milestones, "locDescr:10:CrashOnPad"), "locNAchieved:1");
    EXPECT_EQ(run.after(milestones, "locDescr:1:LandOnBridge"), "locNAchieved:1");
    // The roof is still open (code 6) unless the body drawn at entry was so light that it had
    // just passed 0.93 rad when the craft met the pad (code 12); it never reaches the craft.
    int crashes = 0;
    for (const std::string& line : run.record("log.txt")) {
        crashes += line.find(",13,0,C,6,") != std::string::npos ||
                           line.find(",13,0,C,12,") != std::string::npos
                       ? 1
                       : 0;
    }
    EXPECT_EQ(crashes, 1);
}

} // namespace
