#include "framework/Graphics.h"
#include "framework/windows/WinD3DInterface.h"
#include "game/PilotItf.h"
#include "game/PlayClock.h"
#include "game/Submenu.h"
#include "support/DisplayWindow.h"
#include "support/FramePixels.h"
#include "toolkit/ImageManager.h"
#include "toolkit/KeyState.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// The level-selection menu on a real window (under xvfb-run, with Mesa's software OpenGL): two
// categories with a disabled row, badges on the selected and unselected rows, the cursor and the
// hints, in the game's fonts. The frame is kept as artefacts/submenu.png in the build folder for
// a person to look at; a second frame shows the world's fade-out veil at full strength.

namespace {

constexpr int kWidth = 968;
constexpr int kHeight = 726;
constexpr int kBadge = 20;
constexpr int kCursor = 21;

class SubmenuDisplayTest : public zeltest::DisplayTest, protected zeltest::FramePixels {
protected:
    SubmenuDisplayTest() : FramePixels(kWidth, kHeight) {}

    void SetUp() override {
        ASSERT_TRUE(open(kWidth, kHeight, "submenu display test"));
        ASSERT_TRUE(loadGroups({"common", "fixtures"}));
        view.setScreenResolution(kWidth, kHeight);
        slots.view = &view;
        writer.init(&view, kWidth);
        slots.setScreenImage(kBadge, "IMAGE_FIXTURE_BADGE", 0.03, 64);
        slots.setScreenImage(kCursor, "IMAGE_FIXTURE_ARROW", 0.03, 32);

        menu.setNumberOfCategories(2);
        menu.initTools(&pilot, &keys, &writer, &slots);
        menu.animate = true;
        menu.cursorImage = kCursor;
        menu.cursorX[0] = 0.06;
        menu.cursorX[1] = 0.56;
        menu.setCategory(0, "Level", 5);
        const char* levels[] = {"Orbit", "Drift", "Locked", "Canyon", "Summit"};
        for (int i = 0; i < 5; ++i) {
            menu.setElement(0, i, levels[i], i + 1, i != 2);
        }
        menu.addBadge(0, 0, kBadge, 0.17, 0.2, 0.6, 0.8);
        menu.addBadge(0, 0, kBadge, 0.20, 0.24, 0.6, 0.8);
        menu.addBadge(0, 3, kBadge, 0.17, 0.2, 0.6, 0.8);
        menu.setCategory(1, "Start", 3);
        const char* starts[] = {"Pad", "Ledge", "Bridge"};
        for (int i = 0; i < 3; ++i) {
            menu.setElement(1, i, starts[i], 10 * i, true);
        }
        menu.selectElement(0, 3);
        menu.selectElement(1, 1);
    }

    void frame(const PlayClock& fade) {
        Tarn::Graphics& gr = g();
        gr.setClearColor(0xFF202830);
        ASSERT_TRUE(d3d().beginFrame());
        gr.setZ(0.5f);
        menu.draw(gr, fade, 0);
        ASSERT_TRUE(readFrame(pixels));
        d3d().endFrame();
    }

    ViewManager view;
    ImageManager slots;
    ScreenWriter writer;
    PilotItf pilot;
    KeyState keys;
    Submenu menu;
};

TEST_F(SubmenuDisplayTest, TwoCategoriesWithBadgesThenTheVeil) {
    PlayClock fade;
    fade.worldStateCopy = 2;
    frame(fade);
    EXPECT_TRUE(saveFrame("artefacts/submenu.png", pixels));

    // Headings end left of their columns, elements start right of them.
    EXPECT_TRUE(brightBetween(0.05, 0.24, 0.65)) << "Level";
    EXPECT_FALSE(brightBetween(0.245, 0.255, 0.65));
    EXPECT_TRUE(brightBetween(0.26, 0.40, 0.65)) << "Canyon";
    EXPECT_TRUE(brightBetween(0.76, 0.90, 0.65)) << "Ledge";
    EXPECT_TRUE(brightBetween(0.26, 0.40, 0.80)) << "Orbit, three rows up";
    EXPECT_TRUE(brightBetween(0.26, 0.40, 0.60)) << "Summit, one row down";
    EXPECT_FALSE(brightBetween(0.26, 0.40, 0.50)) << "nothing below the last element";
    EXPECT_TRUE(brightBetween(0.01, 0.30, 0.02)) << "keyboard hint";
    EXPECT_TRUE(brightBetween(0.01, 0.30, 0.05)) << "game-pad hint";
    // The selected row's badge and the cursor are not the background.
    EXPECT_NE(at(static_cast<int>(0.45 * kWidth), row(0.65)), 0x202830u);
    EXPECT_NE(at(static_cast<int>(0.06 * kWidth), row(0.65)), 0x202830u);

    fade.worldStateCopy = 3;
    fade.outroLength = 0.0f;
    frame(fade);
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{kWidth - 5, kHeight - 5},
                               std::pair{static_cast<int>(0.3 * kWidth), row(0.65)}}) {
        EXPECT_EQ(at(x, y), 0x000058u) << x << ", " << y;
    }
}

} // namespace
