// Swingline's Stride and Glide course without the game object: powder gusts, the views, the
// stages with their log entries, the hanging target, the belt reversal, and the drops (spawning,
// motion, the shield and the hits), driven with scripted positions, times and draws.
#include "support/Approx.h"
#include "support/Capture.h"
#include "toolkit/PowderPath.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"
#include "worlds/wSwing2Stride.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace swing2;
using namespace swing2::stride;

// Draws answered from a script, in order; running out is a test fault.
struct Script final : DrawSource {
    std::deque<double> values;
    int taken = 0;
    double next() {
        EXPECT_FALSE(values.empty()) << "draw " << taken << " not scripted";
        if (values.empty()) {
            return 0.0;
        }
        const double v = values.front();
        values.pop_front();
        ++taken;
        return v;
    }
    float uniform() override { return static_cast<float>(next()); }
    int intRange(int, int) override { return static_cast<int>(next()); }
    float floatRange(float, float) override { return static_cast<float>(next()); }
};

std::array<Belt, 3> courseBelts() {
    std::array<Belt, 3> belts;
    belts[0] = {27.5, 140.0, 112.5, 3.0, 3.0, -2.0, 20};
    belts[1] = {154.48, 287.5, 133.02, 4.0, 4.0, -2.5, 25};
    belts[2] = {301.9, 415.4, 113.5, 2.0, 2.0, -5.2, 20};
    return belts;
}

TEST(SwinglineStride, GustVolumeFallsLinearlyToTwentyMetres) {
    struct Row {
        double eventX, mass0X;
        bool heard;
        double volume;
    } rows[] = {
        {100.0, 100.0, true, 0.4},  {110.0, 100.0, true, 0.2},  {85.0, 100.0, true, 0.1},
        {119.0, 100.0, true, 0.02}, {120.0, 100.0, false, 0.0}, {60.0, 100.0, false, 0.0},
    };
    for (const Row& row : rows) {
        const auto v = gustVolume(row.eventX, row.mass0X);
        ASSERT_EQ(v.has_value(), row.heard) << row.eventX;
        if (row.heard) {
            EXPECT_NEAR(*v, row.volume, 1e-12) << row.eventX;
        }
    }
}

TEST(SwinglineStride, HangingZoomIsContinuousAtTwentyMetres) {
    EXPECT_DOUBLE_EQ(hangZoom(5.0), 6.84);
    EXPECT_NEAR(hangZoom(20.0), 6.84, 1e-12);
    EXPECT_NEAR(hangZoom(130.0), 9.14, 1e-12);
    EXPECT_NEAR(hangZoom(75.0), 9.14 - 55.0 * 2.3 / 110.0, 1e-12);
}

TEST(SwinglineStride, ViewHoldsWhileGrabbingAndGlidesHalfASecondAfterARelease) {
    Follow f{100.0, 100.0, -1.0};
    followStep(f, false, false, 1.0, 120.0); // long after any release: on the centre of mass
    EXPECT_DOUBLE_EQ(f.x, 120.0);
    followStep(f, true, false, 1.1, 150.0); // held: stays
    EXPECT_DOUBLE_EQ(f.x, 120.0);
    followStep(f, false, true, 2.0, 160.0); // the frame after the release: stamped
    EXPECT_DOUBLE_EQ(f.x, 120.0);
    EXPECT_DOUBLE_EQ(f.releaseTime, 2.0);
    EXPECT_DOUBLE_EQ(f.fromX, 120.0);
    followStep(f, false, false, 2.25, 160.0); // s = 0.5: half way
    EXPECT_NEAR(f.x, 140.0, 1e-12);
    followStep(f, false, false, 2.6, 170.0); // s > 1: on the centre of mass
    EXPECT_DOUBLE_EQ(f.x, 170.0);
}

// One frame of the course from a stage, for a level, at a centre-of-mass x.
struct StageRow {
    int level, stage;
    double cgX;
    bool intact;
    int nextStage, event;
    bool goal, destroy;
};

