// The practice worlds driven a frame at a time in the game: the circle world's polar steering,
// its stick modes, read-outs and chart; the square worlds' thrust from "menu.txt", their retired
// evaluation line, their charts' limits and their ways out.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/FakePadCallbacks.h"
#include "tests/worlds/MissionGame.h"
#include "toolkit/DataPlot.h"
#include "worlds/wPractice.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

constexpr int kSquare = 3;
constexpr int kHeavy = 4;
constexpr int kCircle = 6;
constexpr int kFramesPerTick = 5; // a control tick comes every 20 ms; a frame is 5 ms

// The stick axes the pilot callbacks read, with the dead zone already cut.
struct Sticks {
    static inline double auxX = 0.0;
    static inline double auxY = 0.0;
    static inline double rightX = 0.0;
    static inline double rightY = 0.0;
};

class PracticeWorld : public zeltest::MissionGame {
protected:
    void TearDown() override {
        pad_.reset();
        Sticks::auxX = Sticks::auxY = Sticks::rightX = Sticks::rightY = 0.0;
        MissionGame::TearDown();
    }

    // The game with the shipped default "menu.txt" (unless told otherwise), switched into the
    // world and its sticks and buttons the test's own.
    Zelvane& enter(int index, bool shippedParseFile = true, const char* ownParseFile = nullptr) {
        Zelvane& game = loadGame();
        if (ownParseFile != nullptr) {
            std::filesystem::create_directories(std::filesystem::path(game.dataFolder) /
                                                "parseFiles");
            std::ofstream(game.dataFolder + "parseFiles/menu.txt") << ownParseFile;
        }
        if (shippedParseFile) {
            const std::filesystem::path defaults =
                std::filesystem::path(game.programFolder) / "parseDefaults";
            std::filesystem::create_directories(defaults);
            std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/menu.txt",
                                       defaults / "menu.txt");
        }
        {
            zeltest::StdoutCapture out;
            game.nextWorld = index;
            game.restartWorld = false;
            game.switchWorld();
            console += out.text();
        }
        EXPECT_EQ(game.currentWorld, index);
        PilotItfCallbacks& table = game.pilotItf.callbacks;
        pad_ = std::make_unique<zeltest::FakePadCallbacks>(table);
        table.pilotJoystickAuxX = [](int) { return Sticks::auxX; };
        table.pilotJoystickAuxY = [](int) { return Sticks::auxY; };
        table.pilotJoystickRightX = [](int) { return Sticks::rightX; };
        table.pilotJoystickRightY = [](int) { return Sticks::rightY; };
        return game;
    }

    zeltest::FakePadCallbacks& pad() { return *pad_; }
    // A button down for a frame, then up for a frame (its release is what counts).
    void tap(int logical) {
        pad().buttons[logical] = true;
        frame();
        pad().buttons[logical] = false;
        frame();
    }
    // The craft's first mass put at rest at the point.
    void place(double x, double y) {
        TTMass& m = game_->crafts[0]->masses[0];
        m.x = x;
        m.y = y;
        m.vx = 0.0;
        m.vy = 0.0;
    }

private:
    std::unique_ptr<zeltest::FakePadCallbacks> pad_;
};

// Polar mode at the circle's points: theta 0 at (15, 7.5) and pi/2 at (10, 12.5). The vertical
// input thrusts along the outward radius, the horizontal along the clockwise tangent.
TEST_F(PracticeWorld, prCircle_PolarModeTurnsTheInputsWithTheCraftsAngle) {
    Zelvane& game = enter(kCircle);
    runUntilRunning();
    Sticks::auxX = 0.3;   // inputH
    Sticks::rightY = 0.7; // inputV
    tap(12);
    ASSERT_EQ(game.practiceWorld.polarMode, 1);
    frame(kFramesPerTick);
    const struct {
        double x, y, command0, command1;
    } cases[] = {{15.0, 7.5, 0.7, -0.3}, {10.0, 12.5, 0.3, 0.7}, {5.0, 7.5, -0.7, 0.3}};
    for (const auto& c : cases) {
        place(c.x, c.y);
        frame();
        EXPECT_NEAR(game.pilotItf.blocks[0].commands[0], c.command0, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(game.pilotItf.blocks[0].commands[1], c.command1, 1e-9) << c.x << "," << c.y;
    }
    // Off again, the commands are the inputs along x and y.
    tap(12);
    frame(kFramesPerTick);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[0], 0.3);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[1], 0.7);
}

