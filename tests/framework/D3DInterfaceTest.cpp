/*
 * Drives the graphics layer against a recording video device, so the checks look at the modes,
 * clears, draws, states and textures that reach the device rather than at pixels on a screen.
 * Device tests start an environment around a game that logs its callbacks, then call the interface
 * directly or post SDL events and pump them through. The texture rules and the option parser are
 * called without an environment, since planning, decoding and parsing take their inputs as plain
 * arguments. Printed messages are captured from standard output and compared as text, so changing
 * their wording breaks tests here. Files are written to a temporary folder, and configuration
 * files and command lines must be in place before the environment starts.
 */
#include "framework/Game.h"
#include "framework/PersistenceLayer.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "platform/GlVideoDevice.h"
#include "platform/NullVideoDevice.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/PngWriter.h"
#include "support/RecordingVideo.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using platform::RenderState;
using platform::VideoResult;
using Tarn::winEnv;

// One call of the game's resized callback. The defaulted comparison lets a test compare a whole
// vector of them at once, which checks number, order and values together.
struct Resize {
    int x, y, width, height;
    bool operator==(const Resize&) const = default;
};

// Draws and updates nothing; it appends each resize, full screen change and focus change to a log.
// Tests clear a log before the step they examine, because startup already reports one resize.
class DeviceGame : public Tarn::Game {
public:
    void update(float) override {}
    void draw(Tarn::Graphics&) override {}
    void resized(int x, int y, int width, int height) override {
        resizes.push_back({x, y, width, height});
    }
    void fullscreenToggled(bool fullscreen) override { toggles.push_back(fullscreen); }
    // One character per event keeps both count and order: a loss followed by a gain reads "-+",
    // and a doubled event would show as a longer string.
    void focusLost() override { focus += "-"; }
    void focusGained() override { focus += "+"; }

    std::vector<Resize> resizes;
    std::vector<bool> toggles;
    std::string focus;
};

// Builds a key event as SDL 1.2 would deliver it. The pressed state follows from the type, so a
// caller can't make a key-down event that claims to be released.
SDL_Event keyEvent(Uint8 type, SDLKey key, int modifiers, Uint16 unicode = 0) {
    SDL_Event event;
    // SDL_Event is a union, and the fields not set below would otherwise hold whatever was on the
    // stack.
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    // Modifiers arrive as an int because the KMOD constants are combined as bits; the SDL field
    // has an enum type, hence the cast.
    event.key.keysym.mod = static_cast<SDLMod>(modifiers);
    event.key.keysym.unicode = unicode;
    return event;
}

// SDL reports mouse, keyboard and minimising changes through the same event type;
// SDL_APPINPUTFOCUS marks this one as a change of keyboard focus, and gain tells the direction.
SDL_Event focusEvent(bool gained) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = gained ? 1 : 0;
    event.active.state = SDL_APPINPUTFOCUS;
    return event;
}

// Fixture for tests that need a running environment. init() isn't part of the set-up, so a test
// can first write config.txt, set a command line or choose what the device reports.
class DeviceTest : public zeltest::HeadlessTest {
protected:
    // The command line is static state that outlives the environment. Without clearing it here,
    // the options of one test would decide the window of the next.
    ~DeviceTest() override { Tarn::WinD3DInterface::setCommandLine(0, nullptr); }

    // The default size is 4:3 like those derived from -width: 968 * 3 / 4 = 726. The environment
    // gets a pointer to the fixture's game.
    void init(int width = 968, int height = 726) {
        startEnvironment(width, height, "caption", &game);
    }
    // Dereferences the environment's pointer on each call, so init() has to come first.
    Tarn::WinD3DInterface& d3d() { return *winEnv().d3d(); }
    zeltest::RecordingVideoDevice& device() { return video.device(); }
    // The persistence file as the last save left it.
    std::string persisted() const {
        // Reads the file on disk instead of asking the persistence layer, which proves that a
        // value was saved and not merely changed in memory.
        return zeltest::readFile(folder.file(".local/share/Tarn/zelvane.dat"));
    }

    DeviceGame game;
};

