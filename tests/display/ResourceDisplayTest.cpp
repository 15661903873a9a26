#include "framework/Game.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinImage.h"
#include "support/Capture.h"
#include "support/DisplayWindow.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The game's start-up on a real window: the manifest and its group "common" load on the
// loader thread, and an image of the group is drawn in the first frame after the load.

namespace {

using Tarn::winEnv;

constexpr std::uint32_t kClear = 0x203040;

class CommonGroupGame : public Tarn::Game {
public:
    void load() override {
        Tarn::ResourceManager* resources = Tarn::env().getResourceManager();
        const std::string program = std::string(ZEL_PROGRAM_DIR) + "/";
        loaded = resources->parseResourceFile(program + "res/resources.xml", program, nullptr) &&
                 resources->loadResourceGroup("common");
        eye = static_cast<Tarn::WinImage*>(resources->getImage("IMAGE_EYE_OPEN"));
        textureDuringLoad = eye != nullptr && eye->getTexture() != nullptr;
    }
    void loadComplete() override { complete = true; }
    void update(float) override {}
    void draw(Tarn::Graphics& graphics) override {
        if (!complete || eye == nullptr) {
            return;
        }
        // The 18 x 18 eye, ten times its size, centred on (400, 300).
        graphics.pushTransform();
        graphics.scale(10.0f, 10.0f);
        graphics.translate(400.0f, 300.0f);
        graphics.setZ(0.5f);
        graphics.drawImage(eye);
        graphics.popTransform();
        Tarn::WinD3DInterface& d3d = *winEnv().d3d();
        d3d.video().readPixels(400, 300, 1, 1, centre);
        d3d.video().readPixels(400 - 88, 300 - 88, 1, 1, corner);
        d3d.video().readPixels(100, 100, 1, 1, outside);
        Tarn::env().stop();
    }

    bool loaded = false;
    bool complete = false;
    bool textureDuringLoad = true;
    Tarn::WinImage* eye = nullptr;
    std::vector<std::uint32_t> centre, corner, outside;
};

TEST(ResourceDisplay, TheCommonGroupLoadsOnTheLoaderThreadAndItsImagesDraw) {
    zeltest::DisplayWindow window;
    CommonGroupGame game;
    zeltest::StdoutCapture capture;
    ASSERT_TRUE(window.open(968, 726, "Zelvane 101 resource test", &game));
    window.d3d().setClearColor(0xFF000000 | kClear);
    winEnv().start();
    window.close();
    const std::string out = capture.text();

    EXPECT_TRUE(game.loaded) << out;
    EXPECT_FALSE(game.textureDuringLoad) << "made on the main thread after the load";
    EXPECT_EQ(out.find("could not load texture"), std::string::npos) << out;
    EXPECT_EQ(out.find("NULL texture"), std::string::npos) << out;
    ASSERT_EQ(game.centre.size(), 1u) << "nothing drawn";
    // The white of the eye, its transparent corner over the clear colour, and the clear
    // colour away from it.
    const std::uint32_t centre = game.centre[0];
    for (int shift : {0, 8, 16}) {
        EXPECT_GE((centre >> shift) & 0xFF, 0xD0u) << std::hex << centre;
    }
    ASSERT_EQ(game.corner.size(), 1u);
    EXPECT_EQ(game.corner[0] & 0xFFFFFF, kClear) << std::hex << game.corner[0];
    ASSERT_EQ(game.outside.size(), 1u);
    EXPECT_EQ(game.outside[0] & 0xFFFFFF, kClear);
}

} // namespace
