#include "toolkit/LocRecorder.h"

#include "framework/Mouse.h"
#include "support/Capture.h"
#include "support/TempDir.h"
#include "toolkit/KeyState.h"
#include "toolkit/ViewManager.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A 1024 x 768 screen showing x 0 to 100 and y 0 to 75: 10.24 pixels a metre.
class LocRecorderTest : public testing::Test {
protected:
    LocRecorderTest() {
        view.setDomain(100.0, 75.0);
        recorder.setUp(&view, &mouse, &keys);
    }

    // One update with the button down at the pixel, then one with it up; what the first
    // answered and printed.
    int click(float px, float py, std::string* printed = nullptr) {
        mouse.position.x = px;
        mouse.position.y = py;
        mouse.leftButtonDown = true;
        zeltest::StdoutCapture out;
        const int result = recorder.update();
        if (printed != nullptr) {
            *printed = out.text();
        }
        mouse.leftButtonDown = false;
        recorder.update();
        return result;
    }
    // A key press as the game's keyboard listener records it.
    int press(KeyState::Key key, std::string* printed = nullptr) {
        keys.bytes[static_cast<std::size_t>(key)] = 1;
        zeltest::StdoutCapture out;
        const int result = recorder.update();
        if (printed != nullptr) {
            *printed = out.text();
        }
        return result;
    }

    ViewManager view;
    KeyState keys;
    Tarn::Mouse mouse{0};
    LocRecorder recorder;
    zeltest::TempDir folder{true};
};

TEST_F(LocRecorderTest, AClickSelectsThePointAndPrintsItInEveryFrame) {
    std::string printed;
    EXPECT_EQ(click(256, 256, &printed), LocRecorder::PointSelected);
    EXPECT_EQ(printed, "Point selected: 25, 50    Screen: 256, 256;  (0.25, 0.666667)\n");
    EXPECT_EQ(recorder.selectedX, 25.0);
    EXPECT_EQ(recorder.lastY, 50.0);
    // The view follows a pan.
    view.adjustFOV(2.0, 60.0, 40.0);
    click(512, 384, &printed);
    EXPECT_EQ(printed, "Point selected: 60, 40    Screen: 512, 384;  (0.5, 0.5)\n");
}

TEST_F(LocRecorderTest, HoldingTheButtonIsOneClick) {
    mouse.position.x = 512;
    mouse.position.y = 384;
    mouse.leftButtonDown = true;
    zeltest::StdoutCapture out;
    EXPECT_EQ(recorder.update(), LocRecorder::PointSelected);
    EXPECT_EQ(recorder.update(), 0);
    mouse.position.x = 100;
    EXPECT_EQ(recorder.update(), 0);
    mouse.leftButtonDown = false;
    EXPECT_EQ(recorder.update(), 0);
    mouse.leftButtonDown = true;
    EXPECT_EQ(recorder.update(), LocRecorder::PointSelected);
    EXPECT_EQ(recorder.selectedX, 100 * 100.0 / 1024);
}

TEST_F(LocRecorderTest, RecordingWritesClicksAsBoundaryVertexLines) {
    // Without the file the R key does nothing, and stays pressed.
    EXPECT_EQ(press(KeyState::R), 0);
    EXPECT_FALSE(recorder.recording);
    keys.clearHeld(KeyState::R);

    recorder.open("locRecorder.txt");
    ASSERT_TRUE(recorder.isFileOpen());
    std::string printed;
    EXPECT_EQ(press(KeyState::R, &printed), LocRecorder::RecordingOn);
    EXPECT_EQ(printed, "Recording ON\n");
    EXPECT_FALSE(keys.held(KeyState::R)); // the press is consumed
    EXPECT_EQ(click(256, 256, &printed), LocRecorder::PointRecorded);
    EXPECT_EQ(printed, "Recorded: 25 50\n");
    click(512, 384);
    // Written at once: the file is complete while the recorder is still open.
    EXPECT_EQ(zeltest::readFile("locRecorder.txt"),
              "vertex:25,50,Kill,Kill,Line\nvertex:50,37.5,Kill,Kill,Line\n");

    EXPECT_EQ(press(KeyState::R, &printed), LocRecorder::RecordingOff);
    EXPECT_EQ(printed, "Recording OFF\n");
    EXPECT_EQ(click(100, 100), LocRecorder::PointSelected);
    recorder.close();
    EXPECT_FALSE(recorder.isFileOpen());
    EXPECT_EQ(zeltest::readFile("locRecorder.txt"),
              "vertex:25,50,Kill,Kill,Line\nvertex:50,37.5,Kill,Kill,Line\n");

    // Left on at a world's exit, recording is off again at its next entry: a click selects,
    // and R turns it on.
    recorder.open("locRecorder.txt");
    press(KeyState::R);
    recorder.close();
    recorder.setUp(&view, &mouse, &keys);
    recorder.open("locRecorder.txt");
    EXPECT_EQ(click(256, 256), LocRecorder::PointSelected);
    EXPECT_EQ(press(KeyState::R), LocRecorder::RecordingOn);
    click(256, 256);
    recorder.close();
    EXPECT_EQ(zeltest::readFile("locRecorder.txt"), "vertex:25,50,Kill,Kill,Line\n");

    // An existing file is replaced; a file that can't be made leaves the key inert.
    recorder.open("locRecorder.txt");
    recorder.close();
    EXPECT_EQ(zeltest::readFile("locRecorder.txt"), "");
    zeltest::StdoutCapture out;
    recorder.open("missing/locRecorder.txt");
    EXPECT_EQ(out.text(), "Unable to open locRecorder file: missing/locRecorder.txt\n");
    EXPECT_FALSE(recorder.isFileOpen());
    EXPECT_EQ(press(KeyState::R), 0);
}

