/*
 * Exercises the drawing context on a recording video device and compares what reached the device
 * with hand-worked values. The fixture starts the environment and clears the record; a test then
 * sets state or transforms through the context, draws, and reads back vertices, world matrices,
 * render states or clears. Images come from a white PNG written and loaded during the test, and
 * loading also clears the record, so draws are counted from that point. The matrix step test and
 * the strip memory test need no device and run without the fixture. Refused input is checked by
 * capturing standard output and comparing the whole text, so the wording and order of messages
 * matter.
 */
#include "framework/Game.h"
#include "framework/Rect.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinGraphics.h"
#include "framework/windows/WinImage.h"
#include "framework/windows/WinTriStrip.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/PngWriter.h"
#include "support/RecordingVideo.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::Matrix;
using platform::RenderState;
using Tarn::winEnv;

// A float cannot hold pi/2 exactly, so the cosine of this angle comes out tiny instead of zero.
// Points turned by it have to be compared with a tolerance, as samePoint does.
constexpr float kHalfPi = 1.5707963f;

// Where the matrix takes the point (x, y).
std::pair<float, float> apply(const Matrix& matrix, float x, float y) {
    // The transform writes four components. The point goes in with z = 0 and only x and y are read
    // back, which is enough for the flat scalings, turns and shifts tested here.
    float out[4];
    matrix.transform(x, y, 0.0f, out);
    return {out[0], out[1]};
}

// Returns an AssertionResult instead of a bool so that a failed EXPECT_TRUE prints both points.
testing::AssertionResult samePoint(std::pair<float, float> actual, float x, float y) {
    if (zeltest::near(actual.first, x, 1e-4) && zeltest::near(actual.second, y, 1e-4)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "(" << actual.first << ", " << actual.second
                                       << ") instead of (" << x << ", " << y << ")";
}

// Stops at the first differing element in row order and names its indices. The tolerance is needed
// where two call sequences reach the same matrix through different roundings; tests that expect
// identical values use == instead.
testing::AssertionResult sameMatrix(const Matrix& actual, const Matrix& expected) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!zeltest::near(actual.m[r][c], expected.m[r][c], 1e-5)) {
                return testing::AssertionFailure()
                       << "differs at [" << r << "][" << c << "]: " << actual.m[r][c]
                       << " instead of " << expected.m[r][c];
            }
        }
    }
    return testing::AssertionSuccess();
}

// The environment on the recording device, and its graphics context.
class GraphicsTest : public zeltest::HeadlessTest {
protected:
    // GoogleTest builds a new fixture for each test, so the environment is started before every
    // test body. Forgetting afterwards drops what startup sent to the device; without it the exact
    // draw counts could include calls the test did not make.
    GraphicsTest() {
        startEnvironment(968, 726, "graphics");
        device().forget();
    }

    // The cast is unchecked: it holds only while the environment's graphics context really is a
    // WinGraphics, and only after startEnvironment has run.
    Tarn::WinGraphics& g() { return static_cast<Tarn::WinGraphics&>(*winEnv().getGraphics()); }
    Tarn::WinD3DInterface& d3d() { return *winEnv().d3d(); }
    zeltest::RecordingVideoDevice& device() { return video.device(); }

    // A white image of the size with its texture, as the device makes it.
    std::unique_ptr<Tarn::WinImage> image(int width, int height) {
        const std::string path = folder.file("white.png");
        // EXPECT is used here and below because the ASSERT macros return without a value and so do
        // not compile in a function that returns one. A failure is therefore reported, but the
        // function carries on.
        EXPECT_TRUE(zeltest::writeRgbaPng(
            path, width, height,
            std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFFFFFFFF)));
        Tarn::ImageInfo info;
        bool scaled = false;
        zeltest::StdoutCapture quiet; // the warnings of a limited texture
        auto texture = d3d().loadTexture(path, info, scaled);
        quiet.text();
        EXPECT_NE(texture, nullptr);
        // The image gets its own size from info, not the size of the texture, which may be larger
        // through padding or smaller through a device limit. The scaled flag travels with it,
        // because the drawing code needs it to choose what texture coordinates are measured
        // against.
        auto made = std::make_unique<Tarn::WinImage>(nullptr, "images/white");
        made->setTexture(std::move(texture), info.width, info.height, scaled);
        device().forget();
        return made;
    }

    // The world matrix the device drew the last draw under.
    const Matrix& lastWorld() { return device().draws.back().world; }
};

