/*
 * Checks the path from a text description to pixels: parseDescription yields image entries with
 * their shapes, render paints one entry on a Canvas, and toRgba8 turns the canvas into bytes. The
 * parsing tests look at the fields and at the error messages, and the canvas tests go through
 * single() to get an entry from a short text. Painted results are compared with geometry worked
 * out by hand, such as areas, perimeters and distances from a pixel's centre, which lies half a
 * pixel in from its corner. The last test holds RgbaPainter to the bytes that render gives.
 */
#include "tools/imagegen/ImageDescription.h"

#include "tools/imagegen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using imagegen::Canvas;
using imagegen::ImageEntry;
using imagegen::parseDescription;
using imagegen::Shape;

constexpr double kPi = std::numbers::pi;

// The one image of a description that must read.
ImageEntry single(const std::string& text) {
    // The checks here are EXPECT and not ASSERT, because ASSERT can only be used in a function
    // returning void. An empty list therefore has to be handled by hand: the caller gets a blank
    // entry instead of front() on an empty vector.
    const imagegen::Description description = parseDescription(text, "test.txt");
    EXPECT_EQ(description.error, "");
    EXPECT_EQ(description.images.size(), 1u);
    return description.images.empty() ? ImageEntry{} : description.images.front();
}

// Adds up coverage as an area in pixels: a fully painted opaque pixel counts 1 and one half
// covered counts 0.5.
double totalAlpha(const Canvas& canvas) {
    double sum = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            sum += canvas.at(x, y).a;
        }
    }
    return sum;
}

