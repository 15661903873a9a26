#include "framework/Graphics.h"
#include "framework/Image.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "support/DisplayWindow.h"
#include "support/Fixtures.h"
#include "toolkit/ImageManager.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>
#include <vector>

// The game's own images through the image slots, on a real window (under xvfb-run, with
// Mesa's software OpenGL) at the game's window size. The frame is saved to
// artefacts/image-slots.png in the build folder for a person to look at: every image of the
// groups "common" and "fixtures" at the size it is drawn in the game, each on a cell half
// dark and half light so that outlines, glows and transparent margins show, then a few
// images put together as the game uses them, boxes and arrows. The window is the game's own
// size, made taller when the cells need more rows than it holds.

namespace {

using Tarn::winEnv;

constexpr int kWidth = 968;
constexpr int kHeight = 726;
// 40 m across the window: 24.2 pixels a metre.
constexpr double kPixelsPerMetre = kWidth / 40.0;
// Room the images put together need below the cells.
constexpr double kLastRow = 150;
// The first slot of the last row; the cells use the slots below it.
constexpr std::size_t kLastRowSlot = 100;
// Images larger than this (backgrounds, whole-scene pictures) are drawn scaled down to it, so
// that the cells stay within the window whatever the groups hold.
constexpr double kLargestCell = 400;

// The scale an image of the given size is drawn at in its cell.
double cellScale(int width, int height) {
    return std::min({1.0, kLargestCell / width, kLargestCell / height});
}

// The image ids of the manifest's groups, in manifest order.
std::vector<std::string> imageIds(const std::string& manifestPath,
                                  const std::vector<std::string>& groups) {
    std::vector<std::string> ids;
    TiXmlDocument manifest;
    if (!manifest.LoadFile(manifestPath.c_str())) {
        ADD_FAILURE() << "cannot read " << manifestPath;
        return ids;
    }
    for (const TiXmlElement* group = manifest.RootElement()->FirstChildElement("resources");
         group != nullptr; group = group->NextSiblingElement("resources")) {
        const char* id = group->Attribute("id");
        if (id == nullptr || std::find(groups.begin(), groups.end(), id) == groups.end()) {
            continue;
        }
        for (const TiXmlElement* entry = group->FirstChildElement("image"); entry != nullptr;
             entry = entry->NextSiblingElement("image")) {
            ids.emplace_back(entry->Attribute("id"));
        }
    }
    return ids;
}

// One image's cell: left half dark, right half light, the image drawn on the middle.
struct Cell {
    double x, y, w, h;
};

// Cells left to right, row by row, for images of the given sizes.
std::vector<Cell> layOut(const std::vector<std::pair<int, int>>& sizes, double margin) {
    std::vector<Cell> cells;
    double x = margin;
    double y = margin;
    double rowHeight = 0;
    for (const auto& [width, height] : sizes) {
        const double scale = cellScale(width, height);
        const double w = std::max(width * scale + 24.0, 96.0);
        const double h = std::max(height * scale + 24.0, 96.0);
        if (x + w > kWidth - margin) {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }
        cells.push_back({x, y, w, h});
        x += w + margin;
        rowHeight = std::max(rowHeight, h);
    }
    return cells;
}

class ImageSlotsDisplayTest : public zeltest::DisplayTest {
protected:
    // The window at the game's width and the given height, with the view 40 m across, and the
    // manifest's groups loaded.
    void openScene(int windowHeight, const std::vector<std::string>& groups) {
        height = windowHeight;
        ASSERT_TRUE(open(kWidth, height, "image slots display test"));
        view.setScreenResolution(kWidth, height);
        view.setDomain(40, 40.0 * height / kWidth);
        slots.view = &view;
        ASSERT_TRUE(loadGroups(groups));
    }

    // Screen pixels to the world of the scene's view (y up).
    static double worldX(double px) { return px / kPixelsPerMetre; }
    double worldY(double py) const { return (height - py) / kPixelsPerMetre; }

