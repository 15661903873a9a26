#include "framework/Game.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "platform/Clock.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/PngWriter.h"
#include "support/RecordingGraphics.h"
#include "toolkit/BarGraph.h"
#include "toolkit/ClockFace.h"
#include "toolkit/Encoder.h"
#include "toolkit/ImageManager.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The gauges drawn through image slots: what reaches the graphics context.

namespace {

using Kind = zeltest::RecordingGraphics::Kind;
using zeltest::near;

constexpr double kPi = 3.14159265358979;

// The environment on the recording device, a 1000 x 750 view showing 100 x 75 m, and a
// manifest of two 20 x 20 images, "IMAGE_SQUARE" and "IMAGE_LIT", which the tests put in the
// slots they need.
class GaugeDrawTest : public zeltest::HeadlessTest {
protected:
    GaugeDrawTest() {
        for (const char* name : {"img/square.png", "img/lit.png"}) {
            folder.write(name, "");
            EXPECT_TRUE(zeltest::writeRgbaPng(folder.file(name), 20, 20,
                                              std::vector<std::uint32_t>(400, 0xFFFFFFFF)));
        }
        folder.write("res/resources.xml", R"(<ResourceManifest><resources id="gauges">
            <SetDefaults idprefix="" path="./img"/>
            <image id="IMAGE_SQUARE" path="square"/>
            <image id="IMAGE_LIT" path="lit"/>
            </resources></ResourceManifest>)");
        startEnvironment(1000, 750, "gauges");
        Tarn::ResourceManager& resources = *Tarn::winEnv().getResourceManager();
        EXPECT_TRUE(resources.parseResourceFile("res/resources.xml", "", nullptr));
        EXPECT_TRUE(resources.loadResourceGroup("gauges"));
        view.setScreenResolution(1000, 750);
        view.setDomain(100, 75);
        slots.view = &view;
    }

    ViewManager view;
    ImageManager slots;
    zeltest::RecordingGraphics g;
};

TEST_F(GaugeDrawTest, ABarGaugeDrawsItsBarThenItsFrameAndTicks) {
    BarGraph gauge;
    gauge.screenDim(1000, 750, &slots);
    {
        zeltest::StdoutCapture out;
        gauge.draw(g);
        EXPECT_EQ(out.text(), "BarGraph::draw: Not initialized\n");
    }
    EXPECT_TRUE(g.calls.empty());
    gauge.setLocFrac(0.125, 0.375, 0.25, 0.75);
    gauge.setLims(0, 10);
    gauge.setTickVal(1, 5);
    gauge.barColor = {0, 128, 255, 200};
    gauge.value = 5;
    gauge.update();
    gauge.draw(g);
    // A box from fraction 0.25 up to 0.5, rows 562.5 to 375, in the bar colour; the frame;
    // the tick.
    ASSERT_EQ(g.calls.size(), 3u);
    EXPECT_EQ(g.calls[0].kind, Kind::FillRect);
    EXPECT_EQ(g.calls[0].rect[0], 125);
    EXPECT_EQ(g.calls[0].rect[1], 375);
    EXPECT_EQ(g.calls[0].rect[2], 250);
    EXPECT_EQ(g.calls[0].rect[3], 187);
    EXPECT_EQ(g.calls[0].colour, 0xC80080FFu);
    EXPECT_EQ(g.calls[1].strip, gauge.frameStrip());
    EXPECT_EQ(g.calls[2].strip, gauge.tickStrip(1));

    // Without the frame, with an image stretched over the bar; an unset slot is refused.
    gauge.frameShown = false;
    {
        zeltest::StdoutCapture out;
        gauge.setBarImageIdx(7);
        EXPECT_EQ(out.text(), "BarGraph::setBarImageIdx: image index not valid\n");
    }
    EXPECT_FALSE(gauge.usesImage());
    slots.setScreenImageXY(7, "IMAGE_SQUARE", 1.0, 20, 1.0, 20);
    gauge.setBarImageIdx(7);
    g.calls.clear();
    gauge.draw(g);
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_EQ(g.calls[0].kind, Kind::Image);
    EXPECT_NEAR(g.calls[0].x, 250, 1e-3);
    EXPECT_NEAR(g.calls[0].y, 750 - 0.375 * 750, 1e-3);
    // 0.25 of the screen across and 0.25 up: the 20-pixel image over 250 x 187.5 pixels.
    EXPECT_NEAR(g.calls[0].scaleX * 20, 250, 1e-3);
    EXPECT_NEAR(g.calls[0].scaleY * 20, 187.5, 1e-3);
    EXPECT_EQ(g.calls[1].strip, gauge.tickStrip(1));
}

TEST_F(GaugeDrawTest, ABarPastAFrameAtTheScreenEdgeIsCutThere) {
    BarGraph gauge;
    gauge.screenDim(1000, 750, &slots);
    gauge.setLocFrac(0.5, 1.0, 0.0, 1.0);
    gauge.vertical = false;
    gauge.setLims(0, 10);
    gauge.value = 20;
    gauge.update();
    EXPECT_GT(gauge.barRight, 1.0f);
    zeltest::StdoutCapture out;
    gauge.draw(g);
    EXPECT_EQ(out.text(), "");
    const auto boxes = g.of(Kind::FillRect);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect[0] + boxes[0].rect[2], 1000);
}

