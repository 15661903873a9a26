// Swingline's levels flown on the real window by the closed-loop pilot: Slide's mission-complete
// panel with the completion time (artefacts/swing2-slide-complete.png), and Bona Fide's grown
// flower bed with the zapper off as the craft sets out over it
// (artefacts/swing2-bonafide-flowers.png) and its mission-complete panel
// (artefacts/swing2-bonafide-complete.png).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "support/SwingPilot.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace swing2;
using zeltest::SwingPilot;
using zeltest::untilStage;

// Checks only that the picture's file exists; what stood on screen at the shot is checked through
// the strings each test keeps.
bool artefactSaved(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                   (name + ".png"));
}

// Sets up a run that starts in the given level with the given achievements on record. Both tests
// call it before they build their pilot, and leave it to their own frame callback to lower
// drawFrom and ask for shots.
void prepare(zeltest::ScriptedRun& run, int level, const std::vector<int>& achieved) {
    zeltest::shipSwingDefault(run);
    run.writeData("parseFiles/swing2.txt", zeltest::swingPilotParseFile());
    run.writeCodedData("persistence/swing2.zvp",
                       zeltest::swingRecord(run.profile.userName, level, achieved));
    run.enterWorld(1, kWorld);
    run.window = true;
    run.drawFrom = 1000000; // nothing drawn until the shot is near
}

TEST(SwinglineFlightDisplay, swing2_SlideCompleteShowsItsTime) {
    zeltest::ScriptedRun run;
    prepare(run, Slide, {});
    // The first two legs end on the level's stages, the last one on missionDone, so the flight
    // lasts until the level itself reports completion.
    SwingPilot pilot(run, {untilStage(+1, 3),
                           untilStage(-1, 4, 178.0),
                           {+1, [](const Zelvane&) { return state().missionDone; }, 110.0}});
    // The condition below stays true once it is met; without this flag every later frame would ask
    // for another shot.
    bool asked = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        // The callback also runs on frames before the world is entered, when there are no crafts
        // to fly or level state to read.
        if (game.currentWorld != kWorld || game.crafts == nullptr) {
            return;
        }
        pilot.fly(game);
        const World& w = state();
        if (!asked && w.missionDone && game.playClock.playTime > w.completionTime + 1.0) {
            // The start lies in the past, so the frames leading up to the shot are drawn too.
            // Asked at frame 9000, drawing counts from 8995, the shot falls on 9003 and the window
            // closes on 9005.
            run.drawFrom = frame - 5;
            run.screenshot(frame + 3, "swing2-slide-complete",
                           [&run](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
                               run.keep("shot",
                                        std::to_string(shot.width > 0) + " " + state().timeText);
                           });
            run.closeWindow(frame + 5);
            asked = true;
        }
    };
    ASSERT_TRUE(run.play(20000).endedWith(0));
    const std::string shot = run.kept("shot");
    // The completion time depends on the flight, so only the ends of the text are fixed: a leading
    // "1 " for a shot with a width, and " sec" somewhere after it.
    EXPECT_EQ(shot.rfind("1 ", 0), 0u) << shot;
    EXPECT_NE(shot.find(" sec"), std::string::npos) << shot;
    EXPECT_TRUE(artefactSaved("swing2-slide-complete"));
}

TEST(SwinglineFlightDisplay, swing2_BonaFidesGrownBedIsCrossedToItsMissionComplete) {
    zeltest::ScriptedRun run;
    prepare(run, BonaFide, {SuccessLvl3});
    SwingPilot pilot(run, zeltest::bonaFideRoute());
    // Works as a phase as well: 0 waits for the grown bed, 1 has the flower shot pending, 2 flies
    // on undrawn, 3 has asked for the panel and the window's closing.
    int shots = 0; // shots asked for
    int quietFrom = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (game.currentWorld != kWorld || game.crafts == nullptr) {
            return;
        }
        pilot.fly(game);
        const World& w = state();
        // The grown bed in the level's own view, the craft on its way over it.
        if (shots == 0 && zeltest::bonaFideBedGrown(game) && zeltest::swingMassX(game, 1) > 125.0) {
            run.drawFrom = frame - 5;
            run.screenshot(frame + 3, "swing2-bonafide-flowers",
                           [&run](Zelvane& g, const zeltest::ScriptedRun::Shot&) {
                               const World& s = state();
                               run.keep("flowers", std::to_string(s.waves[0]->shown) + " " +
                                                       std::to_string(s.slide.releasedCount) + " " +
                                                       std::to_string(g.worldState));
                           });
            // One frame past the shot at frame + 3, so drawing is not switched off before the
            // picture is taken.
            quietFrom = frame + 4;
            shots = 1;
        } else if (shots == 1 && frame >= quietFrom) {
            run.drawFrom = 1000000; // nothing drawn again until the panel is near
            shots = 2;
        } else if (shots == 2 && w.missionDone &&
                   game.playClock.playTime > w.completionTime + 1.0) {
            run.drawFrom = frame - 5;
            run.screenshot(frame + 3, "swing2-bonafide-complete",
                           [&run](Zelvane&, const zeltest::ScriptedRun::Shot& shot) {
                               run.keep("complete",
                                        std::to_string(shot.width > 0) + " " + state().timeText);
                           });
            // Only the second shot closes the window, since closing it ends the run.
            run.closeWindow(frame + 5);
            shots = 3;
        }
    };
    ASSERT_TRUE(run.play(20000).endedWith(0));
    EXPECT_EQ(run.kept("flowers"), "0 13 2"); // zapper off, all flowers out, still running
    const std::string complete = run.kept("complete");
    EXPECT_EQ(complete.rfind("1 ", 0), 0u) << complete;
    EXPECT_NE(complete.find(" sec"), std::string::npos) << complete;
    EXPECT_TRUE(artefactSaved("swing2-bonafide-flowers"));
    EXPECT_TRUE(artefactSaved("swing2-bonafide-complete"));
}

} // namespace
