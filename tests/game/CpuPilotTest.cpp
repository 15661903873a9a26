#include "pilots/PilotItfCallbacks.h"
#include "platform/SharedLibrary.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

// The shipped pilot module, opened from the program folder the build makes and given a table of
// the test's own: its manual flying rows, its sandbox lander and its exports.

namespace {

namespace fs = std::filesystem;

const std::string kModule = ZEL_PROGRAM_DIR "/lib/cpuPilotF17.so";
constexpr double g = 9.81;

// What the fake game shows the module and what the module wrote.
struct FakeGame {
    std::vector<std::string> names;
    double leftX = 0.0;
    double leftY = 0.0;
    double rightX = 0.0;
    unsigned char sensorFlags[PILOT_ITF_SENSOR_FLAGS] = {};
    struct Write {
        int craft, index;
        double value;
    };
    std::vector<Write> writes;
    // Command flags and integers written, and the pad's A and B buttons.
    std::vector<Write> flagWrites;
    std::vector<Write> intWrites;
    unsigned char buttonA = 0;
    unsigned char buttonB = 0;
    // The sensor reals of craft 0 (the autopilot reads them).
    double sensors[PILOT_ITF_SENSORS] = {};
} game;

PilotItfCallbacks fakeTable() {
    PilotItfCallbacks t{};
    t.pilotJoystickLeftX = [](int j) { return j == 0 ? game.leftX : 0.0; };
    t.pilotJoystickLeftY = [](int j) { return j == 0 ? game.leftY : 0.0; };
    t.pilotJoystickRightX = [](int j) { return j == 0 ? game.rightX : 0.0; };
    t.pilotGetBool = [](int craft, int index) -> unsigned char {
        return craft == 0 && index >= 0 && index < PILOT_ITF_SENSOR_FLAGS ? game.sensorFlags[index]
                                                                          : 0;
    };
    t.pilotGetDouble = [](int craft, int index) {
        return craft == 0 && index >= 0 && index < PILOT_ITF_SENSORS ? game.sensors[index] : 0.0;
    };
    t.pilotSetDouble = [](int craft, int index, double value) {
        game.writes.push_back({craft, index, value});
    };
    t.pilotSetBool = [](int craft, int index, unsigned char value) {
        game.flagWrites.push_back({craft, index, static_cast<double>(value)});
    };
    t.pilotSetInt = [](int craft, int index, int value) {
        game.intWrites.push_back({craft, index, static_cast<double>(value)});
    };
    t.pilotJoystickButtonA = [](int j) -> unsigned char { return j == 0 ? game.buttonA : 0; };
    t.pilotJoystickButtonB = [](int j) -> unsigned char { return j == 0 ? game.buttonB : 0; };
    t.pilotNameCount = [] { return static_cast<int>(game.names.size()); };
    t.pilotGetName = [](int index) -> const char* {
        return index >= 0 && index < static_cast<int>(game.names.size())
                   ? game.names[static_cast<std::size_t>(index)].c_str()
                   : "NULL";
    };
    return t;
}

template <typename Function> Function find(void* library, const char* name) {
    return reinterpret_cast<Function>(platform::libraryFunction(library, name));
}

// A fresh copy of the built module: a module keeps its state for as long as it is loaded, and a
// path once loaded stays loaded, so every test loads a copy of its own. The module's folder is
// named to it as the game names it, so it finds the level file a test writes beside it.
class CpuPilotTest : public testing::Test {
protected:
    // The built module a test opens.
    virtual std::string source() const { return kModule; }
    // Whether it exports the sandbox's simulation (the tests' autopilot does not).
    virtual bool simulates() const { return true; }

    void SetUp() override {
        ASSERT_TRUE(fs::exists(source())) << source();
        const fs::path copy = folder.path() / fs::path(source()).filename();
        fs::copy_file(source(), copy);
        std::string error;
        library = platform::openLibrary(copy.string(), error);
        ASSERT_NE(library, nullptr) << error;
        initItf = find<PilotInitItfFn>(library, "initItf");
        updateItf = find<PilotUpdateItfFn>(library, "updateItf");
        destroyItf = find<PilotDestroyItfFn>(library, "destroyItf");
        initSimItf = find<PilotInitSimItfFn>(library, "initSimItf");
        updateSimItf = find<PilotUpdateSimItfFn>(library, "updateSimItf");
        ASSERT_TRUE(initItf && updateItf && destroyItf);
        ASSERT_TRUE(!simulates() || (initSimItf && updateSimItf));
        game = FakeGame{};
    }
    // The module is left loaded, as the game leaves it.

    // Enters a world with these names and runs one control tick; answers the writes.
    std::vector<FakeGame::Write> tick(const std::vector<std::string>& names) {
        game.names = names;
        initItf(&table);
        game.writes.clear();
        updateItf();
        return game.writes;
    }