TEST(SwinglineStride, CourseStagesAdvanceWithTheirLogEntries) {
    const StageRow rows[] = {
        {Stride, 3, 272.4, true, 3, 0, false, false},
        {Stride, 3, 272.6, true, 4, 1, false, false},
        {Stride, 3, 300.0, false, 3, 0, false, false}, // a mass lost: no further stage
        {Glide, 4, 400.3, true, 4, 0, false, false},
        {Stride, 4, 400.5, true, 5, 2, false, false},
        {Stride, 4, 410.0, false, 4, 0, false, false},
        {Stride, 5, 449.9, true, 5, 0, false, false},
        {Stride, 5, 450.1, true, 300, 0, true, false},
        {Stride, 5, 450.1, false, 5, 0, false, true}, // the end with a mass lost
        {Glide, 21, 317.0, true, 21, 0, false, false},
        {Glide, 21, 316.8, true, 22, 4, false, false},
        {Glide, 22, 169.4, true, 23, 5, false, false},
        {Glide, 23, 42.4, false, 24, 6, false, false}, // the way back needs no whole craft
        {Glide, 24, 32.6, true, 24, 0, false, false},
        {Glide, 25, -27.9, true, 25, 0, false, false},
        {Glide, 25, -28.1, true, 400, 0, true, false},
        {Glide, 25, -28.1, false, 25, 0, false, true},
    };
    for (const StageRow& row : rows) {
        Course c;
        c.stage = row.stage;
        c.belts = courseBelts();
        CourseFacts facts;
        facts.level = row.level;
        facts.cgX = row.cgX;
        facts.allIntact = row.intact;
        facts.mass2 = {0.0, 0.0};
        const CourseStep s = courseStep(c, facts);
        const std::string where = "level " + std::to_string(row.level) + " stage " +
                                  std::to_string(row.stage) + " x " + std::to_string(row.cgX);
        EXPECT_EQ(c.stage, row.nextStage) << where;
        EXPECT_EQ(s.event, row.event) << where;
        EXPECT_EQ(s.goal, row.goal) << where;
        EXPECT_EQ(s.destroy, row.destroy) << where;
        EXPECT_FALSE(s.recordSuccess) << where;
    }
}

TEST(SwinglineStride, KeepGoingAndTheSuccessRecordOfTheDoneStages) {
    Course c;
    c.stage = 24;
    CourseFacts facts;
    facts.level = Glide;
    facts.cgX = 32.4;
    CourseStep s = courseStep(c, facts);
    EXPECT_EQ(c.stage, 25);
    EXPECT_TRUE(s.keepGoing);
    EXPECT_EQ(s.event, 0);
    for (int done : {300, 400}) {
        c.stage = done;
        s = courseStep(c, facts);
        EXPECT_TRUE(s.recordSuccess) << done;
        EXPECT_EQ(c.stage, done);
    }
    EXPECT_EQ(goalBoard(Stride).billboard, 7);
    EXPECT_EQ(goalBoard(Glide).billboard, 8);
}

TEST(SwinglineStride, GlideEntersTheTargetStageArmedWithFiveTouches) {
    Course c;
    c.stage = 4;
    c.targetCount = 0;
    CourseFacts facts;
    facts.level = Glide;
    facts.cgX = 401.0;
    const CourseStep s = courseStep(c, facts);
    EXPECT_EQ(c.stage, 5);
    EXPECT_EQ(s.event, 2);
    EXPECT_TRUE(s.targetLines);
    EXPECT_EQ(c.targetCount, 5);
    EXPECT_TRUE(c.targetArmed);
}

