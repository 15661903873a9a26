#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinD3DInterface.h"
#include "support/Capture.h"
#include "support/DisplayWindow.h"
#include "toolkit/Badge.h"
#include "toolkit/Billboard.h"
#include "toolkit/Explosion.h"
#include "toolkit/Halo.h"
#include "toolkit/ImageManager.h"
#include "toolkit/PowderPath.h"
#include "toolkit/Random.h"
#include "toolkit/Rotator.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/Sparkler.h"
#include "toolkit/Tracer.h"
#include "toolkit/Twinkle.h"
#include "toolkit/ViewManager.h"
#include "toolkit/Wave.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Every visual effect of the toolkit in one frame on a real window (under xvfb-run, with
// Mesa's software OpenGL) at the game's window size, each in its own part of a 40 x 30 m world
// and labelled. The frame is saved to artefacts/effects.png in the build folder for a person
// to look at; the test checks that each part holds the effect's colours.

namespace {

constexpr int kWidth = 968;
constexpr int kHeight = 726;
constexpr std::uint32_t kClear = 0x182028;

// Image slots of the scene.
enum Slot { kTwinkleSlot = 10, kHaloSlot = 11, kCoinSlot = 12, kNeedleSlot = 13, kDialSlot = 14 };

class EffectsDisplayTest : public zeltest::DisplayTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(open(kWidth, kHeight, "effects display test"));
        ASSERT_TRUE(loadGroups({"common", "fixtures"}));
        view.setScreenResolution(kWidth, kHeight);
        view.setDomain(40, 30);
        images.view = &view;
        writer.init(&view, kWidth);
    }

    void label(const char* text, double x, double y) {
        writer.setFont("WhiteOnBlack18");
        writer.writeAtWorldCentered(g(), text, 0.9f, x, y);
    }
    // The pixels of the frame in the world rectangle that are not the clear colour.
    int painted(const std::vector<std::uint32_t>& frame, double left, double bottom, double right,
                double top) {
        int n = 0;
        for (int py = static_cast<int>(view.screenY(top)); py < view.screenY(bottom); ++py) {
            for (int px = static_cast<int>(view.screenX(left)); px < view.screenX(right); ++px) {
                n += (frame[static_cast<std::size_t>(py * kWidth + px)] & 0xFFFFFF) != kClear;
            }
        }
        return n;
    }

    ViewManager view;
    ImageManager images;
    ScreenWriter writer;
    Random random;
};

