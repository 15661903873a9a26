/*
 * Checks a table of image slots by where its pictures, boxes and arrows land in pixels. The
 * fixture starts a headless environment on a recording video device, loads two small images and
 * hands the slot table a view; each test then fills slots, draws, and reads the recorded draws
 * back. Image draws are decoded from their world matrix, boxes and arrows from their vertices. The
 * device's record is shared state, so it is cleared between steps that count draws. Refusals are
 * checked by exact printed text, by an empty record and by slots that did not change.
 */
#include "toolkit/ImageManager.h"

#include "framework/Game.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinGraphics.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/PngWriter.h"
#include "support/RecordingVideo.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::Primitive;
using Tarn::winEnv;
using zeltest::near;
using Draw = zeltest::RecordingVideoDevice::Draw;

// Full double precision, used for expected angles and for wrapping angle differences.
constexpr double kPi = 3.14159265358979323846;

// How a recorded image quad landed on the screen: its centre, its scale along its own axes
// and its turn (counter-clockwise as seen), read from the world matrix it was drawn under
// (row vectors: row 0 is where the image's x axis goes, row 1 its y axis, row 3 its centre).
struct Placed {
    // In pixels, with y growing downwards as in the recorded matrix.
    double x, y;
    double scaleX, scaleY;
    double angle;
    int width, height; // of the image drawn
};

// Needs a quad of at least three vertices in the image's own unscaled pixels, the second to the
// right of the first and the third below it, since the size is read from those differences. The
// lengths of rows 0 and 1 give the scales whatever the turn. The minus sign in the angle allows
// for y pointing down: an image turned a quarter counter-clockwise has its x axis going up, row 0
// = (0, -s), and atan2(s, 0) is pi / 2.
Placed placed(const Draw& d) {
    const auto& m = d.world.m;
    return {m[3][0],
            m[3][1],
            std::hypot(m[0][0], m[0][1]),
            std::hypot(m[1][0], m[1][1]),
            std::atan2(-m[0][1], m[0][0]),
            static_cast<int>(std::lround(d.vertices[1].x - d.vertices[0].x)),
            static_cast<int>(std::lround(d.vertices[2].y - d.vertices[0].y))};
}

// Returns a result with a message instead of asserting, so a failure is reported at the caller's
// line together with both placements.
testing::AssertionResult samePlace(const Placed& p, double x, double y, double scaleX,
                                   double scaleY, double angle) {
    // The remainder wraps the angle difference into -pi to pi, so a half turn read back as -pi
    // still matches an expected +pi; a plain comparison would be off by a full turn.
    if (near(p.x, x, 1e-5) && near(p.y, y, 1e-5) && near(p.scaleX, scaleX, 1e-5) &&
        near(p.scaleY, scaleY, 1e-5) && near(std::remainder(p.angle - angle, 2 * kPi), 0, 1e-5)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "at (" << p.x << ", " << p.y << ") scaled (" << p.scaleX << ", " << p.scaleY
           << ") turned " << p.angle << " instead of (" << x << ", " << y << ") scaled (" << scaleX
           << ", " << scaleY << ") turned " << angle;
}

// The environment on the recording device, 1024 x 768, with a small manifest of two images:
// "IMAGE_WIDE" (64 x 32) and "IMAGE_SQUARE" (32 x 32) in the group "slots". The view is the
// default one: nominal width 100, zoom 1, world (512, 384) at the screen centre.
class ImageManagerTest : public zeltest::HeadlessTest {
protected:
    // The order counts: the images and the manifest are on disk before the manifest is parsed, and
    // the environment is running before its resource manager is used. The checks are EXPECT
    // because the fatal ASSERT forms can't be used in a constructor.
    ImageManagerTest() {
        writeImage("img/wide.png", 64, 32);
        writeImage("img/square.png", 32, 32);
        folder.write("res/resources.xml", R"(<ResourceManifest><resources id="slots">
            <SetDefaults idprefix="" path="./img"/>
            <image id="IMAGE_WIDE" path="wide"/>
            <image id="IMAGE_SQUARE" path="square"/>
            </resources></ResourceManifest>)");
        startEnvironment(1024, 768, "image slots");
        Tarn::ResourceManager& resources = *winEnv().getResourceManager();
        EXPECT_TRUE(resources.parseResourceFile("res/resources.xml", "", nullptr));
        EXPECT_TRUE(resources.loadResourceGroup("slots"));
        // The slot table holds a plain pointer to the fixture's view, so the tests can change the
        // view and see the next draw follow it.
        slots.view = &view;
        // Drops whatever was recorded during start-up, so that the draw counts in the tests begin
        // at zero.
        device().forget();
    }

    // The pixels are opaque white. Their number must equal width x height, and the product is
    // widened for the vector's size.
    void writeImage(const std::string& name, int width, int height) {
        folder.write(name, "");
        EXPECT_TRUE(zeltest::writeRgbaPng(
            folder.file(name), width, height,
            std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFFFFFFFF)));
    }

    // The graphics context is reached as its Windows type because the tests read its transform
    // depth; the cast is unchecked and relies on the environment having created that type.
    Tarn::WinGraphics& g() { return static_cast<Tarn::WinGraphics&>(*winEnv().getGraphics()); }
    zeltest::RecordingVideoDevice& device() { return video.device(); }

    // The one draw made since the last forget, as an image placement.
    Placed onlyImage() {
        // A wrong count is reported but doesn't stop the helper, so the empty case is caught next:
        // back() on an empty vector is undefined. The zeroed placement returned then fails the
        // caller's comparison as well.
        EXPECT_EQ(device().draws.size(), 1u);
        if (device().draws.empty()) {
            return {};
        }
        const Draw& d = device().draws.back();
        EXPECT_TRUE(d.texture);
        // One is the depth at rest, so a draw that pushed a transform without popping it is caught
        // here.
        EXPECT_EQ(g().getTransformDepth(), 1);
        // The placement is copied out before the record is cleared, because d refers to an element
        // of that record.
        const Placed p = placed(d);
        device().forget();
        return p;
    }

    // Declared before the slot table, so it is destroyed after it and the table's pointer stays
    // valid for the table's whole life.
    ViewManager view;
    ImageManager slots;
};

