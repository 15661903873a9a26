// The sandbox (world 10) in the game, with a pilot module's simulation written here: the fake's
// two entry points stand where the loader puts the second module's, describe a scene chosen by
// the test and count their calls. Entry and leaving, the control tick (result sounds, key bytes,
// the answer while Q is held), the counts kept within the buffers, the scene placed by the
// module's camera, the panel and result texts, and the fatal kinds.
#include "MissionGame.h"
#include "framework/windows/WinEnvironment.h"
#include "support/ChildProcess.h"
#include "support/RecordingGraphics.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"
#include "toolkit/DataPlot.h"
#include "worlds/wScratch.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The fake simulation: the scene the test describes, and what the game gave it.
struct FakeSimulation {
    std::function<void(int* ints, double* reals, double* state)> describe;
    int inits = 0;
    int updates = 0;
    bool allBuffers = false;
    double firstStep = -1.0;
    double firstTime = -1.0;
    double lastTime = -1.0;
    double cameraAtInit[3] = {};
    int* commandInts = nullptr;
};
FakeSimulation fake;

void fakeInitSim(int* ints, double* reals, double* state, double* commands, int* commandInts,
                 unsigned char* commandFlags, double* sensors) {
    ++fake.inits;
    fake.allBuffers = ints && reals && state && commands && commandInts && commandFlags && sensors;
    fake.commandInts = commandInts;
    for (int i = 0; i < 3; ++i) {
        fake.cameraAtInit[i] = state[PILOT_SIM_CAMERA_X + i];
    }
    if (fake.describe) {
        fake.describe(ints, reals, state);
    }
}

void fakeUpdateSim(double step, double gameTime) {
    if (fake.updates++ == 0) {
        fake.firstStep = step;
        fake.firstTime = gameTime;
    }
    fake.lastTime = gameTime;
}

unsigned char backHeld = 0;
unsigned char backButton(int joystick) {
    return joystick == 0 ? backHeld : 0;
}

class Scratch : public zeltest::MissionGame {
protected:
    Scratch() {
        fake = FakeSimulation{};
        backHeld = 0;
    }

    // Enters the sandbox with the fake simulation (or none), the module's own update off.
    Zelvane& enter(bool simulated = true) {
        Zelvane& game = game_ ? *game_ : loadGame();
        zeltest::StdoutCapture out;
        switchIn(game, simulated);
        console += out.text();
        return game;
    }
    static void switchIn(Zelvane& game, bool simulated) {
        game.pilotItf.initSimItf = simulated ? fakeInitSim : nullptr;
        game.pilotItf.updateSimItf = simulated ? fakeUpdateSim : nullptr;
        game.nextWorld = scratch::kWorld;
        game.restartWorld = false;
        game.switchWorld();
        game.pilotItf.updateItf = nullptr;
        game.pilotItf.callbacks.pilotJoystickBack = backButton;
    }
    PilotItfBlock& block() { return game_->pilotItf.blocks[0]; }
    scratch::World& world() { return game_->scratchWorld; }
    // Holds or lets go of a key in the game's key-state record.
    void key(KeyState::Key k, bool down) {
        game_->keyState.bytes[static_cast<std::size_t>(k)] = down ? 1 : 0;
    }
};

