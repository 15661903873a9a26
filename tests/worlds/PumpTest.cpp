// Pump (world 17): its bob cycle and ramp as free functions, and its shipped data in the built
// program folder (the craft, the room, the default parse file), read as the world reads them.
#include "equations/SimpleItf.h"
#include "game/PilotItf.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/Capture.h"
#include "support/ShellRun.h"
#include "support/StoredFile.h"
#include "support/TempDir.h"
#include "worlds/wPump.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string program = ZEL_PROGRAM_DIR;
constexpr double kGravity = -4.0;
constexpr double kStep = 0.005;

Tarn::Image* standIn(const std::string&) {
    static char image = 0;
    return reinterpret_cast<Tarn::Image*>(&image);
}

// The room and the craft read as the world reads them: the craft at (10, 10), the spare bobs
// and the catch rods deactivated.
struct PumpCraft {
    bool load() {
        world.boundary.view = &world.view;
        world.boundary.imageLookup = standIn;
        if (!world.boundary.init(program + "/res/pump/boundaryPump.bnd")) {
            ADD_FAILURE() << world.boundary.failure << " at line " << world.boundary.failureLine;
            return false;
        }
        craft = world.craft(kGravity);
        craft->quitPrompt = false;
        craft->imageLookup = standIn;
        if (!craft->readModelFile(program + "/res/pump/craftPumpA.ttm", 10.0, 10.0, 0.0)) {
            ADD_FAILURE() << craft->modelFailure;
            return false;
        }
        craft->setGravity(kGravity);
        for (int c = pump::kFirstCatchRod; c <= pump::kLastCatchRod; ++c) {
            craft->deactivateConstraint(c);
        }
        for (int m = pump::kFirstBob + 1; m <= pump::kLastBob; ++m) {
            craft->deactivateMass(m);
        }
        return true;
    }

    bool fly(double seconds, double pump = 0.0) {
        world.pilot.commands[1] = pump;
        for (double t = 0.0; t < seconds; t += kStep) {
            if (!craft->step(kStep, time)) {
                return false;
            }
            time += kStep;
        }
        return true;
    }

    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }

    scenes::World world;
    std::unique_ptr<TinkerToy> craft;
    double time = 0.0;
};

// ---- The rules ----

// A script of the ramp's input, one row per 0.1 s step, with the command expected after it.
struct RampRow {
    double t;
    int input;
    double command;
    int state;
};

void playRamp(const std::string& name, const std::vector<RampRow>& rows) {
    pump::Ramp ramp;
    double command = 0.0;
    for (const RampRow& row : rows) {
        pump::stepRamp(ramp, row.input, row.t, command);
        EXPECT_NEAR(command, row.command, 1e-12) << name << " at " << row.t;
        EXPECT_EQ(ramp.state, row.state) << name << " at " << row.t;
    }
}

TEST(PumpRules, Pump_RampRisesAndFallsOverItsTime) {
    // A pulse of 0.3 s still rises to 1 (at 0.8 s after its start) and holds there while the
    // input is up; once seen down it falls back over 0.8 s. Halfway each way reads 0.5.
    playRamp("pulse", {{0.0, 1, 0.0, 1},
                       {0.1, 1, 0.125, 1},
                       {0.3, 0, 0.375, 1},
                       {0.4, 0, 0.5, 1},
                       {0.8, 0, 1.0, 2},
                       {0.9, 1, 1.0, 2},
                       {1.0, 0, 1.0, -1},
                       {1.4, 0, 0.5, -1},
                       {1.5, 1, 0.375, -1},
                       {1.8, 1, 0.0, 0},
                       {1.9, 0, 0.0, 0}});
    // Held up, the ramp stays at 1; held down afterwards, it falls back and stays at 0.
    playRamp("held", {{0.0, 1, 0.0, 1},
                      {0.9, 1, 1.0, 2},
                      {5.0, 1, 1.0, 2},
                      {5.1, 0, 1.0, -1},
                      {5.5, 0, 0.5, -1},
                      {6.0, 0, 0.0, 0},
                      {9.0, 0, 0.0, 0}});
}