TEST(ImageDescription, ReadsEntriesWithTheirGroupsPathsAndShapes) {
    const imagegen::Description description = parseDescription(R"(# the eyes
image IMAGE_EYE_OPEN size=20x16   # group defaults to common
    ellipse 10 8 7 6 fill=#fff outline=#102030/1.5
group fixtures
image FIXTURE_MASS size=64x64 path=ball
    circle 32 32 30 fill=radial(#ffffff,#00000080,20,20,40) glow=#ff000080/3 rot=90
image OTHER size=8x8 group=extra border=painted when=start
    line 1,1 7,7 4,1 width=2 fill=linear(#f00,#00f,0,0,8,0) repeat=3 about=1,2 opacity=0.5
)",
                                                               "test.txt");
    ASSERT_EQ(description.error, "");
    ASSERT_EQ(description.images.size(), 3u);

    const ImageEntry& eye = description.images[0];
    EXPECT_EQ(eye.id, "IMAGE_EYE_OPEN");
    EXPECT_EQ(eye.group, "common");
    // Without path= the file name comes from the id, in lower case and without its IMAGE_ prefix;
    // OTHER below has no prefix and becomes "other".
    EXPECT_EQ(eye.path, "eye_open");
    EXPECT_EQ(eye.width, 20);
    EXPECT_EQ(eye.height, 16);
    EXPECT_FALSE(eye.paintedBorder);
    EXPECT_FALSE(eye.atStart);
    ASSERT_EQ(eye.shapes.size(), 1u);
    const Shape& ellipse = eye.shapes[0];
    EXPECT_EQ(ellipse.kind, Shape::Kind::Ellipse);
    EXPECT_EQ(ellipse.line, 3);
    // In the short form a digit stands for a doubled pair, so #fff is ffffff and red is 255 / 255.
    EXPECT_DOUBLE_EQ(ellipse.fill.from.r, 1.0);
    EXPECT_DOUBLE_EQ(ellipse.outline.g, 0x20 / 255.0);
    EXPECT_DOUBLE_EQ(ellipse.outlineWidth, 1.5);
    // Turning happens about the image centre unless the shape names a point.
    EXPECT_DOUBLE_EQ(ellipse.pivot.x, 10);
    EXPECT_DOUBLE_EQ(ellipse.pivot.y, 8);

    const ImageEntry& mass = description.images[1];
    // The group line holds for the images after it, until one names its own with group=, as OTHER
    // does.
    EXPECT_EQ(mass.group, "fixtures");
    EXPECT_EQ(mass.path, "ball");
    EXPECT_EQ(mass.shapes[0].fill.kind, imagegen::Paint::Kind::Radial);
    // Eight digits carry alpha in the last two, here 0x80 = 128, or about 0.502. The values after
    // the two colours are the centre and then the radius.
    EXPECT_DOUBLE_EQ(mass.shapes[0].fill.to.a, 0x80 / 255.0);
    EXPECT_DOUBLE_EQ(mass.shapes[0].fill.radius, 40);
    EXPECT_DOUBLE_EQ(mass.shapes[0].glowRadius, 3);
    EXPECT_DOUBLE_EQ(mass.shapes[0].rotation, 90);

    const ImageEntry& other = description.images[2];
    EXPECT_EQ(other.group, "extra");
    EXPECT_EQ(other.path, "other");
    EXPECT_TRUE(other.paintedBorder);
    EXPECT_TRUE(other.atStart);
    const Shape& line = other.shapes[0];
    EXPECT_EQ(line.points.size(), 3u);
    EXPECT_DOUBLE_EQ(line.width, 2);
    EXPECT_EQ(line.repeat, 3);
    EXPECT_DOUBLE_EQ(line.pivot.y, 2);
    EXPECT_DOUBLE_EQ(line.opacity, 0.5);
    EXPECT_DOUBLE_EQ(line.fill.to.b, 1.0);
}

TEST(ImageDescription, RefusesFaultsNamingTheFileAndLine) {
    const std::string image = "image A size=8x8\n";
    // Some expected errors are just fragments of the message, which is why find is used below.
    // 1e999 is too large for a double and must be refused as a number instead of becoming
    // infinity.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"circle 4 4 2 fill=#fff", "test.txt:1: a shape before the first image line"},
        {"image A\n circle 4 4 2 fill=#fff", "test.txt:1: the image A has no size=WIDTHxHEIGHT"},
        {"image A size=0x8", "test.txt:1: the width must be a whole number from 1 to 4096"},
        {"image A size=8x8.5", "test.txt:1: the height must be a whole number from 1 to 4096"},
        {"image A size=8x8", "test.txt:1: the image A has no shapes"},
        {"image a/b size=8x8", "test.txt:1: the id \"a/b\" is not made of letters"},
        {"image A size=8x8 group=../up", "test.txt:1: the group \"../up\" is not made of"},
        {"image A size=8x8 shade=3", "test.txt:1: unknown image option \"shade=3\""},
        {image + "hexagon 1 2 3", "test.txt:2: unknown shape \"hexagon\""},
        {image + "circle 4 4 fill=#fff", "test.txt:2: circle takes 3 numbers"},
        {image + "circle 4 4 x fill=#fff", "test.txt:2: \"x\" is not a number"},
        {image + "circle 4 4 1e999 fill=#fff", "test.txt:2: \"1e999\" is not a number"},
        {image + "circle 4 4 -2 fill=#fff", "test.txt:2: the radius must be above 0"},
        {image + "circle 4 4 2 fill=#ffff", "test.txt:2: \"#ffff\" is not a colour"},
        {image + "circle 4 4 2 fill=#gggggg", "test.txt:2: \"#gggggg\" is not a colour"},
        {image + "circle 4 4 2", "test.txt:2: circle paints nothing"},
        {image + "circle 4 4 2 fill=none", "test.txt:2: circle paints nothing"},
        {image + "circle 4 4 2 fill=#fff spin=3", "test.txt:2: unknown option \"spin=3\""},
        {image + "circle 4 4 2 fill=#fff width=2", "test.txt:2: unknown option \"width=2\""},
        {image + "circle 4 4 2 outline=#fff", "test.txt:2: outline should read COLOUR/SIZE"},
        {image + "circle 4 4 2 fill=radial(#fff,#000,1,1)", "radial(...) takes 5 values"},
        {image + "circle 4 4 2 fill=linear(#fff,#000,1,1,1,1)", "needs two different ends"},
        {image + "circle 4 4 2 fill=#fff opacity=2", "test.txt:2: opacity runs from 0 to 1"},
        {image + "circle 4 4 2 fill=#fff repeat=0", "repeat must be a whole number"},
        {image + "line 1,1 6,6 fill=#fff", "test.txt:2: line needs width=W"},
        {image + "line 1,1 width=1 fill=#fff", "line takes at least 2 points X,Y"},
        {image + "poly 1,1 6,6 fill=#fff", "poly takes at least 3 points X,Y"},
        {image + "poly 1,1 6;6 2,5 fill=#fff", "\"6;6\" is not a point X,Y"},
        {image + "rect 6 6 1 1 fill=#fff", "rect takes its top-left corner first"},
        {image + "arc 4 4 2 90 45 width=1 fill=#fff", "an arc runs from a smaller angle"},
        {image + "star 4 4 3 1 1 fill=#fff", "the number of points must be a whole number"},
        {image + "circle 4 4 2 fill=#fff\n" + image + "circle 4 4 2 fill=#fff",
         "test.txt:3: the id A is described twice"},
        {"image A size=8x8 path=p\n circle 4 4 2 fill=#fff\nimage B size=8x8 path=p",
         "test.txt:3: another image already uses the file p in the group common"},
        {"group\n", "test.txt:1: a group line reads \"group NAME\""},
    };
    for (const auto& c : cases) {
        const imagegen::Description description = parseDescription(c.text, "test.txt");
        EXPECT_NE(description.error.find(c.error), std::string::npos)
            << c.text << "\n gave: " << description.error;
        // One fault discards the whole description, including images that were complete before it,
        // such as the first A in the case of the repeated id.
        EXPECT_TRUE(description.images.empty()) << c.text;
    }
}