TEST_F(Scratch, EntryBuildsTheRoomAskingTheSimulationOnceAndQuitReturnsToTheHub) {
    Zelvane& game = enter();
    EXPECT_EQ(zeltest::countOf(console, "Loading Scratch resources"), 1) << console;
    EXPECT_EQ(game.currentWorld, scratch::kWorld);
    EXPECT_TRUE(game.worldLive);
    ASSERT_EQ(game.pilotItf.names.nameCount, 2);
    EXPECT_EQ(game.pilotItf.names.names[0], "scratch");
    EXPECT_EQ(game.pilotItf.names.names[1], "Scratch");
    EXPECT_EQ(block().selectFlag, nullptr);
    EXPECT_NE(block().quitFlag, nullptr);
    EXPECT_EQ(game.pilotItf.plotCount, 2);
    EXPECT_EQ(game.crafts, nullptr);
    ASSERT_EQ(game.boundary.chains.size(), 1u);
    EXPECT_EQ(game.boundary.patches.size(), 0u);
    EXPECT_DOUBLE_EQ(game.view.domainWidth, 80.0);
    EXPECT_DOUBLE_EQ(game.view.domainHeight, 60.0);
    EXPECT_EQ(game.playClock.pauseEnabled, 1);
    EXPECT_EQ(game.playClock.pauseButton, 5);
    EXPECT_EQ(game.playClock.quitEnabled, 1);
    EXPECT_EQ(game.worldState, 1);

    // Asked once, with every buffer, before any update; the camera first on the whole room.
    EXPECT_EQ(fake.inits, 1);
    EXPECT_TRUE(fake.allBuffers);
    EXPECT_EQ(fake.commandInts, block().commandInts);
    EXPECT_DOUBLE_EQ(fake.cameraAtInit[0], 40.0);
    EXPECT_DOUBLE_EQ(fake.cameraAtInit[1], 30.0);
    EXPECT_DOUBLE_EQ(fake.cameraAtInit[2], 80.0);

    // 2.08 s of start delay (416 frames of 5 ms), then an update every frame from run time 0.
    const int frames = runUntil([&] { return game.worldState == 2; });
    EXPECT_NEAR(frames * 0.005, 2.08, 0.011);
    EXPECT_EQ(fake.updates, 1);
    EXPECT_NEAR(fake.firstStep, 0.005, 1e-9); // the frame step, a 32-bit real
    EXPECT_DOUBLE_EQ(fake.firstTime, 0.0);
    frame(100);
    EXPECT_EQ(fake.updates, 101);
    EXPECT_NEAR(fake.lastTime, 0.5, 1e-6);

    // Q: the quit request, 0.2 s of end delay, the hub.
    key(KeyState::Q, true);
    runUntil([&] { return game.currentWorld == 0; });
    key(KeyState::Q, false);
    EXPECT_EQ(zeltest::countOf(console, "Unloading Scratch resources"), 1) << console;
    EXPECT_TRUE(game.mustLoad);
    EXPECT_TRUE(world().simState.empty());
    EXPECT_EQ(fake.inits, 1);
}

// Cheers when the result becomes 1, a random rollover sound when it becomes 4, nothing for 2 and
// 3; the last result is kept across entries, so a module that still reports 1 does not cheer
// again on its return.
TEST_F(Scratch, ResultChangesPlayTheirSoundsOnce) {
    enter();
    zeltest::FakeSoundEngine& sounds = recordSounds();
    const auto played = [&](const std::string& prefix) {
        int n = 0;
        for (const std::string& event : sounds.events) {
            n += event.rfind("play " + prefix, 0) == 0;
        }
        return n;
    };
    const struct {
        std::vector<int> results;
        int cheers;
        int rollovers;
    } rows[] = {
        {{1, 1, 1, 1, 1}, 1, 0}, {{1, 0, 1}, 2, 0},    {{2, 2, 3}, 0, 0},
        {{4, 4, 4}, 0, 1},       {{4, 0, 4, 1}, 1, 2},
    };
    for (const auto& row : rows) {
        game_->lastSimResult = 0;
        sounds.events.clear();
        for (const int result : row.results) {
            block().commandInts[scratch::kResultInt] = result;
            game_->wScratchPreItf(0.02);
        }
        EXPECT_EQ(played("SOUND_CHEER"), row.cheers) << row.results.size();
        EXPECT_EQ(played("SOUND_ROLLOVER"), row.rollovers) << row.results.size();
        EXPECT_EQ(game_->lastSimResult, row.results.back());
    }

    block().commandInts[scratch::kResultInt] = 1;
    game_->wScratchPreItf(0.02);
    game_->pilotItf.names.quitRequest = 1;
    runUntil([&] { return game_->currentWorld == 0; });
    enter();
    sounds.events.clear();
    EXPECT_EQ(game_->lastSimResult, 1);
    block().commandInts[scratch::kResultInt] = 1;
    game_->wScratchPreItf(0.02);
    EXPECT_EQ(played("SOUND_CHEER"), 0);
}