TEST_F(PracticeWorld, prCircle_SingleStickModeAndItsAxisButtons) {
    Zelvane& game = enter(kCircle);
    const practice::World& w = game.practiceWorld;
    runUntilRunning();
    EXPECT_EQ(w.leftStick, practice::stickHoriz);
    EXPECT_EQ(w.rightStick, practice::stickVert);
    Sticks::auxX = 0.4;
    Sticks::auxY = -0.6;
    Sticks::rightY = 0.9; // read only outside single-stick mode
    tap(11);
    ASSERT_EQ(w.singleStickMode, 1);
    EXPECT_EQ(w.rightStick, practice::stickNone);
    const struct {
        bool button6, button8;
        double inputH, inputV;
        practice::StickPicture left;
    } cases[] = {
        {false, false, 0.4, -0.6, practice::stickBoth},
        {true, false, 0.4, 0.0, practice::stickHoriz},
        {false, true, 0.0, -0.6, practice::stickVert},
        {true, true, 0.4, 0.0, practice::stickHoriz},
    };
    for (const auto& c : cases) {
        pad().buttons[6] = c.button6;
        pad().buttons[8] = c.button8;
        frame(kFramesPerTick);
        EXPECT_EQ(w.inputH, c.inputH) << c.button6 << c.button8;
        EXPECT_EQ(w.inputV, c.inputV) << c.button6 << c.button8;
        EXPECT_EQ(w.leftStick, c.left) << c.button6 << c.button8;
        EXPECT_EQ(game.pilotItf.blocks[0].commands[0], c.inputH);
        EXPECT_EQ(game.pilotItf.blocks[0].commands[1], c.inputV);
    }
    pad().buttons[6] = pad().buttons[8] = false;
    // Holding the button changes nothing; its second release brings both pictures back.
    pad().buttons[11] = true;
    frame(3);
    EXPECT_EQ(w.singleStickMode, 1);
    pad().buttons[11] = false;
    frame();
    EXPECT_EQ(w.singleStickMode, 0);
    EXPECT_EQ(w.leftStick, practice::stickHoriz);
    EXPECT_EQ(w.rightStick, practice::stickVert);
    frame(kFramesPerTick);
    EXPECT_EQ(w.inputH, 0.4);
    EXPECT_EQ(w.inputV, 0.9);
}

TEST_F(PracticeWorld, prCircle_ReadOutsOnTheCircle) {
    Zelvane& game = enter(kCircle);
    const practice::World& w = game.practiceWorld;
    runUntilRunning();
    // At rest on the circle, below its centre, without thrust.
    place(10.0, 2.5);
    frame(kFramesPerTick);
    EXPECT_EQ(w.error, "Error: +0.00 m");
    EXPECT_EQ(w.speed, "Speed: 0.00 m/s");
    EXPECT_EQ(w.force, "Force: 0.00 N");
    // Full input along both axes at once: 5 N times the inputs' length.
    Sticks::auxX = 0.6;
    Sticks::rightY = 0.8;
    frame(kFramesPerTick);
    EXPECT_EQ(w.force, "Force: 5.00 N");

    const struct {
        double value;
        const char* error;
    } errors[] = {{0.0, "Error: +0.00 m"}, {-0.256, "Error: -0.26 m"}, {0.5, "Error: +0.50 m"}};
    for (const auto& e : errors) {
        EXPECT_EQ(practice::errorText(e.value), e.error);
    }
    EXPECT_EQ(practice::speedText(1.234), "Speed: 1.23 m/s");
    EXPECT_NEAR(practice::radiusError(13.0, 11.5), 0.0, 1e-12);
    EXPECT_NEAR(practice::radiusError(10.0, 7.5), -5.0, 1e-12);
}

// The chart takes speed and error only while running and not paused.
TEST_F(PracticeWorld, prCircle_NoChartSamplesDuringTheFadeInOrWhilePaused) {
    Zelvane& game = enter(kCircle);
    DataPlot& chart = game.pilotItf.plots[0];
    EXPECT_EQ(chart.traces[3].lo, -0.1f);
    EXPECT_EQ(chart.traces[3].hi, 5.0f);
    EXPECT_EQ(chart.traces[5].lo, -0.6f);
    EXPECT_EQ(chart.traces[5].hi, 0.6f);
    frame(100); // 0.5 s of the 0.8 s fade-in
    ASSERT_EQ(game.worldState, 1);
    EXPECT_EQ(chart.run(chart.currentRun()).newest, -1);
    EXPECT_FALSE(chart.run(chart.currentRun()).hasData[3]);
    runUntilRunning();
    frame(kFramesPerTick);
    EXPECT_TRUE(chart.run(chart.currentRun()).hasData[3]);
    EXPECT_TRUE(chart.run(chart.currentRun()).hasData[5]);
    // A sample raises the extremes seen: a speed is never below -100.
    const auto sampled = [&chart] {
        const bool any = chart.traces[3].highest > -100.0f;
        chart.traces[3].highest = -100.0f;
        return any;
    };
    sampled();
    tap(5);
    ASSERT_EQ(game.hubPauseToggle, 1);
    sampled();
    frame(4 * kFramesPerTick);
    EXPECT_FALSE(sampled());
    tap(5);
    ASSERT_EQ(game.hubPauseToggle, 0);
    frame(kFramesPerTick);
    EXPECT_TRUE(sampled());
}

