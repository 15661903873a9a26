#include "framework/Joystick.h"

#include "framework/Game.h"
#include "framework/windows/WinEnvironment.h"
#include "support/Capture.h"
#include "support/FakeJoysticks.h"
#include "support/HeadlessTest.h"
#include "support/IdleGame.h"
#include "support/RecordingVideo.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Joysticks through a fake platform: the environment's readings, the default layout, the
// layouts of the two known pads under their Windows and their Linux names, the messages, and
// bad indices.

namespace {

using Tarn::env;
using Tarn::winEnv;
using zeltest::FakePad;

// The six stick readings in the order of the environment's operations.
std::vector<float> sticks(int j) {
    return {env().getJoystickLeftX(j), env().getJoystickLeftY(j),  env().getJoystickAuxX(j),
            env().getJoystickAuxY(j),  env().getJoystickRightX(j), env().getJoystickRightY(j)};
}

// The twelve named buttons in the order of the environment's operations.
enum Named {
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Back,
    Start,
    LeftStick,
    RightStick,
    None = -1
};
std::vector<bool> namedButtons(int j) {
    return {env().isJoystickButtonA(j),      env().isJoystickButtonB(j),
            env().isJoystickButtonX(j),      env().isJoystickButtonY(j),
            env().isJoystickLeftShoulder(j), env().isJoystickRightShoulder(j),
            env().isJoystickLeftTrigger(j),  env().isJoystickRightTrigger(j),
            env().isJoystickBack(j),         env().isJoystickStart(j),
            env().isJoystickLeftStick(j),    env().isJoystickRightStick(j)};
}

class JoystickTest : public zeltest::HeadlessTest {
protected:
    // Attaches the pads and initialises the environment; answers what init wrote.
    std::string init(const std::vector<FakePad>& pads) {
        joysticks.system().pads = pads;
        zeltest::StdoutCapture capture;
        startEnvironment(968, 726, "caption");
        return zeltest::withoutTimePrefixes(capture.text());
    }
    // The per-frame step: the platform's state reaches the joysticks.
    void frame() { winEnv().updateFrame(); }
    FakePad& pad(int device) { return joysticks.pad(device); }

    // Presses each raw button of the device alone and answers which named button it is.
    std::vector<int> namedButtonOfEachRawButton(int j) {
        FakePad& p = pad(j);
        std::vector<int> result;
        for (std::size_t raw = 0; raw < p.buttons.size(); ++raw) {
            p.buttons.assign(p.buttons.size(), false);
            p.buttons[raw] = true;
            frame();
            const std::vector<bool> named = namedButtons(j);
            int which = None;
            for (std::size_t n = 0; n < named.size(); ++n) {
                if (named[n]) {
                    EXPECT_EQ(which, None) << "raw button " << raw << " is two named buttons";
                    which = static_cast<int>(n);
                }
            }
            result.push_back(which);
        }
        p.buttons.assign(p.buttons.size(), false);
        frame();
        return result;
    }