    zeltest::TempDir folder;
    zeltest::ScopedEnv moduleFolder{PILOT_ITF_FOLDER_VARIABLE, folder.path().c_str()};
    void* library = nullptr;
    PilotInitItfFn initItf = nullptr;
    PilotUpdateItfFn updateItf = nullptr;
    PilotDestroyItfFn destroyItf = nullptr;
    PilotInitSimItfFn initSimItf = nullptr;
    PilotUpdateSimItfFn updateSimItf = nullptr;
    PilotItfCallbacks table = fakeTable();
};

TEST_F(CpuPilotTest, ExportsTheFiveEntryPointsOnly) {
    for (const char* internal :
         {"cpuPilotTable", "cpuPilotClamp", "cpuPilotStartCart", "cpuPilotFlyCart", "rowOfWorld",
          "restart", "advance", "touchdown"}) {
        EXPECT_EQ(platform::libraryFunction(library, internal), nullptr) << internal;
    }
}

TEST_F(CpuPilotTest, TheHubFliesByArrowKeysAndTheLeftStick) {
    // The docking mission (world 1) and the free flights (worlds 5 and 7) fly by the same row,
    // under any of their names.
    struct Case {
        const char* what;
        std::vector<int> flags;
        double leftX, leftY;
        double x, y; // commands 0 and 1
    };
    const Case cases[] = {
        {"nothing held", {}, 0.0, 0.0, 0.0, 0.0},
        {"Left", {60}, 0.0, 0.0, -1.0, 0.0},
        {"Right", {61}, 0.0, 0.0, 1.0, 0.0},
        {"Down", {62}, 0.0, 0.0, 0.0, -1.0},
        {"Up", {63}, 0.0, 0.0, 0.0, 1.0},
        {"stick", {}, 0.5, -0.25, 0.5, -0.25},
        {"stick and key clamp", {61, 62}, 0.5, -0.5, 1.0, -1.0},
        {"opposite keys", {60, 61, 62, 63}, 0.0, 0.0, 0.0, 0.0},
        {"Space is not a direction", {59}, 0.0, 0.0, 0.0, 0.0},
    };
    for (const char* name :
         {"menu",          "Menu",          "free fall",     "Free Fall",    "Free-Fall",
          "free-fall",     "FreeFall",      "freeFall",      "free fall303", "Free Fall303",
          "Free-Fall303",  "free-fall303",  "FreeFall303",   "freeFall303",  "free fall303B",
          "Free Fall303B", "Free-Fall303B", "free-fall303B", "FreeFall303B", "freeFall303B"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            std::fill(std::begin(game.sensorFlags), std::end(game.sensorFlags), 0);
            for (int f : c.flags) {
                game.sensorFlags[f] = 1;
            }
            game.leftX = c.leftX;
            game.leftY = c.leftY;
            const auto writes = tick({name});
            ASSERT_EQ(writes.size(), 2u);
            EXPECT_EQ(writes[0].craft, 0);
            EXPECT_EQ(writes[0].index, 0);
            EXPECT_EQ(writes[0].value, c.x);
            EXPECT_EQ(writes[1].craft, 0);
            EXPECT_EQ(writes[1].index, 1);
            EXPECT_EQ(writes[1].value, c.y);
        }
    }
}

TEST_F(CpuPilotTest, WorldsWithoutARowGetNoWrites) {
    game.sensorFlags[60] = 1;
    game.leftX = 0.7;
    for (const auto& names : std::vector<std::vector<std::string>>{
             {"NoSuchWorld"}, {}, {"NULL"}, {"scratch", "Scratch"}, {"MENU"}}) {
        EXPECT_TRUE(tick(names).empty()) << names.size();
    }
    // The hub's row is found by any of the world's names.
    EXPECT_EQ(tick({"hub", "Menu"}).size(), 2u);
    // After destroyItf, until the next initItf, nothing is flown.
    destroyItf();
    game.writes.clear();
    updateItf();
    EXPECT_TRUE(game.writes.empty());
}

// The cart world: command real 4 is the anchors' target u, set by the left stick out of its dead
// zone (the game reports 0 inside it), else moved by Left and Right at 0.01 a tick (0.5 per second
// at the 50 ticks a second of the control tick) and put back to 0 by Space.
TEST_F(CpuPilotTest, TheCartWorldSteersItsAnchorsByStickOrKeys) {
    const std::vector<std::string> names = {"Zag", "zag", "ZAG", "Zag1", "zag1"};
    const auto target = [&](int ticks) {
        game.writes.clear();
        for (int i = 0; i < ticks; ++i) {
            updateItf();
        }
        EXPECT_EQ(game.writes.size(), static_cast<std::size_t>(ticks));
        return game.writes.empty() ? -99.0 : game.writes.back().value;
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        game.leftX = 0.5;
        const auto writes = tick({name});
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].index, 4);
        EXPECT_EQ(writes[0].value, 0.5);
    }
    game.leftX = 0.0;
    game.sensorFlags[61] = 1; // Right, one second
    initItf(&table);
    EXPECT_NEAR(target(50), 0.5, 1e-9);
    game.sensorFlags[60] = 1; // Left and Right together: no move
    EXPECT_NEAR(target(10), 0.5, 1e-9);
    game.sensorFlags[60] = 0;
    EXPECT_EQ(target(100), 1.0); // held at the end of the track
    game.sensorFlags[59] = 1;    // Space, even with Right held
    EXPECT_EQ(target(1), 0.0);
    game.sensorFlags[59] = 0;
    game.sensorFlags[61] = 0;
    game.sensorFlags[60] = 1;
    EXPECT_NEAR(target(25), -0.25, 1e-9);
    game.sensorFlags[60] = 0;
    game.leftX = -1.0; // the stick wins over the keys' target
    EXPECT_EQ(target(1), -1.0);
    game.leftX = 0.0;
    EXPECT_EQ(target(1), -1.0); // the stick back in its dead zone keeps it
    // A new entry starts the target at 0.
    initItf(&table);
    EXPECT_EQ(target(1), 0.0);
}

