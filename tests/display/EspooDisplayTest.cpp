// The Espoo world (world 26) in the real window, saved for a person to look at:
// artefacts/espoo-menu.png, the level menu of a pilot who has finished "1. Ahchoo" to
// "4. Gentoo" and "6. Shampoo", with checks and the collected tokens as badges;
// artefacts/espoo-L10-craft.png, "6. Shampoo" (event level 10) entered from the hub, its craft
// drawn by the game with the view pulled back over the whole level: the balloon hand, the five
// rings, the net's springs and the forceless spring; artefacts/espoo-L1-flight.png, "1. Ahchoo"
// with the hand falling onto ring 1, swinging, and let go by a closed-loop pilot toward the finish
// net, in flight; artefacts/espoo-L1-complete.png, the same flight on into the net until the
// mission-complete panel shows "Ahchoo Mission Complete" with the score, the previous best and
// the token row; artefacts/espoo-L5.png, event level 5's scene pictures with the lower-left
// energy bars after the first catch and the other rings' catch circles; artefacts/espoo-L4.png,
// event level 4's scene with the barrier picture and the zapper.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/EspooFlight.h"
#include "support/EspooPilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wTarzan.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool artefact(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

std::string shippedDefault() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/espoo.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EspooDisplay, Espoo_TheLevelMenuWithChecksAndTokens) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/espoo.txt", shippedDefault());
    run.writeCodedData("persistence/espoo.zvp",
                       zeltest::espooWorldRecord(run.profile.userName, {1, 2, 3, 4, 10}, 3,
                                                 {{tarzan::tokenMaskScore(1), 0x21},
                                                  {tarzan::tokenMaskScore(3), 0x92},
                                                  {tarzan::tokenMaskScore(10), 0x12}}));
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, tarzan::kWorld);
    constexpr int kShot = 120;
    run.drawFrom = kShot;
    run.screenshot(kShot, "espoo-menu", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
        const tarzan::WorldValues& w = tarzan::worldValues();
        std::ostringstream seen;
        seen << game.currentWorld << " " << w.tarzanMenuActive;
        if (w.levelMenu) {
            for (const Submenu::Element& e : w.levelMenu->menu.categories[0].elements) {
                seen << " " << e.enabled << e.badgeCount;
            }
            seen << " @" << w.levelMenu->menu.categories[0].selected;
        }
        run.keep("menu", seen.str());
    });
    run.closeWindow(kShot + 1);
    ASSERT_TRUE(run.play(kShot + 100).endedWith(0));
    EXPECT_EQ(run.kept("menu"), "26 1 13 11 14 11 10 03 10 10 00 00 @2");
    EXPECT_TRUE(artefact("espoo-menu"));
}

TEST(EspooDisplay, Espoo_TheShampooCraft) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/espoo.txt", shippedDefault());
    run.writeCodedData("persistence/espoo.zvp",
                       zeltest::espooWorldRecord(run.profile.userName, {}, 10, {}));
    run.enterWorld(1, tarzan::kWorld);
    constexpr int kShot = 700;
    // The whole level in view: x -3 to 155 at the window's width.
    run.at(kShot - 2, [](Zelvane& game) {
        game.view.clampLeft = game.view.clampRight = false;
        game.view.clampTop = game.view.clampBottom = false;
        // The domain stays (the image slots' sizes were set for it): a smaller zoom.
        game.view.placeFOV(40.0 / 160.0, 76.0, 15.0, 0.5, 0.5);
    });
    run.drawFrom = kShot - 1;
    run.screenshot(kShot, "espoo-L10-craft",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot&) {
                       const tarzan::WorldValues& w = tarzan::worldValues();
                       std::ostringstream seen;
                       seen << game.currentWorld << " " << w.tarzanLevel << " "
                            << (game.crafts != nullptr ? game.crafts[0]->nMasses : 0) << " "
                            << (game.crafts != nullptr ? game.crafts[0]->nSprings : 0);
                       run.keep("craft", seen.str());
                   });
    run.closeWindow(kShot + 1);
    ASSERT_TRUE(run.play(kShot + 100).endedWith(0));
    EXPECT_EQ(run.kept("craft"), "26 10 6 3");
    EXPECT_TRUE(artefact("espoo-L10-craft"));
}

TEST(EspooDisplay, Espoo_HandInFlightTowardTheNet) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/espoo.txt", shippedDefault());
    run.enterWorld(1, tarzan::kWorld);
    run.window = true;
    run.drawFrom = 70001;
    int released = 0;
    int shot = 0;
    int lastFrame = 0;
    bool spaceDown = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (spaceDown) {
            run.sendKey(false, SDLK_SPACE);
            spaceDown = false;
        }
        if (game.currentWorld != tarzan::kWorld || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        const tarzan::WorldValues& w = tarzan::worldValues();
        const TTMass& hand = game.crafts[0]->masses[0];
        if (released == 0 && w.handFlying[0] == 0 && w.handHold[0] == 1 && hand.vx > 0.0 &&
            zeltest::espooPathReachesTheNet(hand.x, hand.y, hand.vx, hand.vy, *w.nets[0])) {
            run.sendKey(true, SDLK_SPACE, ' ');
            spaceDown = true;
            released = frame;
        }
        if (released > 0 && shot == 0 && w.handFlying[0] != 0) {
            shot = frame + 120; // 0.6 s into the flight
            run.drawFrom = shot - 3;
            run.screenshot(shot, "espoo-L1-flight", [&run](Zelvane& g, const auto&) {
                const TTMass& m = g.crafts[0]->masses[0];
                std::ostringstream seen;
                seen << (tarzan::worldValues().handFlying[0] != 0 ? "flying" : "held") << " "
                     << (m.vx > 0.0 ? "right" : "left") << " " << (m.x > 19.5 ? "past" : "before");
                run.keep("flight", seen.str());
            });
        }
    };
    run.screenshot(70001, "espoo-unused");
    run.endWhen = [&](Zelvane&) { return shot > 0 && lastFrame > shot; };
    ASSERT_TRUE(run.play(70000).endedWith(0));
    EXPECT_EQ(run.kept("flight").rfind("flying right", 0), 0u) << run.kept("flight");
    EXPECT_TRUE(artefact("espoo-L1-flight"));
}