// The thrust is the two inputs of "menu.txt": the right stick here. Without the file, or with
// the student's own whose counts are not the world's, there is none.
struct ThrustCase {
    const char* name;
    bool shipped;
    const char* own; // the student's own file, or null
    bool parsed;
    double command0, command1;
};

void PrintTo(const ThrustCase& c, std::ostream* out) {
    *out << c.name;
}

class PracticeThrust : public PracticeWorld, public testing::WithParamInterface<ThrustCase> {};

TEST_P(PracticeThrust, prSquare_ThrustFromMenuTxtAndNoneWithoutIt) {
    const ThrustCase& c = GetParam();
    Zelvane& game = enter(kSquare, c.shipped, c.own);
    EXPECT_EQ(game.parseOk, c.parsed);
    runUntilRunning();
    Sticks::rightX = 0.5;
    Sticks::rightY = -0.25;
    frame(2);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[0], c.command0);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[1], c.command1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PracticeThrust,
    testing::Values(ThrustCase{"shipped", true, nullptr, true, 0.5, -0.25},
                    ThrustCase{"none", false, nullptr, false, 0.0, 0.0},
                    ThrustCase{"ownWithThreeInputs", true,
                               "timeTag:0\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\n"
                               "nInputs:3\n",
                               false, 0.0, 0.0}),
    [](const testing::TestParamInfo<ThrustCase>& p) { return std::string(p.param.name); });

// The retired evaluation's line comes once on every running frame, never during the fades; Q
// starts the fade-out, and so does Back (in the heavy world).
TEST_F(PracticeWorld, prSquare_RetiredLineOnEveryRunningFrameAndQLeaves) {
    Zelvane& game = enter(kSquare);
    const std::string line =
        "Outdated use of SimpleItf::eval: must update to SimpleVarVals version.";
    console.clear();
    frame(100);
    ASSERT_EQ(game.worldState, 1);
    EXPECT_EQ(zeltest::countOf(console, line), 0);
    runUntilRunning();
    console.clear();
    frame(50);
    EXPECT_EQ(zeltest::countOf(console, line), 50);
    {
        zeltest::StdoutCapture out;
        game.keyDown('q', 'Q', 0);
    }
    runUntil([&] { return game.worldState == 3; }, 2 * kFramesPerTick);
    EXPECT_EQ(game.nextWorld, 0);
    console.clear();
    frame(100);
    EXPECT_EQ(game.worldState, 3);
    EXPECT_EQ(zeltest::countOf(console, line), 0);
}

TEST_F(PracticeWorld, prHPokey_BackStartsTheFadeOut) {
    Zelvane& game = enter(kHeavy);
    EXPECT_NE(console.find("NewWorld,PracticeHeavyPokey"), std::string::npos);
    runUntilRunning();
    frame(kFramesPerTick);
    EXPECT_EQ(game.worldState, 2);
    pad().back = true;
    runUntil([&] { return game.worldState == 3; }, 2 * kFramesPerTick);
    EXPECT_EQ(game.nextWorld, 0);
    pad().back = false;
    runUntil([&] { return game.worldState == 4 || game.currentWorld == 0; }, 400);
}

// The charts' limits are set again at every control tick, whatever changed them.
TEST_F(PracticeWorld, prSquare_ChartLimitsAreSetAtEveryTick) {
    Zelvane& game = enter(kSquare);
    runUntilRunning();
    for (int c = 0; c < 2; ++c) {
        DataPlot& chart = game.pilotItf.plots[c];
        for (int trace : {3, 4}) {
            chart.setAutoLimits(trace, -1.0f, 1.0f, 0.5f);
            chart.traces[static_cast<std::size_t>(trace)].refLineOn = false;
        }
    }
    frame(kFramesPerTick);
    for (int c = 0; c < 2; ++c) {
        for (int trace : {3, 4}) {
            const DataPlot::Trace& t =
                game.pilotItf.plots[c].traces[static_cast<std::size_t>(trace)];
            EXPECT_FALSE(t.autoLimits) << c << " " << trace;
            EXPECT_EQ(t.lo, -5.0f) << c << " " << trace;
            EXPECT_EQ(t.hi, 5.0f) << c << " " << trace;
            EXPECT_TRUE(t.refLineOn) << c << " " << trace;
        }
    }
}

} // namespace