TEST_F(GraphicsTest, StartsWhiteAtDepthZeroWithTheIdentityOnTheStack) {
    EXPECT_EQ(g().getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(g().getZ(), 0.0f);
    // The base matrix counts as one level, so an untouched stack has depth 1, not 0.
    EXPECT_EQ(g().getTransformDepth(), 1);
    EXPECT_EQ(g().top(), Matrix::identity());
    EXPECT_EQ(g().getWidth(), 968);
    EXPECT_EQ(g().getHeight(), 726);
}

TEST_F(GraphicsTest, TransformsComposeInTheirOrderAndSense) {
    struct Case {
        const char* what;
        std::function<void(Tarn::Graphics&)> transform;
        float x, y;             // a point of the image
        float screenX, screenY; // where it lands
    };
    const Case cases[] = {
        // The usual sequence: scaled and turned about the image's centre, then placed.
        {"scale, rotate, translate",
         [](Tarn::Graphics& g) {
             // Plain calls act in the order written. The point (10, 0) is scaled to (20, 0),
             // turned up to (0, -20), then shifted to (100, 30).
             g.scale(2, 3);
             g.rotateRad(kHalfPi);
             g.translate(100, 50);
         },
         10, 0, 100, 30},
        {"translate then scale scales the offset too",
         [](Tarn::Graphics& g) {
             // The later scale also multiplies the shift: (1, 1) moves to (101, 51) and then
             // becomes (202, 153). The preScale case further down makes the same two calls with
             // the pre form and gets (102, 53), since there the point is scaled to (2, 3) before
             // it is shifted.
             g.translate(100, 50);
             g.scale(2, 3);
         },
         1, 1, 202, 153},
        // With y down, rotateRad and rotateDeg turn counter-clockwise as seen: right to up.
        {"rotateRad turns counter-clockwise", [](Tarn::Graphics& g) { g.rotateRad(kHalfPi); }, 10,
         0, 0, -10},
        {"rotateDeg turns counter-clockwise", [](Tarn::Graphics& g) { g.rotateDeg(90); }, 10, 0, 0,
         -10},
        // About the screen origin after the translation: the image ends up above the origin.
        {"translate then rotateDeg",
         [](Tarn::Graphics& g) {
             // The image's origin moves to (100, 0) first, and the turn about the screen origin
             // then carries it up to (0, -100).
             g.translate(100, 0);
             g.rotateDeg(90);
         },
         0, 0, 0, -100},
        // The pre forms act first, about the image's own centre, in the opposite sense.
        {"translate then preRotateDeg",
         [](Tarn::Graphics& g) {
             // The pre form turns the point before the shift and the other way round: (10, 0) goes
             // down to (0, 10), and the translation makes it (100, 10).
             g.translate(100, 0);
             g.preRotateDeg(90);
         },
         10, 0, 100, 10},
        {"preRotateRad turns clockwise", [](Tarn::Graphics& g) { g.preRotateRad(kHalfPi); }, 10, 0,
         0, 10},
        {"preScale acts before the translation",
         [](Tarn::Graphics& g) {
             g.translate(100, 50);
             g.preScale(2, 3);
         },
         1, 1, 102, 53},
        {"preTranslate acts before the scale",
         [](Tarn::Graphics& g) {
             // The shift is applied first and then scaled: (0, 0) becomes (5, 5) and then (10,
             // 15).
             g.scale(2, 3);
             g.preTranslate(5, 5);
         },
         0, 0, 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on a pushed copy of the identity and pops it again, so no case inherits
        // the transform of the one before. The check after the pop confirms that the base matrix
        // was left untouched.
        g().pushTransform();
        c.transform(g());
        EXPECT_TRUE(samePoint(apply(g().top(), c.x, c.y), c.screenX, c.screenY));
        g().popTransform();
        EXPECT_EQ(g().top(), Matrix::identity());
    }
}

TEST_F(GraphicsTest, ThePreFormsInReverseOrderGiveThePlainSequence) {
    g().pushTransform();
    g().scale(1.5f, 0.5f);
    g().rotateRad(0.7f);
    g().translate(300, 200);
    const Matrix plain = g().top();
    g().popTransform();

    g().pushTransform();
    // With the pre forms the last call acts first, so the calls run backwards: a point is still
    // scaled, then turned, then shifted. The angle changes sign because preRotateRad turns in the
    // opposite sense to rotateRad.
    g().preTranslate(300, 200);
    g().preRotateRad(-0.7f);
    g().preScale(1.5f, 0.5f);
    EXPECT_TRUE(sameMatrix(g().top(), plain));
    g().popTransform();
}

// The stack's steps are computed without the full product; they must give its every bit, for
// ordinary matrices and for those with signed zeros, tiny and huge elements, infinities and NaNs.
TEST(MatrixSteps, GiveTheFullProductsBitForBit) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // 1e-41f is subnormal and 3e38f lies close to the largest float, so products with them can
    // lose bits or overflow to infinity even when the inputs are finite. The two zeros differ only
    // in their sign bit.
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-41f, 3e38f, -3e38f, kInf, -kInf, kNaN};
    // The fixed seed makes every run use the same sequence, so a failing index from the trace can
    // be reproduced. Adding or removing a draw from this generator changes all the cases after it.
    std::mt19937 random(91);
    std::uniform_real_distribution<float> ordinary(-500.0f, 500.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    // An element: mostly ordinary, else one of the special values (only finite ones unless
    // allowed).
    const auto element = [&](bool nonFinite) {
        // Values 0 to 5 of 0 to 9 give an ordinary number, about 60 per cent. The rest pick a
        // special value, and where only finite ones are allowed an infinity or NaN is replaced by
        // another ordinary number.
        const int choice = pick(random);
        if (choice < 6) {
            return ordinary(random);
        }
        const float value = special[pick(random)];
        return nonFinite || std::isfinite(value) ? value : ordinary(random);
    };
    const auto same = [](const Matrix& a, const Matrix& b) {
        // Compares bytes, not values. With ==, 0.0f and -0.0f would count as equal and a NaN would
        // differ even from itself, so neither a lost sign nor a matching NaN could be judged
        // correctly.
        return std::memcmp(a.m, b.m, sizeof a.m) == 0;
    };
    for (int i = 0; i < 4000; ++i) {
        SCOPED_TRACE(i);
        // A quarter of the cases may hold infinities and NaNs.
        const bool nonFinite = i % 4 == 3;
        Matrix m;
        for (auto& row : m.m) {
            for (float& value : row) {
                value = element(nonFinite);
            }
        }
        const float a = element(nonFinite);
        const float b = element(nonFinite);
        // In a product the left factor acts first. The then forms must therefore equal the step
        // multiplied on the right of m, and the first forms below the step multiplied on the left.
        // The same a serves as a scale, an angle in radians and an offset.
        EXPECT_TRUE(same(m.thenScaled(a, b), m * Matrix::scaling(a, b)));
        EXPECT_TRUE(same(m.thenRotatedZ(a), m * Matrix::rotationZ(a)));
        EXPECT_TRUE(same(m.thenTranslated(a, b), m * Matrix::translation(a, b)));
        EXPECT_TRUE(same(m.firstScaled(a, b), Matrix::scaling(a, b) * m));
        EXPECT_TRUE(same(m.firstRotatedZ(a), Matrix::rotationZ(a) * m));
        EXPECT_TRUE(same(m.firstTranslated(a, b), Matrix::translation(a, b) * m));
    }
}

TEST_F(GraphicsTest, TheStackKeepsItsBaseMatrix) {
    g().pushTransform();
    g().translate(10, 0);
    g().pushTransform();
    g().scale(2, 2);
    // The base plus two pushes. The scale went only into the top copy, so the pop brings back the
    // plain translation by (10, 0).
    EXPECT_EQ(g().getTransformDepth(), 3);
    g().popTransform();
    EXPECT_EQ(g().top(), Matrix::translation(10, 0));
    g().popTransform();
    EXPECT_EQ(g().getTransformDepth(), 1);

    // Popping the base does nothing: the base keeps what was done to it.
    g().translate(5, 7);
    // Popped twice, so that a depth falling below 1 on repeated calls would show as well.
    g().popTransform();
    g().popTransform();
    EXPECT_EQ(g().getTransformDepth(), 1);
    EXPECT_EQ(g().top(), Matrix::translation(5, 7));
}

TEST_F(GraphicsTest, ImagesUploadTheTopMatrixOnlyWhenTheDeviceLacksIt) {
    const auto white = image(64, 32);
    auto draw = [&] { g().drawImage(white.get()); };
    // The starting count is taken when the lambda is created, so uploads made during startup and
    // while loading the image are left out.
    auto uploads = [&, start = d3d().worldMatrixChanges()] {
        return d3d().worldMatrixChanges() - start;
    };

    // Centred on the origin, not placed at its top-left corner.
    draw();
    // Vertices 0 and 3 are opposite corners, so these four values fix the quad: a 64 x 32 image
    // runs from (-32, -16) to (32, 16).
    ASSERT_EQ(device().draws.size(), 1u);
    EXPECT_EQ(device().draws[0].vertices[0].x, -32.0f);
    EXPECT_EQ(device().draws[0].vertices[0].y, -16.0f);
    EXPECT_EQ(device().draws[0].vertices[3].x, 32.0f);
    EXPECT_EQ(device().draws[0].vertices[3].y, 16.0f);

    // A run of images under one transform costs one upload; a push keeps the matrix current.
    g().pushTransform();
    g().translate(100, 50);
    draw();
    draw();
    g().pushTransform();
    draw();
    // Four draws but two uploads: one for the first draw under the identity, and one shared by the
    // three under the translation. The inner push copies the top matrix without changing its
    // value, so it costs nothing.
    EXPECT_EQ(uploads(), 2u);
    EXPECT_EQ(lastWorld(), Matrix::translation(100, 50));
    g().popTransform();
    g().popTransform();

    // After the pop the restored matrix is uploaded again.
    draw();
    EXPECT_EQ(lastWorld(), Matrix::identity());

    // Shapes draw in screen pixels under the identity; the next image uses the top again.
    g().pushTransform();
    g().translate(200, 0);
    draw();
    g().drawLine(0, 0, 10, 10);
    EXPECT_EQ(lastWorld(), Matrix::identity());
    draw();
    EXPECT_EQ(lastWorld(), Matrix::translation(200, 0));

    // A new frame sets the device's world matrix to the identity: the top goes up again.
    d3d().beginFrame();
    draw();
    EXPECT_EQ(lastWorld(), Matrix::translation(200, 0));
    d3d().endFrame();
    g().popTransform();
}

TEST_F(GraphicsTest, ImagesAreWhiteUnlessColourisedAndLieAtTheCurrentDepth) {
    const auto white = image(16, 16);
    g().setColor(0x80FF0000);
    g().setZ(0.7f);
    g().drawImage(white.get());
    g().setColorizationEnabled(true);
    g().drawImage(white.get());
    g().setColorizationEnabled(false);
    // Colourising is off again by now, which shows that the switch affects images and not shapes.
    g().fillRect(0, 0, 4, 4);

    ASSERT_EQ(device().draws.size(), 3u);
    for (const platform::Vertex& v : device().draws[0].vertices) {
        EXPECT_EQ(v.colour, 0xFFFFFFFFu); // neither tinted nor faded
        EXPECT_EQ(v.z, 0.7f);
    }
    for (const platform::Vertex& v : device().draws[1].vertices) {
        EXPECT_EQ(v.colour, 0x80FF0000u);
    }
    // Shapes always use the colour, alpha included.
    EXPECT_EQ(device().draws[2].vertices[0].colour, 0x80FF0000u);
}

TEST_F(GraphicsTest, ImagePartsMapTheirSourceRectangleOverTheImageOrItsTexture) {
    struct Case {
        const char* what;
        int width, height; // the image's
        std::optional<Tarn::TextureLimits> limits;
        std::function<void(Tarn::Graphics&, Tarn::Image*)> draw;
        float halfWidth, halfHeight; // of the quad
        // Fractions of the texture when it is padded, but of the image when it is scaled. In the
        // scaled case the part starting at x = 25 and 50 wide, of an image 100 wide, gives 0.25 to
        // 0.75 whatever the texture's real width.
        float u0, v0, u1, v1;
    };
    // The quad takes its size from the part, not from the image. A part at (8, 4) of 16 x 8 gives
    // half sizes 8 and 4, and its right edge is (8 + 16) / 64 = 24/64.
    const Case cases[] = {
        // A padded texture: the image sits in the top-left corner of a 64 x 32 texture, and
        // the coordinates run over the texture.
        {"part of a padded image", 48, 20, std::nullopt,
         [](Tarn::Graphics& g, Tarn::Image* i) { g.drawImagePart(i, 8, 4, 16, 8); }, 8, 4,
         8 / 64.0f, 4 / 32.0f, 24 / 64.0f, 12 / 32.0f},
        {"a whole padded image", 48, 20, std::nullopt,
         [](Tarn::Graphics& g, Tarn::Image* i) { g.drawImage(i); }, 24, 10, 0, 0, 48 / 64.0f,
         20 / 32.0f},
        {"a rectangle of an image", 64, 32, std::nullopt,
         [](Tarn::Graphics& g, Tarn::Image* i) {
             // The fractions are dropped: left 16, top 8, width 48.9 - 16.7 = 32.2 to 32, height
             // 24.5 - 8.2 = 16.3 to 16. So u runs from 16/64 to 48/64.
             g.drawImageRect(i, TarnLib::Rect(16.7f, 8.2f, 48.9f, 24.5f));
         },
         16, 8, 0.25f, 0.25f, 0.75f, 0.75f},
        // A texture limited by the device holds the whole image stretched over it: the
        // coordinates run over the image's own size.
        {"part of a scaled image", 100, 20, Tarn::TextureLimits{32, 4096, true},
         [](Tarn::Graphics& g, Tarn::Image* i) { g.drawImagePart(i, 25, 5, 50, 10); }, 25, 5, 0.25f,
         0.25f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limits have to be set before the image is made, because they take effect when its
        // texture is loaded.
        limitTextures(c.limits);
        const auto picture = image(c.width, c.height);
        EXPECT_EQ(picture->isScaled(), c.limits.has_value());
        g().setZ(0.25f);
        c.draw(g(), picture.get());
        ASSERT_EQ(device().draws.size(), 1u);
        const auto& draw = device().draws[0];
        EXPECT_EQ(draw.texture.name, picture->getTexture()->id().name);
        EXPECT_EQ(draw.primitive, platform::Primitive::TriangleStrip);
        EXPECT_EQ(draw.primitiveCount, 2);
        // Top-left, top-right, bottom-left, bottom-right, centred on the origin.
        const float expected[4][4] = {{-c.halfWidth, -c.halfHeight, c.u0, c.v0},
                                      {c.halfWidth, -c.halfHeight, c.u1, c.v0},
                                      {-c.halfWidth, c.halfHeight, c.u0, c.v1},
                                      {c.halfWidth, c.halfHeight, c.u1, c.v1}};
        for (int i = 0; i < 4; ++i) {
            const platform::Vertex& v = draw.vertices[static_cast<std::size_t>(i)];
            EXPECT_EQ(v.x, expected[i][0]);
            EXPECT_EQ(v.y, expected[i][1]);
            EXPECT_FLOAT_EQ(v.u, expected[i][2]);
            EXPECT_FLOAT_EQ(v.v, expected[i][3]);
            EXPECT_EQ(v.z, 0.25f);
        }
    }
}

TEST_F(GraphicsTest, ImagesWithoutATextureLogAWarningAndDrawNothing) {
    const auto unloaded = image(8, 8);
    // The image object stays and keeps its name, which the warning prints; only its texture is
    // gone. This is a different path from the null images below, which get their own messages.
    unloaded->unload(true);
    zeltest::StdoutCapture capture;
    g().drawImage(unloaded.get());
    g().drawImage(nullptr);
    g().drawImagePart(nullptr, 0, 0, 8, 8);
    EXPECT_EQ(zeltest::withoutTimePrefixes(capture.text()),
              "WARNING: trying to draw image with NULL texture (images/white)\n"
              "WinGraphics::drawImage: no image to draw.\n"
              "WinGraphics::drawImagePart: no image to draw.\n");
    EXPECT_TRUE(device().draws.empty());
}

// Records what drawImageRect asks of drawImagePart.
class PartRecorder : public Tarn::WinGraphics {
public:
    using WinGraphics::WinGraphics;
    // Overrides the virtual call through which drawImageRect does its drawing, so the integers it
    // passes on are kept and nothing reaches the device. That is why an image without a texture
    // will do here.
    void drawImagePart(Tarn::Image* image, int x, int y, int w, int h) override {
        parts.push_back({image, x, y, w, h});
    }
    struct Part {
        Tarn::Image* image;
        int x, y, w, h;
        bool operator==(const Part&) const = default;
    };
    std::vector<Part> parts;
};

TEST_F(GraphicsTest, ImageRectanglesBecomeSourcePartsTruncatedTowardZero) {
    PartRecorder recorder(&d3d());
    Tarn::WinImage picture(nullptr, "images/sheet");
    Tarn::Image* sheet = &picture;
    struct Case {
        TarnLib::Rect source;
        PartRecorder::Part part;
    };
    // Width and height are the truncated differences of the edges, not differences of truncated
    // edges: 10.2 - 1.9 = 8.3 gives 8, where 10 - 1 would give 9. Reversed edges give negative
    // sizes, a value too large for an int stops at its maximum, and NaN becomes 0.
    const Case cases[] = {
        {{0, 0, 64, 32}, {sheet, 0, 0, 64, 32}},
        {{1.9f, 2.5f, 10.2f, 7.9f}, {sheet, 1, 2, 8, 5}},
        {{-1.5f, -2.9f, 3.0f, 0.0f}, {sheet, -1, -2, 4, 2}},
        {{10, 10, 5, 8}, {sheet, 10, 10, -5, -2}},
        {{0, 0, 1e20f, std::nanf("")}, {sheet, 0, 0, std::numeric_limits<int>::max(), 0}},
    };
    for (const Case& c : cases) {
        recorder.parts.clear();
        recorder.drawImageRect(sheet, c.source);
        ASSERT_EQ(recorder.parts.size(), 1u);
        EXPECT_EQ(recorder.parts[0], c.part);
    }
}

TEST_F(GraphicsTest, ShapesUseScreenPixelsTheColourAndTheirDepths) {
    g().translate(500, 500); // ignored by shapes
    g().setColor(0x80FF0000);
    g().setZ(0.9f);
    g().fillRect(10, 20, 30, 40);
    // Four x, y pairs in triangle strip order: top-left, top-right, bottom-left, bottom-right.
    // Listing them around the outline would make the two triangles overlap.
    const float corners[8] = {0, 0, 8, 1, 1, 9, 9, 9};
    g().fillQuad(corners);
    g().drawLine(1, 2, 3, 4);
    g().translate(-500, -500);

    ASSERT_EQ(device().draws.size(), 3u);
    // The last two arguments of fillRect are a width and a height: 10 + 30 = 40 and 20 + 40 = 60.
    const float rect[4][2] = {{10, 20}, {40, 20}, {10, 60}, {40, 60}};
    for (int i = 0; i < 4; ++i) {
        const platform::Vertex& v = device().draws[0].vertices[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.x, rect[i][0]);
        EXPECT_EQ(v.y, rect[i][1]);
        EXPECT_EQ(v.z, 0.9f);
        EXPECT_EQ(v.colour, 0x80FF0000u);
        const platform::Vertex& q = device().draws[1].vertices[static_cast<std::size_t>(i)];
        EXPECT_EQ(q.x, corners[2 * i]);
        EXPECT_EQ(q.y, corners[2 * i + 1]);
        EXPECT_EQ(q.z, 0.9f);
    }
    // A line lies at depth 0 whatever the current z.
    EXPECT_EQ(device().draws[2].primitive, platform::Primitive::LineList);
    EXPECT_EQ(device().draws[2].vertices[0].z, 0.0f);
    EXPECT_EQ(device().draws[2].vertices[1].x, 3.0f);
    for (const auto& draw : device().draws) {
        EXPECT_EQ(draw.world, Matrix::identity());
        EXPECT_FALSE(draw.texture);
    }
}

TEST_F(GraphicsTest, StripsDrawTheirClampedShare) {
    Tarn::WinTriStrip ten(10);
    Tarn::WinTriStrip six(6);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void()> draw;
        platform::Primitive primitive;
        int primitives; // 0: nothing drawn
    };
    using platform::Primitive;
    // The fraction applies to triangles, not vertices: 10 vertices make 8 triangles and half of
    // them is 4, whereas 5 vertices would make only 3. Line counts are in vertices, with -1 or too
    // many meaning the whole strip. In a strip n vertices give n - 1 lines; in a list they pair
    // up, so 5 vertices give 2 lines and the odd one is dropped.
    const Case cases[] = {
        {"half of 10", [&] { g().drawTriStrip(&ten, 0.5); }, Primitive::TriangleStrip, 4},
        {"all of 10", [&] { g().drawTriStrip(&ten, 1.0); }, Primitive::TriangleStrip, 8},
        {"fraction 2", [&] { g().drawTriStrip(&ten, 2.0); }, Primitive::TriangleStrip, 8},
        {"fraction -1", [&] { g().drawTriStrip(&ten, -1.0); }, Primitive::TriangleStrip, 0},
        {"fraction NaN", [&] { g().drawTriStrip(&ten, nan); }, Primitive::TriangleStrip, 0},
        {"line strip -1", [&] { g().drawLineStrip(&six, -1); }, Primitive::LineStrip, 5},
        {"line strip 1000", [&] { g().drawLineStrip(&six, 1000); }, Primitive::LineStrip, 5},
        {"line strip 3", [&] { g().drawLineStrip(&six, 3); }, Primitive::LineStrip, 2},
        {"line strip 1", [&] { g().drawLineStrip(&six, 1); }, Primitive::LineStrip, 0},
        {"line list 5", [&] { g().drawLineList(&six, 5); }, Primitive::LineList, 2},
        {"line list -1", [&] { g().drawLineList(&six, -1); }, Primitive::LineList, 3},
        {"line list 1000", [&] { g().drawLineList(&six, 1000); }, Primitive::LineList, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device().forget();
        c.draw();
        // Where no primitive results, the device must not be called at all, not even with a count
        // of 0.
        if (c.primitives == 0) {
            EXPECT_TRUE(device().draws.empty());
            continue;
        }
        ASSERT_EQ(device().draws.size(), 1u);
        EXPECT_EQ(device().draws[0].primitive, c.primitive);
        EXPECT_EQ(device().draws[0].primitiveCount, c.primitives);
        EXPECT_EQ(device().draws[0].world, Matrix::identity());
    }

    // Only the framework's own strips can be drawn.
    device().forget();
    zeltest::StdoutCapture capture;
    g().drawTriStrip(nullptr, 1.0);
    g().drawLineList(nullptr, 2);
    EXPECT_EQ(capture.text(), "WinGraphics::drawTriStrip: no strip to draw.\n"
                              "WinGraphics::drawLineList: no strip to draw.\n");
    EXPECT_TRUE(device().draws.empty());
}

TEST_F(GraphicsTest, StripsDrawWithTheirOwnVertices) {
    // The caller owns the strip that createTriStrip returns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<Tarn::TriStrip> strip(winEnv().createTriStrip(4));
    strip->setColor(0xFF00FF00);
    strip->setPosition(0, 10, 10, 0.3f);
    strip->setPosition(1, 50, 10, 0.3f);
    strip->setPosition(2, 10, 50, 0.4f);
    strip->setPosition(3, 50, 50, 0.4f);
    // Set after the colour of the whole strip, so that vertex 3 differs while vertex 0 keeps the
    // green.
    strip->setVertexColor(3, 0x80000000);
    strip->setTexCoords(1, 0.5f, 0.25f);
    g().setColor(0xFFFF0000); // not used by strips
    g().setZ(0.9f);
    g().drawTriStrip(strip.get(), 1.0);

    ASSERT_EQ(device().draws.size(), 1u);
    const auto& vertices = device().draws[0].vertices;
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].colour, 0xFF00FF00u);
    EXPECT_EQ(vertices[3].colour, 0x80000000u);
    EXPECT_EQ(vertices[1].x, 50.0f);
    EXPECT_EQ(vertices[2].y, 50.0f);
    EXPECT_EQ(vertices[2].z, 0.4f);
    EXPECT_EQ(vertices[1].u, 0.5f);
    EXPECT_EQ(vertices[1].v, 0.25f);
    EXPECT_FALSE(device().draws[0].texture);
}