// The held keys reach both halves of the block at every control tick (T, S, A at 49 to 51,
// Space and the arrows at 59 to 63, 52 to 58 cleared); Q or Back held keeps the module's update
// waiting until the play clock has raised the quit request.
TEST_F(Scratch, KeyBytesInBothHalvesAndTheAnswerWhileQuitting) {
    enter();
    runUntil([&] { return game_->worldState == 2; });
    for (int i = 49; i <= 63; ++i) {
        block().commandFlags[i] = 7;
        block().sensorFlags[i] = 7;
    }
    const struct {
        KeyState::Key key;
        int byte;
    } keys[] = {{KeyState::T, 49},     {KeyState::S, 50},    {KeyState::A, 51},
                {KeyState::Space, 59}, {KeyState::Left, 60}, {KeyState::Right, 61},
                {KeyState::Down, 62},  {KeyState::Up, 63}};
    for (const auto& k : keys) {
        key(k.key, true);
        EXPECT_TRUE(game_->wScratchPreItf(0.02));
        for (int i = 49; i <= 63; ++i) {
            const unsigned char expected = i == k.byte ? 1 : 0;
            EXPECT_EQ(block().commandFlags[i], expected) << "byte " << i << " for " << k.byte;
            EXPECT_EQ(block().sensorFlags[i], expected) << "byte " << i << " for " << k.byte;
        }
        key(k.key, false);
    }

    for (const bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "Back" : "Q");
        game_->pilotItf.names.quitRequest = 0;
        if (byBack) {
            backHeld = 1;
        } else {
            key(KeyState::Q, true);
        }
        EXPECT_FALSE(game_->wScratchPreItf(0.02));
        EXPECT_FALSE(game_->wScratchPreItf(0.02));
        game_->playClock.update(0.0); // raises the quit request
        ASSERT_EQ(game_->pilotItf.names.quitRequest, 1);
        EXPECT_TRUE(game_->wScratchPreItf(0.02));
        backHeld = 0;
        key(KeyState::Q, false);
    }
}

// Counts beyond the buffers' room are clamped with a line each, negative ones count as none,
// 20 textures fit; a texture without pixels takes scale 1 with the view's line.
TEST_F(Scratch, CountsAreKeptWithinTheBuffers) {
    fake.describe = [](int* ints, double* reals, double*) {
        ints[PILOT_SIM_MASS_COUNT] = 40;
        ints[PILOT_SIM_STICK_COUNT] = -3;
        ints[PILOT_SIM_THRUSTER_COUNT] = 33;
        ints[PILOT_SIM_TEXTURE_COUNT] = 20;
        for (int t = 0; t < 20; ++t) {
            ints[PILOT_SIM_TEXTURE + 3 * t] = t;
            ints[PILOT_SIM_TEXTURE + 3 * t + 1] = t == 19 ? 0 : 64;
            ints[PILOT_SIM_TEXTURE + 3 * t + 2] = 64;
            reals[PILOT_SIM_TEXTURE_SIZE + 2 * t] = 2.0;
            reals[PILOT_SIM_TEXTURE_SIZE + 2 * t + 1] = 2.0;
        }
    };
    enter();
    EXPECT_EQ(world().masses, 32);
    EXPECT_EQ(world().sticks, 0);
    EXPECT_EQ(world().thrusters, 32);
    EXPECT_EQ(world().textures, 20);
    EXPECT_EQ(
        zeltest::countOf(console, "wScratchUsrInit: too many masses (40); using the first 32"), 1)
        << console;
    EXPECT_EQ(zeltest::countOf(console, "wScratchUsrInit: negative number of sticks (-3); using "
                                        "none"),
              1);
    EXPECT_EQ(zeltest::countOf(console, "wScratchUsrInit: too many thrusters (33); using the "
                                        "first 32"),
              1);
    EXPECT_EQ(zeltest::countOf(console, "textures ("), 0);
    EXPECT_EQ(zeltest::countOf(console, "ViewManager::getNomObjScale: arguments must be positive. "
                                        "Ignoring"),
              1);
    EXPECT_EQ(world().textureParts[19].scaleX, 1.0f);
    EXPECT_NE(world().textureParts[19].image, nullptr);
    EXPECT_NE(world().textureParts[0].image, world().textureParts[1].image);
}

