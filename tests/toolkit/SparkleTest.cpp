/*
 * Tests the Twinkle, Halo and Badge effects by stepping them with fixed time steps and reading
 * their fields, their messages on stdout and the draw calls they leave on a recording device. The
 * fixture writes small images and a manifest, loads them and puts them in numbered slots, through
 * which the effects find their pictures. Set-up has an order: initTools comes first, then init,
 * and only then can an effect be lit or deployed; calls out of order are refused with a message.
 * Halo and Badge light twinkles of their own, so their tests also check when and where these
 * appear. Random values are not fixed, so the checks use ranges and geometry instead.
 */
#include "framework/Game.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/PngWriter.h"
#include "support/RecordingGraphics.h"
#include "toolkit/Badge.h"
#include "toolkit/Halo.h"
#include "toolkit/ImageManager.h"
#include "toolkit/Random.h"
#include "toolkit/Twinkle.h"
#include "toolkit/ViewManager.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Kind = zeltest::RecordingGraphics::Kind;

constexpr int kStarSlot = 24;
constexpr int kRingSlot = 23;
constexpr int kCoinSlot = 34;
// Never given an image, so that init can be seen to refuse it.
constexpr int kEmptySlot = 50;

// The environment on the recording device with three images in slots: a 32-pixel star as
// 1 m (slots 24 and 46, the badge's sparkle), a 64-pixel ring as 1 m (slot 23) and a 64-pixel
// coin as 1 m (slot 34). The view is the default one: 1024 pixels for 100 m at zoom 1.
class SparkleTest : public zeltest::HeadlessTest {
protected:
    // The images and the manifest must be written before the manifest is parsed and its group
    // loaded, and the environment must be started before its resource manager is asked for.
    SparkleTest() {
        writeImage("img/star.png", 32);
        writeImage("img/ring.png", 64);
        writeImage("img/coin.png", 64);
        folder.write("res/resources.xml", R"(<ResourceManifest><resources id="sparkles">
            <SetDefaults idprefix="" path="./img"/>
            <image id="IMAGE_STAR" path="star"/>
            <image id="IMAGE_RING" path="ring"/>
            <image id="IMAGE_COIN" path="coin"/>
            </resources></ResourceManifest>)");
        startEnvironment(1024, 768, "sparkles");
        Tarn::ResourceManager& resources = *Tarn::winEnv().getResourceManager();
        EXPECT_TRUE(resources.parseResourceFile("res/resources.xml", "", nullptr));
        EXPECT_TRUE(resources.loadResourceGroup("sparkles"));
        images.view = &view;
        images.setImage(kStarSlot, "IMAGE_STAR", 1.0, 32.0);
        // The same star goes into the slot that a badge uses for its sparkle, so badge tests can
        // recognise the sparkle by its image.
        images.setImage(Badge::kSparkleSlot, "IMAGE_STAR", 1.0, 32.0);
        images.setImage(kRingSlot, "IMAGE_RING", 1.0, 64.0);
        images.setImage(kCoinSlot, "IMAGE_COIN", 1.0, 64.0);
    }

    // Every pixel is opaque white: tests tell images apart by pointer and size, not by content.
    void writeImage(const std::string& name, int size) {
        folder.write(name, "");
        EXPECT_TRUE(zeltest::writeRgbaPng(
            folder.file(name), size, size,
            std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), 0xFFFFFFFF)));
    }
    Tarn::Image* image(const char* id) { return Tarn::getImage(id); }
    // The pixels of a world length at zoom 1.
    static float pixels(double metres) { return static_cast<float>(metres * 10.24); }

    // Declared before images, which holds a pointer to it, so it is destroyed after them.
    ViewManager view;
    ImageManager images;
    Random random;
    zeltest::RecordingGraphics g;
};