    // A filled box given in pixels, through the slots' screen fractions.
    void box(double left, double top, double right, double bottom, std::uint32_t rgb) {
        slots.drawBoxOnScreen(g(), left / kWidth, 1 - bottom / height, right / kWidth,
                              1 - top / height, 255, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    }

    int height = kHeight;
    ViewManager view;
    ImageManager slots;
};

constexpr std::uint32_t kDark = 0x1E2430, kLight = 0xC8CDD4;

TEST_F(ImageSlotsDisplayTest, EveryImageReadsAtGameSize) {
    const std::string program = std::string(ZEL_PROGRAM_DIR) + "/";
    const std::vector<std::string> groups = {"common", "fixtures"};
    std::vector<std::string> ids = imageIds(program + "res/resources.xml", groups);
    for (const std::string& id : imageIds(zeltest::fixtureManifest(), groups)) {
        ids.push_back(id);
    }
    ASSERT_GE(ids.size(), 19u);

    // The cells are laid out by the images' sizes; when they leave too little room for the last
    // row at the game's height, the window opens again taller.
    const double margin = 10;
    ASSERT_NO_FATAL_FAILURE(openScene(kHeight, groups));
    Tarn::ResourceManager* resources = winEnv().getResourceManager();
    std::vector<std::pair<int, int>> sizes;
    for (const std::string& id : ids) {
        Tarn::Image* image = resources->getImage(id);
        ASSERT_NE(image, nullptr) << id;
        sizes.emplace_back(image->getWidth(), image->getHeight());
    }
    const std::vector<Cell> cells = layOut(sizes, margin);
    double cellsBottom = 0;
    for (const Cell& cell : cells) {
        cellsBottom = std::max(cellsBottom, cell.y + cell.h);
    }
    const int needed = static_cast<int>(std::ceil(cellsBottom + 2 * margin + kLastRow));
    if (needed > kHeight) {
        close();
        ASSERT_NO_FATAL_FAILURE(openScene(needed, groups));
        resources = winEnv().getResourceManager();
    }

    g().setClearColor(0xFF505862);
    ASSERT_TRUE(d3d().beginFrame());

    // Every image in a cell of its own.
    for (std::size_t slot = 0; slot < ids.size(); ++slot) {
        const Cell& c = cells[slot];
        const int width = sizes[slot].first;
        box(c.x, c.y, c.x + c.w / 2, c.y + c.h, kDark);
        box(c.x + c.w / 2, c.y, c.x + c.w, c.y + c.h, kLight);
        // At its own pixel size (as many metres as it has pixels at this view), or scaled down
        // to the largest cell. A slot is drawn as soon as it is set, so the cells take turns in
        // the slots below the last row's.
        const int n = static_cast<int>(slot % kLastRowSlot);
        const double scale = cellScale(width, sizes[slot].second);
        slots.setImage(n, ids[slot], width * scale / kPixelsPerMetre, width);
        slots.draw(g(), n, 0, worldX(c.x + c.w / 2), worldY(c.y + c.h / 2), 0);
    }
    ASSERT_TRUE(slots.checkImageSet(0));

    // The images put together as the game draws them, in a last row.
    const double top = cellsBottom + margin;
    const double bottom = height - margin;
    ASSERT_LT(top + 120, bottom) << "the cells don't leave room for the last row";
    box(margin, top, kWidth - margin, bottom, kDark);
    const double mid = (top + bottom) / 2;

    // A mass with eyes: the eyes 21 pixels to either side of the centre, pupils at 1.4 times
    // the eye's scale, one eye shut.
    slots.setImage(100, "IMAGE_FIXTURE_MASS", 64 / kPixelsPerMetre, 64);
    slots.setImage(101, "IMAGE_EYE_OPEN", 18 / kPixelsPerMetre, 18);
    slots.setImage(102, "IMAGE_EYE_CLOSED", 18 / kPixelsPerMetre, 18);
    slots.setImage(103, "IMAGE_EYE_PUPIL", 1.4 * 8 / kPixelsPerMetre, 8);
    const double massX = 70;
    slots.draw(g(), 100, 0, worldX(massX), worldY(mid), 0);
    slots.draw(g(), 101, 0, worldX(massX - 21), worldY(mid - 6), 0);
    slots.draw(g(), 103, 0, worldX(massX - 20), worldY(mid - 5), 0);
    slots.draw(g(), 102, 0, worldX(massX + 21), worldY(mid - 6), 0);

    // A thruster turned a little, its flame stretched with the thrust and starting at the
    // nozzle's mouth.
    slots.setImage(104, "IMAGE_FIXTURE_NOZZLE", 32 / kPixelsPerMetre, 32);
    slots.setImage(105, "IMAGE_FIXTURE_FLAME", 64 / kPixelsPerMetre, 64);
    const double angle = 0.3;
    slots.draw(g(), 104, 0, worldX(160), worldY(mid), angle);
    slots.drawWithScale2(g(), 105, worldX(160) + std::cos(angle) * 2.1,
                         worldY(mid) + std::sin(angle) * 2.1, 1.4, 1.0, angle);

    // A dial with its needle turned about the hub (16.4 pixels below the needle's centre).
    slots.setImage(106, "IMAGE_FIXTURE_DIAL", 128 / kPixelsPerMetre, 128);
    slots.setImage(107, "IMAGE_FIXTURE_NEEDLE", 54 / kPixelsPerMetre, 54);
    const double dialX = 330;
    slots.setTypeRotateFixedAxis(107, worldX(dialX), worldY(mid), 0, 16.4 / kPixelsPerMetre);
    slots.draw(g(), 106, 0, worldX(dialX), worldY(mid), 0);
    slots.drawFixedAxisRotation(g(), 107, -0.9);

    // A gauge bar and a badge placed by screen fractions.
    slots.setScreenImageXY(108, "IMAGE_FIXTURE_GAUGE_BAR", 24.0 / kWidth, 16, 100.0 / height, 64);
    slots.setScreenImage(109, "IMAGE_FIXTURE_BADGE", 48.0 / kWidth, 64);
    slots.drawOnScreen(g(), 108, 430.0 / kWidth, 1 - mid / height, 1, 1, 0);
    slots.drawOnScreen(g(), 109, 490.0 / kWidth, 1 - mid / height, 1, 1, 0.4);

    // Arrows: in the world from a point, and on the screen starting at a point and ending at
    // one; a red box behind the screen arrows.
    box(680, mid - 100, 830, mid + 20, 0x602020);
    slots.drawArrowScaled(g(), worldX(540), worldY(mid + 30), 3.0, 0.8, 0.15, 1.0, 0.0f, 255, 220,
                          60);
    slots.drawArrow(g(), 0, 700.0 / kWidth, 1 - mid / height, 0.1, 0.0, 0.008, 0.03, 0.0f, 80, 220,
                    255);
    slots.drawArrow(g(), 1, 700.0 / kWidth, 1 - mid / height, 0.08, 3.14159265 / 2, 0.008, 0.03,
                    0.0f, 120, 255, 120);

    // A few pixels the scene must hold: the cells' backgrounds, the mass's blue middle,
    // the arrows' colours along their shafts.
    EXPECT_EQ(pixel(static_cast<int>(margin) + 2, static_cast<int>(margin) + 2), kDark);
    const std::uint32_t mass = pixel(static_cast<int>(massX), static_cast<int>(mid + 18));
    EXPECT_GT(mass & 0xFF, (mass >> 16) & 0xFF) << std::hex << mass;
    EXPECT_EQ(pixel(740, static_cast<int>(mid)), 0x50DCFFu);
    EXPECT_EQ(pixel(700, static_cast<int>(mid) + 40), 0x78FF78u);

    std::vector<std::uint32_t> frame;
    ASSERT_TRUE(readFrame(frame));
    EXPECT_TRUE(saveFrame("artefacts/image-slots.png", frame));
    d3d().endFrame();
}

} // namespace
