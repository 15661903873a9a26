// Sherwood's rules without the game: the mouse force of each level, the needles, the tracer's
// rule, the help lines and the submenu's element of a stored level.
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "toolkit/Tracer.h"
#include "worlds/wSherwood.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace sherwood;

struct ForceCase {
    const char* name;
    int level;
    int buttons;
    double x;
    double y;
    int state;
    bool takeHover;
    std::array<double, 4> commands;
};

TEST(SherwoodRules, MouseForceOfEachLevel) {
    // Level 0: the box at (0.5, 0.12), 0.35 wide; levels 1 and 2: the disk 0.27 wide, where a
    // height of 0.09 above the centre is half force (v = 1.5 dy / w).
    const double r2 = std::sqrt(0.5);
    const ForceCase cases[] = {
        {"1D centre", 0, 1, 0.5, 0.12, kPushing, false, {0, 0, 0, 0}},
        {"1D right end", 0, 1, 0.675, 0.12, kPushing, false, {1, 0, 0, 0}},
        {"1D half left, pushed far above the box",
         0,
         1,
         0.4125,
         0.8,
         kPushing,
         false,
         {-0.5, 0, 0, 0}},
        {"1D beyond the right end", 0, 1, 0.95, 0.12, kPushing, false, {1, 0, 0, 0}},
        {"1D beyond the left end", 0, 1, 0.05, 0.5, kPushing, false, {-1, 0, 0, 0}},
        {"1D button up", 0, 0, 0.675, 0.12, kNoInput, false, {0, 0, 0, 0}},
        {"1D middle button only", 0, 2, 0.675, 0.12, kNoInput, false, {0, 0, 0, 0}},
        {"1D outer 1 % at the right", 0, 1, 0.995, 0.12, kNoInput, false, {0, 0, 0, 0}},
        {"1D outer 1 % at the bottom", 0, 1, 0.6, 0.005, kNoInput, false, {0, 0, 0, 0}},
        {"1D on the 0.99 edge", 0, 1, 0.99, 0.12, kPushing, false, {1, 0, 0, 0}},
        {"1D outside the window", 0, 1, -0.2, 0.5, kNoInput, false, {0, 0, 0, 0}},
        {"2D pushed up, half force", 1, 1, 0.5, 0.22 + 0.09, kPushing, false, {0, 0.5, 0, 0}},
        {"2D pushed right on the rim", 1, 1, 0.635, 0.22, kPushing, false, {1, 0, 0, 0}},
        {"2D beyond the rim up and right: cut back",
         1,
         1,
         0.5 + 0.27,
         0.22 + 0.36,
         kPushing,
         false,
         {r2, r2, 0, 0}},
        {"2D hover inside", 1, 0, 0.55, 0.25, kHovering, true, {0, 0, 0, 0}},
        {"2D hover beyond the rim", 1, 0, 0.9, 0.5, kNoInput, false, {0, 0, 0, 0}},
        {"2D pushed outside the screen", 1, 1, 0.5, 1.2, kNoInput, false, {0, 0, 0, 0}},
        {"Path Minder pushed right and up",
         2,
         1,
         0.15 + 0.0675,
         0.21 + 0.09,
         kPushing,
         false,
         {-0.5, -0.5, 0.5, 0.5}},
        {"Path Minder hover inside", 2, 0, 0.15, 0.21, kHovering, true, {0, 0, 0, 0}},
        {"no such level", 5, 1, 0.5, 0.5, kNoInput, false, {0, 0, 0, 0}},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MouseForce f = mouseForce(c.level, layoutOf(c.level), {c.buttons, c.x, c.y});
        EXPECT_EQ(f.state, c.state);
        EXPECT_EQ(f.takeHover, c.takeHover);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(f.commands[i], c.commands[i], 1e-12) << "command " << i;
        }
    }
    // Beyond the rim the input keeps the pointer's direction at full strength, pushed or not.
    const MouseForce far = mouseForce(1, layoutOf(1), {0, 0.5 - 0.27 * 1.5, 0.22});
    EXPECT_EQ(far.state, kNoInput);
    EXPECT_NEAR(far.u, -1.0, 1e-12);
    EXPECT_NEAR(far.v, 0.0, 1e-12);
}