TEST(TriStrip, IsPlainMemoryWithCheckedIndices) {
    // No window needed: strips are made before the device exists.
    Tarn::WinTriStrip strip(3);
    ASSERT_EQ(strip.getVertexCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const platform::Vertex& v = strip.getVertex(i);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.colour, 0u);
        EXPECT_EQ(v.u, 0.0f);
    }

    zeltest::StdoutCapture capture;
    // With 3 vertices the valid indices are 0 to 2, so 3 is the first one refused.
    strip.setPosition(3, 1, 2, 3);
    strip.setTexCoords(-1, 1, 1);
    strip.setVertexColor(7, 0xFFFFFFFF);
    Tarn::WinTriStrip negative(-2);
    EXPECT_EQ(capture.text(), "WinTriStrip::setPosition: index (3) out of range.\n"
                              "WinTriStrip::setTexCoords: index (-1) out of range.\n"
                              "WinTriStrip::setVertexColor: index (7) out of range.\n"
                              "WinTriStrip::WinTriStrip: invalid vertex count (-2). Setting to "
                              "zero.\n");
    EXPECT_EQ(negative.getVertexCount(), 0);
    // The refused write to index 7 was dropped and not redirected to the last vertex.
    EXPECT_EQ(strip.getVertex(2).colour, 0u);
}