// A camera 20 m wide on (40, 30) shows x 30 to 50 and y 22.5 to 37.5, and every part is drawn
// at its place with the size the module gave it: a balloon 2 m across for 128 pixels, a spring
// stretched between its ends, a thruster's flame and nozzle along its thrust, a texture.
TEST_F(Scratch, TheModulesCameraPlacesEveryPartAtItsSize) {
    constexpr double kPi = 3.14159265358979323846;
    fake.describe = [](int* ints, double* reals, double* state) {
        ints[PILOT_SIM_MASS_COUNT] = 2;
        ints[PILOT_SIM_MASS_KIND + 0] = PILOT_SIM_MASS_BALLOON;
        ints[PILOT_SIM_MASS_KIND + 1] = PILOT_SIM_MASS_WBR;
        reals[PILOT_SIM_MASS_RADIUS + 0] = 1.0;
        reals[PILOT_SIM_MASS_RADIUS + 1] = 0.5;
        state[0] = 40.0;
        state[1] = 30.0;
        state[2] = 31.0;
        state[3] = 23.5;
        ints[PILOT_SIM_STICK_COUNT] = 1;
        ints[PILOT_SIM_STICK_KIND] = PILOT_SIM_STICK_SPRINGC;
        reals[PILOT_SIM_STICK_HALF_WIDTH] = 0.25;
        const double ends[] = {36.0, 27.0, 42.0, 35.0}; // 10 m long
        std::copy(std::begin(ends), std::end(ends), state + PILOT_SIM_STICK_ENDS);
        ints[PILOT_SIM_THRUSTER_COUNT] = 1;
        ints[PILOT_SIM_THRUSTER_KIND] = PILOT_SIM_THRUSTER_FLAMEW;
        const double size[] = {1.0, 0.5, 2.0}; // nozzle distance, nozzle width, flame length
        std::copy(std::begin(size), std::end(size), reals + PILOT_SIM_THRUSTER_SIZE);
        const double thrust[] = {45.0, 30.0, kPi / 2.0, 0.5};
        std::copy(std::begin(thrust), std::end(thrust), state + PILOT_SIM_THRUSTER_STATE);
        ints[PILOT_SIM_TEXTURE_COUNT] = 1;
        const int texture[] = {7, 256, 256};
        std::copy(std::begin(texture), std::end(texture), ints + PILOT_SIM_TEXTURE);
        reals[PILOT_SIM_TEXTURE_SIZE] = 4.0;
        reals[PILOT_SIM_TEXTURE_SIZE + 1] = 3.0;
        const double place[] = {35.0, 33.0, 0.3};
        std::copy(std::begin(place), std::end(place), state + PILOT_SIM_TEXTURE_STATE);
        state[PILOT_SIM_CAMERA_X] = 40.0;
        state[PILOT_SIM_CAMERA_Y] = 30.0;
        state[PILOT_SIM_CAMERA_WIDTH] = 20.0;
    };
    Zelvane& game = enter();
    zeltest::RecordingGraphics g;
    g.z = 0.5f;
    game.wScratchDraw(g);
    const ViewManager& v = game.view;
    EXPECT_DOUBLE_EQ(v.left, 30.0);
    EXPECT_DOUBLE_EQ(v.left + v.fovWidth, 50.0);
    EXPECT_DOUBLE_EQ(v.top, 37.5);
    EXPECT_DOUBLE_EQ(v.top - v.fovHeight, 22.5);
    EXPECT_EQ(g.z, 0.5f) << "the depth the scene started with";

    // Screen pixels a metre, and where a world point lands.
    const double perMetre = v.screenWidth / 20.0;
    const auto sx = [&](double x) { return (x - 30.0) * perMetre; };
    const auto sy = [&](double y) { return (37.5 - y) * perMetre; };
    struct Expected {
        const char* image;
        float z;
        double scaleX, scaleY, angle, x, y;
    };
    const double nozzleAt = 1.0 - 0.06 * 0.5;
    const double flameAt = nozzleAt + 0.25 * 0.5 + 0.5 * 0.5 * 2.0;
    const Expected expected[] = {
        {"IMAGE_SPRINGC", 0.25f, 10.0 * perMetre / 128, 0.5 * perMetre / 64, std::atan2(8.0, 6.0),
         sx(39.0), sy(31.0)},
        {"IMAGE_FLAMEW", 0.29f, 0.5 * 2.0 * perMetre / 64, 2.0 * 0.5 * perMetre / 64, kPi / 2.0,
         sx(45.0), sy(30.0 + flameAt)},
        {"IMAGE_NOZZLE", 0.29f, 0.5 * perMetre / 64, 0.5 * perMetre / 64, kPi / 2.0, sx(45.0),
         sy(30.0 + nozzleAt)},
        {"IMAGE_SCRATCHTEX7", 0.3f, 4.0 * perMetre / 256, 3.0 * perMetre / 256, 0.3, sx(35.0),
         sy(33.0)},
        {"IMAGE_BUBBLE1", 0.31f, 2.0 * perMetre / 128, 2.0 * perMetre / 128, 0.0, sx(40.0),
         sy(30.0)},
        {"IMAGE_WBR", 0.31f, 1.0 * perMetre / 64, 1.0 * perMetre / 64, 0.0, sx(31.0), sy(23.5)},
    };
    const std::vector<zeltest::RecordingGraphics::Call> images =
        g.of(zeltest::RecordingGraphics::Kind::Image);
    ASSERT_GE(images.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const zeltest::RecordingGraphics::Call& c = images[i];
        SCOPED_TRACE(e.image);
        EXPECT_EQ(c.image, Tarn::getImage(e.image));
        EXPECT_EQ(c.z, e.z);
        EXPECT_NEAR(c.scaleX, e.scaleX, 1e-4);
        EXPECT_NEAR(c.scaleY, e.scaleY, 1e-4);
        EXPECT_NEAR(c.angle, e.angle, 1e-5);
        EXPECT_NEAR(c.x, e.x, 1e-3);
        EXPECT_NEAR(c.y, e.y, 1e-3);
    }
    // The rest is text: the result, when there is one (none yet).
    for (std::size_t i = std::size(expected); i < images.size(); ++i) {
        EXPECT_GE(images[i].z, 0.35f);
    }

    // A camera without width, or centred outside the room, is refused with the view's line and
    // leaves the view where it was.
    const struct {
        double x, y, width;
        const char* line;
    } refused[] = {{40.0, 30.0, 0.0, "ViewManager::adjustFOVw: width out of bounds: 0"},
                   {90.0, 30.0, 20.0, "ViewManager::adjustFOVw: center out of bounds: 90, 30"}};
    for (const auto& camera : refused) {
        world().simState[PILOT_SIM_CAMERA_X] = camera.x;
        world().simState[PILOT_SIM_CAMERA_Y] = camera.y;
        world().simState[PILOT_SIM_CAMERA_WIDTH] = camera.width;
        zeltest::StdoutCapture out;
        game.wScratchDraw(g);
        EXPECT_NE(out.text().find(camera.line), std::string::npos) << out.text();
        EXPECT_DOUBLE_EQ(v.left, 30.0);
        EXPECT_DOUBLE_EQ(v.fovWidth, 20.0);
    }
}

