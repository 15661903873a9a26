/*
 * Checks the numbers that a bar gauge, a dial and an encoder work out before anything is drawn: no
 * graphics context or image slot is involved, and the bar gauges get a null slot table. A test
 * puts an object in a state through its setters and public fields, runs the update, then reads
 * back the fields or the vertices of the strips it built. Most expectations sit in tables, so a
 * new case is usually a new row. Refused settings are checked through captured standard output,
 * compared as exact text.
 */
#include "framework/windows/WinTriStrip.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "toolkit/BarGraph.h"
#include "toolkit/ClockFace.h"
#include "toolkit/Encoder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::near;

// Fewer digits than a double holds, but the error is around 1e-15, well inside the 1e-12
// tolerances the angles are compared with.
constexpr double kPi = 3.14159265358979;

// The downcast is unchecked, so the strip has to be a WinTriStrip and not null; a dial's marker
// strip, for one, is null until setMarker accepts its radii. The result is a reference, so read it
// while the strip is alive.
const platform::Vertex& vertex(Tarn::TriStrip* strip, int i) {
    return static_cast<Tarn::WinTriStrip*>(strip)->getVertex(i);
}

// A gauge on a 1000 x 750 screen from x 0.1 to 0.3 and y 0.1 to 0.5.
void place(BarGraph& gauge, bool vertical, double lower, double upper) {
    // The screen size goes first because setLocFrac prints a message when it has none yet, and the
    // outlines need it to turn fractions into pixels.
    gauge.screenDim(1000, 750, nullptr);
    // Set ahead of the location and limits; a gauge turned afterwards needs its ticks worked out
    // again, as the tick test does by hand.
    gauge.vertical = vertical;
    gauge.setLocFrac(0.1, 0.3, 0.1, 0.5);
    gauge.setLims(lower, upper);
}