TEST_F(GraphicsTest, SetAlphaReplacesOnlyTheAlphaByte) {
    struct Case {
        std::uint32_t colour;
        float alpha;
        std::uint32_t result;
    };
    // The alpha is clamped to 0..1, multiplied by 255 and truncated: 0.5 gives 127.5 and so 0x7F,
    // 0.25 gives 63.75 and so 0x3F. Rounding would give 0x80 and 0x40 instead.
    const Case cases[] = {
        {0x00123456, 1.0f, 0xFF123456}, {0xFF123456, 0.0f, 0x00123456},
        {0xFF123456, 0.5f, 0x7F123456}, {0x40FFFFFF, 0.25f, 0x3FFFFFFF},
        {0x00123456, 2.0f, 0xFF123456}, {0xFF123456, -1.0f, 0x00123456},
    };
    for (const Case& c : cases) {
        g().setColor(c.colour);
        g().setAlpha(c.alpha);
        EXPECT_EQ(g().getColor(), c.result) << std::hex << c.colour << " alpha " << c.alpha;
    }
}

TEST_F(GraphicsTest, RenderSwitchesReachTheDevice) {
    struct Case {
        const char* what;
        std::function<void()> set;
        RenderState state;
        std::uint32_t value;
    };
    std::vector<Case> cases;
    // The position in this table is the number that setZFunction and setAlphaFunction take, so the
    // order matters: 0 is never and 7 is always.
    const std::uint32_t compares[8] = {platform::CompareNever,        platform::CompareLess,
                                       platform::CompareEqual,        platform::CompareLessEqual,
                                       platform::CompareGreater,      platform::CompareNotEqual,
                                       platform::CompareGreaterEqual, platform::CompareAlways};
    for (int f = 0; f < 8; ++f) {
        // f is captured by value because the cases run after this loop has ended; a reference to
        // it would dangle by then.
        cases.push_back(
            {"z function", [this, f] { g().setZFunction(f); }, RenderState::ZFunc, compares[f]});
        cases.push_back({"alpha function", [this, f] { g().setAlphaFunction(f); },
                         RenderState::AlphaFunc, compares[f]});
    }
    cases.push_back({"z off", [this] { g().setZEnabled(false); }, RenderState::ZEnable, 0});
    cases.push_back({"z on", [this] { g().setZEnabled(true); }, RenderState::ZEnable, 1});
    cases.push_back(
        {"z write off", [this] { g().setZWriteEnabled(false); }, RenderState::ZWriteEnable, 0});
    cases.push_back({"alpha test on", [this] { g().setAlphaTestEnabled(true); },
                     RenderState::AlphaTestEnable, 1});
    cases.push_back({"alpha ref", [this] { g().setAlphaRef(128); }, RenderState::AlphaRef, 128});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(device().state(c.state), c.value);
    }
    // These getters depend on the order of the cases above: z was switched off and then on, z
    // writing ended off and the alpha test ended on.
    EXPECT_TRUE(g().isZEnabled());
    EXPECT_FALSE(g().isZWriteEnabled());
    EXPECT_TRUE(g().isAlphaTestEnabled());
    g().setAlphaTestEnabled(false);
    EXPECT_FALSE(g().isAlphaTestEnabled());

    // Compare functions outside 0..7 are refused with a message and change nothing; 8 is not
    // taken for the device's "always".
    g().setZFunction(2);
    g().setAlphaFunction(3);
    zeltest::StdoutCapture capture;
    g().setZFunction(8);
    g().setZFunction(9);
    g().setAlphaFunction(8);
    g().setAlphaFunction(-1);
    EXPECT_EQ(capture.text(),
              "WinGraphics::setZFunction: compare function 8 out of range (0 to 7); ignored.\n"
              "WinGraphics::setZFunction: compare function 9 out of range (0 to 7); ignored.\n"
              "WinGraphics::setAlphaFunction: compare function 8 out of range (0 to 7); "
              "ignored.\n"
              "WinGraphics::setAlphaFunction: compare function -1 out of range (0 to 7); "
              "ignored.\n");
    EXPECT_EQ(device().state(RenderState::AlphaFunc), platform::CompareLessEqual);
    EXPECT_EQ(device().state(RenderState::ZFunc), platform::CompareEqual);
}

