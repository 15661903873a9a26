// The landing mission in the headless game on the mission frame: its effects on a recording sound
// engine (the ones that last until the rules stop them loop: "Sparkler", "TickTock", "Motor1";
// every other one plays once) and its veil over a failed parse.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/RecordingGraphics.h"
#include "worlds/MissionGame.h"
#include "worlds/wFFallS11.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

class freeFallS11Frame : public zeltest::MissionGame {
protected:
    void enterLanding(Zelvane& game) {
        zeltest::StdoutCapture quiet;
        game.selectOnEntry = false;
        game.nextWorld = landing::kWorld;
        game.restartWorld = false;
        game.switchWorld();
        ASSERT_EQ(game.currentWorld, landing::kWorld);
    }
    // The landing entered from the top and running, on a student's file whose thrust is always
    // 0 (the shipped file with both scripts made 0), so that the test places the craft.
    Zelvane& runWithoutThrust() {
        Zelvane& game = loadGame();
        std::ifstream source(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/freeFall.txt");
        std::string text((std::istreambuf_iterator<char>(source)),
                         std::istreambuf_iterator<char>());
        for (const std::string script : {"inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))",
                                         "inp0:m*g*(1+0.5*stickVR+0.25*(arrowUp-arrowDown))"}) {
            text.replace(text.find(script), script.size(), "inp0:0*m");
        }
        placeParseFiles("freeFall.txt", text);
        enterLanding(game);
        EXPECT_TRUE(game.parseOk) << console;
        runUntilRunning();
        return game;
    }
    // Moves the craft rigidly so that its body (mass 1) is at (x, y), at rest.
    void place(double x, double y) {
        TinkerToy& craft = *game_->crafts[0];
        craft.shiftMassRangeTo(1, 0, craft.nMasses - 1, x, y);
        for (int i = 0; i < craft.nMasses; ++i) {
            craft.masses[static_cast<std::size_t>(i)].vx = 0.0;
            craft.masses[static_cast<std::size_t>(i)].vy = 0.0;
        }
    }
    int achieved(int event) const {
        return game_->mileStone.getMilestones()[static_cast<std::size_t>(event)].achieved;
    }
};

// How often the engine saw the event ("play SOUND_ZAP", "play SOUND_SPARKLER loop").
int seen(const zeltest::FakeSoundEngine& engine, const std::string& event) {
    return static_cast<int>(std::count(engine.events.begin(), engine.events.end(), event));
}

TEST_F(freeFallS11Frame, LastingEffectsLoopAndTheOthersPlayOnce) {
    Zelvane& game = loadGame();
    zeltest::FakeSoundEngine& engine = recordSounds();
    // The shipped default parse file, which hovers with the sticks at rest.
    placeParseFiles("freeFall.txt");
    enterLanding(game);
    ASSERT_TRUE(game.parseOk) << console;
    runUntil([&] { return game.worldState == 2; });
    int& stage = game.playClock.phase;

    // Into the spark patch, hovering on the default file's thrust: the arm closes ("Zap"), and
    // the spark burns along it.
    TinkerToy& craft = *game.crafts[0];
    craft.shiftMassRangeTo(1, 0, craft.nMasses - 1, 0.0, 324.0);
    runUntil([&] { return stage == 4; });
    EXPECT_EQ(seen(engine, "play SOUND_ZAP"), 1);
    EXPECT_EQ(seen(engine, "play SOUND_SPARKLER loop"), 1);

    // Past the flight to the bridge: the spark falls onto the fuse ("Anticipation" once), and
    // the bomb opens the bridge ("Boom1" once, "TickTock" until the roof closes).
    stage = 8;
    frame();
    EXPECT_EQ(stage, 9);
    EXPECT_EQ(seen(engine, "play SOUND_ANTICIPATION"), 1);
    EXPECT_EQ(seen(engine, "stop SOUND_SPARKLER"), 1);
    runUntil([&] { return stage == 11; });
    EXPECT_EQ(seen(engine, "play SOUND_BOOM1"), 1);
    EXPECT_EQ(seen(engine, "play SOUND_TICKTOCK loop"), 1);

    // Below 200 m over the pad: "Motor1" starts (its volume follows the height), "Warning3"
    // sounds once.
    craft.shiftMassRangeTo(1, 0, craft.nMasses - 1, 0.0, 180.0);
    frame();
    EXPECT_EQ(seen(engine, "play SOUND_TRAINMOTORIDLE loop"), 1);
    EXPECT_EQ(seen(engine, "play SOUND_WARNING3"), 1);

    // Nothing else of the world's loops: besides these three only the song and the craft's own
    // thrust sound (and the hydraulics' loop after its start) do.
    const std::vector<std::string> looping = {
        "play SOUND_SPARKLER loop", "play SOUND_TICKTOCK loop", "play SOUND_TRAINMOTORIDLE loop",
        "play MUSIC_MINIOTTBB loop", "play SOUND_THRUST loop"};
    for (const std::string& event : engine.events) {
        const bool loops = event.size() > 5 && event.compare(event.size() - 5, 5, " loop") == 0;
        const bool hydraulics = event.find("HYDRAULIC") != std::string::npos;
        if (loops && !hydraulics) {
            EXPECT_TRUE(std::find(looping.begin(), looping.end(), event) != looping.end()) << event;
        }
    }
}

// A crash's pending event waits for the half-way mark of the 1 s outro. One stalled frame (half a
// second of the environment's clock) that passes both that mark and the outro's end still counts
// the event, writes it and asks the minder before the world is entered again.
TEST_F(freeFallS11Frame, OneLongOutroFrameStillCountsTheCrash) {
    Zelvane& game = loadGame();
    placeParseFiles("freeFall.txt");
    enterLanding(game);
    runUntilRunning();
    game.secondFamilyFade().beginFadeOut();
    game.landingMission.pendingEvent = landing::CrashOnBridgeNoSpark;
    frame();   // the outro starts
    frame(99); // 0.495 s of it
    ASSERT_EQ(game.worldState, 3);
    ASSERT_EQ(game.landingMission.pendingEvent, landing::CrashOnBridgeNoSpark);
    console.clear();
    clock.advance(510);
    frame();
    EXPECT_EQ(game.currentWorld, landing::kWorld); // entered again after the crash
    EXPECT_EQ(game.worldState, 1);
    EXPECT_EQ(zeltest::countOf(console, "Survey Minder: index = " +
                                            std::to_string(landing::CrashOnBridgeNoSpark)),
              1)
        << console;
    const auto& events = game.mileStone.getMilestones(); // read again at the entry
    EXPECT_EQ(events[landing::CrashOnBridgeNoSpark].achieved, 1);
}

// The stages that run on the clock, one frame from a stage begun the given time ago: the spark
// along the arm (x = 13.59 d / 4 - 13.59, y = 3.24 d / 4 + 325.68 for d below 4 s, the craft
// hovering in the spark patch), off the arm at 4 s; falling from 1.2 m above the pokey as
// y0 + 1.2 - 2 d^2 onto the fuse at 245.48, then down the fuse 3.21 m in 2.5 s; and the award
// of the landing 4 s after the cheer, "LandOnPad" with a trigger used in this attempt,
// "LandOnPadNoTrigger" without.
TEST_F(freeFallS11Frame, StagesOnTheClock) {
    Zelvane& game = runWithoutThrust();
    LandingMission& w = game.landingMission;
    int& stage = game.playClock.phase;
    const Sparkler& spark = *w.sparkler;
    constexpr double kNone = -1.0;
    const struct {
        const char* what;
        int stage;
        double since; // seconds since the stage (or, in stage 16, the cheer) began
        bool inPatch;
        bool trigger;
        int next;
        double sparkX, sparkY; // kNone: not looked at
        int award;             // the event counted, -1 none
    } rows[] = {
        {"on the arm, 2 s", 4, 2.0, true, false, 4, -6.795, 327.3, -1},
        {"on the arm, 3.9 s", 4, 3.9, true, false, 4, 13.59 * 3.9 / 4.0 - 13.59,
         3.24 * 3.9 / 4.0 + 325.68, -1},
        {"off the arm at 4 s", 4, 4.0, true, false, 5, kNone, kNone, -1},
        {"falling, 0.5 s", 8, 0.5, false, false, 8, 0.0, 250.0 + 1.2 - 0.5, -1},
        {"falling, 2 s", 8, 2.0, false, false, 9, 0.0, 245.48, -1},
        {"down the fuse, 1.25 s", 9, 1.25, false, false, 9, 0.0, 245.48 - 3.21 / 2.0, -1},
        {"at the bomb, 2.5 s", 9, 2.5, false, false, 10, kNone, kNone, -1},
        {"3.99 s after the cheer", 16, 3.99, false, false, 16, kNone, kNone, -1},
        {"4 s after the cheer", 16, 4.0, false, false, 16, kNone, kNone,
         landing::LandOnPadNoTrigger},
        {"4 s after the cheer, a trigger used", 16, 4.0, false, true, 16, kNone, kNone,
         landing::LandOnPad},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        place(0.0, row.inPatch ? 323.8 : 393.0);
        if (row.trigger) {
            game.mileStone.addLocAchievement(landing::UseTrigger);
        }
        const double t = game.playClock.playTime;
        stage = row.stage;
        w.stageStart = t - row.since;
        w.cheerTime = t - row.since;
        w.sparkBaseY = 250.0;
        w.done = false;
        const int pad = achieved(landing::LandOnPad);
        const int noTrigger = achieved(landing::LandOnPadNoTrigger);
        frame();
        EXPECT_EQ(stage, row.next);
        if (row.sparkX != kNone) {
            EXPECT_NEAR(spark.x, row.sparkX, 1e-9);
            EXPECT_NEAR(spark.y, row.sparkY, 1e-9);
        }
        EXPECT_EQ(achieved(landing::LandOnPad) - pad, row.award == landing::LandOnPad ? 1 : 0);
        EXPECT_EQ(achieved(landing::LandOnPadNoTrigger) - noTrigger,
                  row.award == landing::LandOnPadNoTrigger ? 1 : 0);
    }
}

// On the pad under the closed roof: a whole craft that settles after both feet came down goes
// through stages 13 and 14 to the cheer and the evaluation (stage 16) within a few seconds; a
// craft that is no longer intact (as when a leg's rod breaks: the equation step latches the
// damage) never leaves stage 12, however long it stands there on both feet.
TEST_F(freeFallS11Frame, OnlyAWholeCraftCompletesStage12) {
    Zelvane& game = runWithoutThrust();
    int& stage = game.playClock.phase;
    TinkerToy& craft = *game.crafts[0];
    game.playClock.rotators[10].setAngle(0.0);
    game.boundary.chains[2].setDynamicRef(landing::kRoofPivotX, landing::kRoofPivotY, 0.0);
    const double onThePad = landing::kPadLevel + 1.8 + 0.05;

    place(0.0, onThePad);
    stage = 12;
    runUntil([&] { return stage == 16; }, 1600);
    EXPECT_EQ(game.playClock.damageLatch, 0);

    place(0.0, onThePad);
    stage = 12;
    craft.intact = false;
    frame(800);
    ASSERT_EQ(game.worldState, 2);
    EXPECT_EQ(game.playClock.damageLatch, 1);
    EXPECT_EQ(stage, 12);
    EXPECT_EQ(game.crafts[0]->nLandContacts, 2) << "it stands on both feet";
}

// The mission veil's fill rectangles a frame drew (its colour 0x58 under the opacity).
std::vector<zeltest::RecordingGraphics::Call> veils(const zeltest::RecordingGraphics& g) {
    std::vector<zeltest::RecordingGraphics::Call> found;
    for (const auto& call : g.of(zeltest::RecordingGraphics::Kind::FillRect)) {
        if ((call.colour & 0xFFFFFFu) == 0x58u) {
            found.push_back(call);
        }
    }
    return found;
}

// A student's file that does not parse: the frame drawn before the first Update is fully veiled,
// and once the veil has cleared (0.8 s) nothing hides the parse-error text.
TEST_F(freeFallS11Frame, AFailedParseIsNotHiddenByTheVeil) {
    Zelvane& game = loadGame();
    placeParseFiles("freeFall.txt",
                    "timeTag:77\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\nnInputs:1\n");
    enterLanding(game);
    ASSERT_FALSE(game.parseOk);
    zeltest::RecordingGraphics before;
    game.draw(before);
    ASSERT_EQ(veils(before).size(), 1u);
    EXPECT_EQ(veils(before)[0].colour >> 24, 255u);
    frame(161); // 0.8 s after the first Update stamped the fade-in
    ASSERT_EQ(game.worldState, 1);
    zeltest::RecordingGraphics after;
    game.draw(after);
    EXPECT_TRUE(veils(after).empty());
}

} // namespace