TEST_F(GaugeDrawTest, TheDialDrawsItsBackgroundArcAndNeedlesAroundItsCentre) {
    ClockFace dial;
    {
        zeltest::StdoutCapture out;
        dial.setImgIndices(0.06, 54, 16.4);
        dial.initTools(&slots, &view);
        dial.setImgIndices(0.06, 54, 16.4);
        dial.setBackImg();
        dial.draw(g);
        EXPECT_EQ(out.text(), "ClockFace::setImgIndices: must call initTools first.\n"
                              "ClockFace::setImgIndices: one or more image index out of range.\n"
                              "ClockFace::setBackImg: image index not valid.\n"
                              "clockFace::draw: must be initialized first.\n");
    }
    for (int slot : {42, 43, 44}) {
        slots.setScreenImage(slot, "IMAGE_SQUARE", 0.1, 20);
    }
    {
        zeltest::StdoutCapture out;
        dial.setImgIndices(0.06, 0, 16.4);
        EXPECT_EQ(out.text(), "ClockFace::setImgIndices: needle widths must be positive.\n");
    }
    dial.setImgIndices(0.06, 54, 16.4);
    ASSERT_TRUE(dial.isInitialised());
    EXPECT_NEAR(dial.needleOffset(), 0.06 * 16.4 / 54, 1e-12);
    dial.setBackImg();
    dial.setCenterF(0.4, 0.6);
    dial.setMarker(0.02, 0.04, 0.65);

    // A quarter turn: the arc from twelve o'dial to nine o'dial, the needle turned with it.
    dial.setDuration(8);
    dial.startTime = 0;
    dial.endTime = 8;
    dial.setTime(2);
    dial.draw(g);
    ASSERT_EQ(g.calls.size(), 4u);
    EXPECT_EQ(g.calls[0].kind, Kind::Image); // background at the centre
    EXPECT_NEAR(g.calls[0].x, 400, 1e-3);
    EXPECT_NEAR(g.calls[0].y, 300, 1e-3);
    EXPECT_EQ(g.calls[1].kind, Kind::TriStrip);
    EXPECT_EQ(g.calls[1].fraction, 1.0);
    const auto& arc = g.calls[1].vertices;
    ASSERT_EQ(arc.size(), 34u);
    // Radii are fractions of the width, made round on the 4:3 screen: the outer one is 40
    // pixels to the left at nine o'dial and 40 rows up at twelve.
    EXPECT_NEAR(arc[0].x, 400, 1e-3);
    EXPECT_NEAR(arc[0].y, 300 - 0.04 * 1.333333 * 750, 1e-3);
    EXPECT_NEAR(arc[1].y, 300 - 0.02 * 1.333333 * 750, 1e-3);
    EXPECT_NEAR(arc[32].x, 400 - 40, 1e-3); // nine o'dial
    EXPECT_NEAR(arc[32].y, 300, 1e-3);
    EXPECT_EQ(arc[32].z, 0.65f);
    EXPECT_EQ(arc[33].colour, 0xFFD2233Bu);
    EXPECT_EQ(g.calls[2].kind, Kind::Image); // the fixed needle at the centre
    EXPECT_NEAR(g.calls[2].x, 400, 1e-3);
    EXPECT_NEAR(g.calls[3].angle, kPi / 2, 1e-6); // the turning needle, its centre to the left
    EXPECT_NEAR(g.calls[3].x, 400 - dial.needleOffset() * 1000, 1e-3);
    EXPECT_NEAR(g.calls[3].y, 300, 1e-3);

    // Before the arc has grown past 0.01 rad only the images are drawn.
    dial.setTime(0.0125);
    g.calls.clear();
    dial.draw(g);
    EXPECT_TRUE(g.of(Kind::TriStrip).empty());
    EXPECT_EQ(g.of(Kind::Image).size(), 3u);
}

