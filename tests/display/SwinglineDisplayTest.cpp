// Swingline (world 12) on the real window: the level menu with its badges
// (artefacts/swing2-menu.png); Practice at its start with its data panel
// (artefacts/swing2-L0.png) and three levels once the craft hangs from the line: Slide with the
// zapper, its mark and the middle pylon (artefacts/swing2-L1.png), Stride with the belts, wheels,
// gears and belt billboards (artefacts/swing2-L3.png) and Bona Fide's flower bed
// (artefacts/swing2-L5.png); and Practice swinging with its tracer, plot and gauges
// (artefacts/swing2-practice.png).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "support/SwingRecord.h"
#include "toolkit/ViewManager.h"
#include "worlds/wSwing2.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool artefactSaved(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

TEST(SwinglineDisplay, swing2_TheLevelMenuWithItsBadges) {
    zeltest::ScriptedRun run;
    zeltest::shipSwingDefault(run);
    run.writeCodedData("persistence/swing2.zvp",
                       zeltest::swingRecord(run.profile.userName, 1,
                                            {swing2::PracticeWork, swing2::SuccessLvl1,
                                             swing2::SuccessLvl2, swing2::SuccessLvl3}));
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, swing2::kWorld);
    run.drawFrom = 145;
    run.screenshot(150, "swing2-menu", [&run](Zelvane&, const zeltest::ScriptedRun::Shot&) {
        const Submenu& menu = swing2::state().menu->menu;
        std::string seen;
        for (const auto& element : menu.categories[0].elements) {
            seen += std::to_string(element.enabled) + std::to_string(element.badgeCount);
        }
        run.keep("menu", seen);
    });
    run.closeWindow(152);
    ASSERT_TRUE(run.play(400).endedWith(0));
    EXPECT_EQ(run.kept("menu"), "111111111010"); // all open, badges on levels 0 to 3
    EXPECT_TRUE(artefactSaved("swing2-menu"));
}

TEST(SwinglineDisplay, swing2_LevelsAtTheirStart) {
    // Practice is taken as its run starts. The other levels open close on the falling craft and
    // widen to their course once it hangs from the line. Slide and Bona Fide are taken once that
    // widening has ended, each in a view the test widens further (the level leaves the view alone
    // from then on): Slide's to take in both ends of its zapper string, Bona Fide's also below the
    // level's lowest view to show the whole flower bed. Stride, whose view follows the craft at
    // every frame, is taken in its own view a second after the craft hangs.
    using Ready = std::function<bool(const Zelvane&, const swing2::World&)>;
    using Widen = std::function<void(ViewManager&)>;
    const Ready afterTheBlend = [](const Zelvane&, const swing2::World& w) {
        return w.slide.viewBlendDone;
    };
    const struct {
        int level;
        Ready ready;
        Widen widen;
    } levels[] = {
        {swing2::Practice,
         [](const Zelvane& game, const swing2::World&) { return game.playClock.playTime > 0.25; },
         nullptr},
        {swing2::Slide, afterTheBlend,
         [](ViewManager& view) { view.placeFOV(3.5, 160.0, 45.0, 0.5, 0.5); }},
        {swing2::Stride,
         [](const Zelvane& game, const swing2::World& w) {
             return w.stage > 1 && game.playClock.playTime > w.stageStart + 1.0;
         },
         nullptr},
        {swing2::BonaFide, afterTheBlend,
         [](ViewManager& view) {
             view.clampBottom = false;
             view.placeFOV(3.5, 165.0, 25.0, 0.5, 0.5);
         }},
    };
    for (const auto& entry : levels) {
        const int level = entry.level;
        zeltest::ScriptedRun run;
        zeltest::shipSwingDefault(run);
        run.writeCodedData("persistence/swing2.zvp",
                           zeltest::swingRecord(run.profile.userName, level, {}));
        run.enterWorld(1, swing2::kWorld);
        run.window = true;
        // Nothing is drawn until the moment is known: then the shot's frame alone.
        run.drawFrom = std::numeric_limits<int>::max();
        const std::string name = "swing2-L" + std::to_string(level);
        int shotAt = 0;
        bool shot = false;
        run.everyFrame = [&](Zelvane& game, int frame) {
            const bool running = game.currentWorld == swing2::kWorld && game.worldState == 2 &&
                                 game.crafts != nullptr;
            if (shotAt == 0 && running && entry.ready(game, swing2::state())) {
                shotAt = frame + 1;
                run.drawFrom = shotAt;
                if (entry.widen) {
                    entry.widen(game.view);
                }
                run.screenshot(shotAt, name,
                               [&](Zelvane& g, const zeltest::ScriptedRun::Shot& frameShot) {
                                   run.keep("running", std::to_string(g.worldState) + " " +
                                                           std::to_string(frameShot.width > 0));
                                   shot = true;
                               });
            }
        };
        run.endWhen = [&](Zelvane&) { return shot; };
        ASSERT_TRUE(run.play(3000).endedWith(0)) << level;
        EXPECT_EQ(run.kept("running"), "2 1") << level;
        EXPECT_TRUE(artefactSaved(name));
    }
}

// Practice swinging: the craft hangs from the line, the tracer records mass 2's path while the
// grab holds and lets go, and the plot and the energy gauges show (artefacts/swing2-practice.png).
TEST(SwinglineDisplay, swing2_PracticeSwingingWithTracerPlotAndGauges) {
    zeltest::ScriptedRun run;
    zeltest::shipSwingDefault(run);
    run.enterWorld(1, swing2::kWorld);
    // The tracer, the plot and the gauges take their samples as the world updates: nothing is
    // drawn until the shot is near.
    run.drawFrom = std::numeric_limits<int>::max();
    int stage = 0;
    int mark = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        const swing2::World& w = swing2::state();
        const bool running = game.currentWorld == swing2::kWorld && game.worldState == 2;
        if (stage == 0 && running && w.stage == 3) {
            run.sendKey(true, SDLK_t, 't'); // the tracer on
            stage = 1;
            mark = frame;
        } else if (stage == 1 && frame == mark + 2) {
            run.sendKey(false, SDLK_t);
            run.sendKey(true, SDLK_RETURN, '\r'); // grab the line
        } else if (stage == 1 && frame == mark + 4) {
            run.sendKey(false, SDLK_RETURN);
            stage = 2;
        } else if (stage == 2 && frame == mark + 700) {
            run.sendKey(true, SDLK_RETURN, '\r'); // and let go
        } else if (stage == 2 && frame == mark + 702) {
            run.sendKey(false, SDLK_RETURN);
            stage = 3;
        } else if (stage == 3 && frame == mark + 900) {
            run.drawFrom = frame - 2;
            run.screenshot(frame + 1, "swing2-practice",
                           [&run](Zelvane& g, const zeltest::ScriptedRun::Shot& shot) {
                               const swing2::World& sw = swing2::state();
                               run.keep("shown", std::to_string(g.worldState) + " " +
                                                     std::to_string(sw.showEnergyBars) + " " +
                                                     std::to_string(sw.tracer->next > 10) + " " +
                                                     std::to_string(shot.width > 0));
                           });
            stage = 4;
        } else if (stage == 4 && frame > mark + 905) {
            stage = 5;
        }
    };
    run.window = true;
    run.endWhen = [&](Zelvane&) { return stage == 5; };
    ASSERT_TRUE(run.play(3000).endedWith(0));
    EXPECT_EQ(run.kept("shown"), "2 1 1 1");
    EXPECT_TRUE(artefactSaved("swing2-practice"));
}

} // namespace
