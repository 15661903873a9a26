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
#include <gtest/gtest.h>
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
