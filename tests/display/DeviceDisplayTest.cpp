#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "platform/GlCheck.h"
#include "support/Capture.h"
#include "support/DisplayWindow.h"
#include "support/PngWriter.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// These tests open a real window (under xvfb-run, with Mesa's software OpenGL) and read the
// frame back before it is shown.

namespace {

using Tarn::winEnv;

class DeviceDisplayTest : public zeltest::DisplayTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(open(968, 726, kCaption));
        ASSERT_EQ(d3d().height(), 726);
    }

    static constexpr const char* kCaption = "Zelvane 101 display test";
};

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00, kCyan = 0x00FFFF, kGrey = 0x202020;

TEST_F(DeviceDisplayTest, DrawsRectanglesAndImagesWithTheDepthRule) {
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, kCaption);

    // A 64 x 32 image: red on the left, blue on the right, with its top 8 rows fully
    // transparent white (the colour key turns them transparent black).
    std::vector<std::uint32_t> image(64 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            image[static_cast<std::size_t>(y * 64 + x)] =
                y < 8 ? 0x00FFFFFF : (x < 32 ? 0xFFFF0000 : 0xFF0000FF);
        }
    }
    const std::string path = folder().file("halves.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 64, 32, image));
    Tarn::ImageInfo info;
    bool scaled = true;
    auto texture = d3d().loadTexture(path, info, scaled);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(scaled);

    d3d().setClearColor(0xFF202020);
    ASSERT_TRUE(d3d().beginFrame());
    // A green field under the image, then the image centred on (500, 300): it covers
    // x 468..532 and y 284..316.
    d3d().fillRect(400, 250, 200, 100, 0.5f, 0xFF00FF00);
    d3d().setTransform(platform::Transform::World, platform::Matrix::translation(500, 300));
    d3d().drawImageQuad(texture.get(), path, 0xFFFFFFFF, 0.6f, 0, 0, 64, 32);
    d3d().setTransform(platform::Transform::World, platform::Matrix::identity());

    // Depth: z 0.9 stays in front of z 0.2 whichever comes first.
    d3d().fillRect(600, 500, 100, 100, 0.9f, 0xFFFF0000);
    d3d().fillRect(650, 550, 100, 100, 0.2f, 0xFF0000FF);
    d3d().fillRect(150, 450, 100, 100, 0.2f, 0xFF0000FF);
    d3d().fillRect(100, 400, 100, 100, 0.9f, 0xFFFF0000);
    // Equal z paints in call order.
    d3d().fillRect(300, 600, 100, 80, 0.5f, 0xFFFFFF00);
    d3d().fillRect(350, 620, 100, 80, 0.5f, 0xFF00FFFF);
    // A line at depth 0 is hidden by anything in front of it.
    d3d().drawLine(800, 100, 900, 100, 0xFFFFFF00);
    d3d().fillRect(840, 80, 20, 40, 0.5f, 0xFF0000FF);
    d3d().drawLine(800, 200, 900, 200, 0xFFFFFF00);

    EXPECT_TRUE(area(20, 20, kGrey)); // the clear colour
    EXPECT_TRUE(area(420, 270, kGreen));
    EXPECT_TRUE(area(480, 305, kRed));   // image, left half
    EXPECT_TRUE(area(520, 305, kBlue));  // image, right half
    EXPECT_TRUE(area(500, 287, kGreen)); // transparent rows show what lies beneath
    EXPECT_TRUE(area(675, 575, kRed));   // red (0.9) drawn first, blue (0.2) after
    EXPECT_TRUE(area(725, 625, kBlue));
    EXPECT_TRUE(area(175, 475, kRed)); // blue (0.2) drawn first, red (0.9) after
    EXPECT_TRUE(area(225, 525, kBlue));
    EXPECT_TRUE(area(375, 650, kCyan)); // equal z: the later one
    EXPECT_TRUE(area(320, 610, kYellow));
    EXPECT_EQ(pixel(820, 100), kYellow); // lines light the row they name
    EXPECT_EQ(pixel(820, 101), kGrey);
    EXPECT_EQ(pixel(850, 100), kBlue);
    EXPECT_EQ(pixel(850, 200), kYellow);
    d3d().endFrame();
}

TEST_F(DeviceDisplayTest, ZOutsideZeroToOneIsClipped) {
    ASSERT_TRUE(d3d().beginFrame());
    d3d().fillRect(100, 100, 50, 50, 1.0f, 0xFF00FF00);
    d3d().fillRect(200, 100, 50, 50, 1.5f, 0xFF00FF00);
    d3d().fillRect(300, 100, 50, 50, -0.5f, 0xFF00FF00);
    d3d().fillRect(400, 100, 50, 50, 0.0f, 0xFF00FF00);
    EXPECT_TRUE(area(125, 125, kGreen));
    EXPECT_TRUE(area(225, 125, 0));
    EXPECT_TRUE(area(325, 125, 0));
    EXPECT_TRUE(area(425, 125, kGreen));
    d3d().endFrame();
}

TEST_F(DeviceDisplayTest, DrawingGoesOnAfterATripToFullScreen) {
    zeltest::StdoutCapture quiet;
    winEnv().toggleFullscreen();
    EXPECT_TRUE(winEnv().isFullscreen());
    winEnv().toggleFullscreen();
    EXPECT_FALSE(winEnv().isFullscreen());
    quiet.text();
    EXPECT_EQ(d3d().width(), 968);

    const std::string path = folder().file("blue.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 16, 16, std::vector<std::uint32_t>(256, 0xFF0000FF)));
    Tarn::ImageInfo info;
    bool scaled = false;
    auto texture = d3d().loadTexture(path, info, scaled);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(d3d().beginFrame());
    d3d().setTransform(platform::Transform::World, platform::Matrix::translation(100, 100));
    d3d().drawImageQuad(texture.get(), path, 0xFFFFFFFF, 0.5f, 0, 0, 16, 16);
    EXPECT_TRUE(area(100, 100, kBlue));
    d3d().endFrame();
}

// The console names OpenGL's renderer and version when the window opens; Mesa's software
// renderer, which draws these tests, is said to be one.
TEST_F(DeviceDisplayTest, TheConsoleNamesTheRendererWhenTheWindowOpens) {
    close();
    zeltest::StdoutCapture capture;
    ASSERT_TRUE(open(968, 726, kCaption));
    const std::string out = capture.text();
    const platform::VideoCaps caps = d3d().video().caps();
    ASSERT_NE(caps.renderer, "");
    ASSERT_NE(caps.version, "");
    EXPECT_EQ(caps.kind, platform::VideoCaps::Kind::Software) << caps.renderer;
    EXPECT_NE(out.find("Renderer: " + caps.renderer + "; OpenGL " + caps.version +
                       "; drawn in software, without a graphics card\n"),
              std::string::npos)
        << out;
}

#ifndef NDEBUG
TEST_F(DeviceDisplayTest, AFailedOpenGlCallFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(ZEL_GL_CHECK(glEnable(0x1234)), "GL_INVALID_ENUM");
}
#endif

} // namespace
