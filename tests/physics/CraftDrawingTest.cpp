// The craft's and the patches' pictures as the drawing device receives them: which images and
// strips, in what order, at which depths, and where the transform of each image puts it.

#include "CraftFixture.h"
#include "framework/Game.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "physics/BdyPatch.h"
#include "physics/TinkerToy.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/PngWriter.h"
#include "support/RecordingVideo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Matrix;
using platform::Primitive;
using Tarn::winEnv;
using zeltest::near;
using Draw = zeltest::RecordingVideoDevice::Draw;

constexpr double kPi = std::numbers::pi;

// The test images, told apart on the device by their pixel sizes.
struct TestImage {
    const char* id;
    int width;
    int height;
};
constexpr TestImage kImages[] = {
    {"BODY", 64, 64},     {"AUX", 40, 40},  {"BALLOON", 128, 128}, {"NOZZLE", 36, 36},
    {"FLAME", 64, 32},    {"HEAD", 30, 30}, {"SHAFT", 32, 8},      {"EYE_OPEN", 18, 18},
    {"EYE_SHUT", 20, 20}, {"PUPIL", 8, 8},  {"ROD", 64, 16},       {"TRAY", 128, 16},
    {"SPRING", 96, 24},   {"CG", 32, 32},   {"PATCH", 256, 48},
};

// One draw the device received: an image (by name, with its world matrix) or a strip (its
// primitive and vertices), and the depth of its vertices.
struct Shot {
    std::string name; // the image, or "lines" / "strip" for untextured line and triangle strips
    const Draw* draw;
    float z;
};

// The image drawing sequence (push, scale, rotate, translate, draw, pop) leaves the device the
// world matrix S(sx, sy) R(angle) T(x, y): scaled about the image's centre, turned
// anticlockwise as seen, then placed.
testing::AssertionResult placedAs(const Shot& shot, double sx, double sy, double angle, double x,
                                  double y) {
    const Matrix expected = Matrix::scaling(static_cast<float>(sx), static_cast<float>(sy)) *
                            Matrix::rotationZ(static_cast<float>(-angle)) *
                            Matrix::translation(static_cast<float>(x), static_cast<float>(y));
    const Matrix& got = shot.draw->world;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!near(got.m[r][c], expected.m[r][c], 2e-5)) {
                return testing::AssertionFailure()
                       << shot.name << ": entry (" << r << ", " << c << ") is " << got.m[r][c]
                       << " instead of " << expected.m[r][c] << " for scale (" << sx << ", " << sy
                       << "), angle " << angle << " at (" << x << ", " << y << ")";
            }
        }
    }
    return testing::AssertionSuccess();
}