TEST(SwinglineStride, TargetCountsOncePerApproachAndTheFifthTouchReversesWithoutABeep) {
    Course c;
    c.stage = 5;
    c.targetCount = 5;
    c.targetArmed = true;
    c.belts = courseBelts();
    c.belts[2].speed = 1.0; // matched by the pilot: the reversal starts from the base speed
    CourseFacts facts;
    facts.level = Glide;
    // Positions of mass 2 by their squared distance from the target.
    auto at = [](double d2) { return Point{kTarget.x + std::sqrt(d2), kTarget.y}; };
    struct Frame {
        double d2;
        int count;
        bool lines, beep;
    } frames[] = {
        {1.0, 4, true, true},                            // touch 1
        {0.5, 4, false, false},                          // resting on it counts once
        {3.0, 4, false, false},                          // not far enough to re-arm
        {1.2, 4, false, false},                          // back without re-arming: nothing
        {6.0, 4, false, false},                          // re-armed
        {1.3, 3, true, true},                            // touch 2
        {5.5, 3, false, false},  {0.1, 2, true, true},   // touch 3
        {9.0, 2, false, false},  {1.0, 1, true, true},   // touch 4
        {5.01, 1, false, false}, {1.39, 0, true, false}, // touch 5: no beep, the reversal
    };
    int frame = 0;
    for (const Frame& f : frames) {
        facts.runTime = 10.0 + frame;
        facts.mass2 = at(f.d2);
        const CourseStep s = courseStep(c, facts);
        EXPECT_EQ(c.targetCount, f.count) << "frame " << frame;
        EXPECT_EQ(s.targetLines, f.lines) << "frame " << frame;
        EXPECT_EQ(s.beep, f.beep) << "frame " << frame;
        EXPECT_EQ(s.reversing, f.count == 0) << "frame " << frame;
        ++frame;
    }
    EXPECT_EQ(c.stage, 20);
    EXPECT_DOUBLE_EQ(c.reversalStart, 10.0 + frame - 1);
    EXPECT_DOUBLE_EQ(c.belts[2].speed, c.belts[2].baseSpeed);
    // Later touches count no more: the stage has left the target.
    facts.mass2 = at(6.0);
    courseStep(c, facts);
    facts.mass2 = at(0.5);
    EXPECT_FALSE(courseStep(c, facts).targetLines);
    EXPECT_EQ(c.targetCount, 0);
}

TEST(SwinglineStride, TheReversalRampsBeltThreeOverFivePointTwoSecondsThenTurnsTheOthers) {
    Course c;
    c.stage = 20;
    c.reversalStart = 100.0;
    c.belts = courseBelts();
    CourseFacts facts;
    facts.level = Glide;
    facts.cgX = 410.0;
    const Belt b3 = c.belts[2];
    for (double t : {0.0, 1.3, 2.6, 5.19}) {
        facts.runTime = 100.0 + t;
        const CourseStep s = courseStep(c, facts);
        EXPECT_TRUE(s.belt3Ramp) << t;
        EXPECT_FALSE(s.reversed) << t;
        EXPECT_NEAR(c.belts[2].speed, b3.baseSpeed + (b3.reversedSpeed - b3.baseSpeed) * t / 5.2,
                    1e-12)
            << t;
        EXPECT_DOUBLE_EQ(c.belts[0].speed, 3.0);
        EXPECT_EQ(c.stage, 20);
    }
    const double last = c.belts[2].speed;
    // Half way through, belt 3's rotators run at the rates for its speed then.
    {
        Course half = c;
        half.belts[2].speed = (b3.baseSpeed + b3.reversedSpeed) / 2.0;
        const double v3 = half.belts[2].speed;
        const auto rates = beltRotators(half.belts, 2);
        ASSERT_EQ(rates.size(), 6u);
        const double expected[6] = {-0.25 * v3,      2.0 * M_PI * v3 / 113.5, -0.75 * 0.25 * v3,
                                    1.1 * 0.25 * v3, -3.0 * 0.25 * v3,        2.1 * 0.25 * v3};
        const int ids[6] = {4, 5, 13, 14, 15, 16};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(rates[k].rotator, ids[k]);
            EXPECT_NEAR(rates[k].rate, expected[k], 1e-6) << ids[k];
        }
    }
    facts.runTime = 105.2;
    const CourseStep s = courseStep(c, facts);
    EXPECT_TRUE(s.reversed);
    EXPECT_FALSE(s.belt3Ramp);
    EXPECT_EQ(c.stage, 21);
    EXPECT_DOUBLE_EQ(c.reversalStart, 105.2);
    EXPECT_DOUBLE_EQ(c.belts[0].speed, -2.0);
    EXPECT_DOUBLE_EQ(c.belts[1].speed, -2.5);
    EXPECT_DOUBLE_EQ(c.belts[2].speed, last); // keeps the last value of its ramp
    const auto belt1 = beltRotators(c.belts, 0);
    ASSERT_EQ(belt1.size(), 3u);
    EXPECT_NEAR(belt1[0].rate, 0.5, 1e-12);                      // rotator 0: -0.25 x -2
    EXPECT_NEAR(belt1[1].rate, 2.0 * M_PI * -2.0 / 112.5, 1e-6); // rotator 1
    EXPECT_NEAR(belt1[2].rate, 1.4 * 0.5, 1e-12);                // rotator 10
    EXPECT_EQ(beltRotators(c.belts, 1).size(), 4u);
    const auto texts = currentBeltTexts(c.belts);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, "Belt 1, Speed = -2.00");
    EXPECT_EQ(texts[3].text, "Belt 2, Speed = -2.50");
    char belt3[64];
    std::snprintf(belt3, sizeof belt3, "Belt 3, Speed = %.2f", last);
    EXPECT_EQ(texts[5].text, belt3);
    EXPECT_EQ(texts[5].billboard, 5);
}

