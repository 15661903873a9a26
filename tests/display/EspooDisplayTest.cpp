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
// event level 4's scene with the barrier picture and the zapper; artefacts/espoo-L4-fireworks.png,
// "4. Gentoo" flown by the closed-loop pilot onto ring 3, swinging there until the second far
// turn fires the laser and the fireworks at the barrier; artefacts/espoo-L10-bar.png, "6. Shampoo"
// flown the same way onto the slide bar, the hand riding it on the bungee, with the bubble
// markers of the stations.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/EspooFlight.h"
#include "support/EspooPilot.h"
#include "support/EspooScript.h"
#include "support/ScriptedRun.h"
#include "worlds/wTarzan.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool artefact(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

// An Espoo run in the real window: the shipped default parse file, a world file with the stored
// event level (none when 0), entered from the hub. A test either shoots at a fixed frame or, from
// its closed loop, asks for one shot once the moment has come (shootAt): only the frames just
// before the shot are drawn, and the run ends right after it.
class EspooDisplay : public ::testing::Test {
protected:
    void enter(int level, const std::set<int>& done = {},
               const std::vector<std::pair<int, int>>& masks = {}) {
        run.writeProgram("parseDefaults/espoo.txt", zeltest::espooShippedDefault());
        if (level > 0) {
            run.writeCodedData("persistence/espoo.zvp",
                               zeltest::espooWorldRecord(run.profile.userName, done, level, masks));
        }
        run.enterWorld(1, tarzan::kWorld);
    }

    // The shot at a fixed frame; `look` keeps what the test checks of it.
    ::testing::AssertionResult playToShot(int frame, const std::string& name,
                                          std::function<void(Zelvane&)> look) {
        run.drawFrom = frame - 1;
        run.screenshot(frame, name, [look](Zelvane& game, const auto&) { look(game); });
        run.closeWindow(frame + 1);
        return run.play(frame + 100).endedWith(0);
    }

    // From inside the closed loop: the shot `later` frames from `frame`, once.
    void shootAt(int frame, int later, const std::string& name,
                 std::function<void(Zelvane&)> look) {
        if (shot_ != 0) {
            return;
        }
        shot_ = frame + later;
        run.drawFrom = shot_ - 3;
        run.screenshot(shot_, name, [look](Zelvane& game, const auto&) { look(game); });
    }
    bool shotAsked() const { return shot_ != 0; }

    // Runs `loop` after every frame until the shot it asked for is taken.
    ::testing::AssertionResult playLoop(std::function<void(Zelvane&, int)> loop,
                                        int frames = 70000) {
        run.window = true;
        run.drawFrom = frames + 1;
        run.everyFrame = [this, loop](Zelvane& game, int frame) {
            lastFrame_ = frame;
            loop(game, frame);
        };
        run.screenshot(frames + 1, "espoo-unused");
        run.endWhen = [this](Zelvane&) { return shot_ > 0 && lastFrame_ > shot_; };
        return run.play(frames).endedWith(0);
    }

    // The running frame of the level (not the menu, the fade or the hub).
    static bool running(const Zelvane& game) {
        return game.currentWorld == tarzan::kWorld && game.worldState == 2 &&
               game.crafts != nullptr;
    }

    zeltest::ScriptedRun run;

private:
    int shot_ = 0;
    int lastFrame_ = 0;
};

// The closed-loop pilot of "1. Ahchoo": Space once the path from ring 1 reaches the net.
void ahchooPilot(zeltest::ScriptedRun& run, Zelvane& game, bool& released, bool& spaceDown) {
    if (spaceDown) {
        run.sendKey(false, SDLK_SPACE);
        spaceDown = false;
    }
    const tarzan::WorldValues& w = tarzan::worldValues();
    const TTMass& hand = game.crafts[0]->masses[0];
    if (!released && w.handFlying[0] == 0 && w.handHold[0] == 1 && hand.vx > 0.0 &&
        zeltest::espooPathReachesTheNet(hand.x, hand.y, hand.vx, hand.vy, *w.nets[0])) {
        run.sendKey(true, SDLK_SPACE, ' ');
        spaceDown = true;
        released = true;
    }
}