// Anti-aliased shapes cover very nearly their true area, whatever their direction.
TEST(ImageCanvas, ShapesCoverTheirAreaWithSmoothEdges) {
    // The areas follow from the shapes. Rounding by 5 costs the four corners (4 - pi) * 25, about
    // 21.5 of the 800. A line adds a half circle of radius 3 at both ends, together pi * 9. The
    // half ring likewise gains pi * 4 from its ends, but the full ring has none. The outline of 3
    // lies inside the circle, between radius 17 and 20. Opacity scales the sum without changing
    // the shape.
    const struct {
        std::string shape;
        double area;
    } cases[] = {
        {"circle 32 32 20 fill=#fff", kPi * 400},
        {"ellipse 32 32 24 10 fill=#fff", kPi * 240},
        {"ellipse 32 32 24 10 fill=#fff rot=37", kPi * 240},
        {"rect 10 20 50 40 fill=#fff", 800},
        {"rect 10 20 50 40 fill=#fff rot=30", 800},
        {"rect 10 20 50 40 round=5 fill=#fff", 800 - (4 - kPi) * 25},
        {"poly 10,10 54,10 10,40 fill=#fff", 44 * 30 / 2.0},
        // A self-crossing outline: the two triangles of a bow tie.
        {"poly 10,10 50,50 50,10 10,50 fill=#fff", 2 * 40 * 20 / 2.0},
        {"line 10,32 50,32 width=6 fill=#fff", 40 * 6 + kPi * 9},
        {"arc 32 32 20 0 360 width=4 fill=#fff", kPi * (22 * 22 - 18 * 18)},
        {"arc 32 32 20 0 180 width=4 fill=#fff", kPi * (22 * 22 - 18 * 18) / 2 + kPi * 4},
        {"circle 32 32 20 fill=none outline=#fff/3", kPi * (400 - 17 * 17)},
        {"circle 32 32 20 fill=#fff opacity=0.25", kPi * 400 / 4},
    };
    for (const auto& c : cases) {
        const ImageEntry image = single("image T size=64x64\n" + c.shape);
        const Canvas canvas = imagegen::render(image);
        // The tolerance is 1 percent of the area, for example about 12.6 pixels for the circle of
        // radius 20.
        EXPECT_NEAR(totalAlpha(canvas), c.area, c.area * 0.01) << c.shape;
    }

    // Smooth edges: about one partly covered pixel per pixel of outline, in every direction.
    const struct {
        // The circle gives about 125.7. For half axes 24 and 10 the formula uses 3 * (24 + 10) =
        // 102 and the product of 3 * 24 + 10 = 82 and 24 + 3 * 10 = 54, giving about 111.4.
        std::string shape;
        double perimeter;
    } edges[] = {
        {"circle 32 32 20 fill=#fff", 2 * kPi * 20},
        // Ramanujan's approximation of the ellipse's perimeter.
        {"ellipse 32 32 24 10 fill=#fff", kPi * (3 * 34 - std::sqrt(82.0 * 54.0))},
    };
    for (const auto& e : edges) {
        const Canvas canvas = imagegen::render(single("image T size=64x64\n" + e.shape));
        int partial = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const double a = canvas.at(x, y).a;
                // The comparison adds 1 or 0. Pixels within 0.05 of empty or full are left out, as
                // the outline barely touches them.
                partial += a > 0.05 && a < 0.95;
            }
        }
        // For the circle this allows roughly 75 to 176 partial pixels. Hard edges would give none,
        // and a blur several pixels wide would give too many.
        EXPECT_GT(partial, 0.6 * e.perimeter) << e.shape;
        EXPECT_LT(partial, 1.4 * e.perimeter) << e.shape;
    }
    const Canvas circle = imagegen::render(single("image T size=64x64\ncircle 32 32 20 fill=#fff"));
    EXPECT_DOUBLE_EQ(circle.at(32, 32).a, 1.0);
    // The centre of this pixel is 21.5 rows below the circle's centre, 1.5 beyond the edge and so
    // clear of the smoothing.
    EXPECT_DOUBLE_EQ(circle.at(32, 53).a, 0.0);
}

