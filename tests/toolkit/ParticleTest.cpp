#include "toolkit/Particle.h"

#include "support/Approx.h"
#include "support/Capture.h"
#include "support/RecordingGraphics.h"
#include "toolkit/Explosion.h"
#include "toolkit/Random.h"
#include "toolkit/Sparkler.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Kind = zeltest::RecordingGraphics::Kind;
using zeltest::near;

// Any non-null image: the effects only hand it on to the graphics context.
Tarn::Image* const kImage = reinterpret_cast<Tarn::Image*>(0x1000);

double spread(const std::vector<double>& values) {
    double mean = 0.0;
    for (double v : values) {
        mean += v;
    }
    mean /= static_cast<double>(values.size());
    double sum = 0.0;
    for (double v : values) {
        sum += (v - mean) * (v - mean);
    }
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

TEST(Particle, BallisticAndStraightMotionFollowTheirClosedForms) {
    // Ballistic: the position moves with the old velocity, then gravity acts, so after n steps
    // y = y0 + vy0 n dt + g dt^2 n (n - 1) / 2 exactly, within O(dt) of y0 + vy0 t + g t^2 / 2.
    Particle ball;
    ball.alive = true;
    ball.x = 1.0;
    ball.y = 50.0;
    ball.vx = 2.0;
    ball.vy = 3.0;
    ball.gravity = -9.8;
    const double dt = 0.01;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        ball.update(dt);
    }
    const double t = n * dt;
    EXPECT_TRUE(near(ball.x, 1.0 + 2.0 * t, 1e-12));
    EXPECT_TRUE(near(ball.y, 50.0 + 3.0 * t - 9.8 * dt * dt * n * (n - 1) / 2.0, 1e-12));
    EXPECT_NEAR(ball.y, 50.0 + 3.0 * t - 4.9 * t * t, 0.1);
    EXPECT_TRUE(near(ball.vy, 3.0 - 9.8 * t, 1e-12));
    EXPECT_DOUBLE_EQ(ball.vx, 2.0);

    Particle line = ball;
    line.type = Particle::kStraight;
    line.x = 0.0;
    line.y = 0.0;
    line.vx = 1.5;
    line.vy = -2.0;
    for (int i = 0; i < n; ++i) {
        line.update(dt);
    }
    EXPECT_TRUE(near(line.x, 1.5 * t, 1e-12));
    EXPECT_TRUE(near(line.y, -2.0 * t, 1e-12));
    EXPECT_DOUBLE_EQ(line.vy, -2.0); // no gravity on a straight-line particle

    Particle other = line;
    other.type = 7;
    other.update(1.0);
    EXPECT_DOUBLE_EQ(other.x, line.x);

    Particle dead = line;
    dead.alive = false;
    dead.update(1.0);
    EXPECT_DOUBLE_EQ(dead.x, line.x);
}

TEST(Particle, HomingClosesOnItsTargetAtTheGainsRateWithinTheSpeedLimit) {
    Particle p;
    p.alive = true;
    p.type = Particle::kHoming;
    p.homingGain = 5.5;
    p.targetX = 1.0;
    p.vx = 100.0; // the stored velocity plays no part
    p.update(0.01);
    EXPECT_TRUE(near(p.x, 0.055, 1e-12));
    EXPECT_DOUBLE_EQ(p.vx, 100.0);
    // The gap shrinks by (1 - gain dt) each step.
    for (int i = 1; i < 50; ++i) {
        p.update(0.01);
    }
    EXPECT_TRUE(near(1.0 - p.x, std::pow(1.0 - 0.055, 50), 1e-12));

    // Too fast: the rate is cut to the maximum speed along its own direction (3-4-5).
    Particle capped;
    capped.alive = true;
    capped.type = Particle::kHoming;
    capped.homingGain = 10.0;
    capped.targetX = 30.0;
    capped.targetY = 40.0;
    capped.maxSpeed = 5.0;
    capped.maxSpeedSq = 25.0;
    capped.update(0.1);
    EXPECT_TRUE(near(capped.x, 0.3, 1e-12));
    EXPECT_TRUE(near(capped.y, 0.4, 1e-12));
}

TEST(Particle, HomingJitterIsAGaussianStepOfJitterTimesRootDtOnlyWithARandomSource) {
    Random random;
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i < 4000; ++i) {
        Particle p;
        p.alive = true;
        p.type = Particle::kHoming;
        p.jitter = 0.5;
        p.random = &random;
        p.update(0.04); // standard deviation 0.5 x 0.2 = 0.1 on each axis
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    EXPECT_TRUE(near(spread(xs), 0.1, 0.005));
    EXPECT_TRUE(near(spread(ys), 0.1, 0.005));

    Particle alone;
    alone.alive = true;
    alone.type = Particle::kHoming;
    alone.homingGain = 5.5;
    alone.jitter = 0.5;
    alone.targetX = 1.0;
    alone.update(0.01);
    EXPECT_TRUE(near(alone.x, 0.055, 1e-12));
    EXPECT_DOUBLE_EQ(alone.y, 0.0);
}