// The environment on the recording device, 1024 x 768, with the test images in the group
// "drawing", and a view 50 m wide (zoom 2 of 100 m) whose top-left corner is world (25, 56.25):
// 20.48 pixels a metre.
class CraftDrawingTest : public zeltest::HeadlessTest {
protected:
    CraftDrawingTest() {
        std::string manifest = R"(<ResourceManifest><resources id="drawing">
            <SetDefaults idprefix="IMAGE_" path="./img"/>)";
        for (const TestImage& image : kImages) {
            const std::string file = "img/" + std::string(image.id) + ".png";
            folder.write(file, "");
            EXPECT_TRUE(zeltest::writeRgbaPng(
                folder.file(file), image.width, image.height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(image.width * image.height),
                                           0xFFFFFFFF)));
            manifest += "<image id=\"" + std::string(image.id) + "\" path=\"" + image.id + "\"/>";
        }
        folder.write("res/resources.xml", manifest + "</resources></ResourceManifest>");
        startEnvironment(1024, 768, "craft drawing");
        Tarn::ResourceManager& resources = *winEnv().getResourceManager();
        EXPECT_TRUE(resources.parseResourceFile("res/resources.xml", "", nullptr));
        EXPECT_TRUE(resources.loadResourceGroup("drawing"));
        w.view.setScreenResolution(1024, 768);
        w.view.setDomain(100, 75);
        w.view.adjustFOV(2, 50, 37.5);
        device().forget();
    }

    Tarn::Graphics& g() { return *winEnv().getGraphics(); }
    zeltest::RecordingVideoDevice& device() { return video.device(); }
    static Tarn::Image* image(const std::string& name) { return Tarn::getImage("IMAGE_" + name); }

    // Screen pixels of a world point.
    double px(double x) const { return w.view.screenX(x); }
    double py(double y) const { return w.view.screenY(y); }
    // A scale at zoom 1 for an image that many pixels wide spanning that many metres.
    double scaleOf(double metres, double pixels) const {
        return w.view.getNomObjScale(metres, pixels);
    }

    // What the device received since the last call, in order; the transform stack must be
    // balanced again.
    std::vector<Shot> shots() {
        EXPECT_EQ(g().getTransformDepth(), 1);
        recorded = device().draws;
        device().forget();
        std::vector<Shot> found;
        for (const Draw& d : recorded) {
            Shot shot{"", &d, d.vertices.empty() ? 0.0f : d.vertices[0].z};
            if (d.texture) {
                const int width = static_cast<int>(std::lround(d.vertices[1].x - d.vertices[0].x));
                const int height = static_cast<int>(std::lround(d.vertices[2].y - d.vertices[0].y));
                shot.name = "?";
                for (const TestImage& image : kImages) {
                    if (image.width == width && image.height == height) {
                        shot.name = image.id;
                    }
                }
            } else {
                shot.name = d.primitive == Primitive::TriangleStrip ? "strip" : "lines";
            }
            found.push_back(shot);
        }
        return found;
    }
    static std::vector<std::string> names(const std::vector<Shot>& found) {
        std::vector<std::string> list;
        for (const Shot& shot : found) {
            list.push_back(shot.name);
        }
        return list;
    }

    zeltest::CraftWorld w;
    std::vector<Draw> recorded;
};

// A mass of radius 0.5 at (40, 30) with a 1 m body, in a craft of its own.
TTMass& plainMass(TinkerToy& craft) {
    TTMass& m = craft.masses[0];
    m.radius = 0.5;
    m.setImage(0, Tarn::getImage("IMAGE_BODY"), 64, 1.0);
    return m;
}

TEST_F(CraftDrawingTest, AMassDrawsItsThrusterBodyAndEyesInOrder) {
    auto craft = w.craft({{40, 30}});
    TTMass& m = plainMass(*craft);
    m.vx = 0.1; // pupils 0.008 m to the right: 0.1 m/s of the 0.5 m/s that moves them 0.04 m
    m.setPokey(image("EYE_OPEN"), image("EYE_SHUT"), image("PUPIL"));
    GyroSensor gyro{true, 0.0, 0.3, 0.0};
    m.addGyroSensor(&gyro);
    m.setTypeThruster(1);
    m.setThrustDirection(0, kPi / 2, false); // upwards, turning with the gyro
    m.setThrust1WayLinMap(0, 1, 10, 1);
    m.setThrusterParams(0, image("NOZZLE"), image("FLAME"), 36, 0.4, 32, 64, 2.0);
    m.setThrusterArrow(0, image("HEAD"), image("SHAFT"), 30, 0.6, 8, &w.thrustArrows);
    m.thrusters[0].update(0.5); // half the full scale

    g().setZ(0.42f);
    m.draw(g());
    const std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), (std::vector<std::string>{"HEAD", "SHAFT", "FLAME", "NOZZLE", "BODY",
                                                      "EYE_OPEN", "PUPIL", "EYE_OPEN", "PUPIL"}));
    for (const Shot& shot : found) {
        EXPECT_EQ(shot.z, 0.42f) << shot.name;
    }

    // Every scale at zoom 2. The arrow keeps the thruster's own direction, below the mass with
    // its head 0.15 m (a quarter of its size) beyond the rim, pointing up; its shaft is half of
    // four radii long.
    const double z = 2;
    const double up = kPi / 2;
    EXPECT_TRUE(
        placedAs(found[0], z * scaleOf(0.6, 30), z * scaleOf(0.6, 30), up, px(40), py(30 - 0.65)));
    EXPECT_TRUE(placedAs(found[1], z * 0.5 * scaleOf(2.0, 8), z * scaleOf(0.333 * 0.6, 8), up,
                         px(40), py(30 - 0.65 - 0.5)));
    // The flame and nozzle turn with the gyro: the exhaust points down and 0.3 rad round. The
    // flame is half its 2 m length, centred 0.1 m (a quarter nozzle) past the rim plus half that.
    const double exhaust = up + kPi + 0.3;
    const double ex = std::cos(exhaust);
    const double ey = std::sin(exhaust);
    EXPECT_TRUE(placedAs(found[2], z * 0.5 * scaleOf(2.0, 64), z * scaleOf(0.4, 32), exhaust,
                         px(40 + 1.1 * ex), py(30 + 1.1 * ey)));
    EXPECT_TRUE(placedAs(found[3], z * scaleOf(0.4, 36), z * scaleOf(0.4, 36), exhaust,
                         px(40 + 0.5 * ex), py(30 + 0.5 * ey)));
    // Body and eyes turn with the gyro; the eyes sit 0.65 radius aside and 0.15 up.
    const double body = z * scaleOf(1.0, 64);
    EXPECT_TRUE(placedAs(found[4], body, body, 0.3, px(40), py(30)));
    const double c = std::cos(0.3);
    const double s = std::sin(0.3);
    for (int eye = 0; eye < 2; ++eye) {
        const double across = eye == 0 ? 0.325 : -0.325;
        const double ex2 = 40 + c * across - s * 0.075;
        const double ey2 = 30 + s * across + c * 0.075;
        EXPECT_TRUE(placedAs(found[5 + 2 * eye], body, body, 0.3, px(ex2), py(ey2)));
        EXPECT_TRUE(
            placedAs(found[6 + 2 * eye], 1.4 * body, 1.4 * body, 0.3, px(ex2 + 0.008), py(ey2)));
    }
}

