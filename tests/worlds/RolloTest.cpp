// The balloon hall (world 8): its rules as free functions, and its shipped data in the built
// program folder (the hall, its door and the craft with its props), read as the world reads them.
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/PngWriter.h"
#include "toolkit/Rotator.h"
#include "worlds/wRollo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

namespace {

const std::string program = ZEL_PROGRAM_DIR;

Tarn::Image* standIn(const std::string&) {
    static char image = 0;
    return reinterpret_cast<Tarn::Image*>(&image);
}

// ---- The rules ----

TEST(RolloRules, Rollo_ThrustCommandsAreClampedToTheOneWayRange) {
    double commands[8] = {1.7, -0.3, 0.25, 1.0, std::numeric_limits<double>::quiet_NaN(),
                          0,   0,    5.0};
    rollo::clampThrust(commands);
    const double expected[6] = {1.0, 0.0, 0.25, 1.0, 0.0, 0.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(commands[i], expected[i]) << i;
    }
    EXPECT_EQ(commands[7], 5.0); // beyond channel 4: left alone
}

TEST(RolloRules, Rollo_BalloonSwitchActsOnChangesOnly) {
    unsigned char was = 0;
    double command = 0.3;
    // Byte held clear: nothing; set: full; held set while something else empties the balloons:
    // left alone; cleared: empty.
    struct Row {
        unsigned char byte;
        double before;
        bool written;
        double after;
    };
    const Row rows[] = {{0, 0.3, false, 0.3},
                        {1, 0.3, true, 1.0},
                        {1, 0.2, false, 0.2},
                        {0, 0.2, true, 0.0},
                        {0, 0.7, false, 0.7}};
    for (const Row& row : rows) {
        command = row.before;
        EXPECT_EQ(rollo::applyBalloonSwitch(row.byte, was, command), row.written);
        EXPECT_EQ(command, row.after);
        EXPECT_EQ(was, row.byte);
    }
}

TEST(RolloRules, Rollo_OrientationOfTheLevelLineByHand) {
    // Left end at the origin, right end at (3, 4) (d = 5): theta = atan2(4, 3). The right end
    // moving (-4, 3) relative to the left turns the line at |v| / d = 1 rad/s; relative
    // acceleration (-8, 6) gives 2 rad/s^2.
    MassMotion left;
    left.vx = 1.0;
    left.vy = 1.0;
    left.ax = 0.5;
    MassMotion right;
    right.x = 3.0;
    right.y = 4.0;
    right.vx = 1.0 - 4.0;
    right.vy = 1.0 + 3.0;
    right.ax = 0.5 - 8.0;
    right.ay = 6.0;
    const rollo::Orientation o = rollo::orientation(right, left);
    EXPECT_NEAR(o.theta, std::atan2(4.0, 3.0), 1e-12);
    EXPECT_NEAR(o.omega, 1.0, 1e-12);
    EXPECT_NEAR(o.alpha, 2.0, 1e-12);
    // Both ends on one point: the angle 0, no rate.
    const rollo::Orientation same = rollo::orientation(left, left);
    EXPECT_EQ(same.omega, 0.0);
    EXPECT_EQ(same.alpha, 0.0);
}

TEST(RolloRules, Rollo_PanelTextsAndTheirFormats) {
    MassMotion cg;
    cg.vx = 1.234;
    cg.vy = -0.5;
    cg.ax = -0.000001; // nudged past zero: no "-0.00"
    cg.ay = 2.0;
    MassMotion pokey;
    pokey.vx = -3.0;
    rollo::Orientation o;
    o.theta = 0.1;
    o.omega = -0.25;
    o.alpha = 0.0;
    const rollo::PanelTexts t = rollo::panelTexts(cg, pokey, o, false);
    EXPECT_EQ(t.cg[0], "vx: +1.23 m/s");
    EXPECT_EQ(t.cg[1], "vy: -0.50 m/s");
    EXPECT_EQ(t.cg[2], "ax: +0.00 m/s");
    EXPECT_EQ(t.cg[3], "ay: +2.00 m/s");
    EXPECT_EQ(t.pokey[0], "vx: -3.00 m/s");
    EXPECT_EQ(t.theta, "+0.10 rad");
    EXPECT_EQ(t.omega, "-0.25 rad/s");
    EXPECT_EQ(t.alpha, "+0.00 rad/s");
    EXPECT_EQ(t.gravity, "Gravity: ON");
    EXPECT_EQ(rollo::panelTexts(cg, pokey, o, true).gravity, "Gravity: OFF");
}

TEST(RolloRules, Rollo_DoorOpensOnceRequestedAndReportsOpen) {
    Rotator door;
    door.setTypeOpenClose(0, 0.0, rollo::kDoorOpen, rollo::kDoorRate, rollo::kDoorRate);
    door.active = true;
    int state = rollo::stepDoor(1, door);
    EXPECT_EQ(state, 4);
    EXPECT_EQ(door.state, Rotator::kOpening);
    double t = 0.0;
    while (state != 2 && t < 20.0) {
        door.update(0.005);
        t += 0.005;
        state = rollo::stepDoor(state, door);
    }
    EXPECT_EQ(state, 2);
    EXPECT_NEAR(t, rollo::kDoorOpen / rollo::kDoorRate, 0.01); // 9 s
    EXPECT_NEAR(door.angle, rollo::kDoorOpen, 1e-9);
}

// ---- The shipped data ----

TEST(RolloData, Rollo_DoorIsTheLandingRoofTurningAboutItsPivot) {
    scenes::World world;
    BoundaryDef& hall = world.boundary;
    hall.view = &world.view;
    hall.imageLookup = standIn;
    ASSERT_TRUE(hall.init(program + "/res/roll/boundaryRollo.bnd")) << hall.failure;
    BoundaryDef roof;
    roof.view = &world.view;
    roof.imageLookup = standIn;
    ASSERT_TRUE(roof.init(program + "/res/freeFall/boundaryFFs11.bnd")) << roof.failure;
    ASSERT_EQ(hall.chains.size(), 2u);
    const BdyChainClosed& door = hall.chains[1];
    const BdyChainClosed& landingRoof = roof.chains[2];
    ASSERT_EQ(door.localX.size(), landingRoof.localX.size());
    for (std::size_t i = 0; i < door.localX.size(); ++i) {
        EXPECT_NEAR(door.localX[i], landingRoof.localX[i], 1e-9) << i;
        EXPECT_NEAR(door.localY[i], landingRoof.localY[i], 1e-9) << i;
    }
    // Turned to the open angle, every vertex keeps its distance from the pivot.
    hall.chains[1].setDynamicRef(rollo::kDoorPivotX, rollo::kDoorPivotY, rollo::kDoorOpen);
    for (std::size_t i = 0; i < door.localX.size(); ++i) {
        EXPECT_NEAR(std::hypot(door.x[i] - rollo::kDoorPivotX, door.y[i] - rollo::kDoorPivotY),
                    std::hypot(door.localX[i], door.localY[i]), 1e-9);
    }
}

// The craft as the world reads it: at least 27 masses; placed on the ledge it rests on its
// runners for 5 s with nothing lost; with the balloons full (their buoyancy the body's weight at
// g = 2) it stays; with a third of its lift on it climbs.
TEST(RolloData, Rollo_CraftRestsOnItsLedgeFloatsWithFullBalloonsAndLifts) {
    struct Case {
        double balloons;
        double lift;
        bool climbs;
    };
    for (const Case c : {Case{0.0, 0.0, false}, Case{1.0, 0.0, false}, Case{1.0, 0.3, true}}) {
        scenes::World world;
        world.boundary.view = &world.view;
        world.boundary.imageLookup = standIn;
        ASSERT_TRUE(world.boundary.init(program + "/res/roll/boundaryRollo.bnd"));
        std::unique_ptr<TinkerToy> craft = world.craft(rollo::kGravity);
        craft->quitPrompt = false;
        craft->imageLookup = standIn;
        ASSERT_TRUE(
            craft->readModelFile(program + "/res/roll/craftRolloWSled.ttm", 18.5, 13.46, 0.0))
            << craft->modelFailure;
        ASSERT_GE(craft->nMasses, 27);
        craft->shiftMassRangeTo(1, 0, 7, rollo::kStartX, rollo::kStartY);
        craft->setGravity(rollo::kGravity);
        craft->setBalloonMaxBuoyancy(6, craft->bodyMass[0]);
        craft->setBalloonMaxBuoyancy(7, craft->bodyMass[0]);
        world.pilot.commands[100] = c.balloons;
        world.pilot.commands[0] = c.lift;
        const double y0 = craft->getMassMotion(0, 1).y;
        double t = 0.0;
        for (; t < 5.0; t += 0.005) {
            ASSERT_TRUE(craft->step(0.005, t)) << "broke at " << t;
        }
        EXPECT_EQ(craft->nMassesLost, 0);
        const double y = craft->getMassMotion(0, 1).y;
        if (c.climbs) {
            EXPECT_GT(y, y0 + 2.0);
        } else {
            EXPECT_NEAR(y, y0, 1.5) << c.balloons;
        }
    }
}

// Every picture the hall draws at the pixel size its metres are paired with: the hall's own in the
// group "Rollo", the shared ones in "common". Springs' pictures: length by width across.
TEST(RolloData, Rollo_EveryPictureHasItsPixelSize) {
    struct Picture {
        const char* group;
        const char* file;
        int width;
        int height; // 0: not checked
    };
    const Picture pictures[] = {
        {"Rollo", "bg_rolloskel", 1098, 0},   {"Rollo", "bg_rolloa", 1098, 0},
        {"Rollo", "bg_rollob", 1098, 0},      {"Rollo", "bg_rolloc", 1098, 0},
        {"Rollo", "bg_rollod", 1098, 0},      {"Rollo", "bg_rolloe", 1098, 0},
        {"Rollo", "orbmagentar", 64, 0},      {"Rollo", "bg_gray_12by8", 12, 0},
        {"Rollo", "bg_ff_bblpad", 304, 0},    {"Rollo", "bungeesmm", 16, 4},
        {"Rollo", "helixtubegp", 128, 16},    {"Rollo", "bg_ropr_bkgd", 800, 600},
        {"common", "marker_o", 64, 0},        {"common", "pcheck2", 150, 0},
        {"common", "pcircle", 150, 0},        {"common", "bg_ff_lpad", 304, 0},
        {"common", "bg_ff_redlight", 118, 0}, {"common", "cg_symbolgw", 48, 0},
        {"common", "bg_ff_roofp", 761, 0},    {"common", "wheel1_gb", 160, 0},
        {"common", "springc", 128, 32},       {"common", "hspringy", 70, 32},
        {"common", "orbcyan", 64, 0},         {"common", "raily", 512, 0},
        {"common", "exitsign", 63, 0},
    };
    for (const Picture& p : pictures) {
        const zeltest::PngSize size =
            zeltest::pngSize(program + "/res/images/" + p.group + "/" + p.file + ".png");
        EXPECT_EQ(size.width, p.width) << p.file;
        if (p.height > 0) {
            EXPECT_EQ(size.height, p.height) << p.file;
        }
    }
}

} // namespace
