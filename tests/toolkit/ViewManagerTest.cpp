/*
 * Checks the mapping from world coordinates, where y grows upward, to screen pixels, where y grows
 * downward. Each test builds its own ViewManager, sets the view through one or more operations,
 * then compares the fields or the mapped points with values worked out by hand. The defaults give
 * most of the numbers: a 1024 x 768 screen showing 100 x 75 around (512, 384), so 10.24 pixels per
 * unit. fieldsOf snapshots the state for the calls that must change nothing, and expectConsistent
 * ties size, centre, corner and zoom together after the calls that succeed.
 */
#include "toolkit/ViewManager.h"

#include "support/Approx.h"
#include "support/Capture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::near;

// Flattens the state into one vector, flags as 0 or 1, so that a single exact comparison covers it
// all. A field added to ViewManager goes unwatched by the refusal tests until it is listed here
// too.
std::vector<double> fieldsOf(const ViewManager& v) {
    return {v.domainWidth,  v.domainHeight,
            v.nominalWidth, v.fovWidth,
            v.fovHeight,    v.zoom,
            v.centerX,      v.centerY,
            v.left,         v.top,
            v.screenWidth,  v.screenHeight,
            v.aspect,       v.clampTop ? 1. : 0.,
            v.topMax,       v.clampBottom ? 1. : 0.,
            v.bottomMin,    v.clampLeft ? 1. : 0.,
            v.leftMin,      v.clampRight ? 1. : 0.,
            v.rightMax};
}

// The invariants that every operation setting the field of view keeps.
void expectConsistent(const ViewManager& v) {
    EXPECT_TRUE(near(v.fovHeight, v.fovWidth * v.aspect, 1e-12));
    EXPECT_TRUE(near(v.left, v.centerX - v.fovWidth / 2, 1e-12));
    // The top lies above the centre because world y grows upward, hence plus here and minus for
    // left.
    EXPECT_TRUE(near(v.top, v.centerY + v.fovHeight / 2, 1e-12));
    EXPECT_TRUE(near(v.fovWidth, v.nominalWidth / v.zoom, 1e-12));
}

TEST(ViewManager, DefaultsMapTheCentreToTheScreenCentre) {
    const ViewManager v;
    // Half of the 100 x 75 view off the centre: 512 - 50 = 462 and 384 + 37.5 = 421.5.
    EXPECT_EQ(v.left, 462.0);
    EXPECT_EQ(v.top, 421.5);
    EXPECT_EQ(v.fovWidth, 100.0);
    EXPECT_EQ(v.fovHeight, 75.0);
    EXPECT_EQ(v.screenX(512.0), 512.0);
    EXPECT_EQ(v.screenY(384.0), 384.0);
    EXPECT_EQ(v.screenX(562.0), 1024.0);
    // The bottom edge: (421.5 - 346.5) * 768 / 75 = 768, so a smaller world y lands further down
    // the screen.
    EXPECT_EQ(v.screenY(346.5), 768.0);
    EXPECT_FALSE(v.clampTop || v.clampBottom || v.clampLeft || v.clampRight);
    expectConsistent(v);
}

TEST(ViewManager, ScreenResolutionWaitsForTheNextView) {
    ViewManager v;
    v.setScreenResolution(1000, 500);
    EXPECT_EQ(v.aspect, 0.5);
    // Only the aspect has changed so far. The height stays at 75 until setDomain recomputes it as
    // 90 * 0.5 = 45.
    EXPECT_EQ(v.fovHeight, 75.0);
    v.setDomain(90, 600);
    EXPECT_EQ(v.fovHeight, 45.0);

    v.setScreenResolution(968, 726);
    v.placeFOV(1, 45, 300, 0.5, 0.5);
    EXPECT_TRUE(near(v.fovHeight, 90 * 0.75, 1e-12));
}

TEST(ViewManager, DomainIsShownWholeAcross) {
    ViewManager v;
    v.setDomain(90, 600);
    EXPECT_EQ(v.nominalWidth, 90.0);
    EXPECT_EQ(v.zoom, 1.0);
    EXPECT_EQ(v.centerX, 45.0);
    EXPECT_EQ(v.centerY, 300.0);
    // Only the width is fitted: 90 * 768 / 1024 = 67.5 of the 600 in height is visible, around the
    // domain's middle.
    EXPECT_EQ(v.fovHeight, 67.5);
    EXPECT_EQ(v.left, 0.0);
    expectConsistent(v);
}

