#include "framework/Graphics.h"
#include "framework/windows/WinD3DInterface.h"
#include "game/PilotItf.h"
#include "game/PlayClock.h"
#include "game/Submenu.h"
#include "support/DisplayWindow.h"
#include "toolkit/ImageManager.h"
#include "toolkit/KeyState.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"
#include "worlds/wFFallS11.h"

#include <gtest/gtest.h>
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