TEST_F(CraftDrawingTest, WhatAMassLeavesOut) {
    auto craft = w.craft({{40, 30}});
    TTMass& m = craft->masses[0];
    m.radius = 0.5;

    // Without a picture in slot 0 nothing is drawn, whatever the other slots hold.
    m.setImage(3, image("AUX"), 40, 1.0);
    m.draw(g());
    EXPECT_TRUE(shots().empty());

    // Slot 0 stays shown after slot 3 was filled; once slot 3 is chosen it shows at slot 0's
    // size. A lost mass draws nothing.
    m.setImage(0, image("BODY"), 64, 1.0);
    m.setImage(3, image("AUX"), 40, 1.0);
    m.draw(g());
    EXPECT_EQ(names(shots()), std::vector<std::string>{"BODY"});
    m.setImageIdx(3);
    m.draw(g());
    std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), std::vector<std::string>{"AUX"});
    EXPECT_TRUE(placedAs(found[0], 2 * scaleOf(1.0, 64), 2 * scaleOf(1.0, 64), 0, px(40), py(30)));
    m.active = false;
    m.draw(g());
    EXPECT_TRUE(shots().empty());
    m.active = true;
    m.setImageIdx(0);

    // A thruster at 2 % of its full scale shows its flame but no arrow; at half scale the
    // arrow shows only while the pilot's switch is on; a reverse thrust turns it round.
    m.setTypeThruster(1);
    m.setThrustDirection(0, 0, true);
    m.setThrust2WayLinMap(0, 1, 10, 1);
    m.setThrusterParams(0, image("NOZZLE"), image("FLAME"), 36, 0.4, 32, 64, 2.0);
    m.setThrusterArrow(0, image("HEAD"), image("SHAFT"), 30, 0.6, 8, &w.thrustArrows);
    m.thrusters[0].update(0.02);
    m.draw(g());
    EXPECT_EQ(names(shots()), (std::vector<std::string>{"FLAME", "NOZZLE", "BODY"}));
    w.thrustArrows = 0;
    m.thrusters[0].update(0.5);
    m.draw(g());
    EXPECT_EQ(names(shots()), (std::vector<std::string>{"FLAME", "NOZZLE", "BODY"}));
    w.thrustArrows = 1;
    m.thrusters[0].update(-0.5);
    m.draw(g());
    found = shots();
    ASSERT_EQ(names(found), (std::vector<std::string>{"HEAD", "SHAFT", "FLAME", "NOZZLE", "BODY"}));
    // Thrust towards -x: the arrow lies to the right of the mass, pointing left.
    EXPECT_TRUE(
        placedAs(found[0], 2 * scaleOf(0.6, 30), 2 * scaleOf(0.6, 30), kPi, px(40.65), py(30)));
}