TEST_F(SparkleTest, ATwinkleNeedsToolsAnImageAndPositiveSizes) {
    Twinkle twinkle;
    struct Step {
        std::function<void()> call;
        const char* message;
    };
    // The steps run in order on one twinkle, so each depends on what the earlier ones left.
    // init(kStarSlot) is refused at first and accepted after initTools, and a refused init does
    // not block a later good one.
    const Step steps[] = {
        {[&] { twinkle.init(kStarSlot); }, "Twinkle::init: Must call initTools first.\n"},
        {[&] { twinkle.light(1, 1, 1, 1); }, "Twinkle::light: must be initialized first.\n"},
        {[&] { twinkle.initTools(&images, &random); }, ""},
        {[&] { twinkle.init(kEmptySlot); }, "Twinkle::init: Twinkle image has not been set yet.\n"},
        {[&] { twinkle.init(kStarSlot); }, ""},
        {[&] { twinkle.light(1, 1, 0, 1); }, "Twinkle::light: parameter(s) must be positive.\n"},
        {[&] { twinkle.light(1, 1, 1, -1); }, "Twinkle::light: parameter(s) must be positive.\n"},
    };
    for (const Step& step : steps) {
        zeltest::StdoutCapture capture;
        step.call();
        EXPECT_EQ(capture.text(), step.message);
    }
    // The two refused light calls leave it ready but dark.
    EXPECT_TRUE(twinkle.ready);
    EXPECT_FALSE(twinkle.lit);
    // Time does not count for an unlit twinkle.
    twinkle.update(1.0);
    EXPECT_EQ(twinkle.elapsed, 0.0);
}

TEST_F(SparkleTest, ATwinkleSpinsAndShrinksToNothingOverItsDuration) {
    Twinkle twinkle;
    twinkle.initTools(&images, &random);
    twinkle.init(kStarSlot);
    // Placed at (3, 4) with size 2 and a duration of 0.5 s.
    twinkle.light(3.0, 4.0, 2.0, 0.5);
    ASSERT_TRUE(twinkle.lit);
    // The starting angle is random, so it is saved and later checks are relative to it.
    const double angle0 = twinkle.angle;
    // Both kinds of update age the twinkle, and updateAt also moves it. Together they make 0.25 s
    // of 0.5 s, so the size is 2 x (1 - 0.25 / 0.5) = 1.
    twinkle.update(0.125);
    twinkle.updateAt(5.0, 6.0, 0.125);
    EXPECT_DOUBLE_EQ(twinkle.size, 1.0) << "half its size after half its duration";
    EXPECT_DOUBLE_EQ(twinkle.angle, angle0 + twinkle.spinRate * 0.25);
    EXPECT_EQ(twinkle.x, 5.0);
    EXPECT_EQ(twinkle.y, 6.0);
    // These steps are exact in binary, so the age is now exactly 0.5 s and the check really hits
    // the boundary: the light goes out only once the duration is passed.
    twinkle.update(0.25);
    EXPECT_TRUE(twinkle.lit) << "still lit at exactly its duration";
    EXPECT_DOUBLE_EQ(twinkle.size, 0.0);
    twinkle.update(0.001);
    EXPECT_FALSE(twinkle.lit);
    twinkle.updateAt(9.0, 9.0, 1.0);
    EXPECT_EQ(twinkle.x, 5.0) << "an unlit twinkle stays put";

    // A random angle within half a turn either way, and at most a full turn in its life.
    for (int i = 0; i < 200; ++i) {
        // Lighting again restarts the twinkle with a newly drawn angle and spin.
        twinkle.light(0.0, 0.0, 1.0, 0.5);
        EXPECT_GE(twinkle.angle, -3.1416);
        EXPECT_LE(twinkle.angle, 3.1416);
        // Spin rate times the duration of 0.5 s is the whole turn made in its life; the small
        // margin allows for rounding.
        EXPECT_LE(std::fabs(twinkle.spinRate * 0.5), 6.28 + 1e-6);
    }

    // Drawn at its position, as large as its size, turned by its angle, lit or not.
    twinkle.lit = false;
    // This world point is drawn at the pixel with the same numbers, the middle of the 1024 by 768
    // screen.
    twinkle.x = 512.0;
    twinkle.y = 384.0;
    twinkle.size = 0.5;
    twinkle.draw(g);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].image, image("IMAGE_STAR"));
    // Half a metre is 5.12 pixels, and over a 32-pixel image that gives a scale of 0.16.
    EXPECT_FLOAT_EQ(g.calls[0].scaleX, pixels(0.5) / 32.0f);
    EXPECT_FLOAT_EQ(g.calls[0].scaleY, pixels(0.5) / 32.0f);
    EXPECT_FLOAT_EQ(g.calls[0].angle, static_cast<float>(twinkle.angle));
    EXPECT_FLOAT_EQ(g.calls[0].x, 512.0f);
    EXPECT_FLOAT_EQ(g.calls[0].y, 384.0f);
}

