// Zig's rules without the game object (the first side, the course with its dials, the flowers'
// fall speeds, the cut rules, the level), the texts of a won level, and the data the build ships
// for it (the room with its grip, the cart read from its model file, the images at their widths).
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "toolkit/Random.h"
#include "toolkit/Rotator.h"
#include "worlds/wZig.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zig::CourseEvent;

TEST(ZigRules, FirstSideLevelAndTimeText) {
    EXPECT_EQ(zig::firstSide(0.0), -1);
    EXPECT_EQ(zig::firstSide(0.49), -1);
    EXPECT_EQ(zig::firstSide(0.5), 1);
    EXPECT_EQ(zig::firstSide(0.999), 1);
    const int levels[][2] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {127, 2}};
    for (const auto& l : levels) {
        EXPECT_EQ(zig::levelFrom(l[0]), l[1]) << l[0];
    }
    EXPECT_EQ(zig::timeText(23.456), "23.46");
    EXPECT_EQ(zig::timeText(1e300).size(), 15u); // bounded, as the screen's line
}

// The two dials and the course, stepped as the world steps them: the dials advance by the play
// clock between the course's steps.
struct CourseRig {
    CourseRig(const CourseRig&) = delete;
    CourseRig& operator=(const CourseRig&) = delete;
    CourseRig() {
        zig::setUpDials(dials);
        course.side = 1;
        zig::startCourse(course, dials);
    }
    // Advances the dials and the time by dt, then steps the course at x.
    std::vector<CourseEvent> step(double x, double dt = 0.02) {
        left.update(dt);
        right.update(dt);
        t += dt;
        return zig::stepCourse(course, dials, x, t);
    }
    // Waits at x for the given time, gathering what happened.
    std::vector<CourseEvent> wait(double x, double seconds) {
        std::vector<CourseEvent> all;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02)); ++i) {
            for (CourseEvent e : step(x)) {
                all.push_back(e);
            }
        }
        return all;
    }
    // Reaches the side the course asks for in one step.
    std::vector<CourseEvent> cross() { return step(course.side * 13.0); }
    // Eight crossings in time: the stop phase.
    void toStopPhase() {
        for (int n = 0; n < zig::kCrossings; ++n) {
            wait(0.0, 0.5);
            cross();
        }
    }

    Rotator left;
    Rotator right;
    zig::Dials dials{left, right};
    zig::Course course;
    double t = 0.0;
};

TEST(ZigCourse, DialOfTheFirstSideRunsDownInFourSeconds) {
    CourseRig rig;
    EXPECT_EQ(rig.right.state, Rotator::kClosing);
    EXPECT_EQ(rig.left.state, Rotator::kOpen);
    rig.wait(0.0, 3.9);
    EXPECT_NEAR(rig.right.angle, zig::kDialOpen * 0.1 / 4.0, 1e-6);
    EXPECT_FALSE(rig.course.tooSlow);
    const std::vector<CourseEvent> late = rig.wait(0.0, 0.2);
    EXPECT_EQ(late, std::vector<CourseEvent>{CourseEvent::TooSlow});
    EXPECT_EQ(rig.right.state, Rotator::kClosed);
}

TEST(ZigCourse, CrossingsCountUntilTheStopPhaseAndALateSideStartsAgain) {
    CourseRig rig;
    for (int n = 1; n < zig::kCrossings; ++n) {
        rig.wait(0.0, 1.0);
        EXPECT_EQ(rig.cross(), std::vector<CourseEvent>{CourseEvent::Crossed}) << n;
        EXPECT_EQ(rig.course.crossings, n);
        // The dial behind opens again, the one ahead runs down.
        EXPECT_EQ(rig.dials.of(-rig.course.side).state, Rotator::kOpening);
        EXPECT_EQ(rig.dials.of(rig.course.side).state, Rotator::kClosing);
    }
    // Too slow for the next side: reaching it counts nothing and the course starts again.
    rig.wait(0.0, 4.5);
    EXPECT_TRUE(rig.course.tooSlow);
    EXPECT_EQ(rig.cross(), std::vector<CourseEvent>{CourseEvent::LateArrival});
    EXPECT_EQ(rig.course.crossings, 0);
    EXPECT_FALSE(rig.course.tooSlow);
    rig.toStopPhase();
    EXPECT_TRUE(rig.course.inStopPhase());
    // Both dials open at once and run down together in 3.7 s.
    EXPECT_EQ(rig.left.state, Rotator::kClosing);
    EXPECT_EQ(rig.right.state, Rotator::kClosing);
    EXPECT_NEAR(rig.left.closingRate, -zig::kDialOpen / 3.7, 1e-12);
    EXPECT_NEAR(rig.left.angle, zig::kDialOpen, 1e-12);
}