// A module that describes nothing: the scene is the room's patches (none), the panel of the
// type-1 labels of slots 0 to 3 and the result text. The test fonts have one glyph for one
// letter of each text ("D" of the heading, "A" and "B" of the two labels, "S" of "Success!",
// "M" of "Missed."), so each text draws a single quad.
TEST_F(Scratch, ThePanelAndTheResultTextOverAnEmptyScene) {
    Zelvane& game = enter();
    const std::string glyphs = "Define CharList\r\n('D', 'A', 'B', 'S', 'M', 'C', 'E')\r\n"
                               "Define WidthList\r\n(8, 8, 8, 8, 8, 8, 8)\r\n"
                               "Define RectList\r\n((0,0,8,20),(8,0,8,20),(16,0,8,20),"
                               "(24,0,8,20),(32,0,8,20),(40,0,8,20),(48,0,8,20))\r\n"
                               "Define OffsetList\r\n((0,0),(0,0),(0,0),(0,0),(0,0),(0,0),"
                               "(0,0))\r\n";
    ASSERT_TRUE(zeltest::loadTestFonts(
        {{"FONT_WONB18", "fonts/A", 64, 32, glyphs},
         {"FONT_WONB26", "fonts/B", 64, 32, glyphs + "LayerSetScale 0 1.5;\r\n"}}));
    game.screenWriter.init(&game.view, game.screenWidthF);
    PilotItfNames::Display* displays = game.pilotItf.names.displays;
    displays[1] = {1, "Alpha"};
    displays[3] = {1, "Bravo"};
    displays[2] = {2, "Charlie"}; // another type
    displays[5] = {1, "Echo"};    // beyond slot 3

    const float width = game.screenWriter.screenWidth;
    const float height = game.screenWriter.screenHeight;
    struct Text {
        float sourceX;
        double x, y; // x of the left edge, or of the centre for the result
        bool centred;
    };
    const Text heading{0, 0.8, 0.95, false};
    const Text alpha{8, 0.8, 0.91, false};
    const Text bravo{16, 0.8, 0.875, false};
    const Text success{24, 0.5, 0.65, true};
    const Text missed{32, 0.5, 0.65, true};
    const struct {
        int result;
        bool labelled;
        std::vector<Text> texts;
    } rows[] = {
        {2, true, {heading, alpha, bravo, success}},
        {1, true, {heading, alpha, bravo, success}},
        {3, true, {heading, alpha, bravo, missed}},
        {4, true, {heading, alpha, bravo}},
        {0, false, {}},
        {2, false, {success}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.result) + (row.labelled ? " labelled" : ""));
        for (const int slot : {1, 3}) {
            displays[slot].kind = row.labelled ? 1 : 0;
        }
        game.wScratchPostItf(0.02);
        EXPECT_EQ(game.pilotDisplayCount, row.labelled ? 2 : 0);
        block().commandInts[scratch::kResultInt] = row.result;
        video.device().forget();
        game.wScratchDraw(*Tarn::winEnv().getGraphics());
        const std::vector<zeltest::DrawnQuad> quads = zeltest::drawnQuads(video.device(), 64.0f);
        ASSERT_EQ(quads.size(), row.texts.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const zeltest::DrawnQuad& q = quads[i];
            const Text& e = row.texts[i];
            EXPECT_EQ(q.sourceX, e.sourceX) << i;
            const float x = e.centred ? (q.left + q.right) / 2 : q.left;
            EXPECT_NEAR(x, e.x * width, 0.5) << i;
            EXPECT_NEAR((q.top + q.bottom) / 2, (1.0 - e.y) * height, 0.5) << i;
        }
    }
}