// A slot stores the scale for zoom 1, and the zoom is applied while drawing. The default view
// shows 100 m over 1024 pixels, 10.24 pixels a metre, so 2 m for 256 image pixels is 2 / 256 x
// 10.24 = 0.08.
TEST_F(ImageManagerTest, AWorldSlotSpansItsWidthInMetresAtEveryZoom) {
    // 2 m for 256 pixels on a 1024-pixel screen 100 m wide: 0.08 in all eight entries.
    slots.setImage(3, "IMAGE_WIDE", 2, 256);
    ASSERT_TRUE(slots.checkImageSet(3));
    // Setting an image fills the whole scale table, so a draw with an entry that was never given
    // its own width still has the right size.
    for (float entry : slots.slot(3).scale) {
        EXPECT_FLOAT_EQ(entry, 0.08f);
    }

    // 10.24 pixels a metre: world (472, 401.5) is pixel (102.4, 204.8).
    slots.draw(g(), 3, 0, 472, 401.5, 0.5);
    // The point is 40 m left of the view's centre and 17.5 m above it: x = 512 - 409.6 = 102.4 and
    // y = 384 - 179.2 = 204.8.
    Placed p = onlyImage();
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 32);
    EXPECT_TRUE(samePlace(p, 102.4, 204.8, 0.08, 0.08, 0.5));

    // At zoom 2 the image is scaled by 0.16 and the view's centre stays at the screen centre.
    view.adjustFOV(2, 512, 384);
    slots.draw(g(), 3, 0, 512, 384, -1.0);
    EXPECT_TRUE(samePlace(onlyImage(), 512, 384, 0.16, 0.16, -1.0));
    // Off the centre at 20.48 pixels a metre. World y falls from 384 to 381, so the image moves
    // down the screen by 61.44 pixels.
    slots.draw(g(), 3, 0, 517, 381, 0);
    EXPECT_TRUE(samePlace(onlyImage(), 512 + 5 * 20.48, 384 + 3 * 20.48, 0.16, 0.16, 0));

    // Another size in entry 3 only: 9 m for 64 pixels.
    slots.setWidth(3, 3, 9, 64);
    // The view is at zoom 2 by now, yet the new entry is 9 / 64 x 10.24 = 1.44, the value for zoom
    // 1. Storing the zoomed scale would apply the zoom twice in the draw that follows.
    for (int entry = 0; entry < ImageManager::kScaleEntries; ++entry) {
        EXPECT_FLOAT_EQ(slots.slot(3).scale[static_cast<std::size_t>(entry)],
                        entry == 3 ? 1.44f : 0.08f)
            << entry;
    }
    // Drawn at 1.44 x 2 = 2.88, while entry 2 in the next draw still gives the first size.
    slots.draw(g(), 3, 3, 512, 384, 0);
    EXPECT_TRUE(samePlace(onlyImage(), 512, 384, 2.88, 2.88, 0));
    slots.draw(g(), 3, 2, 512, 384, 0);
    EXPECT_TRUE(samePlace(onlyImage(), 512, 384, 0.16, 0.16, 0));

    // Stretched with entry 0, on each axis of the image before it turns.
    slots.drawWithScale2(g(), 3, 512, 384, 2, 0.5, kPi / 2);
    // The stored 0.08 becomes 0.16 at zoom 2, then 0.32 along the image's x axis and 0.08 along
    // its y axis. The quarter turn must not swap the two, because the lengths are read along the
    // image's own axes.
    EXPECT_TRUE(samePlace(onlyImage(), 512, 384, 0.32, 0.08, kPi / 2));
    slots.drawWithScale(g(), 3, 512, 384, 3, 0);
    EXPECT_TRUE(samePlace(onlyImage(), 512, 384, 0.48, 0.48, 0));
}