// ---- Drops ----

TEST(SwinglineStride, DropsSpawnOnlyInTheStretchesAtTheirIntervals) {
    // The window is centred on x + 11/3 vx: 100 + 11/3 x 3 = 111, from 37.4 to 184.6.
    struct Row {
        double u; // the window draw
        int stage;
        double cancel; // the cancelling draw when taken, else 0
        bool made;
        double interval; // 0: the time is unchanged
    } rows[] = {
        {0.0, 3, 0, true, 0.06},     // 37.4, in the first stretch: twice as often
        {0.45, 3, 0, true, 0.06},    // 103.64
        {0.5, 3, 0, false, 0.0},     // 111: between stretches, nothing changes
        {0.99999, 3, 0, false, 0.0}, // 184.6
    };
    for (const Row& row : rows) {
        Drops drops{};
        DropSchedule schedule{0, 4.9};
        Script script;
        script.values = {row.u, 0.5, 33.0};
        const int made = spawnDrop(drops, schedule, {5.0, 100.0, 3.0, row.stage}, script);
        EXPECT_EQ(made >= 0, row.made) << row.u;
        EXPECT_NEAR(schedule.nextTime, row.interval > 0 ? 5.0 + row.interval : 4.9, 1e-12) << row.u;
        EXPECT_EQ(script.taken, row.made ? 3 : 1) << row.u;
        EXPECT_EQ(schedule.nextSlot, row.made ? 1 : 0);
    }
    // The middle stretch (cg at 230, still): a draw of 2 cancels during stages 3 and 4 only.
    struct Middle {
        int stage;
        double cancel;
        bool made;
        int taken;
    } middles[] = {{3, 2, false, 2}, {4, 2, false, 2}, {3, 1, true, 4},
                   {4, 3, true, 4},  {5, 2, true, 3},  {21, 2, true, 3}};
    for (const Middle& m : middles) {
        Drops drops{};
        DropSchedule schedule{7, 0.0};
        Script script;
        script.values = {0.5}; // x 230
        if (m.stage == 3 || m.stage == 4) {
            script.values.push_back(m.cancel);
        }
        script.values.insert(script.values.end(), {-3.0, 35.0});
        const int made = spawnDrop(drops, schedule, {1.0, 230.0, 0.0, m.stage}, script);
        EXPECT_EQ(made >= 0, m.made) << m.stage << " " << m.cancel;
        EXPECT_EQ(script.taken, m.taken) << m.stage << " " << m.cancel;
        EXPECT_NEAR(schedule.nextTime, 1.12, 1e-12); // cancelled or not, the next time moves
    }
    // Not before the next time.
    Drops drops{};
    DropSchedule schedule{0, 5.0};
    Script none;
    EXPECT_EQ(spawnDrop(drops, schedule, {5.0, 230.0, 0.0, 3}, none), -1);
    EXPECT_EQ(none.taken, 0);
}

TEST(SwinglineStride, ANewDropStartsAtFiftyFiveWithItsSpinSlotAndPowderKind) {
    struct Row {
        double spin;
        int slot;
        double rate;
        int kind;
    } rows[] = {
        {0.0, 31, 1.0, 2},   {0.4, 32, 1.4, 2}, {-0.6, 33, -1.6, 0}, {5.0, 34, 5.0, 3},
        {-9.5, 35, -9.5, 0}, {1.0, 36, 1.0, 3}, {-1.0, 33, -1.0, 0},
    };
    Drops drops{};
    DropSchedule schedule{98, -1.0};
    int expectedIndex = 98;
    for (const Row& row : rows) {
        Script script;
        script.values = {0.5, row.spin, static_cast<double>(row.slot)}; // x 330, last stretch
        const int index = spawnDrop(drops, schedule, {0.0, 330.0, 0.0, 5}, script);
        ASSERT_EQ(index, expectedIndex);
        const Drop& d = drops[static_cast<std::size_t>(index)];
        EXPECT_TRUE(d.active);
        EXPECT_NEAR(d.x, 330.0, 1e-4);
        EXPECT_DOUBLE_EQ(d.y, 55.0);
        EXPECT_DOUBLE_EQ(d.angle, 0.0);
        EXPECT_NEAR(d.rate, row.rate, 1e-6) << row.spin;
        EXPECT_EQ(d.slot, row.slot);
        EXPECT_EQ(d.kind, row.kind) << row.slot;
        expectedIndex = (expectedIndex + 1) % kDrops; // 98, 99, then 0
        schedule.nextTime = -1.0;
    }
    EXPECT_EQ(schedule.nextSlot, 5);
}