// The closed-loop flight of "1. Ahchoo" on into the net; shot 1.5 s after the mission finished.
TEST(EspooDisplay, Tarzan_L1MissionCompletePanel) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/espoo.txt", shippedDefault());
    run.enterWorld(1, tarzan::kWorld);
    run.window = true;
    run.drawFrom = 70001;
    bool released = false;
    bool spaceDown = false;
    int shot = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (spaceDown) {
            run.sendKey(false, SDLK_SPACE);
            spaceDown = false;
        }
        if (game.currentWorld != tarzan::kWorld || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        const tarzan::WorldValues& w = tarzan::worldValues();
        const TTMass& hand = game.crafts[0]->masses[0];
        if (!released && w.handFlying[0] == 0 && w.handHold[0] == 1 && hand.vx > 0.0 &&
            zeltest::espooPathReachesTheNet(hand.x, hand.y, hand.vx, hand.vy, *w.nets[0])) {
            run.sendKey(true, SDLK_SPACE, ' ');
            spaceDown = true;
            released = true;
        }
        if (w.missionFinished && shot == 0) {
            shot = frame + 300;
            run.drawFrom = shot - 3;
            run.screenshot(shot, "espoo-L1-complete", [&run](Zelvane&, const auto&) {
                const tarzan::WorldValues& v = tarzan::worldValues();
                run.keep("panel", std::string(v.missionFinished ? "finished" : "running") + " " +
                                      v.scoreText + " " + v.bestText);
            });
        }
    };
    run.screenshot(70001, "espoo-unused");
    run.endWhen = [&](Zelvane&) { return shot > 0 && lastFrame > shot; };
    ASSERT_TRUE(run.play(70000).endedWith(0));
    EXPECT_EQ(run.kept("panel").rfind("finished ", 0), 0u) << run.kept("panel");
    EXPECT_TRUE(artefact("espoo-L1-complete"));
}

// Event level 5 from a stored record: the hand falls onto ring 1; shot 1 s after the reference
// energy was taken.
TEST(EspooDisplay, Tarzan_L5SceneBarsAndCircles) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/espoo.txt", shippedDefault());
    run.writeCodedData("persistence/espoo.zvp",
                       zeltest::espooWorldRecord(run.profile.userName, {}, 5, {}));
    run.enterWorld(1, tarzan::kWorld);
    run.window = true;
    run.drawFrom = 70001;
    int shot = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (game.currentWorld != tarzan::kWorld || game.worldState != 2 || shot != 0) {
            return;
        }
        if (tarzan::worldValues().energyRefTaken) {
            shot = frame + 200;
            run.drawFrom = shot - 3;
            run.screenshot(shot, "espoo-L5", [&run](Zelvane& g, const auto&) {
                const tarzan::WorldValues& v = tarzan::worldValues();
                std::ostringstream seen;
                seen << v.tarzanLevel << " " << v.energyBarsShown << v.energyRefTaken << " "
                     << (v.handFlying[0] == 0 ? "held" : "flying") << " " << g.worldState;
                run.keep("scene", seen.str());
            });
        }
    };
    run.screenshot(70001, "espoo-unused");
    run.endWhen = [&](Zelvane&) { return shot > 0 && lastFrame > shot; };
    ASSERT_TRUE(run.play(70000).endedWith(0));
    EXPECT_EQ(run.kept("scene"), "5 11 held 2");
    EXPECT_TRUE(artefact("espoo-L5"));
}

// Event level 4 from a stored record, 1 s into running, the view pulled back over the whole
// level (x -3 to 85): the scene pictures with the barrier and the zapper.
TEST(EspooDisplay, Tarzan_L4SceneWithBarrierAndZapper) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/espoo.txt", shippedDefault());
    run.writeCodedData("persistence/espoo.zvp",
                       zeltest::espooWorldRecord(run.profile.userName, {}, 4, {}));
    run.enterWorld(1, tarzan::kWorld);
    run.window = true;
    run.drawFrom = 70001;
    int shot = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (shot != 0 && frame == shot - 2) {
            game.view.clampLeft = game.view.clampRight = false;
            game.view.clampTop = game.view.clampBottom = false;
            // The domain stays (the image slots' sizes were set for it): a smaller zoom.
            game.view.placeFOV(40.0 / 92.0, 41.0, 6.0, 0.5, 0.5);
        }
        if (game.currentWorld != tarzan::kWorld || game.worldState != 2 || shot != 0) {
            return;
        }
        shot = frame + 200;
        run.drawFrom = shot - 3;
        run.screenshot(shot, "espoo-L4", [&run](Zelvane&, const auto&) {
            const tarzan::WorldValues& v = tarzan::worldValues();
            run.keep("scene",
                     std::to_string(v.tarzanLevel) + " " + (v.barrierShown ? "barrier" : "open"));
        });
    };
    run.screenshot(70001, "espoo-unused");
    run.endWhen = [&](Zelvane&) { return shot > 0 && lastFrame > shot; };
    ASSERT_TRUE(run.play(70000).endedWith(0));
    EXPECT_EQ(run.kept("scene"), "4 barrier");
    EXPECT_TRUE(artefact("espoo-L4"));
}

} // namespace
