// The drawing device over a display whose connection is hung up, as the X server's end leaves it
// when the server is killed or a remote session drops: SDL's connections to the display (the
// sockets the device watches) shut down by the test at a known point of a frame, before its clear
// or before its present. From then on the device makes no OpenGL call and shows no frame (Mesa's
// software driver, asked to draw for a window whose server is gone, writes past its colour
// buffer: platform/DisplayConnection.h), and it says the connection is lost. The calls are seen
// through the display tests' own definitions of OpenGL's functions (GlCalls.h).
//
// Each case runs in a child process of its own: on a lost connection the device leaves SDL's
// video as it is for the process's end.
#include "display/DisplayHangUp.h"
#include "display/GlCalls.h"
#include "platform/GlVideoDevice.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::VideoResult;

enum class HangUp { BeforeTheClear, BeforeThePresent };

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

// A frame of the device's: cleared, a square drawn, shown. The connection hung up before its
// clear or before its present; then a second frame, a texture made and the frame read back, all
// after the loss. Says on standard output the calls of a whole frame before, and those after the
// hang-up.
void drawAcrossTheLoss(HangUp when) {
    // A write to a socket shut down would raise SIGPIPE; the game ignores it too.
    std::signal(SIGPIPE, SIG_IGN);
    platform::GlVideoDevice device;
    platform::VideoMode mode;
    mode.width = 160;
    mode.height = 120;
    if (device.open(mode, "display loss") != VideoResult::Ok) {
        std::printf("not opened: %s\n", device.lastError().c_str());
        return;
    }
    const platform::Vertex square[4] = {{10, 10, 0.5f, 0xFFFF0000u, 0, 0},
                                        {50, 10, 0.5f, 0xFFFF0000u, 1, 0},
                                        {10, 50, 0.5f, 0xFFFF0000u, 0, 1},
                                        {50, 50, 0.5f, 0xFFFF0000u, 1, 1}};
    const auto drawSquare = [&device, &square] {
        device.draw(platform::Primitive::TriangleStrip, 2, square, 4, platform::TextureId{});
    };
    {
        const zeltest::GlCallRecord before;
        device.clear(0xFF000000u, 1.0f);
        drawSquare();
        device.present();
        std::printf("a frame: %s\n", joined(before.calls()).c_str());
    }
    std::unique_ptr<zeltest::GlCallRecord> after;
    const auto hangUp = [&after] {
        std::printf("hung up: %s\n", zeltest::hangUpTheDisplay() ? "yes" : "no");
        after = std::make_unique<zeltest::GlCallRecord>();
    };
    if (when == HangUp::BeforeTheClear) {
        hangUp();
    }
    device.clear(0xFF000000u, 1.0f);
    drawSquare();
    if (when == HangUp::BeforeThePresent) {
        hangUp();
    }
    device.present();
    std::printf("lost: %s\n", device.connectionLost() ? "yes" : "no");
    device.setRenderState(platform::RenderState::AlphaBlendEnable, 1);
    device.setTransform(platform::Transform::World, platform::Matrix::identity());
    device.setScissorRect(0, 0, 20, 20);
    device.clear(0xFF000000u, 1.0f);
    drawSquare();
    const std::uint8_t pixel[4] = {255, 255, 255, 255};
    platform::TextureId texture;
    device.createTexture(pixel, 1, 1, texture);
    std::vector<std::uint32_t> read;
    device.readPixels(0, 0, 4, 4, read);
    device.caps();
    device.present();
    device.close();
    std::printf("after the hang-up: %s\n", joined(after->calls()).c_str());
}

TEST(DisplayLossDisplay, NoOpenGlCallFollowsAConnectionHungUpBeforeAFramesClearOrItsPresent) {
    struct Case {
        const char* name;
        HangUp when;
    };
    for (const Case& c : {Case{"before the clear", HangUp::BeforeTheClear},
                          Case{"before the present", HangUp::BeforeThePresent}}) {
        SCOPED_TRACE(c.name);
        const zeltest::ChildRun run = zeltest::runInChild([&c] { drawAcrossTheLoss(c.when); });
        ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.output;
        // The record sees the device's calls: a whole frame's, its swap the last.
        EXPECT_NE(run.output.find("a frame: glViewport "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(" glDrawArrays "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(" SDL_GL_SwapBuffers\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("hung up: yes\nlost: yes\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("after the hang-up: \n"), std::string::npos) << run.output;
    }
}

} // namespace