TEST_F(CraftDrawingTest, ABalloonGrowsWithItsLevelAndWobbles) {
    auto craft = w.craft({{40, 30}});
    craft->setBalloonParams(0, "IMAGE_BALLOON", 5, 10.0, 1.5, 128);
    TTMass& m = craft->masses[0];
    m.setImage(0, image("BODY"), 64, 0.6);
    m.setBuoyancyLevel(0.5); // 0.75 m across of the picture's 2 m
    const double s = 2 * scaleOf(2.0, 128) * 0.75;

    m.wobbleInput = -12; // no wobble
    m.draw(g());
    std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), (std::vector<std::string>{"BODY", "BALLOON"}));
    EXPECT_TRUE(placedAs(found[1], s, s, 0, px(40), py(30)));

    m.setBalloonWobbleDat(0.2, kPi / 2, 6);
    m.wobbleInput = 0;
    m.draw(g());
    found = shots();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(placedAs(found[1], 1.2 * s, 0.8 * s, 0, px(40), py(30)));
}

TEST_F(CraftDrawingTest, EyesBlinkForAShortWhileEveryFewSeconds) {
    auto craft = w.craft({{40, 30}});
    TTMass& m = plainMass(*craft);
    m.setPokey(image("EYE_OPEN"), image("EYE_SHUT"), image("PUPIL"));
    w.random.reseed(-4242);
    Random expected;
    expected.reseed(-4242);

    const auto eyes = [&](double t) {
        craft->step(0.001, t);
        m.vx = m.vy = 0;
        device().forget();
        m.draw(g());
        std::vector<std::string> list = names(shots());
        list.erase(list.begin()); // the body
        return list;
    };
    const std::vector<std::string> open = {"EYE_OPEN", "PUPIL", "EYE_OPEN", "PUPIL"};
    const std::vector<std::string> shut = {"EYE_SHUT", "EYE_SHUT"};

    // A new mass blinks at its first step, and opens its eyes at the next.
    EXPECT_EQ(eyes(0.0), shut);
    EXPECT_EQ(eyes(0.01), open);
    // The next blink comes |3 g + 8| seconds later, g a normal draw of the craft's generator; a
    // uniform draw chooses whether an eye stays open in it. It lasts 0.15 s.
    const double next = 0.01 + std::fabs(3.0f * expected.gaussDev() + 8.0f);
    const float u = expected.uniform();
    const std::vector<std::string> blink =
        u < 0.1f   ? std::vector<std::string>{"EYE_OPEN", "PUPIL", "EYE_SHUT"}
        : u > 0.9f ? std::vector<std::string>{"EYE_SHUT", "EYE_OPEN", "PUPIL"}
                   : shut;
    EXPECT_EQ(m.nextBlink, next);
    EXPECT_EQ(eyes(next - 0.01), open);
    EXPECT_EQ(eyes(next + 0.01), blink);
    EXPECT_EQ(eyes(next + 0.14), blink);
    EXPECT_EQ(eyes(next + 0.16), open);

    // A wink: the eye `look` names stays open with its pupil, which sits in its middle while the
    // mass is at rest.
    m.blinking = true;
    m.look = 2;
    m.draw(g());
    const std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), (std::vector<std::string>{"BODY", "EYE_SHUT", "EYE_OPEN", "PUPIL"}));
    EXPECT_EQ(found[2].draw->world.m[3][0], found[3].draw->world.m[3][0]);
    EXPECT_EQ(found[2].draw->world.m[3][1], found[3].draw->world.m[3][1]);
}