// Each row is a gauge at one value. In range the position is linear: with limits -10 to 10 on a
// vertical bar from 0.1 to 0.5, zero lies at 0.1 + 0.4 x 10 / 20 = 0.3 and 5 at 0.1 + 0.4 x 15 /
// 20 = 0.4, so the bar runs from 0.3 to 0.4.
TEST(BarGraph, TheBarRunsFromItsBaseToTheValue) {
    struct Case {
        bool vertical;
        double lower, upper, value;
        double from, to; // the bar along the gauge's axis
        bool over, under;
        double clamped;
    };
    // Out of range values are pulled to the limit plus or minus 0.0001 of the span. For 12 in -10
    // to 10 that is 10 + 20 x 0.0001 = 10.002, which lands at 0.1 + 0.4 x 20.002 / 20 = 0.50004.
    // On the side where the bar has its base, the value is still clamped the same way, but the bar
    // collapses to zero length at the base instead of poking out behind it.
    const std::vector<Case> cases = {
        // Limits across zero: the bar grows from zero either way, a little beyond the frame
        // when out of range.
        {true, -10, 10, -5, 0.2, 0.3, false, false, -5},
        {true, -10, 10, 5, 0.3, 0.4, false, false, 5},
        {true, -10, 10, 12, 0.3, 0.50004, true, false, 10.002},
        {true, -10, 10, -12, 0.09996, 0.3, false, true, -10.002},
        {false, -10, 10, -5, 0.15, 0.2, false, false, -5},
        // Limits of 0 or more: based at the bottom (left); under range is an empty bar.
        {true, 0, 10, 5, 0.1, 0.3, false, false, 5},
        {true, 0, 10, 12, 0.1, 0.50004, true, false, 10.001},
        {true, 0, 10, -3, 0.1, 0.1, false, true, -0.001},
        {true, 20, 100, 60, 0.1, 0.3, false, false, 60},
        {true, 20, 100, 10, 0.1, 0.1, false, true, 19.992},
        {false, 0, 10, -3, 0.1, 0.1, false, true, -0.001},
        // Limits of 0 or less: hanging from the top (right); over range is an empty bar.
        {true, -100, -10, -55, 0.3, 0.5, false, false, -55},
        {true, -100, -10, 0, 0.5, 0.5, true, false, -9.991},
        {true, -100, -10, -120, 0.09996, 0.5, false, true, -100.009},
        {true, -10, 0, 0, 0.5, 0.5, false, false, 0},
        {true, -10, 0, -10, 0.1, 0.5, false, false, -10},
        {false, -20, -10, -15, 0.2, 0.3, false, false, -15},
        {false, -20, -10, -25, 0.09998, 0.3, false, true, -20.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.lower
                                        << ".." << c.upper << " at " << c.value);
        // A new gauge per row, so the flags and the clamped value of one row can't leak into the
        // next.
        BarGraph gauge;
        place(gauge, c.vertical, c.lower, c.upper);
        // The value has to follow the placing, since update leaves a gauge without a location and
        // limits alone.
        gauge.value = c.value;
        gauge.update();
        EXPECT_EQ(gauge.over, c.over);
        EXPECT_EQ(gauge.under, c.under);
        // The update writes the clamped value back into the same field, so the original reading is
        // gone afterwards; 12 has become 10.002 here.
        EXPECT_TRUE(near(gauge.value, c.clamped, 1e-12));
        // From is the low end and to the high end on the screen, whichever of them is the base. A
        // bar hanging from the top therefore has its base in the to column.
        const double from = c.vertical ? gauge.barBottom : gauge.barLeft;
        const double to = c.vertical ? gauge.barTop : gauge.barRight;
        EXPECT_NEAR(from, c.from, 1e-6);
        EXPECT_NEAR(to, c.to, 1e-6);
        // Across the axis the bar fills the gauge.
        EXPECT_NEAR(c.vertical ? gauge.barLeft : gauge.barBottom, 0.1, 1e-6);
        EXPECT_NEAR(c.vertical ? gauge.barRight : gauge.barTop, c.vertical ? 0.3 : 0.5, 1e-6);
        // The cast makes the subtraction run in double, as a float result could carry a rounding
        // error larger than the tolerance.
        EXPECT_NEAR(gauge.barWidth, static_cast<double>(gauge.barRight) - gauge.barLeft, 1e-12);
        EXPECT_NEAR(gauge.barCenterY, (gauge.barBottom + gauge.barTop) / 2.0, 1e-7);
    }
}