TEST(SwinglineStride, DropsFallAtFifteenMetresPerSecondAndGoBelowOneMetre) {
    Drops drops{};
    drops[3] = {100.0, 55.0, 0.0, -2.5, true, 31, 2};
    const double dt = 0.007;
    int frames = 0;
    while (drops[3].active && frames < 10000) {
        moveDrops(drops, dt);
        ++frames;
        if (frames == 200) { // 1.4 s: 21 m down, turned by the rate
            EXPECT_NEAR(drops[3].y, 34.0, 1e-9);
            EXPECT_NEAR(drops[3].angle, -3.5, 1e-9);
        }
    }
    // Gone at the first frame below y 1: 54 m at 0.105 m a frame is 514.3 frames.
    EXPECT_EQ(frames, 515);
    EXPECT_FALSE(drops[0].active);
}

TEST(SwinglineStride, TheShieldTurnsDropsInsideTheHaloToPowderAndLetsTheOthersFall) {
    Drops drops{};
    drops[0] = {200.0, 20.0, 0.0, 1.0, true, 31, 2};  // inside
    drops[1] = {203.9, 20.0, 0.0, 1.0, true, 32, 2};  // inside, near the rim
    drops[2] = {204.1, 20.0, 0.0, 1.0, true, 33, 0};  // outside
    drops[3] = {200.0, 20.0, 0.0, 1.0, false, 33, 0}; // inactive
    const auto powder = shieldDrops(drops, {200.0, 20.0, 4.0});
    ASSERT_EQ(powder.size(), 2u);
    EXPECT_DOUBLE_EQ(powder[1].x, 203.9);
    EXPECT_FALSE(drops[0].active);
    EXPECT_FALSE(drops[1].active);
    EXPECT_TRUE(drops[2].active);
    // A retracted halo (radius 0) turns nothing.
    EXPECT_TRUE(shieldDrops(drops, {204.1, 20.0, 0.0}).empty());
}

TEST(SwinglineStride, DropsHitMassesWithTheShieldDown) {
    const std::array<Point, 5> masses = {
        {{200.0, 18.0}, {200.0, 20.0}, {196.0, 16.0}, {201.0, 17.0}, {198.0, 14.0}}};
    struct Row {
        Point drop;
        std::vector<int> hits;
        std::array<bool, 5> after;
        bool dropLeft;
    } rows[] = {
        {{200.0, 18.5}, {0}, {false, false, false, false, false}, false}, // mass 0: the craft
        {{196.5, 16.5}, {2}, {true, true, false, true, true}, false},     // mass 2 pruned
        {{200.0, 20.9}, {1}, {true, false, true, true, true}, false},
        {{200.5, 17.5}, {0}, {false, false, false, false, false}, false}, // 0 first, then gone
        {{201.0, 16.0}, {3}, {true, true, true, false, true}, false},
        {{196.0, 11.9}, {}, {true, true, true, true, true}, true}, // below the band
        {{198.0, 14.0}, {4}, {true, true, true, true, false}, false},
        {{210.5, 17.0}, {}, {true, true, true, true, true}, true}, // beyond 10 m of the cg
        {{205.0, 17.0}, {}, {true, true, true, true, true}, true}, // near nothing
    };
    for (const Row& row : rows) {
        Drops drops{};
        drops[10] = {row.drop.x, row.drop.y, 0.0, 1.0, true, 33, 0};
        std::array<bool, 5> active{true, true, true, true, true};
        const auto hits = hitDrops(drops, 200.0, masses, active);
        EXPECT_EQ(hits, row.hits) << row.drop.x << "," << row.drop.y;
        EXPECT_EQ(active, row.after) << row.drop.x << "," << row.drop.y;
        EXPECT_EQ(drops[10].active, row.dropLeft) << row.drop.x << "," << row.drop.y;
    }
    // An inactive mass is not hit; the drop falls on.
    Drops drops{};
    drops[0] = {196.5, 16.5, 0.0, 1.0, true, 33, 0};
    std::array<bool, 5> active{true, true, false, true, true};
    EXPECT_TRUE(hitDrops(drops, 200.0, masses, active).empty());
    EXPECT_TRUE(drops[0].active);
}