TEST_F(CraftDrawingTest, AMassShowsItsOwnVectorsAsLinesInFront) {
    auto craft = w.craft({{40, 30}});
    TTMass& m = plainMass(*craft);
    m.vx = 3;
    m.vy = 4;
    m.k[0].ax = -2;
    m.displayVelocityVector(&w.vectors, 255, 0, 0, 0.2f, false);
    m.displayAccelerationVector(&w.vectors, 0, 0, 255, 0.5f, true);

    m.draw(g());
    const std::vector<Shot> found = shots();
    // The velocity arrow, then the acceleration's x arrow; its y component is 0 and too short.
    ASSERT_EQ(names(found), (std::vector<std::string>{"BODY", "lines", "lines", "lines", "lines"}));
    // Velocity 5 m/s at 0.2 m per m/s: the tip 1 m beyond the rim along (0.6, 0.8), the head's
    // arms an eighth of a metre back and aside.
    const auto at = [&](const Shot& shot, std::size_t i, double x, double y) {
        const platform::Vertex& v = shot.draw->vertices[i];
        return near(v.x, px(x), 1e-5) && near(v.y, py(y), 1e-5) && v.z == 0.7f;
    };
    const Shot& head = found[1];
    const Shot& shaft = found[2];
    ASSERT_EQ(head.draw->vertices.size(), 3u);
    ASSERT_EQ(shaft.draw->vertices.size(), 2u);
    EXPECT_EQ(head.draw->primitive, Primitive::LineStrip);
    EXPECT_TRUE(at(head, 0, 40 + 1.375 * 0.6 - 0.125 * 0.8, 30 + 1.375 * 0.8 + 0.125 * 0.6));
    EXPECT_TRUE(at(head, 1, 40 + 1.5 * 0.6, 30 + 1.5 * 0.8));
    EXPECT_TRUE(at(head, 2, 40 + 1.375 * 0.6 + 0.125 * 0.8, 30 + 1.375 * 0.8 - 0.125 * 0.6));
    EXPECT_TRUE(at(shaft, 0, 40 + 1.5 * 0.6, 30 + 1.5 * 0.8));
    EXPECT_TRUE(at(shaft, 1, 40 + 0.5 * 0.6, 30 + 0.5 * 0.8));
    EXPECT_EQ(head.draw->vertices[0].colour, 0xFFFF0000u);
    // -2 m/s^2 along x at 0.5: the tip 1 m left of the rim, blue.
    EXPECT_TRUE(at(found[3], 1, 38.5, 30));
    EXPECT_EQ(found[3].draw->vertices[1].colour, 0xFF0000FFu);

    // The pilot's switch hides both.
    w.vectors = 0;
    m.draw(g());
    EXPECT_EQ(names(shots()), std::vector<std::string>{"BODY"});
}