    zeltest::UseFakeJoysticks joysticks;
};

constexpr float kFullUp = 32767.0f / 32768.0f;

TEST_F(JoystickTest, InitOpensTheJoysticksAndSaysWhatItFound) {
    FakePad broken = FakePad::make("Broken pad", 2, 2, 0);
    broken.failsToOpen = true;
    const std::string out = init({FakePad::make("Microsoft X-Box 360 pad", 6, 11, 1),
                                  FakePad::make("Generic USB Joystick", 4, 12, 0), broken});
    EXPECT_EQ(out.rfind("Number of active joysticks: 3\n"
                        "   0. Microsoft X-Box 360 pad\n"
                        "       Axes: 6; Buttons: 11; Hats: 1;\n"
                        "Remapping for XBox\n"
                        "   1. Generic USB Joystick\n"
                        "       Axes: 4; Buttons: 12; Hats: 0;\n"
                        "   2. Broken pad\n"
                        "Joystick::setOpen: could not open joystick 2 (the device is busy); it "
                        "reads as centred with every button released.\n",
                        0),
              0u)
        << out;
    EXPECT_EQ(winEnv().getNumJoysticks(), 3);
    EXPECT_EQ(winEnv().getJoystickMode(0), 1);
    EXPECT_EQ(winEnv().getJoystickMode(1), 0);
    EXPECT_FALSE(winEnv().getJoystick(3)->isOpen());

    // The one that didn't open reads as all zero, whatever the device does.
    pad(2).axes = {-32768, -32768};
    pad(2).buttons = {true, true};
    frame();
    EXPECT_EQ(sticks(2), std::vector<float>(6, 0.0f));
    EXPECT_EQ(namedButtons(2), std::vector<bool>(12, false));
    EXPECT_EQ(winEnv().getJoystickMode(2), 0);

    // Destroy closes every joystick before the platform's support stops.
    stopEnvironment();
    EXPECT_EQ(joysticks.system().openDevicesAtStop, 0);
    EXPECT_FALSE(joysticks.system().started);
}

TEST_F(JoystickTest, OnlyTheFirstFourAreUsed) {
    std::vector<FakePad> pads;
    for (int i = 0; i < 5; ++i) {
        pads.push_back(FakePad::make("pad " + std::to_string(i), 2, 2, 0));
    }
    const std::string out = init(pads);
    EXPECT_EQ(out.rfind("Number of active joysticks: 4\n", 0), 0u);
    EXPECT_EQ(out.find("pad 4"), std::string::npos);
    EXPECT_EQ(winEnv().getNumJoysticks(), 4);
    EXPECT_EQ(joysticks.system().opens, 4);
    EXPECT_EQ(winEnv().getJoystick(4), nullptr);
}

TEST(JoystickStart, WithoutJoystickSupportTheProgramEnds) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            zeltest::UseRecordingVideo video;
            zeltest::UseFakeJoysticks joysticks;
            joysticks.system().startFails = true;
            zeltest::IdleGame game;
            winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"),
                          nullptr);
        },
        testing::ExitedWithCode(1), "Could not initialize SDL: no joystick support");
}

TEST_F(JoystickTest, DefaultLayout) {
    init({FakePad::make("Generic USB Joystick", 4, 14, 0)});
    pad(0).axes = {16384, -32768, -8192, 32767};
    EXPECT_EQ(sticks(0), std::vector<float>(6, 0.0f)); // not polled yet
    frame();
    // The y readings are negated: a stick pushed up reads positive. The auxiliary pair reads
    // the left stick's axes.
    EXPECT_EQ(sticks(0), (std::vector<float>{0.5f, 1.0f, 0.5f, 1.0f, -0.25f, -kFullUp}));
    EXPECT_EQ(winEnv().getJoystickMode(0), 0);
    // Logical n is raw n - 1: X raw 0, A raw 1, B raw 2, Y raw 3, the shoulders 4 and 5, the
    // triggers 6 and 7, Back 8, Start 9, the stick presses 10 and 11; raws 12 and 13 are none.
    EXPECT_EQ(namedButtonOfEachRawButton(0),
              (std::vector<int>{X, A, B, Y, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger,
                                Back, Start, LeftStick, RightStick, None, None}));
    // Logical button numbers: 1 to 12 only.
    pad(0).buttons.assign(14, true);
    frame();
    for (int n = 1; n <= 12; ++n) {
        EXPECT_TRUE(winEnv().getJoystickButton(0, n)) << n;
    }
    for (int n : {-1, 0, 13}) {
        EXPECT_FALSE(winEnv().getJoystickButton(0, n)) << n;
    }
    EXPECT_TRUE(winEnv().getJoystickRawButton(0, 13));
    EXPECT_FALSE(winEnv().getJoystickRawButton(0, 14));
    EXPECT_FALSE(winEnv().getJoystickRawButton(0, -1));
}