TEST(PumpRules, Pump_CatchNeedsStrictlyLessThanTheRadius) {
    EXPECT_TRUE(pump::withinCatch(3.49 * 3.49, pump::kCatchRadiusSq));
    EXPECT_FALSE(pump::withinCatch(3.5 * 3.5, pump::kCatchRadiusSq));

    for (const double distance : {3.49, 3.5}) {
        PumpCraft p;
        ASSERT_TRUE(p.load());
        pump::BobCycle cycle;
        cycle.bobOnArm = false; // let go
        p.craft->deactivateConstraint(pump::kBobRod);
        p.craft->shiftMassTo(pump::kFirstBob, 20.0 - distance, 12.0);
        const bool caught = pump::tryCatch(cycle, *p.craft, 7.0);
        EXPECT_EQ(caught, distance < 3.5) << distance;
        const TTConstraint& rod = p.craft->constraints[pump::kFirstCatchRod];
        EXPECT_EQ(rod.active, caught) << distance;
        EXPECT_EQ(cycle.catcherCount, caught ? 2 : 1) << distance;
        EXPECT_EQ(cycle.nextCatchRod, caught ? 8 : 7) << distance;
        if (caught) {
            EXPECT_EQ(cycle.catchers[1], pump::kFirstBob);
            EXPECT_DOUBLE_EQ(cycle.catchTime, 7.0);
            EXPECT_NEAR(rod.length, 3.49, 1e-9); // a rod at the present distance
        }
    }
}

TEST(PumpRules, Pump_TheBobOnTheArmIsNeverCaught) {
    PumpCraft p;
    ASSERT_TRUE(p.load());
    pump::BobCycle cycle;
    p.craft->shiftMassTo(pump::kFirstBob, 19.0, 12.0);
    EXPECT_FALSE(pump::tryCatch(cycle, *p.craft, 1.0));
    EXPECT_FALSE(cycle.caught);
}

TEST(PumpRules, Pump_NextBobStrictlyMoreThanASecondAfterTheCatch) {
    PumpCraft p;
    ASSERT_TRUE(p.load());
    pump::BobCycle cycle;
    cycle.bobOnArm = false;
    p.craft->deactivateConstraint(pump::kBobRod);
    p.craft->shiftMassTo(pump::kFirstBob, 19.0, 12.0);
    ASSERT_TRUE(pump::tryCatch(cycle, *p.craft, 5.0));
    EXPECT_FALSE(pump::advanceBob(cycle, *p.craft, 6.0));
    EXPECT_EQ(cycle.currentBob, pump::kFirstBob);
    ASSERT_TRUE(pump::advanceBob(cycle, *p.craft, 6.001));
    EXPECT_EQ(cycle.currentBob, 5);
    EXPECT_TRUE(cycle.bobOnArm);
    EXPECT_FALSE(cycle.caught);
    EXPECT_TRUE(p.craft->checkMassActive(5));
    EXPECT_DOUBLE_EQ(p.mass(5).x, 6.0);
    EXPECT_DOUBLE_EQ(p.mass(5).y, 10.0);
    // The bob rod now hangs the new bob from the arm's end, 10 m below it.
    const TTConstraint& rod = p.craft->constraints[pump::kBobRod];
    EXPECT_TRUE(rod.active);
    EXPECT_NEAR(rod.length, 10.0, 1e-9);
    EXPECT_EQ(pump::panelLines(cycle, *p.craft).first, "length: 10.000 m");
}

TEST(PumpRules, Pump_AfterTheFifthCatchAllBobsAreUsed) {
    PumpCraft p;
    ASSERT_TRUE(p.load());
    pump::BobCycle cycle;
    double t = 1.0;
    for (int bob = pump::kFirstBob; bob <= pump::kLastBob; ++bob) {
        ASSERT_EQ(cycle.currentBob, bob);
        p.craft->deactivateConstraint(pump::kBobRod);
        cycle.bobOnArm = false;
        // Each bob is caught by the catcher listed first (mass 2) at 3 m.
        p.craft->shiftMassTo(bob, 17.0, 12.0);
        ASSERT_TRUE(pump::tryCatch(cycle, *p.craft, t)) << bob;
        EXPECT_EQ(pump::panelLines(cycle, *p.craft).first, "r: -----");
        t += 1.5;
        const bool hung = pump::advanceBob(cycle, *p.craft, t);
        EXPECT_EQ(hung, bob < pump::kLastBob) << bob;
    }
    EXPECT_TRUE(cycle.allBobsUsed);
    EXPECT_EQ(cycle.catcherCount, 6); // mass 2 and the five bobs
    EXPECT_EQ(cycle.nextCatchRod, pump::kLastCatchRod + 1);
    for (int c = pump::kFirstCatchRod; c <= pump::kLastCatchRod; ++c) {
        EXPECT_TRUE(p.craft->constraints[static_cast<std::size_t>(c)].active) << c;
    }
    double values[pump::kVariableCount];
    pump::gatherValues(cycle, *p.craft, 10.0, 10.0, values);
    EXPECT_EQ(values[0], 0.0); // mL
    // The bob counts as at the origin: xL, yL are minus the arm's end.
    EXPECT_NEAR(values[1], -p.mass(pump::kArmEnd).x, 1e-12);
    EXPECT_NEAR(values[2], -p.mass(pump::kArmEnd).y, 1e-12);
    const pump::PanelLines lines = pump::panelLines(cycle, *p.craft);
    EXPECT_EQ(lines.first, "r: -----");
    EXPECT_EQ(lines.second, "thetaDot: -----");
    // Nothing more happens.
    EXPECT_FALSE(pump::advanceBob(cycle, *p.craft, t + 10.0));
    EXPECT_FALSE(pump::tryCatch(cycle, *p.craft, t + 10.0));
}