TEST(Particle, DrawScalesTurnsAndPlacesItsImageOnlyWhileAlive) {
    ViewManager view; // 1024 x 768 pixels showing 100 m from x 462 and y 421.5 down
    view.adjustFOV(2.0, 512.0, 384.0);
    Particle p;
    p.view = &view;
    p.image = kImage;
    p.scale = 0.25f;
    p.x = 512.0 + 5.0;
    p.y = 384.0 - 2.0;
    zeltest::RecordingGraphics g;
    p.draw(g);
    EXPECT_TRUE(g.calls.empty());

    p.alive = true;
    p.draw(g);
    ASSERT_EQ(g.calls.size(), 1u);
    const auto& image = g.calls[0];
    EXPECT_EQ(image.kind, Kind::Image);
    EXPECT_EQ(image.image, kImage);
    EXPECT_FLOAT_EQ(image.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(image.scaleY, 0.5f);
    EXPECT_FLOAT_EQ(image.angle, 0.0f);
    // 50 m across 1024 pixels: 5 m right of centre and 2 m below it.
    EXPECT_FLOAT_EQ(image.x, 512.0f + 5.0f * 1024.0f / 50.0f);
    EXPECT_FLOAT_EQ(image.y, 384.0f + 2.0f * 1024.0f / 50.0f);
    EXPECT_EQ(g.getTransformDepth(), 1);
}

// An explosion of 200 particles from (100, 50) with radii 0.45 and 14 over 0.9 s, no gravity.
class ExplosionTest : public testing::Test {
protected:
    void build(double centreVX = 0.0, double gravity = 0.0) {
        burst.init(200, kImage, &view, &random, 0.45, 14.0, 0.9, 0.1, 16.0, 100.0, 50.0, centreVX,
                   0.0, gravity);
    }

    ViewManager view;
    Random random;
    Explosion burst;
};

TEST_F(ExplosionTest, RefusesParametersOutOfRange) {
    struct Case {
        int count;
        double startRadius, endRadius, lifetime;
    };
    const Case cases[] = {{0, 0.45, 14.0, 0.9},  {10, 0.0, 14.0, 0.9},  {10, 0.45, 0.0, 0.9},
                          {10, 0.45, 14.0, 0.0}, {10, 14.0, 0.45, 0.9}, {10, 1.0, 1.0, 0.9}};
    for (const Case& c : cases) {
        zeltest::StdoutCapture capture;
        burst.init(c.count, kImage, &view, &random, c.startRadius, c.endRadius, c.lifetime, 0.1,
                   16.0, 0.0, 0.0, 0.0, 0.0, 0.0);
        EXPECT_EQ(capture.text(), "Explosion::init: parameter(s) out of range\n");
        EXPECT_EQ(burst.count, 0);
        EXPECT_TRUE(burst.spent);
    }
    zeltest::StdoutCapture capture;
    burst.init(10, kImage, &view, nullptr, 0.45, 14.0, 0.9, 0.1, 16.0, 0, 0, 0, 0, 0);
    EXPECT_EQ(capture.text(), "Explosion::init: parameter(s) out of range\n");
    burst.start(0.0);
    EXPECT_FALSE(burst.running);
}

TEST_F(ExplosionTest, ParticlesFillTheStartDiscAndReachTheSameFractionOfTheEndRadius) {
    build();
    ASSERT_EQ(burst.count, 200);
    ASSERT_FALSE(burst.spent);
    EXPECT_FALSE(burst.running);
    // The drawing scale: 0.2 m for 16 pixels.
    EXPECT_FLOAT_EQ(burst.particles[0].scale, view.getNomObjScale(0.2, 16.0));
    std::vector<double> fractions;
    double meanSquare = 0.0;
    for (const Particle& p : burst.particles) {
        const double f = std::hypot(p.x - 100.0, p.y - 50.0) / 0.45;
        EXPECT_LE(f, 1.0);
        EXPECT_FALSE(p.alive);
        fractions.push_back(f);
        meanSquare += f * f / 200.0;
    }
    // Uniform over the disc: f^2 is uniform on [0, 1].
    EXPECT_TRUE(near(meanSquare, 0.5, 0.06));

    burst.start(10.0);
    // All are still alive at 0.8 s (every lifetime is at least 0.81 s). Without gravity or
    // centre velocity each moves straight out and would be at f x 14 m at 0.9 s.
    for (int i = 1; i <= 80; ++i) {
        burst.update(10.0 + 0.01 * i);
    }
    const double k = (14.0 - 0.45) / 0.9;
    for (std::size_t i = 0; i < burst.particles.size(); ++i) {
        const Particle& p = burst.particles[i];
        ASSERT_TRUE(p.alive);
        const double r = std::hypot(p.x - 100.0, p.y - 50.0);
        EXPECT_TRUE(near(r, fractions[i] * (0.45 + k * 0.8), 1e-6));
        EXPECT_TRUE(near(r + fractions[i] * k * 0.1, fractions[i] * 14.0, 1e-6));
    }
}

TEST_F(ExplosionTest, EachParticleDiesInTheFirstUpdateAfterItsLifetimeAndTheBurstThenEnds) {
    build(3.0, -4.0);
    burst.start(5.0);
    for (const double life : burst.lifetimes) {
        EXPECT_GE(life, 0.9 * 0.9);
        EXPECT_LE(life, 0.9);
    }
    std::vector<double> deaths(burst.particles.size(), -1.0);
    const double dt = 0.005;
    double t = 5.0;
    double lastDeath = 0.0;
    while (burst.running) {
        t += dt;
        burst.update(t);
        for (std::size_t i = 0; i < deaths.size(); ++i) {
            if (deaths[i] < 0.0 && !burst.particles[i].alive) {
                deaths[i] = t - 5.0;
                lastDeath = t;
            }
        }
        ASSERT_LT(t, 7.0);
    }
    for (std::size_t i = 0; i < deaths.size(); ++i) {
        EXPECT_GT(deaths[i], burst.lifetimes[i]);
        EXPECT_LE(deaths[i], burst.lifetimes[i] + dt + 1e-9);
    }
    // The burst ends one update after its last particle died, and is spent.
    EXPECT_TRUE(near(t, lastDeath + dt, 1e-9));
    EXPECT_TRUE(burst.spent);
    burst.start(t);
    EXPECT_FALSE(burst.running) << "a spent explosion needs a new init";
    build();
    burst.start(t);
    EXPECT_TRUE(burst.running);
}

TEST_F(ExplosionTest, AnUpdateAtTheSameOrAnEarlierTimeChangesNothing) {
    build();
    burst.start(1.0);
    burst.update(1.1);
    const std::vector<Particle> before = burst.particles;
    burst.update(1.1);
    burst.update(1.05);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(burst.particles[i].x, before[i].x);
        EXPECT_EQ(burst.particles[i].y, before[i].y);
    }
    burst.update(1.2);
    EXPECT_NE(burst.particles[0].x, before[0].x);
}