// A module without the simulation: one line, the empty room seen whole, no call of an entry
// point it lacks, and Q still leaves.
TEST_F(Scratch, WithoutTheSimulationTheRoomStaysEmptyUntilQuit) {
    Zelvane& game = enter(false);
    EXPECT_EQ(zeltest::countOf(console, "wScratchInit: pilot module has no simulation entry "
                                        "points.\n"),
              1)
        << console;
    EXPECT_FALSE(world().simulated);
    EXPECT_EQ(world().masses + world().sticks + world().thrusters + world().textures, 0);
    runUntil([&] { return game.worldState == 2; });
    frame(20);
    zeltest::RecordingGraphics g;
    game.wScratchDraw(g);
    EXPECT_DOUBLE_EQ(game.view.left, 0.0);
    EXPECT_DOUBLE_EQ(game.view.fovWidth, 80.0);
    EXPECT_DOUBLE_EQ(game.view.top, 60.0);
    EXPECT_EQ(fake.inits + fake.updates, 0);
    key(KeyState::Q, true);
    runUntil([&] { return game.currentWorld == 0; });
    key(KeyState::Q, false);
}

// A kind outside its table ends the program with its line. Each ending runs in a child that
// loads the game afresh.
TEST_F(Scratch, KindsOutsideTheirTablesAreFatal) {
    const struct {
        int index; // of simInts
        int count; // of simInts
        int kind;
        const char* line;
    } rows[] = {
        {PILOT_SIM_MASS_KIND, PILOT_SIM_MASS_COUNT, 6, "Mass type out of range"},
        {PILOT_SIM_STICK_KIND, PILOT_SIM_STICK_COUNT, -1, "Undefined stick index"},
        {PILOT_SIM_THRUSTER_KIND, PILOT_SIM_THRUSTER_COUNT, 2, "Undefined thruster index"},
        {PILOT_SIM_TEXTURE, PILOT_SIM_TEXTURE_COUNT, 21, "Undefined texture index"},
    };
    for (const auto& row : rows) {
        fake.describe = [&row](int* ints, double* reals, double*) {
            ints[row.count] = 1;
            ints[row.index] = row.kind;
            ints[PILOT_SIM_TEXTURE + 1] = 64; // a texture's pixels
            ints[PILOT_SIM_TEXTURE + 2] = 64;
            reals[PILOT_SIM_MASS_RADIUS] = 1.0;
        };
        const zeltest::ChildRun child = inFreshChild([this] { switchIn(loadGame(), true); });
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_NE(
            child.output.find(std::string("Zelvane FAILURE!!!\n  Zelvane::wScratchUsrInit: ") +
                              row.line + "\n"),
            std::string::npos)
            << child.output;
    }
}

} // namespace
