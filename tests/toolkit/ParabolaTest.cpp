#include "toolkit/Parabola.h"

#include "support/Capture.h"
#include "support/RecordingGraphics.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using Kind = zeltest::RecordingGraphics::Kind;

// A 1024 x 768 screen showing x 0 to 100 and y 0 to 75: 10.24 pixels a metre.
class ParabolaTest : public testing::Test {
protected:
    ParabolaTest() {
        view.setDomain(100.0, 75.0);
        parabola.initTools(&view);
    }

    // The world points of the last draw.
    std::vector<std::pair<double, double>> drawn(double x0, double direction) {
        g.calls.clear();
        parabola.draw(g, x0, direction);
        std::vector<std::pair<double, double>> points;
        for (const auto& call : g.of(Kind::LineList)) {
            for (const auto& v : call.vertices) {
                points.emplace_back(v.x / 10.24, 75.0 - v.y / 10.24);
            }
        }
        return points;
    }

    ViewManager view;
    Parabola parabola;
    zeltest::RecordingGraphics g;
};

TEST_F(ParabolaTest, AFlatLineRunsToTheFirstPointPastTheSideEdgeAhead) {
    parabola.setCoeffs(10, 0, 0);
    auto points = drawn(20, 1);
    ASSERT_EQ(points.size(), 162u);
    EXPECT_NEAR(points.front().first, 20.0, 1e-4);
    EXPECT_NEAR(points.back().first, 100.5, 1e-4);
    EXPECT_NEAR(points.back().second, 10.0, 1e-4);
    const auto call = g.of(Kind::LineList).at(0);
    EXPECT_EQ(call.count, 162); // 81 dashes
    EXPECT_EQ(call.vertices[0].colour, 0xFF00FF00u);
    EXPECT_EQ(call.vertices[0].z, 0.6f);

    points = drawn(20, -1);
    ASSERT_EQ(points.size(), 42u);
    EXPECT_NEAR(points.back().first, -0.5, 1e-4);
    // A direction that is not a number goes backwards, zero forwards.
    EXPECT_EQ(drawn(20, std::numeric_limits<double>::quiet_NaN()).size(), 42u);
    EXPECT_EQ(drawn(20, 0).size(), 162u);
}

TEST_F(ParabolaTest, CurvesEndJustPastWhereTheyLeaveTheViewWithPointsHalfAMetreApart) {
    struct Case {
        double a, b, c, x0, direction;
        double exitX; // where the curve leaves the view, from the closed form
    };
    const std::vector<Case> cases = {
        {10, 1, 0, 20, 1, 65.0},                        // a rising line through the top
        {40, -1, 0, 20, 1, 40.0},                       // a falling line through the bottom
        {0, 0, 0.01, 20, 1, std::sqrt(7500.0)},         // y = x²/100 rises through y = 75
        {50, 0, -0.01, 20, 1, 50.0 * std::sqrt(2.0)},   // falls through y = 0
        {50, 0, -0.01, 20, -1, -50.0 * std::sqrt(2.0)}, // the far root, cut at the left edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b << " x + " << c.c << " x²");
        parabola.setCoeffs(c.a, c.b, c.c);
        const auto points = drawn(c.x0, c.direction);
        ASSERT_GE(points.size(), 2u);
        const double end = std::clamp(c.exitX, 0.0, 100.0);
        const double s = c.direction > 0 ? 1 : -1;
        // The last point is past the end, the one before it is not.
        EXPECT_GT(s * points.back().first, s * end);
        EXPECT_LE(s * points[points.size() - 2].first, s * end);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double dx = points[i].first - points[i - 1].first;
            const double dy = points[i].second - points[i - 1].second;
            EXPECT_NEAR(std::hypot(dx, dy), 0.5, 2e-3) << i; // chords of 0.5 m arcs
            EXPECT_NEAR(points[i].second,
                        c.a + c.b * points[i].first + c.c * points[i].first * points[i].first,
                        1e-3);
        }
    }
}

TEST_F(ParabolaTest, CurvesWhollyOutsideTheViewAreNotDrawn) {
    struct Case {
        double a, b, c, x0;
    };
    const std::vector<Case> cases = {
        {100, 0, 0, 20},     // a line above the view
        {-5, 0.01, 0, 20},   // a line below it at both ends
        {-10, 0, -0.01, 20}, // opening downward, its top below the view
        {80, 0, 0.01, 20},   // opening upward, its bottom above the view
    };
    for (const Case& c : cases) {
        parabola.setCoeffs(c.a, c.b, c.c);
        EXPECT_TRUE(drawn(c.x0, 1).empty()) << c.a;
        EXPECT_FALSE(parabola.wasVisible());
        EXPECT_TRUE(g.calls.empty());
    }
    // A start already past the end: one point, which makes no dash.
    parabola.setCoeffs(10, 0, 0);
    EXPECT_EQ(drawn(120, 1).size(), 1u);
    EXPECT_EQ(parabola.pointCount(), 1);
}

TEST_F(ParabolaTest, UnusableCoefficientsHideTheCurveAndKeepTheLastGoodOnes) {
    bool ok = true;
    EXPECT_EQ(parabola.evaluate(3, ok), -100.0); // nothing set yet
    EXPECT_FALSE(ok);
    parabola.setCoeffs(1, 2, 3);
    EXPECT_EQ(parabola.evaluate(2, ok), 17.0);
    EXPECT_TRUE(ok);

    for (double bad : {6000.0, -5000.5, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        parabola.setCoeffs(1, bad, 3);
        EXPECT_TRUE(parabola.isHidden());
        EXPECT_EQ(parabola.evaluate(2, ok), -100.0);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(drawn(20, 1).empty());
        EXPECT_EQ(parabola.b(), 2.0);
    }
    parabola.setCoeffs(5000, -5000, 0);
    EXPECT_FALSE(parabola.isHidden());

    // A fresh parabola refuses coefficients until it has its view.
    Parabola fresh;
    zeltest::StdoutCapture out;
    fresh.setCoeffs(1, 2, 3);
    EXPECT_EQ(out.text(), "Parabola::setCoeffs: must run initTools first\n");
    EXPECT_FALSE(fresh.isSet());
    EXPECT_TRUE(fresh.isHidden());
}

} // namespace