// Three masses in a row on body 0: a rod from mass 0 to mass 1 carrying a tray, a spring behind
// the masses from mass 0 to a point and one in front from mass 1 to mass 2, the centre-of-mass
// marker with both arrows, the craft's velocity arrow of mass 2 and its own from the model file.
TEST_F(CraftDrawingTest, TheCraftLayersItsPartsAtFixedDepths) {
    auto craft = w.craft({{38, 30}, {42, 30}, {46, 30}});
    for (int i = 0; i < 3; ++i) {
        craft->masses[i].radius = 0.5;
        craft->masses[i].setImage(0, image("BODY"), 64, 1.0);
        craft->masses[i].vy = 2.0;
        craft->masses[i].k[0].ay = -1.0;
    }
    craft->masses[2].displayVelocityVector(&w.vectors, 255, 255, 0, 0.5f, false);
    const int first[] = {0};
    const int last[] = {2};
    craft->defineBodies(1, first, last);
    craft->setNumberOfConstraints(1, 0);
    craft->setConstraintConstLength(0, 0, 1);
    craft->setConstraintImage(0, "IMAGE_ROD", 64, 16);
    craft->initPortaPads();
    craft->connectPortaPad(0, 0, 1, 0, "IMAGE_TRAY", 128, 16, 3.0, 0.3);
    craft->setNumberOfSprings(2);
    craft->attachSpring(0, 0, 38.0, 34.0, 10, 1);
    craft->setSpringImg(0, "IMAGE_SPRING", 96, 24, false, 0.3);
    craft->attachSpring(1, 1, 2, 10, 1);
    craft->setSpringImg(1, "IMAGE_SPRING", 96, 24, true, 0.3);
    craft->setCGImage(image("CG"), 32, 0.4);
    craft->displayCGVel(&w.vectors, 255, 0, 0, false, 0.5);
    craft->displayCGAcc(&w.vectors, 0, 255, 0, false, 0.5);
    craft->displayMassVel(2, 0.5);

    g().setZ(0.9f);
    craft->draw(g());
    EXPECT_EQ(g().getZ(), 0.9f) << "the depth in force before is restored";
    const std::vector<Shot> found = shots();
    const std::vector<std::pair<std::string, float>> expected = {
        {"ROD", 0.53f},    {"SPRING", 0.53f}, {"TRAY", 0.54f},  {"BODY", 0.55f},
        {"BODY", 0.55f},   {"BODY", 0.55f},   {"lines", 0.7f},  {"lines", 0.7f},
        {"SPRING", 0.56f}, {"CG", 0.56f},     {"strip", 0.57f}, {"strip", 0.57f},
        {"strip", 0.57f},  {"strip", 0.57f},  {"strip", 0.57f}, {"strip", 0.57f}};
    ASSERT_EQ(found.size(), expected.size()) << testing::PrintToString(names(found));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].name, expected[i].first) << i;
        EXPECT_EQ(found[i].z, expected[i].second) << i << " " << found[i].name;
    }
    // The craft's arrows are filled bands: the marker's red velocity and green acceleration,
    // then mass 2's cyan velocity.
    EXPECT_EQ(found[10].draw->vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(found[12].draw->vertices[0].colour, 0xFF00FF00u);
    EXPECT_EQ(found[14].draw->vertices[0].colour, 0xFF00FFFFu);
    EXPECT_EQ(found[10].draw->primitiveCount, 4);
    EXPECT_EQ(found[11].draw->primitiveCount, 2);

    // A lost mass takes its picture and the rod and tray it carried with it, and the tray stays
    // off for good; its springs let go of it at their next evaluation, in the step. Its arrows
    // stay until the world switches them off, drawn where it was lost.
    craft->masses[0].active = false;
    craft->masses[2].active = false;
    craft->draw(g());
    const std::vector<Shot> after = shots();
    EXPECT_EQ(names(after),
              (std::vector<std::string>{"SPRING", "BODY", "SPRING", "CG", "strip", "strip", "strip",
                                        "strip", "strip", "strip"}));
    EXPECT_EQ(after[8].draw->vertices[0].colour, 0xFF00FFFFu);
    craft->switchDisplayVelVector(2, false);
    craft->draw(g());
    EXPECT_EQ(shots().size(), 8u);
    EXPECT_FALSE(craft->portaPads[0].active);
}