TEST_F(GraphicsTest, BlendModesClipRectAndClearValues) {
    d3d().beginFrame();
    g().setBlendMode(1);
    EXPECT_EQ(device().state(RenderState::SrcBlend), platform::BlendSrcAlpha);
    EXPECT_EQ(device().state(RenderState::DestBlend), platform::BlendOne);
    // Sent while mode 1 is active, so that a fall back to the normal blending of mode 0 would show
    // in DestBlend.
    g().setBlendMode(2); // no change
    EXPECT_EQ(device().state(RenderState::DestBlend), platform::BlendOne);
    g().setBlendMode(0);
    EXPECT_EQ(device().state(RenderState::SrcBlend), platform::BlendSrcAlpha);
    EXPECT_EQ(device().state(RenderState::DestBlend), platform::BlendInvSrcAlpha);
    d3d().endFrame();

    // The scissor rectangle is stored, never switched on.
    g().setClipRect(10, 20, 300, 400);
    EXPECT_EQ(std::vector<int>(device().scissor, device().scissor + 4),
              (std::vector<int>{10, 20, 310, 420}));
    EXPECT_EQ(device().state(RenderState::ScissorTestEnable), 0u);
    // The right edge would be 2147484000, above the largest int, 2147483647, so it has to stop
    // there instead of wrapping to a negative number.
    g().setClipRect(2147483000, 0, 1000, 10);
    EXPECT_EQ(device().scissor[2], std::numeric_limits<int>::max());

    g().setClearColor(0xFF102030);
    g().setClearZ(0.5f);
    // The clear values only show once a frame runs. The last clear is read because the frame at
    // the start of this test came before the new values were set.
    d3d().beginFrame();
    d3d().endFrame();
    ASSERT_FALSE(device().clears.empty());
    EXPECT_EQ(device().clears.back().colour, 0xFF102030u);
    EXPECT_EQ(device().clears.back().depth, 0.5f);
}

} // namespace
