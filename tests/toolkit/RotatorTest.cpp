/*
 * Checks how a Rotator moves by choosing its type and rates, calling update with time steps and
 * comparing its public angle, state and type afterwards. A new rotator is continuous and inactive,
 * and a setType call that rejects its angles leaves it so. Open/close rotators move through open,
 * close and update, manual ones through setAngle but not update, and continuous ones by their rate
 * once setAngle has made them active.
 */
#include "toolkit/Rotator.h"

#include "support/Capture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

TEST(Rotator, OpenCloseRefusesAnglesOutsideZeroToOnePeriodOrInTheWrongOrder) {
    // The pairs break one rule each: closed above opened, opened beyond one period (7.0 against
    // about 6.283), and closed below zero.
    for (const auto& [closed, opened] :
         {std::pair{2.0, 1.0}, std::pair{0.0, 7.0}, std::pair{-0.1, 1.0}}) {
        Rotator r;
        zeltest::StdoutCapture capture;
        r.setTypeOpenClose(1, closed, opened, 1.0, 1.0);
        EXPECT_EQ(capture.text(), "Rotator::setTypeOpenClose: angle range error\n");
        EXPECT_EQ(r.type, Rotator::kContinuous);
        EXPECT_FALSE(r.active);
    }
    Rotator r;
    // The first argument picks the starting end, 0 for closed. The signs of the rates passed in do
    // not matter: 2.0 is stored as -2.0 for closing and -3.0 as 3.0 for opening.
    r.setTypeOpenClose(0, 0.5, 1.5, 2.0, -3.0);
    EXPECT_EQ(r.type, Rotator::kOpenClose);
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.state, Rotator::kClosed);
    EXPECT_DOUBLE_EQ(r.angle, 0.5);
    EXPECT_DOUBLE_EQ(r.closingRate, -2.0);
    EXPECT_DOUBLE_EQ(r.openingRate, 3.0);
    r.setTypeOpenClose(1, 0.5, 1.5, 2.0, 3.0);
    EXPECT_EQ(r.state, Rotator::kOpen);
    EXPECT_DOUBLE_EQ(r.angle, 1.5);
}

TEST(Rotator, OpensAndClosesAtItsRatesAndStopsExactlyAtTheEnds) {
    Rotator r;
    r.setTypeOpenClose(0, 0.0, 1.5, 2.0, 1.0);
    r.open();
    EXPECT_EQ(r.state, Rotator::kOpening);
    // At opening rate 1.0, three steps of 0.4 give 1.2, still short of the end at 1.5.
    r.update(0.4);
    r.update(0.4);
    r.update(0.4);
    EXPECT_NEAR(r.angle, 1.2, 1e-12);
    EXPECT_EQ(r.state, Rotator::kOpening);
    r.update(0.4); // carries it to 1.6: open, at exactly 1.5
    EXPECT_EQ(r.state, Rotator::kOpen);
    EXPECT_DOUBLE_EQ(r.angle, 1.5);
    r.update(1.0);
    EXPECT_DOUBLE_EQ(r.angle, 1.5);

    r.stop(); // does nothing on an open rotator
    EXPECT_EQ(r.state, Rotator::kOpen);
    r.close();
    // Closing runs at rate 2.0, so a quarter of a time unit takes 0.5 off 1.5.
    r.update(0.25);
    EXPECT_DOUBLE_EQ(r.angle, 1.0);
    r.stop();
    EXPECT_EQ(r.state, Rotator::kStopped);
    r.update(1.0);
    EXPECT_DOUBLE_EQ(r.angle, 1.0);
    r.open(); // resumes opening
    r.update(0.25);
    EXPECT_DOUBLE_EQ(r.angle, 1.25);
    r.close();
    // A full step would reach 1.25 - 2.0 = -0.75; the angle stops at the closed end instead.
    r.update(1.0);
    EXPECT_EQ(r.state, Rotator::kClosed);
    EXPECT_DOUBLE_EQ(r.angle, 0.0);
    r.close();
    EXPECT_EQ(r.state, Rotator::kClosed);

    r.setOpen();
    EXPECT_EQ(r.state, Rotator::kOpen);
    EXPECT_DOUBLE_EQ(r.angle, 1.5);
    r.setAngle(0.3); // ignored by an open/close rotator
    EXPECT_DOUBLE_EQ(r.angle, 1.5);

    r.active = false;
    r.close();
    r.update(1.0);
    EXPECT_DOUBLE_EQ(r.angle, 1.5) << "an inactive rotator does not move";
}