TEST(ViewManager, FieldOfViewByZoomOrWidth) {
    ViewManager v;
    v.adjustFOV(2, 100, 200);
    EXPECT_EQ(v.fovWidth, 50.0);
    EXPECT_EQ(v.left, 75.0);
    // The view is 50 x 37.5 at zoom 2, so its top is 200 + 18.75.
    EXPECT_EQ(v.top, 218.75);
    expectConsistent(v);

    v.adjustFOVw(25, 1024, 768); // the domain's edges are inside
    // Given a width, the zoom follows from the nominal width: 100 / 25 = 4.
    EXPECT_EQ(v.zoom, 4.0);
    EXPECT_EQ(v.fovHeight, 18.75);
    EXPECT_EQ(v.centerX, 1024.0);
    expectConsistent(v);

    // The mapping keeps one scale on both axes.
    EXPECT_TRUE(near(v.screenX(v.centerX + 1) - v.screenX(v.centerX),
                     v.screenY(v.centerY - 1) - v.screenY(v.centerY), 1e-12));
}

TEST(ViewManager, RefusalsPrintTheirLineAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(ViewManager&)> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"resolution", [](ViewManager& v) { v.setScreenResolution(0, 600); },
         "ViewManager::setScreenResolution: Invalid resolution: (0,600)\n"},
        {"domain", [](ViewManager& v) { v.setDomain(90, -1); },
         "ViewManager::setDomain: height & width need to be positive\n"},
        {"nominal width", [](ViewManager& v) { v.setFOV(0, 1, 10, 10); },
         "ViewManager::setFOV: nominal width out of bounds: 0\n"},
        {"zoom", [](ViewManager& v) { v.adjustFOV(0, 10, 10); },
         "ViewManager::adjustFov: scale out of bounds: 0\n"},
        {"zoom tested before the centre", [](ViewManager& v) { v.adjustFOV(-1.5, -5, 10); },
         "ViewManager::adjustFov: scale out of bounds: -1.5\n"},
        {"centre", [](ViewManager& v) { v.adjustFOV(2, 1024.5, 10); },
         "ViewManager::adjustFOV: center out of bounds: 1024.5, 10\n"},
        {"width", [](ViewManager& v) { v.adjustFOVw(-2, 10, 10); },
         "ViewManager::adjustFOVw: width out of bounds: -2\n"},
        {"width centre", [](ViewManager& v) { v.adjustFOVw(50, 10, -0.5); },
         "ViewManager::adjustFOVw: center out of bounds: 10, -0.5\n"},
        {"scale", [](ViewManager& v) { EXPECT_EQ(v.getNomObjScale(-1, 256), 1.0f); },
         "ViewManager::getNomObjScale: arguments must be positive. Ignoring\n"},
        {"scale of no pixels", [](ViewManager& v) { EXPECT_EQ(v.getNomObjScale(1, 0), 1.0f); },
         "ViewManager::getNomObjScale: arguments must be positive. Ignoring\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewManager v;
        // Starts from a view that differs from the defaults, so a refusal that reset the fields
        // would be caught as well.
        v.adjustFOV(2, 300, 200);
        const std::vector<double> before = fieldsOf(v);
        // Capturing starts after the setup, so the text holds only what the refused call prints,
        // matched to the last newline.
        zeltest::StdoutCapture capture;
        c.call(v);
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_EQ(fieldsOf(v), before);
    }
}

TEST(ViewManager, SetFovKeepsTheNominalWidthWhenTheZoomIsRefused) {
    ViewManager v;
    zeltest::StdoutCapture capture;
    v.setFOV(50, 0, 10, 10);
    EXPECT_EQ(capture.text(), "ViewManager::adjustFov: scale out of bounds: 0\n");
    // setFOV stores the nominal width before the zoom is tested, so 50 stays while the rest keeps
    // its old values. The rule fovWidth = nominalWidth / zoom is then broken (100 against 50),
    // which is why expectConsistent is not called here.
    EXPECT_EQ(v.nominalWidth, 50.0);
    EXPECT_EQ(v.zoom, 1.0);
    EXPECT_EQ(v.fovWidth, 100.0);
    EXPECT_EQ(v.centerX, 512.0);
}

