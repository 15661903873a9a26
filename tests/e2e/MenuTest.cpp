// The menu hub in the real game, headless, from a fresh data folder with the shipped pilot
// module: the start in the hub, a flight into the landing door by the arrow keys of a player
// watching the craft, Q back from the landing mission, a crash into a wall, the selection-menu
// request and Q ending the program; and the badges of a seeded main file.
#include "framework/Environment.h"
#include "framework/ResourceGroup.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinImage.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/HeldLoads.h"
#include "support/HubPlayer.h"
#include "support/ScriptedRun.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The landing door's centre (door 0 of the shipped room).
constexpr double kDoorX = 3.8;
constexpr double kDoorY = 3.4;

using Player = zeltest::HubPlayer;

bool hubRunning(const Zelvane& game) {
    return game.currentWorld == 0 && game.worldLive && game.worldState == 2;
}

TEST(wMenuEndToEnd, DoorToTheLandingMissionQBackCrashEscapeAndQuit) {
    zeltest::ScriptedRun run;
    Player player;
    player.run = &run;
    int phase = 0;
    int since = 0; // frames in the phase
    bool started = false;
    std::ostringstream seen;
    run.everyFrame = [&](Zelvane& game, int frame) {
        ++since;
        auto next = [&] {
            ++phase;
            since = 0;
        };
        switch (phase) {
        case 0: // the hub at the start: fly into the landing door and stay there
            if (hubRunning(game)) {
                if (!started) {
                    seen << "start plays " << game.mileStone.getLocNPlay() << "\n";
                    started = true;
                }
                player.steer(game.crafts[0]->masses[0], kDoorX, kDoorY);
            } else if (game.currentWorld == 13) {
                player.releaseAll();
                seen << "door to " << game.currentWorld << " after " << frame << "\n";
                next();
            }
            break;
        case 1: // the landing mission: Q back to the hub
            if (since == 300) {
                run.sendKey(true, SDLK_q, 'q');
            } else if (since == 302) {
                run.sendKey(false, SDLK_q);
            } else if (since > 302 && hubRunning(game)) {
                seen << "back plays " << game.mileStone.getLocNPlay() << "\n";
                next();
            }
            break;
        case 2: // into the left wall
            if (game.worldState == 2) {
                player.press(0, SDLK_LEFT);
            } else {
                player.releaseAll();
                seen << "crash at " << game.lastCraftX << " " << game.lastCraftY << "\n";
                next();
            }
            break;
        case 3: // the hub again: Escape
            if (hubRunning(game) && game.mileStone.getLocNPlay() == 3) {
                seen << "after crash plays " << game.mileStone.getLocNPlay() << "\n";
                run.sendKey(true, SDLK_ESCAPE, 27);
                next();
            }
            break;
        case 4:
            if (since == 2) {
                run.sendKey(false, SDLK_ESCAPE);
            } else if (since > 2 && hubRunning(game) && game.mileStone.getLocNPlay() == 4) {
                seen << "select " << (game.selectOnEntry ? 1 : 0) << "\n";
                run.sendKey(true, SDLK_q, 'q');
                next();
            }
            break;
        default:
            break;
        }
    };
    run.afterRun = [&] { run.keep("seen", seen.str()); };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("seen");
    EXPECT_EQ(outcome.lastWorld, 0);
    EXPECT_NE(outcome.console.find("**********  nComplete = 0\n"), std::string::npos);

    std::istringstream lines(run.kept("seen"));
    std::string line;
    std::vector<std::string> steps;
    while (std::getline(lines, line)) {
        steps.push_back(line);
    }
    ASSERT_EQ(steps.size(), 6u) << run.kept("seen");
    EXPECT_EQ(steps[0], "start plays 1");
    EXPECT_EQ(steps[1].rfind("door to 13 after ", 0), 0u);
    EXPECT_EQ(steps[2], "back plays 2");
    double crashX = 0.0;
    double crashY = 0.0;
    std::istringstream(steps[3].substr(std::string("crash at ").size())) >> crashX >> crashY;
    EXPECT_EQ(steps[4], "after crash plays 3");
    EXPECT_EQ(steps[5], "select 1");

    const zeltest::KeyValueFile hubFile = run.persistence("menu.zvp");
    EXPECT_EQ(hubFile.value("locNPlay"), "4");
    EXPECT_EQ(hubFile.value("locDescr"), "0:Crash");

    const zeltest::ResearchLog log = run.researchLog();
    const std::vector<zeltest::LogEntry> missions = log.ofKind('M');
    ASSERT_FALSE(missions.empty());
    EXPECT_EQ(missions.front().rest(), (std::vector<std::string>{"0", "1", "13", "0"}));
    const std::vector<zeltest::LogEntry> crashes = log.ofKind('C');
    ASSERT_EQ(crashes.size(), 1u);
    const std::vector<std::string> crash = crashes[0].rest();
    ASSERT_EQ(crash.size(), 4u);
    EXPECT_EQ(crash[0], "0");
    EXPECT_NEAR(std::stod(crash[1]), crashX, 1e-4);
    EXPECT_NEAR(std::stod(crash[2]), crashY, 1e-4);
    EXPECT_EQ(crash[3], "0");
    EXPECT_LT(crashX, 1.2); // beside the left wall, where the craft was still whole
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().kind(), 'X');
}