TEST(PumpRules, Pump_ValuesAreTheBobAgainstTheArmsEndAndTheClickedPoint) {
    PumpCraft p;
    ASSERT_TRUE(p.load());
    pump::BobCycle cycle;
    double values[pump::kVariableCount];
    pump::gatherValues(cycle, *p.craft, 13.5, 7.0, values);
    const double expected[pump::kVariableCount] = {1.0, 0.0, -10.0, 0.0, 0.0, 0,   0,   0,
                                                   0,   0,   0,     0,   0,   3.5, -3.0};
    for (int i = 0; i < pump::kVariableCount; ++i) {
        EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
    }
}

// ---- The shipped data ----

struct Flight {
    int status;
    std::string out;
    std::string errors;
};

Flight craftsim(const std::string& arguments) {
    zeltest::TempDir dir;
    const std::string out = dir.file("out.csv");
    const std::string errors = dir.file("errors.txt");
    const std::string command = "cd " + zeltest::shellWord(program) + " && ./craftsim " +
                                arguments + " </dev/null >" + zeltest::shellWord(out) + " 2>" +
                                zeltest::shellWord(errors);
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, zeltest::readFile(out),
            zeltest::readFile(errors)};
}

TEST(PumpData, Pump_CraftsimFliesTheCraftOverTheRoom) {
    const Flight flight = craftsim(
        "--craft res/pump/craftPumpA.ttm --boundary res/pump/boundaryPump.bnd --gravity -4 "
        "--time 1");
    EXPECT_EQ(flight.status, 0) << flight.errors;
    EXPECT_EQ(flight.errors, "");
    const std::string header = flight.out.substr(0, flight.out.find('\n'));
    EXPECT_NE(header.find(",x8,y8,vx8,vy8,"), std::string::npos) << header;
    EXPECT_EQ(header.find(",x9,"), std::string::npos) << header;
}

TEST(PumpData, Pump_PinnedMassesStayAndTheArmSwingsToEachSide) {
    PumpCraft p;
    ASSERT_TRUE(p.load());
    EXPECT_EQ(p.craft->nMasses, 9);
    EXPECT_EQ(p.craft->nConstraints, 14);
    EXPECT_NEAR(p.mass(0).x, 6.0, 1e-12);
    EXPECT_NEAR(p.mass(0).y, 24.0, 1e-12);
    EXPECT_NEAR(std::hypot(p.mass(4).x - p.mass(3).x, p.mass(4).y - p.mass(3).y), 10.0, 1e-12);
    const double pinned[3][2] = {{6.0, 24.0}, {10.0, 24.0}, {20.0, 12.0}};
    ASSERT_TRUE(p.fly(10.0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.mass(i).x, pinned[i][0], 1e-6) << i;
        EXPECT_NEAR(p.mass(i).y, pinned[i][1], 1e-6) << i;
    }
    // The servo's lengths put the arm's end on the 4 m circle about the pivot at about 56
    // degrees left of straight down (+1) and 36 degrees right of it (-1).
    struct Side {
        double command;
        double degrees;
    };
    for (const Side side : {Side{1.0, -56.3}, Side{-1.0, 35.6}}) {
        ASSERT_TRUE(p.fly(5.0, side.command));
        const TTMass& end = p.mass(pump::kArmEnd);
        const double angle = std::atan2(end.x - 6.0, 24.0 - end.y) * 180.0 / M_PI;
        EXPECT_NEAR(angle, side.degrees, 1.0) << side.command;
        EXPECT_NEAR(std::hypot(end.x - 6.0, end.y - 24.0), 4.0, 1e-3) << side.command;
    }
    EXPECT_EQ(p.craft->nMassesLost, 0);
    EXPECT_TRUE(p.craft->intact);
}