TEST(Rotator, OpenCloseOperationsAreIgnoredByOtherTypesAndSetOpenSaysSo) {
    Rotator r;
    r.open();
    r.close();
    r.stop();
    EXPECT_EQ(r.state, 0);
    zeltest::StdoutCapture capture;
    r.setOpen();
    EXPECT_EQ(capture.text(), "Rotator::setOpen: cannot setOpen on this type.\n");
    EXPECT_DOUBLE_EQ(r.angle, 0.0);
}

TEST(Rotator, AManualRotatorClampsToItsLimitsAndRemembersTheLastOneReached) {
    Rotator r;
    {
        zeltest::StdoutCapture capture;
        r.setTypeManual(1.0, -1.0);
        // Only the start of the message is compared, so the way the limits are printed is left
        // open.
        EXPECT_EQ(capture.text().rfind("Rotator::setTypeManual: Upper limit (", 0), 0u);
        EXPECT_EQ(r.type, Rotator::kContinuous);
    }
    r.angle = 0.7;
    r.setTypeManual(-1.0, 1.0);
    EXPECT_EQ(r.type, Rotator::kManual);
    EXPECT_EQ(r.state, 0);
    EXPECT_DOUBLE_EQ(r.angle, 0.7) << "not moved";
    EXPECT_FALSE(r.active);
    r.setAngle(2.0);
    EXPECT_DOUBLE_EQ(r.angle, 1.0);
    EXPECT_EQ(r.state, Rotator::kOpen);
    // Zero lies between the limits, so the state keeps the upper limit reached before; it changes
    // only when the other limit is hit.
    r.setAngle(0.0);
    EXPECT_DOUBLE_EQ(r.angle, 0.0);
    EXPECT_EQ(r.state, Rotator::kOpen);
    r.setAngle(-3.0);
    EXPECT_DOUBLE_EQ(r.angle, -1.0);
    EXPECT_EQ(r.state, Rotator::kClosed);
    EXPECT_FALSE(r.active);
    r.active = true;
    r.rate = 5.0;
    r.update(1.0);
    EXPECT_DOUBLE_EQ(r.angle, -1.0) << "a manual rotator never moves by itself";
}

TEST(Rotator, AContinuousRotatorTurnsAtItsRateAndStaysNearZeroOrInsideOnePeriod) {
    Rotator r;
    r.rate = 1.0;
    r.update(1.0);
    EXPECT_DOUBLE_EQ(r.angle, 0.0) << "inactive until its first setAngle";
    r.setAngle(0.0);
    EXPECT_TRUE(r.active);
    double peak = 0.0;
    // The 75 steps add up to 7.5 and one period comes off on the way, leaving about 1.217. The
    // peak is taken from the angle before each update, so it sees stored values only.
    for (int i = 0; i < 75; ++i) {
        const double before = r.angle;
        r.update(0.1);
        peak = std::max(peak, before);
    }
    // Runs up to just over 7 and drops by 2 pi.
    EXPECT_GT(peak, 6.9);
    EXPECT_LE(peak, 7.0 + 1e-9);
    EXPECT_NEAR(r.angle, 7.5 - Rotator::kPeriod, 1e-9);

    Rotator back;
    back.rate = -2.0;
    back.setAngle(-6.9);
    back.update(0.1);
    EXPECT_NEAR(back.angle, -7.1 + Rotator::kPeriod, 1e-12);

    Rotator wrapped;
    // With wrap set, the angle is brought back at the period itself: 6.2 + 0.1 becomes about
    // 0.017, and the step back below zero returns to 6.2.
    wrapped.wrap = true;
    wrapped.rate = 1.0;
    wrapped.setAngle(6.2);
    wrapped.update(0.1);
    EXPECT_NEAR(wrapped.angle, 6.3 - Rotator::kPeriod, 1e-12);
    wrapped.rate = -1.0;
    wrapped.update(0.1);
    EXPECT_NEAR(wrapped.angle, 6.3 - 0.1, 1e-12);
}

} // namespace