TEST(wMenuEndToEnd, SeededRecordsShowTheirBadges) {
    zeltest::ScriptedRun run;
    run.writeCodedData("persistence/main.zvp",
                       {run.profile.userName, "LastSurvey:0", "nComplete:3", "evComplete:16:3",
                        "evComplete:20:1", "evComplete:22:2"});
    run.at(1, [&run](Zelvane& game) {
        std::string shown;
        for (const BdyPatch& door : game.boundary.patches) {
            shown += std::to_string(door.currentImage);
        }
        run.keep("shown", shown);
    });
    run.closeWindow(1);
    ASSERT_TRUE(run.play(10).endedWith(0));
    EXPECT_EQ(run.kept("shown"), "030120");
}

// The start decodes only the pictures the hub draws (marked when="start"); the rest of the group
// "common" is decoded in the background once the hub is up, and a world waits for it at its
// entry. Held back (the tests' loader holds the background's decodes until the frame the world
// is asked for), the background leaves the hub two seconds with only the start's pictures: it
// draws none of the others. Entered the frame after the hub's first, while the background
// decodes, the free-fall world (which loads no group of its own and draws the common group's
// pictures) finds every picture made, none decoded twice or raced.
TEST(wMenuEndToEnd, TheHubDrawsOnlyTheStartsPicturesAndAWorldFindsEveryOne) {
    constexpr int kFreeFall = 1;
    struct Case {
        const char* what;
        bool hold;      // the background decode held back in the hub
        int enterFrame; // the frame after which the world is asked for
    };
    for (const Case& c : {Case{"held in the hub", true, 120}, Case{"entered at once", false, 1}}) {
        SCOPED_TRACE(c.what);
        zeltest::UseHeldLoads loads;
        zeltest::ScriptedRun run;
        run.drawHeadless = true;
        run.enterWorld(c.enterFrame, kFreeFall);
        // Inside the run (the child process).
        bool checkedWorld = false;
        run.everyFrame = [&](Zelvane& game, int frame) {
            Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
            if (frame == 1) {
                loads.hold(c.hold);
                if (zeltest::pendingImages(resources) == 0) {
                    run.failInRun("the start decoded every picture of the group");
                }
            }
            if (c.hold && frame == c.enterFrame) {
                if (zeltest::pendingImages(resources) == 0) {
                    run.failInRun("the held decode ran in the hub");
                }
                loads.hold(false);
            }
            if (game.currentWorld == kFreeFall && game.worldLive && !checkedWorld) {
                checkedWorld = true;
                run.keep("world", "entered");
                if (zeltest::pendingImages(resources) != 0) {
                    run.failInRun("the world was entered before the pictures were decoded");
                }
                for (const std::string& path : resources.findGroup("common")->paths()) {
                    auto* image = dynamic_cast<Tarn::WinImage*>(resources.findResource(path));
                    if (image != nullptr &&
                        (image->getTexture() == nullptr || image->isDecodePending())) {
                        run.failInRun(path + " has no texture in the world");
                    }
                }
            }
        };
        run.endWhen = [&](Zelvane& game) {
            return game.currentWorld == kFreeFall && game.worldLive && game.worldUpdates > 60;
        };
        const zeltest::RunOutcome outcome = run.play(c.enterFrame + 600);
        EXPECT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(run.kept("world"), "entered") << outcome.tail();
        EXPECT_EQ(outcome.console.find("before its decode"), std::string::npos) << outcome.tail();
    }
}

} // namespace