TEST_F(ImageManagerTest, AScreenSlotIsPlacedByFractionsWhateverTheView) {
    // A tenth of the screen width for 32 pixels: 3.2 on both axes.
    slots.setScreenImage(0, "IMAGE_SQUARE", 0.1, 32);
    // A quarter of the width and half the height for the 64 x 32 image: 4 across, 12 up.
    slots.setScreenImageXY(1, "IMAGE_WIDE", 0.25, 64, 0.5, 32);
    // Neither the zoom nor the centre chosen here may show up in the expected numbers below.
    view.adjustFOV(3, 500, 400);

    struct Case {
        int slot;
        double fx, fy, scaleX, scaleY, angle;
        double x, y, expectScaleX, expectScaleY;
    };
    // The fractions run from the lower left corner, so (0.25, 0.75) is pixel x 256 and row 768 x
    // 0.25 = 192. The scales given to the draw multiply the stored ones: slot 1 holds 4 and 12, so
    // factors 2 and 0.5 give 8 and 6.
    const Case cases[] = {
        {0, 0.5, 0.5, 1, 1, 0, 512, 384, 3.2, 3.2}, // the centre, at any zoom
        {0, 0, 0, 1, 1, 0, 0, 768, 3.2, 3.2},       // the lower left corner
        {0, 1, 1, 0.5, 2, 0.3, 1024, 0, 1.6, 6.4},  // the upper right, stretched and turned
        {1, 0.25, 0.75, 1, 1, 0, 256, 192, 4, 12},  {1, 0.5, 0.5, 2, 0.5, -kPi / 4, 512, 384, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "slot " << c.slot << " at (" << c.fx << ", " << c.fy << ")");
        slots.drawOnScreen(g(), c.slot, c.fx, c.fy, c.scaleX, c.scaleY, c.angle);
        EXPECT_TRUE(samePlace(onlyImage(), c.x, c.y, c.expectScaleX, c.expectScaleY, c.angle));
    }
}