TEST(ImageCanvas, GradientsRunBetweenTheirColours) {
    const Canvas linear = imagegen::render(
        single("image T size=40x4\nrect 0 0 40 4 fill=linear(#ff0000,#0000ff,10,0,30,0)"));
    // At x = 2.5 the pixel lies before the gradient's start at 10 and keeps the first colour; x =
    // 37.5 lies past the end at 30 and keeps the last.
    const imagegen::Pixel left = linear.at(2, 2);
    const imagegen::Pixel middle = linear.at(20, 2); // centre 20.5: just past half way
    const imagegen::Pixel right = linear.at(37, 2);
    EXPECT_DOUBLE_EQ(left.r, 1.0);
    EXPECT_DOUBLE_EQ(left.b, 0.0);
    // The share of blue is (20.5 - 10) / (30 - 10) = 0.525, which leaves 0.475 of red.
    EXPECT_NEAR(middle.r, 0.475, 1e-9);
    EXPECT_NEAR(middle.b, 0.525, 1e-9);
    EXPECT_DOUBLE_EQ(right.b, 1.0);

    // Towards a transparent colour the mix stays red instead of passing through black.
    const Canvas radial = imagegen::render(single(
        "image T size=41x41\ncircle 20.5 20.5 20 fill=radial(#ff0000,#ff000000,20.5,20.5,10)"));
    const imagegen::Pixel centre = radial.at(20, 20);
    const imagegen::Pixel half = radial.at(25, 20); // 5 pixels out: half way
    EXPECT_DOUBLE_EQ(centre.a, 1.0);
    EXPECT_NEAR(half.a, 0.5, 1e-9);
    // The canvas holds colours already multiplied by alpha, so r is 0.5 here and dividing by alpha
    // gives back the full red.
    EXPECT_NEAR(half.r / half.a, 1.0, 1e-9);
    // 14 pixels out is inside the circle of radius 20 but past the gradient's radius of 10, so the
    // last colour, fully transparent, applies.
    EXPECT_DOUBLE_EQ(radial.at(34, 20).a, 0.0);
}

TEST(ImageCanvas, GlowFadesOutsideThePaintedPart) {
    const Canvas canvas =
        imagegen::render(single("image T size=40x40\ncircle 20 20 4 fill=#fff glow=#ff0000/8"));
    // Along the middle row from the edge outwards (pixel centres 4.5 to 12.5 beyond the edge).
    double previous = 1.0;
    // The loop has to stop at x = 32. That pixel's centre is about 12.51 from the circle's centre,
    // past the glow's end at 4 + 8 = 12, so its alpha is 0; one step further would compare 0 with
    // 0 and fail the strict test.
    for (int x = 24; x < 33; ++x) {
        const double a = canvas.at(x, 20).a;
        EXPECT_LT(a, previous) << x;
        previous = a;
    }
    // The glow falls with the square of what is left of its reach. This pixel is about 5.52 from
    // the centre, 1.52 beyond the edge, so 1 - 1.52 / 8 is about 0.81 and its square about 0.656.
    EXPECT_NEAR(canvas.at(25, 19).a, std::pow(1 - (std::hypot(5.5, 0.5) - 4) / 8, 2), 1e-9);
    EXPECT_DOUBLE_EQ(canvas.at(33, 20).a, 0.0);
    // The glow is pure red, so full green can only come from the white fill on top of it.
    EXPECT_DOUBLE_EQ(canvas.at(20, 20).g, 1.0) << "the fill lies over its glow";
}