TEST_F(CraftDrawingTest, CentreOfMassArrowsStartOffTheMarker) {
    // 2 kg at (40, 30) and 2 kg at (44, 30): the centre at (42, 30), moving at (0, 2) and
    // accelerating at (1, 0).
    auto craft = w.craft({{40, 30}, {44, 30}});
    for (int i = 0; i < 2; ++i) {
        craft->masses[i].mass = 2;
        craft->masses[i].vy = 2;
        craft->masses[i].k[0].ax = 1;
    }
    const int first[] = {0};
    const int last[] = {1};
    craft->defineBodies(1, first, last);
    craft->setCGImage(image("CG"), 32, 0.4);
    craft->displayCGVel(&w.vectors, 255, 0, 0, true, 0.5);
    craft->displayCGAcc(&w.vectors, 0, 255, 0, false, 0.5);

    craft->draw(g());
    std::vector<Shot> found = shots();
    // Velocity as components: x is 0 and too short, y 1 m long from 0.5 m above the centre.
    // The lone acceleration arrow starts 0.25 m out, its tip 0.5 m further.
    ASSERT_EQ(names(found), (std::vector<std::string>{"CG", "strip", "strip", "strip", "strip"}));
    EXPECT_TRUE(placedAs(found[0], 2 * scaleOf(0.4, 32), 2 * scaleOf(0.4, 32), 0, px(42), py(30)));
    const auto vertex = [](const Shot& shot, std::size_t i) { return shot.draw->vertices[i]; };
    const auto tipOf = [&](const Shot& head) {
        return std::pair<double, double>{(vertex(head, 2).x + vertex(head, 3).x) / 2,
                                         (vertex(head, 2).y + vertex(head, 3).y) / 2};
    };
    EXPECT_TRUE(near(tipOf(found[1]).first, px(42), 1e-5));
    EXPECT_TRUE(near(tipOf(found[1]).second, py(31.5), 1e-5));
    // The shaft is 0.18 m wide, from the start to the tip.
    EXPECT_TRUE(near(vertex(found[2], 0).x, px(42.09), 1e-5));
    EXPECT_TRUE(near(vertex(found[2], 1).x, px(41.91), 1e-5));
    EXPECT_TRUE(near(vertex(found[2], 0).y, py(30.5), 1e-5));
    EXPECT_TRUE(near(vertex(found[2], 3).y, py(31.5), 1e-5));
    EXPECT_TRUE(near(tipOf(found[3]).first, px(42.75), 1e-5));
    EXPECT_TRUE(near(vertex(found[4], 0).x, px(42.25), 1e-5));

    // With the switch off the marker shows alone; with no mass counted it sits at the origin
    // and says so.
    w.vectors = 0;
    craft->draw(g());
    EXPECT_EQ(names(shots()), std::vector<std::string>{"CG"});
    craft->removeMassFromCGCalc(0);
    craft->removeMassFromCGCalc(1);
    zeltest::StdoutCapture capture;
    craft->draw(g());
    EXPECT_EQ(capture.text(), "TinkerToy::getCGDat: Unable to calculate CG, no mass\n");
    found = shots();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(placedAs(found[0], 2 * scaleOf(0.4, 32), 2 * scaleOf(0.4, 32), 0, px(0), py(0)));
}

TEST_F(CraftDrawingTest, ACraftArrowShorterThanItsOffsetsShareIsLeftOut) {
    // A mass of radius 0.5 at 1 m/s with 0.01 m per m/s: 0.01 m is below 3 % of the radius. At
    // 2 m/s it shows, its tip 0.52 m from the centre.
    auto craft = w.craft({{40, 30}});
    craft->masses[0].radius = 0.5;
    craft->masses[0].vx = 1;
    craft->displayMassVel(0, 0.01);
    craft->draw(g());
    EXPECT_TRUE(shots().empty());
    craft->masses[0].vx = 2;
    craft->draw(g());
    const std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), (std::vector<std::string>{"strip", "strip"}));
    const platform::Vertex& a = found[0].draw->vertices[2];
    const platform::Vertex& b = found[0].draw->vertices[3];
    EXPECT_TRUE(near((a.x + b.x) / 2, px(40.52), 1e-5));
    EXPECT_TRUE(near((a.y + b.y) / 2, py(30), 1e-5));
}

TEST_F(CraftDrawingTest, RodsSpringsAndPadsStretchBetweenTheirEnds) {
    auto craft = w.craft({{40, 30}, {43, 34}, {50, 30}});
    craft->setNumberOfConstraints(2, 0);
    craft->setConstraintConstLength(0, 0, 1); // 5 m
    craft->setConstraintImage(0, "IMAGE_ROD", 64, 16);
    craft->setConstraintSlotSwitched(1, 2, 0.0, 0); // a slot: never drawn
    craft->setConstraintImage(1, "IMAGE_ROD", 64, 16);
    craft->setNumberOfSprings(3);
    craft->attachSpring(0, 2, 50.0, 34.0, 10, 1); // 4 m up to the point
    craft->setSpringImg(0, "IMAGE_SPRING", 96, 24, true, 0.4);
    craft->attachSpringFaux(2, 30, 30, 30, 36); // drawn only
    craft->setSpringImg(2, "IMAGE_SPRING", 96, 24, true, 0.4);
    craft->setSpringImg(1, "IMAGE_SPRING", 96, 24, true, 0.4); // never attached

    // Mass 1 moved to twice the rest length: the rod's picture is stretched to match.
    craft->masses[1].x = 46;
    craft->masses[1].y = 38;
    craft->draw(g());
    std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), (std::vector<std::string>{"ROD", "SPRING", "SPRING"}));
    const double rodWidth = 0.67 * (1.0 + 1.0) / 2; // radius 1 m
    EXPECT_TRUE(placedAs(found[0], 2 * 2 * scaleOf(5, 64), 2 * scaleOf(rodWidth, 16),
                         std::atan2(8.0, 6.0), px(43), py(34)));
    // A spring spans its last evaluated length, from its first end towards the second.
    EXPECT_TRUE(
        placedAs(found[1], 2 * scaleOf(4, 96), 2 * scaleOf(0.4, 24), kPi / 2, px(50), py(32)));
    EXPECT_TRUE(
        placedAs(found[2], 2 * scaleOf(6, 96), 2 * scaleOf(0.4, 24), kPi / 2, px(30), py(33)));

    // Once mass 1 is lost the rod goes; a detached spring goes too.
    craft->masses[1].active = false;
    craft->detachSpring(0);
    craft->draw(g());
    EXPECT_EQ(names(shots()), std::vector<std::string>{"SPRING"});
}

