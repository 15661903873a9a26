// Pump2 (world 21) driven a frame at a time in the game: the craft its builder makes, the pivot
// held on its grip while the body swings down under it, the loose mass held on its level line,
// the equation step that evaluates nothing, and the quit held by a parse file that does not
// parse.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "tests/worlds/MissionGame.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kPump2 = 21;
const char* const kOutdated =
    "Outdated use of SimpleItf::eval: must update to SimpleVarVals version.\n";

class Pump2World : public zeltest::MissionGame {
protected:
    // The game with the shipped default "pump.txt" (and the student's own when given), switched
    // into the world.
    Zelvane& enter(const char* ownParseFile = nullptr) {
        Zelvane& game = loadGame();
        if (ownParseFile != nullptr) {
            fs::create_directories(fs::path(game.dataFolder) / "parseFiles");
            std::ofstream(game.dataFolder + "parseFiles/pump.txt") << ownParseFile;
        }
        const fs::path defaults = fs::path(game.programFolder) / "parseDefaults";
        fs::create_directories(defaults);
        fs::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/pump.txt",
                      defaults / "pump.txt", fs::copy_options::overwrite_existing);
        {
            zeltest::StdoutCapture out;
            game.nextWorld = kPump2;
            game.restartWorld = false;
            game.switchWorld();
            console += out.text();
        }
        EXPECT_EQ(game.currentWorld, kPump2);
        return game;
    }
    void runUntilRunning() {
        runUntil([this] { return game_->worldState == 2; });
    }
    const TTMass& mass(int i) const {
        return game_->crafts[0]->masses[static_cast<std::size_t>(i)];
    }
};

TEST_F(Pump2World, Pump2_BuildsItsCraftAndHoldsThePivotWhileTheBodySwings) {
    Zelvane& game = enter();
    EXPECT_TRUE(game.parseOk);
    EXPECT_EQ(zeltest::countOf(console, "Event Type = -1;  Craft Type = 1\n"), 1);
    EXPECT_EQ(zeltest::countOf(console, "Loading Pump resources\n"), 1);
    EXPECT_EQ(game.pilotItf.names.nameCount, 2);
    EXPECT_EQ(game.pilotItf.names.names[0], "Pump2");
    ASSERT_NE(game.crafts, nullptr);
    const TinkerToy& craft = *game.crafts[0];
    ASSERT_EQ(craft.nMasses, 5);
    ASSERT_EQ(craft.nConstraints, 10);
    const struct {
        double x, y;
    } start[] = {{5.0, 10.0}, {10.0, 10.0}, {7.5, 11.25}, {7.5, 8.75}, {30.0, 35.0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(mass(i).x, start[i].x, 1e-12) << i;
        EXPECT_NEAR(mass(i).y, start[i].y, 1e-12) << i;
    }
    // The rods and the servo, the rod to the loose mass off; the slots hold nothing yet.
    const auto active = [&craft](int c) {
        return craft.constraints[static_cast<std::size_t>(c)].active;
    };
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(active(c), c < 5) << c;
    }
    EXPECT_DOUBLE_EQ(game.pilotItf.blocks[0].sensors[254], 8.0);

    runUntilRunning();
    EXPECT_EQ(game.pilotItf.blocks[0].commandFlags[0], 1);
    EXPECT_EQ(game.pilotItf.blocks[0].commandFlags[1], 0);
    frame();
    // Byte 0 on with the pivot and the loose mass inside their grips: three slots hold.
    for (int c = 6; c < 10; ++c) {
        EXPECT_EQ(active(c), c != 9) << c;
    }
    console.clear();
    // Two seconds: the body, let go level, swings down about the pinned pivot.
    double lowest = 10.0;
    for (int i = 0; i < 400; ++i) {
        frame();
        ASSERT_LT(std::hypot(mass(1).x - 10.0, mass(1).y - 10.0), 1e-6) << i;
        ASSERT_NEAR(mass(4).y, 35.0, 1e-6) << i;
        lowest = std::min(lowest, mass(0).y);
        // The rods keep the bob 5 m from the pivot.
        ASSERT_NEAR(std::hypot(mass(0).x - 10.0, mass(0).y - 10.0), 5.0, 1e-3) << i;
    }
    EXPECT_LT(lowest, 6.0) << "the bob swung down";
    EXPECT_EQ(zeltest::countOf(console, kOutdated), 400);
    EXPECT_EQ(console.find("simpleItf did not parse"), std::string::npos);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[1], 0.0);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[100], 0.0);
}

// The bob starts level with the pivot and at rest: the body is a rigid pendulum, so at its lowest
// the bob's speed follows from the energy the whole body gave up (closed form, g = 4 m/s^2).
TEST_F(Pump2World, Pump2_TheSwingKeepsTheBodysEnergy) {
    Zelvane& game = enter();
    runUntilRunning();
    const TinkerToy& craft = *game.crafts[0];
    // Potential energy of masses 0 to 3 about the pivot, and kinetic energy.
    const auto energy = [&] {
        double e = 0.0;
        for (int i = 0; i < 4; ++i) {
            const TTMass& m = mass(i);
            e += craft.getMassVal(i) * (4.0 * m.y + 0.5 * (m.vx * m.vx + m.vy * m.vy));
        }
        return e;
    };
    const double start = energy();
    double worst = 0.0;
    for (int i = 0; i < 600; ++i) {
        frame();
        worst = std::max(worst, std::fabs(energy() - start));
    }
    EXPECT_LT(worst, 0.02 * 6.0 * 4.0 * 5.0) << "within 2 % of the energy the swing moves";
}

TEST_F(Pump2World, Pump2_BrokenParseFileShowsTheOverlayAndHoldsTheQuit) {
    Zelvane& game = enter("timeTag:0\nctxFirst:Y\nnFunctionContexts:oops\n");
    EXPECT_FALSE(game.parseOk);
    runUntilRunning();
    console.clear();
    game.pilotItf.names.quitRequest = 1;
    frame(50);
    EXPECT_EQ(game.currentWorld, kPump2);
    EXPECT_EQ(game.worldState, 2);
    EXPECT_EQ(zeltest::countOf(console, "simpleItf did not parse\n"), 50);
    EXPECT_EQ(console.find("Outdated use"), std::string::npos);
}

} // namespace