TEST(SherwoodRules, NeedlesTurnWithTheSpeed) {
    // One dial: straight up at rest, 1.8326 rad (105 degrees) for each 10 m/s, without limit.
    EXPECT_DOUBLE_EQ(needle1D(0.0), 1.5708);
    EXPECT_NEAR(needle1D(5.0), 1.5708 - 0.9163, 1e-12);
    EXPECT_NEAR(needle1D(-12.0), 1.5708 + 2.19912, 1e-12);
    // The speed dial: 195 degrees at rest, -15 degrees from full scale on.
    const struct {
        double speed;
        double angle;
    } speeds[] = {{0.0, 3.4034}, {5.0, 3.4034 - 1.8326}, {10.0, -0.2618}, {15.0, -0.2618}};
    for (const auto& s : speeds) {
        EXPECT_NEAR(needle2D(s.speed), s.angle, 1e-12) << s.speed;
    }
    // Just below full scale the needle is already at the end of the scale.
    EXPECT_NEAR(needle2D(9.9999), -0.2618, 1e-4);
}

// The number of markers the tracer would draw.
int markers(const Tracer& tracer) {
    return tracer.filling ? tracer.next : tracer.count;
}

TEST(SherwoodRules, TracerStartsItselfTogglesAndClears) {
    Tracer tracer;
    tracer.init(nullptr, nullptr, 0.4f, 0.5, 16.0, 30);
    TracerRule rule;
    TracerInputs in;

    // A purely vertical start does not start it.
    in.vx = 0.0;
    in.time = 0.1;
    stepTracer(rule, tracer, in, 40.0, 15.0);
    EXPECT_FALSE(rule.started);
    EXPECT_EQ(markers(tracer), 0);

    // The first horizontal speed above 0.001 starts it with a point.
    in.vx = 0.002;
    in.time = 0.2;
    stepTracer(rule, tracer, in, 40.0, 15.0);
    EXPECT_TRUE(rule.started);
    EXPECT_TRUE(rule.on);
    EXPECT_EQ(markers(tracer), 1);
    EXPECT_DOUBLE_EQ(rule.next, 0.6);

    // A point every 0.4 s of run time: at 0.6 not yet, just after it one.
    in.time = 0.6;
    stepTracer(rule, tracer, in, 41.0, 15.0);
    EXPECT_EQ(markers(tracer), 1);
    in.time = 0.61;
    stepTracer(rule, tracer, in, 42.0, 15.0);
    EXPECT_EQ(markers(tracer), 2);
    EXPECT_DOUBLE_EQ(tracer.xs[1], 42.0);

    // R turns it off once per press, however long it is held.
    in.keyR = true;
    for (int tick = 0; tick < 5; ++tick) {
        in.time += 0.5;
        stepTracer(rule, tracer, in, 43.0, 15.0);
        EXPECT_FALSE(rule.on) << tick;
    }
    EXPECT_EQ(markers(tracer), 3); // the point due before the press came
    in.keyR = false;
    in.time += 0.5;
    stepTracer(rule, tracer, in, 43.0, 15.0);
    EXPECT_FALSE(rule.on);
    // The next press turns it on with a point; so does the left stick after it turned off.
    in.keyR = true;
    stepTracer(rule, tracer, in, 44.0, 15.0);
    EXPECT_TRUE(rule.on);
    EXPECT_EQ(markers(tracer), 4);
    in.keyR = false;
    in.stickLeft = true;
    stepTracer(rule, tracer, in, 44.0, 15.0);
    EXPECT_FALSE(rule.on);
    in.stickLeft = false;

    // C empties it: nothing drawn until the next point; so does the right stick.
    in.keyC = true;
    stepTracer(rule, tracer, in, 44.0, 15.0);
    EXPECT_EQ(markers(tracer), 0);
    in.keyC = false;
    in.keyR = true;
    stepTracer(rule, tracer, in, 45.0, 15.0);
    EXPECT_EQ(markers(tracer), 1);
    EXPECT_DOUBLE_EQ(tracer.xs[0], 45.0);
    in.stickRight = true;
    stepTracer(rule, tracer, in, 45.0, 15.0);
    EXPECT_EQ(markers(tracer), 0);
    // The speed does not start it a second time.
    EXPECT_TRUE(rule.started);
}