TEST(PumpData, Pump_RoomHasOneKillChainAndTwoGrips) {
    scenes::World world;
    world.boundary.view = &world.view;
    world.boundary.imageLookup = standIn;
    ASSERT_TRUE(world.boundary.init(program + "/res/pump/boundaryPump.bnd"));
    EXPECT_EQ(world.boundary.nChains, 1);
    EXPECT_TRUE(world.boundary.patches.empty());
    ASSERT_EQ(world.boundary.grips.size(), 2u);
    const double at[2][2] = {{10.0, 10.0}, {30.0, 35.0}};
    for (std::size_t g = 0; g < 2; ++g) {
        EXPECT_EQ(world.boundary.grips[g].shape, BdyGrip::circle) << g;
        EXPECT_EQ(world.boundary.grips[g].centerX, at[g][0]) << g;
        EXPECT_EQ(world.boundary.grips[g].centerY, at[g][1]) << g;
        EXPECT_EQ(world.boundary.grips[g].radius, 0.5) << g;
    }
}

// The closed-form flight the craft is laid out for: a 10 m pendulum under g = 4 swinging with
// about 66 degrees of amplitude, let go at 45 degrees on the way up to the right, passes well
// inside the catcher's 3.5 m.
TEST(PumpData, Pump_ABobLetGoAt45DegreesFliesIntoTheCatcher) {
    const double g = 4.0;
    const double length = 10.0;
    const double amplitude = 66.0 * M_PI / 180.0;
    const double release = M_PI / 4.0;
    const double speed = std::sqrt(2.0 * g * length * (std::cos(release) - std::cos(amplitude)));
    double x = 6.0 + length * std::sin(release);
    double y = 20.0 - length * std::cos(release);
    const double vx = speed * std::cos(release);
    const double vy0 = speed * std::sin(release);
    double nearest = 1e9;
    for (double t = 0.0; t < 4.0; t += 0.001) {
        x = 6.0 + length * std::sin(release) + vx * t;
        y = 20.0 - length * std::cos(release) + vy0 * t - 0.5 * g * t * t;
        nearest = std::min(nearest, std::hypot(x - 20.0, y - 12.0));
    }
    EXPECT_LT(nearest, 1.0);
}

// The default parse file, copied into a program folder of the test's own, for the pump worlds'
// loaders: Pump's gives constants and its 15 variables to the inputs, triggers and displays;
// Pump2's gives the inputs its variables and nothing else.
TEST(PumpData, Pump_DefaultParseFileParsesForBothPumpWorlds) {
    std::ifstream source(program + "/parseDefaults/pump.txt");
    ASSERT_TRUE(source.good());
    const std::string text((std::istreambuf_iterator<char>(source)),
                           std::istreambuf_iterator<char>());
    for (const bool pump2 : {false, true}) {
        zeltest::TempDir dir;
        dir.write("program/parseDefaults/pump.txt", text);
        dir.write("data/.keep", "");
        SimpleItf itf;
        itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
        PilotItf pilot;
        bool parsed = false;
        {
            zeltest::StdoutCapture quiet;
            itf.clear();
            const std::string names[2] = {"g", "m12"};
            const double values[2] = {4.0, 1.5};
            if (!pump2) {
                itf.setConsts(2, names, values);
                itf.setTrigConsts(2, names, values);
                itf.setDispConsts(2, names, values);
                itf.setTrigVars(pump::kVariableCount, pump::kVariableList);
                itf.setDispVars(pump::kVariableCount, pump::kVariableList);
            }
            itf.setVars(pump::kVariableCount, pump::kVariableList);
            itf.pilotItf = &pilot;
            itf.maxDisplays = 8;
            parsed = itf.parse("pump.txt", 1, 2, true);
        }
        EXPECT_TRUE(parsed) << pump2;
        EXPECT_NE(zeltest::readFile(dir.file("program/parseLog.txt"))
                      .find("PARSE FILE PROCESSED SUCCESSFULLY"),
                  std::string::npos)
            << pump2 << zeltest::readFile(dir.file("program/parseLog.txt"));
        EXPECT_EQ(itf.nDisplays, 1);
        EXPECT_EQ(itf.getDisplayName(0), "pump");
    }
}

} // namespace
