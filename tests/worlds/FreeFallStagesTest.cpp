// The docking mission's stages over a port patch and craft facts set by the test: the docking
// countdown and its recovery, docking and the port's own timer, leaving the port, the landing
// rule of exactly two feet, and settling with idle engines.
#include "physics/BdyPatch.h"
#include "worlds/wFFall.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr double dt = 0.005;

// What the stages asked the game to do, one letter each: H and h hydraulics started and stopped,
// G and g the gulp, P the port completed, A and a the anticipation, C the cheer, L landed.
class Recorder : public freefall::StageEvents {
public:
    void startHydraulics() override { said += 'H'; }
    void stopHydraulics() override { said += 'h'; }
    void playGulp() override { said += 'G'; }
    void stopGulp() override { said += 'g'; }
    void portCompleted() override { said += 'P'; }
    void playAnticipation() override { said += 'A'; }
    void stopAnticipation() override { said += 'a'; }
    void playCheer() override { said += 'C'; }
    void landed() override { said += 'L'; }
    std::string said;
};

struct Mission {
    Mission() {
        port.active = true;
        port.timed = false;
        port.sounds = false;
    }
    // Frames for the time, the craft in the port or not; the craft's clock is the run time.
    void run(double seconds, bool inPort) {
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) {
            frame(inPort);
        }
    }
    void frame(bool inPort) {
        port.occupied = inPort;
        time += dt;
        craft.clock = time;
        freefall::advanceStages(state, port, craft, dt, time, events);
        craft.landContactsPrev = craft.landContacts;
    }
    // Straight to the descent: docked, the port done, the arm away.
    void toDescent() {
        run(2.9, true);
        port.complete = true;
        frame(true);
        run(3.0, false);
        ASSERT_EQ(state.stage, freefall::descent);
        events.said.clear();
    }

    freefall::StageState state;
    BdyPatch port;
    freefall::CraftFacts craft;
    Recorder events;
    double time = 0.0;
};

TEST(FreeFallStages, LeavingThePortEarlyCountsAnAttemptAndRecoversAtTwiceTheRate) {
    Mission m;
    m.run(1.0, true);
    EXPECT_EQ(m.state.stage, freefall::holding);
    EXPECT_NEAR(m.state.dockTimer, 1.4 - 0.5, 1e-9);
    EXPECT_EQ(m.events.said, "hH");

    m.run(0.25, false);
    EXPECT_EQ(m.state.stage, freefall::leftEarly);
    EXPECT_EQ(m.state.failedAttempts, 1);
    // The leaving frame still counts down half a step, then every frame out recovers a step.
    EXPECT_NEAR(m.state.dockTimer, 0.9 - 0.5 * dt + 0.25, 1e-9);
    EXPECT_EQ(m.events.said, "hHhH");

    // Back in: the countdown resumes where it stands (from the next frame: the stage before has
    // had its turn in this one).
    m.frame(true);
    EXPECT_EQ(m.state.stage, freefall::holding);
    EXPECT_NEAR(m.state.dockTimer, 0.9 - 0.5 * dt + 0.25, 1e-9);
    m.frame(false);
    EXPECT_EQ(m.state.failedAttempts, 2);
    m.run(0.3, false);
    EXPECT_EQ(m.state.stage, freefall::approach);
    EXPECT_GE(m.state.dockTimer, 1.4);
    EXPECT_EQ(m.state.failedAttempts, 2);
}

TEST(FreeFallStages, HoldingTwoPointEightSecondsDocksAndStartsThePortsTimer) {
    Mission m;
    m.run(2.8 - 2 * dt, true);
    EXPECT_EQ(m.state.stage, freefall::holding);
    EXPECT_FALSE(m.port.timed);
    m.run(3 * dt, true);
    ASSERT_EQ(m.state.stage, freefall::docked);
    EXPECT_EQ(m.state.dockTimer, 0.0);
    EXPECT_TRUE(m.port.timed);
    // The port's timer started in the docking frame: one of the last three.
    EXPECT_GE(m.port.enterTime, m.time - 2 * dt - 1e-9);
    EXPECT_LE(m.port.enterTime, m.time);
    EXPECT_EQ(m.events.said, "hHhG");
    EXPECT_EQ(m.state.failedAttempts, 0);

    // Leaving before the port completes: an attempt lost, back to recovering from 0.
    m.frame(false);
    EXPECT_EQ(m.state.stage, freefall::leftEarly);
    EXPECT_EQ(m.state.failedAttempts, 1);
    EXPECT_FALSE(m.port.timed);
    EXPECT_EQ(m.state.dockTimer, 0.0);
    EXPECT_EQ(m.events.said, "hHhGgH");
    EXPECT_EQ(m.state.targetY, freefall::kDockingY);
}