TEST_F(EffectsDisplayTest, EveryEffectInOneFrame) {
    Tarn::Image* particle = Tarn::getImage("IMAGE_FIXTURE_PARTICLE");
    Tarn::Image* spark = Tarn::getImage("IMAGE_FIXTURE_SPARK");
    Tarn::Image* powder = Tarn::getImage("IMAGE_FIXTURE_POWDER");
    ASSERT_TRUE(particle && spark && powder);
    // The star spans 25 of its 32 pixels, the ring 52 of 64 and the coin 58 of 64: each drawn
    // as one metre at scale 1, so the twinkle's size, the ring's radius and the token's size
    // come out in metres.
    images.setImage(kTwinkleSlot, "IMAGE_FIXTURE_TWINKLE", 32.0 / 25.0, 32);
    images.setImage(Badge::kSparkleSlot, "IMAGE_FIXTURE_TWINKLE", 32.0 / 25.0, 32);
    images.setImage(kHaloSlot, "IMAGE_FIXTURE_HALO", 2 * 64.0 / 52.0, 64);
    images.setImage(kCoinSlot, "IMAGE_FIXTURE_BADGE", 64.0 / 58.0, 64);
    images.setImage(kNeedleSlot, "IMAGE_FIXTURE_NEEDLE", 3.0, 54);
    images.setImage(kDialSlot, "IMAGE_FIXTURE_DIAL", 5.0, 128);
    images.setTypeRotateFixedAxis(kNeedleSlot, 37.0, 5.5, 0.0, 3.0 * 16.4 / 54.0);

    // Top row: an explosion, a sparkler, a twinkle and a halo, each advanced half a second.
    const double dt = 1.0 / 60.0;
    Explosion burst;
    burst.initAtRest(90, particle, &view, &random, 0.4, 5.0, 1.0, 0.15, 16, 6.0, 23.0, -1.0);
    burst.start(0.0);
    Sparkler sparkler;
    sparkler.x = 15.0;
    sparkler.y = 23.0;
    sparkler.init(spark, &view, &random, 0.6, 1.5, 0.12, 8, -3.0);
    sparkler.start(0.0);
    Twinkle twinkle;
    twinkle.initTools(&images, &random);
    twinkle.init(kTwinkleSlot);
    twinkle.light(24.0, 23.5, 3.0, 2.0);
    Halo halo;
    halo.initTools(&images, &random);
    halo.init(3.5, kHaloSlot);
    halo.setWobble(0.15, 1.7);
    halo.setTwinkles(2.0, 0.5, 0.12, kTwinkleSlot);
    halo.deployInTime(0.2);
    // Middle row: a badge, two billboards; bottom row: a powder path, a wave, a tracer and a
    // rotator.
    Badge badge;
    std::array<int, Badge::kTokens> coins;
    coins.fill(kCoinSlot);
    badge.initTools(&images, coins, coins);
    for (int i = 0; i < 4; ++i) {
        badge.setToken(i, 3.0 + 2.6 * i, 14.0, 1.0, 2.0 + i);
    }
    badge.checkTokens(8.2, 14.0); // the third token is collected
    badge.initTwinkle(&random);
    badge.wait = 0.05;
    Billboard board;
    board.addToMessage("Billboard", 1, 0, 23.0, 15.0, 1.0);
    board.addToMessage("stage one of two", 0, 0, 23.0, 13.3, 1.0);
    board.addToMessage("stage two", 0, 0, 23.0, 13.3, 1.0);
    board.addToCycle(1, 2, 5.0);
    board.addToCycle(1, 1, 5.0);
    board.addToCycle(3, 3, 5.0);
    Billboard corner;
    corner.screenCoordinates = 1;
    corner.addToMessage("screen-placed billboard", 0, 2, 0.98, 0.97, 1.0);

    const std::string pathFile =
        folder().write("path.txt", "2\nsegment 1\n1,2\n5,9\n9,-1\n13,5\nsegment 2\n13,5\n15,8\n"
                                   "16,2\n18,4\nnBrackets\n1\naxis\n1\nbracket 1\n0,1\n1,18\n");
    PowderPath path;
    path.initTools(&random, &view);
    path.init(pathFile, 6, 40, 3.0, 4.0, 0.4, 0.03);
    ASSERT_TRUE(path.initialized);
    path.initType(0, powder, 0.12, 16, 0.2);
    path.initType(1, particle, 0.12, 16, 0.2);
    Wave rope;
    rope.initTools(&view);
    {
        zeltest::StdoutCapture quiet;
        rope.setDomain(24.0, 10.0, 24.0, 1.0, 0.25);
    }
    rope.setFourierMode(1, 3.0, 0.4, 0.0);
    rope.setFourierMode(2, 5.0, -0.3, 1.0);
    rope.setFourierMode(3, 8.0, 0.15, 0.0);
    Tracer tracer;
    tracer.init(&view, particle, 0.4f, 0.35, 16, 24);
    Rotator rotator;
    rotator.rate = 1.5;
    rotator.setAngle(0.0);

    double t = 0.0;
    double x = 0.0;
    double y = 0.0;
    for (int step = 0; step < 90; ++step) {
        t += dt;
        if (step % 20 == 0) {
            path.start(step / 20 % 2, 2.0 + step / 10.0, 8.0, 0.0, 2.0);
        }
        if (step < 30) {
            burst.update(t);
            sparkler.update(t);
            twinkle.update(dt);
        }
        halo.update(33.0 + 0.5 * std::sin(t), 23.0, dt);
        badge.update(dt);
        path.update(x, y, dt);
        rope.update(dt);
        rotator.update(dt);
        if (step % 3 == 0) {
            tracer.addPoint(31.0 + 2.5 * std::cos(4.0 * t) * (0.4 + t / 3.0),
                            5.5 + 2.5 * std::sin(4.0 * t) * (0.4 + t / 3.0));
        }
    }
    // The badge's sparkle shows in the picture.
    for (int step = 0; step < 200 && badge.phase != 1; ++step) {
        badge.update(dt);
    }
    ASSERT_TRUE(burst.running);
    ASSERT_TRUE(halo.twinkles[0].lit || halo.twinkles[1].lit);

    g().setClearColor(0xFF000000 | kClear);
    ASSERT_TRUE(d3d().beginFrame());
    g().setZ(0.5f);
    burst.draw(g());
    sparkler.draw(g());
    twinkle.draw(g());
    halo.draw(g());
    badge.drawTokens(g());
    board.draw(g(), 0.0, writer);
    corner.draw(g(), 0.0, writer);
    path.draw(g());
    rope.draw(g());
    tracer.draw(g());
    images.draw(g(), kDialSlot, 0, 37.0, 5.5, 0.0);
    g().setZ(0.6f);
    images.drawFixedAxisRotation(g(), kNeedleSlot, rotator.angle);
    g().setZ(0.5f);
    label("explosion", 6.0, 17.5);
    label("sparkler", 15.0, 17.5);
    label("twinkle", 24.0, 17.5);
    label("halo", 33.0, 17.5);
    label("badge", 7.0, 11.5);
    label("powder path", 9.0, 0.7);
    label("wave", 24.0, 0.7);
    label("tracer", 30.5, 0.7);
    label("rotator", 37.0, 0.7);

    std::vector<std::uint32_t> frame;
    ASSERT_TRUE(readFrame(frame));
    d3d().endFrame();
    EXPECT_TRUE(saveFrame("artefacts/effects.png", frame));

    // Each effect painted its part of the world (labels lie outside these boxes).
    struct Part {
        const char* name;
        double left, bottom, right, top;
        int atLeast;
    };
    const Part parts[] = {
        {"explosion", 1, 18.5, 11, 29, 150},  {"sparkler", 12, 18.5, 18, 29, 60},
        {"twinkle", 22, 21, 26, 26, 100},     {"halo", 28, 18.5, 38, 28, 400},
        {"badge", 1, 12.5, 13.5, 15.5, 1000}, {"billboard", 18, 12.5, 28, 16, 300},
        {"powder path", 0, 1.5, 19, 12, 200}, {"wave", 22.5, 1.5, 25.5, 10, 300},
        {"tracer", 27.5, 1.5, 33.5, 10, 150}, {"rotator", 34.5, 1.5, 39.5, 10, 200},
    };
    for (const Part& part : parts) {
        EXPECT_GE(painted(frame, part.left, part.bottom, part.right, part.top), part.atLeast)
            << part.name;
    }
}

} // namespace