TEST_F(SparkleTest, AHaloIsCheckedAtEverySetUpStep) {
    Halo halo;
    struct Step {
        std::function<void()> call;
        const char* message;
    };
    // Run in order on one halo. Deploying before set-up is ignored without a message, unlike the
    // other early calls. The wobble period is accepted at 0.05 s but refused at 0.04 s, and a
    // negative period is refused too.
    const Step steps[] = {
        {[&] { halo.init(6.5, kRingSlot); }, "Halo::init: Must call initTools first.\n"},
        {[&] { halo.setTwinkles(0.6, 0.5, 0.5, kStarSlot); },
         "Halo::setTwinkles: must call initTools first.\n"},
        {[&] { halo.setWobble(0.3, 1.5); }, "Halo::setWobble: need to initialize halo first.\n"},
        {[&] { halo.deployInTime(1.0); }, ""}, // not ready: hidden, silently
        {[&] { halo.initTools(&images, &random); }, ""},
        {[&] { halo.init(6.5, kEmptySlot); }, "Halo::init: Halo image has not been set yet.\n"},
        {[&] { halo.init(0.0, kRingSlot); }, "Halo::init: Radius must be positive.\n"},
        {[&] { halo.init(6.5, kRingSlot); }, ""},
        {[&] { halo.setTwinkles(0.6, 0.0, 0.5, kStarSlot); },
         "Halo::setTwinkles: parameter value(s) must be positive\n"},
        {[&] { halo.setWobble(0.3, 0.04); }, "Halo::setWobble: period must be bigger.\n"},
        {[&] { halo.setWobble(0.3, -0.04); }, "Halo::setWobble: period must be bigger.\n"},
        {[&] { halo.setWobble(0.3, 0.05); }, ""},
        {[&] { halo.deployInTime(0.0); }, "Halo::deployInTime: Specified time must be positive.\n"},
    };
    for (const Step& step : steps) {
        zeltest::StdoutCapture capture;
        step.call();
        EXPECT_EQ(capture.text(), step.message);
    }
    EXPECT_TRUE(halo.ready);
    // Still hidden, because a deploy time of zero was refused.
    EXPECT_FALSE(halo.shown);
    // Neither setTwinkles call was accepted, so twinkling stays off.
    EXPECT_FALSE(halo.twinklesOn);
    // Comes from the one accepted period: a full turn in 0.05 s, about 125.66 radians per second.
    EXPECT_DOUBLE_EQ(halo.wobbleOmega, 6.28318530717958 / 0.05);
}