// ---- The powder paths of the course ----

// A drop turned to powder over any stretch enters its level's path at the drop's x and streams to
// the path's end, in the mouth of the bent pipe at that end of the course.
TEST(SwinglineStride, PowderFromEveryStretchStreamsIntoThePipe) {
    struct Level {
        const char* file;
        double pipeX, pipeY;
        int direction; // +1: x grows along the bracket, -1: it falls
    } levels[] = {
        {"res/brachiate/bezierSwing3.txt", 435.82, 38.62, +1},
        {"res/brachiate/bezierSwing4.txt", -21.68, 36.77, -1},
    };
    const double kPipeHalf = 25.0; // the 50 m pipe turned upright
    const double xs[] = {35.91, 70.0, 105.99, 186.01, 230.0, 273.99, 310.01, 350.0, 392.99};
    for (const Level& level : levels) {
        Random random;
        ViewManager view;
        PowderPath path;
        path.initTools(&random, &view);
        zeltest::StdoutCapture capture;
        // As the level sets it up.
        path.init(std::string(ZEL_PROGRAM_DIR) + "/" + level.file, 64, 32, 16.0, 6.0, 0.6, 0.015);
        for (int t = 0; t < 6; ++t) {
            path.initType(t, nullptr, 0.1, 16.0, 0.2);
        }
        ASSERT_TRUE(path.initialized) << level.file;
        ASSERT_EQ(path.axis, 1) << level.file;
        ASSERT_EQ(path.brackets.size(), 1u) << level.file;
        EXPECT_LE(path.segments.size(), 100u);
        // x monotone over the bracket, which covers every stretch.
        const PowderPath::Bracket& b = path.brackets[0];
        double lastX = 0.0, y = 0.0;
        path.pathPoint(b.f0, lastX, y);
        for (int i = 1; i <= 400; ++i) {
            double x = 0.0;
            path.pathPoint(b.f0 + (b.f1 - b.f0) * i / 400.0, x, y);
            EXPECT_GT((x - lastX) * level.direction, 0.0) << level.file << " step " << i;
            lastX = x;
        }
        EXPECT_LT(std::min(b.c0, b.c1), 35.9) << level.file;
        EXPECT_GT(std::max(b.c0, b.c1), 393.0) << level.file;
        // The path ends in the pipe, near its upper mouth.
        double endX = 0.0, endY = 0.0;
        path.pathPoint(1.0, endX, endY);
        EXPECT_NEAR(endX, level.pipeX, 0.01) << level.file;
        EXPECT_GT(endY, level.pipeY) << level.file;
        EXPECT_LE(endY, level.pipeY + kPipeHalf) << level.file;
        EXPECT_NEAR(endY, level.pipeY + kPipeHalf, 5.0) << level.file;

        for (double x : xs) {
            path.start(3, x, 30.0, 0.0, -15.0);
            PowderPath::Set& set = path.sets[static_cast<std::size_t>((path.nextSet + 63) % 64)];
            const double dt = 0.005;
            double ex = 0.0, ey = 0.0, t = 0.0, enteredAt = -1.0;
            while (set.state != PowderPath::kIdle && t < 30.0) {
                if (path.update(ex, ey, dt)) {
                    enteredAt = t + dt;
                    // At the drop's x, within the bracket search's seven halvings.
                    EXPECT_NEAR(ex, x, std::fabs(b.c1 - b.c0) / 128.0) << level.file << " x " << x;
                    EXPECT_NEAR(ey, 13.0, 2.0) << level.file << " x " << x; // over the belts
                }
                t += dt;
            }
            ASSERT_GT(enteredAt, 0.6 - 1e-9) << level.file << " x " << x;
            // Along the rest of the path at a whole path per 16 s.
            double f = 0.0;
            path.pathPar(f, x);
            EXPECT_NEAR(t - enteredAt, 16.0 * (1.0 - f), 0.02) << level.file << " x " << x;
        }
        EXPECT_EQ(capture.text(), "") << level.file;
    }
}

} // namespace
