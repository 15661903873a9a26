/*
 * Checks a wave drawn as a triangle strip along a string and a tracer that marks the latest points
 * of a path. The wave tests go through initTools, setDomain, setFourierMode and update in that
 * order, then turn the strip's vertices back into world metres and compare them with closed forms.
 * The tracer test adds points and reads the image calls that a recording graphics object has
 * collected. Both objects are given a pointer to a ViewManager, which supplies the scale and the
 * mapping to pixels.
 */
#include "framework/windows/WinTriStrip.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "support/RecordingGraphics.h"
#include "toolkit/Tracer.h"
#include "toolkit/ViewManager.h"
#include "toolkit/Wave.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = zeltest::RecordingGraphics::Kind;
using zeltest::near;

constexpr double kPi = 3.14159265358979;

// This address holds no image. It serves only for comparing identity, so nothing called with it
// here may dereference it.
Tarn::Image* const kImage = reinterpret_cast<Tarn::Image*>(0x1000);

// A view of 100 m across 1000 x 750 pixels, from x 0 and y 75 down.
class WaveTest : public testing::Test {
protected:
    WaveTest() {
        // The resolution comes first because it takes effect only with the next view. Together the
        // calls give 10 pixels per metre on both axes, the factor that world() undoes.
        view.setScreenResolution(1000, 750);
        view.setDomain(100.0, 75.0);
    }

    const Tarn::WinTriStrip& strip() const {
        // The cast is unchecked: wave.strip must already exist and really be a WinTriStrip.
        return static_cast<const Tarn::WinTriStrip&>(*wave.strip);
    }
    // Vertex i back in world metres.
    std::pair<double, double> world(int i) const {
        const platform::Vertex& v = strip().getVertex(i);
        // Undoes the fixture's mapping: pixel (100, 350) is world (10, 40). It has to change along
        // with the view set in the constructor.
        return {v.x / 10.0, 75.0 - v.y / 10.0};
    }
    // The middle of the band at node j, in world metres.
    std::pair<double, double> centre(int j) const {
        // Each node owns two neighbouring vertices, 2j and 2j + 1, one on each edge of the band.
        const auto [ax, ay] = world(2 * j);
        const auto [bx, by] = world(2 * j + 1);
        return {(ax + bx) / 2.0, (ay + by) / 2.0};
    }

    // The wave is handed a pointer to the view. Declared first, the view is destroyed last and so
    // outlives it.
    ViewManager view;
    Wave wave;
};

TEST_F(WaveTest, SetDomainNeedsToolsAndTwoDistinctPoints) {
    {
        zeltest::StdoutCapture capture;
        wave.setDomain(10, 10, 20, 10, 1.0);
        EXPECT_EQ(capture.text(),
                  "Entering Wave::setDomain\nWave::setDomain: need initTools first.\n");
    }
    wave.initTools(&view);
    {
        zeltest::StdoutCapture capture;
        wave.setDomain(10, 10, 10, 10, 1.0);
        EXPECT_EQ(capture.text(),
                  "Entering Wave::setDomain\nWave::setDomain: domain cannot have zero length\n");
    }
    EXPECT_FALSE(wave.initialized);
    zeltest::RecordingGraphics g;
    // After both refusals the wave is still uninitialized, so update must not advance the time and
    // draw must record nothing.
    wave.update(1.0);
    wave.draw(g);
    EXPECT_TRUE(g.calls.empty());
    EXPECT_DOUBLE_EQ(wave.time, 0.0);

    zeltest::StdoutCapture capture;
    wave.setDomain(10, 40, 10, 12, -0.5);
    EXPECT_EQ(capture.text(), "Entering Wave::setDomain\nLeaving Wave::setDomain\n");
    EXPECT_TRUE(wave.initialized);
    EXPECT_TRUE(wave.shown);
    // The sign of the width is dropped: |-0.5| / 2 = 0.25.
    EXPECT_DOUBLE_EQ(wave.halfWidth, 0.25);
    // s is the distance along the string: 14 steps of 2 m from y 40 down to y 12.
    EXPECT_DOUBLE_EQ(wave.s[14], 28.0);
    EXPECT_TRUE(near(wave.envelope[0], std::exp(-3.0), 1e-15));
    EXPECT_DOUBLE_EQ(wave.envelope[14], 1.0);
    // At rest the band is a straight bar 0.5 m wide from (10, 40) down to (10, 12).
    for (int j = 0; j < Wave::kNodes; ++j) {
        const auto [x, y] = centre(j);
        EXPECT_NEAR(x, 10.0, 1e-4);
        EXPECT_NEAR(y, 40.0 - 2.0 * j, 1e-4);
        EXPECT_TRUE(near(world(2 * j + 1).first - world(2 * j).first, 0.5, 1e-4));
        EXPECT_FLOAT_EQ(strip().getVertex(2 * j).z, 0.45f);
    }
    wave.draw(g);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].kind, Kind::TriStrip);
    EXPECT_EQ(g.calls[0].strip, wave.strip.get());
    EXPECT_DOUBLE_EQ(g.calls[0].fraction, 1.0);
    EXPECT_EQ(strip().getVertex(0).colour, 0xFFFFFFFFu);
}