TEST_F(SparkleTest, AHaloGrowsIntoPlaceWithoutTwinklingThenTwinklesOnItsRimInTurn) {
    Halo halo;
    halo.initTools(&images, &random);
    halo.init(6.5, kRingSlot);
    // Each twinkle lasts 0.5 s, and a new one is due once more than 0.2 s has passed.
    halo.setTwinkles(0.6, 0.5, 0.2, kStarSlot);
    halo.deployInTime(4.0);
    EXPECT_TRUE(halo.shown);
    EXPECT_EQ(halo.currentRadius, 0.0);
    // A moving centre; steps of 0.125 s.
    double t = 0.0;
    // 32 steps of 0.125 s add up to exactly 4 s without rounding. The radius grows linearly, so
    // after 16 steps it is 6.5 x 2 / 4 = 3.25.
    for (int i = 1; i <= 32; ++i) {
        t += 0.125;
        halo.update(100.0 + t, 50.0, 0.125);
        EXPECT_DOUBLE_EQ(halo.currentRadius, 6.5 * t / 4.0);
        EXPECT_FALSE(halo.twinkles[0].lit || halo.twinkles[1].lit) << "while deploying";
    }
    EXPECT_TRUE(halo.deploying) << "at exactly the deploy time";
    // The first step beyond 4 s ends the deployment and sets the radius to exactly 6.5, where
    // continued growth would give 6.5 x 4.125 / 4, about 6.7.
    halo.update(104.125, 50.0, 0.125);
    EXPECT_FALSE(halo.deploying);
    EXPECT_DOUBLE_EQ(halo.currentRadius, 6.5);
    EXPECT_FALSE(halo.twinkles[0].lit);
    // The time since the last twinkle counts from here: it passes 0.2 s in the second step.
    halo.update(104.25, 50.0, 0.125);
    EXPECT_FALSE(halo.twinkles[0].lit);
    // The wait is now 0.25 s, past the 0.2 s gap; after the step before it was only 0.125 s.
    halo.update(104.375, 50.0, 0.125);
    EXPECT_TRUE(halo.twinkles[0].lit);
    EXPECT_FALSE(halo.twinkles[1].lit);
    // The halo has two twinkles and uses them in turn, so the index goes from 0 to 1 and back to
    // 0.
    EXPECT_EQ(halo.nextTwinkle, 1);
    EXPECT_DOUBLE_EQ(halo.twinkles[0].size, 2.0);
    EXPECT_DOUBLE_EQ(halo.twinkles[0].duration, 0.5);
    // Without the wobble it sits on the circle of the nominal radius and follows the centre.
    const auto onRim = [&](const Twinkle& twinkle) {
        return std::hypot(twinkle.x - halo.centerX, twinkle.y - halo.centerY);
    };
    EXPECT_NEAR(onRim(halo.twinkles[0]), 6.5, 1e-9);
    // The centre jumps by several metres, yet the lit twinkle stays on the rim, so its position is
    // worked out again from the centre at each update.
    halo.update(110.0, 60.0, 0.125);
    EXPECT_NEAR(onRim(halo.twinkles[0]), 6.5, 1e-9);
    EXPECT_DOUBLE_EQ(halo.twinkles[0].elapsed, 0.125);
    // Two more steps have added 0.25 s, again past the gap, while the first twinkle is only
    // halfway through its life.
    halo.update(110.0, 60.0, 0.125); // the second twinkle
    EXPECT_TRUE(halo.twinkles[1].lit);
    EXPECT_EQ(halo.nextTwinkle, 0);
    EXPECT_DOUBLE_EQ(halo.twinkles[0].elapsed, 0.25) << "the other one ages";

    zeltest::RecordingGraphics drawn;
    halo.draw(drawn);
    ASSERT_EQ(drawn.calls.size(), 3u); // the ring and both twinkles
    EXPECT_EQ(drawn.calls[0].image, image("IMAGE_RING"));
    // The 64-pixel image stands for 1 m and is stretched to the radius: 6.5 x 10.24 / 64 = 1.04.
    EXPECT_FLOAT_EQ(drawn.calls[0].scaleX, 6.5f * pixels(1.0) / 64.0f);
    EXPECT_FLOAT_EQ(drawn.calls[0].x, static_cast<float>(view.screenX(110.0)));
    EXPECT_EQ(drawn.calls[1].image, image("IMAGE_STAR"));

    // Takes effect at once: the twinkles go dark too, and nothing is drawn afterwards.
    halo.retract();
    EXPECT_FALSE(halo.shown);
    EXPECT_FALSE(halo.twinkles[0].lit || halo.twinkles[1].lit);
    drawn.calls.clear();
    halo.draw(drawn);
    EXPECT_TRUE(drawn.calls.empty());
}