TEST_F(GaugeDrawTest, AnEncoderShowsItsRotorAndWhenSelectedItsIndicator) {
    Encoder encoder;
    {
        zeltest::StdoutCapture out;
        encoder.draw(g);
        EXPECT_EQ(out.text(), "Encoder::draw:  Encoder not initialized.\n");
    }
    for (int slot : {46, 47, 48}) {
        slots.setImage(slot, "IMAGE_SQUARE", 2, 20);
    }
    slots.setImage(49, "IMAGE_LIT", 2, 20);
    encoder.setImages(&slots);
    encoder.setReference(50, 37.5, 0, 0, 0, 0);
    encoder.setArm(12, 0.963, 1);
    // The point 0.2 rad round from the x axis: the indicator is lit there.
    encoder.update(50 + std::cos(0.2), 37.5 + std::sin(0.2), 0, 0, 0, 0);
    const double lit = std::sin((0.2 - Encoder::kRotorOffset) * 12);
    ASSERT_GT(lit, 0.0);

    encoder.draw(g);
    auto images = g.of(Kind::Image);
    ASSERT_EQ(images.size(), 2u); // base and rotor, no indicator unless selected
    EXPECT_EQ(images[0].image, slots.slot(48).image);
    EXPECT_NEAR(images[0].angle, Encoder::kBaseAngle, 1e-6);
    EXPECT_NEAR(images[1].angle, 0.2 + Encoder::kRotorOffset, 1e-6);
    EXPECT_NEAR(images[1].x, 500, 1e-3);
    EXPECT_NEAR(images[1].y, 375, 1e-3);

    encoder.selected = true;
    g.calls.clear();
    encoder.draw(g);
    images = g.of(Kind::Image);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].image, slots.slot(49).image); // the lit base
    // The indicator 0.963 m to the right, scaled by how lit it is.
    EXPECT_NEAR(images[2].x, 500 + 9.63, 1e-3);
    EXPECT_NEAR(images[2].scaleX, lit * slots.slot(46).scale[0], 1e-5);

    // Dark where the sine is negative.
    encoder.update(50 + std::cos(0.4), 37.5 + std::sin(0.4), 0, 0, 0, 0);
    ASSERT_LT(std::sin((0.4 - Encoder::kRotorOffset) * 12), 0.0);
    g.calls.clear();
    encoder.draw(g);
    EXPECT_EQ(g.of(Kind::Image).size(), 2u);
}

} // namespace
