#include "toolkit/PowderPath.h"

#include "support/Approx.h"
#include "support/Capture.h"
#include "support/RecordingGraphics.h"
#include "support/TempDir.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::near;

Tarn::Image* const kImage = reinterpret_cast<Tarn::Image*>(0x1000);

// The parabola y = x^2 for x from 0 to 1 as a cubic (the quadratic with control points
// (0, 0), (0.5, 0), (1, 1), raised by one degree); its parameter is x itself.
const std::vector<std::string> kParabola = {"0,0", "0.333333333333333,0",
                                            "0.666666666666667,0.333333333333333", "1,1"};
// Its arc length: the integral of sqrt(1 + 4 x^2) from 0 to 1.
const double kParabolaLength = std::sqrt(5.0) / 2.0 + std::asinh(2.0) / 4.0;

std::string join(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// A path file: the segments (four point lines each) and then the given tail lines.
std::string pathFile(const std::vector<std::vector<std::string>>& segments,
                     const std::vector<std::string>& tail) {
    std::vector<std::string> lines = {std::to_string(segments.size())};
    for (std::size_t k = 0; k < segments.size(); ++k) {
        lines.push_back("segment " + std::to_string(k + 1));
        lines.insert(lines.end(), segments[k].begin(), segments[k].end());
    }
    lines.insert(lines.end(), tail.begin(), tail.end());
    return join(lines);
}

const std::vector<std::string> kNoBrackets = {"nBrackets", "0"};

class PowderPathTest : public testing::Test {
protected:
    // Reads the text as a path file; answers what was printed.
    std::string load(const std::string& text, int sets = 4, int perSet = 8) {
        const std::string file = folder.write("path.txt", text);
        path.initTools(&random, &view);
        zeltest::StdoutCapture capture;
        path.init(file, sets, perSet, 6.0, 6.0, 0.6, 0.025);
        return capture.text();
    }
    std::pair<double, double> at(double f) {
        std::pair<double, double> p{-999.0, -999.0};
        path.pathPoint(f, p.first, p.second);
        return p;
    }

    zeltest::TempDir folder;
    Random random;
    ViewManager view;
    PowderPath path;
};

TEST_F(PowderPathTest, ReadsSegmentsAndBracketsAndMeasuresArcLength) {
    // The parabola, then a straight segment from (1, 1) to (4, 5) with control points at
    // thirds; one bracket on x over the whole path.
    const std::string out =
        load(pathFile({kParabola, {"1,1", "2,2.3333333333333", "3,3.66666666666667", "4,5"}},
                      {"nBrackets", "1", "axis", "1", "bracket 1", "0,0", "1,4"}));
    EXPECT_EQ(out, "");
    ASSERT_TRUE(path.initialized);
    ASSERT_EQ(path.segments.size(), 2u);
    EXPECT_TRUE(near(path.segments[0].length, kParabolaLength, 1e-6));
    EXPECT_TRUE(near(path.segments[1].length, 5.0, 1e-9));
    EXPECT_DOUBLE_EQ(path.segments[1].start, path.segments[0].end);
    EXPECT_DOUBLE_EQ(path.totalLength, path.segments[1].end);
    EXPECT_EQ(path.axis, 1);
    ASSERT_EQ(path.brackets.size(), 1u);
    EXPECT_DOUBLE_EQ(path.brackets[0].c1, 4.0);

    // The ends, and the joint reached from either side.
    const double total = path.totalLength;
    const double joint = path.segments[0].length / total;
    for (const double f : {0.0, -1.0}) {
        EXPECT_EQ(at(f), std::make_pair(0.0, 0.0));
    }
    for (const double f : {1.0, 2.0}) {
        EXPECT_EQ(at(f), std::make_pair(4.0, 5.0));
    }
    const auto before = at(std::nextafter(joint, 0.0));
    const auto after = at(std::nextafter(joint, 1.0));
    EXPECT_TRUE(near(before.first, 1.0, 1e-9));
    EXPECT_TRUE(near(after.first, 1.0, 1e-9));
    EXPECT_TRUE(near(after.second, 1.0, 1e-9));
    // Along the straight segment the fraction of its length is its parameter.
    const auto mid = at(joint + 2.5 / total);
    EXPECT_TRUE(near(mid.first, 2.5, 1e-9));
    EXPECT_TRUE(near(mid.second, 3.0, 1e-9));
    // Back to the parabola after a lookup further on: the search walks back.
    const auto early = at(0.1 * joint);
    EXPECT_TRUE(near(early.second, early.first * early.first, 1e-12));

    // The fraction at which x is 2.5, by seven halvings of the bracket: within 1/256.
    double f = -1.0;
    path.pathPar(f, 2.5);
    EXPECT_TRUE(near(f, joint + 2.5 / total, 1.0 / 256.0));
}

TEST_F(PowderPathTest, ASegmentCountOutsideOneToAHundredLeavesThePathUnread) {
    for (const std::string first : {"0", "101", "-1", "many"}) {
        const std::string out = load(first + "\nsegment 1\n0,0\n1,0\n2,0\n3,0\n");
        EXPECT_EQ(out,
                  "PowderPath::init: nPathSegs out of range in " + folder.file("path.txt") + "\n");
        EXPECT_FALSE(path.initialized);
        EXPECT_TRUE(path.segments.empty());
        EXPECT_TRUE(path.sets.empty());
        zeltest::StdoutCapture capture;
        double x = 7.0;
        double y = 7.0;
        path.pathPoint(0.5, x, y);
        EXPECT_EQ(capture.text(), "PowderPath::pathPoint: Must be initialized first.\n");
        EXPECT_EQ(x, 7.0);
        EXPECT_FALSE(path.update(x, y, 0.1));
    }
    std::vector<std::vector<std::string>> hundred(100, {"0,0", "1,0", "2,0", "3,0"});
    EXPECT_EQ(load(pathFile(hundred, kNoBrackets)), "");
    EXPECT_TRUE(path.initialized);
    EXPECT_TRUE(near(path.totalLength, 300.0, 1e-9));
    EXPECT_EQ(load(pathFile({kParabola}, kNoBrackets)), "");
    EXPECT_TRUE(path.initialized);
}

TEST_F(PowderPathTest, AMissingFileIsReported) {
    path.initTools(&random, &view);
    zeltest::StdoutCapture capture;
    path.init(folder.file("absent.txt"), 2, 2, 6.0, 6.0, 0.6, 0.025);
    EXPECT_EQ(capture.text(), "PowderPath::init: Unable to open Bezier curve data file: " +
                                  folder.file("absent.txt") + "\n");
    EXPECT_FALSE(path.initialized);
}

TEST_F(PowderPathTest, LinesPastTheEndOrAfterAnOverlongLineReadAsEmpty) {
    // Two segments announced, one given: the second's points are (0, 0), each with a message,
    // and a missing bracket count means no brackets.
    const std::string parse = "PowderPath::parsePair: string not in proper format.\n";
    EXPECT_EQ(load("2\nsegment 1\n1,1\n2,1\n3,1\n4,1\n"), parse + parse + parse + parse);
    ASSERT_TRUE(path.initialized);
    EXPECT_EQ(path.segments[1].px, (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(path.brackets.empty());

    // A heading of 64 characters is cut at 63 and every later line reads as empty.
    const std::string longHeading(64, '-');
    EXPECT_EQ(load("1\n" + longHeading + "\n1,1\n2,1\n3,1\n4,1\nnBrackets\n0\n"),
              parse + parse + parse + parse);
    EXPECT_EQ(path.segments[0].px, (std::array<double, 4>{0, 0, 0, 0}));
    // A point line longer than 63 characters is read as its first 63: the point itself is
    // kept, the rest of the file is lost.
    const std::string longPoint = "1.5,2.5" + std::string(60, ' ');
    EXPECT_EQ(load("1\nsegment\n" + longPoint + "\n2,1\n3,1\n4,1\n"), parse + parse + parse);
    EXPECT_EQ(path.segments[0].px[0], 1.5);
    EXPECT_EQ(path.segments[0].py[0], 2.5);
    // Exactly 63 characters is fine; so are Windows line ends.
    const std::string heading63(63, '-');
    EXPECT_EQ(load(join({"1", heading63, "1,1", "2,1", "3,1", "4,1", "n", "0"}, "\r\n")), "");
    EXPECT_EQ(path.segments[0].px[3], 4.0);
    EXPECT_TRUE(near(path.totalLength, 3.0, 1e-9));
}

TEST_F(PowderPathTest, ADegenerateSegmentKeepsThePathOnItsStartPoint) {
    // A whole path of one point: length 0, every fraction gives that point.
    EXPECT_EQ(load(pathFile({{"5,6", "5,6", "5,6", "5,6"}}, kNoBrackets)), "");
    EXPECT_EQ(path.totalLength, 0.0);
    for (const double f : {0.25, 0.5, 0.999}) {
        EXPECT_EQ(at(f), std::make_pair(5.0, 6.0));
    }
    // A point between two straight segments: the path runs through it.
    EXPECT_EQ(load(pathFile({{"0,0", "1,0", "2,0", "3,0"},
                             {"3,0", "3,0", "3,0", "3,0"},
                             {"3,0", "3,1", "3,2", "3,3"}},
                            kNoBrackets)),
              "");
    for (int i = 1; i < 60; ++i) {
        const double f = i / 60.0;
        const auto [x, y] = at(f);
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << f;
        EXPECT_TRUE(near(x + y, 6.0 * f, 1e-9)) << f;
    }
    EXPECT_EQ(at(0.5), std::make_pair(3.0, 0.0));
    // A segment whose length doesn't settle counts with length 0.
    EXPECT_EQ(load(pathFile({{"-1e308,0", "1,0", "2,0", "3,0"}, {"3,0", "4,0", "5,0", "6,0"}},
                            kNoBrackets)),
              "PowderPath::qtrapLen: Too many steps; does not converge.\n");
    EXPECT_EQ(path.segments[0].length, 0.0);
    EXPECT_TRUE(near(path.totalLength, 3.0, 1e-9));
    EXPECT_TRUE(near(at(0.5).first, 4.5, 1e-9));
}

TEST_F(PowderPathTest, PointLinesSplitAtTheirFirstComma) {
    struct Case {
        const char* text;
        bool ok;
        double x, y;
        const char* refusal = "string not in proper format";
    };
    const Case cases[] = {{"3.5,-2", true, 3.5, -2.0},
                          {"1,2,3", true, 1.0, 2.0},
                          {" 7 , 8 m", true, 7.0, 8.0},
                          {"x,1e2", true, 0.0, 100.0},
                          {",5", false, 0.0, 0.0},
                          {"35", false, 0.0, 0.0},
                          {"", false, 0.0, 0.0},
                          {"1e999,0", false, 0.0, 0.0, "value out of range"},
                          {"1,-1e999", false, 0.0, 0.0, "value out of range"},
                          {"nan,1", false, 0.0, 0.0, "value out of range"},
                          {"1,inf", false, 0.0, 0.0, "value out of range"}};
    for (const Case& c : cases) {
        double x = -1.0;
        double y = -1.0;
        zeltest::StdoutCapture capture;
        EXPECT_EQ(PowderPath::parsePair(c.text, x, y), c.ok) << c.text;
        EXPECT_EQ(capture.text(),
                  c.ok ? "" : std::string("PowderPath::parsePair: ") + c.refusal + ".\n");
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
}

TEST_F(PowderPathTest, BracketsChooseTheAxisAndAValueOutsideThemFallsBackToTheNearerEnd) {
    // Straight down the y axis from 10 to 0, control points at thirds: y = 10 (1 - f).
    const std::vector<std::string> line = {"0,10", "0,6.666666666666667", "0,3.333333333333333",
                                           "0,0"};
    struct Case {
        const char* count;
        const char* axis;
        std::size_t brackets;
        int chosen;
    };
    for (const Case& c : {Case{"51", "1", 0, 2}, Case{"-1", "1", 0, 2}, Case{"1", "0", 1, 2},
                          Case{"1", "3", 1, 2}, Case{"1", "1", 1, 1}}) {
        load(pathFile({line}, {"n", c.count, "axis", c.axis, "b", "0,10", "1,0"}));
        EXPECT_EQ(path.brackets.size(), c.brackets) << c.count << " " << c.axis;
        EXPECT_EQ(path.axis, c.chosen) << c.count << " " << c.axis;
    }

    // Without brackets nothing can hold the value: the path is entered at its start.
    load(pathFile({line}, kNoBrackets));
    double f = -1.0;
    {
        zeltest::StdoutCapture capture;
        path.pathPar(f, 4.0);
        EXPECT_EQ(capture.text(), "PowderPath::pathPar: unable to bracket\n");
        EXPECT_EQ(f, 0.0);
    }

    // Two brackets on y, the second one (0.5 .. 0.8 for y 5 .. 2) tried after the first.
    load(pathFile({line}, {"n", "2", "axis", "2", "b", "0,10", "0.5,5", "b", "0.5,5", "0.8,2"}));
    path.pathPar(f, 3.0);
    EXPECT_TRUE(near(f, 0.7, 1.0 / 256.0));
    struct Outside {
        double value;
        double fraction;
    };
    for (const Outside& o : {Outside{1.0, 0.8}, Outside{12.0, 0.5}}) {
        zeltest::StdoutCapture capture;
        path.pathPar(f, o.value);
        EXPECT_EQ(capture.text(), "PowderPath::pathPar: unable to bracket\n") << o.value;
        EXPECT_EQ(f, o.fraction) << o.value;
    }
    // Equally near both ends of the last bracket: its second point.
    path.brackets.back() = {0.3, 4.0, 0.6, 4.0};
    path.pathPar(f, 1.0);
    EXPECT_EQ(f, 0.6);
    // Halving between huge fractions doesn't overflow.
    path.brackets = {{1e308, 10.0, 1.7e308, 0.0}};
    path.pathPar(f, 3.0);
    EXPECT_GE(f, 1e308);
    EXPECT_LE(f, 1.7e308);
}

TEST_F(PowderPathTest, ACoordinateMetExactlyIsTheAnswer) {
    // x = 60 f along a straight path: halving points 0.5, 0.25, ... meet 30 and 15 exactly,
    // and 0 is the bracket's own start. Halving on from there would walk to the far end.
    load(pathFile({{"0,0", "20,0", "40,0", "60,0"}}, {"n", "1", "axis", "1", "b", "0,0", "1,60"}));
    struct Case {
        double value;
        double fraction;
    };
    for (const Case& c : {Case{0.0, 0.0}, Case{15.0, 0.25}, Case{30.0, 0.5}, Case{45.0, 0.75},
                          Case{20.0, 1.0 / 3.0}, Case{60.0, 1.0}}) {
        double f = -1.0;
        path.pathPar(f, c.value);
        EXPECT_TRUE(near(f, c.fraction, 1.0 / 256.0)) << c.value;
        if (c.value != 20.0 && c.value != 60.0) {
            EXPECT_EQ(f, c.fraction) << c.value;
        }
    }
}

TEST_F(PowderPathTest, ASetSpreadsThenRidesThePathToItsEndAndGoesIdle) {
    // A straight path along x from (0, 0) to (60, 0), one bracket on x; T = 6 s.
    load(pathFile({{"0,0", "20,0", "40,0", "60,0"}}, {"n", "1", "axis", "1", "b", "0,0", "1,60"}),
         2, 16);
    {
        zeltest::StdoutCapture capture;
        path.start(0, 15.0, 8.0, 0.0, 0.0);
        EXPECT_EQ(capture.text(), "PowderPath::start: invalid type index.\n");
        EXPECT_EQ(path.sets[0].state, PowderPath::kIdle);
    }
    path.initType(3, kImage, 0.1, 16.0, 0.2);
    path.start(3, 15.0, 8.0, 0.0, -1.0);
    const PowderPath::Set& set = path.sets[0];
    EXPECT_EQ(set.state, PowderPath::kSpreading);
    EXPECT_DOUBLE_EQ(set.launch, 15.0);
    EXPECT_FLOAT_EQ(set.particles[0].scale, view.getNomObjScale(0.2, 16.0));
    // Spread speeds lie inside the spread distance over the spread time (10 m/s).
    for (std::size_t i = 0; i < set.particles.size(); ++i) {
        EXPECT_LE(std::hypot(set.particles[i].vx, set.particles[i].vy + 1.0), 10.0 + 1e-5);
        EXPECT_EQ(set.particles[i].type, Particle::kStraight);
    }

    double x = -1.0;
    double y = -1.0;
    EXPECT_FALSE(path.update(x, y, 0.25));
    EXPECT_FALSE(path.update(x, y, 0.25));
    EXPECT_EQ(x, -1.0);
    EXPECT_TRUE(path.update(x, y, 0.25)) << "enters the path in the third step, at 0.75 s";
    EXPECT_DOUBLE_EQ(x, 15.0); // met exactly by the halving
    EXPECT_EQ(set.state, PowderPath::kOnPath);
    EXPECT_EQ(set.particles[0].type, Particle::kHoming);
    const double entry = set.fraction;

    // It leaves the path in the first step in which its fraction passes 1: (1 - entry) T.
    const double dt = 0.01;
    double t = 0.0;
    while (set.state != PowderPath::kIdle) {
        EXPECT_FALSE(path.update(x, y, dt));
        t += dt;
        ASSERT_LT(t, 10.0);
    }
    EXPECT_NEAR(t, (1.0 - entry) * 6.0, dt + 1e-9);
    for (const Particle& p : set.particles) {
        EXPECT_FALSE(p.alive);
        EXPECT_EQ(p.type, Particle::kStraight);
    }
}

TEST_F(PowderPathTest, ParticlesTrailTheirMovingTargetsAlongThePath) {
    load(pathFile({{"0,0", "20,0", "40,0", "60,0"}}, {"n", "1", "axis", "1", "b", "0,0", "1,60"}),
         1, 32);
    path.initType(0, kImage, 0.1, 16.0, 0.2);
    path.start(0, 6.0, 0.0, 0.0, 0.0);
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < 300; ++i) {
        path.update(x, y, 0.01);
    }
    // The set's point moves at 10 m/s; a particle homing with gain 5.5 settles about
    // 10 / 5.5 m behind its target, which lies its path offset (x 60 m) ahead of the set.
    const PowderPath::Set& set = path.sets[0];
    double px = 0.0;
    double py = 0.0;
    path.pathPoint(set.fraction, px, py);
    for (std::size_t i = 0; i < set.particles.size(); ++i) {
        const double expected = px + 60.0 * set.pathOffset[i] - 10.0 / 5.5;
        EXPECT_NEAR(set.particles[i].x, expected, 0.05) << i;
        EXPECT_NEAR(set.particles[i].y, 0.0, 0.05) << i;
    }
    zeltest::RecordingGraphics g;
    path.draw(g);
    EXPECT_EQ(g.of(zeltest::RecordingGraphics::Kind::Image).size(), 32u);
}

TEST_F(PowderPathTest, LaunchingMoreSetsThanExistTakesOverTheOldest) {
    load(pathFile({{"0,0", "20,0", "40,0", "60,0"}}, {"n", "1", "axis", "1", "b", "0,0", "1,60"}),
         3, 4);
    path.initType(1, kImage, 0.1, 16.0, 0.2);
    double x = 0.0;
    double y = 0.0;
    for (int k = 0; k < 3; ++k) {
        path.start(1, 10.0 * k, 0.0, 0.0, 0.0);
        path.update(x, y, 0.5);
    }
    path.update(x, y, 0.5);
    EXPECT_EQ(path.sets[0].state, PowderPath::kOnPath);
    path.start(1, 50.0, 3.0, 0.0, 0.0); // the fourth launch takes set 0 back
    EXPECT_EQ(path.sets[0].state, PowderPath::kSpreading);
    EXPECT_DOUBLE_EQ(path.sets[0].launch, 50.0);
    EXPECT_EQ(path.sets[0].particles[0].type, Particle::kStraight);
    EXPECT_DOUBLE_EQ(path.sets[0].particles[0].y, 3.0);
    EXPECT_EQ(path.nextSet, 1);
}

TEST_F(PowderPathTest, SetUpIsCheckedAndClearForgetsTheTools) {
    const std::string file = folder.write("p.txt", pathFile({kParabola}, kNoBrackets));
    {
        zeltest::StdoutCapture capture;
        path.init(file, 2, 2, 6.0, 6.0, 0.6, 0.025);
        path.initType(0, kImage, 0.1, 16.0, 0.2);
        EXPECT_EQ(capture.text(), "PowderPath::init: tools need to be initialized first.\n"
                                  "PowderPath::initType: must be initialized first.\n");
    }
    path.initTools(&random, &view);
    for (const auto& [distance, time] : {std::pair{0.0, 0.6}, std::pair{6.0, -1.0}}) {
        zeltest::StdoutCapture capture;
        path.init(file, 2, 2, 6.0, distance, time, 0.025);
        EXPECT_EQ(capture.text(), "PowderPath::init: parameters must be positive.\n");
        EXPECT_FALSE(path.initialized);
    }
    path.init(file, 2, 2, 6.0, 6.0, 0.6, 0.025);
    ASSERT_TRUE(path.initialized);
    path.initType(0, kImage, 0.1, 16.0, 0.2);
    EXPECT_TRUE(path.types[0].defined);
    // A second init without giving the tools again: the first one's clear forgot them.
    zeltest::StdoutCapture capture;
    path.init(file, 2, 2, 6.0, 6.0, 0.6, 0.025);
    EXPECT_EQ(capture.text(), "PowderPath::init: tools need to be initialized first.\n");
    EXPECT_FALSE(path.initialized);
    EXPECT_FALSE(path.types[0].defined);
    // With the tools given again, an init over an initialised path starts it afresh.
    path.initTools(&random, &view);
    path.init(file, 2, 2, 6.0, 6.0, 0.6, 0.025);
    path.initType(0, kImage, 0.1, 16.0, 0.2);
    path.initTools(&random, &view);
    path.init(file, 3, 2, 6.0, 6.0, 0.6, 0.025);
    EXPECT_TRUE(path.initialized);
    EXPECT_EQ(path.sets.size(), 3u);
    EXPECT_FALSE(path.types[0].defined);
}

} // namespace

namespace {

TEST(PowderPathFiles, TheShippedPathsReadCleanlyJoinUpAndTheirBracketsMatchThePath) {
    Random random;
    ViewManager view;
    for (const char* name :
         {"res/freeFall/bezier1.txt", "res/freeFall/bezier2.txt", "res/freeFall/bezier3.txt",
          "res/brachiate/bezierSwing3.txt", "res/brachiate/bezierSwing4.txt"}) {
        PowderPath path;
        path.initTools(&random, &view);
        zeltest::StdoutCapture capture;
        path.init(std::string(ZEL_PROGRAM_DIR) + "/" + name, 2, 2, 6.0, 6.0, 0.6, 0.025);
        EXPECT_EQ(capture.text(), "") << name;
        ASSERT_TRUE(path.initialized) << name;
        ASSERT_FALSE(path.brackets.empty()) << name;
        for (std::size_t k = 1; k < path.segments.size(); ++k) {
            EXPECT_EQ(path.segments[k].px[0], path.segments[k - 1].px[3]) << name << " " << k;
            EXPECT_EQ(path.segments[k].py[0], path.segments[k - 1].py[3]) << name << " " << k;
        }
        // Every coordinate between a bracket's ends is found on the path within the
        // halving's resolution.
        const auto axis = [&](double f) {
            double x = 0.0;
            double y = 0.0;
            path.pathPoint(f, x, y);
            return path.axis == 1 ? x : y;
        };
        for (const PowderPath::Bracket& b : path.brackets) {
            EXPECT_NEAR(axis(b.f0), b.c0, 0.01) << name;
            EXPECT_NEAR(axis(b.f1), b.c1, 0.01) << name;
            for (int i = 1; i < 10; ++i) {
                const double value = b.c0 + (b.c1 - b.c0) * i / 10.0;
                double f = -1.0;
                path.pathPar(f, value);
                EXPECT_NEAR(axis(f), value, std::fabs(b.c1 - b.c0) / 128.0) << name << " " << value;
            }
        }
    }
}

} // namespace