TEST_F(SparkleTest, AWobblingHaloStretchesBetweenAWideAndATallEllipse) {
    Halo halo;
    halo.initTools(&images, &random);
    halo.init(4.0, kRingSlot);
    halo.setTwinkles(2.0, 0.5, 0.05, kStarSlot);
    halo.setWobble(0.25, 2.0); // a quarter of the radius, every 2 s
    halo.deployInTime(1.0);
    constexpr double kPi = 3.14159265358979;
    // The wobble steps before the growth: the first step still sees a ring of radius 0.
    halo.update(500.0, 400.0, 0.5);
    // 0.5 s of a 2 s period is a quarter turn.
    EXPECT_NEAR(halo.wobblePhase, kPi / 2.0, 1e-12);
    // Exactly zero because the radius was still 0; the cosine of a rounded quarter turn would
    // leave a tiny remainder.
    EXPECT_EQ(halo.wobbleOffset, 0.0);
    halo.update(500.0, 400.0, 0.5); // half a period, the ring half grown: -0.25 x 2 / 4
    EXPECT_NEAR(halo.wobbleOffset, -0.125, 1e-12);
    halo.update(500.0, 400.0, 2.0); // a whole period more, grown: -0.25 x 4 / 4
    // Half a turn plus a whole one is 3 pi, and the phase is wrapped back to pi, so it does not
    // grow without limit.
    EXPECT_NEAR(halo.wobblePhase, kPi, 1e-9);
    EXPECT_NEAR(halo.wobbleOffset, -0.25, 1e-12);
    EXPECT_FALSE(halo.twinkles[0].lit) << "no twinkle in the step that ends the deployment";
    // Moves the phase on by a tenth of pi to 1.1 pi, and is longer than the 0.05 s gap, so the
    // first twinkle lights.
    halo.update(500.0, 400.0, 0.1);
    ASSERT_TRUE(halo.twinkles[0].lit);
    // About -0.951 x 0.25 = -0.238, which makes the ring narrower and taller: 3.762 across and
    // 4.238 up from the centre.
    const double offset = std::cos(1.1 * kPi) * 0.25;
    EXPECT_NEAR(halo.wobbleOffset, offset, 1e-9);
    // The twinkle sits on the ellipse with x radius R (1 + q) and y radius R (1 - q).
    const double q = offset / 4.0;
    // Dividing by the two radii turns the ellipse into a unit circle, so the squares must add up
    // to 1.
    const double dx = (halo.twinkles[0].x - 500.0) / (4.0 * (1.0 + q));
    const double dy = (halo.twinkles[0].y - 400.0) / (4.0 * (1.0 - q));
    EXPECT_NEAR(dx * dx + dy * dy, 1.0, 1e-9);

    zeltest::RecordingGraphics drawn;
    halo.draw(drawn);
    const float unit = pixels(1.0) / 64.0f;
    // 4 + offset is the same as R (1 + q), so the drawn ring matches the ellipse on which the
    // twinkles sit.
    EXPECT_FLOAT_EQ(drawn.calls[0].scaleX, static_cast<float>(4.0 + offset) * unit);
    EXPECT_FLOAT_EQ(drawn.calls[0].scaleY, static_cast<float>(4.0 - offset) * unit);
}

// A badge of tokens drawn from slot 34, with earned images in slot 30.
class BadgeTest : public SparkleTest {
protected:
    BadgeTest() {
        std::array<int, Badge::kTokens> tokenSlots;
        std::array<int, Badge::kTokens> earnedSlots;
        tokenSlots.fill(kCoinSlot);
        // The fixtures put no image in slot 30; the tests below draw tokens, not earned images.
        earnedSlots.fill(30);
        badge.initTools(&images, tokenSlots, earnedSlots);
    }
    int countActive() const {
        int n = 0;
        for (const Badge::Token& token : badge.tokens) {
            n += token.active ? 1 : 0;
        }
        return n;
    }

    Badge badge;
};

TEST_F(BadgeTest, TokensAreEarnedStrictlyInsideAndRecordedInTheMask) {
    // The arguments are index, centre, radius and spin rate.
    badge.setToken(0, 10.0, 10.0, 1.0, 0.0);
    badge.setToken(3, 11.0, 10.0, 1.0, 0.0); // overlaps token 0
    badge.setToken(5, 20.0, 10.0, 2.0, 0.0);
    // Counts the tokens that were set, not the highest index: 0, 3 and 5 make three.
    EXPECT_EQ(badge.tokenCount, 3);
    // The size is the diameter, twice the radius of 2.
    EXPECT_EQ(badge.tokens[5].size, 4.0);
    EXPECT_FALSE(badge.checkTokens(22.0, 10.0)) << "on the rim is not inside";
    // The point is about 0.54 from both centres, within their radius of 1, so one call collects
    // both tokens.
    EXPECT_TRUE(badge.checkTokens(10.5, 10.2)); // inside both 0 and 3
    EXPECT_EQ(badge.earnedCount, 2);
    // Each earned token sets the bit of its own index: 1 for token 0 and 8 for token 3.
    EXPECT_EQ(badge.earnedMask, 1 | 8);
    EXPECT_TRUE(badge.checkEarned(0));
    EXPECT_TRUE(badge.checkEarned(3));
    EXPECT_FALSE(badge.checkEarned(5));
    EXPECT_FALSE(badge.tokens[0].active);
    EXPECT_FALSE(badge.checkTokens(10.5, 10.2)) << "earned tokens are not collected again";
    badge.activateToken(0);
    EXPECT_FALSE(badge.tokens[0].active) << "an earned token stays collected";
    // 1.9 from the centre of token 5 is inside its radius of 2, and its bit adds 32, making 41.
    EXPECT_TRUE(badge.checkTokens(21.9, 10.0));
    EXPECT_EQ(badge.earnedMask, 1 | 8 | 32);

    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { badge.setEarned(8); }, "Badge::setEarned: badge index out of range.\n"},
        {[&] { badge.setEarned(-1); }, "Badge::setEarned: badge index out of range.\n"},
        {[&] { EXPECT_FALSE(badge.checkEarned(8)); },
         "Badge::checkEarned: badge index out of range.\n"},
    };
    for (const Case& c : cases) {
        zeltest::StdoutCapture capture;
        c.call();
        EXPECT_EQ(capture.text(), c.message);
    }
    // The out-of-range calls changed nothing: still the three tokens earned above.
    EXPECT_EQ(badge.earnedCount, 3);
}

