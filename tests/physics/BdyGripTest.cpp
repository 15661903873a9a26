/*
 * Exercises a grip region through its own calls: a shape is set, check takes an index at a point,
 * and getContactPt, held and release show what was kept. Since check both tests the point and
 * records the index, the order of calls inside a test matters. Refusals are observed through
 * captured standard output as well as through return values.
 */
#include "physics/BdyGrip.h"

#include "support/Capture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(BdyGrip, TakesOnlyPointsStrictlyInside) {
    BdyGrip rect;
    // A rectangle 2 wide and 1 high about the origin reaches 1 to each side and 0.5 up and down,
    // so (0.99, 0.49) is in and x = 1 is out.
    rect.initRect(0, 0, 2, 1);
    BdyGrip circle;
    circle.initCircle(3, 4, 2);
    BdyGrip zero;
    zero.initCircle(0, 0, 0);
    BdyGrip shapeless;
    struct Case {
        const char* name;
        BdyGrip* grip;
        double x, y;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"rectangle inside", &rect, 0.99, 0.49, true},
        {"rectangle right edge", &rect, 1, 0, false},
        {"rectangle top edge", &rect, 0, 0.5, false},
        {"rectangle lower left inside", &rect, -0.5, -0.25, true},
        {"circle inside", &circle, 4.9, 4.5, true},
        {"circle on its edge", &circle, 5, 4, false},
        {"radius zero at its centre", &zero, 0, 0, false},
        {"no shape", &shapeless, 0, 0, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Grips are shared between cases, so each case uses a fresh index; a held one would be
        // refused wherever its point lay.
        EXPECT_EQ(c.grip->check(index++, c.x, c.y), c.taken);
    }
}

TEST(BdyGrip, HoldsEachIndexOnceUntilReleased) {
    BdyGrip grip;
    grip.initCircle(0, 0, 1);
    ASSERT_TRUE(grip.check(5, 0.1, 0.2));
    ASSERT_TRUE(grip.check(7, -0.3, 0.0));
    // The centre is well inside the circle, so only the earlier hold can explain the refusal.
    EXPECT_FALSE(grip.check(5, 0.0, 0.0)) << "index 5 is already held";
    double x = 0, y = 0;
    grip.getContactPt(5, x, y);
    EXPECT_EQ(x, 0.1);
    EXPECT_EQ(y, 0.2);
    EXPECT_EQ(grip.held, (std::vector<int>{5, 7}));

    {
        zeltest::StdoutCapture out;
        grip.release(9); // not held: nothing happens, nothing is said
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_EQ(grip.held, (std::vector<int>{5, 7}));

    grip.release(5);
    grip.getContactPt(5, x, y);
    EXPECT_EQ(x, -999.9);
    EXPECT_EQ(y, -999.9);
    EXPECT_EQ(grip.held, (std::vector<int>{7}));
    EXPECT_TRUE(grip.check(5, 0.5, 0.5));
    grip.getContactPt(5, x, y);
    EXPECT_EQ(x, 0.5);
}

TEST(BdyGrip, RefusesBadShapesAndIndicesWithMessages) {
    BdyGrip grip;
    grip.initCircle(1, 1, 2);
    zeltest::StdoutCapture out;
    grip.initCircle(0, 0, -1.5);
    grip.initRect(0, 0, -4, 2);
    const bool taken = grip.check(128, 1, 1);
    const bool takenNegative = grip.check(-1, 1, 1);
    double x = 3, y = 4;
    // An index out of range leaves x and y as they were, unlike an index that is merely not held,
    // which yields -999.9 in both.
    grip.getContactPt(200, x, y);
    EXPECT_EQ(out.text(), "BdyGrip::initCircle: radius must be positive (-1.5)\n"
                          "BdyGrip::initRect: Width and height must both be positive (-4, 2)\n"
                          "BdyGrip::check: constraint index (128) out of bounds.\n"
                          "BdyGrip::check: constraint index (-1) out of bounds.\n"
                          "BdyGrip::getContactPt: index (200) out of range.\n");
    EXPECT_FALSE(taken);
    EXPECT_FALSE(takenNegative);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(grip.shape, BdyGrip::circle) << "a refused shape keeps the old one";
    EXPECT_EQ(grip.radius, 2);
}

} // namespace