TEST_F(DeviceTest, OpensTheWindowAndResetsOnceAtCreation) {
    // Capturing has to begin before init(), because the output under test is printed while the
    // environment starts.
    zeltest::StdoutCapture capture;
    init();
    const std::string out = zeltest::withoutTimePrefixes(capture.text());

    // An assertion rather than an expectation: the next line indexes the vector, which must not be
    // empty.
    ASSERT_EQ(device().modes.size(), 1u);
    const platform::VideoMode& mode = device().modes[0];
    EXPECT_EQ(mode.width, 968);
    EXPECT_EQ(mode.height, 726);
    EXPECT_TRUE(mode.windowed);
    EXPECT_FALSE(mode.vsync); // a window presents at once
    EXPECT_EQ(device().caption(), "caption");
    EXPECT_FALSE(winEnv().isFullscreen());
    // The reset right after creation tells the game its size; the resource manager doesn't
    // exist yet, so neither handler prints.
    EXPECT_EQ(game.resizes, (std::vector<Resize>{{0, 0, 968, 726}}));
    // Both handler messages, handleDeviceLost() and handleResetDevice(), start with "handle", so
    // one search rules out both.
    EXPECT_EQ(out.find("handle"), std::string::npos);
    // The first start writes the mode at once.
    EXPECT_EQ(winEnv().getPersistenceLayer()->getValue("fullscreen"), "false");
    // Name and value are looked for separately, which keeps the test independent of how the file
    // lays them out.
    EXPECT_NE(persisted().find("fullscreen"), std::string::npos);
    EXPECT_NE(persisted().find("false"), std::string::npos);
    // Every state is at its default: depth test and writes on, less-or-equal, alpha function
    // always, no blending, no culling.
    EXPECT_EQ(device().state(RenderState::ZEnable), 1u);
    EXPECT_EQ(device().state(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(device().state(RenderState::ZFunc), platform::CompareLessEqual);
    EXPECT_EQ(device().state(RenderState::AlphaFunc), platform::CompareAlways);
    EXPECT_EQ(device().state(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(device().state(RenderState::CullMode), platform::CullNone);
    EXPECT_EQ(d3d().getClearColor(), 0u);
    EXPECT_EQ(d3d().getClearDepth(), 1.0f);
}

// The console names what draws when the window opens, and says so when that is software; a
// mode change opens no new renderer and says nothing.
TEST_F(DeviceTest, NamesTheRendererOnceWhenTheWindowOpens) {
    using Kind = platform::VideoCaps::Kind;
    // One kind of renderer and the console line it should give. The version text is the same in
    // each case and appears in the line whenever there is one.
    struct Case {
        Kind kind;
        const char* renderer;
        const char* line; // empty: none
    };
    const Case cases[] = {
        {Kind::Software, "llvmpipe (LLVM 15.0.6, 256 bits)",
         "Renderer: llvmpipe (LLVM 15.0.6, 256 bits); OpenGL 4.5 Mesa 22.3.6; drawn in software, "
         "without a graphics card\n"},
        {Kind::Hardware, "Radeon RX 580", "Renderer: Radeon RX 580; OpenGL 4.5 Mesa 22.3.6\n"},
        {Kind::Reference, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        // The capabilities have to be set through this hook, before init(), because the line is
        // printed while the window opens. The lambda refers to the current case, which is alive
        // for the init() below.
        video.setUp = [&c](zeltest::RecordingVideoDevice& device) {
            device.reportedCaps =
                platform::VideoCaps{c.kind, 4096, 4096, false, c.renderer, "4.5 Mesa 22.3.6"};
        };
        zeltest::StdoutCapture capture;
        init();
        // Two toggles change the mode twice and end in a window again. If a mode change named the
        // renderer too, the second search below would find it.
        winEnv().toggleFullscreen();
        winEnv().toggleFullscreen();
        const std::string out = zeltest::withoutTimePrefixes(capture.text());
        const std::size_t at = out.find("Renderer: ");
        // Cuts from "Renderer: " through the newline; the + 1 takes in the newline itself, which
        // the expected lines end with. No match gives an empty string, as the Reference case
        // expects.
        EXPECT_EQ(at == std::string::npos ? "" : out.substr(at, out.find('\n', at) + 1 - at),
                  c.line);
        // Searches on from one character past the first match, so any hit is a second line.
        // Without a first match it starts at 0 and again must find nothing.
        EXPECT_EQ(out.find("Renderer: ", at == std::string::npos ? 0 : at + 1), std::string::npos);
        // The loop starts an environment per case inside one test, so each has to be stopped
        // before the next init().
        stopEnvironment();
    }
}

TEST_F(DeviceTest, ToggleLosesAndResetsTheDeviceAndTellsTheGame) {
    // The configuration is read at startup, so it is written before init().
    folder.write("config.txt", R"(<config><s name="screen_width" value="1024"/>
                                          <s name="screen_height" value="768"/></config>)");
    init(968, 726);
    ASSERT_EQ(device().modes[0].width, 1024); // config.txt wins over the game's size
    // Drops the resize reported at creation; what is left afterwards comes from the toggle alone.
    game.resizes.clear();

    zeltest::StdoutCapture capture;
    winEnv().toggleFullscreen();
    // The order matters as much as the words: resources are destroyed before the device is reset
    // and created again after it, and the new setting is saved in between.
    EXPECT_EQ(zeltest::withoutTimePrefixes(capture.text()),
              "handleDeviceLost(): calling rm->destroyResources()... done\n"
              "------------------------ persisting data ----------------------------\n"
              "fullscreen = true\n"
              "---------------------------------------------------------------------\n"
              "handleResetDevice(): calling rm->initResources()... done\n");
    const platform::VideoMode& full = device().modes.back();
    EXPECT_FALSE(full.windowed);
    // Full screen waits for the vertical retrace and a window doesn't, so the flag must flip with
    // every toggle; the second toggle below checks the way back.
    EXPECT_TRUE(full.vsync);
    EXPECT_EQ(full.width, 1024);
    EXPECT_EQ(full.height, 768);
    EXPECT_TRUE(winEnv().isFullscreen());
    EXPECT_EQ(game.resizes, (std::vector<Resize>{{0, 0, 1024, 768}}));
    EXPECT_EQ(game.toggles, std::vector<bool>{true});
    EXPECT_EQ(winEnv().getPersistenceLayer()->getValue("fullscreen"), "true");
    EXPECT_NE(persisted().find("true"), std::string::npos); // saved at once

    // The way back to a window takes the same path, and the game's log now holds both changes in
    // order.
    winEnv().toggleFullscreen();
    EXPECT_TRUE(device().modes.back().windowed);
    EXPECT_FALSE(device().modes.back().vsync);
    EXPECT_FALSE(winEnv().isFullscreen());
    EXPECT_EQ(game.toggles, (std::vector<bool>{true, false}));
    EXPECT_NE(persisted().find("false"), std::string::npos);
}

// With no screen_width or screen_height in a config file, full screen takes over the size passed
// at startup instead of choosing one of its own.
TEST_F(DeviceTest, FullScreenKeepsTheWindowSizeWithoutAConfiguredOne) {
    init(800, 600);
    winEnv().toggleFullscreen();
    EXPECT_EQ(device().modes.back().width, 800);
    EXPECT_EQ(device().modes.back().height, 600);
}

TEST_F(DeviceTest, BeginFrameSetsUpScreenSpace) {
    init(968, 726);
    // Colour and depth differ from the defaults of 0 and 1, so the recorded clear shows that
    // beginFrame() uses the values set here.
    d3d().setClearColor(0xFF102030);
    d3d().setClearDepth(0.75f);
    ASSERT_TRUE(d3d().beginFrame());
    ASSERT_EQ(device().clears.size(), 1u);
    EXPECT_EQ(device().clears[0].colour, 0xFF102030u);
    EXPECT_EQ(device().clears[0].depth, 0.75f);

    // A vertex (x, y, z) lands on pixel (x, y) with depth 1 - z.
    const platform::Matrix all = device().world * device().view * device().projection;
    // Two opposite corners, the centre and one point in between, with z at both ends of its range
    // and inside it.
    const float points[][3] = {{0, 0, 0}, {968, 726, 1}, {100, 200, 0.9f}, {484, 363, 0.2f}};
    for (const auto& p : points) {
        float clip[4];
        all.transform(p[0], p[1], p[2], clip);
        // Clip coordinates run from -1 to 1 after dividing by w. The centre of the screen is clip
        // x 0, which gives (0 + 1) / 2 * 968 = 484. No half-pixel shift is included.
        const float pixelX = (clip[0] / clip[3] + 1.0f) / 2.0f * 968.0f;
        // Clip y grows upwards while pixel rows grow downwards, hence the subtraction: the top
        // edge is clip y 1 and gives row 0.
        const float pixelY = (1.0f - clip[1] / clip[3]) / 2.0f * 726.0f;
        EXPECT_NEAR(pixelX, p[0], 1e-3);
        EXPECT_NEAR(pixelY, p[1], 1e-3);
        // A larger z gives a smaller depth, 0.1 for z = 0.9. With the less-or-equal depth test,
        // the vertex with the larger z therefore ends up in front.
        EXPECT_NEAR(clip[2] / clip[3], 1.0f - p[2], 1e-6);
    }
    // The states of every frame.
    EXPECT_EQ(device().state(RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(device().state(RenderState::AlphaRef), 1u);
    EXPECT_EQ(device().state(RenderState::AlphaBlendEnable), 1u);
    // Ordinary transparency: the source weighted by its alpha is added to what is there weighted
    // by one minus that alpha.
    EXPECT_EQ(device().state(RenderState::SrcBlend), platform::BlendSrcAlpha);
    EXPECT_EQ(device().state(RenderState::DestBlend), platform::BlendInvSrcAlpha);
    EXPECT_EQ(device().state(RenderState::BlendOp), platform::BlendOpAdd);

    // The first endFrame() closes the open frame and presents it; the second call has to be
    // harmless because it finds none open.
    d3d().endFrame();
    EXPECT_EQ(device().presents, 1);
    d3d().endFrame(); // no frame is open: nothing more is presented
    EXPECT_EQ(device().presents, 1);
}

// Separates two groups of states. Those beginFrame() sets itself overwrite an earlier value at
// each frame; the others keep the caller's value across frames until a device reset.
TEST_F(DeviceTest, FrameStatesLastAFrameAndAResetRestoresTheDefaults) {
    init();
    // This one and AlphaRef belong to the group set by beginFrame(), so the values given here are
    // gone as soon as the frame begins.
    d3d().setRenderState(RenderState::SrcBlend, platform::BlendOne);
    d3d().setRenderState(RenderState::AlphaRef, 0);
    // From here on the states are ones beginFrame() leaves alone, each set to something other than
    // its default so that keeping it can be seen.
    d3d().setRenderState(RenderState::ZFunc, platform::CompareGreater);
    d3d().setRenderState(RenderState::AlphaFunc, platform::CompareGreater);
    d3d().setRenderState(RenderState::ZWriteEnable, 0);
    ASSERT_TRUE(d3d().beginFrame());
    EXPECT_EQ(d3d().getRenderState(RenderState::SrcBlend), platform::BlendSrcAlpha);
    EXPECT_EQ(d3d().getRenderState(RenderState::AlphaRef), 1u);
    EXPECT_EQ(d3d().getRenderState(RenderState::ZFunc), platform::CompareGreater);
    EXPECT_EQ(d3d().getRenderState(RenderState::AlphaFunc), platform::CompareGreater);
    EXPECT_EQ(d3d().getRenderState(RenderState::ZWriteEnable), 0u);
    d3d().endFrame();

    // Toggling is used as a way to reset the device; the change of mode itself isn't looked at
    // here.
    winEnv().toggleFullscreen();
    EXPECT_EQ(device().state(RenderState::ZFunc), platform::CompareLessEqual);
    EXPECT_EQ(device().state(RenderState::AlphaFunc), platform::CompareAlways);
    EXPECT_EQ(device().state(RenderState::ZWriteEnable), 1u);
    // Besides the device, the interface's own getter has to report the default again, or callers
    // would read a value that is no longer in force.
    EXPECT_EQ(d3d().getRenderState(RenderState::ZFunc), platform::CompareLessEqual);
}

// A refused value prints a message and leaves the state as it was, with no clamping to the nearest
// value that would fit.
TEST_F(DeviceTest, RefusesValuesAStateDoesNotTake) {
    init();
    // Values just outside a range, such as 0 and 9 for ZFunc or 256 for the byte-sized AlphaRef.
    // BlendSrcAlphaSat is a real blend factor that is refused as a destination factor.
    struct Case {
        RenderState state;
        std::uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        {RenderState::ZFunc, 0, "value 0 for ZFUNC"},
        {RenderState::ZFunc, 9, "value 9 for ZFUNC"},
        {RenderState::AlphaFunc, 12, "value 12 for ALPHAFUNC"},
        {RenderState::SrcBlend, 0, "value 0 for SRCBLEND"},
        {RenderState::DestBlend, platform::BlendSrcAlphaSat, "value 11 for DESTBLEND"},
        {RenderState::AlphaRef, 256, "value 256 for ALPHAREF"},
        {RenderState::BlendOp, 6, "value 6 for BLENDOP"},
        {RenderState::CullMode, 0, "value 0 for CULLMODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Read before the call instead of assuming a default, so the check also holds for states
        // whose starting value isn't spelt out in this test.
        const std::uint32_t before = d3d().getRenderState(c.state);
        zeltest::StdoutCapture capture;
        d3d().setRenderState(c.state, c.value);
        EXPECT_EQ(capture.text(), std::string("WinD3DInterface::setRenderState: ") + c.message +
                                      " out of range.\n");
        // Checked in the interface and then in the device: a bad value must neither be remembered
        // nor passed on.
        EXPECT_EQ(d3d().getRenderState(c.state), before);
        EXPECT_EQ(device().state(c.state), before);
    }
}

TEST_F(DeviceTest, ShapesDrawTheirVerticesUntextured) {
    init();
    // Discards what the device recorded during startup, so draws[0] is the first shape below.
    device().forget();
    d3d().fillRect(10, 20, 30, 40, 0.5f, 0x80FF0000);
    // Four x, y pairs. All eight numbers differ, so a swapped axis or corner would show.
    const float corners[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    d3d().fillQuad(0.25f, corners, 0xFF00FF00);
    d3d().drawLine(1, 2, 300, 400, 0xFF0000FF);
    ASSERT_EQ(device().draws.size(), 3u);

    const auto& rect = device().draws[0];
    EXPECT_EQ(rect.primitive, platform::Primitive::TriangleStrip);
    EXPECT_EQ(rect.primitiveCount, 2);
    EXPECT_FALSE(rect.texture);
    // The arguments are left, top, width and height: 10 + 30 = 40 and 20 + 40 = 60. Corners come
    // in strip order, top left, top right, bottom left, bottom right, so four vertices make the
    // two triangles.
    const float expected[4][2] = {{10, 20}, {40, 20}, {10, 60}, {40, 60}};
    for (int i = 0; i < 4; ++i) {
        const platform::Vertex& v = rect.vertices[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.x, expected[i][0]);
        EXPECT_EQ(v.y, expected[i][1]);
        EXPECT_EQ(v.z, 0.5f);
        EXPECT_EQ(v.colour, 0x80FF0000u);
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
    }

    const auto& quad = device().draws[1];
    for (int i = 0; i < 4; ++i) {
        // fillQuad() passes its corners on in the order given. A caller who wants a filled quad
        // has to supply them in strip order, not walking round the outline.
        EXPECT_EQ(quad.vertices[static_cast<std::size_t>(i)].x, corners[2 * i]);
        EXPECT_EQ(quad.vertices[static_cast<std::size_t>(i)].y, corners[2 * i + 1]);
        EXPECT_EQ(quad.vertices[static_cast<std::size_t>(i)].z, 0.25f);
    }

    const auto& line = device().draws[2];
    EXPECT_EQ(line.primitive, platform::Primitive::LineList);
    EXPECT_EQ(line.primitiveCount, 1);
    // Only one coordinate of each end is compared: the x of the start and the y of the finish.
    EXPECT_EQ(line.vertices[0].x, 1.0f);
    EXPECT_EQ(line.vertices[1].y, 400.0f);
    EXPECT_EQ(line.vertices[0].z, 0.0f); // lines always lie at depth 0
    EXPECT_EQ(line.vertices[1].z, 0.0f);
}

// Counts the primitives that reach the device for awkward lengths and fractions. Anything that
// gives less than one whole primitive must make no draw call at all.
TEST_F(DeviceTest, StripsDrawOnlyWholePrimitives) {
    init();
    // The vertices keep their default contents, as only their number matters here.
    std::vector<platform::Vertex> strip(10);
    struct Case {
        const char* what;
        // Each call is wrapped so that the three drawing methods can share one loop and one set of
        // checks.
        std::function<void()> draw;
        // The fraction applies to triangles, not vertices: 10 vertices make 8 triangles, so 0.5
        // draws 4 and 0.1 gives 0.8, which is no whole one. A fraction of 2 is capped at 8. A line
        // strip has one line fewer than vertices; a line list of 5 drops the odd vertex and draws
        // 2.
        int primitives; // 0: nothing drawn
    };
    // NaN compares false with everything, so a guard that merely rejects amounts below or equal to
    // zero would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"tri strip 10 x 0.5", [&] { d3d().drawTriStrip(0.5, strip.data(), 10); }, 4},
        {"tri strip 10 x 1", [&] { d3d().drawTriStrip(1.0, strip.data(), 10); }, 8},
        {"tri strip 10 x 2", [&] { d3d().drawTriStrip(2.0, strip.data(), 10); }, 8},
        {"tri strip 10 x 0.1", [&] { d3d().drawTriStrip(0.1, strip.data(), 10); }, 0},
        {"tri strip 10 x -1", [&] { d3d().drawTriStrip(-1.0, strip.data(), 10); }, 0},
        {"tri strip 10 x NaN", [&] { d3d().drawTriStrip(nan, strip.data(), 10); }, 0},
        {"tri strip of 2", [&] { d3d().drawTriStrip(1.0, strip.data(), 2); }, 0},
        {"line strip of 6", [&] { d3d().drawLineStrip(strip.data(), 6); }, 5},
        {"line strip of 1", [&] { d3d().drawLineStrip(strip.data(), 1); }, 0},
        {"line list of 5", [&] { d3d().drawLineList(strip.data(), 5); }, 2},
        {"line list of 1", [&] { d3d().drawLineList(strip.data(), 1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's draw, since the checks below expect none or exactly one.
        device().forget();
        c.draw();
        if (c.primitives == 0) {
            EXPECT_TRUE(device().draws.empty());
        } else {
            ASSERT_EQ(device().draws.size(), 1u);
            EXPECT_EQ(device().draws[0].primitiveCount, c.primitives);
        }
    }
}

TEST_F(DeviceTest, ImageQuadsAreCentredAndMapTheSourceRectangle) {
    init();
    const std::string path = folder.file("wide.png");
    // 100 * 50 = 5000 opaque white pixels.
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 100, 50, std::vector<std::uint32_t>(5000, 0xFFFFFFFF)));

    struct Case {
        const char* what;
        // With no value the limits stay those the device reports; a value replaces them before the
        // image is loaded.
        std::optional<Tarn::TextureLimits> limits;
        int textureWidth, textureHeight;
        float coordinateWidth, coordinateHeight; // what the texture coordinates divide by
    };
    const Case cases[] = {
        // Padded to powers of two: the image sits in the top-left corner.
        {"padded", std::nullopt, 128, 64, 128, 64},
        // Limited: the image is stretched over the whole texture.
        {"scaled", Tarn::TextureLimits{64, 4096, false}, 64, 64, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        limitTextures(c.limits);
        Tarn::ImageInfo info;
        bool scaled = false;
        // Declared outside the inner block because the texture is destroyed at its end, and the
        // name is still needed to recognise the release.
        std::uint32_t name = 0;
        {
            // Keeps the warning that scaling prints out of the test's own output.
            zeltest::StdoutCapture quiet;
            auto texture = d3d().loadTexture(path, info, scaled);
            quiet.text();
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(info.width, 100);
            EXPECT_EQ(info.height, 50);
            // The flag is set through a reference and has to be written in both cases; it is true
            // only for the image that had to be limited.
            EXPECT_EQ(scaled, c.limits.has_value());
            EXPECT_EQ(texture->width(), c.textureWidth);
            EXPECT_EQ(texture->height(), c.textureHeight);

            device().forget();
            // The last four numbers are the source rectangle: left 10, top 5, width 20, height 10.
            // The quad itself is centred on the origin, so it spans -10 to 10 and -5 to 5 wherever
            // the source lies.
            d3d().drawImageQuad(texture.get(), "wide", 0xFFFFFFFF, 0.3f, 10, 5, 20, 10);
            ASSERT_EQ(device().draws.size(), 1u);
            const auto& draw = device().draws[0];
            name = texture->id().name;
            EXPECT_EQ(draw.texture.name, name);
            // A padded image fills just 100 of 128 texels, so u0 is 10 / 128. A stretched one
            // fills the whole texture, so its coordinates divide by the image's own width, 10 /
            // 100, even though the texture is 64 wide.
            const float u0 = 10 / c.coordinateWidth, u1 = 30 / c.coordinateWidth;
            const float v0 = 5 / c.coordinateHeight, v1 = 15 / c.coordinateHeight;
            const float expected[4][4] = {
                {-10, -5, u0, v0}, {10, -5, u1, v0}, {-10, 5, u0, v1}, {10, 5, u1, v1}};
            for (int i = 0; i < 4; ++i) {
                const platform::Vertex& v = draw.vertices[static_cast<std::size_t>(i)];
                EXPECT_EQ(v.x, expected[i][0]);
                EXPECT_EQ(v.y, expected[i][1]);
                // Texture coordinates come from divisions and may differ in the last bits, whereas
                // the positions above are compared exactly.
                EXPECT_FLOAT_EQ(v.u, expected[i][2]);
                EXPECT_FLOAT_EQ(v.v, expected[i][3]);
                EXPECT_EQ(v.z, 0.3f);
            }
        }
        // The texture went with its owner.
        ASSERT_FALSE(device().released.empty());
        // The name is compared too, so a release of some other texture wouldn't pass.
        EXPECT_EQ(device().released.back().name, name);
    }
}

TEST_F(DeviceTest, ImagesWithoutAUsableTextureLogAWarning) {
    init();
    const std::string path = folder.file("dot.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF)));
    Tarn::ImageInfo info;
    bool scaled = false;
    auto texture = d3d().loadTexture(path, info, scaled);
    ASSERT_NE(texture, nullptr);
    // The texture object stays alive and its pointer isn't null, but the reset has made it
    // unusable. drawImageQuad() has to notice that itself.
    winEnv().toggleFullscreen(); // the texture's context is gone
    device().forget();

    zeltest::StdoutCapture capture;
    d3d().drawImageQuad(nullptr, "images/none", 0xFFFFFFFF, 0, 0, 0, 2, 2);
    // A stale texture gives the same warning as a null pointer. The image's name is the part that
    // tells them apart in the log.
    d3d().drawImageQuad(texture.get(), "images/stale", 0xFFFFFFFF, 0, 0, 0, 2, 2);
    EXPECT_EQ(zeltest::withoutTimePrefixes(capture.text()),
              "WARNING: trying to draw image with NULL texture (images/none)\n"
              "WARNING: trying to draw image with NULL texture (images/stale)\n");
    // After the warning the quad is skipped; it isn't drawn untextured in its colour.
    EXPECT_TRUE(device().draws.empty());
}

TEST(TextureRules, SizesFollowTheDeviceLimits) {
    // Input size and limits, then the resulting plan. The third member of the limits is true for a
    // device that takes powers of two only.
    struct Case {
        int width, height;
        Tarn::TextureLimits limits;
        // -1 means the axis is within its maximum and no size is requested for it. Over the
        // maximum, the request is the maximum itself if any size is allowed (600 with 512 gives
        // 512); in the power-of-two cases it is half of it (1000 with 512 gives 256).
        int requestedWidth, requestedHeight;
        // The size of the texture really made. An axis that isn't limited is padded up to a power
        // of two, as 100 x 50 becomes 128 x 64.
        int textureWidth, textureHeight;
        // True as soon as one axis is limited, even if the other keeps its size.
        bool scaled;
        const char* printed;
    };
    const Case cases[] = {
        {64, 32, {4096, 4096, false}, -1, -1, 64, 32, false, ""},
        {100, 50, {4096, 4096, false}, -1, -1, 128, 64, false, ""},
        {1000,
         300,
         {512, 512, true},
         256,
         -1,
         256,
         512,
         true,
         "WARNING: Maximum texture width exceeded. w = 1000; max = 512\n         Scaling.\n"},
        {512, 300, {512, 512, true}, -1, -1, 512, 512, false, ""},
        // As wide as the maximum: not limited, but still padded to a power of two.
        {1000, 8, {1000, 1000, true}, -1, -1, 1024, 8, false, ""},
        // A maximum that is no power of two bounds the padding on a device that allows any
        // size.
        {600, 8, {1000, 1000, false}, -1, -1, 1000, 8, false, ""},
        {600,
         2000,
         {512, 512, false},
         512,
         512,
         512,
         512,
         true,
         "WARNING: Maximum texture width exceeded. w = 600; max = 512\n         Scaling.\n"
         "WARNING: Maximum texture height exceeded. h = 2000; max = 512\n         Scaling.\n"},
        {5000,
         16,
         {4096, 4096, true},
         2048,
         -1,
         2048,
         16,
         true,
         "WARNING: Maximum texture width exceeded. w = 5000; max = 4096\n         Scaling.\n"},
        {3,
         1,
         {2, 2, true},
         1,
         -1,
         1,
         1,
         true,
         "WARNING: Maximum texture width exceeded. w = 3; max = 2\n         Scaling.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", max " +
                     std::to_string(c.limits.maxWidth));
        zeltest::StdoutCapture capture;
        const Tarn::TexturePlan plan = Tarn::planTexture(c.width, c.height, c.limits);
        // An exact match: no warning when nothing is exceeded, and with both axes exceeded the
        // width is reported before the height.
        EXPECT_EQ(capture.text(), c.printed);
        EXPECT_EQ(plan.requestedWidth, c.requestedWidth);
        EXPECT_EQ(plan.requestedHeight, c.requestedHeight);
        EXPECT_EQ(plan.textureWidth, c.textureWidth);
        EXPECT_EQ(plan.textureHeight, c.textureHeight);
        EXPECT_EQ(plan.scaled, c.scaled);
        // Linear filtering is for stretching. An image copied at its own size must keep its pixels
        // exactly, so it gets no filter.
        EXPECT_EQ(plan.filter, c.scaled ? Tarn::kFilterLinear : Tarn::kFilterNone);
    }
}

// The first pixel of a decoded texture as R, G, B, A.
std::vector<int> pixel(const Tarn::DecodedTexture& texture, int x, int y) {
    // Rows are as wide as the texture, padding included, not as the image. In a 3 x 3 image padded
    // to 4 x 4, pixel (2, 2) starts at byte (2 * 4 + 2) * 4 = 40.
    const std::size_t at = (static_cast<std::size_t>(y) * texture.plan.textureWidth + x) * 4;
    // Returned as int, so a failed comparison prints numbers and not characters.
    return {texture.rgba[at], texture.rgba[at + 1], texture.rgba[at + 2], texture.rgba[at + 3]};
}

TEST(TextureRules, TheColourKeyTurnsTransparentWhiteBlackIn8BitFilesWithAlpha) {
    zeltest::TempDir folder;
    using zeltest::PngColour;
    // A two-pixel image and what both pixels should be after loading. The key takes effect in
    // 8-bit files that have an alpha channel, and matches on all four components: opaque or
    // half-transparent white stays.
    struct Case {
        const char* what;
        PngColour colour;
        int bitDepth;
        // Sixteen bits wide so the same table can describe 16-bit files, where 65535 comes out as
        // 255. The number per pixel follows from the colour type: two for grey and alpha, three
        // for RGB, four for RGBA.
        std::vector<std::uint16_t> samples; // two pixels
        // 0 stands for no key.
        std::uint32_t colourKey;
        std::vector<int> first, second; // the two pixels after loading
    };
    const Case cases[] = {
        {"RGBA 8",
         PngColour::Rgba,
         8,
         {255, 255, 255, 0, 255, 0, 0, 0},
         0x00FFFFFF,
         {0, 0, 0, 0},
         {255, 0, 0, 0}},
        {"RGBA 8, opaque and half-transparent white stay",
         PngColour::Rgba,
         8,
         {255, 255, 255, 255, 255, 255, 255, 128},
         0x00FFFFFF,
         {255, 255, 255, 255},
         {255, 255, 255, 128}},
        {"grey and alpha 8",
         PngColour::GreyAlpha,
         8,
         {255, 0, 200, 255},
         0x00FFFFFF,
         {0, 0, 0, 0},
         {200, 200, 200, 255}},
        {"RGB 8: no key, opaque",
         PngColour::Rgb,
         8,
         {255, 255, 255, 1, 2, 3},
         0,
         {255, 255, 255, 255},
         {1, 2, 3, 255}},
        {"RGBA 16: no key",
         PngColour::Rgba,
         16,
         {65535, 65535, 65535, 0, 0, 0, 0, 65535},
         0,
         {255, 255, 255, 0},
         {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("key.png");
        // Each case overwrites the same file with a picture two pixels wide and one high.
        ASSERT_TRUE(zeltest::writePng(path, 2, 1, c.colour, c.bitDepth, c.samples));
        const auto texture = Tarn::decodeTexture(path, Tarn::TextureLimits{});
        ASSERT_TRUE(texture.has_value());
        EXPECT_EQ(texture->colourKey, c.colourKey);
        EXPECT_EQ(pixel(*texture, 0, 0), c.first);
        EXPECT_EQ(pixel(*texture, 1, 0), c.second);
    }
}

// Rows are blackened several pixels at a time: transparent white turns black at every place in
// a row, near misses stay, and a scaled texture is stretched from the blackened image.
TEST(TextureRules, TheColourKeyFindsTransparentWhiteAnywhereInLongRows) {
    zeltest::TempDir folder;
    constexpr std::uint32_t kKey = 0x00FFFFFF; // ARGB
    // Values that resemble the key without being it: one component off by one, opaque or
    // half-transparent white, transparent black, and an unrelated colour. Comparing less than the
    // full 32 bits would blacken some of them.
    const std::uint32_t others[] = {0x01FFFFFF, 0x00FEFFFF, 0x00FFFEFF, 0x00FFFFFE,
                                    0xFFFFFFFF, 0x00000000, 0x80FFFFFF, 0x7F123456};
    // 13 pixels a row: three groups of four and one left over. Row 0 has the key at the places
    // given by the bits of 0x1A5B, row 1 at every place; the other places take the near misses.
    constexpr int kWidth = 13;
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // 0x1A5B has bits 0, 1, 3, 4, 6, 9, 11 and 12 set. The groups of four thus hold
            // different mixtures of key and other pixels, and the leftover pixel 12 is a key.
            const bool key = y == 1 || ((0x1A5B >> x) & 1) != 0;
            // Other places pick their value by position, so place 8 takes others[0], which is
            // white with an alpha of 1.
            argb.push_back(key ? kKey : others[x % 8]);
        }
    }
    const std::string path = folder.file("row.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, kWidth, 2, argb));
    const auto texture = Tarn::decodeTexture(path, Tarn::TextureLimits{});
    ASSERT_TRUE(texture.has_value());
    ASSERT_EQ(texture->colourKey, 0x00FFFFFFu);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            // The source has no padding and is indexed by kWidth, while pixel() steps by the width
            // of the padded texture.
            const std::uint32_t was = argb[static_cast<std::size_t>(y * kWidth + x)];
            const std::vector<int> expected =
                was == kKey
                    ? std::vector<int>{0, 0, 0, 0}
                    : std::vector<int>{static_cast<int>((was >> 16) & 0xFF),
                                       static_cast<int>((was >> 8) & 0xFF),
                                       static_cast<int>(was & 0xFF), static_cast<int>(was >> 24)};
            EXPECT_EQ(pixel(*texture, x, y), expected);
        }
    }

    // Stretched to fit a smaller texture: white never bleeds in from the keyed pixels.
    const std::string keyed = folder.file("keyed.png");
    // 13 * 3 = 39 pixels, all of them transparent white.
    ASSERT_TRUE(zeltest::writeRgbaPng(keyed, kWidth, 3, std::vector<std::uint32_t>(39, kKey)));
    Tarn::TextureLimits small;
    // Less than the 13 pixels of the image, which forces the scaling that the assertion below
    // confirms.
    small.maxWidth = 8;
    const auto scaled = Tarn::decodeTexture(keyed, small);
    ASSERT_TRUE(scaled.has_value());
    ASSERT_TRUE(scaled->plan.scaled);
    // Every byte has to be zero, colour as well as alpha. A white byte would mean that the stretch
    // had read pixels before they were blackened.
    for (std::size_t at = 0; at < scaled->rgba.size(); ++at) {
        ASSERT_EQ(scaled->rgba[at], 0) << "byte " << at;
    }
}

TEST(TextureRules, PaddingIsTransparentBlackAndTheImageSitsTopLeft) {
    zeltest::TempDir folder;
    const std::string path = folder.file("three.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 3, 3, std::vector<std::uint32_t>(9, 0xFF336699)));
    const auto texture = Tarn::decodeTexture(path, Tarn::TextureLimits{});
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->image.width, 3);
    EXPECT_EQ(texture->plan.textureWidth, 4);
    // The last pixel of the image keeps its place, and being opaque it differs clearly from the
    // padding checked next.
    EXPECT_EQ(pixel(*texture, 2, 2), (std::vector<int>{0x33, 0x66, 0x99, 255}));
    // One pixel from the added column and one from the added row, since 3 x 3 is padded on both
    // sides.
    EXPECT_EQ(pixel(*texture, 3, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*texture, 0, 3), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(DeviceTest, TextureFailuresAreReported) {
    init();
    Tarn::ImageInfo info;
    bool scaled = false;
    // A picture that gives no texture is named as it was looked for, with the reason, in one
    // line. A small file whose header announces an image too large to decode is refused
    // before decoding, with its size.
    const std::string small = folder.file("small.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(small, 4, 4, std::vector<std::uint32_t>(16, 0)));
    const std::string png = zeltest::readFile(small);
    std::string huge = png;
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width is at 8 + 4 + 4 = 16 and the height at 20.
    for (int at : {16, 20}) { // width and height of the header, big-endian
        // The bytes 00 00 80 00 are 32768. The length is given explicitly because the text
        // contains zero bytes, which would otherwise end it at once. The chunk's CRC isn't
        // updated, yet the size is the reason reported.
        huge.replace(static_cast<std::size_t>(at), 4, std::string("\x00\x00\x80\x00", 4));
    }
    std::string badCrc = png;
    // The header's 13 data bytes run from 16 to 28, which puts the CRC at 29. Flipping one bit
    // leaves the dimensions valid, so the checksum is all that is wrong.
    badCrc[29] = static_cast<char>(badCrc[29] ^ 0x01); // the header chunk's CRC
    folder.write("huge.png", huge);
    folder.write("crc.png", badCrc);
    folder.write("text.png", "not a picture\n");
    // A folder can exist under a picture's name, and it gets a reason of its own instead of being
    // reported as missing.
    ASSERT_EQ(::mkdir(folder.file("folder.png").c_str(), 0755), 0);
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.png", "there is no such file"},
        {"folder.png", "it is a folder"},
        {"text.png", "it is not an image the game can decode (Unsupported image format)"},
        {"crc.png", "the PNG file is damaged (IHDR: CRC error)"},
        {"huge.png", "the image is too large to decode (32768 x 32768 pixels; at most 16384 on a "
                     "side and 67108864 pixels)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = folder.file(c.file);
        zeltest::StdoutCapture capture;
        // A failure gives a null pointer, so callers have to test the result before using it.
        EXPECT_EQ(d3d().loadTexture(file, info, scaled), nullptr);
        EXPECT_EQ(capture.text(),
                  "WARNING: the image '" + file + "' cannot be read: " + c.reason + "\n");
    }
    const std::string path = folder.file("ok.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF)));
    // The file is good this time; the recording device is told to fail the creation, which leads
    // to the second kind of message.
    device().textureResult = VideoResult::OutOfMemory;
    zeltest::StdoutCapture capture;
    EXPECT_EQ(d3d().loadTexture(path, info, scaled), nullptr);
    // Prints the plan that was tried: -1 for both sizes as nothing was limited, then the filter
    // and the colour key, followed by the name and description of the device's error.
    EXPECT_EQ(capture.text(), "WARNING: D3DXCreateTextureFromFileEx failed for '" + path +
                                  "'\nw=-1 h=-1 filter=0x1 colorKey=0xffffff\n"
                                  "OUT_OF_MEMORY\nNot enough memory for the call.\n");
}

TEST_F(DeviceTest, TexturesDecodeOnAnyThreadAndUploadOnTheMainThread) {
    init();
    const std::string path = folder.file("loader.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 8, 8, std::vector<std::uint32_t>(64, 0xFF00FF00)));
    // Smaller than the 8 x 8 image, so the decoded plan shows whether the thread really used these
    // limits.
    limitTextures(Tarn::TextureLimits{4, 4, true});

    std::optional<Tarn::DecodedTexture> decoded;
    std::unique_ptr<Tarn::WinTexture> refused;
    std::string printed;
    // The thread writes to locals of this test by reference. They are read after join() and not
    // before, which is what keeps the two threads from touching them together.
    std::thread loader([&] {
        zeltest::StdoutCapture capture;
        // Asking for the limits and decoding both work here, as neither creates anything on the
        // device.
        decoded = Tarn::decodeTexture(path, d3d().textureLimits());
        Tarn::ImageInfo info;
        bool scaled = false;
        // Loading would also upload, so the same thread is refused: it gets null and a message
        // naming the file.
        refused = d3d().loadTexture(path, info, scaled);
        printed = capture.text();
    });
    loader.join();
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(printed.find("WinD3DInterface::loadTexture: called off the main thread; '" + path +
                           "' not loaded.\n"),
              std::string::npos);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->plan.scaled); // sized with the limits the loader thread was given
    // 8 exceeds the maximum of 4 on a device that takes powers of two only, and the plan then goes
    // to 2.
    EXPECT_EQ(decoded->plan.textureWidth, 2);

    // Hands over the decoded pixels by moving them, so decoded must not be used again. This is the
    // second half of a load and runs on the thread that owns the device.
    auto texture = d3d().uploadTexture(std::move(*decoded));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->scaled());
    // The texture remembers the size of the picture, 8, beside its own smaller size, since source
    // rectangles are given in image pixels.
    EXPECT_EQ(texture->imageWidth(), 8);
    EXPECT_EQ(device().textures.back().width, 2);
}

// A device that uses no texture's pixels (headless) has images read for their size only: the
// texture is planned as ever and made without pixels. One that keeps them gets them decoded.
TEST_F(DeviceTest, ADeviceWithoutPixelsHasImagesReadForTheirSizeOnly) {
    init();
    const std::string path = folder.file("five.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(path, 5, 3, std::vector<std::uint32_t>(15, 0xFF102030)));
    // Both settings run through the same steps, so the plan and the colour key can be shown not to
    // depend on whether pixels are kept.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "pixels kept" : "no pixels");
        // Changed after init(), so the limits must be asked for afterwards: they carry the
        // device's present answer in their pixels member.
        device().keepTexturePixels = kept;
        const Tarn::TextureLimits limits = d3d().textureLimits();
        EXPECT_EQ(limits.pixels, kept);
        std::optional<Tarn::DecodedTexture> decoded = Tarn::decodeTexture(path, limits);
        ASSERT_TRUE(decoded.has_value());
        // 5 x 3 is padded to 8 x 4 at four bytes a pixel, 128 bytes; without pixels the buffer
        // stays empty.
        EXPECT_EQ(decoded->rgba.size(), kept ? std::size_t{8 * 4 * 4} : 0u);
        EXPECT_EQ(decoded->image.width, 5);
        EXPECT_EQ(decoded->plan.textureWidth, 8);
        EXPECT_EQ(decoded->plan.textureHeight, 4);
        // The key is known even when no pixel was decoded.
        EXPECT_EQ(decoded->colourKey, 0x00FFFFFFu);

        auto texture = d3d().uploadTexture(std::move(*decoded));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->imageWidth(), 5);
        const auto& made = device().textures.back();
        EXPECT_EQ(made.width, 8);
        EXPECT_EQ(made.height, 4);
        // Asserted because the check below reads the first four bytes and needs them to exist.
        ASSERT_EQ(made.rgba.size(), kept ? std::size_t{8 * 4 * 4} : 0u);
        if (kept) {
            // 0xFF102030 is ARGB, so the first pixel is stored as 10 20 30 FF.
            EXPECT_EQ((std::vector<std::uint8_t>(made.rgba.begin(), made.rgba.begin() + 4)),
                      (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));
        }
    }
}

// Walks through the stages of losing a device: lost and not yet resettable, ready to be reset, and
// working again. Callers must draw only when beginFrame() returns true.
TEST_F(DeviceTest, ALostDeviceSkipsFramesUntilItCanBeReset) {
    init();
    device().forget();
    device().cooperativeLevel = VideoResult::DeviceLost;
    std::uint32_t before = clock.ticks();
    EXPECT_FALSE(d3d().beginFrame());
    // A skipped frame waits 100 ticks, so the main loop doesn't spin while there is nothing to
    // draw on.
    EXPECT_EQ(clock.ticks() - before, 100u);
    EXPECT_TRUE(device().clears.empty());
    // While the device is merely lost, no reset is attempted; a new mode would have been recorded
    // here.
    EXPECT_TRUE(device().modes.empty());

    // Once it can be reset, the next frame resets it (both handlers run) and is skipped.
    device().cooperativeLevel = VideoResult::DeviceNotReset;
    game.resizes.clear();
    before = clock.ticks();
    {
        zeltest::StdoutCapture capture;
        EXPECT_FALSE(d3d().beginFrame());
        EXPECT_EQ(zeltest::withoutTimePrefixes(capture.text()),
                  "handleDeviceLost(): calling rm->destroyResources()... done\n"
                  "handleResetDevice(): calling rm->initResources()... done\n");
    }
    // The frame that performs the reset waits as well and returns false; drawing resumes with the
    // next one.
    EXPECT_EQ(clock.ticks() - before, 100u);
    ASSERT_EQ(device().modes.size(), 1u);
    EXPECT_TRUE(device().modes[0].windowed); // the same mode again
    EXPECT_EQ(game.resizes.size(), 1u);

    device().cooperativeLevel = VideoResult::Ok;
    EXPECT_TRUE(d3d().beginFrame());
}

TEST_F(DeviceTest, WindowEventsReachTheGameAndTheEnvironment) {
    init();
    // Posted events wait in the device until pumpMessages() hands them out, in the order they were
    // posted.
    device().post(focusEvent(false));
    device().post(focusEvent(true));
    d3d().pumpMessages();
    EXPECT_EQ(game.focus, "-+");

    // Alt+Enter toggles once per press, however long it is held.
    device().post(keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    // A second key-down with no key-up between is what a held key sends. If it toggled too, the
    // pair would cancel out and the window would be back.
    device().post(keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    d3d().pumpMessages();
    EXPECT_TRUE(winEnv().isFullscreen());
    // Letting go is what arms the shortcut again; without this event the next press would count as
    // the key still being held.
    device().post(keyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_LALT));
    device().post(keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    d3d().pumpMessages();
    EXPECT_FALSE(winEnv().isFullscreen());
    // Enter alone doesn't.
    device().post(keyEvent(SDL_KEYDOWN, SDLK_RETURN, 0, 13));
    d3d().pumpMessages();
    EXPECT_FALSE(winEnv().isFullscreen());

    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    device().post(quit);
    d3d().pumpMessages();
    // Closing the window asks the environment to stop; it is still there afterwards and can be
    // queried.
    EXPECT_TRUE(winEnv().isStopping());
}

// Presses Alt+Enter while its load is held, then lets the load finish.
class TogglingDuringLoadGame : public Tarn::Game {
public:
    // Takes a reference to the pointer because the game must exist before the environment is
    // started, and the device is known only after that. The test fills the pointer in later.
    explicit TogglingDuringLoadGame(zeltest::RecordingVideoDevice*& d) : device(d) {}
    // Blocks until update() sets the flag. This works because updates go on while the load runs;
    // on a single thread it would wait for ever.
    void load() override {
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Notes the mode at the moment the load ends, before a postponed toggle has had its turn.
    void loadComplete() override { fullscreenAtLoadComplete = Tarn::env().isFullscreen(); }
    // A small script. Update 1 posts Alt+Enter, update 3 notes that nothing has changed and lets
    // the load finish, and the first update after loadComplete() notes the mode again and stops
    // the environment.
    void update(float) override {
        ++updates;
        if (updates == 1) {
            device->post(keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
        } else if (updates == 3) {
            // Read two updates after posting, which leaves time for the event to be taken from the
            // queue while the load still holds.
            fullscreenDuringLoad = Tarn::env().isFullscreen();
            release = true;
        } else if (fullscreenAtLoadComplete.has_value()) {
            fullscreenAfterLoad = Tarn::env().isFullscreen();
            Tarn::env().stop();
        }
    }
    void draw(Tarn::Graphics&) override {}

    zeltest::RecordingVideoDevice*& device;
    // Written by update() and polled by load() on another thread, hence atomic.
    std::atomic<bool> release{false};
    int updates = 0;
    // Starts with the value the test doesn't want, so the check fails if update 3 is never
    // reached. fullscreenAfterLoad starts out wrong in the same way.
    bool fullscreenDuringLoad = true;
    // Empty until loadComplete() has run; update() also uses that to tell that the load is over.
    std::optional<bool> fullscreenAtLoadComplete;
    bool fullscreenAfterLoad = false;
};

TEST_F(DeviceTest, AltEnterDuringTheInitialLoadWaitsForTheLoad) {
    zeltest::RecordingVideoDevice* recording = nullptr;
    TogglingDuringLoadGame loading(recording);
    startEnvironment(968, 726, "caption", &loading);
    // Has to be set before start(), because the first update posts through it.
    recording = &device();
    winEnv().start();
    EXPECT_FALSE(loading.fullscreenDuringLoad);
    // An empty optional doesn't equal false, so this also proves that loadComplete() was called.
    EXPECT_EQ(loading.fullscreenAtLoadComplete, false);
    EXPECT_TRUE(loading.fullscreenAfterLoad);
}

TEST(DeviceOptions, CommandLineWindowOptions) {
    using Options = Tarn::WinD3DInterface::DeviceOptions;
    // Arguments without the program's name, and the options, console text and refusal they should
    // give.
    struct Case {
        std::vector<std::string> args;
        // Empty when neither option was given, which leaves the choice to the saved setting. With
        // both given, the later one wins.
        std::optional<bool> windowed;
        // 0 means no usable width. A bad value doesn't undo or block a good one: -width 9 -width
        // 800 gives 800 and still reports the 9.
        int width;
        std::string printed;
        // The reason in a form another caller can show. It stays empty for -height and for unknown
        // arguments, which are only printed about.
        std::string refused;
    };
    const std::string usage = "Usage: zelvane [-windowed] [-fullscreen] [-width N]\n";
    const std::string badWidth =
        "WinD3DInterface::parseDeviceOptions: -width needs a number from 64 to 16384; ignored.\n";
    const std::string needs = "-width needs a number from 64 to 16384";
    const Case cases[] = {
        {{}, std::nullopt, 0, "", ""},
        {{"-fullscreen"}, false, 0, "", ""},
        {{"-fullscreen", "-windowed"}, true, 0, "", ""},
        {{"-width", "1200"}, std::nullopt, 1200, "", ""},
        {{"-width"}, std::nullopt, 0, badWidth, needs},
        {{"-width", "wide"}, std::nullopt, 0, badWidth, needs + ", not wide"},
        {{"-width", "20"}, std::nullopt, 0, badWidth, needs + ", not 20"},
        {{"-width", "99999999999"}, std::nullopt, 0, badWidth, needs + ", not 99999999999"},
        // A width is a whole number as the game's files write one.
        {{"-width", "+800"}, std::nullopt, 800, "", ""},
        {{"-width", "800px"}, std::nullopt, 0, badWidth, needs + ", not 800px"},
        {{"-width", "8e2"}, std::nullopt, 0, badWidth, needs + ", not 8e2"},
        {{"-width", "-2147483649"}, std::nullopt, 0, badWidth, needs + ", not -2147483649"},
        {{"-width", "-fullscreen"}, std::nullopt, 0, badWidth, needs + ", not -fullscreen"},
        {{"-width", "9", "-width", "800"}, std::nullopt, 800, badWidth, needs + ", not 9"},
        {{"-height", "600"},
         std::nullopt,
         0,
         "WinD3DInterface::parseDeviceOptions: -height is not accepted: the height is always "
         "three quarters of the width.\n",
         ""},
        {{"-adapter", "1", "-fullscreen"}, false, 0, usage, ""},
    };
    for (const Case& c : cases) {
        // Joined so that a failure names the command line it belongs to.
        std::string joined;
        for (const std::string& a : c.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        zeltest::StdoutCapture capture;
        // -width takes the next argument as its value whatever it looks like: in "-width
        // -fullscreen" the second word is refused as a number and doesn't switch to full screen.
        // Two unknown arguments print the usage once.
        const Options options = Tarn::WinD3DInterface::parseDeviceOptions(c.args, "zelvane");
        EXPECT_EQ(capture.text(), c.printed);
        EXPECT_EQ(options.windowed, c.windowed);
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.refused, c.refused);
    }
    // Quiet (the program's own check before it starts), nothing is printed and the arguments
    // that are no option are kept in order.
    zeltest::StdoutCapture capture;
    // The last argument asks for silence. Parsing carries on past the bad width and the unknown
    // words, so -windowed at the end still counts.
    const Options quiet = Tarn::WinD3DInterface::parseDeviceOptions(
        {"-width", "wide", "-adapter", "1", "-windowed"}, "zelvane", true);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(quiet.unknown, (std::vector<std::string>{"-adapter", "1"}));
    EXPECT_EQ(quiet.refused, needs + ", not wide");
    EXPECT_EQ(quiet.windowed, true);
}

// The configured 1024 x 768 is there to lose. The height isn't taken from it either: it follows
// from the given width, 800 * 3 / 4 = 600.
TEST_F(DeviceTest, TheCommandLineWinsOverTheConfiguration) {
    folder.write("config.txt", R"(<config><s name="screen_width" value="1024"/>
                                          <s name="screen_height" value="768"/></config>)");
    const char* argv[] = {"/opt/zelvane101/zelvane", "-fullscreen", "-width", "800"};
    // Must come before init(), because the options are applied while the window is created. The
    // first entry is the program's path, as in main().
    Tarn::WinD3DInterface::setCommandLine(4, argv);
    init();
    const platform::VideoMode& mode = device().modes[0];
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_FALSE(mode.windowed);
    EXPECT_TRUE(mode.vsync);
    EXPECT_EQ(game.resizes, (std::vector<Resize>{{0, 0, 800, 600}}));
    // An option from the command line is saved like a toggle, so it becomes the stored setting as
    // well.
    EXPECT_EQ(winEnv().getPersistenceLayer()->getValue("fullscreen"), "true");
}

// "wide" is no number and is read as 0. The size is refused as a pair: the valid height of 768
// isn't kept, and both numbers go back to 968 x 726.
TEST_F(DeviceTest, AnUnusableWindowSizeFallsBackToTheDefault) {
    folder.write("config.txt", R"(<config><s name="screen_width" value="wide"/>
                                          <s name="screen_height" value="768"/></config>)");
    zeltest::StdoutCapture capture;
    init();
    EXPECT_NE(capture.text().find("WinD3DInterface::WinD3DInterface: window size 0 x 768 refused; "
                                  "using 968 x 726.\n"),
              std::string::npos);
    EXPECT_EQ(device().modes[0].width, 968);
    EXPECT_EQ(device().modes[0].height, 726);
}

TEST_F(DeviceTest, DumpDeviceCapsAppendsTheListing) {
    init();
    const std::string path = folder.file("caps.txt");
    winEnv().dumpDeviceCaps(path.c_str());
    // Called twice on the same path to tell appending from overwriting.
    winEnv().dumpDeviceCaps(path.c_str());
    const std::string text = zeltest::readFile(path);
    const std::string start = "type: D3DDEVTYPE_REF\n\nCaps3:\n"
                              "\t D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = true\n"
                              "\nPresentationIntervals:\n"
                              "\t D3DPRESENT_INTERVAL_DEFAULT = false\n";
    // rfind with position 0 can match only at the very beginning, so this checks that the file
    // starts with the listing.
    EXPECT_EQ(text.rfind(start, 0), 0u);
    // Searching from 1 skips the listing at the start, so a match is the one added by the second
    // call.
    EXPECT_NE(text.find(start, 1), std::string::npos); // appended, not replaced
    EXPECT_NE(text.find("\nMaxTextureWidth = 4096\nMaxTextureHeight = 4096\n"), std::string::npos);
    EXPECT_NE(text.find("\nDestBlendCaps:\n"), std::string::npos);
}

// Goes through the order of precedence in createVideoDevice(): a recording device installed by a
// test, then ZEL_VIDEO, then SDL's own driver setting.
TEST(VideoBackend, IsChosenInOnePlace) {
    // Stands for the whole test except where an inner block replaces it.
    zeltest::ScopedEnv dummy("SDL_VIDEODRIVER", "dummy");
    {
        // A null value removes the variable, leaving SDL's dummy driver as the one hint, and that
        // selects the null device.
        zeltest::ScopedEnv none("ZEL_VIDEO", nullptr);
        EXPECT_NE(dynamic_cast<platform::NullVideoDevice*>(platform::createVideoDevice().get()),
                  nullptr);
    }
    {
        zeltest::ScopedEnv gl("ZEL_VIDEO", "gl");
        // An explicit "gl" wins over the dummy driver. The device is a temporary that dies at the
        // end of the statement, so the cast pointer is compared and never kept.
        EXPECT_NE(dynamic_cast<platform::GlVideoDevice*>(platform::createVideoDevice().get()),
                  nullptr);
    }
    {
        zeltest::ScopedEnv null("ZEL_VIDEO", "null");
        // The opposite mixture: a real SDL driver is named, yet "null" still decides.
        zeltest::ScopedEnv x11("SDL_VIDEODRIVER", "x11");
        EXPECT_NE(dynamic_cast<platform::NullVideoDevice*>(platform::createVideoDevice().get()),
                  nullptr);
    }
    // From here to the end of the test the recording device replaces the usual choice, even with
    // ZEL_VIDEO asking for "gl".
    zeltest::UseRecordingVideo recording;
    zeltest::ScopedEnv gl("ZEL_VIDEO", "gl");
    EXPECT_NE(dynamic_cast<zeltest::RecordingVideoDevice*>(platform::createVideoDevice().get()),
              nullptr);
}

} // namespace
