#include "framework/windows/WinD3DInterface.h"
#include "support/DisplayWindow.h"
#include "support/RecordingGraphics.h"
#include "support/Settled.h"
#include "toolkit/BarGraph.h"
#include "toolkit/ClockFace.h"
#include "toolkit/DataPlot.h"
#include "toolkit/ImageManager.h"
#include "toolkit/Parabola.h"
#include "toolkit/RecordFiles.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The HUD widgets on a real window (under xvfb-run, with Mesa's software OpenGL): a strip
// chart that has scrolled, with its saved-file label, two bar gauges, the countdown dial and
// a guide parabola, drawn from the game's fonts and the fixture images. The frame is kept as
// artefacts/hud-widgets.png in the build folder for a person to look at.

namespace {

constexpr int kWidth = 968;
constexpr int kHeight = 726;

class HudDisplayTest : public zeltest::DisplayTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(open(kWidth, kHeight, "hud display test"));
        ASSERT_TRUE(loadGroups({"common", "fixtures"}));
        view.setScreenResolution(kWidth, kHeight);
        view.setDomain(100, 75);
        slots.view = &view;
        writer.init(&view, kWidth);
    }

    // The colour (0xRRGGBB) at a pixel of the frame read back.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * kWidth + x)] & 0xFFFFFF;
    }
    // Whether any pixel of a square around (x, y) has the colour.
    bool near(int x, int y, std::uint32_t rgb, int reach = 2) const {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                if (at(x + dx, y + dy) == rgb) {
                    return true;
                }
            }
        }
        return false;
    }

    ViewManager view;
    ImageManager slots;
    ScreenWriter writer;
    std::vector<std::uint32_t> pixels;
};

TEST_F(HudDisplayTest, APlotGaugesTheDialAndAParabolaOnOneScreen) {
    Tarn::Graphics& g = this->g();

    // The strip chart, top left: 700 ticks of two waves and a slow ramp, so it has scrolled.
    auto plot = std::make_unique<DataPlot>();
    plot->init(kWidth, kHeight, 0.9f, true, 0.05f, 0.55f, 0.55f, 0.92f);
    plot->setFixedLimits(0, -1.2f, 1.2f, true);
    plot->setFixedLimits(2, -1.2f, 1.2f, false);
    plot->traces[5].symmetricLimits = false;
    zeltest::RecordingGraphics offscreen;
    for (int k = 0; k < 700; ++k) {
        const float t = 0.02f * static_cast<float>(k);
        plot->input(0, t, std::sin(t));
        plot->input(2, t, 0.8f * std::cos(2.5f * t));
        plot->input(5, t, 0.05f * t - 0.3f);
        plot->draw(offscreen); // each control tick's row is closed by a frame
    }
    plot->setFiles(folder().file("plotdat"), "zelNoDelete/data/plotdat", 4.0);
    RecordFiles records;
    plot->saveRun(14.0, records);
    ASSERT_TRUE(zeltest::settled(records));
    ASSERT_TRUE(std::filesystem::exists(folder().file("plotdatA.txt")));

    // Two gauges: an image bar filling from the bottom, a red box growing left from zero.
    slots.setScreenImageXY(10, "IMAGE_FIXTURE_GAUGE_BAR", 1.0, 16, 1.0, 64);
    BarGraph level;
    level.screenDim(kWidth, kHeight, &slots);
    level.setLocFrac(0.62, 0.66, 0.55, 0.92);
    level.setLims(0, 100);
    level.setBarImageIdx(10);
    level.setTickVal(0, 50);
    level.value = 70;
    level.update();
    BarGraph balance;
    balance.screenDim(kWidth, kHeight, &slots);
    balance.vertical = false;
    balance.setLocFrac(0.70, 0.95, 0.86, 0.90);
    balance.setLims(-10, 10);
    balance.value = -4;
    balance.update();

    // The dial, lower right: face behind, rim and needles in front, 6.5 s of 10 gone.
    slots.setScreenImage(44, "IMAGE_FIXTURE_DIAL", 0.16, 128);
    slots.setScreenImage(42, "IMAGE_FIXTURE_DIAL_RIM", 0.16, 64);
    slots.setScreenImage(43, "IMAGE_FIXTURE_NEEDLE", 0.07, 54);
    ClockFace dial;
    dial.initTools(&slots, &view);
    dial.setImgIndices(0.07, 54, 16.4);
    dial.setCenterF(0.8, 0.3);
    dial.setMarker(0.048, 0.07, 0.65);
    dial.setBackImg();
    dial.setDuration(10);
    dial.startTime = 0;
    dial.endTime = 10;
    dial.setTime(6.5);

    // The guide parabola, lower left: rising from x 5, over its top at x 40, down through the
    // bottom of the view.
    Parabola parabola;
    parabola.initTools(&view);
    parabola.setCoeffs(5, 1.2, -0.015);

    g.setClearColor(0xFF202830);
    ASSERT_TRUE(d3d().beginFrame());
    g.setZ(0.5f);
    plot->draw(g);
    writer.setFont("WhiteOnBlack18");
    plot->drawLabel(g, writer, 15.0, 0.05f, 0.51f, 0.8f);
    level.draw(g);
    balance.draw(g);
    // The dial's images at the marker's depth: they paint in call order around the arc.
    g.setZ(0.65f);
    dial.draw(g);
    g.setZ(0.5f);
    parabola.draw(g, 5, 1);
    ASSERT_TRUE(readFrame(pixels));
    d3d().endFrame();
    EXPECT_TRUE(saveFrame("artefacts/hud-widgets.png", pixels));

    // The plot's frame corner, the red wave at its newest sample (t = 13.96, at the right edge
    // of the box), and the parabola's dashes at its top.
    EXPECT_TRUE(near(static_cast<int>(0.05 * kWidth), kHeight - static_cast<int>(0.55 * kHeight),
                     0xFFFFFF));
    const double newest = std::sin(0.02 * 698);
    const int waveRow = kHeight - static_cast<int>((0.55 + (newest + 1.2) / 2.4 * 0.37) * kHeight);
    EXPECT_TRUE(near(static_cast<int>(0.55 * kWidth) - 1, waveRow, 0xFF0000));
    // The balance gauge's red box from zero (x 0.825) back to -4 (x 0.775).
    EXPECT_EQ(at(static_cast<int>(0.8 * kWidth), kHeight - static_cast<int>(0.88 * kHeight)),
              0xFF0000u);
    EXPECT_NE(at(static_cast<int>(0.85 * kWidth), kHeight - static_cast<int>(0.88 * kHeight)),
              0xFF0000u);
    // The parabola's top, (40, 29) in the world, is green: a dash lies within half a metre.
    EXPECT_TRUE(
        near(static_cast<int>(view.screenX(40)), static_cast<int>(view.screenY(29)), 0x00FF00, 6));
    // The marker arc at nine o'clock of the dial (6.5 s of 10 is past nine o'clock).
    const int arcX = static_cast<int>((0.8 - 0.059) * kWidth);
    EXPECT_TRUE(near(arcX, kHeight - static_cast<int>(0.3 * kHeight), 0xD2233B));
}

} // namespace
