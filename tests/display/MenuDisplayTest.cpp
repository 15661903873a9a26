#include "framework/Graphics.h"
#include "framework/windows/WinD3DInterface.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "platform/Clock.h"
#include "support/DisplayWindow.h"
#include "support/VolumeGame.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The menu hub on a real window (under xvfb-run, with Mesa's software OpenGL), as the game draws
// it at its own size: the room with its four spinning propellers, the open doors with the badges
// of the records (16, 3), (20, 1) and (22, 2) on doors 1, 3 and 4, and the craft inside door 0
// with its thrusters firing up and to the right, the door enlarged with its label and its timer
// ring half swept. The frame is kept as artefacts/menu.png in the build folder for a person to
// look at.

namespace {

constexpr int kWidth = 968;
constexpr int kHeight = 726;
constexpr double kPixelsPerMetre = kWidth / 20.0;

class MenuDisplayTest : public zeltest::DisplayTest {
protected:
    MenuDisplayTest() { platform::setClock(&clock); }
    ~MenuDisplayTest() override {
        game.reset();
        close();
        platform::setClock(nullptr);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(5);
            game->update(0.005f);
        }
    }

    // A pixel at a world point of the hub's room.
    std::uint32_t at(double x, double y) const {
        const int px = static_cast<int>(x * kPixelsPerMetre);
        const int py = static_cast<int>((15.0 - y) * kPixelsPerMetre);
        return pixels[static_cast<std::size_t>(py * kWidth + px)] & 0xFFFFFF;
    }

    platform::ManualClock clock;
    std::unique_ptr<Zelvane> game;
    std::vector<std::uint32_t> pixels;
};

TEST_F(MenuDisplayTest, RoomWithBadgesAndTheCraftInADoor) {
    ASSERT_TRUE(open(kWidth, kHeight, "menu display test"));
    zeltest::VolumeGame volume;
    game = volume.start(folder());
    ASSERT_EQ(game->currentWorld, 0);
    for (const auto& [world, level] : {std::pair{16, 3}, std::pair{20, 1}, std::pair{22, 2}}) {
        game->mileStone.addEvComplete(world, level);
    }
    game->restartWorld = true; // the hub again, reading the records
    game->worldState = 4;
    frames(1);
    game->pilotItf.updateItf = nullptr; // the test flies the craft
    for (int i = 0; i < 400 && game->worldState != 2; ++i) {
        frames(1);
    }
    ASSERT_EQ(game->worldState, 2);

    game->crafts[0]->shiftMassTo(0, 3.8, 3.4);
    frames(300); // half of the door's 3 s
    PilotItfBlock& block = game->pilotItf.blocks[0];
    block.commands[0] = 0.8;
    block.commands[1] = 0.6;
    frames(1);
    ASSERT_EQ(game->worldState, 2);
    EXPECT_FALSE(game->boundary.patches[0].normalSize);

    Tarn::Graphics& g = this->g();
    g.setClearColor(0xFF000000);
    ASSERT_TRUE(d3d().beginFrame());
    game->draw(g);
    ASSERT_TRUE(readFrame(pixels));
    d3d().endFrame();
    EXPECT_TRUE(saveFrame("artefacts/menu.png", pixels));

    // The background's wall band and back wall, no veil over them.
    const std::uint32_t wall = at(10.0, 14.8);
    EXPECT_GT(wall & 0xFF, 0x30u) << std::hex << wall;
    const std::uint32_t backWall = at(10.0, 7.5);
    EXPECT_GT(backWall & 0xFF, (backWall >> 16) & 0xFF) << std::hex << backWall; // bluish
    // A closed door (2) is not drawn; an open one is.
    EXPECT_EQ(at(10.5, 10.4), at(12.5, 10.4)) << "door 2 stays hidden";
    EXPECT_NE(at(15.8, 3.4), at(13.0, 3.4)) << "door 3 is drawn";
    // The label under the entered door: near-white text.
    bool text = false;
    for (double x = 2.8; x < 4.8 && !text; x += 0.02) {
        for (double y = 1.1; y < 1.7 && !text; y += 0.02) {
            const std::uint32_t c = at(x, y);
            text = (c >> 16) >= 0xC0 && ((c >> 8) & 0xFF) >= 0xC0 && (c & 0xFF) >= 0xC0;
        }
    }
    EXPECT_TRUE(text) << "the label under door 0";
}

} // namespace
