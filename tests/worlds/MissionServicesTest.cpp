// The mission worlds' services in the game, with the frame test world: the level submenu and
// second-stage init, the interface loader and its parse-error overlay, data dumps on the right
// shoulder, the survey minder, pass codes, the pilot panel and the published key flags.
#include "worlds/missionServices.h"

#include "equations/SimpleItf.h"
#include "framework/Keyboard.h"
#include "framework/windows/WinEnvironment.h"
#include "game/KeyManager.h"
#include "physics/TinkerToy.h"
#include "support/ParseErrorBlock.h"
#include "support/RecordingVideo.h"
#include "support/RunRecords.h"
#include "support/TestFonts.h"
#include "toolkit/DataPlot.h"
#include "worlds/MissionGame.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zeltest::countOf;
using zeltest::FrameTestWorld;

class MissionServices : public zeltest::MissionGame {
protected:
    void key(int code, int frames = 2) {
        Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0);
        keyboard->keyDown(0, code, 0);
        frame(frames);
        keyboard->keyUp(0, code, 0);
        frame(frames);
    }
    void letter(char c) {
        Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0);
        keyboard->keyDown(c, -1, 0);
        frame(2);
        keyboard->keyUp(c, -1, 0);
        frame(2);
    }
    // Every line of a stored record in the data folder, deciphered.
    std::vector<std::string> record(const std::string& name) {
        zeltest::settled(game_->keyManager.records());
        KeyManager keys;
        std::ifstream in(game_->dataFolder + name, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (keys.readCodedLine(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(MissionServices, TheLevelSubmenuChoosesStoresAndComesBack) {
    Zelvane& game = loadGame();
    world.rules.submenu = true;
    world.file(game);
    game.selectOnEntry = true;
    enterTestWorld();
    ASSERT_TRUE(world.menu.active);
    EXPECT_EQ(world.secondStages, 0);
    EXPECT_EQ(game.crafts, nullptr);
    EXPECT_FALSE(game.selectOnEntry);
    EXPECT_DOUBLE_EQ(world.menu.menu.categoryX[0], 0.3);
    EXPECT_EQ(console.find("Submenu::setCatXFrac"), std::string::npos) << console;

    // Down twice stays on "Hard": "Locked" is disabled.
    key(Tarn::Keyboard::kDown);
    key(Tarn::Keyboard::kDown);
    EXPECT_EQ(world.menu.menu.getSelectedIdx(0), 1);
    key(Tarn::Keyboard::kEnter);
    ASSERT_FALSE(world.menu.active);
    EXPECT_EQ(world.secondStages, 1);
    EXPECT_EQ(world.level, 1);
    EXPECT_EQ(game.mileStone.getLocIScore(0), 1);
    EXPECT_EQ(game.worldState, 1);
    runUntilRunning();

    // A crash enters the world again at "Hard", without the submenu.
    world.crashNextStep = true;
    runUntil([&] { return world.inits == 2; });
    EXPECT_FALSE(world.menu.active);
    EXPECT_EQ(world.level, 1);
    runUntilRunning();

    // Escape while running brings the submenu back at "Hard".
    key(Tarn::Keyboard::kEscape);
    runUntil([&] { return world.inits == 3; });
    ASSERT_TRUE(world.menu.active);
    EXPECT_EQ(world.menu.menu.getSelectedIdx(0), 1);

    // Escape in the submenu leaves for the hub, selectOnEntry cleared.
    key(Tarn::Keyboard::kEscape);
    runUntil([&] { return game.currentWorld == 0; });
    EXPECT_FALSE(game.selectOnEntry);

    // Q in the submenu leaves for the hub with the restart flag clear.
    game.selectOnEntry = true;
    enterTestWorld();
    ASSERT_TRUE(world.menu.active);
    game.pilotItf.names.quitRequest = 1;
    frame();
    EXPECT_FALSE(game.restartWorld);
    runUntil([&] { return game.currentWorld == 0; });
}

TEST_F(MissionServices, TheInterfaceLoadsOrShowsItsParseError) {
    Zelvane& game = loadGame();
    world.loadsInterface = true;
    world.lengths.intro = 0.0f;
    world.file(game);
    const std::string custom = game.dataFolder + "parseFiles/" + FrameTestWorld::kParseFile;
    {
        std::ofstream out(custom);
        out << "timeTag:20260101\n"
               "ctxFirst:Y\n"
               "nFunctionContexts:0\n"
               "nPilotFuncs:0\n"
               "nInputs:1\n"
               "nCatInputs:0\n"
               "NewInput0:Thrust\n"
               "nScripts:1\n"
               "NewScript0:Hover\n"
               "inp0:0.5-0.1*vy\n"
               "EndScript0:\n"
               "EndInput0:\n"
               "nTriggers:0\n"
               "nSwitches:0\n"
               "nDisplays:2\n"
               "Display:Height:y\n"
               "Display:Climb:vy\n"
               "nPlots:0\n"
               "defParabola:N\n";
    }
    enterTestWorld();
    EXPECT_TRUE(game.parseOk) << console;
    frame(3);
    EXPECT_NEAR(world.equationResult, 0.5 - 0.1 * game.crafts[0]->masses[0].vy, 0.05);
    EXPECT_EQ(game.simpleItf.getDisplayName(0), "Height");
    // Evaluated before the step of the same update: at most one step old.
    EXPECT_NEAR(game.simpleItf.getDisplayVal(0), game.crafts[0]->masses[0].y, 0.01);

    // A broken copy: the line, the R entry, the overlay; the commands stay as they were.
    {
        std::ofstream out(custom);
        out << "timeTag:20260102\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\nnInputs:1\n"
               "nCatInputs:0\nNewInput0:Thrust\nnScripts:1\nNewScript0:Hover\n"
               "inp0:0.5-*vy\nEndScript0:\nEndInput0:\n";
    }
    game.pilotItf.names.quitRequest = 1;
    runUntil([&] { return game.currentWorld == 0; });
    console.clear();
    enterTestWorld();
    EXPECT_FALSE(game.parseOk);
    EXPECT_EQ(countOf(console, "Unable to load interface.\n"), 1) << console;
    double values[2] = {1.0, 2.0};
    SimpleVarVals vals;
    vals.inpVals = values;
    vals.dispVals = values;
    double results[1] = {0.25};
    int discrete[1] = {3};
    EXPECT_EQ(mission::equationStep(game, vals, results, discrete, true), 0);
    EXPECT_EQ(results[0], 0.25);
    EXPECT_EQ(discrete[0], 3);

    const std::vector<mission::ScreenText> texts = mission::parseErrorTexts();
    const struct {
        const char* text;
        const char* font;
        double y, scale;
    } expected[] = {
        {"PARSE ERROR:", "WhiteOnBlack26", 0.75, 1.32},
        {"To fix the error, quit Zelvane now,", "WhiteOnBlack18", 0.7, 1.1},
        {"and examine the parseLog.txt file.", "WhiteOnBlack18", 0.66, 1.1},
        {"Your error should be at the end of the file.", "WhiteOnBlack18", 0.62, 1.1},
    };
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].font, expected[i].font);
        EXPECT_DOUBLE_EQ(texts[i].x, 0.5);
        EXPECT_NEAR(texts[i].y, expected[i].y, 1e-12);
        EXPECT_DOUBLE_EQ(texts[i].scale, expected[i].scale);
    }
}

// A parse file that does not parse: the loader's R entry reaches the research log (a parse that
// holds writes none), and the world's overlay draws the four texts centred at the table's places
// in their fonts and sizes. The test fonts have one glyph for one letter of each text ("P", "Z",
// "L", "Y"; 10 to 13 wide, 20 high; "WhiteOnBlack26" at 1.5 times "WhiteOnBlack18"), so each
// text draws a single quad.
TEST_F(MissionServices, AFailedParseLogsItsEntryAndDrawsTheOverlayTexts) {
    Zelvane& game = loadGame();
    world.loadsInterface = true;
    world.lengths.intro = 0.0f;
    world.file(game);
    const std::string custom = game.dataFolder + "parseFiles/" + FrameTestWorld::kParseFile;
    {
        std::ofstream out(custom);
        out << FrameTestWorld::parseFileText();
    }
    enterTestWorld();
    ASSERT_TRUE(game.parseOk) << console;
    const std::string logFile = game.dataFolder + "log.txt";
    EXPECT_TRUE(zeltest::readResearchLog(logFile).ofKind('R').empty());

    {
        std::ofstream out(custom);
        out << FrameTestWorld::brokenParseFileText();
    }
    game.pilotItf.names.quitRequest = 1;
    runUntil([&] { return game.currentWorld == 0; });
    enterTestWorld();
    ASSERT_FALSE(game.parseOk);
    runUntilRunning();
    const zeltest::ResearchLog log = zeltest::readResearchLog(logFile);
    ASSERT_EQ(log.ofKind('R').size(), 1u) << log.kinds();
    EXPECT_EQ(log.kinds().back(), 'R') << log.kinds();

    ASSERT_TRUE(zeltest::loadParseErrorFonts(game, {2.0f, 3.0f}));
    video.device().forget();
    world.entries(game).drawOverlay(game, *Tarn::winEnv().getGraphics());
    // The four lines and nothing else.
    ASSERT_EQ(zeltest::drawnQuads(video.device(), 64.0f).size(), 4u);
    const double ys[] = {0.75, 0.7, 0.66, 0.62};
    EXPECT_EQ(zeltest::parseErrorBlock(game, video.device(), ys), std::vector<int>(4, 1));
}

unsigned char dumpButtonDown = 0;
unsigned char dumpButton(int joystick, int button) {
    return joystick == 0 && button == mission::kDumpButton ? dumpButtonDown : 0;
}

TEST_F(MissionServices, DumpsTakeTheNextFreeLetterOnEachPressAndNeverOverwrite) {
    Zelvane& game = loadGame();
    game.pilotItf.callbacks.pilotJoystickButton = dumpButton;
    DataPlot plot;
    plot.init(game.screenWidthF, game.screenHeightF, 0.9f, true, 0.6f, 0.02f, 0.98f, 0.15f);
    plot.traces[0].name = "y";
    plot.input(0, 0.0f, 1.0f);
    mission::DumpRecord dump;
    const std::string dumps = game.dataFolder + "data/";
    const auto press = [&](bool down) {
        dumpButtonDown = down ? 1 : 0;
        zeltest::StdoutCapture out;
        const bool written =
            mission::runDumpButton(game, dump, plot, FrameTestWorld::kDumpPattern, 1);
        zeltest::settled(game.keyManager.records());
        console += out.text();
        return written;
    };
    EXPECT_TRUE(press(true));
    EXPECT_TRUE(fs::exists(dumps + "frameTest1a.txt"));
    EXPECT_NE(console.find("Dump Data: " + dumps + "frameTest1a.txt"), std::string::npos);
    EXPECT_FALSE(press(true)); // held
    EXPECT_FALSE(fs::exists(dumps + "frameTest1b.txt"));
    EXPECT_FALSE(press(false));
    EXPECT_TRUE(press(true));
    EXPECT_TRUE(fs::exists(dumps + "frameTest1b.txt"));

    // Names already there are passed over.
    std::ofstream(dumps + "frameTest2a.txt") << "kept\n";
    std::ofstream(dumps + "frameTest2b.txt") << "kept\n";
    EXPECT_EQ(mission::freeDumpName(game.dataFolder, FrameTestWorld::kDumpPattern, 2, 'a',
                                    game.keyManager.records())
                  ->path,
              dumps + "frameTest2c.txt");
    for (char c = 'c'; c <= 'z'; ++c) {
        std::ofstream(dumps + "frameTest2" + c + ".txt") << "kept\n";
    }
    dump = {};
    press(false);
    console.clear();
    dumpButtonDown = 1;
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE(mission::runDumpButton(game, dump, plot, FrameTestWorld::kDumpPattern, 2));
        console = out.text();
    }
    EXPECT_EQ(console, "Dump Data: no free file name (frameTest2a.txt to frameTest2z.txt are "
                       "taken).\n");

    // A dump the folder cannot take waits in the records, and the letter still moves on.
    dump = {};
    dumpButtonDown = 0;
    fs::remove_all(dumps);
    std::ofstream(game.dataFolder + "data") << "not a folder\n";
    EXPECT_TRUE(press(true));
    EXPECT_TRUE(game.keyManager.records().failing(dumps + "frameTest1a.txt"));
    EXPECT_EQ(dump.letter, 'b');
    dumpButtonDown = 0;
}

