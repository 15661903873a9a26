/*
 * Checks the forces, commands, setters and display set-up of a single TTMass against results
 * worked out by hand. Apart from one test on a bare ThrustChannel, each test builds a MassWorld,
 * takes its one mass, configures it through setters or directly through fields, and compares the
 * fields afterwards. Forces come in two steps: applyCommands turns the pilot block into thrust or
 * buoyancy, then calcExternalForces combines those with gravity and pad contact into fExt. The
 * state slot given to the force methods picks the mass's own position and velocity (0) or its
 * stage copy (1).
 */
#include "physics/TTMass.h"

#include "CraftFixture.h"
#include "support/Approx.h"
#include "support/Capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using physics::terrain::landRough;
using physics::terrain::landSmooth;

// A mass made the way the craft makes it: active, with its world's view and boundary.
struct MassWorld : zeltest::CraftWorld {
    // Sets up and returns the one mass this world holds, so a second call in the same test gives
    // back the same object, with the fields not listed here as they were. The pointers aim at
    // members of this world, which therefore has to outlive any use of the mass.
    TTMass& mass(double x = 0.0, double y = 0.0) {
        m.active = true;
        m.inCG = true;
        m.id = 0;
        m.view = &view;
        m.boundary = &boundary;
        m.random = &random;
        m.x = x;
        m.y = y;
        return m;
    }
    TTMass m;
};