TEST(ViewManager, PlaceShowsThePointAtTheScreenFraction) {
    ViewManager v;
    v.placeFOV(2, 100, 200, 0.5, 0.5);
    EXPECT_EQ(v.centerX, 100.0);
    EXPECT_EQ(v.centerY, 200.0);
    expectConsistent(v);
    v.placeFOV(4, -50, 5000, 0.25, 0.2); // outside the domain: not checked
    EXPECT_TRUE(near(v.screenX(-50), 0.25 * 1024, 1e-9));
    // The vertical fraction counts from the bottom of the screen, so 0.2 up is 0.8 down. At zoom 4
    // the view is 18.75 high and its top is 5000 + 0.8 * 18.75 = 5015.
    EXPECT_TRUE(near(v.screenY(5000), 0.8 * 768, 1e-9));
    expectConsistent(v);
}

TEST(ViewManager, ClampsKeepTheViewInsideItsLimits) {
    struct Case {
        const char* name;
        std::function<void(ViewManager&)> set;
        double x, y;
        double left, top;
    };
    // At zoom 1 the view is 100 x 75; centred on (x, y) it would have left x - 50, top y + 37.5.
    const std::vector<Case> cases = {
        {"top",
         [](ViewManager& v) {
             // Unclamped, the top would be 90 + 37.5 = 127.5.
             v.clampTop = true;
             v.topMax = 100;
         },
         500, 90, 450, 100},
        {"bottom",
         [](ViewManager& v) {
             // The bottom would be 10 - 37.5 = -27.5. Raised to 0, it puts the top at 75.
             v.clampBottom = true;
             v.bottomMin = 0;
         },
         500, 10, 450, 75},
        {"top wins over bottom",
         [](ViewManager& v) {
             // The limits are 50 apart and the view is 75 high, so both cannot hold. The bottom
             // limit alone would ask for top 75, but the result is 50.
             v.clampTop = true;
             v.topMax = 50;
             v.clampBottom = true;
             v.bottomMin = 0;
         },
         500, 40, 450, 50},
        {"left",
         [](ViewManager& v) {
             v.clampLeft = true;
             v.leftMin = 0;
         },
         10, 300, 0, 337.5},
        {"right",
         [](ViewManager& v) {
             // The right edge would be 1050. Moving it back to 1024 leaves the left edge at 924.
             v.clampRight = true;
             v.rightMax = 1024;
         },
         1000, 300, 924, 337.5},
        {"left wins over right",
         [](ViewManager& v) {
             v.clampLeft = true;
             v.leftMin = 0;
             v.clampRight = true;
             v.rightMax = 50;
         },
         10, 300, 0, 337.5},
        {"inside the limits",
         [](ViewManager& v) {
             v.clampLeft = true;
             v.leftMin = 0;
         },
         60, 300, 10, 337.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewManager v;
        c.set(v);
        v.placeFOV(1, c.x, c.y, 0.5, 0.5);
        EXPECT_EQ(v.left, c.left);
        EXPECT_EQ(v.top, c.top);
        // A clamp has to move the centre along with the edge, or left and centerX would disagree
        // here.
        expectConsistent(v);
    }
}

TEST(ViewManager, FitVertical) {
    ViewManager v;
    // At zoom 5 the view is 15 high, so 394 lies within 0.8 of it below 400.
    EXPECT_TRUE(v.fitVertical(1, 5, 0, 394, 400, 0.8));
    EXPECT_EQ(v.zoom, 5.0);
    EXPECT_EQ(v.top, 400.0);
    EXPECT_EQ(v.centerX, 0.0);
    EXPECT_EQ(v.left, -10.0);
    expectConsistent(v);

    // A span of zero fits at once, so the largest zoom is kept.
    EXPECT_TRUE(v.fitVertical(1, 5, 0, 400, 400, 0.8));
    EXPECT_EQ(v.zoom, 5.0);

    // 350 needs a taller view: it zooms out until 350 sits exactly at the fraction.
    EXPECT_TRUE(v.fitVertical(1, 5, 20, 350, 400, 0.8));
    // The span of 50 must be 0.8 of the height, so the view becomes 62.5 high and the zoom 1.2.
    EXPECT_TRUE(near(v.top - 0.8 * v.fovHeight, 350, 1e-12));
    EXPECT_GT(v.zoom, 1.0);
    EXPECT_LT(v.zoom, 5.0);
    expectConsistent(v);

    const std::vector<double> before = fieldsOf(v);
    EXPECT_FALSE(v.fitVertical(1, 5, 0, 401, 400, 0.8)); // low above top
    EXPECT_FALSE(v.fitVertical(1, 5, 0, 339, 400, 0.8)); // not even at zoom 1 (60 m)
    EXPECT_FALSE(v.fitVertical(1, 5, 0, 400, 400, 0));   // no fraction to fit into
    EXPECT_EQ(fieldsOf(v), before);
}

TEST(ViewManager, FrameTwoPoints) {
    ViewManager v;
    // Blend 0 stays at the starting view.
    v.frameTwoPoints(10, 10, 1, 30, 20, 1, 100, 200, 8, 0);
    EXPECT_EQ(v.zoom, 8.0);
    EXPECT_EQ(v.centerX, 100.0);
    EXPECT_EQ(v.centerY, 200.0);

    // Blend 1 (and above) frames both circles: 22 m across decides.
    for (const double blend : {1.0, 2.0}) {
        v.frameTwoPoints(10, 10, 1, 30, 20, 1, 100, 200, 8, blend);
        // The circles reach from x 9 to 31 and from y 9 to 21. The 12 of height needs only 16 of
        // width, so 22 decides.
        EXPECT_TRUE(near(v.fovWidth, 22, 1e-12));
        EXPECT_TRUE(near(v.centerX, 20, 1e-12));
        EXPECT_TRUE(near(v.centerY, 15, 1e-12));
    }
    // Never zooms in beyond the starting zoom.
    v.frameTwoPoints(10, 10, 1, 30, 20, 1, 100, 200, 2, 1);
    // Framing alone would give zoom 100 / 22, about 4.5, so the starting zoom caps it.
    EXPECT_EQ(v.zoom, 2.0);
    // The taller need decides: 30 m high needs 40 m across.
    v.frameTwoPoints(0, 0, 0, 0, 30, 0, 0, 0, 8, 1);
    EXPECT_TRUE(near(v.fovHeight, 30, 1e-12));
    // Two equal points keep the starting zoom.
    v.frameTwoPoints(5, 5, 0, 5, 5, 0, 0, 0, 3, 0.5);
    EXPECT_EQ(v.zoom, 3.0);
    // Halfway, and the clamps still apply.
    v.frameTwoPoints(10, 10, 1, 30, 20, 1, 0, 0, 8, 0.5);
    // The zoom itself is blended, not the width: halfway between 8 and 100 / 22, about 6.27.
    EXPECT_TRUE(near(v.zoom, 4 + 0.5 * 100 / 22, 1e-12));
    EXPECT_TRUE(near(v.centerX, 10, 1e-12));
    v.clampLeft = true;
    v.leftMin = 0;
    v.frameTwoPoints(10, 10, 1, 30, 20, 1, 10, 0, 1, 0);
    // Centred on x 10 at zoom 1, the left edge would be -40.
    EXPECT_EQ(v.left, 0.0);
    expectConsistent(v);
}

TEST(ViewManager, NominalObjectScale) {
    ViewManager v;
    // 2 units cover 2 * 10.24 = 20.48 pixels, and 20.48 / 256 = 0.08.
    EXPECT_FLOAT_EQ(v.getNomObjScale(2, 256), 0.08f);
    // A size of zero is accepted and gives 0, unlike a negative one, which is refused with 1.
    EXPECT_EQ(v.getNomObjScale(0, 256), 0.0f);
}

} // namespace