TEST_F(CpuPilotTest, TheCartWorldGetsItsLevelFromTheLevelFileBesideTheModule) {
    game.names = {"Zag", "zag", "ZAG", "Zag1", "zag1"};
    initItf(&table);
    EXPECT_TRUE(game.intWrites.empty()) << "no level file, no write";
    folder.write("pilotLevels.txt", "# the course's levels\nSkeet:3\nZag:2\n");
    initItf(&table);
    ASSERT_EQ(game.intWrites.size(), 1u);
    EXPECT_EQ(game.intWrites[0].craft, 0);
    EXPECT_EQ(game.intWrites[0].index, 127);
    EXPECT_EQ(game.intWrites[0].value, 2.0);
}

// The gymnast: the arrows and sticks drive thruster channels 3, 4 and 5 within -1..1, Space or
// button A lets go (command byte 0 cleared), and nothing else of the command half is written.
TEST_F(CpuPilotTest, GymnastThrustsAndLetsGo) {
    struct Case {
        int space, left, right, down, up;
        unsigned char a;
        double leftX, leftY, rightX;
        double c3, c4, c5;
        bool letsGo;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, false},
        {1, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, true},
        {0, 0, 0, 0, 0, 1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, true},
        {0, 1, 0, 0, 1, 0, 0.0, 0.5, -0.3, 1.0, -1.0, -0.3, false},
        {0, 0, 0, 1, 0, 0, 0.4, 0.3, 2.0, -0.7, 0.4, 1.0, false},
    };
    for (const char* name : {"Gymnast", "gymnast"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name);
            game = FakeGame{};
            game.sensorFlags[59] = static_cast<unsigned char>(c.space);
            game.sensorFlags[60] = static_cast<unsigned char>(c.left);
            game.sensorFlags[61] = static_cast<unsigned char>(c.right);
            game.sensorFlags[62] = static_cast<unsigned char>(c.down);
            game.sensorFlags[63] = static_cast<unsigned char>(c.up);
            game.buttonA = c.a;
            game.leftX = c.leftX;
            game.leftY = c.leftY;
            game.rightX = c.rightX;
            const std::vector<FakeGame::Write> writes = tick({name});
            ASSERT_EQ(writes.size(), 3u);
            EXPECT_EQ(writes[0].index, 3);
            EXPECT_NEAR(writes[0].value, c.c3, 1e-12);
            EXPECT_EQ(writes[1].index, 4);
            EXPECT_NEAR(writes[1].value, c.c4, 1e-12);
            EXPECT_EQ(writes[2].index, 5);
            EXPECT_NEAR(writes[2].value, c.c5, 1e-12);
            if (c.letsGo) {
                ASSERT_EQ(game.flagWrites.size(), 1u);
                EXPECT_EQ(game.flagWrites[0].index, 0);
                EXPECT_EQ(game.flagWrites[0].value, 0.0);
            } else {
                EXPECT_TRUE(game.flagWrites.empty());
            }
            EXPECT_TRUE(game.intWrites.empty());
        }
    }
}