TEST(ImageCanvas, RepeatedShapesTurnAboutTheirPivot) {
    // Without step= the four copies share a full turn, 90 degrees apart, about the image's centre
    // at 16,16.
    const Canvas canvas =
        imagegen::render(single("image T size=32x32\nrect 14 2 18 9 fill=#fff repeat=4"));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A quarter turn (clockwise on screen) carries (x, y) to (31 - y, x).
            ASSERT_NEAR(canvas.at(x, y).a, canvas.at(31 - y, x).a, 1e-9) << x << "," << y;
        }
    }
    EXPECT_DOUBLE_EQ(canvas.at(16, 5).a, 1.0);
    // This is pixel (16, 5) after a quarter turn: (31 - 5, 16). Pixel (10, 10) below lies between
    // two arms of the cross.
    EXPECT_DOUBLE_EQ(canvas.at(26, 16).a, 1.0);
    EXPECT_DOUBLE_EQ(canvas.at(10, 10).a, 0.0);

    // With a step the copies move instead: three turned rects, 10 pixels apart.
    const Canvas stepped = imagegen::render(
        single("image T size=40x20\nrect 2 8 6 12 fill=#fff rot=45 about=4,10 repeat=3 step=10,0"));
    for (int y = 0; y < 20; ++y) {
        // x stops at 19 because the copies are centred at 4, 14 and 24. Columns 20 to 29 hold the
        // last copy and have nothing to match 10 pixels further on.
        for (int x = 0; x < 20; ++x) {
            ASSERT_NEAR(stepped.at(x, y).a, stepped.at(x + 10, y).a, 1e-9) << x << "," << y;
        }
    }
    EXPECT_DOUBLE_EQ(stepped.at(24, 10).a, 1.0);
    // A fourth copy would cover this pixel, so it shows that repeat=3 counts the original as one
    // of the three.
    EXPECT_DOUBLE_EQ(stepped.at(34, 10).a, 0.0);
    const Canvas one =
        imagegen::render(single("image T size=40x20\nrect 2 8 6 12 fill=#fff rot=45 about=4,10"));
    // The sums agree because the copies do not overlap: a 4 by 4 square turned by 45 degrees
    // reaches about 2.83 from its centre, less than half the step of 10.
    EXPECT_NEAR(totalAlpha(stepped), 3 * totalAlpha(one), 1e-9);
}