TEST_F(ExplosionTest, DrawsItsLiveParticlesOnlyWhileRunning) {
    build();
    zeltest::RecordingGraphics g;
    burst.draw(g);
    EXPECT_TRUE(g.calls.empty());
    burst.start(0.0);
    burst.particles[3].alive = false;
    burst.draw(g);
    EXPECT_EQ(g.of(Kind::Image).size(), 199u);
    burst.clear();
    EXPECT_EQ(burst.count, 0);
    EXPECT_TRUE(burst.particles.empty());
}

// A sparkler at (20, 30): lifetime 0.6 s (one spark every 0.01 s), reach 2 m, sparks 0.08 m.
class SparklerTest : public testing::Test {
protected:
    SparklerTest() {
        sparkler.x = 20.0;
        sparkler.y = 30.0;
        sparkler.init(kImage, &view, &random, 0.6, 2.0, 0.08, 8.0, 0.0);
    }

    int alive() const {
        int n = 0;
        for (const Particle& p : sparkler.pool) {
            n += p.alive ? 1 : 0;
        }
        return n;
    }

    ViewManager view;
    Random random;
    Sparkler sparkler;
};

TEST_F(SparklerTest, RefusesInvalidParametersAndDoesNothingBeforeInit) {
    struct Case {
        double lifetime, reach, radius;
    };
    for (const Case& c : {Case{0.0, 2.0, 0.08}, Case{0.5, -1.0, 0.08}, Case{0.5, 2.0, 0.0}}) {
        Sparkler fresh;
        zeltest::StdoutCapture capture;
        fresh.init(kImage, &view, &random, c.lifetime, c.reach, c.radius, 8.0, -2.0);
        EXPECT_EQ(capture.text(), "Sparkler::init: invalid parameters.\n");
        EXPECT_EQ(fresh.poolSize, 0);
        fresh.start(0.0);
        fresh.update(1.0);
        EXPECT_TRUE(fresh.pool.empty());
    }
    EXPECT_EQ(sparkler.poolSize, 60);
    EXPECT_DOUBLE_EQ(sparkler.interval, 0.01);
    EXPECT_FLOAT_EQ(sparkler.speed, 2.0f / 0.6f);
    EXPECT_FLOAT_EQ(sparkler.ownScale, view.getNomObjScale(0.48, 8.0));
    EXPECT_FLOAT_EQ(sparkler.pool[0].scale, view.getNomObjScale(0.16, 8.0));
}