TEST_F(CraftDrawingTest, ATrayLiesAlongItsMasses) {
    auto craft = w.craft({{40, 30}, {44, 33}});
    craft->setNumberOfConstraints(1, 0);
    craft->setConstraintConstLength(0, 0, 1);
    craft->initPortaPads();
    craft->connectPortaPad(0, 0, 1, 0, "IMAGE_TRAY", 128, 16, 3.0, 0.3);
    craft->portaPads[0].draw(g());
    const std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), std::vector<std::string>{"TRAY"});
    EXPECT_TRUE(placedAs(found[0], 2 * scaleOf(3, 128), 2 * scaleOf(0.3, 16), std::atan2(3.0, 4.0),
                         px(42), py(31.5)));
}

class PatchDrawingTest : public CraftDrawingTest {
protected:
    PatchDrawingTest() {
        patch.view = &w.view;
        patch.active = true;
        patch.centerX = 40;
        patch.centerY = 30;
        patch.radius = 2;
        patch.circleSegments = 4;
        patch.setHaloTimer(0x80FF00FF, 4.0, 0.5, 0.5);
        patch.setImage(image("PATCH"), 256, 4, 0);
    }
    BdyPatch patch;
};

TEST_F(PatchDrawingTest, ShowsItsPictureBehindTheCraftAndItsRingOnlyWhileOccupied) {
    g().setZ(0.65f);
    patch.draw(g());
    std::vector<Shot> found = shots();
    ASSERT_EQ(names(found), std::vector<std::string>{"PATCH"});
    EXPECT_EQ(found[0].z, 0.4f);
    EXPECT_EQ(g().getZ(), 0.65f);
    EXPECT_TRUE(placedAs(found[0], 2 * scaleOf(4, 256), 2 * scaleOf(4, 256), 0, px(40), py(30)));

    // Two seconds into four: half the ring, from the top clockwise, at the ring's own depth
    // and colour.
    patch.update(true, 10.0);
    patch.update(true, 12.0);
    patch.draw(g());
    found = shots();
    ASSERT_EQ(names(found), (std::vector<std::string>{"strip", "PATCH"}));
    const Draw& ring = *found[0].draw;
    EXPECT_EQ(ring.primitiveCount, 4) << "half of the ring's 8 triangles";
    ASSERT_EQ(ring.vertices.size(), 6u);
    const double step = 6.283 / 4;
    for (std::size_t i = 0; i < ring.vertices.size(); ++i) {
        const double h = static_cast<double>(i / 2) * step;
        const double r = i % 2 == 0 ? 2 : 3;
        EXPECT_TRUE(near(ring.vertices[i].x, px(40 + r * std::sin(h)), 1e-5)) << i;
        EXPECT_TRUE(near(ring.vertices[i].y, py(30 + r * std::cos(h)), 1e-5)) << i;
        EXPECT_EQ(ring.vertices[i].z, 0.5f);
        EXPECT_EQ(ring.vertices[i].colour, 0x80FF00FFu);
    }

    // Switched off, it draws nothing at all.
    patch.active = false;
    patch.draw(g());
    EXPECT_TRUE(shots().empty());
}

} // namespace