TEST(FreeFallStages, ThePortCompletedSendsTheCraftToThePad) {
    Mission m;
    m.run(2.9, true);
    m.events.said.clear();
    m.port.complete = true;
    m.frame(true);
    EXPECT_EQ(m.state.stage, freefall::undocking);
    EXPECT_FALSE(m.port.active);
    EXPECT_EQ(m.state.targetY, freefall::kPadLevel);
    EXPECT_EQ(m.events.said, "gPH");
    // The arm swings back at half speed: 2.8 s.
    m.run(2.8 - 2 * dt, false);
    EXPECT_EQ(m.state.stage, freefall::undocking);
    m.run(3 * dt, false);
    EXPECT_EQ(m.state.stage, freefall::descent);
}

// Exactly two feet on landing terrain for more than half a second, nothing lost.
TEST(FreeFallStages, OnlyExactlyTwoFeetWithNothingLostLand) {
    const struct {
        const char* what;
        int contacts;
        int lost;
        int stage; // after 0.6 s
    } cases[] = {
        {"two feet", 2, 0, freefall::onPads},
        {"three feet", 3, 0, freefall::descent},
        {"one foot", 1, 0, freefall::descent},
        {"two feet after a mass was lost", 2, 1, freefall::descent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mission m;
        m.toDescent();
        m.craft.thrust = 1.0;
        m.craft.speed = 0.5;
        m.craft.landContacts = c.contacts;
        m.craft.massesLost = c.lost;
        m.run(0.49, false);
        EXPECT_EQ(m.state.stage, freefall::descent);
        m.run(0.11, false);
        EXPECT_EQ(m.state.stage, c.stage);
    }
}

TEST(FreeFallStages, ThrustOfExactlyTheLimitNeitherSettlesNorUnsettles) {
    Mission m;
    m.toDescent();
    m.craft.landContacts = 2;
    m.craft.thrust = 0.05;
    m.craft.speed = 0.0;
    m.run(1.0, false);
    EXPECT_EQ(m.state.stage, freefall::onPads) << "0.05 does not start settling";
    EXPECT_EQ(m.events.said, "A");

    m.craft.thrust = 0.0;
    m.frame(false);
    EXPECT_EQ(m.state.stage, freefall::settling);
    m.craft.thrust = 0.05;
    m.run(1.0, false);
    EXPECT_EQ(m.state.stage, freefall::settling);
    m.run(2 * dt, false);
    EXPECT_EQ(m.state.stage, freefall::complete);
    EXPECT_EQ(m.events.said, "ACL");
    // The elapsed time stops at the landing.
    const double landing = m.state.landingTime;
    EXPECT_GT(landing, m.time - 2 * dt);
    EXPECT_EQ(freefall::elapsedTime(m.state, m.time + 10.0), landing);
    EXPECT_EQ(freefall::elapsedTime(freefall::StageState{}, 3.5), 3.5);
}

TEST(FreeFallStages, LiftingAFootOrMovingLeavesTheLandingStages) {
    Mission m;
    m.toDescent();
    m.craft.landContacts = 2;
    m.run(0.6, false);
    ASSERT_EQ(m.state.stage, freefall::settling);
    m.craft.speed = 0.002;
    m.frame(false);
    EXPECT_EQ(m.state.stage, freefall::onPads);
    m.craft.landContacts = 1;
    m.frame(false);
    EXPECT_EQ(m.state.stage, freefall::descent);
    EXPECT_EQ(m.events.said, "Aa");
}

} // namespace
