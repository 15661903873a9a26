// The turning wheel in the game object: the interface loader over a table of parse files, and
// what Draw and DrawOverlay put on a recording device by stage, sensor and survey.
#include "support/RecordingGraphics.h"
#include "worlds/MissionGame.h"
#include "worlds/wSpiro.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using namespace spiro;
using Kind = zeltest::RecordingGraphics::Kind;

class SpiroGame : public zeltest::MissionGame {
protected:
    Zelvane& enterSpiro() {
        Zelvane& game = loadGame();
        zeltest::StdoutCapture quiet;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        EXPECT_EQ(game.currentWorld, kWorld);
        return game;
    }
    static void writeParseFile(Zelvane& game, const std::string& text) {
        std::filesystem::create_directories(game.dataFolder + "parseFiles");
        std::ofstream(game.dataFolder + "parseFiles/spiro.txt") << text;
    }
    static std::string defaultFile() {
        std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/spiro.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Calls at a depth.
    static int at(const zeltest::RecordingGraphics& g, Kind kind, float z) {
        int n = 0;
        for (const auto& call : g.of(kind)) {
            n += call.z == z ? 1 : 0;
        }
        return n;
    }
    static int veils(const zeltest::RecordingGraphics& g) {
        int n = 0;
        for (const auto& call : g.of(Kind::FillRect)) {
            n += (call.colour & 0xFFFFFFu) == 0x58u ? 1 : 0;
        }
        return n;
    }
};

TEST_F(SpiroGame, TheLoaderOverATableOfParseFiles) {
    Zelvane& game = enterSpiro();
    std::string oneDiscrete = defaultFile();
    oneDiscrete.replace(oneDiscrete.find("nCatInputs:0"), 12, "nCatInputs:1");
    std::string threeInputs = defaultFile();
    threeInputs.replace(threeInputs.find("nInputs:4"), 9, "nInputs:3");
    std::string overXY = defaultFile();
    overXY.replace(overXY.find("nDisplays:2"), 11, "nDisplays:3\nDisplay:across:x*y+vx-vy");
    const struct {
        std::string file;
        bool parses;
        int displays;
        int setting;
    } rows[] = {
        {defaultFile(), true, 2, 0},
        {oneDiscrete, false, 0, 0},
        {threeInputs, false, 0, 0},
        {overXY, true, 3, 0},
        {defaultFile() + "nCtsSettings:0\nnDiscSettings:1\ndiscSetting0:1\n", true, 2, 1},
    };
    for (const auto& row : rows) {
        writeParseFile(game, row.file);
        zeltest::StdoutCapture quiet;
        game.wSpiroLoadItf();
        EXPECT_EQ(game.parseOk, row.parses) << row.file;
        if (row.parses) {
            EXPECT_EQ(game.simpleItf.nDisplays, row.displays);
            EXPECT_EQ(game.simpleItf.getDiscreteSettings(), row.setting);
        }
    }
}

TEST_F(SpiroGame, OrbsAndTheBlinkingFlareByStage) {
    Zelvane& game = enterSpiro();
    WorldValues& w = worldValues();
    Rotator& blink = game.playClock.rotators[kBlinkRotator];
    const struct {
        int stage;
        bool orbA;
        bool orbB;
        double blink;
        int orbs;   // images at the orbs' depth
        int flares; // images at the flare's depth beyond the exit sign and the bridge
    } rows[] = {
        {0, true, true, 1.0, 2, 0},   {0, false, true, 1.0, 1, 0}, {1, false, false, 1.0, 0, 2},
        {1, false, false, 4.0, 0, 0}, {2, true, true, 1.0, 2, 0},  {3, false, false, 1.0, 0, 0},
    };
    for (const auto& row : rows) {
        w.mission.stage = row.stage;
        w.mission.orbA = row.orbA;
        w.mission.orbB = row.orbB;
        blink.angle = row.blink;
        zeltest::RecordingGraphics g;
        zeltest::StdoutCapture quiet;
        game.wSpiroDraw(g);
        EXPECT_EQ(at(g, Kind::Image, 0.26f), row.orbs) << row.stage;
        EXPECT_EQ(at(g, Kind::Image, 0.24f), 2 + row.flares) << row.stage << " " << row.blink;
    }
}

// The five arrows (head and shaft each) at depth 0.33.
TEST_F(SpiroGame, TheThrustArrowsFollowTheSensor) {
    Zelvane& game = enterSpiro();
    WorldValues& w = worldValues();
    const double commands[4] = {0.0, 0.5, 0.8, 0.0};
    w.sensor = thrustSensorOf(commands, 0.3);
    zeltest::RecordingGraphics g;
    {
        zeltest::StdoutCapture quiet;
        game.wSpiroDraw(g);
    }
    EXPECT_EQ(at(g, Kind::TriStrip, 0.33f), 10);
}

// While a survey shows only its page is drawn: no scene, no overlay.
TEST_F(SpiroGame, ASurveyHidesTheSceneAndTheOverlay) {
    Zelvane& game = enterSpiro();
    zeltest::RecordingGraphics g;
    {
        zeltest::StdoutCapture quiet;
        ASSERT_TRUE(game.mileStone.startSurvey(0, {0, 1, 2}, false, MileStone::kShortSurvey));
        game.wSpiroDraw(g);
        game.wSpiroDrawOverlay(g);
    }
    for (const float z : {0.02f, 0.2f, 0.22f, 0.24f, 0.26f, 0.28f, 0.32f, 0.33f}) {
        EXPECT_EQ(at(g, Kind::Image, z), 0) << z;
    }
    EXPECT_EQ(at(g, Kind::TriStrip, 0.33f), 0);
    EXPECT_EQ(veils(g), 0);
}

// With a failed parse the world never stamps its fade-in, and no veil covers the texts; with
// a good one the fade-out's veil is drawn.
TEST_F(SpiroGame, NoVeilOverTheParseErrorTexts) {
    Zelvane& game = enterSpiro();
    frame(5);
    game.parseOk = false;
    game.playClock.introStart = -1.0f;
    zeltest::RecordingGraphics failed;
    game.wSpiroDrawOverlay(failed);
    EXPECT_EQ(veils(failed), 0);
    game.parseOk = true;
    mission::enterFadeOut(game);
    game.playClock.worldClock = 10.0f;
    game.playClock.outroStart = 9.5f;
    zeltest::RecordingGraphics fading;
    game.wSpiroDrawOverlay(fading);
    EXPECT_EQ(veils(fading), 1);
}

} // namespace