// The view pulled back over x from cx - width / 2 to cx + width / 2.
void wholeLevel(Zelvane& game, double width, double cx, double cy) {
    game.view.clampLeft = game.view.clampRight = false;
    game.view.clampTop = game.view.clampBottom = false;
    // The domain stays (the image slots' sizes were set for it): a smaller zoom.
    game.view.placeFOV(40.0 / width, cx, cy, 0.5, 0.5);
}

TEST_F(EspooDisplay, Tarzan_TheLevelMenuWithChecksAndTokens) {
    enter(3, {1, 2, 3, 4, 10},
          {{tarzan::tokenMaskScore(1), 0x21},
           {tarzan::tokenMaskScore(3), 0x92},
           {tarzan::tokenMaskScore(10), 0x12}});
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    ASSERT_TRUE(playToShot(120, "espoo-menu", [this](Zelvane& game) {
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
    }));
    EXPECT_EQ(run.kept("menu"), "26 1 13 11 14 11 10 03 10 10 00 00 @2");
    EXPECT_TRUE(artefact("espoo-menu"));
}

TEST_F(EspooDisplay, Tarzan_TheShampooCraft) {
    enter(10);
    constexpr int kShot = 700;
    // The whole level in view: x -3 to 155 at the window's width.
    run.at(kShot - 2, [](Zelvane& game) { wholeLevel(game, 160.0, 76.0, 15.0); });
    ASSERT_TRUE(playToShot(kShot, "espoo-L10-craft", [this](Zelvane& game) {
        const tarzan::WorldValues& w = tarzan::worldValues();
        std::ostringstream seen;
        seen << game.currentWorld << " " << w.tarzanLevel << " "
             << (game.crafts != nullptr ? game.crafts[0]->nMasses : 0) << " "
             << (game.crafts != nullptr ? game.crafts[0]->nSprings : 0);
        run.keep("craft", seen.str());
    }));
    EXPECT_EQ(run.kept("craft"), "26 10 6 3");
    EXPECT_TRUE(artefact("espoo-L10-craft"));
}

TEST_F(EspooDisplay, Tarzan_HandInFlightTowardTheNet) {
    enter(0);
    bool released = false, spaceDown = false;
    ASSERT_TRUE(playLoop([&](Zelvane& game, int frame) {
        if (!running(game)) {
            return;
        }
        ahchooPilot(run, game, released, spaceDown);
        if (released && tarzan::worldValues().handFlying[0] != 0) {
            // 0.6 s into the flight.
            shootAt(frame, 120, "espoo-L1-flight", [this](Zelvane& g) {
                const TTMass& m = g.crafts[0]->masses[0];
                std::ostringstream seen;
                seen << (tarzan::worldValues().handFlying[0] != 0 ? "flying" : "held") << " "
                     << (m.vx > 0.0 ? "right" : "left") << " " << (m.x > 19.5 ? "past" : "before");
                run.keep("flight", seen.str());
            });
        }
    }));
    EXPECT_EQ(run.kept("flight").rfind("flying right", 0), 0u) << run.kept("flight");
    EXPECT_TRUE(artefact("espoo-L1-flight"));
}

// The closed-loop flight of "1. Ahchoo" on into the net; shot 1.5 s after the mission finished.
TEST_F(EspooDisplay, Tarzan_L1MissionCompletePanel) {
    enter(0);
    bool released = false, spaceDown = false;
    ASSERT_TRUE(playLoop([&](Zelvane& game, int frame) {
        if (!running(game)) {
            return;
        }
        ahchooPilot(run, game, released, spaceDown);
        if (tarzan::worldValues().missionFinished) {
            shootAt(frame, 300, "espoo-L1-complete", [this](Zelvane&) {
                const tarzan::WorldValues& v = tarzan::worldValues();
                run.keep("panel", std::string(v.missionFinished ? "finished" : "running") + " " +
                                      v.scoreText + " " + v.bestText);
            });
        }
    }));
    EXPECT_EQ(run.kept("panel").rfind("finished ", 0), 0u) << run.kept("panel");
    EXPECT_TRUE(artefact("espoo-L1-complete"));
}