TEST_F(BadgeTest, ActiveTokensSpinAndStayWithinHalfATurn) {
    badge.setToken(1, 0.0, 0.0, 1.0, 2.0);
    badge.setToken(2, 0.0, 0.0, 1.0, -2.0);
    badge.setToken(4, 5.0, 5.0, 1.0, 2.0);
    badge.tokens[4].active = false;
    // 2.0 x 1.5 = 3.0 radians is still below half a turn, so no wrapping happens yet.
    badge.update(1.5);
    EXPECT_DOUBLE_EQ(badge.tokens[1].angle, 3.0);
    EXPECT_DOUBLE_EQ(badge.tokens[4].angle, 0.0) << "only active tokens spin";
    badge.update(0.25);
    // 3.5 is beyond pi, so a full turn is taken off, leaving about -2.78; token 2 mirrors this on
    // the negative side.
    EXPECT_DOUBLE_EQ(badge.tokens[1].angle, 3.5 - 6.2831853072);
    EXPECT_DOUBLE_EQ(badge.tokens[2].angle, -3.5 + 6.2831853072);

    // A fixed angle makes the drawn angle easy to check.
    badge.tokens[1].angle = 1.0;
    badge.tokens[1].spinRate = 0.0;
    zeltest::RecordingGraphics drawn;
    badge.drawTokens(drawn);
    // Tokens 1 and 2 only: token 4 is inactive, and no sparkle has been set up.
    ASSERT_EQ(drawn.calls.size(), 2u);
    EXPECT_EQ(drawn.calls[0].image, image("IMAGE_COIN"));
    // A radius of 1 is drawn 2 m wide: 2 x 10.24 / 64 = 0.32.
    EXPECT_FLOAT_EQ(drawn.calls[0].scaleX, 2.0f * pixels(1.0) / 64.0f);
    EXPECT_FLOAT_EQ(drawn.calls[0].angle, 1.0f);

    Badge bare;
    zeltest::StdoutCapture capture;
    bare.drawTokens(drawn);
    // Refused because initTools has not run, so the sparkle stays off.
    bare.initTwinkle(&random);
    EXPECT_EQ(capture.text(), "Badge::drawTokens: not initialized.\n"
                              "Badge::initTwinkle: badge must be initialized before its twinkle\n");
    EXPECT_FALSE(bare.sparkleOn);

    // A twinkle needs its generator.
    Badge fresh;
    std::array<int, Badge::kTokens> slots;
    slots.fill(kCoinSlot);
    fresh.initTools(&images, slots, slots);
    zeltest::StdoutCapture refused;
    fresh.initTwinkle(nullptr);
    EXPECT_EQ(refused.text(), "Badge::initTwinkle: no random generator.\n");
    EXPECT_FALSE(fresh.sparkleOn);
}

