// The evaluation over the game's own callback table, reading fake joysticks through the
// environment: the sticks come with the table's dead zone.
#include "ParseFixture.h"
#include "framework/windows/WinEnvironment.h"
#include "game/PilotItf.h"
#include "support/Capture.h"
#include "support/FakeJoysticks.h"
#include "support/HeadlessTest.h"

#include <gtest/gtest.h>

namespace {

using namespace eqntest;

class GameTableEval : public zeltest::HeadlessTest {
protected:
    zeltest::UseFakeJoysticks joysticks;
    PilotItf pilot; // the game's table
};

TEST_F(GameTableEval, TheRightStickUpDownThroughTheDeadZone) {
    joysticks.system().pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    {
        zeltest::StdoutCapture quiet;
        startEnvironment(968, 726, "caption");
        quiet.text();
    }
    zeltest::TempDir dir;
    dir.write("program/parseDefaults/test.txt", kMinimal);
    SimpleItf itf;
    itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
    ASSERT_TRUE(itf.parse("test.txt", 1, 0, false));
    itf.pilotItf = &pilot;
    const SimpleVarVals values;
    double input = 7.0;

    // The y axes read negated: raw -1638 is 0.05 up, inside the zone; raw -16384 is 0.5 up.
    const struct {
        std::int16_t raw;
        double expected;
    } cases[] = {{-1638, 0.0}, {-16384, 0.5}, {16384, -0.5}, {1638, 0.0}};
    for (const auto& c : cases) {
        joysticks.pad(0).axes = {0, 0, 0, c.raw};
        Tarn::winEnv().updateFrame();
        itf.eval(values, &input, nullptr, true);
        EXPECT_EQ(input, c.expected) << c.raw;
    }
}

} // namespace
