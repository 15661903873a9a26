#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinGraphics.h"
#include "framework/windows/WinImage.h"
#include "framework/windows/WinTriStrip.h"
#include "support/DisplayWindow.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The graphics context on a real window (under xvfb-run, with Mesa's software OpenGL): the
// frame is read back before it is shown.

namespace {

using Tarn::winEnv;

class GraphicsDisplayTest : public zeltest::DisplayTest {
protected:
    void SetUp() override { ASSERT_TRUE(open(968, 726, "graphics display test")); }
};

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr std::uint32_t kGrey = 0x202020;

TEST_F(GraphicsDisplayTest, AnImageScaledAndTurnedAboutItsCentreLandsWhereItWasPlaced) {
    // 64 x 32: red on the left half, blue on the right.
    std::vector<std::uint32_t> pixels(64 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            pixels[static_cast<std::size_t>(y * 64 + x)] = x < 32 ? 0xFFFF0000 : 0xFF0000FF;
        }
    }
    const std::string path = folder().file("halves.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 64, 32, pixels));
    Tarn::ImageInfo info;
    bool scaled = false;
    Tarn::WinImage halves(nullptr, "images/halves");
    auto texture = d3d().loadTexture(path, info, scaled);
    halves.setTexture(std::move(texture), info.width, info.height, scaled);
    ASSERT_NE(halves.getTexture(), nullptr);

    g().setClearColor(0xFF202020);
    ASSERT_TRUE(d3d().beginFrame());
    // Twice the size, a quarter turn counter-clockwise as seen, centred on (400, 300): the
    // blue half points up. The picture covers x 368..432 and y 236..364.
    g().pushTransform();
    g().scale(2, 2);
    g().rotateDeg(90);
    g().translate(400, 300);
    g().setZ(0.5f);
    g().drawImage(&halves);
    g().popTransform();
    g().setZ(0.0f);
    // The same image again, unturned at its own size, after the pop: centred on the origin.
    g().drawImage(&halves);

    EXPECT_TRUE(area(400, 250, kBlue));
    EXPECT_TRUE(area(375, 290, kBlue));
    EXPECT_TRUE(area(400, 350, kRed));
    EXPECT_TRUE(area(425, 310, kRed));
    EXPECT_TRUE(area(400, 225, kGrey)); // beyond the ends of the turned picture
    EXPECT_TRUE(area(400, 375, kGrey));
    EXPECT_TRUE(area(450, 300, kGrey)); // where the unturned picture would have reached
    EXPECT_TRUE(area(350, 300, kGrey));
    EXPECT_TRUE(area(10, 10, kBlue)); // the quarter of the second image inside the window
    EXPECT_TRUE(area(40, 20, kGrey));
    d3d().endFrame();
}

TEST_F(GraphicsDisplayTest, AHalfSweptStripCoversHalfItsLength) {
    // A bar of eight squares from x 100 to 500, y 400 to 450: 18 vertices, 16 triangles.
    std::unique_ptr<Tarn::TriStrip> bar(winEnv().createTriStrip(18));
    bar->setColor(0xFF00FF00);
    for (int i = 0; i <= 8; ++i) {
        const auto x = static_cast<float>(100 + 50 * i);
        bar->setPosition(2 * i, x, 400, 0.5f);
        bar->setPosition(2 * i + 1, x, 450, 0.5f);
    }
    g().setClearColor(0xFF202020);
    ASSERT_TRUE(d3d().beginFrame());
    // Strips ignore the transform stack.
    g().pushTransform();
    g().translate(300, 300);
    g().drawTriStrip(bar.get(), 0.5);
    g().popTransform();
    EXPECT_TRUE(area(110, 425, kGreen));
    EXPECT_TRUE(area(290, 425, kGreen));
    EXPECT_TRUE(area(310, 425, kGrey)); // the second half is not swept
    EXPECT_TRUE(area(490, 425, kGrey));
    d3d().endFrame();
}

} // namespace