TEST(ZigCourse, OnTargetStopsTheDialsGoBackRunsThemOnAndTwoSecondsWin) {
    CourseRig rig;
    rig.toStopPhase();
    rig.wait(5.0, 1.0);
    const double angle = rig.left.angle;
    EXPECT_EQ(rig.step(0.5), std::vector<CourseEvent>{CourseEvent::OnTarget});
    rig.wait(0.5, 1.0);
    EXPECT_EQ(rig.left.state, Rotator::kStopped);
    EXPECT_NEAR(rig.left.angle, angle - zig::kDialOpen / 3.7 * 0.02, 1e-9);
    EXPECT_EQ(rig.step(-1.2), std::vector<CourseEvent>{CourseEvent::GoBack});
    rig.wait(-1.2, 0.5);
    EXPECT_LT(rig.left.angle, angle - zig::kDialOpen / 3.7 * 0.4); // ran on from where it stood
    EXPECT_EQ(rig.step(0.0), std::vector<CourseEvent>{CourseEvent::OnTarget});
    const std::vector<CourseEvent> held = rig.wait(0.9, 1.98);
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(rig.wait(0.9, 0.04), std::vector<CourseEvent>{CourseEvent::Won});
    EXPECT_TRUE(rig.course.stopped);
    EXPECT_TRUE(rig.wait(20.0, 5.0).empty()); // won: nothing more
}

TEST(ZigCourse, AFailedStopAsksForThreeCrossings) {
    CourseRig rig;
    rig.toStopPhase();
    const std::vector<CourseEvent> failed = rig.wait(5.0, 3.8);
    EXPECT_EQ(failed, std::vector<CourseEvent>{CourseEvent::StopFailed});
    EXPECT_EQ(rig.course.crossings, 0);
    EXPECT_EQ(rig.course.toMake, zig::kCrossingsAfterFailedStop);
    EXPECT_EQ(rig.dials.of(rig.course.side).state, Rotator::kClosing);
    EXPECT_EQ(rig.dials.of(-rig.course.side).state, Rotator::kOpen);
    EXPECT_NEAR(rig.left.closingRate, -zig::kDialOpen / 4.0, 1e-12);
    for (int n = 0; n < 3; ++n) {
        rig.wait(0.0, 0.5);
        rig.cross();
    }
    EXPECT_TRUE(rig.course.inStopPhase());
}