TEST_F(BadgeTest, TheSparkleWaitsLongerTheFewerTokensRemain) {
    // Pauses between one sparkle going out and the next lighting, by the number of tokens.
    struct Case {
        int tokens;
        double low, high;
    };
    for (const Case& c : {Case{1, 0.5, 2.0}, Case{2, 0.3, 1.2}, Case{4, 0.0, 0.4}}) {
        SCOPED_TRACE(c.tokens);
        Badge fresh;
        std::array<int, Badge::kTokens> slots;
        slots.fill(kCoinSlot);
        fresh.initTools(&images, slots, slots);
        for (int i = 0; i < c.tokens; ++i) {
            fresh.setToken(i, 10.0 * i, 5.0, 1.5, 1.0);
        }
        fresh.initTwinkle(&random);
        ASSERT_TRUE(fresh.sparkleOn);
        // The first wait is drawn from 0.5 to 2 s whatever the number of tokens; the ranges in the
        // cases apply to later pauses.
        EXPECT_GE(fresh.wait, 0.5);
        EXPECT_LE(fresh.wait, 2.0);
        const double dt = 0.01;
        // Negative until a sparkle has gone out, which keeps the first wait out of the measured
        // pauses.
        double outAt = -1.0;
        int sparkles = 0;
        double low = 1e9;
        double high = -1.0;
        // 6000 steps of 0.01 s simulate a minute, enough for many pauses.
        for (int step = 1; step <= 6000; ++step) {
            // Phase 0 is waiting and phase 1 is lit, so comparing the phase around an update
            // catches each change in the step where it happens.
            const int before = fresh.phase;
            fresh.update(dt);
            const double t = step * dt;
            if (before == 0 && fresh.phase == 1) {
                ++sparkles;
                // Lit inside one of the tokens, between half its radius and its rim.
                const Twinkle& s = fresh.sparkle;
                // Tokens sit at x = 0, 10, 20 and so on, so the remainder by 10 gives the distance
                // to the nearest one. Adding 100 keeps points left of token 0 positive. For x =
                // 8.6 the remainder is 8.6, and the smaller of 8.6 and 1.4 is the distance.
                const double r = std::fmod(s.x + 100.0, 10.0);
                const double d = std::hypot(std::fmin(r, 10.0 - r), s.y - 5.0);
                EXPECT_GE(d, 0.75 - 1e-5);
                EXPECT_LE(d, 1.5 + 1e-5);
                // The sparkle starts as wide as its token, twice the radius of 1.5.
                EXPECT_FLOAT_EQ(static_cast<float>(s.initialSize), 3.0f);
                if (outAt >= 0.0) {
                    low = std::min(low, t - outAt);
                    high = std::max(high, t - outAt);
                }
            } else if (before == 1 && fresh.phase == 0) {
                outAt = t;
            }
        }
        // Makes sure there are enough pauses for the checks on the extremes to mean something.
        EXPECT_GT(sparkles, 20);
        EXPECT_GE(low, c.low);
        // Changes are seen only at whole steps, so a pause may measure up to two steps too long.
        EXPECT_LE(high, c.high + 2 * dt);
        // The extremes must come within a fifth of each end: for one token, a pause of at most 0.8
        // s and one of at least 1.7 s.
        EXPECT_LE(low, c.low + 0.2 * (c.high - c.low)) << "the range is used";
        EXPECT_GE(high, c.high - 0.2 * (c.high - c.low)) << "the range is used";
    }
}

TEST_F(BadgeTest, WithNoTokenLeftTheSparkleWaitsUntilOneIsBack) {
    badge.setToken(2, 0.0, 0.0, 1.0, 0.0);
    // Taken away before the sparkle is set up, so no active token exists from the start.
    badge.tokens[2].active = false;
    badge.initTwinkle(&random);
    // 5 s is well beyond the longest first wait of 2 s, so only the lack of a token holds the
    // sparkle back.
    for (int i = 0; i < 500; ++i) {
        badge.update(0.01);
        ASSERT_EQ(badge.phase, 0) << "nothing to sparkle on";
    }
    // This token was never earned, so it can be activated again; as the wait is already over, the
    // next update lights the sparkle.
    badge.activateToken(2);
    badge.update(0.01);
    EXPECT_EQ(badge.phase, 1) << "lights at the next update";
    EXPECT_TRUE(badge.sparkle.lit);

    zeltest::RecordingGraphics drawn;
    badge.drawTokens(drawn);
    ASSERT_EQ(drawn.calls.size(), 2u); // the token, then the sparkle
    EXPECT_EQ(drawn.calls[1].image, image("IMAGE_STAR"));
}

} // namespace
