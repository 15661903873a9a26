#include "framework/Graphics.h"
#include "framework/Mouse.h"
#include "framework/windows/WinD3DInterface.h"
#include "game/KeyManager.h"
#include "game/MileStone.h"
#include "support/Capture.h"
#include "support/DisplayWindow.h"
#include "support/FramePixels.h"
#include "toolkit/Random.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The survey's four pages on a real window (under xvfb-run, with Mesa's software OpenGL), in the
// game's fonts, each kept as a picture in artefacts/ of the build folder for a person to look
// at: survey-question.png, survey-workplay.png, survey-who.png and survey-consent.png.

namespace {

constexpr int kWidth = 968;
constexpr int kHeight = 726;

class SurveyDisplayTest : public zeltest::DisplayTest, protected zeltest::FramePixels {
protected:
    SurveyDisplayTest() : FramePixels(kWidth, kHeight) {}

    void SetUp() override {
        ASSERT_TRUE(open(kWidth, kHeight, "survey display test"));
        ASSERT_TRUE(loadGroups({"common"}));
        writer.init(&view, kWidth);
        keys.setProfile("key42", "Ada Lovelace", "ada@example.org", 7, 6);
        milestones.initTools(&mouse, &random, &keys, kWidth, "./", "./");
        milestones.setSurveyQuestions(MileStone::standardSurveyQuestions());
        // The research log is not open here: the L entry only prints its line.
        zeltest::StdoutCapture quiet;
        ASSERT_TRUE(milestones.startSurvey(0, {4}, true, 1));
    }

    // One frame of the world's draw with the mouse's left button as given, at (x, y) in screen
    // fractions.
    void frame(bool down, double x = 0.0, double y = 0.0) {
        mouse.position.x = static_cast<float>(x * kWidth);
        mouse.position.y = static_cast<float>((1.0 - y) * kHeight);
        mouse.leftButtonDown = down;
        Tarn::Graphics& gr = g();
        gr.setClearColor(0xFF000000);
        ASSERT_TRUE(d3d().beginFrame());
        gr.setZ(0.5f);
        milestones.drawSurvey(gr, &writer);
        ASSERT_TRUE(readFrame(pixels));
        d3d().endFrame();
    }
    // Answers the page shown with a click at (x, y): a press and its release.
    void click(double x, double y) {
        frame(true, x, y);
        frame(false, x, y);
    }

    ViewManager view;
    ScreenWriter writer;
    KeyManager keys;
    Random random;
    Tarn::Mouse mouse{0};
    MileStone milestones;
};

TEST_F(SurveyDisplayTest, EachPageInTheGamesFonts) {
    frame(false);
    EXPECT_TRUE(saveFrame("artefacts/survey-question.png", pixels));
    EXPECT_TRUE(brightBetween(0.3, 0.7, 0.8)) << "Just before this survey started...";
    EXPECT_TRUE(brightBetween(0.35, 0.65, 0.72)) << "Was it CHALLENGING?";
    EXPECT_TRUE(brightBetween(0.13, 0.26, 0.55)) << "Not at all";
    EXPECT_TRUE(brightBetween(0.3, 0.4, 0.45)) << "A little";
    EXPECT_TRUE(brightBetween(0.73, 0.87, 0.55)) << "Very much";
    EXPECT_TRUE(brightBetween(0.3, 0.7, 0.3)) << "Please click on the appropriate choice.";
    // The two rows of choices alternate: nothing under "Not at all", nothing above "A little".
    EXPECT_FALSE(brightBetween(0.13, 0.26, 0.45));
    EXPECT_FALSE(brightBetween(0.3, 0.4, 0.55));

    click(0.65, 0.45); // Pretty much
    EXPECT_TRUE(saveFrame("artefacts/survey-workplay.png", pixels));
    for (const double y : {0.8, 0.65, 0.55, 0.45, 0.35, 0.2}) {
        EXPECT_TRUE(brightBetween(0.38, 0.62, y)) << y;
    }
    EXPECT_FALSE(brightBetween(0.05, 0.3, 0.55)) << "the choices are centred";

    click(0.5, 0.35); // like NEITHER work NOR play.
    EXPECT_TRUE(saveFrame("artefacts/survey-who.png", pixels));
    EXPECT_TRUE(brightBetween(0.3, 0.7, 0.85)) << "WHO took this survey?";
    EXPECT_TRUE(brightBetween(0.4, 0.6, 0.7)) << "Ada Lovelace";
    EXPECT_TRUE(brightBetween(0.4, 0.6, 0.6)) << "Someone Else";
    EXPECT_FALSE(brightBetween(0.3, 0.7, 0.45));

    click(0.5, 0.6); // Someone Else
    EXPECT_TRUE(saveFrame("artefacts/survey-consent.png", pixels));
    EXPECT_TRUE(brightBetween(0.4, 0.6, 0.8)) << "THANK YOU.";
    EXPECT_TRUE(brightBetween(0.2, 0.8, 0.65)) << "May I use your responses for research purposes?";
    EXPECT_TRUE(brightBetween(0.71, 0.78, 0.55)) << "YES.";
    EXPECT_TRUE(brightBetween(0.71, 0.78, 0.45)) << "No.";
    EXPECT_TRUE(brightBetween(0.2, 0.8, 0.35)) << "You will receive full survey credit...";
    EXPECT_FALSE(brightBetween(0.05, 0.4, 0.55));
    EXPECT_TRUE(milestones.isSurveyActive());
    EXPECT_EQ(milestones.survey().page, 3);
}

} // namespace