TEST(ZigRules, Level2FallSpeedByDistanceToThePreviousFlower) {
    const double cases[][2] = {{0.5, 18.0},
                               {1.0, 18.0},
                               {21.9, 18.0 - 20.9 / 3.0},
                               {22.0, 10.5},
                               {39.9, 5.0 + 0.1 * 5.5 / 18.0},
                               {40.0, 5.0},
                               {52.0, 5.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(carts::level2FallSpeed(c[0], zig::kFallSpeeds), c[1], 1e-9) << c[0];
    }
    EXPECT_NEAR(carts::level2FallSpeed(21.9, zig::kFallSpeeds), 11.033, 1e-3);
    EXPECT_NEAR(carts::level2FallSpeed(39.9, zig::kFallSpeeds), 5.031, 1e-3);
}

TEST(ZigRules, FlowersFallFromTheReleaseRangePulledInTowardThePrevious) {
    Random random;
    random.reseed(7);
    double previous = 0.0;
    for (int i = 0; i < 400; ++i) {
        const int level = 1 + i % 2;
        const carts::Flower f = carts::drawFlower(random, previous, level, zig::kField);
        EXPECT_GE(f.x, zig::kFlowerMinX - 1e-6);
        EXPECT_LE(f.x, zig::kFlowerMaxX + 1e-6);
        EXPECT_LE(std::fabs(f.x - previous), 40.0 + 1e-6);
        EXPECT_EQ(f.y, 38.0);
        EXPECT_EQ(f.fallSpeed,
                  level == 1 ? 7.0
                             : carts::level2FallSpeed(std::fabs(f.x - previous), zig::kFallSpeeds));
        EXPECT_GE(std::fabs(f.spin), 2.0);
        EXPECT_LE(std::fabs(f.spin), 6.0);
        EXPECT_GE(f.slot, 18);
        EXPECT_LE(f.slot, 23);
        previous = f.x;
    }
    EXPECT_DOUBLE_EQ(carts::pullIn(25.0, -20.0), -20.0 + 0.6 * 45.0);
}

TEST(ZigRules, EachMissCutsOneByteAndThrustIsCutOnlyWhenFast) {
    // The driver left of the flower: byte 1 (the right wheel) first, then byte 0, then none.
    EXPECT_EQ(zig::byteToCut(-5.0, 3.0, false, false), 1);
    EXPECT_EQ(zig::byteToCut(-5.0, 3.0, false, true), 0);
    EXPECT_EQ(zig::byteToCut(-5.0, 3.0, true, true), -1);
    // Right of it (or under it): byte 0 first, then byte 1.
    EXPECT_EQ(zig::byteToCut(5.0, 3.0, false, false), 0);
    EXPECT_EQ(zig::byteToCut(3.0, 3.0, true, false), 1);
    EXPECT_EQ(zig::byteToCut(5.0, 3.0, true, true), -1);

    const double fast = std::sqrt(500.0) + 0.01;
    const double slow = std::sqrt(500.0) - 0.01;
    EXPECT_FALSE(zig::thrustCut(false, false, fast, 0.0));
    EXPECT_TRUE(zig::thrustCut(true, false, fast, 0.0));
    EXPECT_TRUE(zig::thrustCut(false, true, 0.0, -fast));
    EXPECT_FALSE(zig::thrustCut(true, true, slow, 0.0));
    EXPECT_FALSE(zig::thrustCut(true, true, 15.0, 15.0)); // 450
    EXPECT_TRUE(zig::thrustCut(true, true, 16.0, 16.0));  // 512
}

std::string textsOf(const ZigMission& w) {
    std::string out;
    for (const zig::OverlayText& t : zig::completeTexts(w)) {
        out += t.text.text + "|" + t.text.font + "|" + std::to_string(t.align) + "\n";
    }
    return out;
}

TEST(ZigTexts, WonLevelsShowTheirResultTimeFilesAndPassCode) {
    ZigMission w;
    EXPECT_EQ(textsOf(w), ""); // nothing before the level is won
    w.course.stopped = true;
    w.finalText = "31.42";
    struct Case {
        int level;
        bool timer;
        bool dumps;
        std::string pass;
        std::string texts;
    };
    const Case cases[] = {
        {0, true, true, "",
         "Level 0 Complete.|WhiteOnBlack26|0\nYour Time:|WhiteOnBlack18|-1\n"
         "31.42|WhiteOnBlack18|1\n"
         "Data files have been written in zelNoDelete/data:|WhiteOnBlack18|0\n"
         "zigdat0a.txt, zigdat0b.txt|WhiteOnBlack18|0\n"},
        {0, true, false, "",
         "Level 0 Complete.|WhiteOnBlack26|0\nYour Time:|WhiteOnBlack18|-1\n"
         "31.42|WhiteOnBlack18|1\nData files could not be written.|WhiteOnBlack18|0\n"},
        {0, false, true, "", "Level 0 Complete.|WhiteOnBlack26|0\n"},
        {2, false, false, "Pass Code File: not written",
         "Mission Complete.|WhiteOnBlack26|0\nPass Code File: not written|WhiteOnBlack18|0\n"},
        {1, true, true, "", ""},
    };
    for (const Case& c : cases) {
        w.level = c.level;
        w.showTimer = c.timer;
        w.dumpsWritten = c.dumps;
        w.passLine = c.pass;
        EXPECT_EQ(textsOf(w), c.texts) << c.level << c.timer << c.dumps;
    }
}

std::string shipped(const std::string& path) {
    return std::string(ZEL_PROGRAM_DIR) + "/" + path;
}

TEST(ZigData, RoomHasOneChainAndOneGripAlongTheTrack) {
    BoundaryDef boundary;
    boundary.imageLookup = [](const std::string&) { return nullptr; };
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(boundary.init(shipped(zig::kBoundaryPath)));
    ASSERT_EQ(boundary.chains.size(), 1u);
    EXPECT_TRUE(boundary.patches.empty());
    ASSERT_EQ(boundary.grips.size(), 1u);
    BdyGrip& grip = boundary.grips[0];
    EXPECT_TRUE(grip.check(0, -26.0, 0.0));
    EXPECT_TRUE(grip.check(1, 26.0, 0.0));
    EXPECT_FALSE(grip.check(2, 0.0, 0.3));
    const auto touches = [&](double x, double y, double r) {
        int flags = 0;
        return !boundary.chains[0].checkCircle(x, y, r, flags);
    };
    // The walls at +-29 leave the wheels (3 m either side, 0.7 m round) room for the driver at
    // +-25.25, where the blade out reaches a flower at +-26 falling through its height.
    for (double side : {-1.0, 1.0}) {
        EXPECT_FALSE(touches(side * 28.25, 0.0, 0.7)) << side;
        EXPECT_TRUE(touches(side * 28.35, 0.0, 0.7)) << side;
    }
    EXPECT_LT(0.75, carts::popDistance(1.0));
    EXPECT_TRUE(touches(0.0, 59.5, 0.6));    // top at 60
    EXPECT_FALSE(touches(0.0, -290.0, 5.0)); // the floor far below
    EXPECT_TRUE(touches(0.0, -299.5, 0.6));
}

TEST(ZigData, CartReadsWithItsDriverAtTwoMetresAndFourMasses) {
    PilotItfBlock pilot{};
    unsigned char arrows = 0;
    unsigned char vectors = 0;
    pilot.thrustArrowsFlag = &arrows;
    pilot.vectorsFlag = &vectors;
    Random random;
    TinkerToy craft(nullptr, &pilot, nullptr, nullptr, &random);
    craft.imageLookup = [](const std::string&) { return nullptr; };
    craft.quitPrompt = false;
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(craft.readModelFile(shipped(zig::kCraftPath), 10.0, 10.0, 0.0))
        << craft.modelFailure;
    ASSERT_EQ(craft.nMasses, 4);
    const double expected[4][3] = {{0, 2, 1}, {-3, 0, 1.5}, {3, 0, 1.5}, {0, -1.5, 2}};
    for (int i = 0; i < 4; ++i) {
        const TTMass& m = craft.masses[static_cast<std::size_t>(i)];
        EXPECT_NEAR(m.x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(m.y, expected[i][1], 1e-9) << i;
        EXPECT_NEAR(m.mass, expected[i][2], 1e-9) << i;
    }
    EXPECT_NEAR(craft.bodyMassInitial[0], 6.0, 1e-9);
}

// The width in a PNG file's header, or -1.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return -1;
    }
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

TEST(ZigData, EveryImageIsThereAtItsWidth) {
    for (const carts::SceneImage& image : zig::sceneImages()) {
        std::string name = std::string(image.id).substr(6);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::string own = shipped("res/images/Zig/" + name + ".png");
        const std::string common = shipped("res/images/common/" + name + ".png");
        const int width = std::ifstream(own).good() ? pngWidth(own) : pngWidth(common);
        // The board's picture is wider than its row's 100 pixels, at the row's 20 pixels a
        // metre: the board inside it is 9.5 m wide, to hold the longest of its texts.
        const bool board = std::string(image.id) == "IMAGE_ZIGBILLBOARD";
        EXPECT_EQ(width, board ? 216 : static_cast<int>(image.pixels)) << image.id;
    }
}

} // namespace