// Zig: x = the left stick's x + Right - Left, limited to -1..1, fires the right-pushing thruster
// (command real 0) for x above 0 and the left-pushing one (command real 1) for x below; the level
// file gives the level in command integer 127.
TEST_F(CpuPilotTest, ZigFiresTheThrusterOfItsSideByKeysOrStick) {
    struct Case {
        double stick;
        unsigned char left;
        unsigned char right;
        double real0;
        double real1;
    };
    const Case cases[] = {{0.0, 0, 1, 1.0, 0.0},  {-0.5, 0, 0, 0.0, 0.5}, {0.3, 0, 0, 0.3, 0.0},
                          {0.5, 0, 1, 1.0, 0.0},  {0.0, 1, 1, 0.0, 0.0},  {-0.4, 0, 1, 0.6, 0.0},
                          {-0.5, 1, 0, 0.0, 1.0}, {0.0, 0, 0, 0.0, 0.0}};
    for (const char* name : {"Zig", "zig", "ZIG"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " stick " + std::to_string(c.stick));
            game.leftX = c.stick;
            game.sensorFlags[60] = c.left;
            game.sensorFlags[61] = c.right;
            const auto writes = tick({name});
            ASSERT_EQ(writes.size(), 2u);
            EXPECT_EQ(writes[0].index, 0);
            EXPECT_NEAR(writes[0].value, c.real0, 1e-12);
            EXPECT_EQ(writes[1].index, 1);
            EXPECT_NEAR(writes[1].value, c.real1, 1e-12);
        }
    }
    game = FakeGame{};
    game.names = {"Zig", "zig", "ZIG"};
    folder.write("pilotLevels.txt", "Zag:2\nzig:1\n");
    initItf(&table);
    ASSERT_EQ(game.intWrites.size(), 1u);
    EXPECT_EQ(game.intWrites[0].index, 127);
    EXPECT_EQ(game.intWrites[0].value, 1.0);
}