// Event level 5 from a stored record: the hand falls onto ring 1; shot 1 s after the reference
// energy was taken.
TEST_F(EspooDisplay, Tarzan_L5SceneBarsAndCircles) {
    enter(5);
    ASSERT_TRUE(playLoop([&](Zelvane& game, int frame) {
        if (running(game) && tarzan::worldValues().energyRefTaken) {
            shootAt(frame, 200, "espoo-L5", [this](Zelvane& g) {
                const tarzan::WorldValues& v = tarzan::worldValues();
                std::ostringstream seen;
                seen << v.tarzanLevel << " " << v.energyBarsShown << v.energyRefTaken << " "
                     << (v.handFlying[0] == 0 ? "held" : "flying") << " " << g.worldState;
                run.keep("scene", seen.str());
            });
        }
    }));
    EXPECT_EQ(run.kept("scene"), "5 11 held 2");
    EXPECT_TRUE(artefact("espoo-L5"));
}

// Event level 4 from a stored record, 1 s into running, the view pulled back over the whole
// level (x -3 to 85): the scene pictures with the barrier and the zapper.
TEST_F(EspooDisplay, Tarzan_L4SceneWithBarrierAndZapper) {
    enter(4);
    int shot = 0;
    ASSERT_TRUE(playLoop([&](Zelvane& game, int frame) {
        if (shot != 0 && frame == shot - 2) {
            wholeLevel(game, 92.0, 41.0, 6.0);
        }
        if (running(game) && shot == 0) {
            shot = frame + 200;
            shootAt(frame, 200, "espoo-L4", [this](Zelvane&) {
                const tarzan::WorldValues& v = tarzan::worldValues();
                run.keep("scene", std::to_string(v.tarzanLevel) + " " +
                                      (v.barrierShown ? "barrier" : "open"));
            });
        }
    }));
    EXPECT_EQ(run.kept("scene"), "4 barrier");
    EXPECT_TRUE(artefact("espoo-L4"));
}

// "4. Gentoo" flown by the closed-loop pilot; the second far turn on ring 3 fires the laser and
// arms the fireworks: shot 0.18 s later, the laser still on, fireworks 1 and 2 burst, the third
// (which takes the barrier away) about to.
TEST_F(EspooDisplay, Tarzan_L4LaserAndFireworks) {
    zeltest::EspooScript script(run, zeltest::espooFireworksRoute());
    script.prepare();
    ASSERT_TRUE(playLoop(
        [&](Zelvane& game, int frame) {
            script.step(game, frame);
            const tarzan::WorldValues& w = tarzan::worldValues();
            if (running(game) && w.tarzanLevel == 4 && w.ring3Effect && w.ring3State == 2) {
                shootAt(frame, 36, "espoo-L4-fireworks", [this](Zelvane&) {
                    const tarzan::WorldValues& v = tarzan::worldValues();
                    std::ostringstream seen;
                    seen << v.zapOn << v.fireworkPending[0] << v.fireworkPending[1]
                         << v.fireworkPending[2] << " " << (v.barrierShown ? "barrier" : "open")
                         << " " << v.handHold[0];
                    run.keep("fireworks", seen.str());
                });
            }
        },
        16000));
    EXPECT_EQ(run.kept("fireworks"), "1001 barrier 3") << run.kept("stages") << run.kept("trace");
    EXPECT_TRUE(artefact("espoo-L4-fireworks"));
}

// "6. Shampoo" flown by its closed-loop pilot onto the slide bar: shot when the bungee, attached
// at x 100, has stopped the hand at its farthest right.
TEST_F(EspooDisplay, Tarzan_L10HandOnTheBarWithTheBungee) {
    zeltest::EspooScript script(run, zeltest::espooRoute(10));
    script.prepare();
    ASSERT_TRUE(playLoop(
        [&](Zelvane& game, int frame) {
            script.step(game, frame);
            const tarzan::WorldValues& w = tarzan::worldValues();
            if (running(game) && w.tarzanLevel == 10 && w.bungeeState == 1 &&
                game.crafts[0]->masses[0].vx <= 0.0) {
                shootAt(frame, 2, "espoo-L10-bar", [this](Zelvane& g) {
                    const tarzan::WorldValues& v = tarzan::worldValues();
                    const TTMass& hand = g.crafts[0]->masses[0];
                    std::ostringstream seen;
                    seen << v.handHold[0] << " " << int(v.handFlying[0]) << " " << v.bungeeState
                         << " " << (hand.x > 100.0 ? "right" : "left");
                    run.keep("bar", seen.str());
                });
            }
        },
        9000));
    EXPECT_EQ(run.kept("bar"), "-1 0 1 right") << run.kept("stages") << run.kept("trace");
    EXPECT_TRUE(artefact("espoo-L10-bar"));
}

} // namespace