TEST_F(ImageManagerTest, AFixedAxisSlotTurnsItsOffsetWithTheImage) {
    // Chosen along with the image width to make the scale exactly 1: 2.5 m over 64 pixels at 25.6
    // pixels a metre.
    view.setDomain(40, 30); // 25.6 pixels a metre, the world's origin at the lower left
    slots.setImage(7, "IMAGE_WIDE", 2.5, 64);
    slots.setTypeRotateFixedAxis(7, 10, 5, 2, 0);
    // Type 1 marks a slot that turns about a fixed axis; drawFixedAxisRotation refuses a slot of
    // type 0, as the table of refusals checks.
    EXPECT_EQ(slots.slot(7).rotationType, 1);

    struct Case {
        double angle;
        double x, y; // where the image's centre lies in the world
    };
    // The centre is the axis (10, 5) plus the offset (2, 0) turned by the angle, so it circles the
    // axis at 2 m. At pi / 2 the offset becomes (0, 2) and the centre (10, 7); at -pi / 4 it
    // becomes (sqrt 2, -sqrt 2).
    const Case cases[] = {
        {0, 12, 5},
        {kPi / 2, 10, 7},
        {kPi, 8, 5},
        {-kPi / 4, 10 + std::sqrt(2.0), 5 - std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        slots.drawFixedAxisRotation(g(), 7, c.angle);
        // World y counts up from the bottom edge, hence 768 minus the row: the centre (12, 5)
        // lands at pixel (307.2, 640).
        EXPECT_TRUE(samePlace(onlyImage(), c.x * 25.6, 768 - c.y * 25.6, 1, 1, c.angle));
    }

    // An offset across the image turns too.
    slots.setTypeRotateFixedAxis(7, 10, 5, 0, 1);
    // The offset (0, 1) turned by a quarter becomes (-1, 0), which puts the centre at (9, 5).
    // Calling the type setter again replaces the earlier axis and offset.
    slots.drawFixedAxisRotation(g(), 7, kPi / 2);
    EXPECT_TRUE(samePlace(onlyImage(), 9 * 25.6, 768 - 5 * 25.6, 1, 1, kPi / 2));
}

// The corner fractions come first, lower left then upper right, followed by alpha, red, green and
// blue, which are packed in that order: 0x80, 0x10, 0x20, 0x30 becomes 0x80102030.
TEST_F(ImageManagerTest, BoxesFillTheirFractionsOfTheScreenAndLeaveTheColourWhite) {
    // Boxes take no depth of their own; they use the one set on the context.
    g().setZ(0.65f);
    slots.drawBoxOnScreen(g(), 0, 0, 1, 1, 0x80, 0x10, 0x20, 0x30);
    ASSERT_EQ(device().draws.size(), 1u);
    // This reference points into the device's record and may dangle once the next box is added, so
    // the checks on it finish first and the second box gets a reference of its own.
    const Draw& whole = device().draws[0];
    EXPECT_EQ(whole.primitive, Primitive::TriangleStrip);
    EXPECT_EQ(whole.primitiveCount, 2);
    EXPECT_EQ(whole.vertices[0].colour, 0x80102030u);
    EXPECT_FLOAT_EQ(whole.vertices[0].z, 0.65f);
    EXPECT_EQ(whole.vertices[0].x, 0);
    EXPECT_EQ(whole.vertices[0].y, 0);
    EXPECT_EQ(whole.vertices[3].x, 1024);
    EXPECT_EQ(whole.vertices[3].y, 768);
    // The colour is put back to white after the box, so that it doesn't carry over into later
    // draws.
    EXPECT_EQ(g().getColor(), 0xFFFFFFFFu);

    // From (0.1, 0.2) up to (0.3, 0.9), y up: rows 76 to 614, each truncated.
    slots.drawBoxOnScreen(g(), 0.1, 0.2, 0.3, 0.9, 255, 255, 0, 0);
    // The corners in pixels are 102.4, 76.8, 307.2 and 614.4. Each is cut to a whole number on its
    // own, so 76.8 gives 76 and not 77.
    ASSERT_EQ(device().draws.size(), 2u);
    const Draw& part = device().draws[1];
    EXPECT_EQ(part.vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(part.vertices[0].x, 102);
    EXPECT_EQ(part.vertices[0].y, 76);
    EXPECT_EQ(part.vertices[3].x, 307);
    EXPECT_EQ(part.vertices[3].y, 614);
    EXPECT_EQ(g().getColor(), 0xFFFFFFFFu);
}

// The pixel of a world point in the default view.
std::pair<double, double> worldPixel(double x, double y) {
    // The default view reaches 50 m to either side of x 512 and 37.5 m above and below y 384, so
    // its left edge is 462 and its top 421.5. World (500, 400) is pixel (389.12, 220.16). The
    // formula no longer holds once a test zooms or moves the view.
    return {(x - 462) * 10.24, (421.5 - y) * 10.24};
}

// Compares the position alone; depth and colour are checked separately where they matter.
testing::AssertionResult vertexAt(const platform::Vertex& v, std::pair<double, double> at) {
    if (near(v.x, at.first, 1e-5) && near(v.y, at.second, 1e-5)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "(" << v.x << ", " << v.y << ") instead of (" << at.first << ", " << at.second << ")";
}

// The arrow is described in its own axes, u along the angle and v to its left. The head is
// recorded first and the shaft second, and the tests index the draws by that order.
TEST_F(ImageManagerTest, AWorldArrowRunsFromItsBaseToItsTipWithAChevronHead) {
    // Along the angle pi/2 (world up) from (500, 400): 4 m long, shaft 0.2, head 2 m wide.
    slots.drawArrowScaled(g(), 500, 400, 4, kPi / 2, 0.2, 2, 0.57f, 0x1FF, 0x80, 0x10);
    ASSERT_EQ(device().draws.size(), 2u);
    // Red is given as 0x1FF and arrives as 0xFF, so the extra bit doesn't spill into the alpha
    // byte.
    EXPECT_EQ(slots.arrowColor, 0xFFFF8010u); // opaque; only red's low byte counts
    const Draw& head = device().draws[0];
    const Draw& shaft = device().draws[1];
    ASSERT_EQ(head.vertices.size(), 6u);
    ASSERT_EQ(shaft.vertices.size(), 4u);
    // A strip of n vertices makes n - 2 triangles: four for the chevron and two for the shaft.
    EXPECT_EQ(head.primitiveCount, 4);
    EXPECT_EQ(shaft.primitiveCount, 2);
    for (const Draw* d : {&head, &shaft}) {
        for (const platform::Vertex& v : d->vertices) {
            EXPECT_EQ(v.colour, 0xFFFF8010u);
            EXPECT_FLOAT_EQ(v.z, 0.57f);
        }
    }
    // The shaft: the v axis (left of the arrow) is world -x.
    EXPECT_TRUE(vertexAt(shaft.vertices[0], worldPixel(500.1, 400)));
    // Half the shaft's width, 0.1 m, lies on either side of the centre line. The vertices
    // alternate right and left, first at the base and then at the tip, 4 m further up.
    EXPECT_TRUE(vertexAt(shaft.vertices[1], worldPixel(499.9, 400)));
    EXPECT_TRUE(vertexAt(shaft.vertices[2], worldPixel(500.1, 404)));
    EXPECT_TRUE(vertexAt(shaft.vertices[3], worldPixel(499.9, 404)));
    // The head: the bars' edges meet k = t / sqrt 2 behind and beyond the tip; their ends lie
    // w = 1 back and across, c = t / (2 sqrt 2) to either side of the centre lines.
    const double k = 0.2 / std::sqrt(2.0);
    // With t = 0.2, k is about 0.141 and c about 0.071, so the left bar of the chevron ends
    // between (499.07, 402.93) and (498.93, 403.07).
    const double c = k / 2;
    EXPECT_TRUE(vertexAt(head.vertices[0], worldPixel(500 - (1 - c), 404 - 1 - c)));
    EXPECT_TRUE(vertexAt(head.vertices[1], worldPixel(500 - (1 + c), 404 - 1 + c)));
    EXPECT_TRUE(vertexAt(head.vertices[2], worldPixel(500, 404 - k)));
    EXPECT_TRUE(vertexAt(head.vertices[3], worldPixel(500, 404 + k)));
    EXPECT_TRUE(vertexAt(head.vertices[4], worldPixel(500 + (1 - c), 404 - 1 - c)));
    EXPECT_TRUE(vertexAt(head.vertices[5], worldPixel(500 + (1 + c), 404 - 1 + c)));

    // A negative length puts the tip behind the base; the head still points along the angle.
    device().forget();
    // The tip is at 500 - 4 = 496, and the head's outer point is still at +k from it. The left
    // bar's end is w - c = 1 - c behind the tip and 1 + c to the left, which gives (495 + c, 401 +
    // c).
    slots.drawArrowScaled(g(), 500, 400, -4, 0, 0.2, 2, 0.5f, 0, 255, 0);
    ASSERT_EQ(device().draws.size(), 2u);
    EXPECT_TRUE(vertexAt(device().draws[0].vertices[3], worldPixel(496 + k, 400)));
    EXPECT_TRUE(vertexAt(device().draws[0].vertices[1], worldPixel(495 + c, 401 + c)));

    // Nothing below 0.002 of the head width.
    device().forget();
    // The limit is 0.002 x 0.45 = 0.0009 m. Lengths of 0.0008 are dropped with either sign, and
    // 0.001 is drawn, head and shaft both.
    slots.drawArrowScaled(g(), 500, 400, 0.0008, 0, 0.07, 0.45, 0.4f, 0, 255, 255);
    slots.drawArrowScaled(g(), 500, 400, -0.0008, 0, 0.07, 0.45, 0.4f, 0, 255, 255);
    EXPECT_TRUE(device().draws.empty());
    slots.drawArrowScaled(g(), 500, 400, 0.001, 0, 0.07, 0.45, 0.4f, 0, 255, 255);
    EXPECT_EQ(device().draws.size(), 2u);
}

TEST_F(ImageManagerTest, AScreenArrowStartsOrEndsAtItsPointAndNarrowsItsHead) {
    // Lengths in fractions of the width: L = 0.25 x 1024 = 256, t = 8, w = 0.05 x 1024 / 2.
    const double t = 8;
    // For the 8-pixel shaft c is about 2.83 and k about 5.66. Unlike the world arrow, this one has
    // its tip pulled back by c, so the head's outer point ends at 256 - c + k = 256 + c.
    const double c = t / (2 * std::sqrt(2.0));
    const double k = 2 * c;
    const double tip = 256 - c;
    // Angle pi/2 points up the screen: u runs along -y, v (to the arrow's left) along -x.
    slots.drawArrow(g(), 0, 0.5, 0.5, 0.25, kPi / 2, 8.0 / 1024, 0.05, 0.9f, 255, 255, 0);
    ASSERT_EQ(device().draws.size(), 2u);
    const auto& head = device().draws[0].vertices;
    const auto& shaft = device().draws[1].vertices;
    EXPECT_TRUE(vertexAt(shaft[0], {512 + t / 2, 384}));
    EXPECT_TRUE(vertexAt(shaft[3], {512 - t / 2, 384 - tip}));
    EXPECT_TRUE(vertexAt(head[3], {512, 384 - tip - k}));
    // Half the head's width is 25.6 pixels. The end of the left bar lies 25.6 - c behind the tip
    // and 25.6 + c to the left, which is towards -x when the arrow points up.
    EXPECT_TRUE(vertexAt(head[1], {512 - 25.6 - c, 384 - (tip - 25.6 + c)}));
    EXPECT_EQ(slots.arrowColor, 0xFFFFFF00u);

    // Mode 1 ends the arrow at the point: everything moves back by L along the arrow.
    device().forget();
    slots.drawArrow(g(), 1, 0.5, 0.5, 0.25, 0, 8.0 / 1024, 0.05, 0.9f, 255, 255, 0);
    ASSERT_EQ(device().draws.size(), 2u);
    // The base is now at 512 - 256 = 256, the tip c short of the given point and the head's outer
    // point c past it.
    EXPECT_TRUE(vertexAt(device().draws[1].vertices[0], {512 - 256, 384 + t / 2}));
    EXPECT_TRUE(vertexAt(device().draws[1].vertices[3], {512 - c, 384 - t / 2}));
    EXPECT_TRUE(vertexAt(device().draws[0].vertices[3], {512 - c + k, 384}));

    // A head wider than twice the length is narrowed: w = L = 10 pixels.
    device().forget();
    // The head asked for is 0.5 x 1024 / 2 = 256 pixels to a side, far more than the 10-pixel
    // length, so it is cut to 10. Without that, the ends of its bars would lie well behind the
    // base.
    slots.drawArrow(g(), 0, 0, 0, 10.0 / 1024, 0, 2.0 / 1024, 0.5, 0.9f, 255, 0, 0);
    ASSERT_EQ(device().draws.size(), 2u);
    // The bars' ends lie at u = T - w + c = (10 - c) - 10 + c = 0, v = +-(w + c).
    const double c2 = 2 / (2 * std::sqrt(2.0));
    // The arrow starts at fraction (0, 0), which is pixel (0, 768), the lower left corner. Its
    // right-hand bar ends below the screen; the vertices are recorded as they are, not clipped.
    EXPECT_TRUE(vertexAt(device().draws[0].vertices[5], {0, 768 + 10 + c2}));
    EXPECT_TRUE(vertexAt(device().draws[0].vertices[1], {0, 768 - 10 - c2}));
}

// Fills four slots with different states, then runs calls that must be refused. Each has to print
// exactly its message, draw nothing and leave the transform depth as it was.
TEST_F(ImageManagerTest, BadOrUnsetSlotsAreRefusedWithTheirMessages) {
    slots.setImage(2, "IMAGE_SQUARE", 1, 32);   // a plain world slot
    slots.setImage(127, "IMAGE_SQUARE", 1, 32); // the last slot
    {
        // The inner scope ends the capture before the table runs, so the warning doesn't end up in
        // the first row's text.
        zeltest::StdoutCapture quiet;                // the resource manager's warning
        slots.setImage(126, "IMAGE_NOWHERE", 1, 32); // an id the manifest doesn't know
    }
    slots.setTypeRotateFixedAxis(125, 0, 0, 1, 1); // a fixed axis without an image
    // Starts the record empty, since the loop checks after each call that it still is.
    device().forget();

    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    using IM = ImageManager;
    // Short names for the lambdas below, which capture them by reference and run later, inside the
    // loop.
    auto& s = slots;
    auto& gr = g();
    // Valid slots are 0 to 127 and valid scale entries 0 to 7, so 128, 8 and -1 are the nearest
    // bad values. Slot 125 has a type but no image, and the image is what the message names, so
    // that check comes before the one on the type. The NaN corner matters because comparisons with
    // NaN are false: a check that looks for bad corners would let it pass, while one that demands
    // good corners refuses it.
    const Case cases[] = {
        {"check above", [&] { EXPECT_FALSE(s.checkImageSet(128)); },
         "ImageManager::checkImageSet: index (128 out of range.\n"},
        {"check below", [&] { EXPECT_FALSE(s.checkImageSet(-1)); },
         "ImageManager::checkImageSet: index (-1 out of range.\n"},
        {"set above", [&] { s.setImage(128, "IMAGE_SQUARE", 1, 32); },
         "ImageManager::setImage: index (128 out of range.\n"},
        {"set below", [&] { s.setImage(-3, "IMAGE_SQUARE", 1, 32); },
         "ImageManager::setImage: index (-3 out of range.\n"},
        {"screen above", [&] { s.setScreenImage(200, "IMAGE_SQUARE", 0.1, 32); },
         "ImageManager::setScreenImage: index (200 out of range.\n"},
        {"screen below", [&] { s.setScreenImage(-1, "IMAGE_SQUARE", 0.1, 32); },
         "ImageManager::setScreenImage: index (-1 out of range.\n"},
        {"screen fraction", [&] { s.setScreenImage(2, "IMAGE_SQUARE", -0.1, 32); },
         "ImageManager::setScreenImage: fraction must be positive.\n"},
        {"screen pixels", [&] { s.setScreenImage(2, "IMAGE_SQUARE", 0.1, 0); },
         "ImageManager::setScreenImage: pixel width must be positive.\n"},
        {"xy above", [&] { s.setScreenImageXY(128, "IMAGE_WIDE", 0.1, 64, 0.1, 32); },
         "ImageManager::setScreenImage: index (128 out of range.\n"},
        {"xy fractions", [&] { s.setScreenImageXY(2, "IMAGE_WIDE", 0.1, 64, -0.1, 32); },
         "ImageManager::setScreenImage: fractions must be positive.\n"},
        {"xy pixels", [&] { s.setScreenImageXY(2, "IMAGE_WIDE", 0.1, 64, 0.1, -32); },
         "ImageManager::setScreenImage: pixel width and/or height must be positive.\n"},
        {"width above", [&] { s.setWidth(128, 0, 1, 32); },
         "ImageManager::setWidth: index (128 out of range.\n"},
        {"width below", [&] { s.setWidth(-1, 0, 1, 32); },
         "ImageManager::setWidth: index (-1 out of range.\n"},
        {"width entry", [&] { s.setWidth(2, 8, 1, 32); },
         "ImageManager::setWidth: scale entry 8 out of range.\n"},
        {"width negative entry", [&] { s.setWidth(2, -1, 1, 32); },
         "ImageManager::setWidth: scale entry -1 out of range.\n"},
        {"axis above", [&] { s.setTypeRotateFixedAxis(128, 0, 0, 1, 1); },
         "ImageManager::setTypeRotateFixedAxis: index (128 out of range.\n"},
        {"axis below", [&] { s.setTypeRotateFixedAxis(-1, 0, 0, 1, 1); },
         "ImageManager::setTypeRotateFixedAxis: index (-1 out of range.\n"},
        {"draw above", [&] { s.draw(gr, 128, 0, 512, 384, 0); },
         "ImageManager::draw: index (128) out of range.\n"},
        {"draw below", [&] { s.draw(gr, -1, 0, 512, 384, 0); },
         "ImageManager::draw: index (-1) out of range.\n"},
        {"draw unset", [&] { s.draw(gr, 4, 0, 512, 384, 0); },
         "ImageManager::draw: image index 4 has not been set (initialized).\n"},
        {"draw unknown id", [&] { s.draw(gr, 126, 0, 512, 384, 0); },
         "ImageManager::draw: image index 126 has not been set (initialized).\n"},
        {"draw entry", [&] { s.draw(gr, 2, IM::kScaleEntries, 512, 384, 0); },
         "ImageManager::draw: scale entry 8 out of range.\n"},
        {"draw negative entry", [&] { s.draw(gr, 2, -1, 512, 384, 0); },
         "ImageManager::draw: scale entry -1 out of range.\n"},
        {"scale2 above", [&] { s.drawWithScale2(gr, 128, 512, 384, 1, 1, 0); },
         "ImageManager::drawWithScale2: index (128) out of range.\n"},
        {"scale2 unset", [&] { s.drawWithScale2(gr, 4, 512, 384, 1, 1, 0); },
         "ImageManager::drawWithScale2: image index 4 has not been set (initialized).\n"},
        {"scale unset", [&] { s.drawWithScale(gr, 4, 512, 384, 1, 0); },
         "ImageManager::drawWithScale2: image index 4 has not been set (initialized).\n"},
        {"screen draw below", [&] { s.drawOnScreen(gr, -5, 0.5, 0.5, 1, 1, 0); },
         "ImageManager::drawOnScreen: index (-5) out of range.\n"},
        {"screen draw unset", [&] { s.drawOnScreen(gr, 4, 0.5, 0.5, 1, 1, 0); },
         "ImageManager::drawOnScreen: image index 4 has not been set (initialized).\n"},
        {"fixed above", [&] { s.drawFixedAxisRotation(gr, 128, 0); },
         "ImageManager::drawFixedAxisRotation: index (128 out of range.\n"},
        {"fixed below", [&] { s.drawFixedAxisRotation(gr, -1, 0); },
         "ImageManager::drawFixedAxisRotation: index (-1 out of range.\n"},
        {"fixed unset before its type", [&] { s.drawFixedAxisRotation(gr, 4, 0); },
         "ImageManager::drawFixedAxisRotation: image index 4 has not been set "
         "(initialized).\n"},
        {"fixed without an image", [&] { s.drawFixedAxisRotation(gr, 125, 0); },
         "ImageManager::drawFixedAxisRotation: image index 125 has not been set "
         "(initialized).\n"},
        {"fixed of a plain slot", [&] { s.drawFixedAxisRotation(gr, 2, 0); },
         "ImageManager::drawFixedAxisRotation: invalid type\n"},
        {"box out of order", [&] { s.drawBoxOnScreen(gr, 0.6, 0, 0.5, 1, 255, 0, 0, 0); },
         "ImageManager::drawBoxOnScreen: Something wrong with your corner coordinates.\n"},
        {"box outside", [&] { s.drawBoxOnScreen(gr, 0, -0.1, 0.5, 1, 255, 0, 0, 0); },
         "ImageManager::drawBoxOnScreen: Something wrong with your corner coordinates.\n"},
        {"box not a number", [&] { s.drawBoxOnScreen(gr, 0, NAN, 0.5, 1, 255, 0, 0, 0); },
         "ImageManager::drawBoxOnScreen: Something wrong with your corner coordinates.\n"},
        {"box colour", [&] { s.drawBoxOnScreen(gr, 0, 0, 0.5, 1, 255, 0, 256, 0); },
         "ImageManager::drawBoxOnScreen: Color value(s) out of range.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One capture for each row, so a message can't be credited to the wrong call.
        zeltest::StdoutCapture capture;
        c.call();
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_TRUE(device().draws.empty());
        // A draw that pushed its transform and then refused would leave the depth above 1 and
        // shift whatever is drawn next.
        EXPECT_EQ(g().getTransformDepth(), 1);
    }
    // The refused calls changed no slot.
    EXPECT_TRUE(slots.checkImageSet(2));
    // Refused setters aimed at slot 2 in the table; its type and its scale of 1 / 32 x 10.24 =
    // 0.32 are still those from the start.
    EXPECT_EQ(slots.slot(2).rotationType, 0);
    EXPECT_FLOAT_EQ(slots.slot(2).scale[0], 0.32f);
    EXPECT_FALSE(slots.checkImageSet(125));
    EXPECT_TRUE(slots.checkImageSet(127));
    // The last slot with the last scale entry: the upper ends of both ranges are usable.
    slots.draw(g(), 127, 7, 512, 384, 0);
    EXPECT_EQ(device().draws.size(), 1u);
}

TEST_F(ImageManagerTest, AnUnknownIdLeavesTheSlotUnsetWithTheManagersWarning) {
    // Both slots start out valid, which shows that an unknown id empties a filled slot instead of
    // keeping its old image.
    slots.setImage(9, "IMAGE_SQUARE", 1, 32);
    slots.setScreenImage(10, "IMAGE_SQUARE", 0.1, 32);
    ASSERT_TRUE(slots.checkImageSet(9));

    zeltest::StdoutCapture capture;
    slots.setImage(9, "IMAGE_GONE", 1, 32);
    slots.setScreenImageXY(10, "IMAGE_GONE", 0.1, 32, 0.1, 32);
    // Gives slot 9 the fixed axis type, so that the refusal below comes from the image and not
    // from the type.
    slots.setTypeRotateFixedAxis(9, 0, 0, 1, 0);
    slots.drawFixedAxisRotation(g(), 9, 0);
    slots.drawOnScreen(g(), 10, 0.5, 0.5, 1, 1, 0);
    // The manager's warnings carry a time in front that changes from run to run; it is stripped
    // before the comparison.
    EXPECT_EQ(zeltest::withoutTimePrefixes(capture.text()),
              "[WARNING: ResourceManager::getImage] image with id IMAGE_GONE not found\n"
              "[WARNING: ResourceManager::getImage] image with id IMAGE_GONE not found\n"
              "ImageManager::drawFixedAxisRotation: image index 9 has not been set "
              "(initialized).\n"
              "ImageManager::drawOnScreen: image index 10 has not been set (initialized).\n");
    EXPECT_FALSE(slots.checkImageSet(9));
    EXPECT_FALSE(slots.checkImageSet(10));
    EXPECT_EQ(slots.slot(9).image, nullptr);
    EXPECT_TRUE(device().draws.empty());
}

TEST_F(ImageManagerTest, ResetEmptiesEverySlotButKeepsTheAxes) {
    slots.setImage(0, "IMAGE_WIDE", 3, 64);
    slots.setTypeRotateFixedAxis(0, 4, 5, 6, 7);
    slots.setScreenImage(1, "IMAGE_SQUARE", 0.5, 32);
    slots.reset();
    // A former world slot, a former screen slot and one that was never filled must all look the
    // same after the reset.
    for (int i : {0, 1, 50}) {
        const ImageManager::Slot& s = slots.slot(i);
        EXPECT_FALSE(s.isSet) << i;
        EXPECT_EQ(s.image, nullptr) << i;
        EXPECT_EQ(s.rotationType, 0) << i;
        for (float entry : s.scale) {
            EXPECT_EQ(entry, 1.0f) << i;
        }
    }
    // The axis and offset keep their numbers but have no effect while the type is 0; setting the
    // type again overwrites them.
    EXPECT_EQ(slots.slot(0).axisX, 4);
    EXPECT_EQ(slots.slot(0).offsetY, 7);

    zeltest::StdoutCapture capture;
    slots.draw(g(), 0, 0, 512, 384, 0);
    slots.drawOnScreen(g(), 1, 0.5, 0.5, 1, 1, 0);
    EXPECT_EQ(capture.text(),
              "ImageManager::draw: image index 0 has not been set (initialized).\n"
              "ImageManager::drawOnScreen: image index 1 has not been set (initialized).\n");
    EXPECT_TRUE(device().draws.empty());
}

TEST_F(ImageManagerTest, WithoutAViewNothingIsFilledOrDrawn) {
    // Filled while the view is still attached, so that the draw below is refused for lack of a
    // view and not because the slot is empty.
    slots.setImage(1, "IMAGE_SQUARE", 1, 32);
    slots.view = nullptr;
    zeltest::StdoutCapture capture;
    // Turning metres into a scale needs the view's width, so the slot must stay unset instead of
    // getting a made-up scale.
    slots.setImage(0, "IMAGE_SQUARE", 1, 32);
    slots.draw(g(), 1, 0, 0, 0, 0);
    slots.drawArrow(g(), 0, 0.5, 0.5, 0.1, 0, 0.01, 0.02, 0.5f, 255, 0, 0);
    // The setter, the image draw and the arrow check for the view separately, each printing under
    // its own name.
    EXPECT_EQ(capture.text(), "ImageManager::setImage: not initialized.\n"
                              "ImageManager::draw: not initialized.\n"
                              "ImageManager::drawArrow: not initialized.\n");
    EXPECT_FALSE(slots.checkImageSet(0));
    EXPECT_TRUE(device().draws.empty());
}

} // namespace