TEST_F(WaveTest, FourierModesAreCheckedInOrder) {
    struct Case {
        int n;
        double omega;
        const char* message;
    };
    // Both calls meet an uninitialized wave. Wave number 4 is reported first, so the number is
    // tested before the initialization.
    const Case cases[] = {{4, 1.0, "Wave::setFourierMode: invalid wave number\n"},
                          {1, 1.0, "Wave::setFourierMode: not initialized.\n"}};
    for (const Case& c : cases) {
        zeltest::StdoutCapture capture;
        wave.setFourierMode(c.n, c.omega, 1.0, 1.0);
        EXPECT_EQ(capture.text(), c.message);
    }
    wave.initTools(&view);
    wave.setDomain(0, 50, 30, 50, 0.1);
    {
        zeltest::StdoutCapture capture;
        wave.setFourierMode(2, 0.005, 1.0, 1.0);
        EXPECT_EQ(capture.text(), "Wave::setFourierMode: frequency too small.\n");
    }
    // The limit applies to the size of the frequency, since -0.5 passes where 0.005 fails.
    wave.setFourierMode(2, -0.5, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(wave.modes[1].omega, -0.5);
    EXPECT_DOUBLE_EQ(wave.modes[1].displacement, 1.0);
    // The velocity is stored divided by omega, 2.0 / -0.5 = -4, so it serves directly as the
    // amplitude of the sine term.
    EXPECT_DOUBLE_EQ(wave.modes[1].velocity, -4.0);
}

TEST_F(WaveTest, AModeStartsAtItsDisplacementWithItsVelocityInSineShape) {
    // A horizontal string 28 m long at y 50: the displacement is vertical.
    wave.initTools(&view);
    wave.setDomain(20, 50, 48, 50, 0.1);
    const double w = 3.0;
    wave.setFourierMode(2, w, 0.0, 1.5); // u = (1.5 / w) sin(w t) sin(2 pi s / L)
    // A step of zero recomputes the shape without advancing the time. With no displacement in the
    // mode, the string is still straight.
    wave.update(0.0);
    for (int j = 0; j < Wave::kNodes; ++j) {
        EXPECT_NEAR(centre(j).second, 50.0, 1e-4);
    }
    const double dt = 1e-4;
    wave.update(dt); // rising at the rate 1.5 x shape
    const double shape4 = std::sin(2.0 * kPi * 4.0 / 14.0);
    // For so small a step sin(w t) is nearly w t, so w cancels and only the velocity 1.5 times the
    // shape remains.
    EXPECT_TRUE(near(wave.u[4], 1.5 * shape4 * dt, 1e-9));
    // The steps add up to t = 0.5, the time used in the closed form below.
    wave.update(0.5 - dt);
    for (int j = 0; j < Wave::kNodes; ++j) {
        const double expected = 1.5 / w * std::sin(w * 0.5) * std::sin(2.0 * kPi * j / 14.0);
        EXPECT_TRUE(near(wave.u[static_cast<std::size_t>(j)], expected, 1e-12));
        EXPECT_NEAR(centre(j).second, 50.0 + expected, 1e-4);
    }
    // With sine shapes both ends stay on the line between the end points.
    EXPECT_NEAR(centre(0).second, 50.0, 1e-4);
    EXPECT_NEAR(centre(14).second, 50.0, 1e-4);
    EXPECT_NEAR(centre(14).first, 48.0, 1e-4);

    // Cosine shapes move the ends: cos(pi s / L) is 1 at the near end and -1 at the far end.
    wave.modeType = 1;
    // The shapes are rebuilt after modeType changes, before the next update uses them.
    wave.initModeShapes();
    wave.setFourierMode(1, 2.0, 0.8, 0.0);
    // Clears the velocity that mode 2 still has from above, so that mode 1 acts alone.
    wave.setFourierMode(2, 2.0, 0.0, 0.0);
    // Back at t = 0 the cosine term is at its full 0.8, giving 50.8 and 49.2 at the ends.
    wave.time = 0.0;
    wave.update(0.0);
    EXPECT_NEAR(centre(0).second, 50.8, 1e-4);
    EXPECT_NEAR(centre(14).second, 49.2, 1e-4);

    // The envelope weights the far end (-1) or the near end (1) most.
    wave.envelopeMode = -1;
    wave.update(0.0);
    // The near end keeps exp(-3), about 0.05, of its 0.8, or roughly 0.04 m.
    EXPECT_TRUE(near(wave.u[0], 0.8 * std::exp(-3.0), 1e-12));
    EXPECT_TRUE(near(wave.u[14], -0.8, 1e-12));
    wave.envelopeMode = 1;
    wave.update(0.0);
    EXPECT_TRUE(near(wave.u[0], 0.8, 1e-12));
    EXPECT_TRUE(near(wave.u[14], -0.8 * std::exp(-3.0), 1e-12));
}

TEST_F(WaveTest, TheBandIsWidthWideAcrossTheDisplacedString) {
    wave.initTools(&view);
    wave.setDomain(10, 30, 40, 30, 0.6);
    wave.setFourierMode(1, 1.0, 2.0, 0.0);
    wave.update(0.0);
    // The band is 0.6 m wide along each node's normal: perpendicular to the segment that
    // ends at the node (the first segment's for node 0).
    for (int i = 1; i < Wave::kNodes; ++i) {
        const auto [ax, ay] = world(2 * i);
        const auto [bx, by] = world(2 * i + 1);
        const auto [px, py] = centre(i - 1);
        const auto [qx, qy] = centre(i);
        EXPECT_TRUE(near(std::hypot(bx - ax, by - ay), 0.6, 1e-3));
        // The dot product of the line across the band and the segment ending at node i is zero
        // when they are perpendicular.
        EXPECT_TRUE(near((bx - ax) * (qx - px) + (by - ay) * (qy - py), 0.0, 1e-3)) << i;
    }
    wave.shown = false;
    wave.update(1.0);
    EXPECT_DOUBLE_EQ(wave.time, 0.0) << "a hidden wave does not advance";
}

TEST(Tracer, TheRingShowsEveryPointUntilItWrapsThenTheNewestOnes) {
    ViewManager view;
    Tracer tracer;
    {
        zeltest::StdoutCapture capture;
        tracer.init(&view, kImage, 0.4f, 0.5, 16.0, -1);
        EXPECT_EQ(capture.text(), "Tracer::init: Number of markers cannot be negative.\n");
        EXPECT_FALSE(tracer.initialized);
    }
    // The refused call leaves the tracer usable, so the same object can be set up again.
    tracer.init(&view, kImage, 0.4f, 0.5, 16.0, 30);
    EXPECT_FLOAT_EQ(tracer.scale, view.getNomObjScale(0.5, 16.0));
    zeltest::RecordingGraphics g;
    for (int i = 0; i < 45; ++i) {
        tracer.addPoint(500.0 + i, 380.0);
        // Keeps only the latest draw, so the count is of one frame, and after the loop g.calls
        // holds the 45th.
        g.calls.clear();
        tracer.draw(g);
        // The count grows by one per point up to 30, then stays there as new points replace the
        // oldest.
        EXPECT_EQ(g.of(Kind::Image).size(), static_cast<std::size_t>(std::min(i + 1, 30)));
    }
    // Markers at the 30 newest points: x 515 to 544.
    std::vector<float> xs;
    for (const auto& call : g.calls) {
        xs.push_back(call.x);
        EXPECT_FLOAT_EQ(call.y, static_cast<float>(view.screenY(380.0)));
        EXPECT_FLOAT_EQ(call.scaleX, tracer.scale);
        EXPECT_FLOAT_EQ(call.angle, 0.0f);
        EXPECT_EQ(call.image, kImage);
    }
    // Sorted because the ring's drawing order need not follow x. Of 45 points the first 15 are
    // overwritten, leaving 515 as the smallest.
    std::sort(xs.begin(), xs.end());
    EXPECT_FLOAT_EQ(xs.front(), static_cast<float>(view.screenX(515.0)));
    EXPECT_FLOAT_EQ(xs.back(), static_cast<float>(view.screenX(544.0)));
    // After 45 draws the depth is still 1, so draw must undo each transform it pushes.
    EXPECT_EQ(g.getTransformDepth(), 1);

    tracer.shown = false;
    g.calls.clear();
    tracer.draw(g);
    EXPECT_TRUE(g.calls.empty());

    Tracer none;
    // Zero markers are allowed, unlike -1. Adding a point must then cope with a ring that has no
    // slot.
    none.init(&view, kImage, 0.4f, 0.5, 16.0, 0);
    none.addPoint(1.0, 2.0);
    none.draw(g);
    EXPECT_TRUE(g.calls.empty());
}

} // namespace