TEST(ImageCanvas, TransparentPixelsKeepTheNearestColourAndTheBorderIsChecked) {
    const ImageEntry image = single("image T size=16x16\ncircle 8 8 3 fill=#20c040");
    const std::vector<std::uint8_t> rgba = imagegen::render(image).toRgba8();
    // The corner is far outside the circle, so its alpha is 0, yet it carries the circle's colour
    // and not black. Smooth scaling that mixes neighbouring pixels then has no black to draw into
    // the edge.
    const std::size_t corner = 0;
    EXPECT_EQ(rgba[corner + 3], 0);
    EXPECT_EQ(rgba[corner + 0], 0x20);
    EXPECT_EQ(rgba[corner + 1], 0xc0);
    EXPECT_EQ(rgba[corner + 2], 0x40);
    // Rows follow one another with four bytes a pixel, so pixel (8, 8) starts at byte (8 * 16 + 8)
    // * 4 = 544 and its alpha is byte 547.
    const std::size_t centre = (8 * 16 + 8) * 4;
    EXPECT_EQ(rgba[centre + 3], 255);
    EXPECT_TRUE(imagegen::borderIsClear(rgba, 16, 16));

    // With its centre at y = 15 and a radius of 3 the circle runs over the bottom edge at 16, so
    // the last row is painted.
    const ImageEntry touching = single("image T size=16x16\ncircle 8 15 3 fill=#20c040");
    EXPECT_FALSE(imagegen::borderIsClear(imagegen::render(touching).toRgba8(), 16, 16));

    // Between two colours each transparent pixel takes the nearer one, across and down.
    const struct {
        std::string text;
        bool across;
    } pairs[] = {
        {"image T size=20x5 border=painted\nrect 0 0 4 5 fill=#f00\nrect 16 0 20 5 fill=#00f",
         true},
        {"image T size=5x20 border=painted\nrect 0 0 5 4 fill=#f00\nrect 0 16 5 20 fill=#00f",
         false},
    };
    for (const auto& pair : pairs) {
        const std::vector<std::uint8_t> split = imagegen::render(single(pair.text)).toRgba8();
        for (int y = 0; y < (pair.across ? 5 : 20); ++y) {
            for (int x = 0; x < (pair.across ? 20 : 5); ++x) {
                const int along = pair.across ? x : y;
                const std::size_t at = (static_cast<std::size_t>(y) * (pair.across ? 20 : 5) +
                                        static_cast<std::size_t>(x)) *
                                       4;
                // Pixels 0 to 3 and 16 to 19 are painted. Pixel 9 is 6 away from 3 and 7 away from
                // 16, so it takes red; pixel 10 is 7 and 6 away and takes blue. The gap has an
                // even number of pixels, so there is no tie.
                const bool red = along < 10;
                EXPECT_EQ(split[at + 0], red ? 255 : 0) << pair.text << " " << x << "," << y;
                EXPECT_EQ(split[at + 2], red ? 0 : 255) << pair.text << " " << x << "," << y;
                EXPECT_EQ(split[at + 3], along < 4 || along >= 16 ? 255 : 0) << x << "," << y;
            }
        }
    }
}

// Where two byte pictures first differ, or npos.
std::size_t firstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
    // Pictures of different sizes count as different even if one begins with the other: the result
    // is then the shorter length, not npos. Equal sizes are also what std::mismatch needs below,
    // as it is given no end for b.
    if (a.size() != b.size()) {
        return std::min(a.size(), b.size());
    }
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    return at.first == a.end() ? std::string::npos : static_cast<std::size_t>(at.first - a.begin());
}

// The painter paints a band of rows at a time and keeps its memory from one picture to the next;
// every picture must still come out as the whole canvas gives it, shapes across band borders,
// pictures that shrink and grow, one fully painted and one with nothing painted.
TEST(ImageCanvas, PainterGivesEachPictureAsTheWholeCanvasDoes) {
    // The order matters as well as the content: a large picture is followed by a small one, then
    // by one of the greatest width allowed, 4096, then by a tall one. The circle of the last
    // picture lies wholly outside its canvas, so anything left over from the picture before would
    // show.
    const std::string pictures[] = {
        "image A size=200x300\n"
        "circle 100 150 90 fill=radial(#ff8000,#0040ff80,100,150,90) glow=#ffff0080/12\n"
        "rect 20 40 180 120 fill=linear(#ff0000,#00ff00,20,40,180,120) rot=25 opacity=0.7\n"
        "poly 10,290 190,200 100,160 fill=none outline=#102030/2.5\n"
        "line 5,5 195,295 60,250 width=3 fill=#ffffff80\n"
        "arc 100 150 60 200 340 width=4 fill=#00ffff",
        "image B size=40x30\ncircle 20 15 6 fill=#20c040",
        "image C size=4096x10\nrect 100 2 4000 8 round=2 fill=#8040c0 glow=#ffffff/3",
        "image D size=130x260 border=painted\n"
        "rect 0 0 130 260 fill=linear(#000000,#ffffff,0,0,0,260)\n"
        "star 65 130 60 25 7 fill=#ff000080 repeat=3",
        "image E size=40x30\ncircle -50 -50 5 fill=#fff",
    };
    // Made once, outside the loop, so that its memory really passes from picture to picture; a new
    // painter for each would hide leftovers.
    imagegen::RgbaPainter painter;
    for (const std::string& text : pictures) {
        const ImageEntry image = single(text);
        // The bytes must match exactly, with no tolerance. A reported offset n belongs to pixel n
        // / 4, counted along the rows from the top left.
        EXPECT_EQ(firstDifference(painter.paint(image), imagegen::render(image).toRgba8()),
                  std::string::npos)
            << text;
    }
}

} // namespace