TEST_F(LocRecorderTest, DistanceKeysMeasureFromTheSelectedOrTheLastPoint) {
    recorder.distanceMode = true;
    click(102.4f, 665.6f); // (10, 10) selected
    std::string printed;
    EXPECT_EQ(press(KeyState::LowerD, &printed), LocRecorder::DistanceStarted);
    EXPECT_EQ(printed, "Click for second point in distance measurement  (from selected point).\n");
    EXPECT_EQ(click(409.6f, 358.4f, &printed), LocRecorder::DistanceMeasured); // (40, 40)
    EXPECT_EQ(printed, "  Distance = 42.4264\n");
    EXPECT_NEAR(recorder.selectedX, 10.0, 1e-5); // measuring does not select

    // Upper-case L: from the point just clicked, (40, 40), not the selected one.
    EXPECT_EQ(press(KeyState::UpperL, &printed), LocRecorder::DistanceStarted);
    EXPECT_EQ(printed, "Click for second point in distance measurement  (from last point).\n");
    EXPECT_EQ(recorder.distanceState, LocRecorder::kFromLast);
    click(409.6f, 665.6f, &printed); // (40, 10)
    EXPECT_EQ(printed, "  Distance = 30\n");
    EXPECT_EQ(recorder.distanceState, 1);

    // A second key while waiting cancels and restores the state from before.
    EXPECT_EQ(press(KeyState::LowerL), LocRecorder::DistanceStarted);
    EXPECT_EQ(press(KeyState::UpperD, &printed), LocRecorder::DistanceCanceled);
    EXPECT_EQ(printed, "Distance Canceled\n");
    EXPECT_EQ(recorder.distanceState, 1);
    for (auto key : {KeyState::LowerD, KeyState::LowerL, KeyState::UpperD, KeyState::UpperL}) {
        EXPECT_FALSE(keys.held(key));
    }
    EXPECT_EQ(click(512, 384), LocRecorder::PointSelected);

    // Outside distance mode the keys are left alone.
    recorder.distanceMode = false;
    EXPECT_EQ(press(KeyState::LowerD), 0);
    EXPECT_TRUE(keys.held(KeyState::LowerD));
}

TEST_F(LocRecorderTest, WithoutSetUpOrKeysItSaysSoOrIgnoresThem) {
    EXPECT_EQ(recorder.update(), 0); // nothing happened

    LocRecorder unset;
    zeltest::StdoutCapture out;
    EXPECT_EQ(unset.update(), 0);
    EXPECT_EQ(out.text(), "LocRecorder::update: ERROR, not initialized.\n");

    // A world without a key-state record: keys can't reach it, clicks still select.
    recorder.keyState = nullptr;
    recorder.distanceMode = true;
    recorder.open("locRecorder.txt");
    keys.bytes[static_cast<std::size_t>(KeyState::R)] = 1;
    keys.bytes[static_cast<std::size_t>(KeyState::LowerD)] = 1;
    EXPECT_EQ(click(256, 256), LocRecorder::PointSelected);
    EXPECT_FALSE(recorder.recording);
}

TEST_F(LocRecorderTest, GetMouseGivesScreenFractionsAndButtons) {
    mouse.position.x = 256;
    mouse.position.y = 192;
    int buttons = -1;
    double fx = 0, fy = 0;
    recorder.getMouse(buttons, fx, fy);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(fx, 0.25);
    EXPECT_EQ(fy, 0.75);
    mouse.leftButtonDown = true;
    mouse.middleButtonDown = true;
    recorder.getMouse(buttons, fx, fy);
    EXPECT_EQ(buttons, 3);
}

TEST(KeyState, ResetClearsEveryHeldFlagAndArmsEveryKey) {
    KeyState keys;
    keys.bytes.fill(1);
    keys.bytes[45] = 0;
    keys.reset();
    for (int i = 0; i < KeyState::kSize; ++i) {
        EXPECT_EQ(keys.bytes[static_cast<std::size_t>(i)], i >= 40 ? 1 : 0) << i;
    }
    EXPECT_EQ(sizeof(keys.bytes), 76u);
}

} // namespace
