#include "framework/Graphics.h"
#include "framework/windows/WinD3DInterface.h"
#include "game/PilotItf.h"
#include "game/PlayClock.h"
#include "game/Submenu.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "platform/Clock.h"
#include "support/DisplayWindow.h"
#include "support/VolumeGame.h"
#include "toolkit/ImageManager.h"
#include "toolkit/KeyState.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"
#include "worlds/wFFallS11.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The landing mission's starting-location menu on a real window (under xvfb-run, with Mesa's
// software OpenGL), as a pilot sees it once the pad has been landed on: both rows with their
// check badges, "Bridge" selected. The frame is kept as artefacts/landing-menu.png in the build
// folder for a person to look at.

namespace {

constexpr int kWidth = 968;
constexpr int kHeight = 726;

class freeFallS11Display : public zeltest::DisplayTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(open(kWidth, kHeight, "landing display test"));
        ASSERT_TRUE(loadGroups({"common", landing::kGroup}));
        view.setScreenResolution(kWidth, kHeight);
        slots.view = &view;
        writer.init(&view, kWidth);
        // As the world's entry sets them.
        slots.setScreenImage(landing::kMarkerSlot, "IMAGE_MARKER_O", 0.05, 64.0);
        slots.setScreenImage(landing::kBadgeSlot, "IMAGE_PCHECK2", 0.05, 150.0);
    }

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * kWidth + x)] & 0xFFFFFF;
    }
    int row(double fy) const { return kHeight - static_cast<int>(fy * kHeight); }
    // Whether some pixel of the band of rows around fy between the two x fractions has the
    // colour's character: near white, or mostly green.
    bool anyBetween(double x0, double x1, double fy, bool green) const {
        for (int y = row(fy) - 6; y <= row(fy) + 6; ++y) {
            for (int x = static_cast<int>(x0 * kWidth); x < static_cast<int>(x1 * kWidth); ++x) {
                const std::uint32_t c = at(x, y);
                const std::uint32_t r = c >> 16, gr = (c >> 8) & 0xFF, b = c & 0xFF;
                if (green ? (gr >= 0x90 && gr > r + 0x30 && gr > b + 0x30)
                          : (r >= 0xC0 && gr >= 0xC0 && b >= 0xC0)) {
                    return true;
                }
            }
        }
        return false;
    }

    ViewManager view;
    ImageManager slots;
    ScreenWriter writer;
    PilotItf pilot;
    KeyState keys;
    std::vector<std::uint32_t> pixels;
};

TEST_F(freeFallS11Display, StartingLocationMenuWithBadges) {
    Submenu menu;
    landing::setUpMenu(menu, landing::Bridge, true);
    menu.initTools(&pilot, &keys, &writer, &slots);
    PlayClock fade;
    fade.worldStateCopy = 2;

    Tarn::Graphics& gr = g();
    gr.setClearColor(0xFF000000);
    ASSERT_TRUE(d3d().beginFrame());
    gr.setZ(0.5f);
    menu.draw(gr, fade, 0);
    ASSERT_TRUE(readFrame(pixels));
    d3d().endFrame();
    EXPECT_TRUE(saveFrame("artefacts/landing-menu.png", pixels));

    // The heading left of the column at 0.35, "Bridge" on the selected row, "Top" a row above.
    EXPECT_TRUE(anyBetween(0.05, 0.34, 0.65, false)) << "Starting Location:";
    EXPECT_TRUE(anyBetween(0.36, 0.50, 0.65, false)) << "Bridge";
    EXPECT_TRUE(anyBetween(0.36, 0.50, 0.70, false)) << "Top";
    // Each row carries its green check to the right of its text.
    EXPECT_TRUE(anyBetween(0.45, 0.53, 0.65, true)) << "badge of Bridge";
    EXPECT_TRUE(anyBetween(0.45, 0.53, 0.70, true)) << "badge of Top";
}

} // namespace

namespace {

// The landing mission as the game draws it at its own size, from a game made by hand on a
// volume of the test's own.
class freeFallS11Scene : public zeltest::DisplayTest {
protected:
    freeFallS11Scene() { platform::setClock(&clock); }
    ~freeFallS11Scene() override {
        game.reset();
        close();
        platform::setClock(nullptr);
    }