// The humming bird: main thrust from Up or the stick pushed up, the roll from the stick's x and
// the arrows (right: the left side up and the right side down), the level from the level file.
TEST_F(CpuPilotTest, TheHummingBirdThrustsAndRollsByKeysOrStickWithItsLevelFromTheFile) {
    const std::vector<std::string> names = {"HumBird",  "humbird",  "HummingBird",
                                            "HummBird", "Hum_Bird", "Humming_Bird"};
    // Command reals 0 (main) and 1 to 4 (right up, left up, right down, left down) after a tick.
    const auto commands = [&](const std::vector<std::string>& world) {
        std::vector<double> c(5, -99.0);
        for (const FakeGame::Write& w : tick(world)) {
            if (w.craft == 0 && w.index >= 0 && w.index < 5) {
                c[static_cast<std::size_t>(w.index)] = w.value;
            }
        }
        return c;
    };
    struct Case {
        const char* what;
        double stickX, stickY;
        unsigned char left, right, up;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"nothing held", 0.0, 0.0, 0, 0, 0, {0, 0, 0, 0, 0}},
        {"Up", 0.0, 0.0, 0, 0, 1, {1, 0, 0, 0, 0}},
        {"Right", 0.0, 0.0, 0, 1, 0, {0, 0, 1, 1, 0}},
        {"Left", 0.0, 0.0, 1, 0, 0, {0, 1, 0, 0, 1}},
        {"stick up half, left a quarter", -0.25, 0.5, 0, 0, 0, {0.5, 0.25, 0, 0, 0.25}},
        {"stick down, Right and the stick right", 0.5, -1.0, 0, 1, 0, {0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.leftX = c.stickX;
        game.leftY = c.stickY;
        game.sensorFlags[60] = c.left;
        game.sensorFlags[61] = c.right;
        game.sensorFlags[63] = c.up;
        for (const std::string& name : names) {
            EXPECT_EQ(commands({name}), c.expected) << name;
        }
    }
    game.intWrites.clear();
    folder.write("pilotLevels.txt", "Zag:2\nhumbird:3\n");
    game.names = {"HumBird"};
    initItf(&table);
    ASSERT_EQ(game.intWrites.size(), 1u);
    EXPECT_EQ(game.intWrites[0].index, 127);
    EXPECT_EQ(game.intWrites[0].value, 3.0);
}

// The range: the barrel turns at 1 rad/s by the arrows or the stick within 10..170 degrees, the
// triggers follow Space / A and Up / B, the lights are green, and the level file gives the mode.
TEST_F(CpuPilotTest, SkeetAimsFiresAndTakesItsModeFromTheLevelFile) {
    const auto lastWrite = [](const std::vector<FakeGame::Write>& writes, int index) {
        double value = -1.0;
        for (const FakeGame::Write& w : writes) {
            if (w.craft == 0 && w.index == index) {
                value = w.value;
            }
        }
        return value;
    };
    for (const char* name : {"Skeet", "skeet"}) {
        SCOPED_TRACE(name);
        game = FakeGame{};
        game.names = {name};
        initItf(&table);
        EXPECT_NEAR(lastWrite(game.writes, 0), 1.5708, 1e-12);
        EXPECT_TRUE(game.intWrites.empty()); // no level file
        game.sensorFlags[60] = 1;            // one second of Left: 50 control ticks
        for (int i = 0; i < 50; ++i) {
            updateItf();
        }
        EXPECT_NEAR(lastWrite(game.writes, 0), 2.5708, 1e-9);
        EXPECT_EQ(lastWrite(game.flagWrites, 0), 0.0);
        EXPECT_EQ(lastWrite(game.flagWrites, 1), 0.0);
        EXPECT_EQ(lastWrite(game.flagWrites, 2), 1.0);
        for (int i = 0; i < 100; ++i) {
            updateItf();
        }
        EXPECT_NEAR(lastWrite(game.writes, 0), 2.9671, 1e-12);
        game.sensorFlags[60] = 0;
        game.leftX = 1.0; // the stick right turns the other way, down to 10 degrees
        for (int i = 0; i < 200; ++i) {
            updateItf();
        }
        EXPECT_NEAR(lastWrite(game.writes, 0), 0.1745, 1e-12);
        game.leftX = 0.0;

        const struct {
            int space, up;
            unsigned char a, b;
            double fire, capture;
        } triggers[] = {{1, 0, 0, 0, 1.0, 0.0},
                        {0, 0, 1, 0, 1.0, 0.0},
                        {0, 1, 0, 0, 0.0, 1.0},
                        {0, 0, 0, 1, 0.0, 1.0},
                        {0, 0, 0, 0, 0.0, 0.0}};
        for (const auto& t : triggers) {
            game.sensorFlags[59] = static_cast<unsigned char>(t.space);
            game.sensorFlags[63] = static_cast<unsigned char>(t.up);
            game.buttonA = t.a;
            game.buttonB = t.b;
            game.flagWrites.clear();
            updateItf();
            EXPECT_EQ(lastWrite(game.flagWrites, 0), t.fire);
            EXPECT_EQ(lastWrite(game.flagWrites, 1), t.capture);
        }
        // A new entry stands the barrel up again.
        game.writes.clear();
        initItf(&table);
        updateItf();
        EXPECT_NEAR(lastWrite(game.writes, 0), 1.5708, 1e-12);
    }

    folder.write("pilotLevels.txt", "# course\nSkeet:3\n");
    game = FakeGame{};
    game.names = {"Skeet", "skeet"};
    initItf(&table);
    ASSERT_EQ(game.intWrites.size(), 1u);
    EXPECT_EQ(game.intWrites[0].index, 0);
    EXPECT_EQ(game.intWrites[0].value, 3.0);
}

// Rollo: one-way channels, 0 lift (Up or the stick up), 1 right, 2 left, 3 down, each within
// 0..1; channel 4 never written; a press of Space flips the balloon switch (byte 10) once, however
// long it is held.
TEST_F(CpuPilotTest, RolloThrustsOneWayAndSpaceFlipsTheBalloons) {
    struct Case {
        const char* what;
        unsigned char left, right, down, up;
        double stickX, stickY;
        double expected[4];
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0.0, 0.0, {0, 0, 0, 0}},
        {"Up", 0, 0, 0, 1, 0.0, 0.0, {1, 0, 0, 0}},
        {"Right", 0, 1, 0, 0, 0.0, 0.0, {0, 1, 0, 0}},
        {"Left", 1, 0, 0, 0, 0.0, 0.0, {0, 0, 1, 0}},
        {"Down", 0, 0, 1, 0, 0.0, 0.0, {0, 0, 0, 1}},
        {"stick up right", 0, 0, 0, 0, 0.4, 0.7, {0.7, 0.4, 0, 0}},
        {"stick down left", 0, 0, 0, 0, -0.3, -0.6, {0, 0, 0.3, 0.6}},
        {"Up and the stick up: no more than 1", 0, 0, 0, 1, 0.0, 0.5, {1, 0, 0, 0}},
        {"Right against the stick left", 0, 1, 0, 0, -0.25, 0.0, {0, 0.75, 0.25, 0}},
    };
    for (const char* name : {"Rollo", "rollo"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            game = FakeGame{};
            game.sensorFlags[60] = c.left;
            game.sensorFlags[61] = c.right;
            game.sensorFlags[62] = c.down;
            game.sensorFlags[63] = c.up;
            game.leftX = c.stickX;
            game.leftY = c.stickY;
            const std::vector<FakeGame::Write> writes = tick({name});
            ASSERT_EQ(writes.size(), 4u);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(writes[static_cast<std::size_t>(i)].craft, 0);
                EXPECT_EQ(writes[static_cast<std::size_t>(i)].index, i);
                EXPECT_NEAR(writes[static_cast<std::size_t>(i)].value, c.expected[i], 1e-12);
            }
            EXPECT_TRUE(game.intWrites.empty());
        }
    }

    // Space held for three ticks, released, pressed again: the switch as each tick leaves it.
    game = FakeGame{};
    game.names = {"Rollo", "rollo"};
    initItf(&table);
    const unsigned char space[] = {0, 1, 1, 1, 0, 0, 1, 0};
    const double expected[] = {0, 1, 1, 1, 1, 1, 0, 0};
    for (std::size_t i = 0; i < std::size(space); ++i) {
        game.sensorFlags[59] = space[i];
        game.flagWrites.clear();
        updateItf();
        ASSERT_EQ(game.flagWrites.size(), 1u) << i;
        EXPECT_EQ(game.flagWrites[0].index, 10);
        EXPECT_EQ(game.flagWrites[0].value, expected[i]) << i;
    }
    // Entering again starts with the balloons empty.
    game.flagWrites.clear();
    game.sensorFlags[59] = 0;
    initItf(&table);
    updateItf();
    ASSERT_EQ(game.flagWrites.size(), 1u);
    EXPECT_EQ(game.flagWrites[0].value, 0.0);
}