// Pixel rows count down from the top while fractions count up from the bottom, so fraction 0.1 of
// 750 is row 750 - 75 = 675 and 0.5 is row 375.
TEST(BarGraph, TheFrameAndTicksAreOutlinedInPixels) {
    BarGraph gauge;
    place(gauge, true, 0, 10);
    // Lower left, lower right, upper right, upper left, then the first corner again, which closes
    // the outline.
    const std::vector<std::pair<float, float>> frame = {
        {100, 675}, {300, 675}, {300, 375}, {100, 375}, {100, 675}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(vertex(gauge.frameStrip(), i).x, frame[static_cast<std::size_t>(i)].first);
        EXPECT_FLOAT_EQ(vertex(gauge.frameStrip(), i).y, frame[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(vertex(gauge.frameStrip(), i).z, 0.75f);
        EXPECT_EQ(vertex(gauge.frameStrip(), i).colour, 0xFFFFFFFFu);
    }

    // Halfway between limits 0 and 10 the tick is at fraction 0.1 + 0.4 x 0.5 = 0.3, row 750 - 225
    // = 525, and spans the gauge from x 100 to 300.
    gauge.setTickVal(2, 5);
    EXPECT_TRUE(gauge.tickShown[2]);
    EXPECT_FLOAT_EQ(vertex(gauge.tickStrip(2), 0).x, 100);
    EXPECT_FLOAT_EQ(vertex(gauge.tickStrip(2), 0).y, 525);
    EXPECT_FLOAT_EQ(vertex(gauge.tickStrip(2), 1).x, 300);
    EXPECT_FLOAT_EQ(vertex(gauge.tickStrip(2), 1).y, 525);
    // Turned on its side, the tick stands across the bar halfway along.
    gauge.vertical = false;
    // Writing the field moves nothing by itself; this call rebuilds the ticks from the stored
    // values. The tick now stands at x 0.1 + 0.2 x 0.5 = 0.2, pixel 200.
    gauge.updateTicks();
    EXPECT_FLOAT_EQ(vertex(gauge.tickStrip(2), 0).x, 200);
    EXPECT_FLOAT_EQ(vertex(gauge.tickStrip(2), 0).y, 675);
    EXPECT_FLOAT_EQ(vertex(gauge.tickStrip(2), 1).y, 375);

    // Values beyond the limits are ignored silently; an index beyond 7 says so.
    zeltest::StdoutCapture out;
    // Both values fall outside 0 to 10, one on each side, and tick 3 has never been set, so it
    // must stay hidden.
    gauge.setTickVal(3, 11);
    gauge.setTickVal(3, -0.5);
    EXPECT_FALSE(gauge.tickShown[3]);
    gauge.setTickVal(8, 5);
    gauge.setTickVal(-1, 5);
    EXPECT_EQ(out.text(), "BarGraph::setTickVal: index out of range.\n"
                          "BarGraph::setTickVal: index out of range.\n");
}

// The steps run on one gauge and build on each other, so their order matters. A refused location
// or pair of limits takes the gauge out of its initialised state until a good one arrives, while
// the other half is remembered: after the bad limits 5 and 5, good limits alone bring it back.
TEST(BarGraph, ItCanBeDrawnOnceItHasALocationAndLimitsInEitherOrder) {
    struct Step {
        std::function<void(BarGraph&)> call;
        bool initialised;
        std::string message;
    };
    // A location given without a screen size prints its message yet still counts, and a size of 0
    // x 0 is accepted silently where -1 is not.
    const std::vector<Step> steps = {
        {[](BarGraph& g) { g.screenDim(-1, 750, nullptr); }, false,
         "BarGraph::screenDim: dimensions must be positive.\n"},
        {[](BarGraph& g) { g.setLims(0, 10); }, false, ""},
        {[](BarGraph& g) { g.setLocFrac(0.1, 0.3, 0.1, 0.5); }, true,
         "BarGraph::setLocFrac: screen dimensions must be set first\n"},
        {[](BarGraph& g) { g.screenDim(0, 0, nullptr); }, true, ""},
        {[](BarGraph& g) { g.setLocFrac(0.3, 0.3, 0.1, 0.5); }, false,
         "BarGraph::setLocFrac: Invalid location limits.\n"},
        {[](BarGraph& g) { g.setLocFrac(0.1, 0.3, 0.1, 1.5); }, false,
         "BarGraph::setLocFrac: Invalid location limits.\n"},
        {[](BarGraph& g) { g.setLocFrac(0.1, 0.3, 0.1, 0.5); }, true, ""},
        {[](BarGraph& g) { g.setLims(5, 5); }, false, "BarGraph::setLims: invalid limits\n"},
        {[](BarGraph& g) { g.setLims(-1, 1); }, true, ""},
    };
    BarGraph gauge;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Created inside the loop, so the text belongs to this step alone.
        zeltest::StdoutCapture out;
        steps[i].call(gauge);
        EXPECT_EQ(out.text(), steps[i].message) << "step " << i;
        EXPECT_EQ(gauge.isInitialised(), steps[i].initialised) << "step " << i;
    }
    EXPECT_EQ(gauge.lower, -1.0);
    EXPECT_EQ(gauge.upper, 1.0);
    EXPECT_TRUE(gauge.straddlesZero);

    // Location first, then limits; nothing is worked out before both.
    BarGraph other;
    other.screenDim(800, 600, nullptr);
    other.setLocFrac(0, 1, 0, 1);
    other.value = 50;
    // With a location but no limits the update must not touch the value or the flags; 50 would
    // otherwise be clamped or marked as over.
    other.update();
    EXPECT_EQ(other.value, 50.0);
    EXPECT_FALSE(other.over);
    other.setLims(0, 10);
    EXPECT_TRUE(other.isInitialised());
    // A location given before the screen size is outlined once the size arrives.
    BarGraph early;
    {
        // Swallows the message about the screen size, which the step table already checks.
        zeltest::StdoutCapture out;
        early.setLocFrac(0.5, 1, 0.5, 1);
    }
    early.screenDim(800, 600, nullptr);
    // Fraction 0.5 of 800 x 600 is x 400 and row 600 - 300 = 300.
    EXPECT_FLOAT_EQ(vertex(early.frameStrip(), 0).x, 400);
    EXPECT_FLOAT_EQ(vertex(early.frameStrip(), 0).y, 300);
}

TEST(ClockFace, TheMarkerAngleTurnsOnceOverTheDuration) {
    ClockFace clock;
    clock.startTime = 0;
    clock.endTime = 10;
    clock.setDuration(10);
    // The angle is 2 pi times the elapsed share of the duration, held between 0 and a full turn:
    // 2.5 of 10 gives pi / 2, 11 gives 2 pi and -1 gives 0. The times jump back and forth because
    // the angle depends on the given time and not on the one before.
    const std::vector<std::pair<double, double>> times = {{5, kPi}, {11, 2 * kPi}, {-1, 0},
                                                          {0, 0},   {10, 2 * kPi}, {2.5, kPi / 2}};
    for (auto [t, angle] : times) {
        clock.setTime(t);
        EXPECT_TRUE(near(clock.markerAngle, angle, 1e-12)) << t;
    }
    // A zero duration stays at 0 until the end has passed.
    clock.setDuration(0);
    // The end time is still 10, so 5 lies before it and 10.5 after it. The angle goes straight
    // from 0 to a full turn, with no division by the zero duration showing through.
    clock.setTime(5);
    EXPECT_EQ(clock.markerAngle, 0.0);
    clock.setTime(10.5);
    EXPECT_TRUE(near(clock.markerAngle, 2 * kPi, 1e-12));
}

TEST(ClockFace, RefusedSettingsSayWhyAndChangeNothing) {
    ClockFace clock;
    zeltest::StdoutCapture out;
    // First an inner radius larger than the outer one, then a negative one; neither may create the
    // strip.
    clock.setMarker(0.04, 0.02, 0.65);
    clock.setMarker(-0.01, 0.02, 0.65);
    EXPECT_FALSE(clock.isMarkerOn());
    EXPECT_EQ(clock.markerStrip(), nullptr);
    clock.setCenterF(1.2, 0.5);
    clock.setCenterF(0.5, -0.1);
    EXPECT_EQ(clock.centerX(), 0.5);
    clock.setDuration(-1);
    // The duration a new dial starts with, which the refused -1 leaves in place.
    EXPECT_EQ(clock.duration(), 10.0);
    EXPECT_EQ(out.text(), "ClockFace::setMarker: problem with marker radii.\n"
                          "ClockFace::setMarker: problem with marker radii.\n"
                          "ClockFace::setCenterF: fractions out of range.\n"
                          "ClockFace::setCenterF: fractions out of range.\n"
                          "ClockFace::setDuration: duration must be positive.\n");

    // An inner radius of 0 is allowed, and the depth of 1.5 is cut to 1.
    clock.setMarker(0, 0.04, 1.5);
    EXPECT_TRUE(clock.isMarkerOn());
    EXPECT_EQ(clock.markerDepth(), 1.0f);
    // An outer and an inner vertex at each of 17 angles, so the arc has 16 segments.
    EXPECT_EQ(static_cast<Tarn::WinTriStrip*>(clock.markerStrip())->getVertexCount(), 34);
    EXPECT_EQ(vertex(clock.markerStrip(), 33).colour, 0xFFD2233Bu);
    // Both ends of the range 0 to 1 are valid centres.
    clock.setCenterF(1, 0);
    EXPECT_EQ(clock.centerX(), 1.0);
    EXPECT_EQ(clock.centerY(), 0.0);
}

TEST(Encoder, DistanceAngleAndRatesMatchTheMotionAboutTheReference) {
    struct Case {
        const char* what;
        double x, y, vx, vy, ax, ay;
        double distance, radialRate, radialAcceleration, angle, angularRate, angularAcceleration;
    };
    // The circling case: angular speed and acceleration, radius and the angle reached, with the
    // sine and cosine that turn them into x and y components.
    const double w = 0.7, alpha = 0.3, r = 2.0, theta = 1.1;
    const double c = std::cos(theta), s = std::sin(theta);
    // In the first row the speed of 1 splits into 4/5 outwards and 3/5 across. The radial
    // acceleration is 0.6² / 5 = 9/125, and the angle grows by 0.6 / 5 = 0.12 rad/s
    // counter-clockwise, which reads as -0.12. The angular acceleration is 2 x 0.8 x 0.12 / 5 =
    // 0.0384 with the sign turned likewise.
    const std::vector<Case> cases = {
        {"3 right and 4 up, moving up", 3, 4, 0, 1, 0, 0, 5, 0.8, 9.0 / 125, std::atan2(4, 3),
         -0.12, 0.0384},
        // Round a circle at w rad/s, speeding up at alpha: the rates count clockwise.
        {"circling", r * c, r * s, -r * w * s, r * w * c, -r * alpha * s - r * w * w * c,
         r * alpha * c - r * w * w * s, r, 0, 0, theta, -w, -alpha},
        // Along the line y = 1 at unit speed, 2 m past the closest point: theta = atan2(1, t)
        // with t = 2, so r' = t / r, r'' = 1 / r³, theta' = -1 / (1 + t²), theta'' = 2t /
        // (1 + t²)².
        {"passing", 2, 1, 1, 0, 0, 0, std::sqrt(5.0), 2 / std::sqrt(5.0), 1 / std::pow(5.0, 1.5),
         std::atan2(1, 2), 0.2, -0.16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Encoder encoder;
        // The reference moves; only the relative motion counts.
        encoder.setReference(10, -3, 0.5, -0.25, 0.125, 1);
        // Adds the reference's own motion back on, so that subtracting it leaves the row's
        // numbers.
        encoder.update(10 + k.x, -3 + k.y, 0.5 + k.vx, -0.25 + k.vy, 0.125 + k.ax, 1 + k.ay);
        EXPECT_TRUE(near(encoder.distance, k.distance, 1e-12));
        EXPECT_TRUE(near(encoder.radialRate, k.radialRate, 1e-12));
        EXPECT_TRUE(near(encoder.radialAcceleration, k.radialAcceleration, 1e-12));
        EXPECT_TRUE(near(encoder.angle, k.angle, 1e-12));
        EXPECT_TRUE(near(encoder.angularRate, k.angularRate, 1e-12));
        EXPECT_TRUE(near(encoder.angularAcceleration, k.angularAcceleration, 1e-12));
    }

    // On the reference point there is no direction: the rates read 0.
    Encoder still;
    // No reference has been set, and the zero distance shows that it starts at the origin.
    // Dividing by that distance would give NaN or infinity instead of the zeros expected.
    still.update(0, 0, 1, 1, 1, 1);
    EXPECT_EQ(still.distance, 0.0);
    EXPECT_EQ(still.radialRate, 0.0);
    EXPECT_EQ(still.angularAcceleration, 0.0);

    // The frequency and the offset are kept as magnitudes, so both minus signs disappear.
    still.setArm(-12, -0.963, 1);
    EXPECT_TRUE(still.isIndicatorOn());
    EXPECT_EQ(still.indicatorFrequency(), 12.0);
    EXPECT_EQ(still.indicatorOffset(), 0.963);
}

} // namespace