    // Enters the landing mission from the hub at the bridge, with the student's file given.
    void enterAtTheBridge(const std::string& parseFile) {
        ASSERT_TRUE(open(kWidth, kHeight, "landing scene display test"));
        zeltest::VolumeGame volume;
        game = volume.start(folder());
        std::filesystem::create_directories(game->dataFolder + "parseFiles");
        std::ofstream(game->dataFolder + "parseFiles/freeFall.txt") << parseFile;
        game->keyManager.setProfile(game->keyManager.getUserKey(), game->keyManager.getUserName(),
                                    game->keyManager.getEmail(), game->keyManager.getUserId(), 6);
        game->selectOnEntry = false;
        game->restartWorld = false;
        game->nextWorld = 13;
        game->worldState = 4;
        frames(1);
        ASSERT_EQ(game->currentWorld, 13);
        game->mileStone.setLocIScore(0, landing::Bridge);
        game->mileStone.writeLocData();
        game->worldState = 4; // entered again, now at the bridge
        frames(1);
        ASSERT_EQ(game->landingMission.start, landing::Bridge);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(5);
            game->update(0.005f);
        }
    }
    void shoot(const std::string& name) {
        Tarn::Graphics& gr = g();
        gr.setClearColor(0xFF000000);
        ASSERT_TRUE(d3d().beginFrame());
        game->draw(gr);
        ASSERT_TRUE(readFrame(pixels));
        d3d().endFrame();
        EXPECT_TRUE(saveFrame(name, pixels));
    }
    // Whether some pixel in the box of screen fractions is near white.
    bool brightIn(double x0, double x1, double y0, double y1) const {
        for (int y = kHeight - static_cast<int>(y1 * kHeight);
             y < kHeight - static_cast<int>(y0 * kHeight); ++y) {
            for (int x = static_cast<int>(x0 * kWidth); x < static_cast<int>(x1 * kWidth); ++x) {
                const std::uint32_t c = pixels[static_cast<std::size_t>(y * kWidth + x)];
                if (((c >> 16) & 0xFF) >= 0xC0 && ((c >> 8) & 0xFF) >= 0xC0 && (c & 0xFF) >= 0xC0) {
                    return true;
                }
            }
        }
        return false;
    }

    platform::ManualClock clock;
    std::unique_ptr<Zelvane> game;
    std::vector<std::uint32_t> pixels;
};

// A file whose thrust is always 0: the craft drops through the opened bridge.
std::string noThrustFile() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/freeFall.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string script : {"inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))",
                                     "inp0:m*g*(1+0.5*stickVR+0.25*(arrowUp-arrowDown))"}) {
        text.replace(text.find(script), script.size(), "inp0:0*m");
    }
    return text;
}

TEST_F(freeFallS11Scene, FallingPastTheTurningRoof) {
    enterAtTheBridge(noThrustFile());
    frames(600 + 2800); // the intro, then 14 s of falling
    ASSERT_EQ(game->worldState, 2);
    ASSERT_EQ(game->playClock.phase, 11);
    EXPECT_FALSE(game->boundary.chains[1].active);
    game->wFFallS11PreItf(0.0);
    shoot("artefacts/landing-fall.png");
    // The data panel at the right.
    EXPECT_TRUE(brightIn(0.8, 0.95, 0.88, 0.92)) << "ZelCraft Data";
    EXPECT_TRUE(brightIn(0.82, 0.95, 0.775, 0.805)) << "the y line";
}

TEST_F(freeFallS11Scene, MissionCompleteWithTheRating) {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/freeFall.txt");
    enterAtTheBridge(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    frames(600 + 10);
    ASSERT_EQ(game->worldState, 2);
    // The craft set down on the pad, its feet resting there (the pad's surface is at y 12.95,
    // a foot's centre 0.75 m above it), as a completed landing leaves it.
    TinkerToy& craft = *game->crafts[0];
    const MassMotion foot = craft.getMassMotion(0, 4);
    craft.shiftMassRangeTo(4, 0, craft.nMasses - 1, foot.x, landing::kPadLevel + 0.01);
    // The screen of a completed landing, as stage 15 leaves it.
    LandingMission& w = game->landingMission;
    w.peakForce = 163.4;
    w.peakText = "163.4%";
    w.newBest = true;
    w.priorBest = "171.9%";
    w.passCodeWritten = true;
    game->playClock.phase = 16;
    game->playClock.playTime = 20.0;
    frames(2);                  // the view follows the craft down to the shaft's floor
    game->wFFallS11PreItf(0.0); // the data panel's lines for the craft on the pad
    const MassMotion top = craft.getMassMotion(0, 0);
    const ViewManager& view = game->view;
    EXPECT_LT((top.y - (view.top - view.fovHeight)) / view.fovHeight, 0.25)
        << "the landed craft lies below the mission-complete texts";
    shoot("artefacts/landing-complete.png");
    EXPECT_TRUE(brightIn(0.4, 0.6, 0.54, 0.58)) << "Mission Complete";
    EXPECT_TRUE(brightIn(0.51, 0.7, 0.41, 0.44)) << "the rating";
    EXPECT_TRUE(brightIn(0.51, 0.7, 0.37, 0.40)) << "A New Best!";
    EXPECT_TRUE(brightIn(0.51, 0.7, 0.32, 0.35)) << "the prior best";
}

} // namespace