TEST_F(SparklerTest, EmitsOneSparkPerIntervalAndDropsTheRemainder) {
    sparkler.start(1.0);
    sparkler.update(1.025); // 2.5 intervals: two sparks, the half interval forgotten
    EXPECT_EQ(alive(), 2);
    EXPECT_EQ(sparkler.next, 2);
    sparkler.update(1.034); // 0.9 of an interval since the last emission
    EXPECT_EQ(alive(), 2);
    sparkler.update(1.0351);
    EXPECT_EQ(alive(), 3);

    sparkler.update(2.43515); // 140 intervals: the pool holds the last 60 emissions
    EXPECT_EQ(alive(), 60);
    EXPECT_EQ(sparkler.next, (3 + 140) % 60);
}

// A long frame emits every spark it is due, drawing their random values, so the shared
// generator ends where frames of one interval each would leave it, and so does the ring.
TEST_F(SparklerTest, ALongFrameDrawsTheRandomValuesOfEverySparkDue) {
    const int due = 3 * Sparkler::kPoolSize + 7; // intervals of 0.01 s; steps a hair longer
    auto run = [&](int steps) {
        random.reseed(-17);
        Sparkler s;
        s.init(kImage, &view, &random, 0.6, 2.0, 0.08, 8.0, 0.0);
        s.start(0.0);
        for (int i = 1; i <= steps; ++i) {
            s.update(due * 0.0100001 * i / steps);
        }
        return std::make_pair(s.next, random.uniform());
    };
    const auto longFrame = run(1);
    const auto shortFrames = run(due);
    EXPECT_EQ(longFrame.first, (due % Sparkler::kPoolSize));
    EXPECT_EQ(longFrame, shortFrames);
}

TEST_F(SparklerTest, SparksLeaveWithGaussianVelocitiesOfReachOverLifetime) {
    sparkler.start(0.0);
    std::vector<double> vx;
    std::vector<double> vy;
    double t = 0.0;
    for (int i = 0; i < 3000; ++i) {
        t += 0.01 + 1e-9;
        sparkler.update(t);
        const int newest = (sparkler.next + Sparkler::kPoolSize - 1) % Sparkler::kPoolSize;
        const Particle& p = sparkler.pool[static_cast<std::size_t>(newest)];
        vx.push_back(p.vx);
        vy.push_back(p.vy);
    }
    EXPECT_NEAR(spread(vx), 2.0 / 0.6, 0.15);
    EXPECT_NEAR(spread(vy), 2.0 / 0.6, 0.15);
}

TEST_F(SparklerTest, AStoppedSparklerStillMovesItsSparksButDrawsNothing) {
    sparkler.init(kImage, &view, &random, 0.6, 2.0, 0.08, 8.0, -2.0);
    sparkler.start(0.0);
    sparkler.update(0.1);
    zeltest::RecordingGraphics g;
    sparkler.draw(g);
    // Ten sparks and the sparkler's own image at three times their size.
    const auto images = g.of(Kind::Image);
    ASSERT_EQ(images.size(), 11u);
    EXPECT_FLOAT_EQ(images.back().scaleX, sparkler.ownScale);
    EXPECT_FLOAT_EQ(images.back().x, static_cast<float>(view.screenX(20.0)));
    EXPECT_FLOAT_EQ(images.back().y, static_cast<float>(view.screenY(30.0)));

    sparkler.stop();
    EXPECT_EQ(alive(), 0);
    sparkler.update(0.2); // emits and moves although stopped
    EXPECT_EQ(alive(), 10);
    const Particle& spark = sparkler.pool[10]; // the first of the second round
    ASSERT_TRUE(spark.alive);
    const double y = spark.y;
    const double vy = spark.vy;
    sparkler.update(0.3);
    EXPECT_TRUE(near(spark.y, y + vy * 0.1, 1e-9)); // ballistic, with the old velocity
    g.calls.clear();
    sparkler.draw(g);
    EXPECT_TRUE(g.calls.empty());
    sparkler.start(0.3);
    EXPECT_EQ(alive(), 0);
    EXPECT_EQ(sparkler.next, 0);
}

} // namespace