// The tests' autopilot in the hall: it fills the balloons and steers the centre of mass it first
// saw (sensor reals 122 to 125) toward a point 10 m above it, by the one-way channels 0 to 3 only.
class AutopilotTest : public CpuPilotTest {
protected:
    std::string source() const override { return ZEL_TEST_MODULE_DIR "/autopilot.so"; }
    bool simulates() const override { return false; }
};

TEST_F(AutopilotTest, RolloFillsTheBalloonsAndSteersTowardTenMetresUp) {
    game.names = {"Rollo", "rollo"};
    game.sensors[122] = 132.0; // the first centre of mass seen: the target is (132, 60)
    game.sensors[123] = 50.0;
    initItf(&table);
    struct Case {
        const char* what;
        double x, y, vx, vy;
        bool lift, right, left, down;
    };
    const Case cases[] = {
        {"at the start: lift", 132.0, 50.0, 0.0, 0.0, true, false, false, false},
        {"above the point: down", 132.0, 63.0, 0.0, 0.0, false, false, false, true},
        {"left of the point: right", 128.0, 60.0, 0.0, 0.0, false, true, false, false},
        {"right of the point: left", 136.0, 60.0, 0.0, 0.0, false, false, true, false},
        {"at the point, rising: down", 132.0, 60.0, 0.0, 1.0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.sensors[122] = c.x;
        game.sensors[123] = c.y;
        game.sensors[124] = c.vx;
        game.sensors[125] = c.vy;
        game.writes.clear();
        game.flagWrites.clear();
        game.intWrites.clear();
        updateItf();
        double channel[5] = {-1, -1, -1, -1, -1};
        for (const FakeGame::Write& w : game.writes) {
            ASSERT_EQ(w.craft, 0);
            ASSERT_TRUE(w.index >= 0 && w.index <= 4) << w.index;
            EXPECT_GE(w.value, 0.0);
            EXPECT_LE(w.value, 1.0);
            channel[w.index] = w.value;
        }
        EXPECT_EQ(channel[0] > 0.0, c.lift);
        EXPECT_EQ(channel[1] > 0.0, c.right);
        EXPECT_EQ(channel[2] > 0.0, c.left);
        EXPECT_EQ(channel[3] > 0.0, c.down);
        EXPECT_EQ(channel[4], 0.0);
        ASSERT_EQ(game.flagWrites.size(), 1u);
        EXPECT_EQ(game.flagWrites[0].index, 10);
        EXPECT_EQ(game.flagWrites[0].value, 1.0);
        EXPECT_TRUE(game.intWrites.empty());
    }
}

TEST_F(CpuPilotTest, CallsBeforeSetUpDoNothing) {
    updateItf(); // no table yet
    updateSimItf(0.01, 1.0);
    EXPECT_TRUE(game.writes.empty());
    int ints[PILOT_SIM_INTS] = {};
    double reals[PILOT_SIM_REALS] = {}, state[PILOT_SIM_STATE] = {};
    double commands[PILOT_ITF_COMMANDS] = {}, sensors[PILOT_ITF_SENSORS] = {};
    int commandInts[PILOT_ITF_COMMAND_INTS] = {};
    // A null buffer: the simulation stays unset.
    initSimItf(ints, reals, state, commands, commandInts, nullptr, sensors);
    updateSimItf(0.01, 1.0);
    for (double v : state) {
        ASSERT_EQ(v, 0.0);
    }
}

// The sandbox: the world's buffers and block arrays, and the lander read back from the state.
class SandboxLanderTest : public CpuPilotTest {
protected:
    void SetUp() override {
        CpuPilotTest::SetUp();
        initItf(&table); // the table the module kept from loading
        initSimItf(ints, reals, state, commands, commandInts, commandFlags, sensors);
    }
    // Runs for the time in frames of the step.
    void run(double seconds, double step) {
        const int frames = static_cast<int>(std::lround(seconds / step));
        for (int i = 0; i < frames; ++i) {
            updateSimItf(step, 0.0);
        }
    }
    double lowerX() const { return state[PILOT_SIM_MASS_POSITION]; }
    double lowerY() const { return state[PILOT_SIM_MASS_POSITION + 1]; }
    double upperX() const { return state[PILOT_SIM_MASS_POSITION + 2]; }
    double upperY() const { return state[PILOT_SIM_MASS_POSITION + 3]; }
    int result() const { return commandInts[PILOT_SIM_RESULT]; }

    int ints[PILOT_SIM_INTS] = {};
    double reals[PILOT_SIM_REALS] = {};
    double state[PILOT_SIM_STATE] = {};
    double commands[PILOT_ITF_COMMANDS] = {};
    int commandInts[PILOT_ITF_COMMAND_INTS] = {};
    unsigned char commandFlags[PILOT_ITF_COMMAND_FLAGS] = {};
    double sensors[PILOT_ITF_SENSORS] = {};
};

TEST_F(SandboxLanderTest, DescribesALanderWithinTheCapacities) {
    EXPECT_EQ(ints[PILOT_SIM_MASS_COUNT], 2);
    EXPECT_EQ(ints[PILOT_SIM_STICK_COUNT], 1);
    EXPECT_EQ(ints[PILOT_SIM_THRUSTER_COUNT], 1);
    EXPECT_EQ(ints[PILOT_SIM_TEXTURE_COUNT], 0);
    EXPECT_LE(ints[PILOT_SIM_MASS_COUNT], PILOT_SIM_MAX_MASSES);
    for (int i = 0; i < ints[PILOT_SIM_MASS_COUNT]; ++i) {
        EXPECT_GE(ints[PILOT_SIM_MASS_KIND + i], 0);
        EXPECT_LE(ints[PILOT_SIM_MASS_KIND + i], PILOT_SIM_MASS_BALLOON);
        EXPECT_GT(reals[PILOT_SIM_MASS_RADIUS + i], 0.0);
    }
    EXPECT_EQ(ints[PILOT_SIM_STICK_KIND], PILOT_SIM_STICK_RODB);
    EXPECT_EQ(ints[PILOT_SIM_THRUSTER_KIND], PILOT_SIM_THRUSTER_FLAMEG);
    EXPECT_GT(reals[PILOT_SIM_STICK_HALF_WIDTH], 0.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(reals[PILOT_SIM_THRUSTER_SIZE + k], 0.0);
    }
    // The first state is there before any update: finite, in the room, with the camera on it.
    for (double v : state) {
        ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_GT(lowerY(), reals[PILOT_SIM_MASS_RADIUS]);
    EXPECT_GT(upperY(), lowerY()); // upright
    EXPECT_EQ(lowerX(), upperX());
    EXPECT_EQ(state[PILOT_SIM_STICK_ENDS + 0], lowerX());
    EXPECT_EQ(state[PILOT_SIM_STICK_ENDS + 3], upperY());
    EXPECT_EQ(state[PILOT_SIM_THRUSTER_STATE + 0], lowerX());
    EXPECT_EQ(state[PILOT_SIM_THRUSTER_STATE + 3], 0.0); // throttle
    // The camera follows the lander's centre, the view (3/4 as tall as wide) inside the room.
    const double width = state[PILOT_SIM_CAMERA_WIDTH];
    EXPECT_EQ(width, 30.0);
    EXPECT_EQ(state[PILOT_SIM_CAMERA_X], lowerX());
    EXPECT_GT(state[PILOT_SIM_CAMERA_Y], lowerY());
    EXPECT_LT(state[PILOT_SIM_CAMERA_Y], upperY());
    EXPECT_LE(state[PILOT_SIM_CAMERA_Y] + 0.375 * width, 60.0);
    EXPECT_EQ(result(), 0);
    // Nothing written past the counts' own fields.
    for (int i = 2; i < PILOT_SIM_MAX_MASSES; ++i) {
        EXPECT_EQ(ints[PILOT_SIM_MASS_KIND + i], 0) << i;
    }
}

TEST_F(SandboxLanderTest, FallsFreelyWithoutThrottle) {
    const double y0 = lowerY();
    const double length = upperY() - lowerY();
    // Frames longer than the game's 0.015 s are sub-stepped all the same.
    for (double step : {0.005, 0.02}) {
        SCOPED_TRACE(step);
        commandFlags[59] = 1; // Space: back to the start
        updateSimItf(step, 0.0);
        commandFlags[59] = 0;
        run(1.0, step);
        EXPECT_NEAR(y0 - lowerY(), g / 2.0, 1e-6 * g);
        EXPECT_NEAR(upperY() - lowerY(), length, 1e-12); // the stick is rigid
        EXPECT_EQ(result(), 0);
    }
    // A paused frame leaves it where it is.
    const double y = lowerY();
    updateSimItf(0.0, 0.0);
    EXPECT_EQ(lowerY(), y);
}

TEST_F(SandboxLanderTest, FullThrottleUprightClimbsAtThrustOverMassLessG) {
    // The lander's full thrust is twice its weight, so F / M - g = g, upward.
    const double y0 = lowerY();
    commandFlags[63] = 1;
    run(1.0, 0.01);
    EXPECT_NEAR(lowerY() - y0, (2.0 * g - g) / 2.0, 1e-6 * g);
    EXPECT_EQ(state[PILOT_SIM_THRUSTER_STATE + 3], 1.0);
    EXPECT_NEAR(state[PILOT_SIM_THRUSTER_STATE + 2], -std::numbers::pi / 2.0,
                1e-12); // flame points down
    // The stick pushed half up gives half the throttle: a weightless float.
    commandFlags[63] = 0;
    game.leftY = 0.5;
    commandFlags[59] = 1;
    updateSimItf(0.01, 0.0);
    commandFlags[59] = 0;
    run(1.0, 0.01);
    EXPECT_NEAR(lowerY(), y0, 1e-9);
    EXPECT_EQ(state[PILOT_SIM_THRUSTER_STATE + 3], 0.5);
}

TEST_F(SandboxLanderTest, LeftTurnsTheTopToTheLeft) {
    commandFlags[60] = 1;
    run(0.5, 0.01);
    EXPECT_LT(upperX(), lowerX());
    commandFlags[60] = 0;
    game.leftX = 1.0; // the stick to the right turns it back, at the same rate
    run(0.5, 0.01);
    EXPECT_NEAR(upperX(), lowerX(), 1e-9);
}

TEST_F(SandboxLanderTest, TouchdownsAreJudged) {
    struct Case {
        const char* what;
        double tilt;  // seconds of turning left first
        bool braking; // hold the descent near 1 m/s
        int expected;
    };
    const Case cases[] = {
        {"slow and upright", 0.0, true, 1},
        {"fast", 0.0, false, 3},
        {"slow but tilted 0.45 rad", 0.3, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commandFlags[59] = 1;
        updateSimItf(0.01, 0.0);
        commandFlags[59] = 0;
        EXPECT_EQ(result(), 0);
        commandFlags[60] = 1;
        run(c.tilt, 0.01);
        commandFlags[60] = 0;
        double last = lowerY();
        for (int frame = 0; frame < 6000 && result() == 0; ++frame) {
            const double vy = (lowerY() - last) / 0.01;
            last = lowerY();
            commandFlags[63] = c.braking && vy < -1.0 ? 1 : 0;
            updateSimItf(0.01, 0.0);
        }
        EXPECT_EQ(result(), c.expected);
        // Down, it stays down, resting on the floor.
        const double y = lowerY();
        commandFlags[63] = 1;
        run(0.5, 0.01);
        EXPECT_EQ(lowerY(), y);
        EXPECT_EQ(result(), c.expected);
        // The camera has stopped with the floor at the view's bottom edge.
        EXPECT_EQ(state[PILOT_SIM_CAMERA_Y], 0.375 * state[PILOT_SIM_CAMERA_WIDTH]);
        commandFlags[63] = 0;
    }
    // Space puts it back at the start with no result.
    const double startY = [&] {
        commandFlags[59] = 1;
        updateSimItf(0.01, 0.0);
        commandFlags[59] = 0;
        return lowerY();
    }();
    EXPECT_EQ(result(), 0);
    EXPECT_GT(startY, 40.0);
    EXPECT_EQ(lowerX(), 40.0);
}

TEST_F(SandboxLanderTest, TheRoomHoldsIt) {
    // Full throttle while spinning, then lying on its side and pushing into each wall.
    const double lowerR = reals[PILOT_SIM_MASS_RADIUS], upperR = reals[PILOT_SIM_MASS_RADIUS + 1];
    commandFlags[63] = 1;
    for (int key : {60, 61}) {
        commandFlags[key] = 1;
        for (int frame = 0; frame < 3000 && result() == 0; ++frame) {
            updateSimItf(0.01, 0.0);
            ASSERT_GE(lowerX(), lowerR - 1e-9);
            ASSERT_GE(upperX(), upperR - 1e-9);
            ASSERT_LE(lowerX(), 80.0 - lowerR + 1e-9);
            ASSERT_LE(upperX(), 80.0 - upperR + 1e-9);
            ASSERT_LE(upperY(), 60.0 - upperR + 1e-9);
            ASSERT_LE(lowerY(), 60.0 - lowerR + 1e-9);
        }
        commandFlags[key] = 0;
        commandFlags[59] = 1;
        updateSimItf(0.01, 0.0);
        commandFlags[59] = 0;
    }
    // Tipped a quarter turn left and thrusting, it flies into the left wall and stops there.
    commandFlags[63] = 0;
    commandFlags[60] = 1;
    run(std::numbers::pi / 2.0 / 1.5, 0.001);
    commandFlags[60] = 0;
    commandFlags[63] = 1;
    run(3.0, 0.01);
    EXPECT_NEAR(std::min(lowerX() - lowerR, upperX() - upperR), 0.0, 1e-9);
}

} // namespace