TEST(SherwoodRules, HelpLinesCarryTheControllerModesSuffixes) {
    const std::vector<std::string> mode0 = helpLines(0);
    const std::vector<std::string> expected0 = {
        "To pause, press P key or button 5.",
        "To toggle tracer on/off, press R key or left thumb.",
        "To clear tracer, press C key or right thumb button.",
        "To enter selection menu, press ESC key or button 10.",
        "To quit challenge, press Q key or button 9.",
        "To reset, press Z key.",
    };
    EXPECT_EQ(mode0, expected0);
    const std::vector<std::string> expected1 = {
        "To pause, press P key or button LB.",
        "To toggle tracer on/off, press R key or left thumb.",
        "To clear tracer, press C key or right thumb button.",
        "To enter selection menu, press ESC key or START button.",
        "To quit challenge, press Q key or BACK button.",
        "To reset, press Z key.",
    };
    EXPECT_EQ(helpLines(1), expected1);
    const std::vector<std::string> expected2 = {
        "To pause, press P key",          "To toggle tracer on/off, press R key",
        "To clear tracer, press C key",   "To enter selection menu, press ESC key",
        "To quit challenge, press Q key", "To reset, press Z key.",
    };
    EXPECT_EQ(helpLines(2), expected2);

    // The overlay's order from the top, and the caption under the input area.
    const std::vector<OverlayText> texts = overlayTexts(kPractice1D, 0);
    ASSERT_EQ(texts.size(), 7u);
    const int order[] = {0, 2, 1, 3, 5, 4};
    const double ys[] = {0.99, 0.96, 0.93, 0.90, 0.87, 0.84};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(texts[static_cast<std::size_t>(i)].text, expected0[order[i]]);
        EXPECT_NEAR(texts[static_cast<std::size_t>(i)].y, ys[i], 1e-12);
        EXPECT_DOUBLE_EQ(texts[static_cast<std::size_t>(i)].x, 0.01);
        EXPECT_FALSE(texts[static_cast<std::size_t>(i)].centred);
    }
    EXPECT_EQ(texts[6].text, "Apply horizontal force by clicking & dragging mouse in box above.");
    EXPECT_TRUE(texts[6].centred);
    EXPECT_DOUBLE_EQ(texts[6].y, 0.07);
    const std::vector<OverlayText> level1 = overlayTexts(kPractice2D, 3);
    ASSERT_EQ(level1.size(), 7u);
    EXPECT_EQ(level1[0].text, "To pause, press P key");
    EXPECT_EQ(level1[6].text, "Apply force by clicking & dragging mouse in disk above.");
    EXPECT_DOUBLE_EQ(level1[6].y, 0.02);
    EXPECT_TRUE(overlayTexts(kPathMinder, 0).empty());
}

TEST(SherwoodRules, StoredLevelsMapToTheirMenuElements) {
    for (int level : {0, 1, 2}) {
        zeltest::StdoutCapture out;
        EXPECT_EQ(Zelvane::mapSherwoodEventIdx2MenuIdx(level), level);
        EXPECT_EQ(out.text(), "");
    }
    for (int level : {-1, 3, 17}) {
        zeltest::StdoutCapture out;
        EXPECT_EQ(Zelvane::mapSherwoodEventIdx2MenuIdx(level), 0);
        EXPECT_EQ(out.text(), "WARNING - mapSherwoodEventIdx2MenuIdx: unknown menu index " +
                                  std::to_string(level) + ". Using default.\n");
    }
    const std::vector<std::string>& names = eventNames();
    ASSERT_EQ(names.size(), 27u);
    EXPECT_EQ(names[0], "UpdatePilot");
    EXPECT_EQ(names[3], "SuccessLvl00");
    EXPECT_EQ(names[11], "SuccessLvl8");
    EXPECT_EQ(names[12], "SuccessLvl9");
    EXPECT_EQ(names[26], "SuccessLvl23");
}

} // namespace