TEST_F(JoystickTest, AxesAndButtonsTheDeviceLacksReadZero) {
    init({FakePad::make("Two-axis stick", 2, 3, 0)});
    pad(0).axes = {-32768, 16384};
    pad(0).buttons = {true, true, true};
    frame();
    EXPECT_EQ(sticks(0), (std::vector<float>{-1.0f, -0.5f, -1.0f, -0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(namedButtons(0), (std::vector<bool>{true, true, true, false, false, false, false,
                                                  false, false, false, false, false}));
}

TEST_F(JoystickTest, HatsReportTheirBits) {
    init({FakePad::make("Hat stick", 2, 2, 2)});
    pad(0).hats = {SDL_HAT_UP | SDL_HAT_LEFT, SDL_HAT_RIGHTDOWN};
    frame();
    EXPECT_EQ(winEnv().getJoystickHat(0, 0), 9);
    EXPECT_EQ(winEnv().getJoystickHat(0, 1), 6);
    EXPECT_EQ(winEnv().getJoystickHat(0, 2), 0);
    EXPECT_EQ(winEnv().getJoystickHat(0, -1), 0);
    pad(0).hats = {SDL_HAT_CENTERED, SDL_HAT_CENTERED};
    frame();
    EXPECT_EQ(winEnv().getJoystickHat(0, 0), 0);
}

TEST_F(JoystickTest, ThePadsUnderTheirWindowsNamesShareOneTriggerAxis) {
    for (const char* name : {"Controller (XBOX 360 For Windows)", "Controller (Gamepad F310)"}) {
        SCOPED_TRACE(name);
        init({FakePad::make(name, 5, 10, 1)});
        EXPECT_EQ(winEnv().getJoystickMode(0), 1);
        // Right stick: x raw 4, y raw 3.
        pad(0).axes = {16384, -32768, 0, 8192, -16384};
        frame();
        EXPECT_EQ(sticks(0), (std::vector<float>{0.5f, 1.0f, 0.5f, 1.0f, -0.5f, -0.25f}));
        EXPECT_EQ(namedButtonOfEachRawButton(0),
                  (std::vector<int>{A, B, X, Y, LeftShoulder, RightShoulder, Back, Start, LeftStick,
                                    RightStick}));
        // Left trigger pushes raw axis 2 up, right trigger down; 15000 is neither.
        struct Case {
            std::int16_t axis;
            bool left, right;
        };
        for (const Case& c :
             {Case{15000, false, false}, Case{15001, true, false}, Case{32767, true, false},
              Case{-15000, false, false}, Case{-15001, false, true}, Case{0, false, false}}) {
            pad(0).axes[2] = c.axis;
            frame();
            EXPECT_EQ(winEnv().isJoystickLeftTrigger(0), c.left) << c.axis;
            EXPECT_EQ(winEnv().isJoystickRightTrigger(0), c.right) << c.axis;
        }
        stopEnvironment();
    }
    // With fewer than three axes there are no triggers.
    init({FakePad::make("Controller (XBOX 360 For Windows)", 2, 10, 0)});
    pad(0).axes = {32767, -32768};
    frame();
    EXPECT_FALSE(winEnv().isJoystickLeftTrigger(0));
    EXPECT_FALSE(winEnv().isJoystickRightTrigger(0));
}

TEST_F(JoystickTest, ThePadsUnderTheirLinuxNamesReadTheSame) {
    for (const char* name : {"Microsoft X-Box 360 pad", "Logitech Gamepad F310"}) {
        SCOPED_TRACE(name);
        init({FakePad::make(name, 6, 11, 1)});
        EXPECT_EQ(winEnv().getJoystickMode(0), 1);
        // Right stick: x raw 3, y raw 4; the triggers rest at -32767.
        pad(0).axes = {16384, -32768, -32767, 8192, -16384, -32767};
        frame();
        EXPECT_EQ(sticks(0), (std::vector<float>{0.5f, 1.0f, 0.5f, 1.0f, 0.25f, 0.5f}));
        EXPECT_FALSE(winEnv().isJoystickLeftTrigger(0));
        EXPECT_FALSE(winEnv().isJoystickRightTrigger(0));
        // Guide (raw 8) is no named button.
        EXPECT_EQ(namedButtonOfEachRawButton(0),
                  (std::vector<int>{A, B, X, Y, LeftShoulder, RightShoulder, Back, Start, None,
                                    LeftStick, RightStick}));
        // Each trigger has its own axis and counts as held past its midpoint.
        struct Case {
            std::int16_t left, right;
            bool leftHeld, rightHeld;
        };
        for (const Case& c : {Case{0, 0, false, false}, Case{1, -32767, true, false},
                              Case{32767, -20000, true, false}, Case{-20000, 1, false, true},
                              Case{32767, 32767, true, true}}) {
            pad(0).axes[2] = c.left;
            pad(0).axes[5] = c.right;
            frame();
            EXPECT_EQ(winEnv().isJoystickLeftTrigger(0), c.leftHeld) << c.left << " " << c.right;
            EXPECT_EQ(winEnv().isJoystickRightTrigger(0), c.rightHeld) << c.left << " " << c.right;
        }
        // The d-pad is hat 0; the raw buttons stay readable.
        pad(0).hats = {SDL_HAT_DOWN};
        pad(0).buttons[8] = true;
        frame();
        EXPECT_EQ(winEnv().getJoystickHat(0, 0), SDL_HAT_DOWN);
        EXPECT_TRUE(winEnv().getJoystickRawButton(0, 8));
        stopEnvironment();
    }
    // A pad with only the left trigger's axis has no right trigger.
    init({FakePad::make("Logitech Gamepad F310", 3, 11, 1)});
    pad(0).axes = {0, 0, 32767};
    frame();
    EXPECT_TRUE(winEnv().isJoystickLeftTrigger(0));
    EXPECT_FALSE(winEnv().isJoystickRightTrigger(0));
}

TEST_F(JoystickTest, OpeningAKnownPadAgainAppliesItsLayoutAgain) {
    init({FakePad::make("Controller (Gamepad F310)", 5, 10, 1)});
    Tarn::Joystick& joystick = *winEnv().getJoystick(0);
    {
        zeltest::StdoutCapture capture;
        joystick.setOpen(true);
        EXPECT_EQ(zeltest::withoutTimePrefixes(capture.text()), "Remapping for XBox\n");
    }
    EXPECT_EQ(joysticks.system().opens, 1);

    joystick.setOpen(false);
    EXPECT_FALSE(joystick.isOpen());
    EXPECT_EQ(joystick.axisCount, 0);
    EXPECT_EQ(joystick.buttonCount, 0);
    EXPECT_EQ(joystick.hatCount, 0);
    EXPECT_EQ(joysticks.system().openDevices, 0);
    pad(0).axes = {-32768, -32768, 32767, -32768, -32768};
    frame();
    EXPECT_EQ(sticks(0), std::vector<float>(6, 0.0f));
}

TEST_F(JoystickTest, BadIndicesReadAsNothing) {
    FakePad held = FakePad::make("Controller (XBOX 360 For Windows)", 5, 10, 1);
    held.axes = {-32768, -32768, 32767, -32768, -32768};
    held.buttons.assign(10, true);
    held.hats = {SDL_HAT_UP};
    init({held});
    frame();
    ASSERT_EQ(winEnv().getJoystickHat(0, 0), SDL_HAT_UP);
    for (int j : {-1, 1, 3, 4}) {
        SCOPED_TRACE(j);
        EXPECT_EQ(sticks(j), std::vector<float>(6, 0.0f));
        EXPECT_EQ(namedButtons(j), std::vector<bool>(12, false));
        EXPECT_EQ(winEnv().getJoystickHat(j, 0), 0);
        EXPECT_EQ(winEnv().getJoystickMode(j), -99);
        EXPECT_FALSE(winEnv().getJoystickButton(j, 2));
        EXPECT_FALSE(winEnv().getJoystickRawButton(j, 0));
    }
}

} // namespace