TEST(ThrustChannel, MapsTheCommandOntoThrust) {
    struct Case {
        const char* name;
        int map; // 1 one-way, 2 two-way, 0 never mapped
        double sign;
        double command;
        double thrust;
    };
    const std::vector<Case> cases = {
        {"one-way, half", 1, 1.0, 0.5, 5.0},
        {"one-way, backwards", 1, 1.0, -0.5, 0.0},
        {"one-way, beyond full", 1, 1.0, 2.0, 10.0},
        {"one-way negative, backwards", 1, -1.0, -0.5, 5.0},
        {"one-way negative, forwards", 1, -1.0, 0.5, 0.0},
        {"two-way, backwards", 2, 1.0, -0.5, -5.0},
        {"two-way negative, beyond full", 2, -1.0, -3.0, 10.0},
        {"never mapped", 0, 1.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MassWorld w;
        TTMass& m = w.mass();
        m.setTypeThruster(1);
        m.setThrustChannel(0, 7);
        if (c.map == 1) {
            m.setThrust1WayLinMap(0, c.sign, 10.0, 1.0);
        } else if (c.map == 2) {
            m.setThrust2WayLinMap(0, c.sign, 10.0, 1.0);
        }
        // The command goes to index 7 because setThrustChannel tied the thruster to that channel
        // above. applyCommands has to follow, since it carries the block into the thruster.
        w.pilot.commands[7] = c.command;
        m.applyCommands(w.pilot);
        EXPECT_DOUBLE_EQ(m.thrusters[0].thrust, c.thrust);
        // With a single thruster the sum equals its thrust, sign included, so the backwards
        // two-way case expects -5 and not 5.
        EXPECT_DOUBLE_EQ(m.getThrustSum(), c.thrust);
        // The input is the clamped command before the sign and the one-way cut. A thruster that
        // gives no thrust still reports what the pilot asked for, such as -0.5 in "one-way,
        // backwards".
        EXPECT_DOUBLE_EQ(m.thrusters[0].input, std::clamp(c.command, -1.0, 1.0));
    }
}

TEST(ThrustChannel, AMapWithoutThrustOrSignGivesNone) {
    ThrustChannel t;
    // A negative maximum becomes zero instead of reversing the thrust; only the sign may do that.
    // Even a full command then gives nothing.
    t.setLinMap(-4.0, 1.0, 1.0);
    EXPECT_EQ(t.maxThrust, 0.0);
    EXPECT_EQ(t.fullScale, 1.0);
    t.update(1.0);
    EXPECT_EQ(t.thrust, 0.0);

    t.setLinMap(4.0, 0.5, 0.0); // a zero sign counts as positive but gives no thrust range
    EXPECT_EQ(t.sign, 1.0);
    EXPECT_EQ(t.maxThrust, 0.0);

    // The same channel is mapped again, so the new map must replace the sign and range of the one
    // before. A sign argument of -2.0 is stored as -1, and the thrust range stays positive.
    t.setLinMap(4.0, 0.5, -2.0);
    EXPECT_EQ(t.sign, -1.0);
    EXPECT_EQ(t.maxThrust, 4.0);
    EXPECT_EQ(t.fullScale, 2.0);
}

TEST(TTMass, ThrustActsAlongItsDirectionOrTheGyros) {
    MassWorld w;
    TTMass& m = w.mass();
    m.gravity = -9.81;
    m.setMass(2.0);
    m.setTypeThruster(2);
    // Passing true makes the angle absolute, so no gyro is needed for it. The same argument as
    // false, further down, makes the thruster relative.
    m.setThrustDirection(0, std::numbers::pi / 2, true);
    m.setThrust1WayLinMap(0, 1.0, 10.0, 1.0);
    m.setThrustChannel(0, 0);
    m.setThrust1WayLinMap(1, 1.0, 4.0, 1.0);
    m.setThrustChannel(1, 1);
    w.pilot.commands[0] = 1.0;
    w.pilot.commands[1] = 0.5;
    // The maximum sum adds the ranges 10 and 4, so it is known before any command has been
    // applied.
    EXPECT_DOUBLE_EQ(m.getMaxThrustSum(), 14.0);

    m.applyCommands(w.pilot);
    // Thruster 0 gives 10 N along pi/2 and thruster 1, at half command, 2 N along its default
    // direction 0. The x force is therefore 2, and the y force is 10 less the weight of 2 times
    // 9.81.
    m.calcExternalForces(0);
    EXPECT_TRUE(zeltest::near(m.fExt.x, 2.0, 1e-12));
    EXPECT_TRUE(zeltest::near(m.fExt.y, 10.0 - 2.0 * 9.81, 1e-12));

    // A relative thruster turns the whole mass's thrust with its first active gyro; without an
    // active gyro the mass gives no thrust at all.
    m.setThrustDirection(1, 0.0, false);
    // The commands are not applied again: the thrust from the earlier call is still stored in the
    // thrusters, so the missing thrust comes from the missing gyro alone.
    m.calcExternalForces(0);
    EXPECT_EQ(m.fExt.x, 0.0);
    EXPECT_DOUBLE_EQ(m.fExt.y, -2.0 * 9.81);

    // The idle sensor is added first to show that the search passes over inactive ones. The mass
    // keeps the addresses it is given, so both sensors have to stay alive while forces are
    // computed.
    GyroSensor idle;
    GyroSensor turned;
    turned.active = true;
    turned.angle = std::numbers::pi / 2;
    m.addGyroSensor(&idle);
    m.addGyroSensor(&turned);
    m.calcExternalForces(0);
    // Thruster 0 now points along pi, thruster 1 along pi/2.
    EXPECT_TRUE(zeltest::near(m.fExt.x, -10.0, 1e-12));
    EXPECT_TRUE(zeltest::near(m.fExt.y, 2.0 - 2.0 * 9.81, 1e-12));
}

TEST(TTMass, SpringPadOnLandingTerrain) {
    struct Case {
        const char* name;
        int terrain;
        int type;
        double vx, vy;
        double normal;   // N
        double friction; // N along the contact's tangent (-1, 0)
    };
    // The pad is 0.01 m deep in the ground with stiffness 1000 and damping 50 (normal 10 at rest).
    const std::vector<Case> cases = {
        {"smooth, at rest", landSmooth, physics::massType::springPad, 0, 0, 10, 0},
        {"rough, at rest", landRough, physics::massType::springPad, 0, 0, 10, 0},
        {"rough, sliding", landRough, physics::massType::springPad, 1, 0, 10, 7},
        {"rough, sliding the other way", landRough, physics::massType::springPad, -1, 0, 10, -7},
        {"rough, creeping", landRough, physics::massType::springPad, 0.05, 0, 10, 0.1},
        {"smooth, sliding", landSmooth, physics::massType::springPad, 1, 0, 10, 0},
        {"roller, sliding on rough", landRough, physics::massType::springPadRoller, 1, 0, 10, 0},
        {"sinking", landSmooth, physics::massType::springPad, 0, -0.1, 15, 0},
        {"leaving fast: the pad pulls", landSmooth, physics::massType::springPad, 0, 0.3, -5, 0},
        {"plain solid ground", 0, physics::massType::springPad, 0, 0, 0, 0},
        {"lethal ground", physics::terrain::kill, physics::massType::springPad, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MassWorld w;
        w.setChains({zeltest::CraftWorld::ground(c.terrain)});
        // The centre at 0.99 less the radius of 1.0 puts the lowest point 0.01 below a ground at
        // height 0, which is the depth the table is worked out for.
        TTMass& m = w.mass(0.0, 0.99);
        m.radius = 1.0;
        if (c.type == physics::massType::springPad) {
            m.setTypeSpringPad(1000.0, 50.0);
        } else {
            m.setTypeSpringPadRoller(1000.0, 50.0);
        }
        m.vx = c.vx;
        m.vy = c.vy;
        // This test leaves gravity unset, so fExt holds the pad's forces alone and can be compared
        // directly with the normal force.
        m.calcExternalForces(0);
        EXPECT_TRUE(zeltest::near(m.fExt.y, c.normal, 1e-9));
        EXPECT_TRUE(zeltest::near(m.normalForce, c.normal, 1e-9));
        EXPECT_TRUE(zeltest::near(m.frictionForce, c.friction, 1e-9));
        // The tangent points along -x, so a friction of 7 shows up as an x force of -7, against a
        // slide toward +x.
        EXPECT_TRUE(zeltest::near(m.fExt.x, -c.friction, 1e-9));
    }
}

TEST(TTMass, PadForcesUseTheSlotAndOnlyActiveChains) {
    MassWorld w;
    zeltest::CraftWorld::ChainSpec off = zeltest::CraftWorld::ground(landSmooth, 5.0);
    // The mass below has its lowest point at 4.0, which would be 1 m deep in this ground at height
    // 5 if the active flag were ignored. The active ground at height 0 is out of its reach.
    off.active = false;
    w.setChains({zeltest::CraftWorld::ground(landSmooth), off});
    TTMass& m = w.mass(0.0, 4.5); // deep in the inactive ground only
    m.radius = 0.5;
    m.setTypeSpringPad(1000.0, 0.0);
    m.calcExternalForces(0);
    EXPECT_EQ(m.fExt.y, 0.0);

    // The stage state touches the active ground; stage forces leave the slot-0 records alone.
    m.stage = {0.0, 0.48, 0.0, 0.0};
    // The 3.0 is a marker that a slot-1 evaluation must not overwrite. The force itself is still
    // worked out for the stage position: radius 0.5 less height 0.48 is 0.02 deep, times 1000
    // gives 20.
    m.normalForce = 3.0;
    m.calcExternalForces(1);
    EXPECT_TRUE(zeltest::near(m.fExt.y, 20.0, 1e-9));
    EXPECT_EQ(m.normalForce, 3.0);
}

// The command is clamped to [0, 1] and scales both the buoyancy and the radius: 0.5 gives 10 of
// the maximum 20, and 1 of the maximum radius 2. The mass is left at its default of 1, so the
// weight taken off in the y force is 10.
TEST(TTMass, BalloonLevelFromItsChannel) {
    MassWorld w;
    TTMass& m = w.mass();
    m.gravity = -10.0;
    m.setTypeBalloon();
    EXPECT_EQ(m.type, physics::massType::balloon);
    // A new balloon starts with a maximum of 15; the calls below replace it.
    EXPECT_EQ(m.maxBuoyancy, 15.0);
    m.setBuoyChannel(3);
    m.setMaxBuoyancy(20.0);
    m.setBalloonMaxRadius(2.0);
    m.setBalloonWobbleDat(0.2, 1.0, 4);

    struct Case {
        double command, buoyancy, radius;
    };
    for (const Case& c : {Case{0.5, 10.0, 1.0}, Case{2.0, 20.0, 2.0}, Case{-1.0, 0.0, 0.0}}) {
        SCOPED_TRACE(c.command);
        w.pilot.commands[3] = c.command;
        // The wobble has its own channel, 4, and arrives unscaled. It stays at 0.7 through the
        // cases to show that the buoyancy command does not affect it.
        w.pilot.commands[4] = 0.7;
        m.applyCommands(w.pilot);
        m.calcExternalForces(0);
        EXPECT_DOUBLE_EQ(m.buoyancy, c.buoyancy);
        EXPECT_DOUBLE_EQ(m.balloonRadius, c.radius);
        EXPECT_DOUBLE_EQ(m.fExt.y, c.buoyancy - 10.0);
        EXPECT_EQ(m.wobbleInput, 0.7);
    }

    // Setting the level directly needs no channel and no applyCommands: a quarter of 20 and a
    // quarter of 2 are there at once.
    m.setBuoyancyLevel(0.25);
    EXPECT_DOUBLE_EQ(m.buoyancy, 5.0);
    EXPECT_DOUBLE_EQ(m.balloonRadius, 0.5);
}

// The setters keep channels inside the pilot block; a channel written into the fields directly
// that lies outside it is not read (it would read past the block).
TEST(TTMass, ChannelsOutsideTheBlockAreNotRead) {
    MassWorld w;
    TTMass& m = w.mass();
    m.setTypeThruster(1);
    m.setThrust1WayLinMap(0, 1.0, 10.0, 1.0);
    // This is the first index past the commands. It is written into the field because
    // setThrustChannel would refuse it and keep the old channel.
    m.thrusters[0].channel = physics::commandChannels;
    // What lies just past the command reals would read as a full command.
    w.pilot.commandInts[1] = 0x3FF00000;
    // The value 0x3FF00000 is the upper half of the double 1.0, so on a little-endian machine an
    // unchecked read here would give the full thrust of 10.
    m.applyCommands(w.pilot);
    EXPECT_EQ(m.thrusters[0].thrust, 0.0);

    // This is the same mass as above under a second name, now turned into a balloon.
    TTMass& b = w.mass();
    b.setTypeBalloon();
    // Half of the default 15 is set beforehand so that a change would show. With a bad buoyancy
    // channel the old level of 7.5 stays, and with a bad wobble channel the input reads
    // wobbleNone.
    b.setBuoyancyLevel(0.5);
    b.buoyChannel = -1;
    b.wobbleChannel = 200;
    b.applyCommands(w.pilot);
    EXPECT_EQ(b.buoyancy, 7.5);
    EXPECT_EQ(b.wobbleInput, physics::wobbleNone);
}

// Each row pairs a bad call with the text it must print and a check that the state is untouched.
// The lambdas capture nothing, which is what lets them convert to the plain function pointers in
// Case. An empty message, as for the negative radius, means that the refusal is silent.
TEST(TTMass, SettersRefuseWithTheirMessages) {
    struct Case {
        const char* name;
        void (*call)(TTMass&);
        const char* message;
        bool (*unchanged)(const TTMass&);
    };
    const std::vector<Case> cases = {
        {"mass 0", [](TTMass& m) { m.setMass(0.0); },
         "TTMass::setMass: mass (0) must be positive.\n",
         [](const TTMass& m) { return m.mass == 1.0; }},
        {"negative radius", [](TTMass& m) { m.setRadius(-0.5); }, "",
         [](const TTMass& m) { return m.radius == 1.0; }},
        {"five thrusters", [](TTMass& m) { m.setTypeThruster(5); },
         "TTMass::setTypeThruster: Number of thrusters (5) out of bounds.\n",
         [](const TTMass& m) { return m.type == 0 && m.nThrusters == 0; }},
        {"a thruster it lacks", [](TTMass& m) { m.setThrustDirection(0, 1.0, true); },
         "TTMass::setThrustDirection: index (0) out of bounds.\n",
         [](const TTMass& m) { return m.thrusters.empty(); }},
        {"a map for a thruster it lacks", [](TTMass& m) { m.setThrust2WayLinMap(-1, 1, 1, 1); },
         "TTMass::setThrust2WayLinMap: index (-1) out of bounds.\n",
         [](const TTMass& m) { return m.thrusters.empty(); }},
        {"pad without stiffness", [](TTMass& m) { m.setTypeSpringPad(0.0, 1.0); },
         "TTMass::setTypeSpringPad: Invalid parameters.\n",
         [](const TTMass& m) { return m.type == 0; }},
        {"roller with negative damping", [](TTMass& m) { m.setTypeSpringPadRoller(5.0, -1.0); },
         "TTMass::setTypeSpringPadRoller: Invalid parameters.\n",
         [](const TTMass& m) { return m.type == 0; }},
        {"image slot 32", [](TTMass& m) { m.setImage(32, nullptr, 64, 1); },
         "TTMass::setImage: image index (32) out of bounds.\n",
         [](const TTMass& m) { return m.imageIdx == -1; }},
        {"empty image slot shown", [](TTMass& m) { m.setImageIdx(4); },
         "TTMass::setImageIdx: invalid index.\n", [](const TTMass& m) { return m.imageIdx == -1; }},
        {"velocity arrow in red 256",
         [](TTMass& m) { m.displayVelocityVector(nullptr, 256, 0, 0, 1.0f, false); },
         "TTMass::displayVelocityVector: unable to initialize.\n",
         [](const TTMass& m) { return !m.velShown && !m.velHead[0]; }},
        {"acceleration arrow of scale 0",
         [](TTMass& m) { m.displayAccelerationVector(nullptr, 0, 0, 0, 0.0f, true); },
         "TTMass::displayAccelerationVector: unable to initialize.\n",
         [](const TTMass& m) { return !m.accShown && !m.accHead[0]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mass for each row is needed because the checks compare with a mass's starting
        // values, such as mass 1 and imageIdx -1. The capture starts after the set-up, so the text
        // comes from the tested call alone.
        MassWorld w;
        TTMass& m = w.mass();
        zeltest::StdoutCapture out;
        c.call(m);
        EXPECT_EQ(out.text(), c.message);
        EXPECT_TRUE(c.unchanged(m));
    }
}

// A buoyancy or wobble channel out of range falls back to 0 with a message, while the wobble
// amplitude and the maximum buoyancy are clamped without one. That is why three bad calls print
// just two lines.
TEST(TTMass, ChannelSettersClampOrFallBackToZero) {
    MassWorld w;
    TTMass& m = w.mass();
    zeltest::StdoutCapture out;
    m.setBuoyChannel(128);
    m.setBalloonWobbleDat(3.0, 0.5, -2);
    m.setMaxBuoyancy(20000.0);
    EXPECT_EQ(out.text(), "TTMass::setBuoyChannel: channel out of range. Setting to zero.\n"
                          "TTMass::setBalloonWobbleDat: channel out of range. Setting to zero.\n");
    EXPECT_EQ(m.buoyChannel, 0);
    EXPECT_EQ(m.wobbleChannel, 0);
    EXPECT_EQ(m.wobbleAmplitude, 1.0);
    EXPECT_EQ(m.maxBuoyancy, 9999.9);
    m.setMaxBuoyancy(-3.0);
    EXPECT_EQ(m.maxBuoyancy, 0.0);

    // A thruster channel outside the pilot block keeps the old channel, silently.
    m.setTypeThruster(1);
    m.setThrustChannel(0, 12);
    m.setThrustChannel(0, 128);
    EXPECT_EQ(m.thrusters[0].channel, 12);
}

// The array has eight places but takes seven sensors, so the eighth call prints the message and
// the last place stays null.
TEST(TTMass, FollowsAtMostSevenGyros) {
    MassWorld w;
    TTMass& m = w.mass();
    GyroSensor gyros[8];
    zeltest::StdoutCapture out;
    for (GyroSensor& g : gyros) {
        m.addGyroSensor(&g);
    }
    EXPECT_EQ(out.text(),
              "TTMass::addGyroSensor: Maximum amount of sensors reached. Cannot add more.\n");
    EXPECT_EQ(m.nGyros, 7);
    EXPECT_EQ(m.gyros[6], &gyros[6]);
    EXPECT_EQ(m.gyros[7], nullptr);
}

TEST(TTMass, ForcesAndDerivativesAtAStateSlot) {
    MassWorld w;
    TTMass& m = w.mass(1.0, 2.0);
    m.setMass(2.0);
    m.gravity = -9.0;
    // The velocity in slot 0 differs from the stage velocity on purpose: the -1 expected in
    // k[2].vx can come only from the stage.
    m.vx = 3.0;
    m.stage = {0.0, 0.0, -1.0, 4.0};
    m.calcExternalForces(1);
    // These two are filled after calcExternalForces because that call clears them; set earlier,
    // they would be lost.
    m.fCon = {1.0, 2.0};
    m.fSpring = {-3.0, 0.0};
    // The three forces are summed and divided by the mass of 2: x is (0 + 1 - 3) / 2 = -1, and y
    // is (-18 + 2) / 2 = -8.
    m.calcAccelerations(1, 2);
    EXPECT_EQ(m.k[2].vx, -1.0);
    EXPECT_EQ(m.k[2].vy, 4.0);
    EXPECT_DOUBLE_EQ(m.k[2].ax, -1.0);
    EXPECT_DOUBLE_EQ(m.k[2].ay, (-18.0 + 2.0) / 2.0);

    {
        zeltest::StdoutCapture out;
        m.calcAccelerations(0, 4);
        m.calcExternalForces(2); // the accumulators are cleared first
        EXPECT_EQ(out.text(), "TTMass::calcAccelerations: accIdx(4) out of range.\n"
                              "TTMass::calcExternalForces: stIdx (2) out of range\n");
    }
    // Zero shows that the refused call stopped before adding gravity, which would have given -18.
    EXPECT_EQ(m.fExt.y, 0.0);
    EXPECT_EQ(m.fCon.x, 0.0);

    // An inactive mass feels nothing, not even gravity.
    m.active = false;
    m.calcExternalForces(0);
    EXPECT_EQ(m.fExt.y, 0.0);
}

TEST(TTMass, ImagesSlotsAndScales) {
    MassWorld w;
    TTMass& m = w.mass();
    // Stand-in image addresses: the mass only keeps them.
    auto* body = reinterpret_cast<Tarn::Image*>(0x10);
    auto* aux = reinterpret_cast<Tarn::Image*>(0x20);
    m.setImage(3, aux, 50, 2.0);
    EXPECT_EQ(m.imageIdx, 3) << "slot 0 is empty, so the new slot shows";
    m.setImage(0, body, 64, 1.5);
    m.setImage(5, aux, 32, 1.0);
    // Slot 5 was filled last, yet slot 0 is the one shown: once slot 0 has an image, filling
    // another slot does not switch to it. Showing another one takes setImageIdx.
    EXPECT_EQ(m.imageIdx, 0);
    EXPECT_EQ(m.imageScales[0], w.view.getNomObjScale(1.5, 64));
    m.setImageIdx(3);
    EXPECT_EQ(m.imageIdx, 3);
    EXPECT_EQ(m.imageIds[3], aux);

    // A mass without a view cannot work out the image scale, so setImage must leave the slot
    // unset.
    TTMass viewless;
    zeltest::StdoutCapture out;
    viewless.setImage(0, body, 64, 1.0);
    EXPECT_EQ(out.text(), "TTMass::setImage: View manager must be set first\n");
    EXPECT_FALSE(viewless.imageSet[0]);
}

TEST(TTMass, ThrusterLooksAndArrowSwitch) {
    MassWorld w;
    TTMass& m = w.mass();
    m.radius = 0.5;
    m.setTypeThruster(1);
    {
        zeltest::StdoutCapture out;
        m.setThrusterParams(1, nullptr, nullptr, 32, 0.4, 16, 64, 2.0);
        EXPECT_EQ(out.text(), "TTMass::setThrusterParams: index (1) out of bounds.\n");
    }
    EXPECT_FALSE(m.thrusters[0].hasFlame);
    m.setThrusterParams(0, nullptr, nullptr, 32, 0.4, 16, 64, 2.0);
    // This is a reference to the thruster itself, so the arrow set-up further down is visible
    // through it too.
    const ThrustChannel& t = m.thrusters[0];
    EXPECT_TRUE(t.hasFlame);
    EXPECT_EQ(t.nozzleScale, w.view.getNomObjScale(0.4, 32));
    EXPECT_EQ(t.flameWidthScale, w.view.getNomObjScale(0.4, 16));
    EXPECT_EQ(t.flameLengthScale, w.view.getNomObjScale(2.0, 64));
    EXPECT_DOUBLE_EQ(t.flameOffset, 0.1);

    // The mass is given the address of the pilot's switch and sets it to 1, so setting up an arrow
    // also turns its display on.
    m.setThrusterArrow(0, nullptr, nullptr, 20, 0.8, 40, &w.thrustArrows);
    EXPECT_TRUE(t.hasArrow);
    EXPECT_EQ(w.thrustArrows, 1);
    EXPECT_DOUBLE_EQ(t.arrowShaftLength, 2.0);
    EXPECT_EQ(t.arrowShaftWidthScale, w.view.getNomObjScale(0.333 * 0.8, 40));
    EXPECT_DOUBLE_EQ(t.arrowOffset, 0.2);
}

TEST(TTMass, VectorDisplaysSwitchThePilotFlagOn) {
    MassWorld w;
    TTMass& m = w.mass();
    m.displayVelocityVector(&w.vectors, 255, 0, 128, 0.5f, true);
    EXPECT_EQ(w.vectors, 1);
    EXPECT_TRUE(m.velShown);
    EXPECT_EQ(m.vectorFlag, &w.vectors);
    // The colour is packed as alpha, red, green, blue with full alpha: 255, 0, 128 becomes FF, 00,
    // 80 after the leading FF.
    EXPECT_EQ(m.velColour, 0xFFFF0080u);
    EXPECT_TRUE(m.velHead[0] && m.velShaft[0] && m.velHead[1] && m.velShaft[1]);

    // A second set-up replaces the arrows: one arrow without components.
    m.displayVelocityVector(&w.vectors, 0, 255, 255, 0.25f, false);
    EXPECT_TRUE(m.velHead[0] && m.velShaft[0]);
    EXPECT_FALSE(m.velHead[1] || m.velShaft[1]);
    EXPECT_EQ(m.velScale, 0.25f);
}

TEST(TTMass, FindsTheFirstGripThatTakesIt) {
    MassWorld w;
    w.addGrip(10.0, 10.0, 1.0);
    w.addGrip(0.0, 0.0, 2.0);
    w.addGrip(0.5, 0.0, 2.0);
    TTMass& m = w.mass(0.5, 0.5);
    BdyGrip* grip = nullptr;
    // Grip 0 is far away. Grip 2 is nearer than grip 1, 0.5 against about 0.71, but grip 1 comes
    // first in the list and wins. The id passed in, 3, is then recorded in that grip's held list.
    ASSERT_TRUE(m.findGrip(3, grip));
    EXPECT_EQ(grip, &w.boundary.grips[1]);
    EXPECT_EQ(w.boundary.grips[1].held, std::vector<int>{3});

    m.x = 50.0;
    EXPECT_FALSE(m.findGrip(4, grip));
    // Without a boundary there are no grips to search, and the answer is false, not a crash.
    m.boundary = nullptr;
    EXPECT_FALSE(m.findGrip(4, grip));
}

TEST(TTMass, SavedCopy) {
    MassWorld w;
    TTMass& m = w.mass(1.0, 2.0);
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE(m.restoreStateFromCopy());
        EXPECT_EQ(out.text(),
                  "TTMass:restoreStateFromCopy: Need to make copy before it is restored.\n");
    }
    m.vx = 3.0;
    m.makeStateCopy();
    // All four values are overwritten so that each one must come back from the copy, including the
    // vy of 0 that was never set here.
    m.x = m.y = m.vx = m.vy = 9.0;
    EXPECT_TRUE(m.restoreStateFromCopy());
    EXPECT_EQ(m.x, 1.0);
    EXPECT_EQ(m.y, 2.0);
    EXPECT_EQ(m.vx, 3.0);
    EXPECT_EQ(m.vy, 0.0);
}

} // namespace