// A pass code is handed to the records; one whose file is known not to be written now (a code
// before it waits after a failed try) says so.
TEST_F(MissionServices, PassCodesSayWhenTheirFileIsNotWritten) {
    Zelvane& game = loadGame();
    EXPECT_TRUE(mission::writePassCode(game, FrameTestWorld::kPassCodeFile, "FrameTest,1"));
    const std::vector<std::string> lines = record(FrameTestWorld::kPassCodeFile);
    ASSERT_FALSE(lines.empty());
    bool found = false;
    for (const std::string& line : lines) {
        found = found || line.find("FrameTest,1") != std::string::npos;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(mission::passCodeLine(FrameTestWorld::kPassCodeFile, true),
              "Pass Code File: passFrameTest.txt");

    fs::remove_all(game.dataFolder + "passcodes");
    std::ofstream(game.dataFolder + "passcodes") << "not a folder\n";
    zeltest::StdoutCapture quiet;
    EXPECT_TRUE(mission::writePassCode(game, FrameTestWorld::kPassCodeFile, "FrameTest,1"));
    zeltest::settled(game.keyManager.records());
    EXPECT_FALSE(mission::writePassCode(game, FrameTestWorld::kPassCodeFile, "FrameTest,2"));
    EXPECT_EQ(mission::passCodeLine(FrameTestWorld::kPassCodeFile, false),
              "Pass Code File: not written");
}

TEST_F(MissionServices, TheMinderWaitsForEnoughPlaysThenAsksTheWorld) {
    Zelvane& game = loadGame();
    enterTestWorld(); // one play of frameTest.zvp
    int asked = 0;
    const mission::MinderDecision shortSurvey = [&](int, const mission::MinderFacts&, Random&) {
        ++asked;
        return mission::SurveyAsked::Short;
    };
    {
        zeltest::StdoutCapture out;
        EXPECT_EQ(mission::runSurveyMinder(game, 0, 2, shortSurvey), mission::SurveyAsked::None);
        EXPECT_NE(out.text().find("NPlay = 1\n"), std::string::npos) << out.text();
        EXPECT_NE(out.text().find("Time since last survey = "), std::string::npos);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(game.surveyActive());
    {
        zeltest::StdoutCapture quiet;
        EXPECT_EQ(mission::runSurveyMinder(game, 0, 1, shortSurvey), mission::SurveyAsked::Short);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(game.surveyActive());
}

TEST_F(MissionServices, ThePilotPanelListsTheDisplaysOfTypeOne) {
    Zelvane& game = loadGame();
    PilotItfNames& names = game.pilotItf.names;
    const int kinds[] = {1, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        names.displays[i].kind = kinds[i];
        names.displays[i].label = "slot " + std::to_string(i);
    }
    names.displays[5].kind = 1; // beyond slot 3: not counted
    EXPECT_EQ(mission::pilotDisplayCount(game), 2);
    mission::PilotPanel panel;
    panel.headingX = 0.7;
    panel.headingY = 0.5;
    panel.labelX = 0.72;
    panel.firstLabelY = 0.45;
    const std::vector<mission::ScreenText> texts = mission::pilotPanelTexts(game, panel);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Data from Pilot");
    EXPECT_EQ(texts[0].font, "WhiteOnBlack18");
    EXPECT_EQ(texts[1].text, "slot 0");
    EXPECT_DOUBLE_EQ(texts[1].y, 0.45);
    EXPECT_EQ(texts[2].text, "slot 2");
    EXPECT_NEAR(texts[2].y, 0.45 - 0.032, 1e-12);
    EXPECT_DOUBLE_EQ(texts[2].x, 0.72);
}

TEST_F(MissionServices, HeldKeysReachTheModuleAtTheNextControlTick) {
    Zelvane& game = loadGame();
    world.lengths.intro = 0.0f;
    world.file(game);
    enterTestWorld();
    frame();
    game.keyState.bytes[KeyState::Left] = 1;
    frame(5); // a control tick at least
    EXPECT_EQ(game.pilotItf.blocks[0].sensorFlags[60], 1);
    EXPECT_EQ(game.pilotItf.blocks[0].sensorFlags[61], 0);
    game.keyState.bytes[KeyState::Left] = 0;
    frame(5);
    EXPECT_EQ(game.pilotItf.blocks[0].sensorFlags[60], 0);
}

} // namespace
